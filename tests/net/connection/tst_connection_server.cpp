#include "net/connection/SignalRConnection.h"
#include "support/ServerProcess.h"

#include "net/connection/Reachability.h"
#include "platform/cipher/Encrypt.h"
#include "platform/json/Json.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>

using namespace ludo;
using namespace ludo::net;
using signalr::ConnectionState;
using signalr::TransportKind;

// The hub connection against ludo-server on an ephemeral loopback port, over real sockets and the
// real clock. Waits are bounded: the reconnect schedule is shortened for the test and the server
// forgets a lost connection after 2 s.
namespace {

using ludo::testing::ApiKey;
using ludo::testing::CipherIV;
using ludo::testing::HubKey;
constexpr int Wait = 15000;

// Quiet, and with short timeouts, so that a dropped transport is forgotten within the test.
class Server : public ludo::testing::ServerProcess
{
public:
    Server() : ServerProcess({}, ludo::testing::ClientTimeouts, true) {}
};

class AlwaysReachable : public Reachability
{
public:
    bool isReachable() const override { return true; }
};

// A client that keeps the answers the server session would route.
class Client : public SignalRConnection
{
public:
    Client(quint16 port, TransportKind kind, Scheduler &clock, Reachability &reachability,
           QNetworkAccessManager *network = nullptr, const QString &hubKey = HubKey)
        : SignalRConnection(settings(port, hubKey), Dependencies{&clock, &reachability, network})
    {
        setTransports({kind});
        setReconnectSchedule(0.2, 0.5);
        QObject::connect(this, &SignalRConnection::EventResponse, this,
                         [this](const BaseDataModel &m) { events << m; });
        QObject::connect(this, &SignalRConnection::BroadcastResponse, this,
                         [this](const BroadcastDataModel &m) { broadcasts << m; });
        QObject::connect(this, &SignalRConnection::ReconnectedToServer, this, [this]() { ++reconnected; });
        QObject::connect(this, &SignalRConnection::ConnectionStateChanged, this,
                         [this](signalr::HubConnection *, signalr::ConnectionState,
                                signalr::ConnectionState to) { states << to; });
        activate();
    }

    static config::DeploymentSettings settings(quint16 port, const QString &hubKey = HubKey)
    {
        config::DeploymentSettings d;
        d.serverAddress = QStringLiteral("127.0.0.1:%1").arg(port);
        d.IsAllowHttp = true;
        d.APIBaseURL = QStringLiteral("http://127.0.0.1:%1/api/method").arg(port);
        d.BrandName = QStringLiteral("Ludo");
        d.GameServerKey = hubKey;
        d.APIKey = ApiKey;
        d.CipherIV = QString::fromLatin1(CipherIV.toHex());
        return d;
    }

    void OnUserConnected(const LobbyInfo &m) override { users << m; }
    void OnConnectUserFailed(const LobbyInfo &m) override { refusals << m; }
    void OnRoomJoined(const RoomInfo &m) override { joined << m; }
    void OnRoomJoinFailed(const RoomInfo &m) override { joinFailures << m; }
    void OnSwitchRoom(const RoomInfo &m) override { switched << m; }
    void OnLeaveRoom(const RoomInfo &m) override { left << m; }
    void OnReconnecting(Connection *) override {}

    bool connectNow()
    {
        bool done = false;
        Connect([&done]() { done = true; }, [](const QString &) {});
        QDeadlineTimer deadline(Wait);
        while (!done && !deadline.hasExpired())
            QTest::qWait(10);
        return done;
    }

    QList<LobbyInfo> users, refusals;
    QList<RoomInfo> joined, joinFailures, switched, left;
    QList<BaseDataModel> events;
    QList<BroadcastDataModel> broadcasts;
    QList<signalr::ConnectionState> states;
    int reconnected = 0;
};

Actor actor(const QJsonObject &user, const QString &token)
{
    Actor a;
    a.UserId = user.value(QStringLiteral("UserId")).toString();
    a.UserToken = token;
    a.DeviceId = QStringLiteral("integration");
    a.IpAddress = QStringLiteral("127.0.0.1");
    return a;
}

// Cuts the client's end of the current transport as a lost network would: the connection object
// is left alone and learns of it from its socket. For long polling that is the held poll, whose
// reply belongs to the access manager the client was given. Returns how many were cut.
int dropTransport(SignalRConnection &client, QNetworkAccessManager &network, TransportKind kind)
{
    int dropped = 0;
    if (kind == TransportKind::WebSockets) {
        for (QWebSocket *socket : client.signalR()->findChildren<QWebSocket *>()) {
            if (socket->state() == QAbstractSocket::ConnectedState) {
                socket->abort();
                ++dropped;
            }
        }
    } else {
        for (QNetworkReply *reply : network.findChildren<QNetworkReply *>()) {
            if (reply->isRunning() && reply->url().path().endsWith(QLatin1String("/poll"))) {
                reply->abort();
                ++dropped;
            }
        }
    }
    return dropped;
}

// The numbers of numbered chat messages, in the order they arrived.
QList<int> sequence(const QList<BroadcastDataModel> &broadcasts)
{
    QList<int> numbers;
    for (const BroadcastDataModel &b : broadcasts) {
        bool ok = false;
        const int n = b.Data.toObject().value(QStringLiteral("Message")).toString().toInt(&ok);
        numbers << (ok ? n : -1);
    }
    return numbers;
}

RoomOptions options()
{
    RoomOptions o;
    o.MaxPlayers = 2;
    o.PlayerTtl = 30;
    o.EmptyRoomTtl = 30;
    o.PlayerProperties = {{QStringLiteral("IsNewJoiner"), QStringLiteral("True")}};
    return o;
}

} // namespace

