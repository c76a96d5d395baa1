/*
 * Drives a SignalRConnection against a fake server, a fake REST client and a fake internet state,
 * with time on a manual clock, so reconnect schedules of many seconds run at once and their times
 * can be compared exactly. Rig wires one such set per case; its hub is a Probe, which turns
 * whatever is delivered into lines of text. Hub payloads are encrypted in both directions under
 * the hub key, REST payloads under the API key, both with one fixed vector. The log and the cipher
 * vector are shared by the whole process, so init and cleanup reset them around each case.
 */
#include "net/connection/SignalRConnection.h"
#include "support/FakeServer.h"

#include "net/connection/Tembrik.h"
#include "platform/cipher/Encrypt.h"
#include "platform/json/Json.h"
#include "platform/Log.h"

#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include <utility>

using namespace ludo;
using namespace ludo::net;
using namespace ludo::net::test;
using signalr::ConnectionState;

namespace {

// Both keys are used as text, one character per byte: 32 bytes here, 16 for ApiKey. CipherIV is
// hexadecimal instead, 32 digits for 16 bytes. The keys have to differ, or raiseApi couldn't tell
// which one was used.
const QString HubKey = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString ApiKey = QStringLiteral("fedcba9876543210");
const QString CipherIV = QStringLiteral("000102030405060708090a0b0c0d0e0f");

// The blanks and the tab around the base URL, the brand and the hub key are deliberate: activation
// has to trim them. An untrimmed hub key would also fail to match what encrypt() produces with the
// bare HubKey.
config::DeploymentSettings defaultSettings()
{
    config::DeploymentSettings d;
    d.serverAddress = QStringLiteral("game.test:5000");
    d.IsAllowHttp = true;
    d.APIBaseURL = QStringLiteral(" http://game.test:5000/api/method ");
    d.BrandName = QStringLiteral(" Ludo ");
    d.GameServerKey = QStringLiteral(" ") + HubKey + QStringLiteral("\t");
    d.APIKey = ApiKey;
    d.CipherIV = CipherIV;
    return d;
}

// Works out the expected cipher text with the vector passed in explicitly, so it doesn't depend on
// the vector activation installs. A failure gives an empty text.
QString encrypt(const QString &plain, const QString &key = HubKey)
{
    return Encrypt::ToEncrypt(plain, key, QByteArray::fromHex(CipherIV.toLatin1())).value_or(QString());
}

QString decrypt(const QString &cipher, const QString &key = HubKey)
{
    return Encrypt::ToDecrypt(cipher, key, QByteArray::fromHex(CipherIV.toLatin1()))
        .value_or(QStringLiteral("<none>"));
}

// Looks inside single log entries. An entry may itself contain a line break, as "OnLeaveRoom:::\n"
// followed by the JSON does.
bool logContains(const QString &needle)
{
    for (const QString &line : Log::recent()) {
        if (line.contains(needle))
            return true;
    }
    return false;
}

// Records what reaches the operations a subclass replaces.
class Probe : public SignalRConnection
{
public:
    using SignalRConnection::SignalRConnection;

    // One "name:json" entry per delivery, in order of arrival. The overrides below and the signals
    // connected by Rig both write here, so comparing the whole list also shows that nothing else
    // arrived.
    QStringList deliveries;
    bool leaveWasLoggedFirst = false;
    int reconnectingCalls = 0;

    // The JSON is written again from the decoded model, so fields the payload left out appear with
    // their defaults: {"RoomId":"R1"} sent to OnRoomJoined is recorded as
    // OnRoomJoined:{"Msg":null,"LobbyId":null,"RoomId":"R1"}.
    void record(const char *what, const QByteArray &json)
    {
        deliveries << QLatin1String(what) + QLatin1Char(':') + QString::fromUtf8(json);
    }

    // These overrides replace the base operations and don't call them, so a case sees that a
    // message reached the operation, not what the base class would do with it.
    void OnUserConnected(const LobbyInfo &m) override { record("OnUserConnected", json::write(m)); }
    void OnConnectUserFailed(const LobbyInfo &m) override { record("OnConnectUserFailed", json::write(m)); }
    void OnRoomJoined(const RoomInfo &m) override { record("OnRoomJoined", json::write(m)); }
    void OnRoomJoinFailed(const RoomInfo &m) override { record("OnRoomJoinFailed", json::write(m)); }
    void OnSwitchRoom(const RoomInfo &m) override { record("OnSwitchRoom", json::write(m)); }
    void OnLeaveRoom(const RoomInfo &m) override
    {
        // Reads the log at the moment of delivery. If the newest entry is already the one for
        // OnLeaveRoom, the logging came before the operation; checking after the call couldn't
        // show the order.
        const QStringList lines = Log::recent();
        leaveWasLoggedFirst = !lines.isEmpty() && lines.last().startsWith(QStringLiteral("OnLeaveRoom:::\n"));
        record("OnLeaveRoom", json::write(m));
    }
    void OnReconnecting(Connection *) override { ++reconnectingCalls; }
};

// Stands in for the REST side only. It keeps each post for inspection and answers from the clock,
// never inside post(). get() and abort() do nothing, and a get() would never be answered.
class FakeRest : public signalr::HttpClient
{
public:
    explicit FakeRest(Scheduler &clock) : m_clock(clock) {}
    struct Post
    {
        QUrl url;
        QByteArray body;
        QByteArray contentType;
    };
    QList<Post> posts;
    // Status, body and error text given to each post. It is copied when the post is made, so a
    // case has to set it before the call.
    signalr::HttpResponse answer{200, "{}", {}};

    RequestId get(const QUrl &, Callback) override { return 0; }
    RequestId post(const QUrl &url, const QByteArray &body, const QByteArray &type, Callback done) override
    {
        posts.append({url, body, type});
        // A delay of 0 still waits for the clock to be advanced, so the caller always gets its
        // request id before the answer.
        m_clock.after(0, [done, answer = answer]() { done(answer); });
        // The list has already grown, so the first post gets id 1 and no post gets 0.
        return RequestId(posts.size());
    }
    void abort(RequestId) override {}

private:
    Scheduler &m_clock;
};

// Everything one case needs, built anew for each. The order of the members matters: the fakes take
// the clock by reference, so it comes first, and the hub, which holds pointers to clock and fakes,
// comes after them and is destroyed before them.
struct Rig
{
    Scheduler clock{Scheduler::Driver::Manual};
    FakeServer server{clock};
    FakeRest rest{clock};
    FakeReachability reachability;
    std::unique_ptr<Probe> hub;
    QList<InternetState> internet;
    QList<std::tuple<signalr::HubConnection *, ConnectionState, ConnectionState>> states;
    int reconnected = 0;

