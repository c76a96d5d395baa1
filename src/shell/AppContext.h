#pragma once

#include "platform/config/Settings.h"
#include "platform/Scheduler.h"
#include "records/TableInfoModel.h"
#include "records/Vocabulary.h"
#include "shell/DevelopmentUser.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QQmlEngine;
class QQuickWindow;

namespace ludo {

class ApplicationDialogManager;
class ApplicationManager;
class AudioManager;
class DeveloperMenu;
class DeviceManager;
class ImageCache;
class InfoScreens;
class LobbyController;
class LocalizationManager;
class ScreenRouter;
class GoogleLoginController;
class LoginScreenController;
class MobileVerificationDialogController;
class QuickPlay;
class ShareDialogController;
class ShareSheet;
class WelcomeBonusDialogController;
class StartupController;
class TableScreens;
class LGameController;
class OnlineTablePanels;
class OnlineTableSession;
class PreferenceStore;
class SceneManager;
namespace net {
class APIController;
class RpcController;
class ServerManager;
} // namespace net
using net::APIController;
using net::RpcController;
using net::ServerManager;
class ToastController;
class UIScaleManager;
class Vibrator;

// The composition root: builds the long-lived objects in dependency order, publishes each as its
// Instance() and hands them to QML. Tests build one of their own (manual clock, temporary
// settings), so nothing leaks from one test to the next.
class AppContext : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *scenes READ scenesObject CONSTANT)
    Q_PROPERTY(QObject *dialogs READ dialogsObject CONSTANT)
    Q_PROPERTY(QObject *toast READ toastObject CONSTANT)
    Q_PROPERTY(QObject *application READ applicationObject CONSTANT)
    Q_PROPERTY(QObject *uiScale READ uiScaleObject CONSTANT)
    Q_PROPERTY(QObject *developerMenu READ developerMenuObject CONSTANT)
    Q_PROPERTY(QObject *quickPlay READ quickPlayObject CONSTANT)
    Q_PROPERTY(QObject *images READ imagesObject CONSTANT) // ImageCache: App.images.GetImageFromURL(url, image)
    Q_PROPERTY(QObject *startup READ startupObject CONSTANT)
    Q_PROPERTY(QObject *login READ loginObject CONSTANT)
    Q_PROPERTY(QObject *mobileVerification READ mobileVerificationObject CONSTANT)
    Q_PROPERTY(QObject *lobby READ lobbyObject CONSTANT)               // LobbyController
    Q_PROPERTY(QObject *screenRouter READ screenRouterObject CONSTANT) // ScreenRouter: other features' screens
    // The signed-in user as the lobby shows it.
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY profileChanged)
    Q_PROPERTY(QString userName READ userName NOTIFY profileChanged)
    Q_PROPERTY(double coins READ coins NOTIFY profileChanged)
    Q_PROPERTY(bool mobileVerified READ mobileVerified NOTIFY profileChanged)
    Q_PROPERTY(QObject *info READ infoObject CONSTANT) // InfoScreens: the information screens and the leaderboards
    Q_PROPERTY(QObject *tables READ tablesObject CONSTANT) // TableScreens: the table set-up dialogs
    Q_PROPERTY(QObject *welcomeBonus READ welcomeBonusObject CONSTANT) // WelcomeBonusDialogController
    Q_PROPERTY(QObject *share READ shareObject CONSTANT) // ShareDialogController: the desktop's share sheet
    Q_PROPERTY(bool developerMenuEnabled READ developerMenuEnabled CONSTANT)
    Q_PROPERTY(QString connectionStatus READ connectionStatus NOTIFY connectionStatusChanged)
    Q_PROPERTY(QObject *game READ gameObject NOTIFY gameChanged)
    Q_PROPERTY(QObject *tableEvents READ tableEventsObject NOTIFY gameChanged) // LEventController of an online table, else null
    Q_PROPERTY(QObject *tablePanels READ tablePanelsObject NOTIFY gameChanged) // OnlineTablePanels of an online table, else null
    // True once the window has shown its first frame: what a screen can make a frame later waits for it.
    Q_PROPERTY(bool firstFrameShown READ firstFrameShown NOTIFY firstFrameShownChanged)
