/*
 * Drives the session, the RPC controller and the REST controller with real calls and checks what
 * comes back through callbacks, signals, toasts and the stored preferences. One server process and
 * one scheduler serve the whole run, while each test builds its own Client on the server's current
 * port. Answers arrive through the event loop, so tests note them in optionals, counters or lists
 * and spin the loop until these are filled. The preference store, the scheduler instance and the
 * cipher vector are process-wide, so two Clients must not be alive at the same time.
 */
#include "net/connection/Reachability.h"
#include "net/rest/APIController.h"
#include "net/rpc/RpcController.h"
#include "net/session/ServerManager.h"
#include "platform/cipher/Encrypt.h"
#include "platform/json/Json.h"
#include "records/ApiMethod.h"
#include "services/core/ApplicationManager.h"
#include "services/core/DeviceManager.h"
#include "services/core/SceneManager.h"
#include "services/feedback/ApplicationDialogManager.h"
#include "services/feedback/DataLoaderDialogController.h"
#include "services/feedback/ToastController.h"
#include "services/feedback/ToastItem.h"
#include "services/preferences/Constant.h"
#include "services/preferences/PreferenceManager.h"
#include "services/preferences/PreferenceStore.h"
#include "support/ServerProcess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace ludo;
using namespace ludo::net;
using signalr::ConnectionState;

// The session, the RPC layer and the REST layer against ludo-server on an ephemeral loopback port,
// over real sockets and the real clock; every wait is bounded.
namespace {

using ludo::testing::ApiKey;
using ludo::testing::CipherIV;
using ludo::testing::HubKey;
// Upper bound in milliseconds for one wait. The waits return as soon as their condition holds, so
// a large value costs time only when a test fails.
constexpr int Wait = 15000;

// The setting passed here names port 1 on loopback, whereas Client::settings gives the client a
// TournamentApiUrl on the port the server really listens on.
class Server : public ludo::testing::ServerProcess
{
public:
    Server() : ServerProcess("TournamentApiUrl = http://127.0.0.1:1/api/method\n", ludo::testing::ClientTimeouts, true) {}
};

// Gives the connection a fixed answer, so the network state of the machine running the tests has
// no say in them, and neither has the server being killed.
class AlwaysReachable : public Reachability
{
public:
    bool isReachable() const override { return true; }
};

// The client's long-lived objects as the composition root makes them, over the real network.
struct Client
{
    // Members are destroyed in reverse order, so the directory goes last, after the store whose
    // files lie in it. In the same way toast outlives application, and reachability outlives
    // session, which both hold plain pointers to them.
    QTemporaryDir dir;
    std::unique_ptr<PreferenceStore> store;
    ToastController toast;
    ApplicationDialogManager dialogs;
    ApplicationManager application{&toast, nullptr};
    SceneManager scenes;
    DeviceManager device{nullptr};
    AlwaysReachable reachability;
    std::unique_ptr<ServerManager> session;
    std::unique_ptr<RpcController> rpc;
    std::unique_ptr<APIController> api;
    // Texts of the toasts in the order they appeared, kept here so that a test can still read one
    // after the controller has dropped it.
    QStringList toasts;

