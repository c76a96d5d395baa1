/*
 * Drives the login screen, whose ways in all end in signedIn, which stores the credentials and
 * loads the lobby. A mobile number goes to the code dialog and a registration through the
 * verification dialog; both report back through a shared callback. Google and guest sign-ins
 * instead send RegisterUser themselves and build the credentials from the returned profile. shown
 * resets the screen and has to run whenever it appears. Callbacks that may outlive the controller
 * hold a QPointer and do nothing once it is gone.
 */
#include "account/LoginScreenController.h"

#include "account/GoogleLoginController.h"
#include "account/OtpLoginDialogController.h"
#include "account/OtpVerificationDialogController.h"
#include "account/RegistrationDialogController.h"
#include "account/Validation.h"
#include "net/rpc/RpcController.h"
#include "net/session/DeviceIdentity.h"
#include "net/session/ServerManager.h"
#include "platform/Scheduler.h"
#include "services/core/ApplicationManager.h"
#include "services/core/SceneManager.h"
#include "services/feedback/ApplicationDialogManager.h"
#include "services/localization/LocalizationManager.h"
#include "services/preferences/Constant.h"
#include "services/preferences/PreferenceManager.h"

#include <QPointer>

namespace ludo {

LoginScreenController::LoginScreenController(const AccountServices &services, GoogleLoginController *google,
                                             QObject *parent)
    : QObject(parent), m_services(services), m_google(google)
{
    const auto done = [this](const LoginReqModel &credentials) { signedIn(credentials); };
    m_otp = new OtpLoginDialogController(services, done, this);
    m_verification = new OtpVerificationDialogController(services, done, this);
    // Registering does not sign anyone in by itself: the completed request is passed on to the
    // verification dialog. The lambda reads m_verification when it runs, so that dialog must exist
    // before a registration can be completed.
    m_registration = new RegistrationDialogController(
        services, [this](const RegisterReqModel &request) { m_verification->open(request); }, this);
    // The Google controller is optional; without it googleStatus stays empty and google stops
    // after its agreement checks.
    if (m_google)
        connect(m_google, &GoogleLoginController::statusMessagesChanged, this,
                &LoginScreenController::googleStatusChanged);
    LocalizationManager::OnLanguageChanged(this, [this] { Q_EMIT versionTextChanged(); });
}

LoginScreenController::~LoginScreenController() = default;

QObject *LoginScreenController::otpDialogObject() const
{
    return m_otp;
}
QObject *LoginScreenController::registrationObject() const
{
    return m_registration;
}
QObject *LoginScreenController::verificationObject() const
{
    return m_verification;
}
QObject *LoginScreenController::googleObject() const
{
    return m_google;
}

bool LoginScreenController::freePlay() const
{
    return Constant::IsFun;
}
QString LoginScreenController::versionText() const
{
    return ApplicationManager::GetAppVersion();
}
QString LoginScreenController::googleStatus() const
{
    // Messages are appended, so the last one is the newest.
    return m_google && !m_google->statusMessages().isEmpty() ? m_google->statusMessages().last() : QString();
}

void LoginScreenController::toast(const QString &message)
{
    m_services.application->ShowToast(message, true);
}

void LoginScreenController::shown()
{
    Constant::IsShowNotice = true;
    // Whoever reaches this screen has no session any more.
    PreferenceManager::ClearSession();
    m_services.dialogs->HideLoader();
    setMobileNo(QString());
    m_otp->back();
    m_verification->back();
    // Read after ClearSession, so the toggle reflects the credentials that are still stored once
    // the session has been cleared.
    const bool remembered = PreferenceManager::GetLoginCred().has_value();
    if (m_rememberMe != remembered) {
        m_rememberMe = remembered;
        Q_EMIT rememberMeChanged();
    }
    // The flag behind freePlay is a global that can change without this object noticing, so the
    // signal is sent unconditionally to make bindings read it again.
    Q_EMIT freePlayChanged();
    networkCheck();
}

// Returns whether the server side is reachable, and otherwise offers offline play. It does not
// wait for the answer: false comes back while the question is still open, so callers must simply
// stop. A missing server object counts as unreachable.
bool LoginScreenController::networkCheck()
{
    const bool reachable = m_services.server && !m_services.server->IsDisconnectToInternet();
    if (reachable)
        return true;
    QPointer<LoginScreenController> self(this);
    m_services.dialogs->ShowConfirmationDialog(
        QStringLiteral("No Internet"), QStringLiteral("Please proceed to play offline game!"),
        QStringLiteral("Yes"), QStringLiteral("No"),
        [self] {
            if (!self)
                return;
            // The guest profile and offline mode are set before the lobby is requested, so both
            // are in place when it loads.
            UserProfileModel guest;
            guest.userType = UserProfileModel::UserType::Guest;
            PreferenceManager::SetUserProfile(guest);
            self->m_services.application->SetOfflineMode(true);
            // The scene change is scheduled with zero delay instead of being made within the
            // dialog's callback. The controller may be gone by the time it runs, hence the second
            // test of self.
            self->m_services.scheduler->after(
                0,
                [self] {
                    if (self)
                        self->m_services.scenes->LoadScene(Constant::SCENE_LOBBY);
                },
                self);
        },
        {});
    return false;
}

void LoginScreenController::setMobileNo(const QString &text)
{
    if (m_mobileNo != text) {
        m_mobileNo = text;
        Q_EMIT mobileNoChanged();
    }
}

void LoginScreenController::setUserAgreement(bool on)
{
    // The click sounds only when the box is switched on, and only if a sound was provided.
    if (on && m_services.click)
        m_services.click();
    m_userAgreement = on;
    // Ticking the box clears the error mark that google set. Unticking it raises none; that
    // happens at the next Google sign-in.
    if (on)
        m_userAgreementError = false;
    Q_EMIT togglesChanged();
}

void LoginScreenController::setAge18Agreement(bool on)
{
    if (on && m_services.click)
        m_services.click();
    m_age18 = on;
    if (on)
        m_age18Error = false;
    Q_EMIT togglesChanged();
}

void LoginScreenController::login()
{
    if (m_services.click)
        m_services.click();
    // Connectivity is tested before the number, so someone offline is offered offline play and not
    // told that the number is invalid.
    if (!networkCheck())
        return;
    if (!account::mobileProblem(m_mobileNo).isEmpty()) {
        toast(QStringLiteral("Invalid Mobile No. or PIN!"));
        return;
    }
    m_otp->open(m_mobileNo.trimmed());
}

void LoginScreenController::registerUser()
{
    if (m_services.click)
        m_services.click();
    if (!networkCheck())
        return;
    m_registration->open();
}

void LoginScreenController::google()
{
    // The conditions are tested one at a time. With neither box ticked, only the agreement is
    // marked and announced; the age follows on the next try. The signal is what makes the new
    // error mark show.
    if (!m_userAgreement) {
        m_userAgreementError = true;
        Q_EMIT togglesChanged();
        toast(QStringLiteral("Please agree to the terms and conditions before Registering!"));
        return;
    }
    if (!m_age18) {
        m_age18Error = true;
        Q_EMIT togglesChanged();
        toast(QStringLiteral("Please confirm your age to be 18 years and above!"));
        return;
    }
    if (!m_google)
        return;
    QPointer<LoginScreenController> self(this);
    // This runs only after a successful sign-in. A cancelled or failed one reaches the screen
    // through statusMessagesChanged instead.
    m_google->OnSignIn([self](const GoogleSignInUser &user) {
        if (!self)
            return;
        // The signed ID token proves the Google account; its id alone would prove nothing, so it
        // is not sent as a PIN.
        RegisterReqModel request;
        request.UName = user.DisplayName;
        request.LoginId = user.UserId;
        request.MobNo = QStringLiteral("");
        request.Email = user.Email;
        request.IdToken = user.IdToken;
        request.DeviceId = net::DeviceIdentity::GetDeviceId();
        request.DeviceToken = PreferenceManager::GetFcmToken();
        self->m_services.rpc->RegisterUser(
            request, [self, sub = user.UserId](const UserProfileModel &profile) {
                LoginReqModel credentials;
                // The account's own id, where the server names it; the subject it was made for else.
                credentials.LoginId = profile.LoginId.isEmpty() ? sub : profile.LoginId;
                credentials.Pin = profile.Pin;
                if (self)
                    self->signedIn(credentials);
            });
    });
}

void LoginScreenController::guest()
{
    // Guest entry exists only in free play, so a call outside it is ignored, without even a click
    // sound.
    if (!Constant::IsFun)
        return;
    if (m_services.click)
        m_services.click();
    // One guest account per device: the device id names it, the configured number marks it as the
    // guest entry.
    RegisterReqModel request;
    request.UName = QStringLiteral("Guest");
    request.LoginId = m_services.guestAccountNumber;
    request.Email = m_services.guestEmail;
    request.DeviceId = net::DeviceIdentity::GetDeviceId();
    request.DeviceToken = PreferenceManager::GetFcmToken();
    QPointer<LoginScreenController> self(this);
    // The configured number is captured as the fallback login id: a profile that names its own
    // LoginId wins, and an empty one leaves the number the request was sent with.
    m_services.rpc->RegisterUser(request, [self, number = request.LoginId](const UserProfileModel &profile) {
        LoginReqModel credentials;
        credentials.LoginId = profile.LoginId.isEmpty() ? number : profile.LoginId;
        credentials.Pin = profile.Pin;
        if (self)
            self->signedIn(credentials);
    });
}

// The common end of every online sign-in. The registration dialog is sent back whichever way was
// taken, and the credentials are saved before the scene change so that they are stored by the time
// the lobby loads.
void LoginScreenController::signedIn(const LoginReqModel &credentials)
{
    m_registration->back();
    PreferenceManager::SaveLoginCred(credentials);
    m_services.scenes->LoadScene(Constant::SCENE_LOBBY);
}

void LoginScreenController::contactUs()
{
    // The address is looked up at the moment of the press and not kept here. Without an openUrl
    // handler the button does nothing, as with the two links below.
    if (m_services.openUrl)
        m_services.openUrl(PreferenceManager::GetContactUsData().Messenger);
}

void LoginScreenController::openPrivacyPolicy()
{
    if (m_services.openUrl)
        m_services.openUrl(PreferenceManager::GetContactUsData().PrivacyPolicyUrl);
}

void LoginScreenController::openUserAgreement()
{
    if (m_services.openUrl)
        m_services.openUrl(PreferenceManager::GetContactUsData().TermsUrl);
}

} // namespace ludo