public:
    struct Options
    {
        Scheduler::Driver driver = Scheduler::Driver::Real;
        QString settingsFile;   // the preference store; empty: the platform's default location
        QString dataDirectory;  // where the key file lives when no key service answers
        bool useKeychain = true;
        bool audio = true;      // false: the recording sound output (tests, headless runs)
        bool developerMenu = false; // the DEV button on every screen (the start-up screen always offers the menu)
        // The installation's deployment settings; without them the client stays offline.
        std::optional<config::DeploymentSettings> deployment;
        // Leaving the table ends the program (a table opened from the command line).
        bool quitOnLeaveTable = false;
        // The start-up screen checks the server and signs in again; off for a table opened from
        // the command line, which signs in by itself.
        bool startupFlow = true;
        // The share sheet; null: the desktop's share dialog (ShareDialogController).
        ShareSheet *shareSheet = nullptr;
        // Where the shared picture ("capture.png") is written; empty: the platform's temporary cache folder.
        QString shareCacheFolder;
    };

    explicit AppContext(const Options &options, QObject *parent = nullptr);

    // Signs in as a development user (made by ludo-server --create-user) when nobody is signed in,
    // so that ./run reaches online tables before the sign-in screens exist. A signed-in user is
    // kept. True when the user is the one signed in afterwards.
    bool signInDevelopmentUser(const DevelopmentUser &user);
    ~AppContext() override;

    // Exposes this context to QML as "App" and registers the scene views. With LUDO_BENCH_REPORT
    // set, the window the engine makes reports its frames to the benchmark (platform/FrameReport).
    void attach(QQmlEngine &engine);
    // Opens the start-up screen.
    void start();
    // Runs fn once the window the attached engine makes has shown its first frame (at once when it
    // has): work that can wait goes here, so that nothing holds the first picture back. Without a
    // window it never runs.
    void afterFirstFrame(std::function<void()> fn);
    bool firstFrameShown() const { return m_firstFrameShown; }

    Scheduler &scheduler() { return *m_scheduler; }
    SceneManager &scenes() { return *m_scenes; }
    ApplicationDialogManager &dialogs() { return *m_dialogs; }
    ToastController &toast() { return *m_toast; }
    ApplicationManager &application() { return *m_application; }
    AudioManager &audio() { return *m_audio; }
    Vibrator &vibrator() { return *m_vibrator; }
    UIScaleManager &uiScale() { return *m_uiScale; }
    DeviceManager &device() { return *m_device; }
    LocalizationManager &localization() { return *m_localization; }
    ImageCache &images() { return *m_images; }
    InfoScreens &info() { return *m_info; }
    TableScreens &tables() { return *m_tables; }
    WelcomeBonusDialogController &welcomeBonus() { return *m_welcomeBonus; }
    ShareDialogController &shareDialog() { return *m_share; }
    // The share sheet in use: the options' one, else the desktop's dialog.
    ShareSheet &shareSheet();
    // Shares a picture of the window as it is now ("shared img.png" in the share folder) with the
    // subject and the text; without a window, or when the picture cannot be written, the text
    // alone. The private waiting room's share button.
    void shareScreen(const QString &subject, const QString &text);
    static constexpr const char *ScreenCaptureName = "shared img.png";

    QObject *scenesObject() const;
    QObject *dialogsObject() const;
    QObject *toastObject() const;
    QObject *applicationObject() const;
    QObject *uiScaleObject() const;
    QObject *developerMenuObject() const;
    QObject *quickPlayObject() const;
    QObject *imagesObject() const;
    QObject *startupObject() const;
    QObject *loginObject() const;
    QObject *mobileVerificationObject() const;
    QObject *lobbyObject() const;
    QObject *screenRouterObject() const;
    LobbyController *lobby() const { return m_lobby; }
    ScreenRouter *screenRouter() const { return m_screenRouter; }
    StartupController *startup() const { return m_startup; }
    LoginScreenController *login() const { return m_login; }
    GoogleLoginController *google() const { return m_google; }
    MobileVerificationDialogController *mobileVerification() const { return m_mobileVerification; }
    bool signedIn() const;
    QString userName() const;
    double coins() const;
    bool mobileVerified() const;
    // The development server's base address when the settings name a server on this machine, else
    // empty.
    static QString developmentBase(const config::DeploymentSettings &settings);
    // Ends the session on this device and opens the login screen.
    Q_INVOKABLE void logout();
    QObject *infoObject() const;
    QObject *tablesObject() const;
    QObject *welcomeBonusObject() const;
    QObject *shareObject() const;
    // The lobby's welcome bonus offer: claiming verifies the number first where it is not yet
    // verified, then sends claimwelcomebonus unless the verification credited the bonus itself
    // (the answer updates the balance or is toasted).
    void openWelcomeBonus();
    // The lobby's invitation: the application icon as "capture.png", "Let's Play " and the brand
    // as the subject, the contact record's ShareLink and the user's referral code as the text.
    void shareInvitation();
    bool developerMenuEnabled() const { return m_options.developerMenu; }
    // The server session and its request layers, null without deployment settings.
    ServerManager *server() const { return m_server; }
    RpcController *rpc() const { return m_rpc; }
    APIController *api() const { return m_api; }
    // What the start-up screen says about the hub connection.
    QString connectionStatus() const;
    // The table of the game screen while it is open, else null.
    LGameController *game() const { return m_game; }
    QObject *gameObject() const;
    // The online table's session while one is open, else null.
    OnlineTableSession *onlineSession() const { return m_onlineSession; }
    QObject *tableEventsObject() const;
    // The panels around an online table's board while one is open, else null.
    OnlineTablePanels *tablePanels() const { return m_tablePanels; }
    QObject *tablePanelsObject() const;

    // Opens an online table of the variant at the bet for the number of players: the user is signed
    // in on the game server, the record is stored as the current table and the game screen opens
    // with the online table, which joins a room. False, with a toast saying why, when the table is
    // not one the lobby offers, no game server is configured or nobody is signed in.
    bool openOnlineTable(GameMode variant, double bet, int players, PinColor color = PinColor::red);
    // Buys an entry of the tournament (empty: the first live one) as the signed-in user and opens
    // its table: the user is signed in on the game server, "jointournament" answers the table,
    // whose record is stored as the current table, and the game screen opens; the table moves the
    // connection to the tournament's server itself. False, with a toast, when nobody is signed in
    // or no game server is configured; a refusal of the server is toasted by the API layer.
    bool joinTournament(const QString &tournamentId = {});
    // Opens a table set-up dialog the way the lobby does, for the developer menu: "online" (2
    // players), "one_goti" (the online dialog for 4), "turbo", "timer", "private", "computer", "offline". The
    // online ones first sign the stored user in on the game server (their lists are the user's);
    // without a server or a user they toast why. False for a name that is no dialog.
    bool openTableDialog(const QString &name);

