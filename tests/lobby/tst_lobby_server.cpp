#include "lobby/LobbyController.h"
#include "net/session/ServerManager.h"
#include "platform/cipher/Encrypt.h"
#include "services/core/SceneManager.h"
#include "services/feedback/ApplicationDialogManager.h"
#include "services/feedback/LoaderDialogController.h"
#include "services/preferences/Constant.h"
#include "services/preferences/PreferenceManager.h"
#include "shell/AppContext.h"
#include "support/ClientDeployment.h"
#include "support/ServerProcess.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// The lobby of the whole client against ludo-server over real sockets, on the manual clock: what
// the server saw while the lobby activated, the count poll in virtual time, the notice once per
// run and never in free play, the poll ending with the screen, and the recovery after the server
// dropped every connection.
using namespace ludo;

namespace {

constexpr int Wait = 15000;

} // namespace

class TestLobbyServer : public QObject
{
    Q_OBJECT

    // Not quiet: its log is what the server saw. No keep-alive watch: virtual time runs ahead of
    // the server's real clock.
    testing::ServerProcess m_server{{},
                                    "KeepAliveTimeout = 0\nDisconnectTimeout = 2\n"
                                    "[info]\nNotice = Welcome to the tables\n"
                                    "[lobby]\nFreeRooms = true\n",
                                    false};
    QList<QJsonObject> m_users;
    int m_nextUser = 0;
    qsizetype m_logFrom = 0;

    std::unique_ptr<AppContext> signedIn(QTemporaryDir &dir)
    {
        AppContext::Options o;
        o.driver = Scheduler::Driver::Manual;
        o.settingsFile = dir.filePath(QStringLiteral("prefs.ini"));
        o.dataDirectory = dir.path();
        o.useKeychain = false;
        o.audio = false;
        o.startupFlow = false;
        o.deployment = testing::clientDeployment(m_server.port());
        auto context = std::make_unique<AppContext>(o);
        const QJsonObject user = m_users.value(m_nextUser++);
        UserProfileModel profile;
        profile.UserId = user.value(QStringLiteral("UserId")).toString();
        profile.UName = QStringLiteral("Asha");
        profile.MobNo = QStringLiteral("9876500001");
        profile.StateId = QStringLiteral("7");
        profile.userType = UserProfileModel::UserType::Registered;
        PreferenceManager::SetUserProfile(profile);
        PreferenceManager::SetUserToken(user.value(QStringLiteral("UserToken")).toString());
        bool connected = false;
        context->server()->Connect(
            [&] { context->server()->ConnectUser(profile.UserId, [&] { connected = true; }, {}); }, {});
        pump(*context, [&] { return connected; });
        m_logFrom = m_server.errors().size();
        return context;
    }

    // Runs what is due now and what the sockets bring, until cond holds.
    static bool pump(AppContext &c, const std::function<bool()> &cond, int ms = Wait)
    {
        QDeadlineTimer deadline(ms);
        while (!cond() && !deadline.hasExpired()) {
            c.scheduler().advance(0);
            QTest::qWait(5);
        }
        return cond();
    }
    // A short real pause for answers that must not come.
    static void settle(AppContext &c)
    {
        for (int i = 0; i < 20; ++i) {
            c.scheduler().advance(0);
            QTest::qWait(5);
        }
    }

    // The requests and user sign-ins the server logged since the context signed in, in order.
    QStringList seen()
    {
        static const QRegularExpression line(
            QStringLiteral("(?:rpc::\\S+?::(\\w+) (?:for|refused))|(?:hub::\\S+?::(ConnectUser) as \\S+$)"));
        QStringList out;
        const QByteArray log = m_server.errors().mid(m_logFrom);
        for (const QByteArray &l : log.split('\n')) {
            const QRegularExpressionMatch m = line.match(QString::fromUtf8(l).trimmed());
            if (m.hasMatch())
                out << (m.captured(1).isEmpty() ? m.captured(2) : m.captured(1));
        }
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        for (const char *name : {"asha", "ravi", "mira", "dev"})
            m_users << m_server.createUser(QString::fromLatin1(name));
        QVERIFY(m_server.start());
    }
    void cleanup()
    {
        Constant::resetRunFlags();
        Encrypt::clearInitVector();
    }

