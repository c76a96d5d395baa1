#include "hub/ConnectionManager.h"
#include "hub/EventHub.h"
#include "hub/RoomDirectory.h"
#include "store/Database.h"
#include "store/UserStore.h"
#include "support/FakeTransport.h"

#include "platform/cipher/Encrypt.h"
#include "platform/Scheduler.h"

#include <QTemporaryDir>
#include <QTest>

using ludo::Encrypt;
using ludo::Scheduler;
using namespace ludo::server;
using namespace ludo;

namespace {

const QString Key = QStringLiteral("0123456789abcdef0123456789abcdef");
const QByteArray Iv = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");

QString encrypted(const QJsonObject &payload)
{
    return *Encrypt::ToEncrypt(QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact)), Key, Iv);
}

struct Call
{
    QString method;
    QJsonObject data;
};

// One client of the hub, on a fake streaming transport.
struct Client
{
    QString token;
    QString id;
    QPointer<FakeTransport> transport;
    qsizetype read = 0; // frames looked at so far
    int invocations = 0;
    QList<Call> calls;  // every client-method call, decrypted
    QByteArrayList results;
};

QJsonObject joinOrCreate(const QString &lobby, const QString &room, const QJsonObject &options = {},
                         const QString &plugin = QStringLiteral("LudoPlugin"), bool isPublic = true)
{
    return {{"lobby", lobby},
            {"roomName", room},
            {"Plugin", plugin},
            {"IsPublicRoom", isPublic ? "True" : "False"},
            {"roomOptions", QString::fromUtf8(QJsonDocument(options).toJson(QJsonDocument::Compact))},
            {"Method", "1"}};
}

QJsonObject options(int maxPlayers, int playerTtl = 0, int emptyRoomTtl = 0, const QJsonObject &player = {})
{
    return {{"MaxPlayers", maxPlayers},
            {"PlayerTtl", playerTtl},
            {"EmptyRoomTtl", emptyRoomTtl},
            {"CustomRoomProperties", QJsonObject{{"TableInfo", "{\"BetAmount\":10}"}}},
            {"PlayerProperties", player}};
}

} // namespace

class TestServerHub : public QObject
{
    Q_OBJECT

    Scheduler *clock = nullptr;
    QTemporaryDir *dir = nullptr;
    std::unique_ptr<Database> db;
    UserStore *store = nullptr;
    ConnectionManager *connections = nullptr;
    RoomDirectory *rooms = nullptr;
    EventHub *hub = nullptr;
    UserStore::Credentials asha, ravi, meera;

    Client connect()
    {
        const auto reply = connections->negotiate(QStringLiteral("1.5"), QStringLiteral("[{\"name\":\"event\"}]"));
        Client c;
        c.token = tokenOf(reply);
        c.id = idOf(reply);
        c.transport = attachStreaming(*connections, c.token).transport;
        c.read = 1; // the initialisation message
        return c;
    }

    // Reads what arrived since the last look.
    void collect(Client &c)
    {
        for (; c.read < c.transport->sent.size(); ++c.read) {
            const QJsonObject frame = objectOf(c.transport->sent[c.read]);
            if (frame.contains(QLatin1String("I"))) {
                c.results << c.transport->sent[c.read];
                continue;
            }
            for (const QJsonValue &m : frame.value(QLatin1String("M")).toArray()) {
                const QJsonObject call = m.toObject();
                QCOMPARE(call.value(QLatin1String("H")).toString(), QStringLiteral("Event"));
                const QJsonArray args = call.value(QLatin1String("A")).toArray();
                QCOMPARE(args.size(), 1);
                // Every argument the hub sends is encrypted with the hub key.
                const auto plain = Encrypt::ToDecrypt(args[0].toString(), Key, Iv);
                QVERIFY2(plain, "a client-method argument does not decrypt");
                c.calls.append({call.value(QLatin1String("M")).toString(),
                                QJsonDocument::fromJson(plain->toUtf8()).object()});
            }
        }
    }

    void sendFrame(Client &c, const QByteArray &frame) { c.transport->deliver(frame); }

    void invoke(Client &c, const QString &method, const QJsonObject &payload)
    {
        const QJsonObject frame{{"H", "event"},
                                {"M", method},
                                {"A", QJsonArray{encrypted(payload)}},
                                {"I", QString::number(c.invocations++)}};
        sendFrame(c, QJsonDocument(frame).toJson(QJsonDocument::Compact));
    }