Q_SIGNALS:
    void connectionStatusChanged();
    void firstFrameShownChanged();
    void gameChanged();
    void profileChanged();

private:
    Options m_options;
    std::unique_ptr<Scheduler> m_scheduler;
    std::unique_ptr<PreferenceStore> m_store;
    std::unique_ptr<Vibrator> m_vibrator;
    AudioManager *m_audio = nullptr;
    ToastController *m_toast = nullptr;
    ApplicationDialogManager *m_dialogs = nullptr;
    ApplicationManager *m_application = nullptr;
    SceneManager *m_scenes = nullptr;
    UIScaleManager *m_uiScale = nullptr;
    DeviceManager *m_device = nullptr;
    LocalizationManager *m_localization = nullptr;
    ImageCache *m_images = nullptr;
    InfoScreens *m_info = nullptr;
    TableScreens *m_tables = nullptr;
    WelcomeBonusDialogController *m_welcomeBonus = nullptr;
    ShareDialogController *m_share = nullptr;
    DeveloperMenu *m_developerMenu = nullptr;
    QuickPlay *m_quickPlay = nullptr;
    StartupController *m_startup = nullptr;
    GoogleLoginController *m_google = nullptr;
    LoginScreenController *m_login = nullptr;
    MobileVerificationDialogController *m_mobileVerification = nullptr;
    ScreenRouter *m_screenRouter = nullptr;
    LobbyController *m_lobby = nullptr;
    ServerManager *m_server = nullptr;
    RpcController *m_rpc = nullptr;
    APIController *m_api = nullptr;
    LGameController *m_game = nullptr;
    OnlineTableSession *m_onlineSession = nullptr;
    OnlineTablePanels *m_tablePanels = nullptr;
    bool m_inBackground = false;

    void openGameTable();
    void requestTournamentEntry(const QString &tournamentId);
    QString signedInUserId() const;
    // Connects to the game server and signs the stored user in on it, then runs then; failures toast.
    void connectSignedInUser(std::function<void()> then);
    QString m_playAgainTournament; // the tournament whose next entry the leaving table asked for
    std::optional<TableInfoModel> m_playAgainRecord; // what "Play again" opens after this table; none: not offered
    bool m_playingAgain = false;    // the leaving table asked to be played again
    // The game menu's rules page: the contact record's address, or the offline toast.
    void openGameRules();
    void closeGameTable();
    void watchWindow(QObject *object);
    QPointer<QQuickWindow> m_window; // the application's window, once the engine made it
    void onFirstFrame();

    bool m_firstFrameShown = false;
    std::vector<std::function<void()>> m_afterFirstFrame;
};

} // namespace ludo