class TestConnectionServer : public QObject
{
    Q_OBJECT

    Server m_server;
    Scheduler m_clock{Scheduler::Driver::Real};
    AlwaysReachable m_reachability;
    QJsonObject m_alice, m_bob;

    void transports()
    {
        QTest::addColumn<TransportKind>("kind");
        QTest::newRow("WebSockets") << TransportKind::WebSockets;
        QTest::newRow("long polling") << TransportKind::LongPolling;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_alice = m_server.createUser(QStringLiteral("alice"));
        m_bob = m_server.createUser(QStringLiteral("bob"));
        QVERIFY(!m_alice.value(QStringLiteral("UserToken")).toString().isEmpty());
        QVERIFY(!m_bob.value(QStringLiteral("UserToken")).toString().isEmpty());
        QVERIFY(m_server.start());
    }
    void cleanup() { Encrypt::clearInitVector(); }

    // Another installation's server (another checkout's on the same machine) holds other keys:
    // the client says so, closes, and does not try again, instead of looking connected.
    void serverWithOtherKeysIsRefused()
    {
        Client other(m_server.port(), TransportKind::WebSockets, m_clock, m_reachability, nullptr,
                     QStringLiteral("another-installation-key-32bytes"));
        QVERIFY(other.connectNow());
        QVERIFY(other.configurationError().isEmpty());
        other.ConnectUser(actor(m_alice, m_alice.value(QStringLiteral("UserToken")).toString()));
        QTRY_VERIFY_WITH_TIMEOUT(!other.configurationError().isEmpty(), Wait);
        QVERIFY2(other.configurationError().contains(QLatin1String("does not use this installation's keys")),
                 qPrintable(other.configurationError()));
        QTRY_COMPARE_WITH_TIMEOUT(other.ConnectionState(), ConnectionState::Closed, Wait);
        QTest::qWait(1500); // three periods of the shortened reconnect schedule
        QCOMPARE(other.ConnectionState(), ConnectionState::Closed);
        QVERIFY(other.users.isEmpty());
    }