    // The answer of one invocation: the single call it produced.
    Call answer(Client &c, const QString &method, const QJsonObject &payload)
    {
        const qsizetype before = c.calls.size();
        invoke(c, method, payload);
        collect(c);
        if (c.calls.size() != before + 1) {
            qWarning("%s produced %d calls", qPrintable(method), int(c.calls.size() - before));
            return {};
        }
        return c.calls.last();
    }

    QJsonObject actor(const UserStore::Credentials &who, const QString &token = {})
    {
        return {{"UserId", who.UserId}, {"IpAddress", ""}, {"Lat", 0}, {"Long", 0}, {"DeviceId", "test"},
                {"UserToken", token.isNull() ? who.UserToken : token}};
    }

    Client signedIn(const UserStore::Credentials &who)
    {
        Client c = connect();
        const Call a = answer(c, QStringLiteral("ConnectUser"), actor(who));
        if (a.method != QLatin1String("OnConnectUser"))
            qWarning("sign-in failed: %s", qPrintable(a.method));
        return c;
    }

    int countOf(Client &c, const QString &method)
    {
        collect(c);
        return int(std::count_if(c.calls.cbegin(), c.calls.cend(), [&](const Call &x) { return x.method == method; }));
    }

private Q_SLOTS:
    void init()
    {
        clock = new Scheduler(Scheduler::Driver::Manual);
        dir = new QTemporaryDir;
        QString error;
        db = Database::open(dir->path(), &error);
        QVERIFY2(db, qPrintable(error));
        store = new UserStore(*db);
        asha = *store->createUser(QStringLiteral("Asha"));
        ravi = *store->createUser(QStringLiteral("Ravi"));
        meera = *store->createUser(QStringLiteral("Meera"));
        connections = new ConnectionManager(*clock, {});
        rooms = new RoomDirectory(*clock);
        hub = new EventHub(*connections, *store, *rooms, {Key, Iv});
    }
    void cleanup()
    {
        delete hub;
        delete rooms;
        delete connections;
        delete store;
        db.reset();
        delete dir;
        delete clock;
    }

    void connectUser_data()
    {
        QTest::addColumn<int>("who");  // 0 Asha, 1 someone unknown
        QTest::addColumn<int>("token"); // 0 her own, 1 Ravi's, 2 none, 3 altered
        QTest::addColumn<QString>("expected");
        QTest::newRow("her own token") << 0 << 0 << "OnConnectUser";
        QTest::newRow("someone else's token") << 0 << 1 << "OnConnectUserFailed";
        QTest::newRow("no token") << 0 << 2 << "OnConnectUserFailed";
        QTest::newRow("altered token") << 0 << 3 << "OnConnectUserFailed";
        QTest::newRow("unknown user") << 1 << 0 << "OnConnectUserFailed";
    }
    void connectUser()
    {
        QFETCH(int, who);
        QFETCH(int, token);
        QFETCH(QString, expected);
        UserStore::Credentials claim = asha;
        if (who == 1)
            claim.UserId = QStringLiteral("00000000-0000-0000-0000-000000000000");
        const QString tokens[] = {asha.UserToken, ravi.UserToken, QStringLiteral(""), asha.UserToken.chopped(2) + "AA"};
        Client c = connect();
        const Call a = answer(c, QStringLiteral("ConnectUser"), actor(claim, tokens[token]));
        QCOMPARE(a.method, expected);
        QCOMPARE(c.results.size(), 1);
        QCOMPARE(c.results[0], QByteArray("{\"I\":\"0\"}"));
        const bool ok = expected == QLatin1String("OnConnectUser");
        QCOMPARE(hub->userOf(c.id), ok ? asha.UserId : QString());
        QCOMPARE(a.data.value(QLatin1String("LobbyId")).toString().isEmpty(), !ok);
        QVERIFY(!a.data.value(QLatin1String("Msg")).toString().isEmpty());
    }

    // Once proven, a connection stays that user: another sign-in on it is refused.
    void connectionStaysItsUser()
    {
        Client c = signedIn(asha);
        QCOMPARE(answer(c, QStringLiteral("ConnectUser"), actor(ravi)).method, QStringLiteral("OnConnectUserFailed"));
        QCOMPARE(answer(c, QStringLiteral("ConnectUser"), actor(asha)).method, QStringLiteral("OnConnectUser"));
        QCOMPARE(hub->userOf(c.id), asha.UserId);
        const Call joined = answer(c, QStringLiteral("JoinRoom"), joinOrCreate(QStringLiteral("L"), QStringLiteral("R")));
        QCOMPARE(rooms->roomsOf(asha.UserId), QStringList{joined.data.value(QLatin1String("RoomId")).toString()});
        QVERIFY(rooms->roomsOf(ravi.UserId).isEmpty());
    }

