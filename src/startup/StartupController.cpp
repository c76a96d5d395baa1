/*
 * Runs the start of the application as a chain of asynchronous steps: `start`, `runCheck`,
 * `onCheck`, `connectHub` and `signIn`, ending in the lobby or, through `toLogin`, on the login
 * screen. The answers to these steps come back through `guarded` closures tied to a generation
 * number, and `stop` raises that number to silence whatever is still under way. `m_step` is both
 * what the screen shows and what `resume` reads to decide whether a returning connection has
 * something to restart. Failures meet in `deadEnd`, which keeps the step to repeat in `m_retry`.
 */
#include "startup/StartupController.h"

#include "net/rpc/RpcController.h"
#include "net/session/ServerManager.h"
#include "platform/Log.h"
#include "platform/Scheduler.h"
#include "services/core/ApplicationManager.h"
#include "services/core/SceneManager.h"
#include "services/feedback/ApplicationDialogManager.h"
#include "services/localization/LocalizationManager.h"
#include "services/preferences/Constant.h"
#include "services/preferences/PreferenceManager.h"

#include <QMetaEnum>
#include <QVersionNumber>

namespace ludo {

namespace {

// Used just for the log line written when no permission hook was supplied.
const QString LocationPermission = QStringLiteral("android.permission.ACCESS_FINE_LOCATION");

void log(const QString &text)
{
    LUDO_LOG(Log::timed("StartupController", text));
}

// Accepts a text only when the whole of it is a version. `fromString` stops at the first foreign
// character and reports where: "1.5" is read to its end, while "1.5-beta" stops at 3 of 8
// characters and gives nothing. Empty text gives a null number and is rejected too.
std::optional<QVersionNumber> version(const QString &text)
{
    const QString trimmed = text.trimmed();
    qsizetype suffix = 0;
    const QVersionNumber number = QVersionNumber::fromString(trimmed, &suffix);
    if (number.isNull() || suffix != trimmed.size())
        return std::nullopt;
    return number;
}

} // namespace

StartupController::StartupController(Dependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies))
{
    // Filled in once, so the text on the screen and the version comparisons use the same build
    // number.
    if (m_deps.buildVersion.isEmpty())
        m_deps.buildVersion = ApplicationManager::versionText();
    // The text is put together on each read, so a language change needs no more than the signal.
    LocalizationManager::OnLanguageChanged(this, [this] { Q_EMIT versionTextChanged(); });
}

StartupController::~StartupController()
{
    stop();
}

bool StartupController::isNewer(const QString &announced, const QString &own)
{
    // If either text cannot be read the answer is false. A build with an unreadable version is
    // thus never sent to the update dialog, but it does not get past a blocking maintenance
    // either.
    const std::optional<QVersionNumber> a = version(announced);
    const std::optional<QVersionNumber> o = version(own);
    // Trailing zeros say nothing: 1.5.0 is 1.5.
    return a && o && QVersionNumber::compare(a->normalized(), o->normalized()) > 0;
}

QString StartupController::versionText() const
{
    return LocalizationManager::Text(QStringLiteral("app.version")).arg(m_deps.buildVersion);
}

QString StartupController::stepName() const
{
    return QLatin1String(QMetaEnum::fromType<Step>().valueToKey(int(m_step)));
}

void StartupController::setStep(Step step)
{
    // Setting the current step again emits nothing, so `stop()` on an idle controller is silent.
    if (m_step == step)
        return;
    m_step = step;
    log(QStringLiteral("step ") + stepName());
    Q_EMIT stepChanged();
}

// The generation is captured when the answer is wrapped and compared when it arrives: one wrapped
// at 3 is dropped once `stop()` has made it 4. The pointer is tested first, as a deleted
// controller has no generation to read. The return type is deduced, so this definition must stand
// above its uses.
template <class Fn> auto StartupController::guarded(Fn fn)
{
    return [self = QPointer<StartupController>(this), generation = m_generation, fn](auto &&...args) {
        if (self && self->m_generation == generation)
            fn(std::forward<decltype(args)>(args)...);
    };
}

bool StartupController::internet() const
{
    return m_deps.server && !m_deps.server->IsDisconnectToInternet();
}

