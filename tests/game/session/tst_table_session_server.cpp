/*
 * Brings two players together at one online table over real sockets and checks that the server
 * matches them. The fixture puts one real-time clock and one preference store into process-wide
 * slots, creates two accounts and starts the server; each Player then builds its own connection,
 * table and session on top. The players share the stored user token, so each has to sign in right
 * after writing its own. Alice opens first and waits for her room, because Bob's match depends on
 * that room already existing.
 */
#include "game/session/LEventController.h"
#include "game/session/OnlineTableRecord.h"
#include "game/session/OnlineTableSession.h"
#include "game/table/LGameController.h"
#include "net/connection/Reachability.h"
#include "net/session/ServerManager.h"
#include "platform/cipher/Encrypt.h"
#include "services/core/ApplicationManager.h"
#include "services/core/DeviceManager.h"
#include "services/core/SceneManager.h"
#include "services/feedback/ApplicationDialogManager.h"
#include "services/feedback/ToastController.h"
#include "services/preferences/Constant.h"
#include "services/preferences/PreferenceManager.h"
#include "services/preferences/PreferenceStore.h"
#include "support/ClientDeployment.h"
#include "support/ServerProcess.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Online tables of two players against ludo-server on an ephemeral loopback port, over real
// sockets and the real clock: each signs in with the token the server issued, opens a table and
// joins a room; every wait is bounded.
using namespace ludo;
using namespace ludo::net;

namespace {

// Milliseconds, applied to each wait separately: signIn waits twice, so it can take up to 30
// seconds before it gives up.
constexpr int Wait = 15000;

class AlwaysReachable : public Reachability
{
public:
    bool isReachable() const override { return true; }
};

// One player's phone: the session over the real network and the online table on top of it.
struct Player
{
    // Declaration order matters: members are destroyed in reverse, so session goes before the
    // table and server it was given raw pointers to, and reachability outlives the server that was
    // given its address.
    AlwaysReachable reachability;
    std::unique_ptr<ServerManager> server;
    std::unique_ptr<LGameController> table;
    std::unique_ptr<OnlineTableSession> session;

    Player(quint16 port, Scheduler &clock, ApplicationManager &application, const QString &userId)
    {
        server = std::make_unique<ServerManager>(testing::clientDeployment(port), SignalRConnection::Dependencies{&clock, &reachability});
        server->setTransports({signalr::TransportKind::WebSockets});
        server->activate();
        LGameController::Options options;
        options.animated = false;
        table = std::make_unique<LGameController>(options);
        session = std::make_unique<OnlineTableSession>(server.get(), &application, table.get(), userId);
    }

    // Connects first, then connects the user, and returns false as soon as either step misses its
    // time limit. The token goes into the shared preferences, where it replaces that of the last
    // player to sign in, so two sign-ins must not overlap.
    bool signIn(const QJsonObject &user)
    {
        PreferenceManager::SetUserToken(user.value(QStringLiteral("UserToken")).toString());
        bool connected = false;
        server->Connect([&connected] { connected = true; }, {});
        if (!QTest::qWaitFor([&connected] { return connected; }, Wait))
            return false;
        bool signedIn = false;
        server->ConnectUser(user.value(QStringLiteral("UserId")).toString(), [&signedIn] { signedIn = true; }, {});
        return QTest::qWaitFor([&signedIn] { return signedIn; }, Wait);
    }
};

} // namespace

class TestTableSessionServer : public QObject
{
    Q_OBJECT