    void joinOrCreateSharesARoomByName()
    {
        Client a = signedIn(asha);
        Client r = signedIn(ravi);
        const Call first = answer(a, QStringLiteral("JoinRoom"),
                                  joinOrCreate(QStringLiteral("ONLINE_CLASSIC_2_10"), QStringLiteral("T1"),
                                               options(2, 60, 60, {{"IsNewJoiner", "True"}})));
        QCOMPARE(first.method, QStringLiteral("OnRoomJoined"));
        const QString roomId = first.data.value(QLatin1String("RoomId")).toString();
        QVERIFY(!roomId.isEmpty());
        QCOMPARE(first.data.value(QLatin1String("LobbyId")).toString(), rooms->lobbyId(QStringLiteral("ONLINE_CLASSIC_2_10")));

        const Call second = answer(r, QStringLiteral("JoinRoom"),
                                   joinOrCreate(QStringLiteral("ONLINE_CLASSIC_2_10"), QStringLiteral("T1"),
                                                options(4, 0, 0, {{"IsNewJoiner", "False"}})));
        QCOMPARE(second.method, QStringLiteral("OnRoomJoined"));
        QCOMPARE(second.data.value(QLatin1String("RoomId")).toString(), roomId);

        // The creator's options stand; each member keeps its own properties.
        const RoomDirectory::Room *room = rooms->room(roomId);
        QCOMPARE(room->maxPlayers, 2);
        QCOMPARE(room->playerTtl, 60);
        QCOMPARE(room->customProperties.value(QStringLiteral("TableInfo")), QStringLiteral("{\"BetAmount\":10}"));
        QCOMPARE(room->member(asha.UserId)->properties.value(QStringLiteral("IsNewJoiner")), QStringLiteral("True"));
        QCOMPARE(room->member(ravi.UserId)->properties.value(QStringLiteral("IsNewJoiner")), QStringLiteral("False"));

        // Full now: a third is turned away; an empty name makes a fresh room.
        Client m = signedIn(meera);
        const Call third = answer(m, QStringLiteral("JoinRoom"),
                                  joinOrCreate(QStringLiteral("ONLINE_CLASSIC_2_10"), QStringLiteral("T1")));
        QCOMPARE(third.method, QStringLiteral("OnRoomJoinFailed"));
        QCOMPARE(third.data.value(QLatin1String("Msg")).toString(), QStringLiteral("The room is full"));
        const Call fresh = answer(m, QStringLiteral("JoinRoom"), joinOrCreate(QStringLiteral("ONLINE_CLASSIC_2_10"), QString()));
        QCOMPARE(fresh.method, QStringLiteral("OnRoomJoined"));
        QVERIFY(fresh.data.value(QLatin1String("RoomId")).toString() != roomId);
        QCOMPARE(rooms->room(fresh.data.value(QLatin1String("RoomId")).toString())->name.size(), 36);
    }

    void randomJoin_data()
    {
        QTest::addColumn<QString>("lobby");
        QTest::addColumn<QString>("plugin");
        QTest::addColumn<bool>("isPublic");
        QTest::addColumn<int>("seats");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("found");
        QTest::newRow("an open public room with a seat") << "L" << "LudoPlugin" << true << 4 << false << true;
        QTest::newRow("a private room") << "L" << "LudoPlugin" << false << 4 << false << false;
        QTest::newRow("another plugin") << "L" << "LudoPluginTimer" << true << 4 << false << false;
        QTest::newRow("no free seat") << "L" << "LudoPlugin" << true << 1 << false << false;
        QTest::newRow("closed room") << "L" << "LudoPlugin" << true << 4 << true << false;
        QTest::newRow("another lobby") << "M" << "LudoPlugin" << true << 4 << false << false;
    }
    void randomJoin()
    {
        QFETCH(QString, lobby);
        QFETCH(QString, plugin);
        QFETCH(bool, isPublic);
        QFETCH(int, seats);
        QFETCH(bool, closed);
        QFETCH(bool, found);
        Client r = signedIn(ravi);
        const QJsonObject random{{"lobby", "L"}, {"roomName", ""},   {"Plugin", "LudoPlugin"}, {"IsPublicRoom", "True"},
                                 {"roomOptions", "{}"}, {"Method", "2"}};
        // With no room at all a random join fails, so that the client can create one.
        const Call none = answer(r, QStringLiteral("JoinRoom"), random);
        QCOMPARE(none.method, QStringLiteral("OnRoomJoinFailed"));
        QCOMPARE(none.data.value(QLatin1String("Msg")).toString(), QStringLiteral("No open room with a free seat in this lobby"));

        Client a = signedIn(asha);
        const Call made = answer(a, QStringLiteral("JoinRoom"),
                                 joinOrCreate(lobby, QStringLiteral("room"), options(seats), plugin, isPublic));
        QCOMPARE(made.method, QStringLiteral("OnRoomJoined"));
        const QString roomId = made.data.value(QLatin1String("RoomId")).toString();
        if (closed)
            QVERIFY(rooms->setOpen(roomId, false));

        const Call got = answer(r, QStringLiteral("JoinRoom"), random);
        QCOMPARE(got.method, found ? QStringLiteral("OnRoomJoined") : QStringLiteral("OnRoomJoinFailed"));
        if (found)
            QCOMPARE(got.data.value(QLatin1String("RoomId")).toString(), roomId);
        QCOMPARE(rooms->room(roomId)->members.size(), size_t(found ? 2 : 1));
    }

