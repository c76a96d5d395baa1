/*
 * Builds the application's services, wires them together and takes them down again. The
 * constructor creates them in order of dependency, and the network and sign-in objects exist only
 * when a deployment is given, so the code tests those pointers before use. After that the active
 * scene drives the work: its handler opens or closes the game table and starts or stops the
 * start-up flow and the lobby. Ways into an online game store a table record, connect the
 * signed-in user and load the game scene, where openGameTable reads the record back. Callbacks
 * that can outlive this object hold a QPointer to it.
 */
#include "shell/AppContext.h"

#include "account/AccountServices.h"
#include "account/GoogleLoginController.h"
#include "account/LoginScreenController.h"
#include "account/MobileVerificationDialogController.h"
#include "game/online/OnlineTablePanels.h"
#include "game/online/PrivateRoomInfoDialogController.h"
#include "game/session/LEventController.h"
#include "game/session/OnlineTableBinding.h"
#include "game/session/OnlineTableRecord.h"
#include "game/session/OnlineTableSession.h"
#include "game/table/GameWinDialogController.h"
#include "game/table/LGameController.h"
#include "info/InfoScreens.h"
#include "lobby/LobbyController.h"
#include "net/rest/APIController.h"
#include "records/CurrentGameDataModel.h"
#include "records/TournamentRecords.h"
#include "net/rpc/RpcController.h"
#include "net/session/ServerManager.h"
#include "platform/FrameReport.h"
#include "platform/Log.h"
#include "platform/keystore/QtKeychainService.h"
#include "platform/services/Vibrator.h"
#include "services/audio/AudioManager.h"
#include "services/audio/ModuleSoundOutput.h"
#include "services/audio/SoundOutput.h"
#include "services/core/ApplicationManager.h"
#include "services/core/DeviceManager.h"
#include "services/core/InformationScreens.h"
#include "services/core/ScreenEntries.h"
#include "services/core/SceneManager.h"
#include "services/core/UIScaleManager.h"
#include "services/feedback/ApplicationDialogManager.h"
#include "services/feedback/ToastController.h"
#include "services/images/ImageCache.h"
#include "services/localization/LocalizationManager.h"
#include "services/preferences/Constant.h"
#include "services/preferences/PreferenceManager.h"
#include "services/preferences/PreferenceStore.h"
#include "services/share/AppIcon.h"
#include "services/share/ShareDialogController.h"
#include "shell/DeveloperMenu.h"
#include "shell/QuickPlay.h"
#include "shell/ScreenRouter.h"
#include "startup/StartupController.h"
#include "tables/TableScreens.h"
#include "wallet/WelcomeBonusDialogController.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QHostAddress>
#include <QGuiApplication>
#include <QPointer>
#include <QNetworkAccessManager>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>

namespace ludo {

AppContext::AppContext(const Options &options, QObject *parent)
    : QObject(parent), m_options(options), m_scheduler(std::make_unique<Scheduler>(options.driver))
{
    // Installed before any service is built, so code that asks for Scheduler::Instance during
    // construction already finds this one.
    Scheduler::setInstance(m_scheduler.get());

    PreferenceStore::Options storeOptions = PreferenceStore::defaultOptions();
    if (!options.settingsFile.isEmpty())
        storeOptions.settingsPath = options.settingsFile;
    if (!options.dataDirectory.isEmpty())
        storeOptions.keys.keyFilePath = QDir(options.dataDirectory).absoluteFilePath(QStringLiteral("preferences.key"));
    storeOptions.keys.keyService = options.useKeychain ? &QtKeychainService::instance() : nullptr;
    m_store = std::make_unique<PreferenceStore>(storeOptions);
    // Set before the services below are created, since the handlers and getters here read their
    // settings and profile through the static PreferenceManager.
    PreferenceManager::setStore(m_store.get());
    // What start-up stores (the first start's defaults, a table from the command line) is written
    // to the file once, after the first frame: a write syncs the file to the disk.
    afterFirstFrame([startupWrites = std::make_shared<PreferenceStore::Batch>(m_store.get())]() mutable {
        // Ends the batch by dropping the reference the callback holds. It is a shared pointer
        // because std::function needs a callable that can be copied.
        startupWrites.reset();
    });

    m_vibrator = createPlatformVibrator();
    std::unique_ptr<SoundOutput> sound;
    if (options.audio) {
        // The media stack is a module beside the executable, mapped at the first sound.
        sound = std::make_unique<ModuleSoundOutput>(
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(LUDO_SOUND_MODULE)));
    } else {
        // Without audio the manager still gets an output object, so the click and music callbacks
        // below need no test for it.
        sound = std::make_unique<RecordingSoundOutput>();
    }
    m_audio = new AudioManager(std::move(sound), this);

    m_toast = new ToastController(this);
    m_dialogs = new ApplicationDialogManager(this);
    m_dialogs->setClickSound([this] { m_audio->Play(AUDIO::BUTTON_CLICK); });
    m_dialogs->setQuitHook([] { QCoreApplication::quit(); });