    testing::ServerProcess m_server{{}, testing::ClientTimeouts, true};
    Scheduler m_clock{Scheduler::Driver::Real};
    // Declared before m_store, so the store is destroyed while its directory still exists.
    QTemporaryDir m_dir;
    std::unique_ptr<PreferenceStore> m_store;
    ToastController m_toast;
    ApplicationDialogManager m_dialogs;
    ApplicationManager m_application{&m_toast, nullptr};
    SceneManager m_scenes;
    DeviceManager m_device{nullptr};
    QJsonObject m_alice, m_bob;

private Q_SLOTS:
    void initTestCase()
    {
        Scheduler::setInstance(&m_clock);
        PreferenceStore::Options options;
        options.settingsPath = m_dir.filePath(QStringLiteral("prefs.ini"));
        options.keys.keyFilePath = m_dir.filePath(QStringLiteral("prefs.key"));
        options.keys.keyService = nullptr;
        m_store = std::make_unique<PreferenceStore>(options);
        PreferenceManager::setStore(m_store.get());
        m_alice = m_server.createUser(QStringLiteral("alice"));
        m_bob = m_server.createUser(QStringLiteral("bob"));
        QVERIFY(!m_alice.value(QStringLiteral("UserToken")).toString().isEmpty());
        QVERIFY(m_server.start());
    }
    void cleanupTestCase()
    {
        // The slots hold plain pointers to members of this fixture, so they are emptied here,
        // before the members are destroyed.
        PreferenceManager::setStore(nullptr);
        Encrypt::clearInitVector();
        Scheduler::setInstance(nullptr);
    }

    // The first player finds no waiting room and makes one; the second is matched into it. Both
    // announce themselves there with GAME_INIT.
    void twoPlayersMeetInOneRoom()
    {
        const QString aliceId = m_alice.value(QStringLiteral("UserId")).toString();
        const QString bobId = m_bob.value(QStringLiteral("UserId")).toString();
        const std::optional<TableInfoModel> table = onlineTableRecord(GameMode::CLASSIC, 0, 2);
        QVERIFY(table);

        Player alice(m_server.port(), m_clock, m_application, aliceId);
        QVERIFY(alice.signIn(m_alice));
        // Both spies are attached before open, so no event raised during joining is missed.
        // QSignalSpy::wait counts only signals emitted while it waits, so joined has to arrive
        // through the event loop and not inside open.
        QSignalSpy aliceInit(alice.session->events(), &LEventController::eventRaised);
        QSignalSpy aliceJoined(alice.session.get(), &OnlineTableSession::joined);
        QVERIFY(alice.session->open(*table));
        QVERIFY(aliceJoined.wait(Wait));
        const QString room = alice.session->events()->ActiveRoom().RoomId;
        QVERIFY(!room.isEmpty());
        QCOMPARE(aliceInit.last().first().value<LEventCode>(), LEventCode::GAME_INIT);
        // The server commits to its dice with the hand id; the table answers with its own seed.
        const auto seedSent = [&aliceInit] {
            // Other events may be raised around the seed, so the whole record is searched. The
            // first SET_PLAYER_SEED decides: its second argument is a JSON object whose Seed must
            // be 64 characters long.
            for (const QList<QVariant> &raised : std::as_const(aliceInit)) {
                if (raised.first().value<LEventCode>() == LEventCode::SET_PLAYER_SEED)
                    return raised.at(1).toJsonObject().value(QStringLiteral("Seed")).toString().size() == 64;
            }
            return false;
        };
        QVERIFY(QTest::qWaitFor(seedSent, Wait));

        // Alice stays in scope until the test ends, so her session is still there when Bob looks
        // for a room.
        Player bob(m_server.port(), m_clock, m_application, bobId);
        QVERIFY(bob.signIn(m_bob));
        QSignalSpy bobJoined(bob.session.get(), &OnlineTableSession::joined);
        QVERIFY(bob.session->open(*table));
        QVERIFY(bobJoined.wait(Wait));
        QCOMPARE(bob.session->events()->ActiveRoom().RoomId, room);
        QCOMPARE(bob.session->CurrentRoomInfo().RoomId, room);
        QVERIFY(bob.session->IsCanReJoinGame());
    }
};

QTEST_GUILESS_MAIN(TestTableSessionServer)
#include "tst_table_session_server.moc"