    void joinKnownRoom()
    {
        Client a = signedIn(asha);
        Client r = signedIn(ravi);
        const Call made = answer(a, QStringLiteral("JoinRoom"),
                                 joinOrCreate(QStringLiteral("PRIVATE"), QStringLiteral("4711"), options(4), "LudoPlugin", false));
        const QString lobbyId = made.data.value(QLatin1String("LobbyId")).toString();
        const QString roomId = made.data.value(QLatin1String("RoomId")).toString();

        const auto byIds = [](const QString &lobby, const QString &room, const QString &lobbyName, const QString &roomName) {
            return QJsonObject{{"lobby", lobbyName}, {"roomName", roomName}, {"LobbyId", lobby}, {"RoomId", room},
                               {"Plugin", "LudoPlugin"}, {"roomOptions", "{}"}, {"Method", "3"}};
        };
        // By the code typed: lobby and room name, no ids.
        const Call byCode = answer(r, QStringLiteral("JoinRoom"), byIds({}, {}, QStringLiteral("PRIVATE"), QStringLiteral("4711")));
        QCOMPARE(byCode.method, QStringLiteral("OnRoomJoined"));
        QCOMPARE(byCode.data.value(QLatin1String("RoomId")).toString(), roomId);

        Client m = signedIn(meera);
        const std::pair<QJsonObject, QString> refusals[] = {
            {byIds(lobbyId, QStringLiteral("no-such-room"), {}, {}), QStringLiteral("Room not found")},
            {byIds(rooms->lobbyId(QStringLiteral("OTHER")), roomId, {}, {}), QStringLiteral("Room not found")},
            {byIds({}, {}, QStringLiteral("PRIVATE"), QStringLiteral("9999")), QStringLiteral("Room not found")},
            {byIds({}, {}, {}, {}), QStringLiteral("Name the room to join")},
        };
        for (const auto &[request, why] : refusals) {
            const Call refused = answer(m, QStringLiteral("JoinRoom"), request);
            QCOMPARE(refused.method, QStringLiteral("OnRoomJoinFailed"));
            QCOMPARE(refused.data.value(QLatin1String("Msg")).toString(), why);
        }
        const Call byId = answer(m, QStringLiteral("JoinRoom"), byIds(lobbyId, roomId, {}, {}));
        QCOMPARE(byId.method, QStringLiteral("OnRoomJoined"));
        QCOMPARE(rooms->room(roomId)->members.size(), size_t(3));
    }