    m_application = new ApplicationManager(m_toast, m_vibrator.get(), this);
    m_uiScale = new UIScaleManager(this);
    m_device = new DeviceManager(new QNetworkAccessManager(this), this);
    // The language the preferences name; pictures from the network in the data folder.
    m_localization = new LocalizationManager(LocalizationManager::shippedFiles(), this);
    m_images = new ImageCache(options.dataDirectory.isEmpty()
                                  ? ImageCache::defaultFolder()
                                  : QDir(options.dataDirectory).absoluteFilePath(QStringLiteral("ImageDownloader")),
                              new QNetworkAccessManager(this), this);

    m_scenes = new SceneManager(this);
    const QString base = QStringLiteral("qrc:/Ludo/App/qml/");
    m_scenes->registerScene(Constant::SCENE_SPLASH, QUrl(base + QStringLiteral("SplashScreen.qml")));
    m_scenes->registerScene(Constant::SCENE_LOGIN, QUrl(base + QStringLiteral("LoginScreen.qml")));
    m_scenes->registerScene(Constant::SCENE_LOBBY, QUrl(base + QStringLiteral("LobbyScreen.qml")));
    m_scenes->registerScene(Constant::SCENE_GAME, QUrl(QStringLiteral("qrc:/Ludo/Game/GameScreen.qml")));
    // Runs on each scene change. The table is opened or closed first, before the dialogs and the
    // application manager hear of the new scene. The startup, login, verification, router and
    // lobby pointers are tested because this connection is made before those objects are created,
    // and the login ones stay null without a deployment.
    connect(m_scenes, &SceneManager::activeSceneChanged, this, [this](const QString &scene) {
        // The table lives exactly as long as its screen.
        if (scene == Constant::SCENE_GAME)
            openGameTable();
        else
            closeGameTable();
        m_dialogs->setActiveScene(scene);
        // Comes before the scale ratio is read just below, so that on the first scene the ratio is
        // taken after the defaults have been set up.
        if (scene == Constant::SCENE_SPLASH)
            PreferenceManager::InitDefaultSetting();
        m_application->activeSceneChanged(scene, PreferenceManager::GetScaleRatio());
        // The start-up flow belongs to the splash scene: arriving there starts it when the option
        // asks for it, and any other scene stops it, so it cannot go on steering from behind the
        // login screen or the lobby.
        if (m_startup) {
            if (scene == Constant::SCENE_SPLASH && m_options.startupFlow)
                m_startup->start();
            else
                m_startup->stop();
        }
        if (scene == Constant::SCENE_LOGIN && m_login)
            m_login->shown();
        if (scene == Constant::SCENE_LOBBY && m_mobileVerification && m_mobileVerification->visible())
            m_mobileVerification->HideDialog();
        if (m_screenRouter)
            m_screenRouter->dismiss();
        Q_EMIT profileChanged();
        // The lobby's subscriptions and its count poll live exactly as long as its screen.
        if (m_lobby) {
            if (scene == Constant::SCENE_LOBBY)
                m_lobby->Activate();
            else
                m_lobby->Deactivate();
        }
    });
    // The scale manager listens to the application manager, not to the scene manager, so it hears
    // of a scene only after activeSceneChanged has handled it together with the scale ratio.
    connect(m_application, &ApplicationManager::OnSceneChanged, m_uiScale, &UIScaleManager::OnSceneChanged);