    explicit Rig(const config::DeploymentSettings &settings = defaultSettings(), bool activate = true)
    {
        // The fake server fills two of the places and the REST fake a third, so REST posts are
        // never counted among the server's requests.
        hub = std::make_unique<Probe>(settings, SignalRConnection::Dependencies{
                                                    &clock, &reachability, nullptr, &server, &server, &rest});
        // The hub is also the context object of the connections below, so they end with it.
        Probe *p = hub.get();
        QObject::connect(p, &SignalRConnection::EventResponse, p,
                         [p](const BaseDataModel &m) { p->record("EventResponse", json::write(m)); });
        QObject::connect(p, &SignalRConnection::GlobalEventResponse, p,
                         [p](const BaseDataModel &m) { p->record("GlobalEventResponse", json::write(m)); });
        QObject::connect(p, &SignalRConnection::BroadcastResponse, p,
                         [p](const BroadcastDataModel &m) { p->record("BroadcastResponse", json::write(m)); });
        QObject::connect(p, &SignalRConnection::InternetStateChange, p,
                         [this](InternetState s) { internet << s; });
        QObject::connect(p, &SignalRConnection::ReconnectedToServer, p, [this]() { ++reconnected; });
        QObject::connect(p, &SignalRConnection::ConnectionStateChanged, p,
                         [this](signalr::HubConnection *c, ConnectionState from, ConnectionState to) {
                             states.append({c, from, to});
                         });
        // Comes last, so that the recorders above already listen when activation starts.
        if (activate)
            hub->activate();
    }

    // Runs what is due now without moving the time, including work that this work queues for the
    // same moment.
    void settle() { clock.advance(0); }

    // The fake server answers without delay, so settle() covers the whole way from negotiate to
    // Connected. The result is true only if the action ran and the state agrees.
    bool connect()
    {
        bool done = false;
        hub->Connect([&done]() { done = true; }, {});
        settle();
        return done && hub->ConnectionState() == ConnectionState::Connected;
    }

    // The times of the connection attempts (negotiate requests) relative to start.
    QList<double> attemptsSince(double start) const
    {
        // Rounded to milliseconds, because sums of doubles rarely compare equal. With a close at 2
        // s and attempts at 3 s and 8 s the result is {1, 6}; the first connect at 0 s lies before
        // start and drops out.
        QList<double> list;
        for (double t : server.times(QStringLiteral("negotiate"))) {
            if (t >= start)
                list.append(std::round((t - start) * 1000.0) / 1000.0);
        }
        return list;
    }
};

using Call = std::function<void(SignalRConnection &)>;

// Has to match SampleOptionsJson field by field; change both together. TableInfo is itself JSON
// held as text, so it brings quotes that need escaping.
RoomOptions sampleOptions()
{
    RoomOptions options;
    options.MaxPlayers = 4;
    options.PlayerTtl = 30;
    options.EmptyRoomTtl = 60;
    options.CustomRoomProperties = {{QStringLiteral("TableInfo"), QStringLiteral(R"({"Bet":10})")}};
    options.PlayerProperties = {{QStringLiteral("IsNewJoiner"), QStringLiteral("True")}};
    return options;
}

const QString SampleOptionsJson =
    QStringLiteral("{\"MaxPlayers\":4,\"PlayerTtl\":30,\"EmptyRoomTtl\":60,\"CustomRoomProperties\":{"
                   "\"TableInfo\":\"{\\\"Bet\\\":10}\"},"
                   "\"PlayerProperties\":{\"IsNewJoiner\":\"True\"}}");

// The options as a JSON text value inside the outer object.
QString quotedOptions()
{
    QString text = SampleOptionsJson;
    // The backslashes have to be doubled first. An inner \" then becomes \\\", which reads back as
    // \". In the other order the backslash added for the quote would be doubled too, giving \\\\",
    // and the quote would end the text early.
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Msg is filled in only to show that it isn't sent: the expected JSON of the events raised with
// this room has "Message":null.
RoomInfo room(const QString &lobbyId, const QString &roomId)
{
    RoomInfo info;
    info.Msg = QStringLiteral("ignored");
    info.LobbyId = lobbyId;
    info.RoomId = roomId;
    return info;
}

} // namespace

// QTest stores the values of a data row as QVariant, which needs the type declared for a function
// to serve as a column.
Q_DECLARE_METATYPE(Call)

class TestConnection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The log is emptied so that logContains finds only lines of the present case.
    void init()
    {
        Log::setEnabled(true);
        Log::clearRecent();
    }
    // Activation installs the cipher vector for the whole process; clearing it makes the next case
    // depend on its own activation.
    void cleanup()
    {
        Log::setEnabled(false);
        Encrypt::clearInitVector();
    }

    // The Rig constructor has already activated the hub, so the settings can be checked straight
    // away.
    void activationInstallsTrimmedSettings()
    {
        Rig rig;
        QCOMPARE(Tembrik::Constant::BaseURL(), QStringLiteral("http://game.test:5000/api/method"));
        QCOMPARE(Tembrik::Constant::GameServerKey(), HubKey);
        QCOMPARE(Tembrik::Constant::APIKey(), ApiKey);
        QCOMPARE(Tembrik::Constant::BrandName(), QStringLiteral("Ludo"));
        QVERIFY(rig.hub->configurationError().isEmpty());
        // Configured, not opened.
        QCOMPARE(rig.hub->ConnectionState(), ConnectionState::Initial);
        // Running whatever is due proves that activation hadn't queued a request either.
        rig.settle();
        QVERIFY(rig.server.requests.isEmpty());
    }

    void connectionUrl_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowHttp");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("negotiates");
        QTest::addColumn<QString>("failure");