    // A member whose connection is gone keeps the seat for PlayerTtl seconds.
    void rejoinWithinPlayerTtl()
    {
        Client a = signedIn(asha);
        const Call made = answer(a, QStringLiteral("JoinRoom"),
                                 joinOrCreate(QStringLiteral("L"), QStringLiteral("R"), options(4, 10, 0)));
        const QJsonObject rejoin{{"LobbyId", made.data.value(QLatin1String("LobbyId"))},
                                 {"RoomId", made.data.value(QLatin1String("RoomId"))},
                                 {"Method", "4"}};
        const QString roomId = made.data.value(QLatin1String("RoomId")).toString();

        connections->abort(a.token);
        QVERIFY(!rooms->room(roomId)->members.front().active());
        clock->advance(9);
        Client back = signedIn(asha);
        const Call again = answer(back, QStringLiteral("ReJoinRoom"), rejoin);
        QCOMPARE(again.method, QStringLiteral("OnRoomJoined"));
        QCOMPARE(again.data.value(QLatin1String("RoomId")).toString(), roomId);
        QVERIFY(rooms->isActiveMember(roomId, asha.UserId, back.id));

        connections->abort(back.token);
        clock->advance(10.1);
        Client late = signedIn(asha);
        const Call tooLate = answer(late, QStringLiteral("ReJoinRoom"), rejoin);
        QCOMPARE(tooLate.method, QStringLiteral("OnRoomJoinFailed"));
        QCOMPARE(rooms->room(roomId), nullptr); // the last seat went, and EmptyRoomTtl is 0

        Client r = signedIn(ravi);
        const Call made2 = answer(r, QStringLiteral("JoinRoom"), joinOrCreate(QStringLiteral("L"), QStringLiteral("S")));
        const Call stranger = answer(late, QStringLiteral("ReJoinRoom"),
                                     {{"LobbyId", made2.data.value(QLatin1String("LobbyId"))},
                                      {"RoomId", made2.data.value(QLatin1String("RoomId"))}});
        QCOMPARE(stranger.method, QStringLiteral("OnRoomJoinFailed"));
        QCOMPARE(stranger.data.value(QLatin1String("Msg")).toString(), QStringLiteral("You are not a member of this room"));
    }

    void emptyRoomWaitsEmptyRoomTtl()
    {
        Client a = signedIn(asha);
        const Call made = answer(a, QStringLiteral("JoinRoom"),
                                 joinOrCreate(QStringLiteral("L"), QStringLiteral("R"), options(4, 0, 5)));
        const QString roomId = made.data.value(QLatin1String("RoomId")).toString();
        const Call left = answer(a, QStringLiteral("LeaveRoom"),
                                 {{"LobbyId", made.data.value(QLatin1String("LobbyId"))}, {"RoomId", roomId},
                                  {"PlayerInfo", "{\"profile\":\"{}\"}"}});
        QCOMPARE(left.method, QStringLiteral("OnLeaveRoom"));
        QCOMPARE(left.data.value(QLatin1String("RoomId")).toString(), roomId);
        QCOMPARE(left.data.value(QLatin1String("Msg")).toString(), QStringLiteral("Left"));
        QVERIFY(rooms->roomsOf(asha.UserId).isEmpty());

        clock->advance(4.9);
        QVERIFY(rooms->room(roomId));
        // Someone coming back in time keeps it.
        QCOMPARE(answer(a, QStringLiteral("JoinRoom"), joinOrCreate(QStringLiteral("L"), QStringLiteral("R"))).method,
                 QStringLiteral("OnRoomJoined"));
        clock->advance(10);
        QVERIFY(rooms->room(roomId));
        answer(a, QStringLiteral("LeaveRoom"), {{"RoomId", roomId}});
        clock->advance(5.1);
        QCOMPARE(rooms->room(roomId), nullptr);

        // Leaving a room one is not in is still answered.
        const Call again = answer(a, QStringLiteral("LeaveRoom"), {{"RoomId", roomId}});
        QCOMPARE(again.method, QStringLiteral("OnLeaveRoom"));
        QCOMPARE(again.data.value(QLatin1String("Msg")).toString(), QStringLiteral("Not a member of this room"));
    }

    void switchRoom()
    {
        Client a = signedIn(asha);
        Client r = signedIn(ravi);
        const Call roomA = answer(a, QStringLiteral("JoinRoom"), joinOrCreate(QStringLiteral("L"), QStringLiteral("A")));
        const Call roomB = answer(r, QStringLiteral("JoinRoom"), joinOrCreate(QStringLiteral("L"), QStringLiteral("B")));
        const Call roomC = answer(r, QStringLiteral("JoinRoom"),
                                  joinOrCreate(QStringLiteral("L"), QStringLiteral("C"), options(1)));
        const auto switchTo = [](const Call &room) {
            return QJsonObject{{"LobbyId", room.data.value(QLatin1String("LobbyId"))},
                               {"RoomId", room.data.value(QLatin1String("RoomId"))},
                               {"Method", "5"}};
        };
        const Call moved = answer(a, QStringLiteral("JoinRoom"), switchTo(roomB));
        QCOMPARE(moved.method, QStringLiteral("OnSwitchRoom"));
        QCOMPARE(moved.data.value(QLatin1String("RoomId")), roomB.data.value(QLatin1String("RoomId")));
        QCOMPARE(rooms->roomsOf(asha.UserId), QStringList{roomB.data.value(QLatin1String("RoomId")).toString()});

        // A refused switch changes nothing and names no room.
        const Call refused = answer(a, QStringLiteral("JoinRoom"), switchTo(roomC));
        QCOMPARE(refused.method, QStringLiteral("OnSwitchRoom"));
        QCOMPARE(refused.data.value(QLatin1String("Msg")).toString(), QStringLiteral("The room is full"));
        QVERIFY(refused.data.value(QLatin1String("RoomId")).toString().isEmpty());
        QCOMPARE(rooms->roomsOf(asha.UserId), QStringList{roomB.data.value(QLatin1String("RoomId")).toString()});
        QVERIFY(rooms->room(roomA.data.value(QLatin1String("RoomId")).toString()) == nullptr);
    }