    // The application back in the foreground after being hidden or suspended (a phone put away):
    // an online table then asks the server for the table as it stands.
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            // Inactive is left out on purpose of the two states: a desktop window that merely
            // loses the focus goes inactive and then active again, and that must not count as a
            // return from the background.
            if (state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended) {
                m_inBackground = true;
            } else if (state == Qt::ApplicationActive && m_inBackground) {
                m_inBackground = false;
                // The flag is already cleared at this point, so a return during an offline game is
                // used up silently and does not fire later.
                if (!m_application->IsOfflineMode())
                    Q_EMIT m_application->OnApplicationForground();
            }
        });
    }

    m_developerMenu = new DeveloperMenu(*this, this);
    m_quickPlay = new QuickPlay(*m_scenes, m_application, this);

    if (options.deployment) {
        ServerManager::Dependencies deps;
        deps.scheduler = m_scheduler.get();
        m_server = new ServerManager(*options.deployment, deps, this);
        connect(m_server, &ServerManager::connectionStateChanged, this, &AppContext::connectionStatusChanged);
        connect(m_server, &ServerManager::isDisconnectToInternetChanged, this,
                &AppContext::connectionStatusChanged);
        connect(m_server, &ServerManager::configurationErrorChanged, this, &AppContext::connectionStatusChanged);
        // Activated only after the three connections above, so a configuration error or state
        // change raised during activation still reaches connectionStatusChanged.
        m_server->activate();
        RpcController::Options rpcOptions =
            RpcController::optionsFor(*options.deployment, new QNetworkAccessManager(this));
        rpcOptions.server = m_server;
        rpcOptions.scheduler = m_scheduler.get();
        m_rpc = new RpcController(rpcOptions, this);
        m_rpc->activate();
        m_api = new APIController(m_server, m_scheduler.get(), this);
        m_api->activate();
        // Who signs in: the Google stand-in, the login screen and its dialogs.
        m_google = new GoogleLoginController(new QNetworkAccessManager(this), this);
        m_google->setBaseUrl(developmentBase(*options.deployment));
        // The RPC controller waits for done to be called. If the Google controller is already
        // gone, done is called directly, so that a logout still comes to its end.
        m_rpc->setGoogleSignOut([google = QPointer<GoogleLoginController>(m_google)](std::function<void()> done) {
            if (google)
                google->OnSignOut(std::move(done));
            else if (done)
                done();
        });
        AccountServices services;
        services.rpc = m_rpc;
        services.server = m_server;
        services.dialogs = m_dialogs;
        services.application = m_application;
        services.scenes = m_scenes;
        services.scheduler = m_scheduler.get();
        services.guestAccountNumber = options.deployment->GuestAccountNumber.trimmed();
        services.guestEmail = options.deployment->GuestEmail.trimmed();
        services.developmentBase = developmentBase(*options.deployment);
        // Only http and https addresses are passed to the desktop; an address with another scheme,
        // or with none, is dropped without a message.
        services.openUrl = [](const QString &address) {
            const QUrl url(address);
            const QString scheme = url.scheme().toLower();
            if (scheme == QLatin1String("https") || scheme == QLatin1String("http"))
                QDesktopServices::openUrl(url);
        };
        services.click = [this] { m_audio->Play(AUDIO::BUTTON_CLICK); };
        m_login = new LoginScreenController(services, m_google, this);
        m_mobileVerification = new MobileVerificationDialogController(services, this);
        if (!options.deployment->IpEchoUrl.isEmpty())
            m_device->lookUp(QUrl(options.deployment->IpEchoUrl), options.deployment->IsAllowHttp);
    }

    // The information screens: pages open in the system browser (no web engine is shipped).
    InfoServices info;
    // Null without a deployment, as for the table, lobby and start-up services below; those
    // screens are created either way.
    info.rpc = m_rpc;
    info.clickSound = [this] { m_audio->Play(AUDIO::BUTTON_CLICK); };
    info.openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    info.allowHttp = options.deployment && options.deployment->IsAllowHttp;
    m_info = new InfoScreens(info, *m_scheduler, m_images, this);

    // The table set-up dialogs: a chosen online table opens once the user is signed in on the game
    // server (the lobby's user is already; the developer menu's may not be yet).
    TableServices tables;
    tables.rpc = m_rpc;
    tables.scenes = m_scenes;
    tables.application = m_application;
    tables.dialogs = m_dialogs;
    tables.clickSound = [this] { m_audio->Play(AUDIO::BUTTON_CLICK); };
    // Called once a table has been chosen in a set-up dialog. connectSignedInUser uses m_server
    // without a test, so a missing server is dealt with here, and the loader is taken down first
    // because no connection attempt will follow to end it.
    tables.openOnlineTable = [this] {
        if (!m_server) {
            m_dialogs->HideLoader();
            m_application->ShowToast(QStringLiteral("No game server configured"), true);
            return;
        }
        QPointer<AppContext> self(this);
        connectSignedInUser([self] {
            if (self)
                self->m_scenes->LoadScene(Constant::SCENE_GAME);
        });
    };
    m_tables = new TableScreens(tables, this);

    // The wallet's offer and the desktop's share sheet.
    WelcomeBonusDialogController::Services bonus;
    bonus.clickSound = [this] { m_audio->Play(AUDIO::BUTTON_CLICK); };
    m_welcomeBonus = new WelcomeBonusDialogController(bonus, this);
    ShareDialogController::Services share;
    share.clickSound = [this] { m_audio->Play(AUDIO::BUTTON_CLICK); };
    // Opens local files only. For any other URL it returns false without asking the desktop, so
    // the dialog can tell that nothing was opened.
    share.openUrl = [](const QUrl &url) { return url.isLocalFile() && QDesktopServices::openUrl(url); };
    m_share = new ShareDialogController(share, this);

    // The screens of the features still to come open through the router (placeholders until
    // then); the lobby opens every screen of another feature through it.
    ScreenRouter::Services routes;
    routes.mobileVerification = m_mobileVerification;
    routes.tables = m_tables;
    routes.welcomeBonus = m_welcomeBonus;
    // Passed as a function, so the choice between the sheet from the options and the desktop
    // dialog is made at each use by shareSheet().
    routes.shareSheet = [this]() -> ShareSheet & { return shareSheet(); };
    routes.click = [this] { m_audio->Play(AUDIO::BUTTON_CLICK); };
    routes.joinTournament = [this] { joinTournament(); };
    // Created before the lobby, which takes this pointer as its way to the screens of other
    // features.
    m_screenRouter = new ScreenRouter(std::move(routes), this);

    LobbyServices lobby;
    lobby.rpc = m_rpc;
    lobby.server = m_server;
    lobby.dialogs = m_dialogs;
    lobby.application = m_application;
    lobby.scenes = m_scenes;
    lobby.scheduler = m_scheduler.get();
    lobby.images = m_images;
    lobby.entries = m_screenRouter;
    lobby.info = m_info;
    lobby.allowHttp = options.deployment && options.deployment->IsAllowHttp;
    lobby.music = [this] { m_audio->PlayBackgroundSound(); };
    lobby.click = [this] { m_audio->Play(AUDIO::BUTTON_CLICK); };
    // The desktop's integrity probe: intact unless the environment says the device is rooted.
    lobby.deviceIntact = [] { return qEnvironmentVariable("LUDO_DEVICE_INTEGRITY") != QLatin1String("rooted"); };
    lobby.openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    lobby.shareFolder = options.shareCacheFolder; // empty: the platform's temporary cache folder
    m_lobby = new LobbyController(lobby, this);

    StartupController::Dependencies startup;
    startup.rpc = m_rpc;
    startup.server = m_server;
    startup.dialogs = m_dialogs;
    startup.application = m_application;
    startup.scenes = m_scenes;
    startup.scheduler = m_scheduler.get();
    if (options.deployment)
        startup.guestAccountNumber = options.deployment->GuestAccountNumber.trimmed();
    startup.openUrl = [](const QString &address) {
        const QUrl url(address);
        const QString scheme = url.scheme().toLower();
        if (scheme == QLatin1String("https") || scheme == QLatin1String("http"))
            QDesktopServices::openUrl(url);
    };
    startup.quit = [] { QCoreApplication::quit(); };
    // The last service to be built. start() loads the first scene only after construction, so the
    // scene handler then finds the start-up, router and lobby objects in place.
    m_startup = new StartupController(startup, this);
}