        QTest::newRow("host and port, plain HTTP allowed")
            << "game.test:5000" << true << "http://game.test:5000//signalr" << true << QString();
        QTest::newRow("white space around the address")
            << "  game.test:5000 \t" << true << "http://game.test:5000//signalr" << true << QString();
        QTest::newRow("own scheme") << "https://game.test" << false << "https://game.test//signalr" << true
                                    << QString();
        // Without IsAllowHttp the address must carry its scheme; the protocol client refuses it
        // before any request, and the request that asked hears why.
        QTest::newRow("no scheme, plain HTTP not allowed")
            << "game.test:5000" << false << "game.test:5000//signalr" << false
            << "the connection URL needs an http or https scheme";
        QTest::newRow("no address") << "" << true << "http:////signalr" << false << "Invalid server address!";
        QTest::newRow("blank address")
            << "   " << true << "http:////signalr" << false << "Invalid server address!";
    }
    void connectionUrl()
    {
        QFETCH(QString, address);
        QFETCH(bool, allowHttp);
        QFETCH(QString, url);
        QFETCH(bool, negotiates);
        QFETCH(QString, failure);

        config::DeploymentSettings settings = defaultSettings();
        settings.serverAddress = address;
        settings.IsAllowHttp = allowHttp;
        Rig rig(settings);
        QCOMPARE(rig.hub->GetServerAddress(), url);

        QString failed;
        bool connected = false;
        rig.hub->Connect([&]() { connected = true; }, [&](const QString &text) { failed = text; });
        rig.settle();
        QCOMPARE(failed, failure);
        // A refusal has to come before any traffic, so a failing row expects no negotiate at all,
        // not one that failed.
        QCOMPARE(rig.server.count(QStringLiteral("negotiate")), negotiates ? 1 : 0);
        QCOMPARE(connected, negotiates);
        if (negotiates)
            QVERIFY(
                rig.server.requests.first().url.toString().startsWith(url + QStringLiteral("/negotiate?")));
    }

    // Each row spoils one setting and leaves the others valid, so the error has to name that
    // field. The lengths miss on either side: a hub key of 5 bytes, an API key of 17 where 16 is
    // accepted, and a vector of ten digits, which is 5 bytes instead of 16.
    void invalidCipherSettings_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::newRow("hub key of 5 bytes") << "GameServerKey"
                                            << "short";
        QTest::newRow("empty API key") << "APIKey"
                                       << "";
        QTest::newRow("API key of 17 bytes") << "APIKey"
                                             << "seventeen bytes!!";
        QTest::newRow("vector not hexadecimal") << "CipherIV"
                                                << "zz0102030405060708090a0b0c0d0e0f";
        QTest::newRow("vector too short") << "CipherIV"
                                          << "0001020304";
    }
    void invalidCipherSettings()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        config::DeploymentSettings settings = defaultSettings();
        if (field == QLatin1String("GameServerKey"))
            settings.GameServerKey = value;
        else if (field == QLatin1String("APIKey"))
            settings.APIKey = value;
        else
            settings.CipherIV = value;

        // Has to be announced before Rig is built, because the message appears during activation
        // in its constructor. QTest also fails the case if the message never comes.
        QTest::ignoreMessage(QtCriticalMsg,
                             QRegularExpression(QStringLiteral("cipher settings are unusable.*") + field));
        Rig rig(settings);
        const QString error = rig.hub->configurationError();
        QVERIFY2(error.contains(field), qPrintable(error));
        // Every text contains the empty one, so without this guard a row with an empty value could
        // never pass.
        if (value.size() > 3)
            QVERIFY2(!error.contains(value), "the error must not repeat the secret");

        QString failed;
        // With unusable settings a request ends with the same text as configurationError(), and
        // nothing reaches the server.
        rig.hub->IsAlive([]() { QFAIL("must not connect"); }, [&](const QString &text) { failed = text; });
        rig.settle();
        QCOMPARE(failed, error);
        QVERIFY(rig.server.requests.isEmpty());
    }

    // Every request waits in turn for the one connection: each ends exactly once, run in the order
    // asked for when the connection is up, or failed with the reason when it cannot be made. A
    // second request never takes the first one's place.
    void requestsWaitInOrder_data()
    {
        QTest::addColumn<QStringList>("calls"); // "alive" or "connect", in order, while not connected
        QTest::addColumn<bool>("serverUp");
        QTest::addColumn<QStringList>("outcome");
        const QString refused = QStringLiteral("negotiate failed: Connection refused");
        QTest::newRow("two IsAlive while closed")
            << QStringList{"alive", "alive"} << true << QStringList{"1 ran", "2 ran"};
        QTest::newRow("IsAlive while Connect opens")
            << QStringList{"connect", "alive"} << true << QStringList{"1 ran", "2 ran"};
        QTest::newRow("Connect while IsAlive opens")
            << QStringList{"alive", "connect", "alive"} << true << QStringList{"1 ran", "2 ran", "3 ran"};
        QTest::newRow("server refuses: each fails once")
            << QStringList{"alive", "connect", "alive"} << false
            << QStringList{"1 failed: " + refused, "2 failed: " + refused, "3 failed: " + refused};
    }
    void requestsWaitInOrder()
    {
        QFETCH(QStringList, calls);
        QFETCH(bool, serverUp);
        QFETCH(QStringList, outcome);
        Rig rig;
        rig.server.up = serverUp;
        QStringList heard;
        // Numbers the requests from 1, so the expected outcome shows both how each one ended and
        // in which order. The number is captured by value, since the actions run after the loop is
        // over.
        for (int i = 0; i < calls.size(); ++i) {
            const QString n = QString::number(i + 1);
            const auto ran = [&heard, n]() { heard << n + " ran"; };
            const auto failed = [&heard, n](const QString &why) { heard << n + " failed: " + why; };
            if (calls[i] == QLatin1String("alive"))
                rig.hub->IsAlive(ran, failed);
            else
                rig.hub->Connect(ran, failed);
        }
        QVERIFY(heard.isEmpty()); // nothing is decided inside the calls
        // Both kinds of request wait in the same queue: "alive, connect, alive" makes it 3 before
        // settle() and 0 after.
        QCOMPARE(rig.hub->pendingRequests(), int(calls.size()));
        rig.settle();
        QCOMPARE(heard, outcome);
        // However many requests wait, they share a single attempt. This holds in the refused row
        // too, where that attempt fails all three.
        QCOMPARE(rig.server.count(QStringLiteral("negotiate")), 1);
        QCOMPARE(rig.hub->pendingRequests(), 0);

        // Whatever the reconnect schedule does later, no request ends a second time.
        rig.server.up = true;
        // In the refused row the schedule connects by itself within these 30 s, although no
        // request is left waiting. In the other rows the connection is already up and simply stays
        // so.
        rig.clock.advance(30.0);
        QCOMPARE(rig.hub->ConnectionState(), ConnectionState::Connected);
        QCOMPARE(heard, outcome);
    }

    void requestsWhileConnected()
    {
        Rig rig;
        QVERIFY(rig.connect());
        QStringList ran;
        // Connected: the action runs at once and nothing is reopened.
        rig.hub->Connect([&]() { ran << "connect"; }, {});
        rig.hub->IsAlive([&]() { ran << "alive"; }, {});
        // Compared before settle(), which shows that both actions ran inside the calls.
        QCOMPARE(ran, (QStringList{"connect", "alive"}));
        rig.settle();
        QCOMPARE(rig.server.count(QStringLiteral("negotiate")), 1);

        // Closed already: the action runs at once.
        bool closed = false;
        rig.hub->Disconnect([&]() { closed = true; });
        QVERIFY(closed);
        QVERIFY(rig.hub->IsDisconnected());

        // A request made by an action that runs on connecting waits behind those already waiting.
        ran.clear();
        // The first action asks again while the second request is still waiting. The new one joins
        // the end of the queue, so the order is 1, 2, 3; running it at once would give 1, 3, 2.
        rig.hub->IsAlive(
            [&]() {
                ran << "1";
                rig.hub->IsAlive([&]() { ran << "3"; }, {});
            },
            {});
        rig.hub->IsAlive([&]() { ran << "2"; }, {});
        rig.settle();
        QCOMPARE(ran, (QStringList{"1", "2", "3"}));
        QCOMPARE(rig.hub->pendingRequests(), 0);
        bool again = false;
        rig.hub->Disconnect([&]() { again = true; });
        QVERIFY(again);
    }

    // Follows the schedule through two closes. All times are relative to the close, and the clock
    // is moved in steps that stop just before or exactly at a tick.
    void reconnectSchedule()
    {
        Rig rig;
        QVERIFY(rig.connect());
        signalr::HubConnection *connection = rig.hub->signalR();
        // Drops the changes recorded while connecting, so that the close is the only entry below.
        rig.states.clear();

        // Sets the close apart from the first connect, whose negotiate at 0 s would otherwise
        // count as an attempt after it.
        rig.clock.advance(2.0);
        const double closedAt = rig.clock.now();
        rig.server.up = false;
        QVERIFY(rig.server.endConnection());
        QCOMPARE(rig.hub->ConnectionState(), ConnectionState::Closed);
        QCOMPARE(rig.states.size(), 1);
        QCOMPARE(rig.states.first(),
                 std::make_tuple(connection, ConnectionState::Connected, ConnectionState::Closed));
        QVERIFY(rig.hub->IsDisconnected());

        // 1 s after the close, then every 5 s; a failed attempt does not start the wait over.
        rig.clock.advance(19.0);
        QCOMPARE(rig.attemptsSince(closedAt), (QList<double>{1, 6, 11, 16}));
        QVERIFY(logContains(QStringLiteral("###############################OnCloseReconnect")));
        QCOMPARE(rig.reconnected, 0);

        // The server comes back: the next attempt connects, raises ReconnectedToServer and ends
        // the schedule.
        rig.server.up = true;
        // 19 s have passed since the close, so these 2 s end exactly on the tick at 21 s.
        rig.clock.advance(2.0);
        QCOMPARE(rig.attemptsSince(closedAt), (QList<double>{1, 6, 11, 16, 21}));
        QCOMPARE(rig.hub->ConnectionState(), ConnectionState::Connected);
        QCOMPARE(rig.reconnected, 1);
        QVERIFY(!rig.hub->IsDisconnected());
        QVERIFY(!rig.hub->isReconnectScheduled());
        rig.clock.advance(30.0);
        // One negotiate from the first connect and five from the schedule, at 1, 6, 11, 16 and 21
        // s. A schedule still running would add more during the 30 s.
        QCOMPARE(rig.server.count(QStringLiteral("negotiate")), 6);

        // A new close starts over with the 1 s wait.
        const double secondClose = rig.clock.now();
        QVERIFY(rig.server.endConnection());
        // Long enough for the tick at 1 s and well short of the one at 6 s.
        rig.clock.advance(1.5);
        QCOMPARE(rig.attemptsSince(secondClose), (QList<double>{1}));
        QCOMPARE(rig.reconnected, 2);
    }

    // A request made while a reconnect attempt of the schedule is under way goes out on that
    // attempt or fails with it, once; the schedule's next attempts neither drop nor repeat it.
    void requestDuringAReconnectAttempt_data()
    {
        QTest::addColumn<bool>("attemptConnects");
        QTest::addColumn<QStringList>("outcome");
        QTest::newRow("the attempt connects") << true << QStringList{"ran"};
        QTest::newRow("the attempt fails")
            << false << QStringList{"failed: negotiate failed: Connection refused"};
    }
    void requestDuringAReconnectAttempt()
    {
        QFETCH(bool, attemptConnects);
        QFETCH(QStringList, outcome);
        Rig rig;
        QVERIFY(rig.connect());
        rig.server.up = false;
        QVERIFY(rig.server.endConnection());
        rig.clock.advance(1.0); // the first attempt fails
        QCOMPARE(rig.hub->ConnectionState(), ConnectionState::Closed);
        QVERIFY(rig.hub->isReconnectScheduled());

        QStringList heard;
        bool asked = false;
        QObject::connect(rig.hub.get(), &SignalRConnection::ConnectionStateChanged, rig.hub.get(),
                         [&](signalr::HubConnection *, ConnectionState, ConnectionState to) {
                             // The request is made from inside the attempt, on the change to
                             // Negotiating. Other states return before exchange() is reached and
                             // so don't use up the flag. The first Negotiating sets it, and later
                             // attempts find it set, so the request is made only once.
                             if (to != ConnectionState::Negotiating || std::exchange(asked, true))
                                 return;
                             rig.hub->IsAlive([&]() { heard << "ran"; },
                                              [&](const QString &why) { heard << "failed: " + why; });
                         });
        rig.server.up = attemptConnects;
        const int before = rig.server.count(QStringLiteral("negotiate"));
        // The close was at 0 s and the first attempt at 1 s, so this ends on the second one at 6
        // s.
        rig.clock.advance(5.0); // the second attempt, with the request made during it
        QVERIFY(asked);
        // One more negotiate, not two: the request used the attempt under way and started none of
        // its own.
        QCOMPARE(rig.server.count(QStringLiteral("negotiate")), before + 1);
        QCOMPARE(heard, outcome);
        QCOMPARE(rig.reconnected, attemptConnects ? 1 : 0);

        rig.server.up = true;
        // In the failing row the tick at 11 s now connects. The request that failed with the
        // attempt before it must not run on this one.
        rig.clock.advance(20.0);
        QCOMPARE(rig.hub->ConnectionState(), ConnectionState::Connected);
        QCOMPARE(rig.reconnected, 1);
        QCOMPARE(heard, outcome);
        QCOMPARE(rig.hub->pendingRequests(), 0);
    }

    // A request that waits while the transport is being reconnected runs when it is back, or
    // fails once when the connection gives up (the server forgot it).
    void requestDuringATransportReconnect_data()
    {
        QTest::addColumn<bool>("serverBack");
        QTest::newRow("the transport comes back") << true;
        QTest::newRow("the connection gives up") << false;
    }
    void requestDuringATransportReconnect()
    {
        QFETCH(bool, serverBack);
        Rig rig;
        QVERIFY(rig.connect());
        // Only the transport is lost, so the state becomes Reconnecting and not Closed, unlike
        // after endConnection().
        QVERIFY(rig.server.dropTransport());
        rig.server.up = serverBack;
        QCOMPARE(rig.hub->ConnectionState(), ConnectionState::Reconnecting);
        int ran = 0;
        QStringList failures;
        rig.hub->IsAlive([&]() { ++ran; }, [&](const QString &why) { failures << why; });
        // The checks at 29 s and 31 s lie on either side of the moment the connection gives up.
        // With the server back, the action has run by the first check and must not run again by
        // the second.
        rig.clock.advance(29.0);
        QCOMPARE(ran, serverBack ? 1 : 0);
        QVERIFY(failures.isEmpty()); // still trying within DisconnectTimeout
        rig.clock.advance(2.0);
        QCOMPARE(ran, serverBack ? 1 : 0);
        QCOMPARE(failures.size(), serverBack ? 0 : 1);
        if (!serverBack) {
            QCOMPARE(failures.first(), QStringLiteral("the connection could not be re-established in time"));
            QCOMPARE(rig.hub->ConnectionState(), ConnectionState::Closed);
        }
    }

    // Checks the notices about a lost internet connection: how soon the first one comes, how often
    // it repeats and what stops it.
    void internetWatch()
    {
        Rig rig;
        rig.clock.advance(3.0);
        const double lost = rig.clock.now();
        rig.reachability.set(false);
        // The query follows the report at once, while the first notice comes only 0.5 s later,
        // which is why the list below is still empty.
        QVERIFY(rig.hub->IsDisconnectToInternet());
        QVERIFY(rig.internet.isEmpty());
        QList<double> at;
        QObject::connect(rig.hub.get(), &SignalRConnection::InternetStateChange, rig.hub.get(),
                         [&](InternetState) { at << std::round((rig.clock.now() - lost) * 1000) / 1000; });
        rig.clock.advance(11.0);
        // The first notice at 0.5 s, then one every 5 s; the next would be at 15.5 s, outside
        // these 11 s.
        QCOMPARE(at, (QList<double>{0.5, 5.5, 10.5}));
        QCOMPARE(rig.internet, QList<InternetState>(3, InternetState::Disconnect));

        // A repeated report of the same state changes nothing.
        rig.reachability.set(false);
        // If the repeated report started the watch over, a fourth notice would come 0.5 s later,
        // within this second.
        rig.clock.advance(1.0);
        QCOMPARE(rig.internet.size(), 3);

        rig.reachability.set(true);
        QVERIFY(!rig.hub->IsDisconnectToInternet());
        // Unlike the loss, the return is announced inside the call, without a delay.
        QCOMPARE(rig.internet.last(), InternetState::Connect);
        rig.reachability.set(true);
        rig.clock.advance(20.0);
        // Three notices of the loss and one of the return. Neither the second report nor the next
        // 20 s adds another.
        QCOMPARE(rig.internet.size(), 4);
    }

    void reconnectWaitsForTheInternet()
    {
        Rig rig;
        QVERIFY(rig.connect());
        rig.clock.advance(1.0);
        rig.reachability.set(false);
        rig.server.up = false;
        const double closedAt = rig.clock.now();
        QVERIFY(rig.server.endConnection());
        // The ticks at 1, 6 and 11 s pass without an attempt, because the internet is known to be
        // away.
        rig.clock.advance(12.0);
        QVERIFY(rig.attemptsSince(closedAt).isEmpty());

        // Back online: the schedule's next tick (at 16 s) tries again.
        rig.server.up = true;
        rig.reachability.set(true);
        // This reaches 15 s after the close: coming back online causes no attempt of its own, and
        // the schedule keeps its rhythm.
        rig.clock.advance(3.0);
        QVERIFY(rig.attemptsSince(closedAt).isEmpty());
        rig.clock.advance(1.0);
        QCOMPARE(rig.attemptsSince(closedAt), (QList<double>{16}));
        QCOMPARE(rig.reconnected, 1);
    }

    void offlineMode()
    {
        Rig rig;
        QVERIFY(rig.connect());
        rig.states.clear();
        // Taken as the mark to compare with, since connecting has already negotiated once.
        const int negotiations = rig.server.count(QStringLiteral("negotiate"));

        rig.hub->SetIsOfflineMode(true);
        QVERIFY(rig.hub->IsOfflineMode());
        // The switch closes the connection without telling the listeners: the state reads Closed
        // while no change was recorded.
        QCOMPARE(rig.hub->ConnectionState(), ConnectionState::Closed);
        QVERIFY(rig.states.isEmpty());

        // Nothing is sent, nothing reconnects, the internet is not watched.
        rig.hub->RaiseEvent(room("L", "R"), QStringLiteral("m"), QJsonValue(1), 0, RequestType::RPC);
        rig.hub->PublicBroadcast(room("L", "R"), QStringLiteral("ChatMessage"),
                                QJsonValue(QStringLiteral("hi")));
        rig.hub->ConnectUser(Actor{});
        rig.hub->LeaveRoom(QStringLiteral("L"), QStringLiteral("R"));
        rig.reachability.set(false);
        rig.clock.advance(30.0);
        QVERIFY(rig.server.invocations.isEmpty());
        QCOMPARE(rig.server.count(QStringLiteral("negotiate")), negotiations);
        QVERIFY(rig.internet.isEmpty());
        QVERIFY(rig.states.isEmpty());
        QVERIFY(logContains(QStringLiteral("OnRequestEvent not sent: offline mode")));

        // Leaving offline mode looks at the internet again; a connect works as before.
        rig.hub->SetIsOfflineMode(false);
        // The internet went away during offline mode without a notice, so this answer can only
        // come from looking again now.
        QVERIFY(rig.hub->IsDisconnectToInternet());
        rig.reachability.set(true);
        QVERIFY(rig.connect());
        rig.hub->RaiseEvent(room("L", "R"), QStringLiteral("m"), QJsonValue(1), 0, RequestType::RPC);
        // Exactly one: the calls made in offline mode were dropped, not kept for later.
        QCOMPARE(rig.server.invocations.size(), 1);
    }

    // Each row gives a call, the hub method it must invoke, the exact JSON it must send and what
    // the log must hold. An empty logLine means the JSON must not be logged, one ending in a line
    // break gets the JSON appended, and any other is the complete entry. The order of the JSON
    // fields counts, because texts are compared.
    void hubMethods_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("logLine");

        QTest::newRow("RaiseEvent")
            << Call([](SignalRConnection &c) {
                   c.RaiseEvent(room("L1", "R1"), QStringLiteral("getusercoinbalanceguid"),
                                QJsonObject{{QStringLiteral("UserId"), QStringLiteral("u1")}}, 7,
                                RequestType::RPC);
               })
            << "OnRequestEvent"
            << R"({"Type":"RPC","RoomId":"R1","LobbyId":"L1","Method":"getusercoinbalanceguid","Message":null,)"
               R"("Data":{"UserId":"u1"},"Status":false,"ActionCode":7})"
            << QString();
        // An event without a room still sends RoomId and LobbyId, as null, rather than leaving
        // them out.
        QTest::newRow("RaiseEvent, table event, no room")
            << Call([](SignalRConnection &c) {
                   c.RaiseEvent(RoomInfo{}, QStringLiteral("12"), QJsonValue(), 0, RequestType::EVENT);
               })
            << "OnRequestEvent"
            << R"({"Type":"EVENT","RoomId":null,"LobbyId":null,"Method":"12","Message":null,"Data":null,)"
               R"("Status":false,"ActionCode":0})"
            << QString();
        QTest::newRow("RaiseGlobalEvent")
            << Call([](SignalRConnection &c) {
                   c.RaiseGlobalEvent(room("L1", "R1"), QStringLiteral("200"), QJsonArray{1, 2}, -3,
                                      RequestType::GLOBAL);
               })
            << "OnGlobalEvent"
            << R"({"Type":"GLOBAL","RoomId":"R1","LobbyId":"L1","Method":"200","Message":null,"Data":[1,2],)"
               R"("Status":false,"ActionCode":-3})"
            << QString();
        QTest::newRow("PublicBroadcast")
            << Call([](SignalRConnection &c) {
                   c.PublicBroadcast(room("L1", "R1"), QStringLiteral("ChatMessage"),
                                    QStringLiteral("h\u00e9llo \"you\""));
               })
            << "PublicBroadcast"
            << QStringLiteral("{\"RoomId\":\"R1\",\"LobbyId\":\"L1\",\"Method\":\"ChatMessage\",\"Data\":"
                              "\"h\u00e9llo \\\"you\\\"\"}")
            << QStringLiteral("PublicBroadcast:::\n");
        // The server gets the token in full, but the log entry carries "****" in its place. The
        // complete entry is given here because it differs from the JSON sent.
        QTest::newRow("ConnectUser, token kept out of the log")
            << Call([](SignalRConnection &c) {
                   Actor actor;
                   actor.UserId = QStringLiteral("u1");
                   actor.IpAddress = QStringLiteral("203.0.113.7");
                   actor.DeviceId = QStringLiteral("dev-1");
                   actor.UserToken = QStringLiteral("tok-secret");
                   c.ConnectUser(actor);
               })
            << "ConnectUser"
            << R"({"UserId":"u1","IpAddress":"203.0.113.7","Lat":0,"Long":0,"DeviceId":"dev-1","UserToken":"tok-secret"})"
            << QStringLiteral("ConnectUser:::\n") +
                   R"({"UserId":"u1","IpAddress":"203.0.113.7","Lat":0,"Long":0,"DeviceId":"dev-1","UserToken":"****"})";
        const QString options = quotedOptions();
        // Four of these calls go out as the hub method JoinRoom, and their Method text tells them
        // apart: "1" for JoinOrCreateRoom, "2" for JoinRandomRoom, "3" for JoinRoom and "5" for
        // SwitchRoom. An empty room name is sent as null, and the public flag as the text "True"
        // or "False".
        QTest::newRow("JoinRandomRoom, no room name")
            << Call([](SignalRConnection &c) {
                   c.JoinRandomRoom(QStringLiteral("Classic10"), QString(), QStringLiteral("LudoPlugin"),
                                    sampleOptions(), true);
               })
            << "JoinRoom"
            << QStringLiteral(
                   R"({"lobby":"Classic10","roomName":null,"Plugin":"LudoPlugin","IsPublicRoom":"True",)"
                   R"("roomOptions":%1,"Method":"2"})")
                   .arg(options)
            << QStringLiteral("JoinRandomRoom:::\n");
        // The ids and the names are separate: LobbyId and RoomId come from the first two
        // arguments, lobby and roomName from the fourth and fifth.
        QTest::newRow("JoinRoom")
            << Call([](SignalRConnection &c) {
                   c.JoinRoom(QStringLiteral("L1"), QStringLiteral("R1"), QStringLiteral("LudoPlugin"),
                              QStringLiteral("Classic10"), QStringLiteral("T-9"), sampleOptions());
               })
            << "JoinRoom"
            << QStringLiteral(
                   R"({"lobby":"Classic10","roomName":"T-9","LobbyId":"L1","RoomId":"R1","Plugin":"LudoPlugin",)"
                   R"("roomOptions":%1,"Method":"3"})")
                   .arg(options)
            << QStringLiteral("JoinRoom:::\n");
        QTest::newRow("JoinOrCreateRoom, private")
            << Call([](SignalRConnection &c) {
                   c.JoinOrCreateRoom(QStringLiteral("Private"), QStringLiteral("ABC123"),
                                      QStringLiteral("LudoPlugin"), sampleOptions(), false);
               })
            << "JoinRoom"
            << QStringLiteral(
                   R"({"lobby":"Private","roomName":"ABC123","Plugin":"LudoPlugin","IsPublicRoom":"False",)"
                   R"("roomOptions":%1,"Method":"1"})")
                   .arg(options)
            << QStringLiteral("JoinOrCreateRoom:::\n");
        QTest::newRow("ReJoinRoom") << Call([](SignalRConnection &c) {
            c.ReJoinRoom(QStringLiteral("L1"), QStringLiteral("R1"));
        }) << "ReJoinRoom"
                                    << R"({"LobbyId":"L1","RoomId":"R1","Method":"4"})"
                                    << QStringLiteral("ReJoinRoom:::\n") +
                                           R"({"LobbyId":"L1","RoomId":"R1","Method":"4"})";
        QTest::newRow("SwitchRoom") << Call([](SignalRConnection &c) {
            c.SwitchRoom(QStringLiteral("L1"), QStringLiteral("R2"));
        }) << "JoinRoom"
                                    << R"({"LobbyId":"L1","RoomId":"R2","Method":"5"})"
                                    << QStringLiteral("SwitchRoom:::\n") +
                                           R"({"LobbyId":"L1","RoomId":"R2","Method":"5"})";
        QTest::newRow("LeaveRoom") << Call([](SignalRConnection &c) {
            c.LeaveRoom(QStringLiteral("L1"), QStringLiteral("R1"));
        }) << "LeaveRoom"
                                   << R"({"LobbyId":"L1","RoomId":"R1"})"
                                   << QStringLiteral("LeaveRoom:::\n") + R"({"LobbyId":"L1","RoomId":"R1"})";
        // The properties travel as JSON inside a text, and the profile is JSON inside that, so its
        // quotes are escaped twice. Unwrapped once, PlayerInfo reads
        // {"profile":"{\"UserId\":\"u1\"}"}. The row above has no properties and sends no
        // PlayerInfo field at all.
        QTest::newRow("LeaveRoom with player properties")
            << Call([](SignalRConnection &c) {
                   c.LeaveRoom(QStringLiteral("L1"), QStringLiteral("R1"),
                               {{QStringLiteral("profile"), QStringLiteral(R"({"UserId":"u1"})")}});
               })
            << "LeaveRoom"
            << QStringLiteral("{\"LobbyId\":\"L1\",\"RoomId\":\"R1\",\"PlayerInfo\":\"{\\\"profile\\\":\\\"{"
                              "\\\\\\\"UserId\\\\\\\":\\\\\\\"u1\\\\\\\"}\\\"}\"}")
            << QStringLiteral("LeaveRoom:::\n");
    }
    void hubMethods()
    {
        QFETCH(Call, call);
        QFETCH(QString, method);
        QFETCH(QString, json);
        QFETCH(QString, logLine);

        Rig rig;
        QVERIFY(rig.connect());
        // Connecting may log too, so only lines written by the call itself are left to look at.
        Log::clearRecent();
        call(*rig.hub);
        rig.settle();

        QCOMPARE(rig.server.invocations.size(), 1);
        const FakeServer::Invocation &sent = rig.server.invocations.first();
        QCOMPARE(sent.hub, QStringLiteral("event"));
        QCOMPARE(sent.method, method);
        // Whatever the method takes, the hub gets one argument, the cipher text of the whole JSON
        // object.
        QCOMPARE(sent.arguments.size(), 1);
        const QString cipher = sent.arguments.first().toString();
        QCOMPARE(decrypt(cipher), json);
        // One fixed vector: the same text always gives the same cipher text.
        QCOMPARE(cipher, encrypt(json));

        if (logLine.isEmpty()) {
            QVERIFY(!logContains(json));
        } else {
            const QString expected = logLine.endsWith(QLatin1Char('\n')) ? logLine + json : logLine;
            QVERIFY2(Log::recent().contains(expected), qPrintable(Log::recent().join(QLatin1Char('|'))));
        }
        // Checked for every row, so the token can't slip into the log by another entry than the
        // one expected.
        QVERIFY(!logContains(QStringLiteral("tok-secret")));
    }

    // Gives the hub method the server calls, the JSON before encryption and the one entry Probe
    // must record. The names needn't match: OnConnectUser arrives at OnUserConnected and
    // OnPublicBroadcast as the signal BroadcastResponse.
    void clientMethods_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("delivered");

        QTest::newRow("EventResponse")
            << "EventResponse"
            << R"({"Type":"EVENT","RoomId":"R1","Method":"3","Data":{"a":1},"Status":true,"ActionCode":5})"
            << R"(EventResponse:{"Type":"EVENT","RoomId":"R1","LobbyId":null,"Method":"3","Message":null,"Data":{"a":1},"Status":true,"ActionCode":5})";
        // The type may come as a number: 3 is delivered as "GLOBAL". The unknown field Extra is
        // dropped, and the absent Status and ActionCode become false and 0.
        QTest::newRow("GlobalEventResponse, type by number")
            << "GlobalEventResponse"
            << R"({"Type":3,"Method":"200","Data":{"UserId":"u"},"Extra":1})"
            << R"(GlobalEventResponse:{"Type":"GLOBAL","RoomId":null,"LobbyId":null,"Method":"200","Message":null,"Data":{"UserId":"u"},"Status":false,"ActionCode":0})";
        QTest::newRow("OnPublicBroadcast")
            << "OnPublicBroadcast"
            << R"({"RoomId":"R1","LobbyId":"L1","Method":"SendEmoji","Data":4})"
            << R"(BroadcastResponse:{"RoomId":"R1","LobbyId":"L1","Method":"SendEmoji","Data":4})";
        QTest::newRow("OnConnectUser") << "OnConnectUser"
                                       << R"({"Msg":"ok","LobbyId":"L1"})"
                                       << R"(OnUserConnected:{"Msg":"ok","LobbyId":"L1"})";
        QTest::newRow("OnConnectUserFailed") << "OnConnectUserFailed"
                                             << R"({"Msg":"bad token"})"
                                             << R"(OnConnectUserFailed:{"Msg":"bad token","LobbyId":null})";
        QTest::newRow("OnRoomJoined") << "OnRoomJoined"
                                      << R"({"Msg":"welcome","LobbyId":"L1","RoomId":"R1"})"
                                      << R"(OnRoomJoined:{"Msg":"welcome","LobbyId":"L1","RoomId":"R1"})";
        QTest::newRow("method name in another case")
            << "onroomjoined"
            << R"({"RoomId":"R1"})"
            << R"(OnRoomJoined:{"Msg":null,"LobbyId":null,"RoomId":"R1"})";
        QTest::newRow("OnRoomJoinFailed")
            << "OnRoomJoinFailed"
            << R"({"Msg":"Room is full"})"
            << R"(OnRoomJoinFailed:{"Msg":"Room is full","LobbyId":null,"RoomId":null})";
        QTest::newRow("OnSwitchRoom") << "OnSwitchRoom"
                                      << R"({"LobbyId":"L1","RoomId":"R2"})"
                                      << R"(OnSwitchRoom:{"Msg":null,"LobbyId":"L1","RoomId":"R2"})";
        QTest::newRow("OnLeaveRoom") << "OnLeaveRoom"
                                     << R"({"Msg":"left","LobbyId":"L1","RoomId":"R1"})"
                                     << R"(OnLeaveRoom:{"Msg":"left","LobbyId":"L1","RoomId":"R1"})";
    }
    void clientMethods()
    {
        QFETCH(QString, method);
        QFETCH(QString, plain);
        QFETCH(QString, delivered);

        Rig rig;
        QVERIFY(rig.connect());
        Log::clearRecent();
        QVERIFY(rig.server.push(method, encrypt(plain)));
        // Compared without running the clock: a message is decrypted and delivered while the
        // server is still pushing it.
        QCOMPARE(rig.hub->deliveries, QStringList{delivered});

        // OnLeaveRoom is the one message here whose content is logged, and the entry holds the
        // text as received, not as written again from the model. For the others the content must
        // stay out of the log.
        const bool leave = method == QLatin1String("OnLeaveRoom");
        QCOMPARE(rig.hub->leaveWasLoggedFirst, leave);
        QCOMPARE(Log::recent().contains(QStringLiteral("OnLeaveRoom:::\n") + plain), leave);
        if (!leave)
            QVERIFY(!logContains(plain));
    }

    // The rows fail at different stages: the argument isn't a text or isn't there, the text isn't
    // Base64, the key is wrong, or the decrypted content isn't a JSON object. The other key is 16
    // bytes long, a valid length, so it isn't refused for its size.
    void undecryptablePayloadsAreDropped_data()
    {
        QTest::addColumn<QJsonArray>("arguments");
        QTest::newRow("not Base64") << QJsonArray{QStringLiteral("%%% not base64 %%%")};
        QTest::newRow("another key") << QJsonArray{
            encrypt(R"({"Method":"x"})", QStringLiteral("another 16 b key"))};
        QTest::newRow("not JSON") << QJsonArray{encrypt(QStringLiteral("hello"))};
        QTest::newRow("JSON array") << QJsonArray{encrypt(QStringLiteral("[1,2]"))};
        QTest::newRow("JSON null") << QJsonArray{encrypt(QStringLiteral("null"))};
        QTest::newRow("a number instead of a text") << QJsonArray{42};
        QTest::newRow("no argument") << QJsonArray{};
        QTest::newRow("empty text") << QJsonArray{QString()};
    }
    void undecryptablePayloadsAreDropped()
    {
        QFETCH(QJsonArray, arguments);
        Rig rig;
        QVERIFY(rig.connect());
        // The same arguments go to a method that ends in a signal and to one that ends in an
        // overridden operation, as both paths have to drop them.
        QVERIFY(rig.server.pushArguments(QStringLiteral("EventResponse"), arguments));
        QVERIFY(rig.server.pushArguments(QStringLiteral("OnRoomJoined"), arguments));
        QVERIFY(rig.hub->deliveries.isEmpty());
        QVERIFY(logContains(QStringLiteral("EventResponse: ")));
        QVERIFY(logContains(QStringLiteral("dropped")));

        // The connection goes on: the next good payload is delivered.
        QVERIFY(rig.server.push(QStringLiteral("EventResponse"), encrypt(R"({"Method":"ok"})")));
        QCOMPARE(rig.hub->deliveries.size(), 1);
        QCOMPARE(rig.hub->ConnectionState(), ConnectionState::Connected);
    }

    void transportReconnectRaisesReconnected()
    {
        Rig rig;
        QVERIFY(rig.connect());
        QVERIFY(rig.server.dropTransport());
        QCOMPARE(rig.hub->ConnectionState(), ConnectionState::Reconnecting);
        QCOMPARE(rig.hub->reconnectingCalls, 1);
        // A request made meanwhile waits for the connection instead of being lost.
        bool sent = false;
        rig.hub->IsAlive([&]() { sent = true; }, {});
        QVERIFY(!sent);
        // Exactly the delay, so the first try to restore the transport has to succeed.
        rig.clock.advance(signalr::HubConnection::DefaultReconnectDelay);
        QCOMPARE(rig.hub->ConnectionState(), ConnectionState::Connected);
        QCOMPARE(rig.reconnected, 1);
        QVERIFY(sent);
        // The transport is restored on the existing connection, without a second negotiate. Only
        // the reconnect schedule, which isn't running here, opens the connection from the start.
        QCOMPARE(rig.server.count(QStringLiteral("negotiate")), 1);
        QVERIFY(!rig.hub->isReconnectScheduled());
    }

    void switchServer()
    {
        Rig rig;
        QVERIFY(rig.connect());
        // Becomes null by itself if the switch deletes the old connection, which the check further
        // down relies on.
        QPointer<signalr::HubConnection> old = rig.hub->signalR();

        QStringList order;
        QObject::connect(rig.hub.get(), &SignalRConnection::ConnectionStateChanged, rig.hub.get(),
                         [&](signalr::HubConnection *, ConnectionState, ConnectionState to) {
                             if (to == ConnectionState::Closed)
                                 order << "closed";
                         });
        rig.hub->SwitchServer(
            QStringLiteral("table.test:7000"),
            [&]() {
                order << "configured";
                // The new address has to be in place before the action runs, since an action may
                // open the connection right away.
                QCOMPARE(rig.hub->GetServerAddress(), QStringLiteral("http://table.test:7000//signalr"));
            },
            false);
        // Both entries are there when SwitchServer returns, and the close comes first: the old
        // connection is finished before the action runs.
        QCOMPARE(order, (QStringList{"closed", "configured"}));
        QVERIFY(rig.hub->signalR() != old);
        // Configured, not opened: opening is the action's business.
        QCOMPARE(rig.hub->ConnectionState(), ConnectionState::Initial);

        // The old connection is silent: its notifications and client methods no longer arrive.
        if (old) {
            // Where the old object still exists, opening it must not add to the recorded changes,
            // or listeners would take its states for those of the new connection.
            const int before = int(rig.states.size());
            old->open();
            rig.settle();
            QCOMPARE(int(rig.states.size()), before);
            old->close();
        }
        QVERIFY(rig.connect());
        QVERIFY(rig.server.requests.last().url.toString().startsWith(
            QStringLiteral("http://table.test:7000//signalr/")));
        QVERIFY(rig.server.push(QStringLiteral("OnRoomJoined"), encrypt(R"({"RoomId":"R7"})")));
        QCOMPARE(rig.hub->deliveries.size(), 1);

        // Back to the default server.
        bool back = false;
        // With the last argument true the given address is not used, and the hub returns to the
        // one from its settings.
        rig.hub->SwitchServer(
            QStringLiteral("ignored.test:1"), [&]() { back = true; }, true);
        QVERIFY(back);
        QCOMPARE(rig.hub->GetServerAddress(), QStringLiteral("http://game.test:5000//signalr"));
    }

    // Deactivating doesn't close the connection, as the server can still push to it and end it
    // afterwards. What ends is the listening: no delivery, no state change, no internet notice and
    // no reconnect.
    void deactivationRemovesSubscriptions()
    {
        Rig rig;
        QVERIFY(rig.connect());
        rig.hub->deactivate();
        // Changes raised by deactivate() itself are not the subject here, only those that come
        // after it.
        rig.states.clear();
        QVERIFY(rig.server.push(QStringLiteral("EventResponse"), encrypt(R"({"Method":"x"})")));
        QVERIFY(rig.hub->deliveries.isEmpty());
        rig.reachability.set(false);
        QVERIFY(rig.server.endConnection());
        rig.clock.advance(20.0);
        QVERIFY(rig.states.isEmpty());
        QVERIFY(rig.internet.isEmpty());
        QCOMPARE(rig.server.count(QStringLiteral("negotiate")), 1);
    }

    // Status, body and error describe the REST answer, and delivered is the one event that must
    // come of it. A failure is delivered as an event too, with Status false, the reason in Message
    // and the method of the request, so the caller always hears back.
    void raiseApi_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("delivered");

        const QString answer =
            QStringLiteral(R"({"Type":"RPC","Method":"livetournamentlist","Status":true,"Data":[1]})");
        // The answer says "RPC", but it is delivered with the type "API", which tells a listener
        // that it came by REST.
        QTest::newRow("answer")
            << QString() << 200
            << QByteArray(R"({"Data":")") + encrypt(answer, ApiKey).toUtf8() + QByteArray(R"("})")
            << QString()
            << R"(EventResponse:{"Type":"API","RoomId":null,"LobbyId":null,"Method":"livetournamentlist","Message":null,"Data":[1],"Status":true,"ActionCode":0})";
        QTest::newRow("network error, own URL")
            << "http://other.test/api/method" << 0 << QByteArray() << "Connection refused"
            << R"(EventResponse:{"Type":"API","RoomId":null,"LobbyId":null,"Method":"livetournamentlist","Message":"Connection refused","Data":null,"Status":false,"ActionCode":0})";
        QTest::newRow("HTTP error")
            << QString() << 500 << QByteArray("oops") << QString()
            << R"(EventResponse:{"Type":"API","RoomId":null,"LobbyId":null,"Method":"livetournamentlist","Message":"HTTP status 500","Data":null,"Status":false,"ActionCode":0})";
        // Well encrypted, but under the wrong key: only the API key may open a REST answer.
        QTest::newRow("answer under the hub key")
            << QString() << 200 << QByteArray(R"({"Data":")") + encrypt(answer).toUtf8() + QByteArray(R"("})")
            << QString()
            << R"(EventResponse:{"Type":"API","RoomId":null,"LobbyId":null,"Method":"livetournamentlist","Message":"the answer could not be decrypted","Data":null,"Status":false,"ActionCode":0})";
        QTest::newRow("not JSON")
            << QString() << 200 << QByteArray("<html>") << QString()
            << R"(EventResponse:{"Type":"API","RoomId":null,"LobbyId":null,"Method":"livetournamentlist","Message":"the answer carries no Data","Data":null,"Status":false,"ActionCode":0})";
    }
    void raiseApi()
    {
        QFETCH(QString, url);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        QFETCH(QString, delivered);

        Rig rig;
        // Set before RaiseAPI, because the fake copies its answer when the post is made.
        rig.rest.answer = signalr::HttpResponse{status, body, error};
        rig.hub->RaiseAPI(QStringLiteral("livetournamentlist"),
                          QJsonObject{{QStringLiteral("UserId"), QStringLiteral("u1")}}, url, 0);
        QVERIFY(rig.hub->deliveries.isEmpty()); // answered later, never inside the call
        rig.settle();
        QCOMPARE(rig.hub->deliveries, QStringList{delivered});

        QCOMPARE(rig.rest.posts.size(), 1);
        const FakeRest::Post &post = rig.rest.posts.first();
        // An empty URL stands for the configured base URL with its blanks trimmed; one passed in
        // by the caller is used as it is.
        QCOMPARE(post.url.toString(),
                 url.isEmpty() ? QStringLiteral(" http://game.test:5000/api/method ").trimmed() : url);
        QCOMPARE(post.contentType, QByteArray("application/x-www-form-urlencoded"));
        QVERIFY(post.body.startsWith("Data="));
        // Base64 text may contain +, / and =, which are percent-encoded in a form body, so the
        // value has to be fully decoded before it can be decrypted.
        const QString cipher = QUrlQuery(QString::fromUtf8(post.body))
                                   .queryItemValue(QStringLiteral("Data"), QUrl::FullyDecoded);
        // The request goes out as "RPC" under the API key; the type "API" appears only on the
        // event delivered for the answer.
        QCOMPARE(
            decrypt(cipher, ApiKey),
            QStringLiteral(
                R"({"Type":"RPC","RoomId":null,"LobbyId":null,"Method":"livetournamentlist","Message":null,)"
                R"("Data":{"UserId":"u1"},"Status":false,"ActionCode":0})"));
    }
};

// Nothing here opens a window, so a core application is enough and the test runs without a
// display.
QTEST_GUILESS_MAIN(TestConnection)
#include "tst_connection.moc"