    // The clock is held by pointer and must outlive the client. The store is installed before the
    // session and the controllers are made, so preferences used from then on are this client's
    // own.
    Client(quint16 port, Scheduler &clock)
    {
        PreferenceStore::Options options;
        options.settingsPath = dir.filePath(QStringLiteral("prefs.ini"));
        options.keys.keyFilePath = dir.filePath(QStringLiteral("prefs.key"));
        options.keys.keyService = nullptr;
        store = std::make_unique<PreferenceStore>(options);
        // Only a raw pointer is handed over. The client keeps ownership, which is why the
        // destructor takes the pointer back before the store is freed.
        PreferenceManager::setStore(store.get());
        for (const QString &scene :
             {Constant::SCENE_SPLASH, Constant::SCENE_LOGIN, Constant::SCENE_LOBBY, Constant::SCENE_GAME})
            scenes.registerScene(scene, QUrl(QStringLiteral("qrc:/") + scene));
        // A known starting scene is needed because rpcsOverTheHub later takes an unchanged lobby
        // as proof that no game was resumed.
        scenes.LoadScene(Constant::SCENE_LOBBY);
        // The signal tells of a change to the list, not of a new entry, so only a newest toast
        // that differs from the last one noted is recorded. If A and B are showing and A goes, B
        // is still the newest and is not noted twice.
        QObject::connect(&toast, &ToastController::toastsChanged, &toast, [this]() {
            if (!toast.toasts().isEmpty() && toast.toasts().last() != m_last) {
                m_last = toast.toasts().last();
                toasts << m_last->text();
            }
        });

        const config::DeploymentSettings d = settings(port);
        session = std::make_unique<ServerManager>(d, SignalRConnection::Dependencies{&clock, &reachability});
        session->setTransports({signalr::TransportKind::WebSockets});
        // The test that switches to a closed port and the one that restarts the server both wait
        // for attempts made on this schedule, so it has to produce them well within Wait.
        session->setReconnectSchedule(0.2, 0.5);
        session->activate();
        RpcController::Options rpcOptions = RpcController::optionsFor(d, nullptr);
        // The program runs without a GUI application, so there is no screen to ask and a fixed
        // size is supplied.
        rpcOptions.screenSize = []() { return QSize(720, 1280); };
        rpc = std::make_unique<RpcController>(rpcOptions);
        rpc->activate();
        api = std::make_unique<APIController>();
        api->activate();
        QTest::qWait(20); // the first frame routes the answers
    }
    // Tears down in the reverse order of construction, the two controllers before the session, all
    // while the store is still installed. The store pointer and the cipher vector outlive any one
    // client, so both are cleared to let the next one start afresh.
    ~Client()
    {
        api.reset();
        rpc.reset();
        session.reset();
        PreferenceManager::setStore(nullptr);
        Encrypt::clearInitVector();
    }

    static config::DeploymentSettings settings(quint16 port)
    {
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
        config::DeploymentSettings d;
        d.serverAddress = QStringLiteral("127.0.0.1:%1").arg(port);
        d.IsAllowHttp = true;
        d.APIBaseURL = base + QStringLiteral("/api/method");
        d.TournamentApiUrl = base + QStringLiteral("/api/method");
        d.PredefinedBaseUrl = base + QLatin1Char('/');
        d.BrandName = QStringLiteral("Ludo");
        d.GameServerKey = HubKey;
        d.APIKey = ApiKey;
        d.CipherIV = QString::fromLatin1(CipherIV.toHex());
        return d;
    }

    // Connects and proves to be user with the token the server issued.
    bool signIn(const QJsonObject &user)
    {
        // ConnectUser below is given only the user id, so the token has to be in the preferences
        // before the connection is made.
        PreferenceManager::SetUserToken(user.value(QStringLiteral("UserToken")).toString());
        bool connected = false;
        // The failure action is left empty: a failed step shows only as a timeout, after which
        // false is returned. With three waits in a row, a sign-in can take up to 45 seconds before
        // it gives up.
        session->Connect([&connected]() { connected = true; }, {});
        if (!QTest::qWaitFor([&connected]() { return connected; }, Wait))
            return false;
        bool signedIn = false;
        session->ConnectUser(user.value(QStringLiteral("UserId")).toString(),
                             [&signedIn]() { signedIn = true; }, {});
        if (!QTest::qWaitFor([&signedIn]() { return signedIn; }, Wait))
            return false;
        std::optional<UserProfileModel> profile;
        // Fetching the profile is the last step because it brings the Guid, which the encrypted
        // endpoint asks for later. A profile without one counts as a failed sign-in.
        rpc->GetUserData(user.value(QStringLiteral("UserId")).toString(),
                         [&profile](const UserProfileModel &p) { profile = p; });
        return QTest::qWaitFor([&profile]() { return profile.has_value(); }, Wait) &&
               !profile->Guid.isEmpty();
    }

private:
    // Becomes null by itself when the toast is deleted, so the comparison never uses a dangling
    // pointer.
    QPointer<ToastItem> m_last;
};

} // namespace

// Qt Test runs the slots in the order they are declared, with initTestCase before and
// cleanupTestCase after them all. A test that stops the server therefore has to stay at the end.
class TestRpcServer : public QObject
{
    Q_OBJECT

    Server m_server;
    Scheduler m_clock{Scheduler::Driver::Real};
    QJsonObject m_alice, m_bob;

private Q_SLOTS:
    void initTestCase()
    {
        // The instance is set before any Client exists, and it is the same clock that each Client
        // hands to its connection.
        Scheduler::setInstance(&m_clock);
        // Both users are created before the server is started. The returned objects carry the
        // UserId and UserToken that signIn reads.
        m_alice = m_server.createUser(QStringLiteral("alice"));
        m_bob = m_server.createUser(QStringLiteral("bob"));
        QVERIFY(!m_alice.value(QStringLiteral("UserToken")).toString().isEmpty());
        QVERIFY(m_server.start());
    }
    // Clears the global pointer before m_clock is destroyed along with the test object.
    void cleanupTestCase() { Scheduler::setInstance(nullptr); }