// Gives the root address of a server on this same machine, and an empty string for any other host.
// With IsAllowHttp the setting is read as an address without a scheme; otherwise it must carry its
// own. Host localhost with port 5000 and path hub becomes http, localhost, port 5000 and the path
// "/": a fresh QUrl is filled so that path, query and user name stay behind.
QString AppContext::developmentBase(const config::DeploymentSettings &settings)
{
    const QString address = settings.serverAddress.trimmed();
    const QUrl url(settings.IsAllowHttp ? QStringLiteral("http://") + address : address);
    const QString host = url.host().toLower();
    const bool loopback = host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
    if (!url.isValid() || !loopback)
        return {};
    QUrl base;
    base.setScheme(url.scheme());
    base.setHost(url.host());
    base.setPort(url.port());
    base.setPath(QStringLiteral("/"));
    return base.toString();
}

bool AppContext::signedIn() const
{
    const std::optional<UserProfileModel> profile = PreferenceManager::GetUserProfile();
    return profile && !profile->UserId.isEmpty();
}

// Prefers UName and falls back to Name; without a stored profile both are empty, and so is the
// result.
QString AppContext::userName() const
{
    const UserProfileModel profile = PreferenceManager::GetUserProfile().value_or(UserProfileModel{});
    return profile.UName.isEmpty() ? profile.Name : profile.UName;
}

double AppContext::coins() const { return PreferenceManager::GetUserProfile().value_or(UserProfileModel{}).Coins; }

bool AppContext::mobileVerified() const
{
    return PreferenceManager::GetUserProfile().value_or(UserProfileModel{}).IsMobileVerified;
}

// Both ways end on the login scene. With an RPC controller the scene is loaded from the callback
// passed to its Logout; without one the session is cleared here and the scene loaded at once.
// Offline mode is switched off first, so it does not carry over to whoever signs in next.
void AppContext::logout()
{
    QPointer<AppContext> self(this);
    const auto toLogin = [self] {
        if (self)
            self->m_scenes->LoadScene(Constant::SCENE_LOGIN);
    };
    m_application->SetOfflineMode(false);
    if (m_rpc) {
        m_rpc->Logout(toLogin);
    } else {
        PreferenceManager::ClearSession();
        toLogin();
    }
}

QObject *AppContext::startupObject() const { return m_startup; }
QObject *AppContext::tablesObject() const { return m_tables; }
QObject *AppContext::loginObject() const { return m_login; }
QObject *AppContext::mobileVerificationObject() const { return m_mobileVerification; }
QObject *AppContext::lobbyObject() const { return m_lobby; }
QObject *AppContext::screenRouterObject() const { return m_screenRouter; }

