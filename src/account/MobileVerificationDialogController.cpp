/*
 * Runs a two-step exchange with the server: request a code for a typed mobile number, then confirm
 * that code. The editing-finished methods decide which button is enabled, and getOtp and verify
 * switch their own button off before sending. A delivered code locks the number and starts a
 * countdown, and tick releases both number and button at zero. Closing goes through HideDialog,
 * which resets the fields for the next InitDialog.
 */
#include "account/MobileVerificationDialogController.h"

#include "account/Validation.h"
#include "net/rpc/RpcController.h"
#include "services/core/ApplicationManager.h"
#include "services/localization/LocalizationManager.h"

#include <QPointer>

namespace ludo {

MobileVerificationDialogController::MobileVerificationDialogController(const AccountServices &services,
                                                                       QObject *parent)
    : QObject(parent), m_services(services)
{
    // Fills in the scheduler in this dialog's own copy of the services; the caller's object stays
    // as it was.
    if (!m_services.scheduler)
        m_services.scheduler = Scheduler::Instance();
    // The countdown caption is built from localized text on each read, so a language change has to
    // announce it again.
    LocalizationManager::OnLanguageChanged(this, [this] { Q_EMIT changed(); });
}

QString MobileVerificationDialogController::getOtpCaption() const
{
    // An empty m_caption is the sign that a countdown is running; the text then comes from
    // m_remaining.
    return m_caption.isEmpty() ? LocalizationManager::Text(QStringLiteral("account.seconds")).arg(m_remaining) : m_caption;
}

QString MobileVerificationDialogController::developmentHint() const { return m_services.outboxHint(); }

void MobileVerificationDialogController::InitDialog(std::function<void()> onVerified)
{
    m_onVerified = std::move(onVerified);
    m_visible = true;
    Q_EMIT changed();
}

void MobileVerificationDialogController::setMobileNo(const QString &text)
{
    // A write to a locked number is dropped without a signal, which keeps the number fixed during
    // the countdown.
    if (m_mobileLocked || m_mobileNo == text)
        return;
    m_mobileNo = text;
    Q_EMIT changed();
}

void MobileVerificationDialogController::setOtp(const QString &text)
{
    if (m_otp == text)
        return;
    m_otp = text;
    Q_EMIT changed();
}

void MobileVerificationDialogController::mobileEditingFinished()
{
    // While the timer runs, re-enabling the button is left to tick.
    if (m_timer)
        return;
    m_getOtpEnabled = account::mobileProblem(m_mobileNo).isEmpty();
    Q_EMIT changed();
}

void MobileVerificationDialogController::otpEditingFinished()
{
    m_verifyEnabled = account::mobileProblem(m_mobileNo).isEmpty() && account::verificationOtpAccepted(m_otp);
    Q_EMIT changed();
}

void MobileVerificationDialogController::setNote(const QString &text, const QString &color)
{
    m_note = text;
    m_noteColor = color;
    Q_EMIT changed();
}

void MobileVerificationDialogController::getOtp()
{
    if (!m_getOtpEnabled)
        return;
    m_getOtpEnabled = false;
    Q_EMIT changed();
    if (m_services.click)
        m_services.click();
    QPointer<MobileVerificationDialogController> self(this);
    m_services.rpc->MobileVerification(
        REQUEST_TYPE::GET_OTP, m_mobileNo.trimmed(), QString(), [self](bool status, const QString &message) {
            // The answer can arrive after the dialog is destroyed or hidden; without this test it
            // would lock the number and start a timer on a closed dialog.
            if (!self || !self->m_visible)
                return;
            if (!status) {
                self->setNote(message, Yellow);
                self->m_getOtpEnabled = true;
                Q_EMIT self->changed();
                return;
            }
            self->setNote(QStringLiteral("We have sent an OTP on your registered mobile no!"), Green);
            // A timer still running must end here: its handle is overwritten below and could not
            // be cancelled afterwards.
            self->stopCountdown();
            self->m_remaining = Seconds;
            self->m_mobileLocked = true;
            self->m_caption.clear();
            Q_EMIT self->changed();
            self->m_timer = self->m_services.scheduler->every(
                1.0, 1.0,
                [self] {
                    if (self)
                        self->tick();
                },
                self);
        });
}

void MobileVerificationDialogController::tick()
{
    // Counting from 60, the first 59 calls leave 59 down to 1 and keep the button off; the 60th
    // leaves 0 and falls through to the release below.
    --m_remaining;
    if (m_remaining > 0) {
        m_caption.clear();
        m_getOtpEnabled = false;
        Q_EMIT changed();
        return;
    }
    stopCountdown();
    m_caption = QStringLiteral("Get OTP");
    m_getOtpEnabled = true;
    m_mobileLocked = false;
    Q_EMIT changed();
}

void MobileVerificationDialogController::stopCountdown()
{
    if (m_timer)
        m_services.scheduler->cancel(m_timer);
    // Zero stands for no timer. mobileEditingFinished tests the handle too, so a stale value would
    // keep it from enabling the button.
    m_timer = 0;
}

void MobileVerificationDialogController::verify()
{
    if (!m_verifyEnabled)
        return;
    m_verifyEnabled = false;
    Q_EMIT changed();
    if (m_services.click)
        m_services.click();
    QPointer<MobileVerificationDialogController> self(this);
    m_services.rpc->MobileVerification(REQUEST_TYPE::VERIFY_MOBILE, m_mobileNo.trimmed(), m_otp.trimmed(),
                                       [self](bool status, const QString &message) {
                                           if (!self || !self->m_visible)
                                               return;
                                           if (!status) {
                                               self->setNote(message, Yellow);
                                               self->m_verifyEnabled = true;
                                               Q_EMIT self->changed();
                                               return;
                                           }
                                           // A copy is run because the callback may open the
                                           // dialog again, and InitDialog would then replace
                                           // m_onVerified while it is executing.
                                           const std::function<void()> verified = self->m_onVerified;
                                           self->HideDialog();
                                           self->m_services.application->ShowToast(
                                               QStringLiteral("Mobile No. Verified Successfully"), true);
                                           if (verified)
                                               verified();
                                       });
}

// InitDialog clears nothing itself, so a field added to the dialog needs its reset here.
// m_onVerified is left in place until the next InitDialog replaces it.
void MobileVerificationDialogController::HideDialog()
{
    stopCountdown();
    m_note.clear();
    m_noteColor.clear();
    m_mobileNo.clear();
    m_otp.clear();
    m_mobileLocked = false;
    m_getOtpEnabled = false;
    m_verifyEnabled = false;
    m_caption = QStringLiteral("Get OTP");
    m_visible = false;
    Q_EMIT changed();
}

} // namespace ludo