    // The information screens' and leaderboards' calls: the server's answers decode into the
    // client's records, last month's board comes under its own name to its own callback, and the
    // banners asked for again are stored as a push is.
    void informationCallsOverTheHub()
    {
        Client client(m_server.port(), m_clock);
        QVERIFY(client.signIn(m_alice));
        const QString me = m_alice.value(QStringLiteral("UserId")).toString();

        std::optional<NoticeModel> notice;
        // The requests from here to the banners go out without waiting for one another, so several
        // are open at once and each answer has to find its own callback.
        client.rpc->GetNoticeData({}, [&notice](const NoticeModel &n) { notice = n; });
        std::optional<QList<GameRulesModel>> rules;
        client.rpc->GetGameRules([&rules](const QList<GameRulesModel> &r) { rules = r; });
        std::optional<QList<GameDetails>> details;
        client.rpc->GetGameWinDetails(GameWinType::FOUR_PLAYER, [&details](const QList<GameDetails> &d) { details = d; });
        std::optional<LeaderboardDataModel> current;
        std::optional<QList<LeaderBoardPrevious>> previous;
        // Both callbacks are passed each time, and the Time value decides which one is used:
        // CurrentMonth fills current, LastMonth fills previous.
        client.rpc->GetLeaderboardList({{QStringLiteral("UserId"), me}, {QStringLiteral("Time"), QStringLiteral("CurrentMonth")}},
                                       [&current](const LeaderboardDataModel &b) { current = b; },
                                       [&previous](const QList<LeaderBoardPrevious> &b) { previous = b; });
        std::optional<LeaderBoardWin> wins;
        client.rpc->GetLeaderboardWinList({{QStringLiteral("UserId"), me}, {QStringLiteral("Time"), QStringLiteral("All")}},
                                          [&wins](const LeaderBoardWin &b) { wins = b; });
        std::optional<QList<BannerDataModel>> banners;
        client.rpc->RequestBanners([&banners](const QList<BannerDataModel> &b) { banners = b; });
        // previous is left out of the condition on purpose, since the current month's board must
        // not fill it; this is checked below, once the other answers are in.
        QTRY_VERIFY_WITH_TIMEOUT(notice && rules && details && current && wins && banners, Wait);
        QVERIFY(!notice->Msg.isEmpty());
        QCOMPARE(rules->size(), 6);
        // The answer has to reach both the callback and the preferences, with equal content. The
        // banners are checked in the same way.
        QCOMPARE(PreferenceManager::GetGameRules(), *rules);
        QVERIFY(details->isEmpty());
        QVERIFY(current->Img.endsWith(QLatin1String("/media/leaderboard-refer.png")));
        QVERIFY(wins->Img.endsWith(QLatin1String("/media/leaderboard-win.png")));
        QCOMPARE(banners->size(), 2);
        QCOMPARE(PreferenceManager::GetBannerData(), *banners);
        QVERIFY(!previous);

        client.rpc->GetLeaderboardList({{QStringLiteral("UserId"), me}, {QStringLiteral("Time"), QStringLiteral("LastMonth")}},
                                       [&current](const LeaderboardDataModel &b) { current = b; },
                                       [&previous](const QList<LeaderBoardPrevious> &b) { previous = b; });
        QTRY_VERIFY_WITH_TIMEOUT(previous.has_value(), Wait);
        QCOMPARE(previous->size(), 1);
        QVERIFY(!previous->first().MonthYear.isEmpty());

        // Another user's board is not asked for in this user's name.
        client.toasts.clear();
        // QFAIL inside a lambda leaves only the lambda, but it still marks the test as failed. The
        // list was cleared just before, so the toast awaited next belongs to this request.
        client.rpc->GetLeaderboardWinList({{QStringLiteral("UserId"), m_bob.value(QStringLiteral("UserId")).toString()},
                                           {QStringLiteral("Time"), QStringLiteral("All")}},
                                          [](const LeaderBoardWin &) { QFAIL("answered for another user"); });
        QTRY_VERIFY_WITH_TIMEOUT(!client.toasts.isEmpty(), Wait);
        QCOMPARE(client.toasts.last(), QStringLiteral("Unauthorised request!"));
    }