// The order of the tests sets what wins: a configuration error hides the state of the network, and
// a lost internet connection hides the state of the hub. A state not listed in the switch, such as
// the first connection attempt, reads as connecting.
QString AppContext::connectionStatus() const
{
    if (!m_server)
        return QStringLiteral("Offline");
    if (!m_server->configurationError().isEmpty())
        return m_server->configurationError();
    if (m_server->IsDisconnectToInternet())
        return Constant::MESSAGE_INTERNET_CONNECTION_ERROR;
    switch (m_server->ConnectionState()) {
    case signalr::ConnectionState::Connected:
        return QStringLiteral("Connected");
    case signalr::ConnectionState::Reconnecting:
        return QStringLiteral("Reconnecting");
    case signalr::ConnectionState::Closed:
        return Constant::MESSAGE_DISCONNECTED_FROM_SERVER;
    default:
        return Constant::MESSAGE_CONNECTING_TO_SERVER;
    }
}

AppContext::~AppContext()
{
    // An open table goes first: its online session lets go of the server session's listeners
    // while that session still exists. Then the other children (they may still talk to the store
    // and the clock); then the store and the clock themselves.
    if (m_game) {
        // The server session outlives this table, so its listeners are released by hand before the
        // objects they belong to are deleted.
        if (m_onlineSession)
            m_onlineSession->events()->deactivate();
        // Deleted on the spot, unlike in closeGameTable, because the session's server and the
        // preference store must still exist while it goes. The online session is a child of the
        // table and goes with it, hence the pointer reset below.
        delete m_game;
        m_game = nullptr;
        m_onlineSession = nullptr;
    }
    qDeleteAll(children());
    PreferenceManager::setStore(nullptr);
    // Cleared only if it is still ours, so a scheduler installed by someone else in the meantime
    // stays in place.
    if (Scheduler::Instance() == m_scheduler.get())
        Scheduler::setInstance(nullptr);
}

// Must run before the QML is loaded: the documents look up "App" while they are created, and
// objectCreated announces the root window just once. A plain QQmlEngine gets the property but no
// window watch from here.
void AppContext::attach(QQmlEngine &engine)
{
    engine.rootContext()->setContextProperty(QStringLiteral("App"), this);
    if (auto *application = qobject_cast<QQmlApplicationEngine *>(&engine))
        connect(application, &QQmlApplicationEngine::objectCreated, this, &AppContext::watchWindow);
}