void StartupController::start()
{
    // Makes a repeated start begin afresh: old answers are dropped and old connections cut, which
    // would otherwise pile up and run `resume` several times.
    stop();
    // Asked once for the life of the controller, not once per start.
    if (!m_permissionAsked) {
        m_permissionAsked = true;
        if (m_deps.requestPermission)
            m_deps.requestPermission();
        else
            log(QStringLiteral("permission asked: ") + LocationPermission);
    }
    PreferenceManager::InitDefaultSetting();
    // Comes after the permission and the default settings, which are wanted without a server too.
    if (offline()) {
        setStep(Step::Idle);
        return;
    }
    // A lost connection shows that it waits; the connection back (or the hub reconnected) runs the
    // check again while the screen is still deciding.
    m_connections << connect(m_deps.server, &net::SignalRConnection::isDisconnectToInternetChanged, this,
                             [this] {
                                 if (m_deps.server->IsDisconnectToInternet()) {
                                     if (m_deps.dialogs)
                                         m_deps.dialogs->ShowLoader(Constant::MESSAGE_CONNECTING_TO_SERVER);
                                 } else {
                                     resume();
                                 }
                             });
    m_connections << connect(m_deps.server, &net::SignalRConnection::ReconnectedToServer, this,
                             [this] { resume(); });
    // Tested after the signals are connected, so a network that returns later is noticed and leads
    // through `resume()` to the check.
    if (internet())
        runCheck();
    else
        setStep(Step::WaitingForNetwork);
}

void StartupController::resume()
{
    // One recovery may raise both signals. The first moves the step on at once, because each step
    // sets its state before it asks anything, so the second finds nothing to do.
    if (m_step == Step::WaitingForNetwork) {
        runCheck();
    } else if (m_step == Step::DeadEnd && m_retry) {
        // The retry runs without a click here, so the dialog that offers it has to go first.
        m_deps.dialogs->HideInfoDialog();
        m_deps.dialogs->HideLoader();
        (this->*m_retry)();
    }
}

void StartupController::stop()
{
    ++m_generation;
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    // `Left` is kept, so a screen taken down by its own scene change still tells how it ended; the
    // next `start()` sets a new step.
    if (m_step != Step::Left)
        setStep(Step::Idle);
}

void StartupController::runCheck()
{
    setStep(Step::Checking);
    m_deps.rpc->CheckForMaintenanceAndUpdateApi(
        guarded([this](const RpcResponseModel &, const std::optional<MaintenanceUpdateModel> &check) {
            onCheck(check);
        }),
        guarded([this](const QString &error) {
            log(QStringLiteral("check failed::") + error);
            deadEnd(Constant::MESSAGE_INTERNET_CONNECTION_ERROR, &StartupController::runCheck);
        }));
}

void StartupController::onCheck(const std::optional<MaintenanceUpdateModel> &check)
{
    // The call succeeded but brought no record; without one neither maintenance nor version can be
    // judged.
    if (!check) {
        deadEnd(QStringLiteral("The server could not be checked. Please try again."),
                &StartupController::runCheck);
        return;
    }
    // Application-wide, and read again in `signIn` to decide about the guest, so it must be set
    // before the hub is connected.
    Constant::IsFun = check->ActiveAppVersion.IsFun;
    const bool footer = !Constant::IsFun;
    if (footer != m_footerVisible) {
        m_footerVisible = footer;
        Q_EMIT footerVisibleChanged();
    }
    // Copied out of `check`, which is only borrowed for this call, while the dialog's button is
    // pressed later.
    const QString announced = check->ActiveAppVersion.UpdatedAndroidAppVersion;
    if (check->MaintenanceModel.isObject()) {
        // The desktop stands in for the phone: its build is compared with the Android release.
        const std::optional<ludo::MaintenanceModel> maintenance = check->maintenance();
        // A maintenance object that yields no record counts as not blocking and shows an empty
        // message. With release 1.5 and blocking set, build 1.6 goes on to the hub and build 1.5
        // checks again. Whoever goes on skips the update test below.
        const bool blocking = maintenance && maintenance->IsForefull;
        setStep(Step::Maintenance);
        m_deps.dialogs->ShowInfoDialog(QStringLiteral("Maintenance"),
                                       maintenance ? maintenance->Msg : QString(), QStringLiteral("OK"),
                                       guarded([this, announced, blocking] {
                                           // A build newer than the release passes; the current one
                                           // asks again for as long as the server says so.
                                           if (!isNewer(m_deps.buildVersion, announced) && blocking)
                                               runCheck();
                                           else
                                               connectHub();
                                       }));
        return;
    }
    // Release 1.6 stops build 1.5.2; equal versions pass, and so do 1.5.0 and 1.5.
    if (isNewer(announced, m_deps.buildVersion)) {
        setStep(Step::Update);
        m_deps.dialogs->HideConfirmationDialog();
        const QString store = check->ActiveAppVersion.AndroidAppStoreLink;
        // There is no way past this dialog.
        m_deps.dialogs->ShowInfoDialog(
            QStringLiteral("Alert"),
            QStringLiteral("A newer version of your app is available. Please Update!"),
            QStringLiteral("Update"), guarded([this, store] {
                // The store is opened before quitting. Both hooks may be empty and are then
                // skipped.
                if (m_deps.openUrl)
                    m_deps.openUrl(store);
                if (m_deps.quit)
                    m_deps.quit();
            }));
        return;
    }
    connectHub();
}