    void rpcsOverTheHub()
    {
        Client client(m_server.port(), m_clock);
        // Asked before there is any connection: it waits and goes when the connection is up.
        client.rpc->GetContactUsData();
        // This call takes no callback, so the stored contact data is polled instead.
        QTRY_VERIFY_WITH_TIMEOUT(!PreferenceManager::GetContactUsData().BaseUrl.isEmpty(), Wait);
        QCOMPARE(client.session->APIBaseURL(), client.session->TournamentApiUrl());

        QVERIFY(client.signIn(m_alice));
        // A copy, so that the end of the test can show that the refused request did not replace
        // the stored profile.
        const UserProfileModel profile = *PreferenceManager::GetUserProfile();
        QCOMPARE(profile.UserId, m_alice.value(QStringLiteral("UserId")).toString());
        QCOMPARE(profile.userType, UserProfileModel::UserType::Registered);

        std::optional<UserCoinBalanceResModel> balance;
        client.rpc->GetUserCoinBalance([&balance](const UserCoinBalanceResModel &b) { balance = b; });
        // The spy must exist before the request is sent, or the signal could be missed.
        QSignalSpy online(client.rpc.get(), &RpcController::EventGetOnlinePlayers);
        client.rpc->GetOnlinePlayers();
        QTRY_VERIFY_WITH_TIMEOUT(balance && online.size() == 1, Wait);
        QCOMPARE(balance->UserId, profile.UserId);

        // No running game: nothing to resume, nothing to say.
        client.rpc->GetCurrentGame(profile.UserId);
        // The absence of an event cannot be waited for, so the loop runs for a fixed time before
        // the scene is checked.
        QTest::qWait(300);
        QCOMPARE(client.scenes.activeScene(), Constant::SCENE_LOBBY);

        // Somebody else's profile is not handed out.
        int answered = 0;
        client.rpc->GetUserData(m_bob.value(QStringLiteral("UserId")).toString(),
                                [&answered](const UserProfileModel &) { ++answered; });
        // The list has been filling since the client was made, so a size of exactly one also shows
        // that the steps before, GetCurrentGame among them, raised no toast.
        QTRY_COMPARE_WITH_TIMEOUT(client.toasts.size(), 1, Wait);
        QCOMPARE(client.toasts.first(), QStringLiteral("Unauthorised request!"));
        QCOMPARE(answered, 0);
        QCOMPARE(PreferenceManager::GetUserProfile()->UserId, profile.UserId);
    }

    void restCallsOverHttp()
    {
        Client client(m_server.port(), m_clock);
        // The outer optional tells whether the callback ran, the inner one whether the answer
        // carried a record. The wait looks at the outer, and QVERIFY(*check) at the inner.
        std::optional<std::optional<MaintenanceUpdateModel>> check;
        client.rpc->CheckForMaintenanceAndUpdateApi(
            [&check](const RpcResponseModel &r, const std::optional<MaintenanceUpdateModel> &m) {
                // On failure this returns from the lambda before check is set, so the wait below
                // would run out as well.
                QVERIFY(r.Status);
                check = m;
            },
            [](const QString &error) { QFAIL(qPrintable(error)); });
        QTRY_VERIFY_WITH_TIMEOUT(check.has_value(), Wait);
        QVERIFY(*check);

        QVERIFY(client.signIn(m_alice));
        const UserProfileModel profile = *PreferenceManager::GetUserProfile();

        // The encrypted endpoint: the caller proves itself with its UserId and Guid.
        QList<BaseDataModel> api;
        // The signal carries other kinds of response too, so only those of type API are collected.
        QObject::connect(client.session.get(), &SignalRConnection::EventResponse, client.session.get(),
                         [&api](const BaseDataModel &e) {
                             if (e.Type == RequestType::API)
                                 api << e;
                         });
        client.session->RaiseAPI(
            ApiMethod::CURRENT_GAME,
            QJsonObject{{Constant::USER_ID, profile.UserId}, {Constant::GUID, profile.Guid}}, {}, 0);
        QTRY_COMPARE_WITH_TIMEOUT(api.size(), 1, Wait);
        QCOMPARE(api.first().Method, ApiMethod::CURRENT_GAME);
        QVERIFY(api.first().Status);
        // The same call with a wrong Guid. It is sent only after the first answer has come, so the
        // last entry in the list must belong to it.
        client.session->RaiseAPI(
            ApiMethod::CURRENT_GAME,
            QJsonObject{{Constant::USER_ID, profile.UserId}, {Constant::GUID, QStringLiteral("not-it")}}, {},
            0);
        QTRY_COMPARE_WITH_TIMEOUT(api.size(), 2, Wait);
        QVERIFY(!api.last().Status);

        // A tournament that does not exist cannot be joined: the failure action runs and says why.
        int joined = 0;
        int failed = 0;
        client.api->JoinTournament(
            QStringLiteral("no-such-tournament"), [&joined](const CurrentGameDataModel &) { ++joined; },
            [&failed]() { ++failed; });
        QTRY_COMPARE_WITH_TIMEOUT(failed, 1, Wait);
        QCOMPARE(joined, 0);
        QVERIFY(!client.toasts.isEmpty());
        // The loading dialog must not stay up after the failure path has run.
        QVERIFY(!client.dialogs.DataLoaderDialog().isVisible());
    }