// objectCreated also reports a failed load, with a null object, and root objects that are no
// window; both end at the cast. The window kept here is the one shareScreen later takes its
// picture from.
void AppContext::watchWindow(QObject *object)
{
    auto *window = qobject_cast<QQuickWindow *>(object);
    if (!window)
        return;
    m_window = window;
    if (FrameReport::requested())
        FrameReport::attach(window);
    // Queued: the waiting work runs after the frame is out, not inside the render loop.
    connect(window, &QQuickWindow::frameSwapped, this, &AppContext::onFirstFrame,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
}

// Work handed in before the first frame waits in order of arrival; once the frame has been shown
// it runs at once, inside this call.
void AppContext::afterFirstFrame(std::function<void()> fn)
{
    if (m_firstFrameShown)
        fn();
    else
        m_afterFirstFrame.push_back(std::move(fn));
}

void AppContext::onFirstFrame()
{
    // The connection is single-shot for one window, but a second root window brings its own, and
    // the waiting work must run once.
    if (m_firstFrameShown)
        return;
    m_firstFrameShown = true;
    Q_EMIT firstFrameShownChanged();
    // The list is taken out before it is walked. A function that calls afterFirstFrame again finds
    // the flag already set and runs directly, so the list being walked does not change.
    const auto waiting = std::exchange(m_afterFirstFrame, {});
    for (const auto &fn : waiting)
        fn();
}

void AppContext::start()
{
    // The start-up screen takes it from here (StartupController).
    m_scenes->LoadScene(Constant::SCENE_SPLASH);
}

// Builds a table from the stored table record. The scene handler calls it on entering the game
// scene, and Play again and the next tournament entry call it while that scene stays up, so
// whatever table is open goes first. An online record gets a session, panels and a binding; any
// other record is opened by the game controller itself. Callers therefore store the new record
// before they call.
void AppContext::openGameTable()
{
    // Also clears the play-again flag and record of the previous table, so this has to come before
    // the new record is worked out below.
    closeGameTable();
    m_game = new LGameController(this);
    connect(m_game, &LGameController::toastRequested, m_application,
            [this](const QString &message) { m_application->ShowToast(message, true); });
    connect(m_game, &LGameController::vibrateRequested, m_application, &ApplicationManager::Vibrate);
    // The game menu's settings and rules, and "Play again" at the end.
    connect(m_game, &LGameController::settingsRequested, this, [] {
        if (ScreenEntries *entries = ScreenEntries::Instance())
            entries->OpenSettings();
    });
    connect(m_game, &LGameController::gameRulesRequested, this, &AppContext::openGameRules);
    const std::optional<TableInfoModel> stored = PreferenceManager::GetTableInfo();
    // Decided on the record the table opens with: the server's table information cannot turn a
    // private, resumed or tournament room into one to play again.
    m_playAgainRecord = stored ? playAgainRecord(*stored) : std::nullopt;
    m_game->winDialogController()->setPlayAgainOffered(m_playAgainRecord.has_value());
    // Only notes the wish and stores the record. The table is replaced when leaveTable arrives,
    // which reads the flag.
    connect(m_game->winDialogController(), &GameWinDialogController::playAgainRequested, this, [this] {
        if (!m_playAgainRecord)
            return;
        PreferenceManager::SetTableInfo(*m_playAgainRecord);
        m_playingAgain = true;
    });
    // Decides where to go from a finished table, in this order: the same kind of table again, the
    // next tournament entry, the end of the program, the lobby. The exchanges empty each wish as
    // it is read, so it counts for one departure only.
    connect(m_game, &LGameController::leaveTable, this, [this] {
        // "Play again" at the end: the next table (the same local one, a new search) on this screen.
        if (std::exchange(m_playingAgain, false)) {
            openGameTable();
            return;
        }
        // "Play Again" at a tournament's end: the next entry, straight from this table.
        if (const QString next = std::exchange(m_playAgainTournament, {}); !next.isEmpty() && m_api) {
            requestTournamentEntry(next);
            return;
        }
        if (m_options.quitOnLeaveTable)
            QCoreApplication::quit();
        else
            m_scenes->LoadScene(Constant::SCENE_LOBBY);
    });
    if (stored && isOnlineGame(stored->gameType)) {
        const QString userId = PreferenceManager::GetUserProfile().value_or(UserProfileModel{}).UserId;
        // Without a server the table object stays, with no session or panels behind it, and
        // tableEventsObject and tablePanelsObject return null.
        if (!m_server) {
            m_application->ShowToast(QStringLiteral("No game server configured"), true);
        } else {
            // The session, its panels and their binding go with the table.
            m_onlineSession = new OnlineTableSession(m_server, m_application, m_game, userId, m_game);
            m_tablePanels = new OnlineTablePanels(m_game);
            auto *binding = new OnlineTableBinding(m_onlineSession, m_tablePanels, m_toast, m_game);
            connect(binding, &OnlineTableBinding::tournamentPlayAgainWanted, this,
                    [this](const QString &tournamentId) { m_playAgainTournament = tournamentId; });
            connect(m_tablePanels->privateWaiting(), &PrivateRoomInfoDialogController::shareRequested, this,
                    &AppContext::shareScreen);
            // Opened last, with both connections made, so a request raised while opening is not
            // lost.
            binding->open(*stored);
        }
    } else if (!m_game->OpenFromPreferences()) {
        m_application->ShowToast(QStringLiteral("No table to open"), true);
    }
    // Emitted after the session and the panels are set, so a view that reads them on this signal
    // gets those of the new table. Replacing an open table gives two signals, the first from
    // closeGameTable.
    Q_EMIT gameChanged();
}

// Does not replace a user who is already signed in: the answer is then true only if it is the same
// user id, and the stored name and token stay as they are. A stored profile with an empty id
// counts as nobody.
bool AppContext::signInDevelopmentUser(const DevelopmentUser &user)
{
    const std::optional<UserProfileModel> stored = PreferenceManager::GetUserProfile();
    if (stored && !stored->UserId.isEmpty())
        return stored->UserId == user.userId;
    PreferenceManager::SetSignedInUser(user.userId, user.name, user.token);
    LUDO_LOG(QStringLiteral("AppContext::signed in as the development user %1").arg(user.userId));
    return true;
}

// True means that the attempt has begun, not that the table is open; a failed connection is
// reported later by a toast.
bool AppContext::openOnlineTable(GameMode variant, double bet, int players, PinColor color)
{
    const std::optional<TableInfoModel> table = onlineTableRecord(variant, bet, players, color);
    if (!table) {
        m_application->ShowToast(QStringLiteral("There is no such online table"), true);
        return false;
    }
    if (!m_server) {
        m_application->ShowToast(QStringLiteral("No game server configured"), true);
        return false;
    }
    if (signedInUserId().isEmpty()) {
        m_application->ShowToast(QStringLiteral("Sign in to play online"), true);
        return false;
    }
    // Stored only after all the checks, so a refused request leaves the previous record alone, and
    // before connecting, because the game scene reads it as soon as it loads.
    PreferenceManager::SetTableInfo(*table);
    QPointer<AppContext> self(this);
    connectSignedInUser([self] {
        if (self)
            self->m_scenes->LoadScene(Constant::SCENE_GAME);
    });
    return true;
}

// As with openOnlineTable, true only means that the attempt has begun. The steps run one after
// another: connect the user, fetch the profile, then request the entry. An empty tournamentId is
// allowed and leaves the choice to requestTournamentEntry.
bool AppContext::joinTournament(const QString &tournamentId)
{
    if (!m_server || !m_api || !m_rpc) {
        m_application->ShowToast(QStringLiteral("No game server configured"), true);
        return false;
    }
    const QString userId = signedInUserId();
    if (userId.isEmpty()) {
        m_application->ShowToast(QStringLiteral("Sign in to play online"), true);
        return false;
    }
    QPointer<AppContext> self(this);
    connectSignedInUser([self, userId, tournamentId] {
        if (!self)
            return;
        // The tournament calls prove the user by its Guid, which the profile brings.
        self->m_rpc->GetUserData(userId, [self, tournamentId](const UserProfileModel &) {
            if (self)
                self->requestTournamentEntry(tournamentId);
        });
    });
    return true;
}

QString AppContext::signedInUserId() const
{
    return PreferenceManager::GetUserProfile().value_or(UserProfileModel{}).UserId;
}

// Connects to the server, then announces the user there, and calls then only when both have
// succeeded. Either failure takes the loader down and shows a toast instead. m_server must not be
// null, which each caller checks first. The callback runs without a test on its own captures, so
// callers put a QPointer in it.
void AppContext::connectSignedInUser(std::function<void()> then)
{
    // Read once, before the wait, so the user announced after connecting is the one who asked,
    // even if the stored profile changes meanwhile.
    const QString userId = signedInUserId();
    m_application->SetOfflineMode(false);
    QPointer<AppContext> self(this);
    m_server->Connect(
        [self, userId, then = std::move(then)] {
            if (!self)
                return;
            self->m_server->ConnectUser(userId, then, [self] {
                if (!self)
                    return;
                self->m_dialogs->HideLoader();
                self->m_application->ShowToast(Constant::MESSAGE_CONNET_USER_FAILED, true);
            });
        },
        [self](const QString &) {
            if (!self)
                return;
            // Whatever waited for the connection ("Connecting" of a chosen table) is over.
            self->m_dialogs->HideLoader();
            self->m_application->ShowToast(QStringLiteral("Failed to Connect to server"), true);
        });
}

// The result says whether the name is known, not whether a dialog opened: a missing server or user
// is reported by a toast and still returns true. The two local dialogs open at once; the others
// wait until the user is connected.
bool AppContext::openTableDialog(const QString &name)
{
    if (name == QLatin1String("computer")) {
        m_tables->OpenComputerGameSettings();
        return true;
    }
    if (name == QLatin1String("offline")) {
        m_tables->OpenOfflineGameSettings();
        return true;
    }
    std::function<void()> open;
    if (name == QLatin1String("online"))
        open = [this] { m_tables->OpenOnlineGameSettings(2); };
    else if (name == QLatin1String("one_goti"))
        open = [this] { m_tables->OpenOnlineGameSettings(4); };
    else if (name == QLatin1String("turbo"))
        open = [this] { m_tables->OpenTurboTimerSettings(GameMode::TURBO); };
    else if (name == QLatin1String("timer"))
        open = [this] { m_tables->OpenTurboTimerSettings(GameMode::CLASSICFIXTIME); };
    else if (name == QLatin1String("private"))
        open = [this] { m_tables->OpenPrivateGameSettings(); };
    else
        return false;
    if (!m_server) {
        m_application->ShowToast(QStringLiteral("No game server configured"), true);
        return true;
    }
    if (signedInUserId().isEmpty()) {
        m_application->ShowToast(QStringLiteral("Sign in to play online"), true);
        return true;
    }
    QPointer<AppContext> self(this);
    // open holds a plain this, so it may only be called after self has been found alive.
    connectSignedInUser([self, open] {
        if (self)
            open();
    });
    return true;
}

// Enters the given tournament, or the first live one when the id is empty. m_api must not be null,
// which both callers check. Refusal and success are told apart by the two callbacks to
// JoinTournament, and only success touches the stored table record.
void AppContext::requestTournamentEntry(const QString &tournamentId)
{
    QPointer<AppContext> self(this);
    const auto leave = [self] {
        // Refused (the API layer toasted why). From a table that asked for the next entry, the way
        // out is the table's own: the lobby, or the end of a table opened from the command line.
        if (!self || self->m_scenes->activeScene() != Constant::SCENE_GAME)
            return;
        if (self->m_options.quitOnLeaveTable)
            QCoreApplication::quit();
        else
            self->m_scenes->LoadScene(Constant::SCENE_LOBBY);
    };
    const auto join = [self, leave](const QString &tid) {
        if (!self)
            return;
        self->m_api->JoinTournament(
            tid,
            [self](const CurrentGameDataModel &game) {
                if (!self)
                    return;
                // Comes before either way of opening, since openGameTable reads this record back
                // to learn which table to build.
                PreferenceManager::SetTableInfo(tournamentTableRecord(game));
                // Loaded afresh even over a table that is still on screen (Play Again).
                if (self->m_scenes->activeScene() == Constant::SCENE_GAME)
                    self->openGameTable();
                else
                    self->m_scenes->LoadScene(Constant::SCENE_GAME);
            },
            leave);
    };
    if (!tournamentId.isEmpty())
        return join(tournamentId);
    m_api->GetLiveTournamentList([self, join, leave](const std::optional<QList<TournamentLiveDataModel>> &live) {
        if (!self)
            return;
        // A missing answer and an empty list are treated alike, which also makes the call to
        // first() below valid.
        if (!live || live->isEmpty()) {
            self->m_application->ShowToast(QStringLiteral("No live tournament"), true);
            return leave();
        }
        join(live->first().TId);
    });
}

// The rules are a web page, so without a server or an internet connection a toast takes its place.
void AppContext::openGameRules()
{
    if (!m_server || !m_server->GetInternetStatus()) {
        m_application->ShowToast(Constant::MESSAGE_INTERNET_CONNECTION_ERROR, true);
        return;
    }
    if (InformationScreens *screens = InformationScreens::Instance())
        screens->OpenWebPage(PreferenceManager::GetContactUsData().GameRuleUrl, QStringLiteral("Game Rules"));
}

QObject *AppContext::tableEventsObject() const
{
    return m_onlineSession ? m_onlineSession->events() : nullptr;
}

QObject *AppContext::tablePanelsObject() const { return m_tablePanels; }

// Does nothing when no table is open, so openGameTable and the scene handler can call it freely.
void AppContext::closeGameTable()
{
    if (!m_game)
        return;
    // Deleted later: the leave signal that brought us here may still be on its stack. The online
    // session lets go of the server session's listeners now, before a next table takes them.
    if (m_onlineSession) {
        m_onlineSession->events()->deactivate();
        m_onlineSession->ReturnToDefaultServer();
        // The session is a child of the table and is deleted along with it later; clearing the
        // pointer now keeps tableEventsObject from handing out an object on its way out.
        m_onlineSession = nullptr;
    }
    m_tablePanels = nullptr;
    m_playingAgain = false;
    m_playAgainRecord.reset();
    // The old table lives on until the event loop deletes it. Cutting its signals to this object
    // keeps a late leaveTable from changing the scene or opening another table.
    m_game->disconnect(this);
    m_game->deleteLater();
    m_game = nullptr;
    // Sent once the pointers are null, so views let go of the old table before it is deleted.
    Q_EMIT gameChanged();
}

QObject *AppContext::gameObject() const { return m_game; }

QObject *AppContext::scenesObject() const { return m_scenes; }
QObject *AppContext::dialogsObject() const { return m_dialogs; }
QObject *AppContext::toastObject() const { return m_toast; }
QObject *AppContext::applicationObject() const { return m_application; }
QObject *AppContext::uiScaleObject() const { return m_uiScale; }
QObject *AppContext::developerMenuObject() const { return m_developerMenu; }
QObject *AppContext::quickPlayObject() const { return m_quickPlay; }

QObject *AppContext::imagesObject() const { return m_images; }
QObject *AppContext::infoObject() const { return m_info; }

QObject *AppContext::welcomeBonusObject() const { return m_welcomeBonus; }

QObject *AppContext::shareObject() const { return m_share; }

// Shares the text with a picture of the window when there is one. Without a window, or when the
// picture cannot be written, the file name stays empty and the text is shared alone.
void AppContext::shareScreen(const QString &subject, const QString &text)
{
    QString file;
    if (m_window) {
        // The frame as it is on screen now, without its alpha.
        const QImage picture = m_window->grabWindow().convertToFormat(QImage::Format_RGB888);
        const QString folder =
            m_options.shareCacheFolder.isEmpty() ? AppIcon::temporaryCacheFolder() : m_options.shareCacheFolder;
        // The name is fixed, so each new picture overwrites the last one and the folder does not
        // fill up.
        const QString path = QDir(folder).filePath(QString::fromLatin1(ScreenCaptureName));
        // Tested from left to right: an empty grab creates no folder, and nothing is saved unless
        // the folder exists or could be made.
        if (!picture.isNull() && QDir().mkpath(folder) && picture.save(path, "PNG"))
            file = path;
        else
            LUDO_LOG(QStringLiteral("AppContext::the screen picture was not written"));
    }
    // The registered screen entries come first; the sheet is used directly only when none are
    // registered.
    if (ScreenEntries *entries = ScreenEntries::Instance())
        entries->Share(file, subject, text);
    else
        shareSheet().Share(file, subject, text);
}

// A sheet given in the options takes the place of the desktop dialog. The constructor always
// creates m_share, so there is a sheet to return in either case.
ShareSheet &AppContext::shareSheet() { return m_options.shareSheet ? *m_options.shareSheet : *m_share; }

// The lobby controller is created with or without a deployment, so neither this nor
// shareInvitation tests the pointer.
void AppContext::openWelcomeBonus() { m_lobby->OfferWelcomeBonus(); }

void AppContext::shareInvitation() { m_lobby->BtnShare(); }

} // namespace ludo