    void roundTrips_data() { transports(); }
    void roundTrips()
    {
        QFETCH(TransportKind, kind);
        const QString lobby = QStringLiteral("it-%1").arg(int(kind));
        const QString plugin = QStringLiteral("LudoPlugin");

        Client a(m_server.port(), kind, m_clock, m_reachability);
        QVERIFY(a.connectNow());
        QCOMPARE(a.signalR()->transportKind(), kind);

        // The server checks who connects.
        a.ConnectUser(actor(m_alice, QStringLiteral("not-the-token")));
        QTRY_COMPARE_WITH_TIMEOUT(a.refusals.size(), 1, Wait);
        QVERIFY(a.users.isEmpty());
        a.ConnectUser(actor(m_alice, m_alice.value(QStringLiteral("UserToken")).toString()));
        QTRY_COMPARE_WITH_TIMEOUT(a.users.size(), 1, Wait);
        QVERIFY(!a.users.first().LobbyId.isEmpty());

        // Nothing to join at random yet; then a room is made.
        a.JoinRandomRoom(lobby, QString(), plugin, options(), true);
        QTRY_COMPARE_WITH_TIMEOUT(a.joinFailures.size(), 1, Wait);
        QVERIFY(!a.joinFailures.first().Msg.isEmpty());
        a.JoinOrCreateRoom(lobby, QStringLiteral("table-1"), plugin, options(), true);
        QTRY_COMPARE_WITH_TIMEOUT(a.joined.size(), 1, Wait);
        const RoomInfo room = a.joined.first();
        QVERIFY(!room.RoomId.isEmpty());
        QVERIFY(!room.LobbyId.isEmpty());

        // A second client joins that room by its ids and hears the first one's broadcast.
        Client b(m_server.port(), kind, m_clock, m_reachability);
        QVERIFY(b.connectNow());
        b.ConnectUser(actor(m_bob, m_bob.value(QStringLiteral("UserToken")).toString()));
        QTRY_COMPARE_WITH_TIMEOUT(b.users.size(), 1, Wait);
        b.JoinRoom(room.LobbyId, room.RoomId, plugin, lobby, QStringLiteral("table-1"), options());
        QTRY_COMPARE_WITH_TIMEOUT(b.joined.size(), 1, Wait);
        QCOMPARE(b.joined.first().RoomId, room.RoomId);

        const QJsonObject chat{{QStringLiteral("UserId"), m_alice.value(QStringLiteral("UserId"))},
                               {QStringLiteral("Message"), QStringLiteral("h\u00e9llo")}};
        a.PublicBroadcast(room, QStringLiteral("ChatMessage"), chat);
        QTRY_COMPARE_WITH_TIMEOUT(b.broadcasts.size(), 1, Wait);
        QCOMPARE(b.broadcasts.first().Method, QStringLiteral("ChatMessage"));
        QCOMPARE(b.broadcasts.first().RoomId, room.RoomId);
        QCOMPARE(b.broadcasts.first().Data.toObject(), chat);

        // An envelope goes out and its answer comes back with the action code.
        a.RaiseEvent(room, QStringLiteral("no-such-rpc"), QJsonObject{}, 42, RequestType::RPC);
        QTRY_COMPARE_WITH_TIMEOUT(a.events.size(), 1, Wait);
        QCOMPARE(a.events.first().ActionCode, 42);
        QCOMPARE(a.events.first().Method, QStringLiteral("no-such-rpc"));

        // Rejoin, then leave.
        b.ReJoinRoom(room.LobbyId, room.RoomId);
        QTRY_COMPARE_WITH_TIMEOUT(b.joined.size(), 2, Wait);
        QCOMPARE(b.joined.last().RoomId, room.RoomId);
        b.LeaveRoom(room.LobbyId, room.RoomId, {{QStringLiteral("profile"), QStringLiteral("{}")}});
        QTRY_COMPARE_WITH_TIMEOUT(b.left.size(), 1, Wait);
        QCOMPARE(b.left.first().RoomId, room.RoomId);
        b.ReJoinRoom(room.LobbyId, room.RoomId);
        QTRY_COMPARE_WITH_TIMEOUT(b.joinFailures.size(), 1, Wait);

        bool closed = false;
        a.Disconnect([&closed]() { closed = true; });
        QTRY_VERIFY_WITH_TIMEOUT(closed, Wait);
    }