void StartupController::connectHub()
{
    setStep(Step::Connecting);
    m_deps.server->Connect(
        guarded([this] { signIn(); }), guarded([this](const QString &) {
            m_deps.application->ShowToast(QStringLiteral("Failed to Connect to server"), true);
            deadEnd(QStringLiteral("Failed to Connect to server"), &StartupController::connectHub);
        }));
}

void StartupController::signIn()
{
    setStep(Step::SigningIn);
    const std::optional<LoginReqModel> credentials = PreferenceManager::GetLoginCred();
    m_deps.dialogs->ShowLoader(Constant::MESSAGE_LOADING_SCENE);
    m_deps.rpc->GetContactUsData();
    // An unset guest number must not match, or stored credentials with an empty login would count
    // as the guest.
    const bool guest = credentials && !m_deps.guestAccountNumber.isEmpty() &&
                       credentials->LoginId == m_deps.guestAccountNumber;
    if (credentials && (Constant::IsFun || !guest)) {
        // The three answers differ in what they keep: success opens the lobby, the second clears
        // the session and goes to the login screen, and the third leaves the credentials stored,
        // so Retry can sign in with them again.
        m_deps.rpc->LoginUser(
            *credentials, guarded([this](const UserProfileModel &) {
                m_deps.dialogs->HideLoader();
                setStep(Step::Left);
                m_deps.scenes->LoadScene(Constant::SCENE_LOBBY);
            }),
            guarded([this] {
                // Signed out of Google, then only the session's entries go: the settings stay.
                m_deps.rpc->GoogleSignOut(guarded([this] { toLogin(true); }));
            }),
            guarded([this] { deadEnd(Constant::MESSAGE_CONNET_USER_FAILED, &StartupController::signIn); }));
        return;
    }
    if (credentials) {
        // A guest session outside free-play mode.
        toLogin(true);
        return;
    }
    // A user the server made and gave a token to (the development user) is connected with it.
    const std::optional<UserProfileModel> profile = PreferenceManager::GetUserProfile();
    // Both the user id and the token are needed; with one missing the login screen opens and
    // nothing is cleared.
    if (profile && !profile->UserId.isEmpty() && !PreferenceManager::GetUserToken().isEmpty()) {
        const QString userId = profile->UserId;
        m_deps.server->ConnectUser(userId, guarded([this, userId] {
                                       m_deps.dialogs->HideLoader();
                                       setStep(Step::Left);
                                       m_deps.scenes->LoadScene(Constant::SCENE_LOBBY);
                                       m_deps.rpc->GetCurrentGame(userId);
                                   }),
                                   guarded([this] { toLogin(true); }));
        return;
    }
    toLogin(false);
}

void StartupController::toLogin(bool clearSession)
{
    if (clearSession)
        PreferenceManager::ClearSession();
    m_deps.dialogs->HideLoader();
    setStep(Step::Left);
    // Loaded later, as the other scene changes of a sign-in answer are.
    const auto load = [scenes = QPointer<SceneManager>(m_deps.scenes)] {
        if (scenes)
            scenes->LoadScene(Constant::SCENE_LOGIN);
    };
    // Without a scheduler the scene loads within this call. The closure checks the scene manager
    // and not the generation, so raising the generation does not hold it back.
    if (m_deps.scheduler)
        m_deps.scheduler->after(0, load, this);
    else
        load();
}

void StartupController::deadEnd(const QString &message, void (StartupController::*retry)())
{
    setStep(Step::DeadEnd);
    // Kept for `resume()`, which runs the same step as the button but reads it only while the step
    // is `DeadEnd`.
    m_retry = retry;
    m_deps.dialogs->HideLoader();
    m_deps.dialogs->ShowInfoDialog(QStringLiteral("Tips"), message, QStringLiteral("Retry"),
                                   guarded([this, retry] { (this->*retry)(); }),
                                   QStringLiteral("network_icon"));
}

} // namespace ludo