    // A table server that cannot be reached: the switch ends with the failure the caller shows, the
    // reconnect schedule takes the connection on again, and a switch back to the default server
    // signs the user in there.
    void switchToAClosedPortFails()
    {
        Client client(m_server.port(), m_clock);
        QVERIFY(client.signIn(m_alice));
        quint16 closedPort = 0;
        {
            // Listening without a port number lets the system choose a free one. The probe closes
            // at the end of the block, which leaves a port number where nothing is listening.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            closedPort = probe.serverPort();
        }
        QStringList heard;
        // Both callbacks write to the same list, so one comparison shows that the failure was
        // reported once and that success was not.
        client.session->SwitchServer(
            false, QStringLiteral("127.0.0.1:%1").arg(closedPort), [&heard]() { heard << "connected"; },
            [&heard](const QString &why) { heard << why; });
        QTRY_VERIFY_WITH_TIMEOUT(!heard.isEmpty(), Wait);
        QCOMPARE(heard, QStringList{Constant::MESSAGE_CONNET_USER_FAILED});
        QVERIFY(!client.session->IsSwitchingServer());

        // The schedule tries again (and is refused again), visibly to the listeners.
        QSignalSpy states(client.session.get(), &SignalRConnection::ConnectionStateChanged);
        QTRY_VERIFY_WITH_TIMEOUT(states.count() >= 4, Wait);
        // Still one entry: the later attempts do not call the actions of the finished switch
        // again. The address also stays on the closed port until the next switch.
        QCOMPARE(heard.size(), 1);
        QVERIFY(client.session->GetServerAddress().contains(QString::number(closedPort)));

        bool back = false;
        // The switch to the default server gives no address. A failure here would add a second
        // entry to heard.
        client.session->SwitchServer(
            true, {}, [&back]() { back = true; }, [&heard](const QString &why) { heard << why; });
        QTRY_VERIFY_WITH_TIMEOUT(back, Wait);
        QCOMPARE(heard.size(), 1);
        QCOMPARE(client.session->ConnectionState(), ConnectionState::Connected);
        QVERIFY(!client.session->IsSwitchingServer());
    }

    // Runs last: the server is restarted on the same port.
    void requestsWhileTheServerIsDownGoWhenItIsBack()
    {
        Client client(m_server.port(), m_clock);
        bool connected = false;
        client.session->Connect([&connected]() { connected = true; }, {});
        QTRY_VERIFY_WITH_TIMEOUT(connected, Wait);

        // The port is kept because the client's settings hold a fixed address; a restart on
        // another port would not be found.
        const quint16 port = m_server.port();
        m_server.kill();
        // Waiting for Closed makes sure that the requests below are made without a connection, not
        // sent into one that is just breaking.
        QTRY_COMPARE_WITH_TIMEOUT(client.session->ConnectionState(), ConnectionState::Closed, Wait);
        QSignalSpy online(client.rpc.get(), &RpcController::EventGetOnlinePlayers);
        client.rpc->GetOnlinePlayers();
        client.rpc->GetContactUsData();
        QTest::qWait(500);
        // Both requests are still in the list after half a second, so being offline neither drops
        // them nor reports them as answered.
        QCOMPARE(client.rpc->RpcRequestsList().size(), 2);
        QCOMPARE(online.size(), 0);

        QVERIFY(m_server.start(port));
        QTRY_COMPARE_WITH_TIMEOUT(online.size(), 1, Wait);
        // This client's store began in an empty directory, so the URL can only come from the
        // request made while the server was down.
        QTRY_VERIFY_WITH_TIMEOUT(!PreferenceManager::GetContactUsData().BaseUrl.isEmpty(), Wait);
        QVERIFY(client.rpc->RpcRequestsList().isEmpty());
    }
};

// Supplies a main with a core application only: the event loop that sockets and timers need, but
// no display. The moc file is included below because the Q_OBJECT class is declared in a source
// file.
QTEST_GUILESS_MAIN(TestRpcServer)
#include "tst_rpc_server.moc"
