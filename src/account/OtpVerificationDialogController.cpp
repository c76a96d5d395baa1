/*
 * Completes a registration whose details were gathered beforehand. Opening the dialog stores those
 * details in m_pending, and signup sends a copy of them with the typed code added. When the server
 * accepts, the dialog closes and the m_signedIn callback receives the credentials to keep. resend
 * asks for a new code with the same stored details.
 */
#include "account/OtpVerificationDialogController.h"

#include "account/Validation.h"
#include "net/rpc/RpcController.h"
#include "services/core/ApplicationManager.h"

#include <QPointer>

namespace ludo {

OtpVerificationDialogController::OtpVerificationDialogController(const AccountServices &services,
                                                                 SignedIn signedIn, QObject *parent)
    : QObject(parent), m_services(services), m_signedIn(std::move(signedIn)), m_countdown(services.scheduler)
{
}

QString OtpVerificationDialogController::developmentHint() const { return m_services.outboxHint(); }

void OtpVerificationDialogController::setOtp(const QString &otp)
{
    if (m_otp != otp) {
        m_otp = otp;
        Q_EMIT otpChanged();
    }
}

void OtpVerificationDialogController::open(const RegisterReqModel &request)
{
    // Has to precede visibleChanged: the mobile property reads the number from m_pending and is
    // announced by that signal.
    m_pending = request;
    setOtp(QString());
    m_visible = true;
    Q_EMIT visibleChanged();
    // No code is requested here, unlike in the login dialog: the request made before opening has
    // already done so, and only the wait for a resend begins.
    m_countdown.start();
}

void OtpVerificationDialogController::signup()
{
    if (m_services.click)
        m_services.click();
    if (const QString problem = account::otpProblem(m_otp); !problem.isEmpty()) {
        m_services.application->ShowToast(problem, true);
        return;
    }
    // The code goes into a copy, so m_pending stays unchanged for another try or a resend.
    RegisterReqModel request = m_pending;
    request.Otp = m_otp.trimmed();
    QPointer<OtpVerificationDialogController> self(this);
    // Captured now, so the stored credentials carry the number that was registered even if open
    // replaces m_pending before the answer.
    const QString mobile = request.MobNo;
    m_services.rpc->RegisterUser(request,
                                 [self, mobile](const UserProfileModel &profile) {
                                     if (!self)
                                         return;
                                     // Closed before the callback runs, so whatever the callback
                                     // opens does not find this dialog still showing.
                                     self->back();
                                     // Kept so that the next start signs in by itself: the number and the
                                     // device-session secret of the answer.
                                     LoginReqModel credentials;
                                     credentials.MobNo = mobile;
                                     credentials.Pin = profile.Pin;
                                     if (self->m_signedIn)
                                         self->m_signedIn(credentials);
                                 },
                                 // Refused: the message is toasted and the dialog stays for another try.
                                 {});
}

void OtpVerificationDialogController::resend()
{
    if (m_services.click)
        m_services.click();
    // The countdown object decides when a new code may be requested; earlier presses end here.
    if (!m_countdown.resendEnabled())
        return;
    OtpReqModel request;
    request.MobNo = m_pending.MobNo;
    request.UName = m_pending.UName;
    request.PIN = m_pending.PIN;
    request.OTPType = QStringLiteral("Reg");
    QPointer<OtpVerificationDialogController> self(this);
    m_services.rpc->GetOtp(request, [self](const OtpResModel &) {
        // The wait begins again with the answer rather than with the press, and not at all if the
        // dialog has been closed meanwhile.
        if (self && self->m_visible)
            self->m_countdown.start();
    });
}

void OtpVerificationDialogController::back()
{
    m_countdown.stop();
    if (m_visible) {
        m_visible = false;
        Q_EMIT visibleChanged();
    }
}

} // namespace ludo