    // Cash mode: balance, notice, gifts and profile in that order; counts at 1, 16 and 31 s; the
    // count answers leave another flow's loader alone; hidden, the poll stops; back, no notice again.
    void activationAsTheServerSawIt()
    {
        Constant::IsFun = false;
        QTemporaryDir dir;
        auto app = signedIn(dir);
        app->scenes().LoadScene(Constant::SCENE_LOBBY);
        QVERIFY(app->lobby()->active());
        QVERIFY(pump(*app, [&] { return seen().contains(QStringLiteral("getprofile")); }));
        QCOMPARE(seen(), (QStringList{"getusercoinbalanceguid", "notice", "giftlist", "getprofile"}));
        // The server's layout arrived with the profile.
        QVERIFY(pump(*app, [&] {
            const QVariantList shown = app->lobby()->playEntriesModel();
            return std::any_of(shown.cbegin(), shown.cend(), [](const QVariant &e) {
                return e.toMap().value(QStringLiteral("name")) == lobby::BtnPlayOnlineGame;
            });
        }));

        const auto counts = [&] { return seen().count(QStringLiteral("getonlineplayers")); };
        app->scheduler().advance(0.99);
        settle(*app);
        QCOMPARE(counts(), 0);
        app->scheduler().advance(0.01);
        QVERIFY(pump(*app, [&] { return counts() == 1; }));
        const quint64 other = app->dialogs().ShowLoaderFor(QStringLiteral("Updating Location"));
        app->scheduler().advance(14.99);
        settle(*app);
        QCOMPARE(counts(), 1);
        app->scheduler().advance(0.01);
        QVERIFY(pump(*app, [&] { return counts() == 2 && app->lobby()->classicPlayers() == QStringLiteral("Players: 0"); }));
        settle(*app);
        QVERIFY(app->dialogs().LoaderDialog().isVisible());
        QCOMPARE(app->dialogs().LoaderDialog().message(), QStringLiteral("Updating Location"));
        app->dialogs().HideLoaderFor(other);
        app->scheduler().advance(15.0);
        QVERIFY(pump(*app, [&] { return counts() == 3; }));

        // Another screen (the login screen would end the session).
        app->scenes().LoadScene(Constant::SCENE_SPLASH);
        QVERIFY(!app->lobby()->active());
        app->scheduler().advance(60.0);
        settle(*app);
        QCOMPARE(counts(), 3);

        app->scenes().LoadScene(Constant::SCENE_LOBBY);
        QVERIFY2(pump(*app, [&] { return seen().count(QStringLiteral("getprofile")) == 2; }), qPrintable(seen().join(u' ')));
        QCOMPARE(seen().count(QStringLiteral("notice")), 1);
        QCOMPARE(seen().count(QStringLiteral("getusercoinbalanceguid")), 2);
    }

    void freePlayAsksNoNotice()
    {
        Constant::IsFun = true;
        QTemporaryDir dir;
        auto app = signedIn(dir);
        app->scenes().LoadScene(Constant::SCENE_LOBBY);
        QVERIFY(pump(*app, [&] { return seen().contains(QStringLiteral("getprofile")); }));
        QCOMPARE(seen(), (QStringList{"getusercoinbalanceguid", "giftlist", "getprofile"}));
        QVERIFY(app->lobby()->funPanel());
        QVERIFY(!app->lobby()->cashPanel());
    }

    // The server goes away and comes back on the same port: "Connecting" while it is away, then the
    // connection, ConnectUser and the profile again, and the overlay gone.
    void recoveryAfterTheServerDropped()
    {
        Constant::IsFun = true;
        QTemporaryDir dir;
        auto app = signedIn(dir);
        app->scenes().LoadScene(Constant::SCENE_LOBBY);
        QVERIFY(pump(*app, [&] { return seen().contains(QStringLiteral("getprofile")); }));
        const quint16 port = m_server.port();
        m_server.kill();
        QVERIFY(pump(*app, [&] {
            return app->server()->ConnectionState() != signalr::ConnectionState::Connected;
        }));
        QVERIFY(app->dialogs().LoaderDialog().isVisible());
        QCOMPARE(app->dialogs().LoaderDialog().message(), Constant::MESSAGE_CONNECTING_TO_SERVER);
        QVERIFY(m_server.start(port));
        m_logFrom = m_server.errors().size();
        // The reconnect schedule runs on the virtual clock.
        QDeadlineTimer deadline(Wait);
        while (!seen().contains(QStringLiteral("getprofile")) && !deadline.hasExpired()) {
            app->scheduler().advance(0.5);
            QTest::qWait(20);
        }
        const QStringList after = seen().filter(QRegularExpression(QStringLiteral("^(ConnectUser|getprofile)$")));
        QVERIFY2(after == (QStringList{"ConnectUser", "getprofile"}), qPrintable(seen().join(u' ')));
        QVERIFY(pump(*app, [&] { return !app->dialogs().LoaderDialog().isVisible(); }));
    }
};

QTEST_MAIN(TestLobbyServer)
#include "tst_lobby_server.moc"