    void refusesBadJoinRequests_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("why");
        QTest::newRow("unknown method") << "Method" << "9" << "Unknown join method";
        QTest::newRow("method that is no number") << "Method" << "one" << "Unknown join method";
        QTest::newRow("options that are no JSON") << "roomOptions" << "{MaxPlayers:" << "roomOptions is not a JSON object";
        QTest::newRow("flag that is no flag") << "IsPublicRoom" << "maybe" << "IsPublicRoom must be True or False";
    }
    void refusesBadJoinRequests()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, why);
        Client a = signedIn(asha);
        QJsonObject request = joinOrCreate(QStringLiteral("L"), QStringLiteral("R"));
        request.insert(key, value);
        const Call refused = answer(a, QStringLiteral("JoinRoom"), request);
        QCOMPARE(refused.method, QStringLiteral("OnRoomJoinFailed"));
        QCOMPARE(refused.data.value(QLatin1String("Msg")).toString(), why);
        QCOMPARE(rooms->roomCount(), 0);
    }

    void roomOperationsNeedAUser()
    {
        Client c = connect();
        const Call join = answer(c, QStringLiteral("JoinRoom"), joinOrCreate(QStringLiteral("L"), QStringLiteral("R")));
        QCOMPARE(join.method, QStringLiteral("OnRoomJoinFailed"));
        QCOMPARE(join.data.value(QLatin1String("Msg")).toString(), QStringLiteral("Connect the user first"));
        QCOMPARE(answer(c, QStringLiteral("LeaveRoom"), {{"RoomId", "x"}}).method, QStringLiteral("OnLeaveRoom"));
        QCOMPARE(rooms->roomCount(), 0);
    }

    void broadcastReachesMembersOnly()
    {
        Client a = signedIn(asha);
        Client r = signedIn(ravi);
        Client m = signedIn(meera);
        const Call room = answer(a, QStringLiteral("JoinRoom"), joinOrCreate(QStringLiteral("L"), QStringLiteral("R")));
        answer(r, QStringLiteral("JoinRoom"), joinOrCreate(QStringLiteral("L"), QStringLiteral("R")));
        const QString roomId = room.data.value(QLatin1String("RoomId")).toString();
        const auto chat = [&roomId](const QString &from, const QString &key = QStringLiteral("UserId")) {
            return QJsonObject{{"RoomId", roomId}, {"LobbyId", ""}, {"Method", "ChatMessage"},
                               {"Data", QJsonObject{{key, from}, {"Message", "hi"}}}};
        };
        invoke(a, QStringLiteral("PublicBroadcast"), chat(asha.UserId));
        QCOMPARE(countOf(a, QStringLiteral("OnPublicBroadcast")), 1); // the sender sees it come back
        QCOMPARE(countOf(r, QStringLiteral("OnPublicBroadcast")), 1);
        QCOMPARE(countOf(m, QStringLiteral("OnPublicBroadcast")), 0);
        const Call got = r.calls.last();
        QCOMPARE(got.data.value(QLatin1String("Method")).toString(), QStringLiteral("ChatMessage"));
        QCOMPARE(got.data.value(QLatin1String("LobbyId")).toString(), rooms->lobbyId(QStringLiteral("L")));
        QCOMPARE(got.data.value(QLatin1String("Data")).toObject().value(QLatin1String("Message")).toString(), QStringLiteral("hi"));

        invoke(m, QStringLiteral("PublicBroadcast"), chat(meera.UserId));       // not a member
        invoke(a, QStringLiteral("PublicBroadcast"), chat(ravi.UserId));        // speaks for Ravi
        invoke(a, QStringLiteral("PublicBroadcast"), chat(ravi.UserId, QStringLiteral("FromUserId")));
        QJsonObject elsewhere = chat(asha.UserId);
        elsewhere.insert(QStringLiteral("LobbyId"), rooms->lobbyId(QStringLiteral("OTHER")));
        invoke(a, QStringLiteral("PublicBroadcast"), elsewhere);
        QCOMPARE(countOf(a, QStringLiteral("OnPublicBroadcast")), 1);
        QCOMPARE(countOf(r, QStringLiteral("OnPublicBroadcast")), 1);
        QCOMPARE(countOf(m, QStringLiteral("OnPublicBroadcast")), 0);
        QCOMPARE(a.results.size(), 6); // every invocation settled
    }

    void envelopesGoToTheirHandler()
    {
        Client a = signedIn(asha);
        QList<std::tuple<QString, QString, bool, BaseDataModel>> seen;
        const auto record = [&seen](const EnvelopeContext &context, const BaseDataModel &envelope) {
            seen.append({context.connectionId, context.userId, context.global, envelope});
            BaseDataModel answer = envelope;
            answer.Status = true;
            answer.Message = QStringLiteral("done");
            context.global ? context.hub.respondGlobal(context.connectionId, answer)
                           : context.hub.respond(context.connectionId, answer);
        };
        hub->handlers().set(RequestType::RPC, record);
        hub->handlers().set(RequestType::GLOBAL, record);
        hub->handlers().set(RequestType::EVENT, record);

        const QJsonObject rpc{{"Type", "RPC"}, {"Method", "getusercoinbalanceguid"}, {"Data", QJsonObject{{"x", 1}}},
                              {"ActionCode", 42}, {"Status", false}};
        const Call answered = answer(a, QStringLiteral("OnRequestEvent"), rpc);
        QCOMPARE(seen.size(), 1);
        QCOMPARE(std::get<0>(seen[0]), a.id);
        QCOMPARE(std::get<1>(seen[0]), asha.UserId);
        QCOMPARE(std::get<2>(seen[0]), false);
        QCOMPARE(std::get<3>(seen[0]).Method, QStringLiteral("getusercoinbalanceguid"));
        QCOMPARE(std::get<3>(seen[0]).ActionCode, 42);
        QCOMPARE(std::get<3>(seen[0]).Data.toObject().value(QLatin1String("x")).toInt(), 1);
        QCOMPARE(answered.method, QStringLiteral("EventResponse"));
        QCOMPARE(answered.data.value(QLatin1String("Message")).toString(), QStringLiteral("done"));
        QCOMPARE(answered.data.value(QLatin1String("Type")).toString(), QStringLiteral("RPC"));

        const Call global = answer(a, QStringLiteral("OnGlobalEvent"),
                                   {{"Type", 3}, {"Method", "200"}, {"RoomId", "r"}, {"LobbyId", "l"}});
        QCOMPARE(std::get<2>(seen.last()), true);
        QCOMPARE(std::get<3>(seen.last()).Type, RequestType::GLOBAL);
        QCOMPARE(global.method, QStringLiteral("GlobalEventResponse"));

        // Table events only from a member of the room they name.
        invoke(a, QStringLiteral("OnRequestEvent"), {{"Type", "EVENT"}, {"Method", "1"}, {"RoomId", "not-hers"}});
        QCOMPARE(seen.size(), 2);
        const Call room = answer(a, QStringLiteral("JoinRoom"), joinOrCreate(QStringLiteral("L"), QStringLiteral("R")));
        answer(a, QStringLiteral("OnRequestEvent"), {{"Type", "EVENT"}, {"Method", "1"}, {"RoomId", room.data.value("RoomId")}});
        QCOMPARE(seen.size(), 3);

        // Nobody handles it: an RPC is told so, with its name and action code; a table event is dropped.
        hub->handlers().remove(RequestType::RPC);
        hub->handlers().remove(RequestType::EVENT);
        const Call unhandled = answer(a, QStringLiteral("OnRequestEvent"), rpc);
        QCOMPARE(unhandled.method, QStringLiteral("EventResponse"));
        QCOMPARE(unhandled.data.value(QLatin1String("Status")).toBool(), false);
        QCOMPARE(unhandled.data.value(QLatin1String("Method")).toString(), QStringLiteral("getusercoinbalanceguid"));
        QCOMPARE(unhandled.data.value(QLatin1String("ActionCode")).toInt(), 42);
        const qsizetype before = a.calls.size();
        invoke(a, QStringLiteral("OnRequestEvent"), {{"Type", "EVENT"}, {"Method", "1"}, {"RoomId", room.data.value("RoomId")}});
        collect(a);
        QCOMPARE(a.calls.size(), before);
    }

    void badInputKeepsTheConnection_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QString>("error"); // empty: dropped without a result
        const auto frame = [](const QString &method, const QJsonArray &args) {
            return QJsonDocument(QJsonObject{{"H", "event"}, {"M", method}, {"A", args}, {"I", "9"}}).toJson(QJsonDocument::Compact);
        };
        const QString wrongKey = *Encrypt::ToEncrypt(QStringLiteral("{}"), QStringLiteral("another key of 32 bytes, really!"), Iv);
        const QString notJson = *Encrypt::ToEncrypt(QStringLiteral("not json"), Key, Iv);
        QTest::newRow("frame that is no JSON") << QByteArray("{\"H\":") << "";
        QTest::newRow("another hub") << QByteArray("{\"H\":\"chat\",\"M\":\"ConnectUser\",\"A\":[\"x\"],\"I\":\"9\"}") << "Hub could not be resolved";
        QTest::newRow("unknown method") << frame("DropTables", {"x"}) << "method could not be resolved";
        QTest::newRow("two arguments") << frame("ConnectUser", {"x", "y"}) << "takes one argument";
        QTest::newRow("argument that is no text") << frame("ConnectUser", {42}) << "takes one argument";
        QTest::newRow("not Base64") << frame("ConnectUser", {"***"}) << "could not be decrypted";
        QTest::newRow("another key") << frame("JoinRoom", {wrongKey}) << "could not be decrypted";
        QTest::newRow("plain text that is no JSON") << frame("OnRequestEvent", {notJson}) << "not a JSON object";
        // An id makes a pending invocation on the client's side: whatever else is wrong, it is answered.
        const auto raw = [](const char *h, const char *m, const char *args) -> QByteArray {
            return QByteArray("{\"H\":") + h + ",\"M\":" + m + ",\"A\":" + args + ",\"I\":\"9\"}";
        };
        for (const char *bad : {"1", "null", "[\"event\"]", "{\"a\":1}", "true", "\"\""}) {
            QTest::addRow("hub %s", bad) << raw(bad, "\"ConnectUser\"", "[\"x\"]") << "names no hub";
            QTest::addRow("method %s", bad) << raw("\"event\"", bad, "[\"x\"]") << "names no method";
        }
        for (const char *bad : {"1", "{\"a\":1}", "true", "\"x\""})
            QTest::addRow("arguments %s", bad) << raw("\"event\"", "\"ConnectUser\"", bad) << "arguments are not a list";
        // Broadcasts are refused on their size before they are decrypted.
        const QString big = *Encrypt::ToEncrypt(QString(EventHub::DefaultMaxBroadcastBytes + 1024, QLatin1Char('x')), Key, Iv);
        QTest::newRow("broadcast over the limit") << frame("PublicBroadcast", {big}) << "at most";
    }
    void badInputKeepsTheConnection()
    {
        QFETCH(QByteArray, frame);
        QFETCH(QString, error);
        Client c = connect();
        sendFrame(c, frame);
        collect(c);
        QVERIFY(c.calls.isEmpty());
        if (error.isEmpty()) {
            QVERIFY(c.results.isEmpty());
        } else {
            QCOMPARE(c.results.size(), 1);
            const QJsonObject result = objectOf(c.results[0]);
            QCOMPARE(result.value(QLatin1String("I")).toString(), QStringLiteral("9"));
            QVERIFY2(result.value(QLatin1String("E")).toString().contains(error), c.results[0].constData());
        }
        QVERIFY(connections->hasTransport(c.id));
        QCOMPARE(answer(c, QStringLiteral("ConnectUser"), actor(asha)).method, QStringLiteral("OnConnectUser"));
    }

    void forgottenConnectionLeavesItsSeats()
    {
        Client a = signedIn(asha);
        const Call room = answer(a, QStringLiteral("JoinRoom"), joinOrCreate(QStringLiteral("L"), QStringLiteral("R")));
        QCOMPARE(hub->connectionsOf(asha.UserId), QStringList{a.id});
        a.transport->drop();
        clock->advance(30.1); // DisconnectTimeout
        QVERIFY(hub->userOf(a.id).isEmpty());
        QVERIFY(hub->connectionsOf(asha.UserId).isEmpty());
        QCOMPARE(rooms->room(room.data.value(QLatin1String("RoomId")).toString()), nullptr); // PlayerTtl 0
    }
};

QTEST_GUILESS_MAIN(TestServerHub)
#include "tst_server_hub.moc"
