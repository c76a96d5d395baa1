/*
 * Signs a user in with a one-time code sent to a mobile number. Opening the dialog requests the
 * code at once and starts the resend countdown; login checks the typed code, connects to the
 * server and only then sends the login request. On success the dialog closes and hands the number,
 * with the secret from the returned profile, to the m_signedIn callback.
 */
#include "account/OtpLoginDialogController.h"

#include "account/Validation.h"
#include "net/rpc/RpcController.h"
#include "net/session/ServerManager.h"
#include "services/core/ApplicationManager.h"
#include "services/preferences/PreferenceManager.h"

#include <QPointer>

namespace ludo {

OtpLoginDialogController::OtpLoginDialogController(const AccountServices &services, SignedIn signedIn,
                                                   QObject *parent)
    : QObject(parent), m_services(services), m_signedIn(std::move(signedIn)), m_countdown(services.scheduler)
{
}

QString OtpLoginDialogController::developmentHint() const { return m_services.outboxHint(); }

void OtpLoginDialogController::setOtp(const QString &otp)
{
    if (m_otp != otp) {
        m_otp = otp;
        Q_EMIT otpChanged();
    }
}

void OtpLoginDialogController::open(const QString &mobile)
{
    // Stored before visibleChanged goes out, because the mobile property uses that signal as its
    // notification too.
    m_mobile = mobile;
    setOtp(QString());
    requestOtp(QStringLiteral("Login"));
    m_visible = true;
    Q_EMIT visibleChanged();
    // Starts without waiting for the server, so resend is held back from the moment the dialog
    // opens; the answer in requestOtp starts the countdown again.
    m_countdown.start();
}

void OtpLoginDialogController::requestOtp(const QString &type)
{
    OtpReqModel request;
    request.MobNo = m_mobile;
    request.OTPType = type;
    QPointer<OtpLoginDialogController> self(this);
    m_services.rpc->GetOtp(request, [self](const OtpResModel &) {
        // An answer that comes after back must not restart the countdown that back has stopped.
        if (self && self->m_visible)
            self->m_countdown.start();
    });
}

void OtpLoginDialogController::resend()
{
    if (m_services.click)
        m_services.click();
    if (!m_countdown.resendEnabled())
        return;
    requestOtp(QString());
}

void OtpLoginDialogController::login()
{
    if (m_services.click)
        m_services.click();
    // A malformed code is reported here, before any connection is made or offline mode is left.
    if (const QString problem = account::otpProblem(m_otp); !problem.isEmpty()) {
        m_services.application->ShowToast(problem, true);
        return;
    }
    LoginReqModel request;
    request.MobNo = m_mobile;
    request.Pin = m_otp.trimmed();
    request.DeviceToken = PreferenceManager::GetFcmToken();
    // Offline mode is switched off before Connect is called, since the login needs the server.
    if (m_services.application->IsOfflineMode())
        m_services.application->SetOfflineMode(false);
    QPointer<OtpLoginDialogController> self(this);
    // The number and the request are captured by value, so reopening the dialog for another number
    // while connecting does not mix the two.
    const QString mobile = m_mobile;
    m_services.server->Connect(
        [self, request, mobile] {
            if (!self)
                return;
            // Sent from the connected callback, so it never goes out when Connect reports a
            // failure. The empty last argument means the dialog adds no handling of its own for a
            // refused login.
            self->m_services.rpc->LoginUser(request,
                                            [self, mobile](const UserProfileModel &profile) {
                                                if (!self)
                                                    return;
                                                self->back();
                                                // The code is spent; the device-session secret the server
                                                // answered with signs in at the next start.
                                                LoginReqModel credentials;
                                                credentials.MobNo = mobile;
                                                credentials.Pin = profile.Pin;
                                                if (self->m_signedIn)
                                                    self->m_signedIn(credentials);
                                            },
                                            {});
        },
        [self](const QString &) {
            if (self)
                self->m_services.application->ShowToast(QStringLiteral("Failed to Connect to server"), true);
        });
}

// Also called after a successful login. The countdown stops in either case, while the signal is
// sent only if the dialog was visible.
void OtpLoginDialogController::back()
{
    m_countdown.stop();
    if (m_visible) {
        m_visible = false;
        Q_EMIT visibleChanged();
    }
}

} // namespace ludo