    // A transport lost for less than DisconnectTimeout: what the room said meanwhile reaches the
    // client once, in order, after the reconnect, and nothing from before the drop comes again.
    // Alice's clock is manual so that her reconnect waits until Bob has spoken; the server's
    // DisconnectTimeout runs on the wall clock, and only event processing happens inside it.
    void transportDropReplaysMissedMessages_data() { transports(); }
    void transportDropReplaysMissedMessages()
    {
        QFETCH(TransportKind, kind);
        constexpr int Missed = 5;
        constexpr double ReconnectDelay = 0.2;
        const QString lobby = QStringLiteral("replay-%1").arg(int(kind));
        const QString plugin = QStringLiteral("LudoPlugin");

        Scheduler aliceClock(Scheduler::Driver::Manual);
        QNetworkAccessManager aliceNetwork;
        Client a(m_server.port(), kind, aliceClock, m_reachability, &aliceNetwork);
        QVERIFY(a.connectNow());
        a.signalR()->setReconnectDelay(ReconnectDelay);
        a.ConnectUser(actor(m_alice, m_alice.value(QStringLiteral("UserToken")).toString()));
        QTRY_COMPARE_WITH_TIMEOUT(a.users.size(), 1, Wait);
        a.JoinOrCreateRoom(lobby, QStringLiteral("table-1"), plugin, options(), true);
        QTRY_COMPARE_WITH_TIMEOUT(a.joined.size(), 1, Wait);
        const RoomInfo room = a.joined.first();

        Client b(m_server.port(), kind, m_clock, m_reachability);
        QVERIFY(b.connectNow());
        b.ConnectUser(actor(m_bob, m_bob.value(QStringLiteral("UserToken")).toString()));
        QTRY_COMPARE_WITH_TIMEOUT(b.users.size(), 1, Wait);
        b.JoinRoom(room.LobbyId, room.RoomId, plugin, lobby, QStringLiteral("table-1"), options());
        QTRY_COMPARE_WITH_TIMEOUT(b.joined.size(), 1, Wait);

        // The room reaches its own members, the sender too: Bob hearing his message means the
        // server has queued it for Alice.
        const auto say = [&](int seq) {
            b.PublicBroadcast(room, QStringLiteral("ChatMessage"),
                              QJsonObject{{QStringLiteral("Message"), QString::number(seq)}});
        };
        say(0);
        QTRY_COMPARE_WITH_TIMEOUT(a.broadcasts.size(), 1, Wait);
        QTRY_COMPARE_WITH_TIMEOUT(b.broadcasts.size(), 1, Wait);
        const QString connectionId = a.signalR()->connectionId();
        const QString cursorBefore = a.signalR()->cursor().messageId;
        QVERIFY(!cursorBefore.isEmpty());

        QCOMPARE(dropTransport(a, aliceNetwork, kind), 1);
        QTRY_COMPARE_WITH_TIMEOUT(a.ConnectionState(), ConnectionState::Reconnecting, Wait);

        for (int seq = 1; seq <= Missed; ++seq)
            say(seq);
        QTRY_VERIFY_WITH_TIMEOUT(b.broadcasts.size() >= 1 + Missed, Wait);
        // Nothing can have come while Alice had no transport.
        QCOMPARE(a.ConnectionState(), ConnectionState::Reconnecting);
        QCOMPARE(a.broadcasts.size(), 1);
        QCOMPARE(a.reconnected, 0);

        QList<int> expected;
        for (int seq = 0; seq <= Missed; ++seq)
            expected << seq;
        aliceClock.advance(ReconnectDelay);
        // At least: a duplicate shows in the comparison at once instead of as a timeout.
        QTRY_VERIFY_WITH_TIMEOUT(a.broadcasts.size() >= 1 + Missed, Wait);
        QCOMPARE(sequence(a.broadcasts), expected);
        QCOMPARE(a.ConnectionState(), ConnectionState::Connected);
        QCOMPARE(a.reconnected, 1);
        QCOMPARE(a.states.mid(a.states.indexOf(ConnectionState::Reconnecting)),
                 (QList<ConnectionState>{ConnectionState::Reconnecting, ConnectionState::Connected}));
        // The same server connection, not a new one, and the cursor has moved past the replay.
        QCOMPARE(a.signalR()->connectionId(), connectionId);
        QVERIFY(a.signalR()->cursor().messageId != cursorBefore);
        QCOMPARE(a.signalR()->transportKind(), kind);

        // Afterwards the room is heard as usual; it also fences off any late duplicate of the replay.
        say(Missed + 1);
        expected << Missed + 1;
        QTRY_VERIFY_WITH_TIMEOUT(a.broadcasts.size() >= Missed + 2, Wait);
        QTRY_VERIFY_WITH_TIMEOUT(b.broadcasts.size() >= Missed + 2, Wait);
        QCOMPARE(sequence(a.broadcasts), expected);
        QCOMPARE(sequence(b.broadcasts), expected);
        QCOMPARE(a.reconnected, 1);
        QCOMPARE(b.reconnected, 0);
        QVERIFY(!b.states.contains(ConnectionState::Reconnecting));
        QVERIFY(a.refusals.isEmpty() && b.refusals.isEmpty());
    }

    // Runs last: the server is restarted on the same port.
    void serverRestart_data() { transports(); }
    void serverRestart()
    {
        QFETCH(TransportKind, kind);
        Client a(m_server.port(), kind, m_clock, m_reachability);
        QVERIFY(a.connectNow());
        a.ConnectUser(actor(m_alice, m_alice.value(QStringLiteral("UserToken")).toString()));
        QTRY_COMPARE_WITH_TIMEOUT(a.users.size(), 1, Wait);

        const quint16 port = m_server.port();
        m_server.kill();
        // The transport is gone and cannot come back within the server's DisconnectTimeout.
        QTRY_VERIFY_WITH_TIMEOUT(a.states.contains(ConnectionState::Closed), Wait);
        QVERIFY(a.IsDisconnected());
        QTest::qWait(1000); // a few attempts of the schedule fail against the dead port
        QCOMPARE(a.reconnected, 0);
        QVERIFY(m_server.start(port));

        QTRY_COMPARE_WITH_TIMEOUT(a.reconnected, 1, Wait);
        QCOMPARE(a.ConnectionState(), ConnectionState::Connected);
        QVERIFY(!a.isReconnectScheduled());
        // As the screens do on ReconnectedToServer: sign in again on the new server process.
        a.ConnectUser(actor(m_alice, m_alice.value(QStringLiteral("UserToken")).toString()));
        QTRY_COMPARE_WITH_TIMEOUT(a.users.size(), 2, Wait);
    }
};

QTEST_GUILESS_MAIN(TestConnectionServer)
#include "tst_connection_server.moc"
