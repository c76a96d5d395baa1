/*
 * Gathers the details of a new account and asks the server to send a code to the mobile number. It
 * does not register anyone itself: once GetOtp answers, a filled RegisterReqModel goes to the
 * m_otpSent callback, which carries on from there. A separate referral check against the server
 * sets the enabled flag and the note beside it.
 */
#include "account/RegistrationDialogController.h"

#include "account/Validation.h"
#include "net/rpc/RpcController.h"
#include "net/session/DeviceIdentity.h"
#include "services/core/ApplicationManager.h"
#include "services/localization/LocalizationManager.h"
#include "services/preferences/PreferenceManager.h"

#include <QPointer>

namespace ludo {

RegistrationDialogController::RegistrationDialogController(const AccountServices &services, OtpSent otpSent,
                                                           QObject *parent)
    : QObject(parent), m_services(services), m_otpSent(std::move(otpSent))
{
    // Makes bound views call versionText again after a language change.
    LocalizationManager::OnLanguageChanged(this, [this] { Q_EMIT versionTextChanged(); });
}

QString RegistrationDialogController::versionText() const
{
    return ApplicationManager::GetAppVersion();
}

void RegistrationDialogController::toast(const QString &message)
{
    m_services.application->ShowToast(message, true);
}

void RegistrationDialogController::open()
{
    // The referral code is kept; the rest starts empty.
    setUserName(QString());
    // These go through the setters so that the bound fields are told about the clearing.
    setMobileNo(QString());
    setPin(QString());
    // The kept referral code does not keep its approval: it has to pass referralEditingFinished
    // again.
    setGetOtpEnabled(false);
    m_visible = true;
    Q_EMIT visibleChanged();
}

void RegistrationDialogController::back()
{
    if (m_services.click)
        m_services.click();
    if (m_visible) {
        m_visible = false;
        Q_EMIT visibleChanged();
    }
}

void RegistrationDialogController::setUserName(const QString &text)
{
    // Filtered on every change, and written back into the field.
    const QString filtered = account::filterUserName(text);
    // Stored and signalled even when the value is unchanged. If the filter drops the character
    // just typed, the result equals the stored name while the field still shows the extra
    // character; the signal makes the field read the name back.
    m_userName = filtered;
    Q_EMIT userNameChanged();
}

void RegistrationDialogController::setMobileNo(const QString &text)
{
    if (m_mobileNo != text) {
        m_mobileNo = text;
        Q_EMIT mobileNoChanged();
    }
}

void RegistrationDialogController::setPin(const QString &text)
{
    if (m_pin != text) {
        m_pin = text;
        Q_EMIT pinChanged();
    }
}

void RegistrationDialogController::setReferral(const QString &text)
{
    if (m_referral == text)
        return;
    m_referral = text;
    Q_EMIT referralChanged();
    // An emptied code withdraws an earlier approval at once, without asking the server.
    if (text.isEmpty())
        setGetOtpEnabled(false);
}

void RegistrationDialogController::setAgreement(bool on)
{
    // Tested before the click, so a binding that writes the same value back triggers neither the
    // click nor the signal.
    if (m_agreement == on)
        return;
    if (m_services.click)
        m_services.click();
    m_agreement = on;
    Q_EMIT agreementChanged();
}

void RegistrationDialogController::setGetOtpEnabled(bool enabled, const QString &note)
{
    // Both values are compared because one signal covers them: a new note with the same flag still
    // has to be announced.
    if (m_getOtpEnabled == enabled && m_referralNote == note)
        return;
    m_getOtpEnabled = enabled;
    m_referralNote = note;
    Q_EMIT getOtpEnabledChanged();
}

void RegistrationDialogController::referralEditingFinished()
{
    if (!account::referralWorthChecking(m_referral))
        return;
    const QString code = m_referral.trimmed();
    QPointer<RegistrationDialogController> self(this);
    m_services.rpc->ValidateReferral(code, [self, code](bool status, const QString &message) {
        // Drops the answer to a code that has since been edited. If A1 was sent and the field now
        // holds A2, the reply for A1 must not approve A2; added spaces alone do not matter, as
        // both sides are trimmed.
        if (!self || self->m_referral.trimmed() != code)
            return;
        if (status) {
            self->setGetOtpEnabled(true, message);
        } else {
            self->toast(message);
            self->setGetOtpEnabled(false);
        }
    });
}

void RegistrationDialogController::getOtp()
{
    if (m_services.click)
        m_services.click();
    // The checks run from missing input to the agreement to the form of the number, and the first
    // that fails is the only one reported. Nothing is sent until all three pass.
    if (m_mobileNo.trimmed().isEmpty() || m_userName.trimmed().isEmpty()) {
        toast(QStringLiteral("All fields are mandatory!"));
        return;
    }
    if (!m_agreement) {
        toast(QStringLiteral("Please agree to the terms and conditions before Registering!"));
        return;
    }
    if (const QString problem = account::mobileProblem(m_mobileNo); !problem.isEmpty()) {
        toast(problem);
        return;
    }
    OtpReqModel request;
    request.MobNo = m_mobileNo.trimmed();
    request.UName = m_userName.trimmed();
    request.PIN = m_pin.trimmed();
    request.ReferralCode = m_referral.trimmed();
    QPointer<RegistrationDialogController> self(this);
    // The request is captured by value, so the registration carries the details the code was
    // requested with, even if the fields are edited before the answer.
    m_services.rpc->GetOtp(request, [self, request](const OtpResModel &) {
        if (!self)
            return;
        // The code the person types goes in later; the answer's own is never used.
        RegisterReqModel registration;
        registration.MobNo = request.MobNo;
        registration.UName = request.UName;
        registration.PIN = request.PIN;
        registration.ReferralCode = request.ReferralCode;
        // The device values are read when the answer arrives, not when the button is pressed.
        registration.DeviceId = net::DeviceIdentity::GetDeviceId();
        registration.DeviceToken = PreferenceManager::GetFcmToken();
        if (self->m_otpSent)
            self->m_otpSent(registration);
    });
}

void RegistrationDialogController::openPrivacyPolicy()
{
    // openUrl is optional; without it the call does nothing. The address is looked up on each
    // call, so a later change to the stored contact data takes effect.
    if (m_services.openUrl)
        m_services.openUrl(PreferenceManager::GetContactUsData().PrivacyPolicyUrl);
}

void RegistrationDialogController::openUserAgreement()
{
    if (m_services.openUrl)
        m_services.openUrl(PreferenceManager::GetContactUsData().TermsUrl);
}

} // namespace ludo
