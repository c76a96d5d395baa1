/*
 * Drives the event hub in-process, with fake transports in place of sockets and a manual clock in
 * place of real time. init builds a fresh database, user store, connection manager, room directory
 * and hub for each test row, and cleanup takes them down in reverse. A test signs clients in,
 * sends encrypted invocations through invoke or answer, and reads the replies with collect, which
 * sorts the transport's frames into results and decrypted calls. Many tests then also look into
 * the room directory directly, to check that its state agrees with what the clients were told.
 */
#include "hub/ConnectionManager.h"
#include "hub/EventHub.h"
#include "hub/RoomDirectory.h"
#include "store/Database.h"
#include "store/UserStore.h"
#include "support/FakeTransport.h"

#include "platform/cipher/Encrypt.h"
#include "platform/Scheduler.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using ludo::Encrypt;
using ludo::Scheduler;
using namespace ludo::server;
using namespace ludo;

namespace {

// Key and Iv are given to the hub in init and used by encrypted and collect, so the tests and the
// hub can read each other's arguments.
const QString Key = QStringLiteral("0123456789abcdef0123456789abcdef");
const QByteArray Iv = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");

// Serialises compactly and encrypts, which gives the form in which the hub expects the single
// argument of a client's invocation.
QString encrypted(const QJsonObject &payload)
{
    return *Encrypt::ToEncrypt(QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact)), Key, Iv);
}

// A default-constructed Call, with an empty method, is what answer returns when an invocation did
// not produce exactly one call.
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
    // A QPointer turns null when the transport object is destroyed, so a Client never keeps a
    // stale address.
    QPointer<FakeTransport> transport;
    qsizetype read = 0; // frames looked at so far
    // The id of the next invocation, counted per client from 0; invoke sends it as text.
    int invocations = 0;
    QList<Call> calls;  // every client-method call, decrypted
    // Result frames are kept as raw bytes so that a test can compare the exact text, for example
    // {"I":"0"}.
    QByteArrayList results;
};

QJsonObject joinOrCreate(const QString &lobby, const QString &room, const QJsonObject &options = {},
                         const QString &plugin = QStringLiteral("LudoPlugin"), bool isPublic = true)
{
    // Flags and the method number travel as text, and the options are JSON text inside the outer
    // JSON. Method 1 joins the room of that name or creates it if there is none.
    return {{"lobby", lobby},
            {"roomName", room},
            {"Plugin", plugin},
            {"IsPublicRoom", isPublic ? "True" : "False"},
            {"roomOptions", QString::fromUtf8(QJsonDocument(options).toJson(QJsonDocument::Compact))},
            {"Method", "1"}};
}

QJsonObject options(int maxPlayers, int playerTtl = 0, int emptyRoomTtl = 0, const QJsonObject &player = {})
{
    // The two Ttl values are in seconds and default to 0, which means that a seat or an empty room
    // is not kept. TableInfo is itself JSON text, and the hub is expected to store it unchanged.
    return {{"MaxPlayers", maxPlayers},
            {"PlayerTtl", playerTtl},
            {"EmptyRoomTtl", emptyRoomTtl},
            {"CustomRoomProperties", QJsonObject{{"TableInfo", "{\"BetAmount\":10}"}}},
            {"PlayerProperties", player}};
}

} // namespace

// The fixture is rebuilt around every row, so no test sees rooms, users or connections left by
// another. The raw pointers are owned here and released in cleanup.
class TestServerHub : public QObject
{
    Q_OBJECT

    Scheduler *clock = nullptr;
    QTemporaryDir *dir = nullptr;
    // Has to be closed before dir is deleted, because the database files lie in that directory.
    std::unique_ptr<Database> db;
    UserStore *store = nullptr;
    ConnectionManager *connections = nullptr;
    RoomDirectory *rooms = nullptr;
    EventHub *hub = nullptr;
    // New accounts are made for each row, so their ids and tokens are not known while the _data
    // functions run.
    UserStore::Credentials asha, ravi, meera;

    // Gives a connection with a transport attached but no user yet. Tests of refusals before
    // sign-in use it directly; the others go through signedIn.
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
        // Starts at c.read, so each frame is looked at once and repeated calls are harmless. A
        // failed check in this helper marks the test as failed but returns only from collect, not
        // from the test function that called it.
        for (; c.read < c.transport->sent.size(); ++c.read) {
            const QJsonObject frame = objectOf(c.transport->sent[c.read]);
            if (frame.contains(QLatin1String("I"))) {
                c.results << c.transport->sent[c.read];
                continue;
            }
            // One frame may hold several calls, and each becomes its own entry in c.calls.
            for (const QJsonValue &m : frame.value(QLatin1String("M")).toArray()) {
                const QJsonObject call = m.toObject();
                // The client names the hub "event" in its frames, while the hub's own calls spell
                // it "Event".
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

    // Passes the bytes on as they are, so that tests can also send frames which invoke would never
    // build.
    void sendFrame(Client &c, const QByteArray &frame) { c.transport->deliver(frame); }

    // Does not read the replies: the caller has to use collect or countOf before looking at
    // c.calls or c.results.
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
        // Only calls count here, not result frames. Calls that arrived earlier but were not yet
        // collected would be counted too, so a client that has received broadcasts should be read
        // with collect or countOf before its next answer.
        const qsizetype before = c.calls.size();
        invoke(c, method, payload);
        collect(c);
        // Returns an empty Call rather than failing, since a function with a return value cannot
        // use QVERIFY. The caller's comparison of the method name then fails, and the warning says
        // why.
        if (c.calls.size() != before + 1) {
            qWarning("%s produced %d calls", qPrintable(method), int(c.calls.size() - before));
            return {};
        }
        return c.calls.last();
    }

    QJsonObject actor(const UserStore::Credentials &who, const QString &token = {})
    {
        // A null token means the user's own, while an empty but non-null one is sent as it is. The
        // "no token" row depends on this difference and therefore passes QStringLiteral("").
        return {{"UserId", who.UserId}, {"IpAddress", ""}, {"Lat", 0}, {"Long", 0}, {"DeviceId", "test"},
                {"UserToken", token.isNull() ? who.UserToken : token}};
    }

    Client signedIn(const UserStore::Credentials &who)
    {
        // A failed sign-in only prints a warning and the client is returned all the same, so the
        // later steps of the test fail on their own checks.
        Client c = connect();
        const Call a = answer(c, QStringLiteral("ConnectUser"), actor(who));
        if (a.method != QLatin1String("OnConnectUser"))
            qWarning("sign-in failed: %s", qPrintable(a.method));
        return c;
    }

    int countOf(Client &c, const QString &method)
    {
        // Collects first and then counts over the whole life of the client, not since the last
        // look. A count that stays at 1 after further calls therefore means that nothing new came.
        collect(c);
        return int(std::count_if(c.calls.cbegin(), c.calls.cend(), [&](const Call &x) { return x.method == method; }));
    }

private Q_SLOTS:
    void init()
    {
        // With the manual driver, time moves only when a test calls advance, so the timeouts below
        // are tested without waiting.
        clock = new Scheduler(Scheduler::Driver::Manual);
        dir = new QTemporaryDir;
        QString error;
        db = Database::open(dir->path(), &error);
        // The message filled in by open() is printed if the database could not be opened.
        QVERIFY2(db, qPrintable(error));
        store = new UserStore(*db);
        asha = *store->createUser(QStringLiteral("Asha"));
        ravi = *store->createUser(QStringLiteral("Ravi"));
        meera = *store->createUser(QStringLiteral("Meera"));
        // The empty braces take the default settings, including the DisconnectTimeout on which
        // forgottenConnectionLeavesItsSeats relies.
        connections = new ConnectionManager(*clock, {});
        rooms = new RoomDirectory(*clock);
        // The hub is built last because it is handed the connections, the store and the rooms,
        // which must exist before it and outlive it.
        hub = new EventHub(*connections, *store, *rooms, {Key, Iv});
    }
    void cleanup()
    {
        // Reverse order of init: the hub goes before the objects it was given, the store before
        // the database, and the clock last, since both the rooms and the connections were built on
        // it.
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
        // Uses Asha's valid token with an id that nobody has, so the id alone is the reason for
        // the refusal.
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
        // Indexed by the token column. The altered token keeps its length and has only its last
        // two characters replaced by AA.
        const QString tokens[] = {asha.UserToken, ravi.UserToken, QStringLiteral(""), asha.UserToken.chopped(2) + "AA"};
        Client c = connect();
        const Call a = answer(c, QStringLiteral("ConnectUser"), actor(claim, tokens[token]));
        QCOMPARE(a.method, expected);
        // A refused sign-in still settles its invocation with a plain result. The refusal itself
        // comes as the OnConnectUserFailed call, not as an error in the result.
        QCOMPARE(c.results.size(), 1);
        QCOMPARE(c.results[0], QByteArray("{\"I\":\"0\"}"));
        const bool ok = expected == QLatin1String("OnConnectUser");
        QCOMPARE(hub->userOf(c.id), ok ? asha.UserId : QString());
        // The reply names a lobby exactly when the sign-in succeeded, while a message text is
        // present in both cases.
        QCOMPARE(a.data.value(QLatin1String("LobbyId")).toString().isEmpty(), !ok);
        QVERIFY(!a.data.value(QLatin1String("Msg")).toString().isEmpty());
    }

    // Once proven, a connection stays that user: another sign-in on it is refused.
    void connectionStaysItsUser()
    {
        Client c = signedIn(asha);
        QCOMPARE(answer(c, QStringLiteral("ConnectUser"), actor(ravi)).method, QStringLiteral("OnConnectUserFailed"));
        // Repeating the sign-in as the same user is accepted; only a change of user on a proven
        // connection is refused.
        QCOMPARE(answer(c, QStringLiteral("ConnectUser"), actor(asha)).method, QStringLiteral("OnConnectUser"));
        QCOMPARE(hub->userOf(c.id), asha.UserId);
        const Call joined = answer(c, QStringLiteral("JoinRoom"), joinOrCreate(QStringLiteral("L"), QStringLiteral("R")));
        // The seat belongs to Asha, which shows that the refused attempt as Ravi left no trace in
        // later calls.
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
        // The directory works out the same id from the lobby's name as the reply carries.
        QCOMPARE(first.data.value(QLatin1String("LobbyId")).toString(), rooms->lobbyId(QStringLiteral("ONLINE_CLASSIC_2_10")));

        // Ravi asks for 4 seats and no waiting times, unlike the creator's 2 seats and 60 seconds,
        // so the checks below can tell whose options were kept.
        const Call second = answer(r, QStringLiteral("JoinRoom"),
                                   joinOrCreate(QStringLiteral("ONLINE_CLASSIC_2_10"), QStringLiteral("T1"),
                                                options(4, 0, 0, {{"IsNewJoiner", "False"}})));
        QCOMPARE(second.method, QStringLiteral("OnRoomJoined"));
        QCOMPARE(second.data.value(QLatin1String("RoomId")).toString(), roomId);

        // The creator's options stand, with the table record the lobby reads.
        const RoomDirectory::Room *room = rooms->room(roomId);
        QCOMPARE(room->maxPlayers, 2);
        QCOMPARE(room->playerTtl, 60);
        QCOMPARE(room->tableInfo, QStringLiteral("{\"BetAmount\":10}"));
        // Both seats of the two are now taken, which is what the third join needs in order to be
        // refused.
        QCOMPARE(room->members.size(), size_t(2));

        // Full now: a third is turned away; an empty name makes a fresh room.
        Client m = signedIn(meera);
        // Meera names the existing room, so she is turned away instead of being given a new room
        // under the same name.
        const Call third = answer(m, QStringLiteral("JoinRoom"),
                                  joinOrCreate(QStringLiteral("ONLINE_CLASSIC_2_10"), QStringLiteral("T1")));
        QCOMPARE(third.method, QStringLiteral("OnRoomJoinFailed"));
        QCOMPARE(third.data.value(QLatin1String("Msg")).toString(), QStringLiteral("The room is full"));
        const Call fresh = answer(m, QStringLiteral("JoinRoom"), joinOrCreate(QStringLiteral("ONLINE_CLASSIC_2_10"), QString()));
        QCOMPARE(fresh.method, QStringLiteral("OnRoomJoined"));
        QVERIFY(fresh.data.value(QLatin1String("RoomId")).toString() != roomId);
        // The room was asked for without a name, so the directory gave it one of its own, 36
        // characters long.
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
        // This row is the match; each row after it changes one property of the room, so a failure
        // points at the filter that is at fault.
        QTest::newRow("an open public room with a seat") << "L" << "LudoPlugin" << true << 4 << false << true;
        QTest::newRow("a private room") << "L" << "LudoPlugin" << false << 4 << false << false;
        QTest::newRow("another plugin") << "L" << "LudoPluginTimer" << true << 4 << false << false;
        // The creator takes the only seat, so the room is full as soon as it exists.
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
        // Method 2 is the random join. It always looks in lobby L for a public LudoPlugin room,
        // while the rows vary the room that Asha makes.
        const QJsonObject random{{"lobby", "L"}, {"roomName", ""},   {"Plugin", "LudoPlugin"}, {"IsPublicRoom", "True"},
                                 {"roomOptions", "{}"}, {"Method", "2"}};
        // With no room at all a random join fails, so that the client can create one.
        const Call none = answer(r, QStringLiteral("JoinRoom"), random);
        // Unlike method 1, a random join does not create a room when it finds none.
        QCOMPARE(none.method, QStringLiteral("OnRoomJoinFailed"));
        QCOMPARE(none.data.value(QLatin1String("Msg")).toString(), QStringLiteral("No open room with a free seat in this lobby"));

        Client a = signedIn(asha);
        const Call made = answer(a, QStringLiteral("JoinRoom"),
                                 joinOrCreate(lobby, QStringLiteral("room"), options(seats), plugin, isPublic));
        QCOMPARE(made.method, QStringLiteral("OnRoomJoined"));
        const QString roomId = made.data.value(QLatin1String("RoomId")).toString();
        // Closed through the directory itself, after Asha has joined, so the room has free seats
        // and is refused only for being closed.
        if (closed)
            QVERIFY(rooms->setOpen(roomId, false));

        const Call got = answer(r, QStringLiteral("JoinRoom"), random);
        QCOMPARE(got.method, found ? QStringLiteral("OnRoomJoined") : QStringLiteral("OnRoomJoinFailed"));
        if (found)
            QCOMPARE(got.data.value(QLatin1String("RoomId")).toString(), roomId);
        // A failed search must leave the room as it was, with only its creator inside.
        QCOMPARE(rooms->room(roomId)->members.size(), size_t(found ? 2 : 1));
    }

    void joinKnownRoom()
    {
        Client a = signedIn(asha);
        Client r = signedIn(ravi);
        // The room is private, which hides it from a random join, but those who know its name or
        // id may still enter.
        const Call made = answer(a, QStringLiteral("JoinRoom"),
                                 joinOrCreate(QStringLiteral("PRIVATE"), QStringLiteral("4711"), options(4), "LudoPlugin", false));
        const QString lobbyId = made.data.value(QLatin1String("LobbyId")).toString();
        const QString roomId = made.data.value(QLatin1String("RoomId")).toString();

        // The first two parameters are ids and the last two are names, although the names of the
        // first two do not say so. Method 3 joins a known room and never creates one.
        const auto byIds = [](const QString &lobby, const QString &room, const QString &lobbyName, const QString &roomName) {
            return QJsonObject{{"lobby", lobbyName}, {"roomName", roomName}, {"LobbyId", lobby}, {"RoomId", room},
                               {"Plugin", "LudoPlugin"}, {"roomOptions", "{}"}, {"Method", "3"}};
        };
        // By the code typed: lobby and room name, no ids.
        const Call byCode = answer(r, QStringLiteral("JoinRoom"), byIds({}, {}, QStringLiteral("PRIVATE"), QStringLiteral("4711")));
        QCOMPARE(byCode.method, QStringLiteral("OnRoomJoined"));
        QCOMPARE(byCode.data.value(QLatin1String("RoomId")).toString(), roomId);

        Client m = signedIn(meera);
        // In order: an unknown room id, a real room id under the wrong lobby, an unknown name, and
        // nothing at all to go by. The second row shows that the lobby id is checked too, not just
        // the room id.
        const std::pair<QJsonObject, QString> refusals[] = {
            {byIds(lobbyId, QStringLiteral("no-such-room"), {}, {}), QStringLiteral("Room not found")},
            {byIds(rooms->lobbyId(QStringLiteral("OTHER")), roomId, {}, {}), QStringLiteral("Room not found")},
            {byIds({}, {}, QStringLiteral("PRIVATE"), QStringLiteral("9999")), QStringLiteral("Room not found")},
            {byIds({}, {}, {}, {}), QStringLiteral("Name the room to join")},
        };
        for (const auto &[request, why] : refusals) {
            // Meera stays signed in through all the refusals, and the join after the loop shows
            // that they do not count against her.
            const Call refused = answer(m, QStringLiteral("JoinRoom"), request);
            QCOMPARE(refused.method, QStringLiteral("OnRoomJoinFailed"));
            QCOMPARE(refused.data.value(QLatin1String("Msg")).toString(), why);
        }
        const Call byId = answer(m, QStringLiteral("JoinRoom"), byIds(lobbyId, roomId, {}, {}));
        QCOMPARE(byId.method, QStringLiteral("OnRoomJoined"));
        // Asha who made it, Ravi who came by code and Meera who came by ids.
        QCOMPARE(rooms->room(roomId)->members.size(), size_t(3));
    }

    // A member whose connection is gone keeps the seat for PlayerTtl seconds.
    void rejoinWithinPlayerTtl()
    {
        Client a = signedIn(asha);
        const Call made = answer(a, QStringLiteral("JoinRoom"),
                                 joinOrCreate(QStringLiteral("L"), QStringLiteral("R"), options(4, 10, 0)));
        // Built once and sent from each new connection, since the ids stay the same while the
        // connection changes.
        const QJsonObject rejoin{{"LobbyId", made.data.value(QLatin1String("LobbyId"))},
                                 {"RoomId", made.data.value(QLatin1String("RoomId"))},
                                 {"Method", "4"}};
        const QString roomId = made.data.value(QLatin1String("RoomId")).toString();

        // abort ends the connection at once, without waiting for DisconnectTimeout. The seat
        // remains but is no longer active, so the PlayerTtl of 10 seconds begins here.
        connections->abort(a.token);
        QVERIFY(!rooms->room(roomId)->members.front().active());
        // 9 seconds is still inside the 10 for which the seat is kept.
        clock->advance(9);
        Client back = signedIn(asha);
        const Call again = answer(back, QStringLiteral("ReJoinRoom"), rejoin);
        QCOMPARE(again.method, QStringLiteral("OnRoomJoined"));
        QCOMPARE(again.data.value(QLatin1String("RoomId")).toString(), roomId);
        // The seat is now tied to the new connection, not to the one that was aborted.
        QVERIFY(rooms->isActiveMember(roomId, asha.UserId, back.id));

        connections->abort(back.token);
        // 10.1 seconds is just past the PlayerTtl, so by the time Asha signs in again her seat has
        // been given up.
        clock->advance(10.1);
        Client late = signedIn(asha);
        const Call tooLate = answer(late, QStringLiteral("ReJoinRoom"), rejoin);
        QCOMPARE(tooLate.method, QStringLiteral("OnRoomJoinFailed"));
        QCOMPARE(rooms->room(roomId), nullptr); // the last seat went, and EmptyRoomTtl is 0

        // Ravi's room exists and has space, so the refusal that follows can only come from Asha
        // having no seat there. A rejoin never takes a new seat.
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
        // Four seats, no PlayerTtl and an EmptyRoomTtl of 5 seconds, so only the room waits here,
        // not the seat.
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

        // 4.9 seconds is just short of the 5, so the empty room must still be there.
        clock->advance(4.9);
        QVERIFY(rooms->room(roomId));
        // Someone coming back in time keeps it.
        QCOMPARE(answer(a, QStringLiteral("JoinRoom"), joinOrCreate(QStringLiteral("L"), QStringLiteral("R"))).method,
                 QStringLiteral("OnRoomJoined"));
        // 10 seconds is twice the EmptyRoomTtl: the removal that was pending from the first leave
        // must not strike once the room is occupied again.
        clock->advance(10);
        QVERIFY(rooms->room(roomId));
        // The lobby id is left out this time; the room id is enough for leaving.
        answer(a, QStringLiteral("LeaveRoom"), {{"RoomId", roomId}});
        // The wait begins anew with this second leave and runs out after 5 seconds, so at 5.1 the
        // room is gone.
        clock->advance(5.1);
        QCOMPARE(rooms->room(roomId), nullptr);

        // Leaving a room one is not in is still answered.
        const Call again = answer(a, QStringLiteral("LeaveRoom"), {{"RoomId", roomId}});
        // The same call name is used as for a real leave, so the client has to read Msg to tell
        // the two apart.
        QCOMPARE(again.method, QStringLiteral("OnLeaveRoom"));
        QCOMPARE(again.data.value(QLatin1String("Msg")).toString(), QStringLiteral("Not a member of this room"));
    }

    void switchRoom()
    {
        Client a = signedIn(asha);
        Client r = signedIn(ravi);
        Client m = signedIn(meera);
        const Call roomA = answer(a, QStringLiteral("JoinRoom"), joinOrCreate(QStringLiteral("L"), QStringLiteral("A")));
        const Call roomB = answer(r, QStringLiteral("JoinRoom"), joinOrCreate(QStringLiteral("L"), QStringLiteral("B")));
        // One seat, taken by Meera herself, makes room C the full room for the refused switch
        // below.
        const Call roomC = answer(m, QStringLiteral("JoinRoom"),
                                  joinOrCreate(QStringLiteral("L"), QStringLiteral("C"), options(1)));
        // Method 5 is the switch. It names the target by its ids and says nothing of the room
        // being left, which the server has to know for itself.
        const auto switchTo = [](const Call &room) {
            return QJsonObject{{"LobbyId", room.data.value(QLatin1String("LobbyId"))},
                               {"RoomId", room.data.value(QLatin1String("RoomId"))},
                               {"Method", "5"}};
        };
        const Call moved = answer(a, QStringLiteral("JoinRoom"), switchTo(roomB));
        QCOMPARE(moved.method, QStringLiteral("OnSwitchRoom"));
        QCOMPARE(moved.data.value(QLatin1String("RoomId")), roomB.data.value(QLatin1String("RoomId")));
        // The list holds room B alone, so the old seat was given up as part of the switch.
        QCOMPARE(rooms->roomsOf(asha.UserId), QStringList{roomB.data.value(QLatin1String("RoomId")).toString()});

        // A refused switch changes nothing and names no room.
        const Call refused = answer(a, QStringLiteral("JoinRoom"), switchTo(roomC));
        // A refused switch is answered with the same call as a successful one. Only the message
        // and the empty RoomId tell the client that it has not moved.
        QCOMPARE(refused.method, QStringLiteral("OnSwitchRoom"));
        QCOMPARE(refused.data.value(QLatin1String("Msg")).toString(), QStringLiteral("The room is full"));
        QVERIFY(refused.data.value(QLatin1String("RoomId")).toString().isEmpty());
        QCOMPARE(rooms->roomsOf(asha.UserId), QStringList{roomB.data.value(QLatin1String("RoomId")).toString()});
        // Room A lost its only member through the first switch and had no EmptyRoomTtl, so it went
        // at once.
        QVERIFY(rooms->room(roomA.data.value(QLatin1String("RoomId")).toString()) == nullptr);
    }

    void refusesBadJoinRequests_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("why");
        QTest::newRow("unknown method") << "Method" << "9" << "Unknown join method";
        // Text that does not parse as a number is reported in the same way as a number that stands
        // for no method.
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
        // insert replaces the existing field, so the request is a valid one except for this single
        // value.
        request.insert(key, value);
        const Call refused = answer(a, QStringLiteral("JoinRoom"), request);
        QCOMPARE(refused.method, QStringLiteral("OnRoomJoinFailed"));
        QCOMPARE(refused.data.value(QLatin1String("Msg")).toString(), why);
        // The request has to be checked in full before anything is made, so a refusal leaves no
        // room behind.
        QCOMPARE(rooms->roomCount(), 0);
    }

    void roomOperationsNeedAUser()
    {
        // Connected but not signed in, so the hub has no user to whom it could give a seat.
        Client c = connect();
        const Call join = answer(c, QStringLiteral("JoinRoom"), joinOrCreate(QStringLiteral("L"), QStringLiteral("R")));
        QCOMPARE(join.method, QStringLiteral("OnRoomJoinFailed"));
        QCOMPARE(join.data.value(QLatin1String("Msg")).toString(), QStringLiteral("Connect the user first"));
        // Leaving is answered with its usual call even without a user, so the client is not left
        // waiting.
        QCOMPARE(answer(c, QStringLiteral("LeaveRoom"), {{"RoomId", "x"}}).method, QStringLiteral("OnLeaveRoom"));
        QCOMPARE(rooms->roomCount(), 0);
    }

    void broadcastReachesMembersOnly()
    {
        Client a = signedIn(asha);
        Client r = signedIn(ravi);
        Client m = signedIn(meera);
        const Call room = answer(a, QStringLiteral("JoinRoom"), joinOrCreate(QStringLiteral("L"), QStringLiteral("R")));
        // The same lobby and room name bring Ravi into Asha's room; Meera is signed in but stays
        // outside.
        answer(r, QStringLiteral("JoinRoom"), joinOrCreate(QStringLiteral("L"), QStringLiteral("R")));
        const QString roomId = room.data.value(QLatin1String("RoomId")).toString();
        // LobbyId is sent empty here, which is accepted: the room id alone decides where the
        // message goes.
        const auto chat = [&roomId](const QString &from) {
            return QJsonObject{{"RoomId", roomId}, {"LobbyId", ""}, {"Method", "ChatMessage"},
                               {"Data", QJsonObject{{"UserId", from}, {"Message", "hi"}}}};
        };
        invoke(a, QStringLiteral("PublicBroadcast"), chat(asha.UserId));
        QCOMPARE(countOf(a, QStringLiteral("OnPublicBroadcast")), 1); // the sender sees it come back
        QCOMPARE(countOf(r, QStringLiteral("OnPublicBroadcast")), 1);
        QCOMPARE(countOf(m, QStringLiteral("OnPublicBroadcast")), 0);
        const Call got = r.calls.last();
        QCOMPARE(got.data.value(QLatin1String("Method")).toString(), QStringLiteral("ChatMessage"));
        // The hub fills in the lobby id of the room, although the sender left it empty.
        QCOMPARE(got.data.value(QLatin1String("LobbyId")).toString(), rooms->lobbyId(QStringLiteral("L")));
        QCOMPARE(got.data.value(QLatin1String("Data")).toObject().value(QLatin1String("Message")).toString(), QStringLiteral("hi"));

        invoke(m, QStringLiteral("PublicBroadcast"), chat(meera.UserId)); // not a member
        QJsonObject elsewhere = chat(asha.UserId);
        // The room is the right one and Asha is a member, but the lobby named does not hold it, so
        // the broadcast is dropped.
        elsewhere.insert(QStringLiteral("LobbyId"), rooms->lobbyId(QStringLiteral("OTHER")));
        invoke(a, QStringLiteral("PublicBroadcast"), elsewhere);
        // The totals are the same as before, so neither of the last two broadcasts reached anyone.
        QCOMPARE(countOf(a, QStringLiteral("OnPublicBroadcast")), 1);
        QCOMPARE(countOf(r, QStringLiteral("OnPublicBroadcast")), 1);
        QCOMPARE(countOf(m, QStringLiteral("OnPublicBroadcast")), 0);
        // The sign-in, the join and two broadcasts. The dropped broadcast is settled like the
        // others and gives its sender no hint in the form of a call.
        QCOMPARE(a.results.size(), 4); // every invocation settled
    }

    // Chat and emoji name their sender: whatever the caller wrote there, the room hears the user the
    // connection proved to be. Anything that is not a chat or emoji record is not relayed.
    void broadcastSenderIsTheProvedUser_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QJsonValue>("data");
        QTest::addColumn<QJsonObject>("relayed"); // empty: dropped
        // Hides the member of the same name on purpose of the row data: this is a marker, not an
        // id. The real ids are made in init for each row, so the test puts them in place of $ASHA,
        // $RAVI and $MEERA later.
        const QString ravi = QStringLiteral("$RAVI");
        // What the room should hear from nearly all the chat rows: the proved sender and the
        // message, with no other field.
        const QJsonObject chat{{"UserId", "$ASHA"}, {"Message", "hi"}};
        QTest::newRow("chat as herself") << "ChatMessage" << QJsonValue(QJsonObject{{"UserId", "$ASHA"}, {"Message", "hi"}}) << chat;
        QTest::newRow("chat naming Ravi") << "ChatMessage" << QJsonValue(QJsonObject{{"UserId", ravi}, {"Message", "hi"}}) << chat;
        // The sender's field is recognised in any mix of upper and lower case, and the relayed
        // record has it in one spelling. Otherwise a false id could travel beside the true one.
        QTest::newRow("chat, userId") << "ChatMessage" << QJsonValue(QJsonObject{{"userId", ravi}, {"Message", "hi"}}) << chat;
        QTest::newRow("chat, USERID") << "ChatMessage" << QJsonValue(QJsonObject{{"USERID", ravi}, {"Message", "hi"}}) << chat;
        QTest::newRow("chat, both spellings")
            << "ChatMessage" << QJsonValue(QJsonObject{{"UserId", "$ASHA"}, {"userid", ravi}, {"Message", "hi"}}) << chat;
        QTest::newRow("chat naming nobody") << "ChatMessage" << QJsonValue(QJsonObject{{"Message", "hi"}}) << chat;
        QTest::newRow("chat, sender as a number") << "ChatMessage" << QJsonValue(QJsonObject{{"UserId", 7}, {"Message", "hi"}}) << chat;
        // Data may also arrive as JSON text instead of an object. It is relayed as an object, with
        // the sender replaced in the same way.
        QTest::newRow("chat as JSON text naming Ravi")
            << "ChatMessage" << QJsonValue(QStringLiteral(R"({"UserId":"$RAVI","Message":"hi"})")) << chat;
        // Fields that do not belong to a chat record, nested ones included, are left out of what
        // is relayed, so no other id gets through.
        QTest::newRow("chat with a nested sender")
            << "ChatMessage"
            << QJsonValue(QJsonObject{{"Message", "hi"}, {"Data", QJsonObject{{"UserId", ravi}}}, {"FromUserId", ravi}}) << chat;
        const QJsonObject emoji{{"FromUserId", "$ASHA"}, {"ToUserId", "$MEERA"}, {"ToUserPosition", 2}, {"emojiType", "Kiss"}};
        // The emoji type may be sent as a number: 1 is relayed by its name, Kiss. The receiver's
        // id and position pass unchanged.
        QTest::newRow("emoji naming Ravi")
            << "SendEmoji"
            << QJsonValue(QJsonObject{{"FromUserId", ravi}, {"ToUserId", "$MEERA"}, {"ToUserPosition", 2}, {"emojiType", 1}}) << emoji;
        QTest::newRow("emoji, fromuserid")
            << "SendEmoji"
            << QJsonValue(QJsonObject{{"fromuserid", ravi}, {"ToUserId", "$MEERA"}, {"ToUserPosition", 2}, {"emojiType", "Kiss"}}) << emoji;
        QTest::newRow("emoji as JSON text, with a UserId too")
            << "SendEmoji"
            << QJsonValue(QStringLiteral(R"({"FromUserId":"$RAVI","UserId":"$RAVI","ToUserId":"$MEERA","ToUserPosition":2,"emojiType":"Kiss"})"))
            << emoji;
        // Only one layer of text is unwrapped, so text that holds further JSON text is not a
        // record and is dropped.
        QTest::newRow("JSON text of JSON text") << "ChatMessage" << QJsonValue(QStringLiteral("\"{\\\"UserId\\\":\\\"$RAVI\\\"}\"")) << QJsonObject();
        QTest::newRow("text that is no JSON") << "ChatMessage" << QJsonValue(QStringLiteral("hi")) << QJsonObject();
        QTest::newRow("a number") << "ChatMessage" << QJsonValue(4) << QJsonObject();
        QTest::newRow("a list") << "SendEmoji" << QJsonValue(QJsonArray{QJsonObject{{"FromUserId", ravi}}}) << QJsonObject();
        QTest::newRow("no data") << "ChatMessage" << QJsonValue() << QJsonObject();
        QTest::newRow("unknown method") << "Announce" << QJsonValue(QJsonObject{{"UserId", ravi}, {"Message", "hi"}}) << QJsonObject();
        // Unlike the field names inside the data, the method name has to match in case.
        QTest::newRow("method in another case") << "chatmessage" << QJsonValue(QJsonObject{{"Message", "hi"}}) << QJsonObject();
    }
    void broadcastSenderIsTheProvedUser()
    {
        QFETCH(QString, method);
        QFETCH(QJsonValue, data);
        QFETCH(QJsonObject, relayed);
        // The text is taken by value, so the replacements work on a copy and the row's own data
        // keeps its markers.
        const auto withIds = [this](QByteArray text) {
            return text.replace("$ASHA", asha.UserId.toUtf8()).replace("$RAVI", ravi.UserId.toUtf8()).replace("$MEERA", meera.UserId.toUtf8());
        };
        // A JSON document holds only an object or a list, so the value is wrapped in a list to be
        // written as text and unwrapped afterwards. This way markers inside nested objects and
        // inside JSON text are replaced as well.
        const auto named = [&withIds](const QJsonValue &value) {
            const QByteArray text = withIds(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
            return QJsonDocument::fromJson(text).array().first();
        };
        Client a = signedIn(asha);
        Client r = signedIn(ravi);
        const Call room = answer(a, QStringLiteral("JoinRoom"), joinOrCreate(QStringLiteral("L"), QStringLiteral("R")));
        answer(r, QStringLiteral("JoinRoom"), joinOrCreate(QStringLiteral("L"), QStringLiteral("R")));
        const QString roomId = room.data.value(QLatin1String("RoomId")).toString();

        invoke(a, QStringLiteral("PublicBroadcast"), {{"RoomId", roomId}, {"Method", method}, {"Data", named(data)}});
        // The sender gets her own broadcast back as the others do, so both counts are 0 or 1
        // together.
        QCOMPARE(countOf(a, QStringLiteral("OnPublicBroadcast")), relayed.isEmpty() ? 0 : 1);
        QCOMPARE(countOf(r, QStringLiteral("OnPublicBroadcast")), relayed.isEmpty() ? 0 : 1);
        if (relayed.isEmpty())
            return;
        const QJsonObject got = r.calls.last().data;
        QCOMPARE(got.value(QLatin1String("Method")).toString(), method);
        // Compares the whole record, so a field that should have been removed makes the test fail
        // just as a wrong sender does.
        QCOMPARE(got.value(QLatin1String("Data")), named(relayed));
    }

    // A user sits in one room: joining another, however it is asked for, leaves the first as a
    // leave would; a join that is refused leaves her where she was.
    void userSitsInOneRoom_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("admitted");
        // The first four rows are different ways into another room; the last is refused and must
        // change nothing.
        QTest::newRow("creates another by name") << "create" << true;
        QTest::newRow("random join") << "random" << true;
        QTest::newRow("known room by ids") << "ids" << true;
        QTest::newRow("switch") << "switch" << true;
        QTest::newRow("refused: the other room is full") << "full" << false;
    }
    void userSitsInOneRoom()
    {
        QFETCH(QString, how);
        QFETCH(bool, admitted);
        Client a = signedIn(asha);
        Client r = signedIn(ravi);
        Client m = signedIn(meera);
        // Ravi waits in the room she leaves: he hears nothing of hers any more.
        const Call first = answer(a, QStringLiteral("JoinRoom"), joinOrCreate(QStringLiteral("L"), QStringLiteral("first"), options(4, 30, 30)));
        // The room was made with a PlayerTtl and an EmptyRoomTtl of 30 seconds. Ravi keeps it
        // alive, and the PlayerTtl must not hold Asha's seat there once she has moved on.
        answer(r, QStringLiteral("JoinRoom"), joinOrCreate(QStringLiteral("L"), QStringLiteral("first")));
        const QString firstId = first.data.value(QLatin1String("RoomId")).toString();
        // For the "full" row the other room has one seat, and Meera takes it by creating the room.
        // Otherwise there are four.
        const Call other = answer(m, QStringLiteral("JoinRoom"),
                                  joinOrCreate(QStringLiteral("M"), QStringLiteral("other"), options(how == QLatin1String("full") ? 1 : 4)));
        const QString otherId = other.data.value(QLatin1String("RoomId")).toString();
        // Attached after the setup, so it records only what Asha's join below causes.
        QSignalSpy left(rooms, &RoomDirectory::memberLeft);

        const QJsonObject byIds{{"LobbyId", other.data.value(QLatin1String("LobbyId"))}, {"RoomId", otherId}};
        QJsonObject request;
        if (how == QLatin1String("create")) {
            request = joinOrCreate(QStringLiteral("N"), QStringLiteral("new"));
        } else if (how == QLatin1String("random")) {
            // Meera's room is the only one in lobby M, so the random join can find no other.
            request = {{"lobby", "M"}, {"Plugin", "LudoPlugin"}, {"IsPublicRoom", "True"}, {"roomOptions", "{}"}, {"Method", "2"}};
        } else {
            request = byIds;
            // "ids" and "full" both end up with method 3 and differ only in the size of the room;
            // "switch" sends method 5.
            request.insert(QStringLiteral("Plugin"), QStringLiteral("LudoPlugin"));
            request.insert(QStringLiteral("Method"), how == QLatin1String("switch") ? QStringLiteral("5") : QStringLiteral("3"));
        }
        const Call joined = answer(a, QStringLiteral("JoinRoom"), request);
        const QString now = rooms->roomOf(asha.UserId);
        if (!admitted) {
            // The request used method 3, so the refusal comes as OnRoomJoinFailed and not as
            // OnSwitchRoom.
            QCOMPARE(joined.method, QStringLiteral("OnRoomJoinFailed"));
            QCOMPARE(joined.data.value(QLatin1String("Msg")).toString(), QStringLiteral("The room is full"));
            QCOMPARE(now, firstId);
            QVERIFY(rooms->room(firstId)->member(asha.UserId));
            // No signal means that she was never taken out of her room and put back; the target
            // has to be checked before the old seat is touched.
            QCOMPARE(left.size(), 0);
            return;
        }
        // The switch is answered with OnSwitchRoom and the other ways with OnRoomJoined.
        QVERIFY2(joined.method == QLatin1String("OnRoomJoined") || joined.method == QLatin1String("OnSwitchRoom"),
                 qPrintable(joined.method));
        QCOMPARE(now, joined.data.value(QLatin1String("RoomId")).toString());
        QVERIFY(now != firstId);
        QCOMPARE(rooms->roomsOf(asha.UserId), QStringList{now});
        // The seat is gone at once, although the room's PlayerTtl is 30 seconds: that time is for
        // lost connections, not for moving away.
        QVERIFY(!rooms->room(firstId)->member(asha.UserId));
        QCOMPARE(left.size(), 1);
        // The signal carries the room id first and the user id second.
        QCOMPARE(left.first(), (QList<QVariant>{firstId, asha.UserId}));
        // As a leave: her old room's broadcasts no longer reach her, and she cannot speak there.
        const auto chatIn = [](const QString &roomId) {
            return QJsonObject{{"RoomId", roomId}, {"Method", "ChatMessage"}, {"Data", QJsonObject{{"Message", "hi"}}}};
        };
        // Ravi is still a member, so his message is relayed and comes back to him; Asha's is
        // dropped. Hence the counts of 0 for her and 1 for him.
        invoke(r, QStringLiteral("PublicBroadcast"), chatIn(firstId));
        invoke(a, QStringLiteral("PublicBroadcast"), chatIn(firstId));
        QCOMPARE(countOf(a, QStringLiteral("OnPublicBroadcast")), 0);
        QCOMPARE(countOf(r, QStringLiteral("OnPublicBroadcast")), 1);
        // Leaving the old one now is answered, and changes nothing.
        QCOMPARE(answer(a, QStringLiteral("LeaveRoom"), {{"RoomId", firstId}}).data.value(QLatin1String("Msg")).toString(),
                 QStringLiteral("Not a member of this room"));
        // Her current seat is untouched by the late leave of the old room.
        QCOMPARE(rooms->roomOf(asha.UserId), now);
    }

    // A lobby exists while it has rooms: looking into one makes none, and it goes with its last
    // room, also when that room waited out its EmptyRoomTtl.
    void lobbyGoesWithItsLastRoom()
    {
        Client a = signedIn(asha);
        Client r = signedIn(ravi);
        const QJsonObject random{{"lobby", "NOBODY"}, {"Plugin", "LudoPlugin"}, {"roomOptions", "{}"}, {"Method", "2"}};
        QCOMPARE(answer(a, QStringLiteral("JoinRoom"), random).method, QStringLiteral("OnRoomJoinFailed"));
        // Method 3 looks for a room by its name and, like the random join above, must not create
        // the lobby it looks in.
        const QJsonObject byName{{"lobby", "NOBODY"}, {"roomName", "x"}, {"Plugin", "LudoPlugin"}, {"Method", "3"}};
        QCOMPARE(answer(a, QStringLiteral("JoinRoom"), byName).method, QStringLiteral("OnRoomJoinFailed"));
        QCOMPARE(rooms->lobbyCount(), 0);

        const Call one = answer(a, QStringLiteral("JoinRoom"), joinOrCreate(QStringLiteral("L"), QStringLiteral("one")));
        // The second room has an EmptyRoomTtl of 10 seconds while the first has none, so the two
        // disappear at different moments.
        const Call two = answer(r, QStringLiteral("JoinRoom"), joinOrCreate(QStringLiteral("L"), QStringLiteral("two"), options(4, 0, 10)));
        const QString lobbyId = rooms->lobbyId(QStringLiteral("L"));
        QCOMPARE(one.data.value(QLatin1String("LobbyId")).toString(), lobbyId);
        QCOMPARE(rooms->lobbyCount(), 1);
        QCOMPARE(rooms->lobby(lobbyId)->roomIds.size(), 2);

        answer(a, QStringLiteral("LeaveRoom"), {{"RoomId", one.data.value(QLatin1String("RoomId"))}});
        // The first room vanished with its only member, while the second still keeps the lobby in
        // being.
        QCOMPARE(rooms->lobby(lobbyId)->roomIds.size(), 1);
        answer(r, QStringLiteral("LeaveRoom"), {{"RoomId", two.data.value(QLatin1String("RoomId"))}});
        QVERIFY(rooms->lobby(lobbyId)); // the room waits, and its lobby with it
        // 10.1 seconds is past the EmptyRoomTtl of the second room, so the room goes and takes its
        // lobby with it.
        clock->advance(10.1);
        QCOMPARE(rooms->roomCount(), 0);
        QCOMPARE(rooms->lobby(lobbyId), nullptr);
        QCOMPARE(rooms->lobbyCount(), 0);
        // The id stays what it was: the next room makes the same lobby again.
        const Call again = answer(a, QStringLiteral("JoinRoom"), joinOrCreate(QStringLiteral("L"), QStringLiteral("one")));
        // A client that remembered the lobby's id from before can therefore still use it.
        QCOMPARE(again.data.value(QLatin1String("LobbyId")).toString(), lobbyId);
    }

    // Rooms are made only in the lobbies the policy allows; looking for rooms is not limited.
    void lobbyPolicyLimitsWhereRoomsAreMade()
    {
        const QString allowed = QStringLiteral("ONLINE_CLASSIC_2_10");
        // The policy is a function of the lobby's name and says whether rooms may be made there.
        // It holds its own copy of the allowed name.
        rooms->setLobbyPolicy([allowed](const QString &name) { return name == allowed; });
        Client a = signedIn(asha);
        const Call refused = answer(a, QStringLiteral("JoinRoom"), joinOrCreate(QStringLiteral("FREE_FORM"), QStringLiteral("x")));
        QCOMPARE(refused.method, QStringLiteral("OnRoomJoinFailed"));
        QCOMPARE(refused.data.value(QLatin1String("Msg")).toString(), QStringLiteral("Unknown lobby"));
        QCOMPARE(answer(a, QStringLiteral("JoinRoom"), joinOrCreate(QString(), QStringLiteral("x"))).method,
                 QStringLiteral("OnRoomJoinFailed")); // the default lobby is a name like any other
        // A refused creation must leave nothing behind, neither a room nor an empty lobby.
        QCOMPARE(rooms->roomCount(), 0);
        QCOMPARE(rooms->lobbyCount(), 0);
        QCOMPARE(answer(a, QStringLiteral("JoinRoom"), joinOrCreate(allowed, QStringLiteral("x"))).method, QStringLiteral("OnRoomJoined"));
        QCOMPARE(rooms->lobbyCount(), 1);
    }

    // What one signed-in connection can make the server hold does not grow with its requests:
    // counted in rooms, lobbies, members and the bytes of text the directory keeps.
    void joinsKeepTheServerBounded_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("joins");
        QTest::addColumn<int>("rooms");   // left at the end
        QTest::addColumn<int>("lobbies");
        // Each join names a new lobby, 4000 in all, and none of these may stay in the directory.
        QTest::newRow("random joins in lobbies nobody made") << "random" << 4000 << 0 << 0;
        QTest::newRow("joins of rooms that do not exist") << "known" << 1000 << 0 << 0;
        // Each left empty for EmptyRoomTtl: the one she sits in, and the last one she emptied.
        QTest::newRow("fresh rooms with 500 kB of player properties") << "fresh" << 100 << 2 << 2;
        // Every room but the last is left explicitly. Two remain: the one she sits in and the one
        // she emptied last; the earlier empty ones are gone long before their EmptyRoomTtl.
        QTest::newRow("fresh rooms, each left") << "leave" << 500 << 2 << 2;
        // The table record is over the limit, so every join is refused and no room is made.
        QTest::newRow("rooms with an oversized table record") << "bigtable" << 50 << 0 << 0;
    }
    void joinsKeepTheServerBounded()
    {
        QFETCH(QString, kind);
        QFETCH(int, joins);
        // These locals hide the members of the same name, which is why the checks at the end write
        // this->rooms.
        QFETCH(int, rooms);
        QFETCH(int, lobbies);
        Client a = signedIn(asha);
        const QJsonObject bulky{{"profile", QString(500 * 1024, QLatin1Char('p'))}, {"IsNewJoiner", "True"}};
        // The filler alone is MaxTableInfoBytes long, so together with the JSON around it the
        // record is just over the limit.
        const QString bigTable = QStringLiteral("{\"Note\":\"%1\"}").arg(QString(RoomDirectory::MaxTableInfoBytes, QLatin1Char('t')));
        qsizetype answered = 0;
        for (int i = 0; i < joins; ++i) {
            const QString lobby = QStringLiteral("L%1").arg(i);
            const QString name = QStringLiteral("R%1").arg(i);
            QJsonObject request;
            if (kind == QLatin1String("random")) {
                request = {{"lobby", lobby}, {"Plugin", "LudoPlugin"}, {"roomOptions", "{}"}, {"Method", "2"}};
            } else if (kind == QLatin1String("known")) {
                request = {{"lobby", lobby}, {"roomName", name}, {"RoomId", QStringLiteral("no-%1").arg(i)}, {"Method", "3"}};
            } else {
                // The EmptyRoomTtl of 600 seconds is far longer than the test lasts: 500 joins of
                // 0.03 seconds take 15. Rooms therefore cannot have gone simply because their time
                // ran out.
                QJsonObject o = options(4, 60, 600, kind == QLatin1String("fresh") ? bulky : QJsonObject{});
                if (kind == QLatin1String("bigtable"))
                    o.insert(QStringLiteral("CustomRoomProperties"), QJsonObject{{"TableInfo", bigTable}});
                request = joinOrCreate(lobby, name, o);
            }
            const Call joined = answer(a, QStringLiteral("JoinRoom"), request);
            // answer gives an empty method if a join had no reply or more than one, so the total
            // shows whether each join got exactly one.
            answered += joined.method.isEmpty() ? 0 : 1;
            // The last room is not left, so that the run ends with her sitting in one.
            if (kind == QLatin1String("leave") && i + 1 < joins)
                answer(a, QStringLiteral("LeaveRoom"), {{"RoomId", joined.data.value(QLatin1String("RoomId"))}});
            clock->advance(0.03); // within the calls a connection may make
        }
        QCOMPARE(answered, qsizetype(joins));
        // The other kinds must not have been admitted even once.
        QCOMPARE(countOf(a, QStringLiteral("OnRoomJoined")), kind == QLatin1String("fresh") || kind == QLatin1String("leave") ? joins : 0);
        QCOMPARE(this->rooms->roomCount(), rooms);
        QCOMPARE(this->rooms->lobbyCount(), lobbies);
        // She is the only user here, so the directory may hold one seat at most, or none if all
        // joins were refused. The limit on text below allows 2048 bytes for two rooms, where each
        // "fresh" join sent 500 kB.
        QVERIFY(this->rooms->memberCount() <= 1);
        // A room costs its ids, names and table record: a few hundred bytes, whatever was sent.
        QVERIFY2(this->rooms->storedTextBytes() <= rooms * 1024, qPrintable(QString::number(this->rooms->storedTextBytes())));
        if (kind == QLatin1String("fresh"))
            QCOMPARE(this->rooms->roomsOf(asha.UserId).size(), 1);
    }

    void envelopesGoToTheirHandler()
    {
        Client a = signedIn(asha);
        // What the handler was given: connection id, user id, whether it came as a global event,
        // and the envelope.
        QList<std::tuple<QString, QString, bool, BaseDataModel>> seen;
        // One handler serves all three types. It notes what it received and answers with the same
        // envelope, marked as done.
        const auto record = [&seen](const EnvelopeContext &context, const BaseDataModel &envelope) {
            seen.append({context.connectionId, context.userId, context.global, envelope});
            BaseDataModel answer = envelope;
            answer.Status = true;
            answer.Message = QStringLiteral("done");
            // A global event is answered through respondGlobal and any other through respond; the
            // client sees GlobalEventResponse or EventResponse accordingly.
            context.global ? context.hub.respondGlobal(context.connectionId, answer)
                           : context.hub.respond(context.connectionId, answer);
        };
        hub->handlers().set(RequestType::RPC, record);
        hub->handlers().set(RequestType::GLOBAL, record);
        hub->handlers().set(RequestType::EVENT, record);

        // The envelope is sent with a false Status, so a true one in an answer can only come from
        // the handler.
        const QJsonObject rpc{{"Type", "RPC"}, {"Method", "getusercoinbalanceguid"}, {"Data", QJsonObject{{"x", 1}}},
                              {"ActionCode", 42}, {"Status", false}};
        const Call answered = answer(a, QStringLiteral("OnRequestEvent"), rpc);
        QCOMPARE(seen.size(), 1);
        // The handler learns who is calling from the connection, since the envelope itself names
        // no user.
        QCOMPARE(std::get<0>(seen[0]), a.id);
        QCOMPARE(std::get<1>(seen[0]), asha.UserId);
        QCOMPARE(std::get<2>(seen[0]), false);
        QCOMPARE(std::get<3>(seen[0]).Method, QStringLiteral("getusercoinbalanceguid"));
        QCOMPARE(std::get<3>(seen[0]).ActionCode, 42);
        QCOMPARE(std::get<3>(seen[0]).Data.toObject().value(QLatin1String("x")).toInt(), 1);
        QCOMPARE(answered.method, QStringLiteral("EventResponse"));
        QCOMPARE(answered.data.value(QLatin1String("Message")).toString(), QStringLiteral("done"));
        QCOMPARE(answered.data.value(QLatin1String("Type")).toString(), QStringLiteral("RPC"));

        // The type is given as the number 3 here and as a name above; both forms are understood,
        // and 3 is read as GLOBAL.
        const Call global = answer(a, QStringLiteral("OnGlobalEvent"),
                                   {{"Type", 3}, {"Method", "200"}, {"RoomId", "r"}, {"LobbyId", "l"}});
        QCOMPARE(std::get<2>(seen.last()), true);
        QCOMPARE(std::get<3>(seen.last()).Type, RequestType::GLOBAL);
        QCOMPARE(global.method, QStringLiteral("GlobalEventResponse"));

        // Table events only from a member of the room they name.
        invoke(a, QStringLiteral("OnRequestEvent"), {{"Type", "EVENT"}, {"Method", "1"}, {"RoomId", "not-hers"}});
        // Still 2, so the event for a room she is not in never reached the handler.
        QCOMPARE(seen.size(), 2);
        const Call room = answer(a, QStringLiteral("JoinRoom"), joinOrCreate(QStringLiteral("L"), QStringLiteral("R")));
        answer(a, QStringLiteral("OnRequestEvent"), {{"Type", "EVENT"}, {"Method", "1"}, {"RoomId", room.data.value("RoomId")}});
        QCOMPARE(seen.size(), 3);

        // Nobody handles it: an RPC is told so, with its name and action code; a table event is dropped.
        hub->handlers().remove(RequestType::RPC);
        // With both handlers gone, the calls below show what the hub does on its own.
        hub->handlers().remove(RequestType::EVENT);
        const Call unhandled = answer(a, QStringLiteral("OnRequestEvent"), rpc);
        QCOMPARE(unhandled.method, QStringLiteral("EventResponse"));
        QCOMPARE(unhandled.data.value(QLatin1String("Status")).toBool(), false);
        // The name and the action code come back so that the client can match the refusal to the
        // request it made.
        QCOMPARE(unhandled.data.value(QLatin1String("Method")).toString(), QStringLiteral("getusercoinbalanceguid"));
        QCOMPARE(unhandled.data.value(QLatin1String("ActionCode")).toInt(), 42);
        // answer would print a warning if no call came, so the count is compared directly.
        const qsizetype before = a.calls.size();
        invoke(a, QStringLiteral("OnRequestEvent"), {{"Type", "EVENT"}, {"Method", "1"}, {"RoomId", room.data.value("RoomId")}});
        collect(a);
        QCOMPARE(a.calls.size(), before);
    }

    void badInputKeepsTheConnection_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QString>("error"); // empty: dropped without a result
        // All frames built here carry the id 9, so the test can check that the error refers to the
        // right invocation.
        const auto frame = [](const QString &method, const QJsonArray &args) {
            return QJsonDocument(QJsonObject{{"H", "event"}, {"M", method}, {"A", args}, {"I", "9"}}).toJson(QJsonDocument::Compact);
        };
        // The text inside would be a valid empty object; only the key is wrong, so the error must
        // come from the decryption.
        const QString wrongKey = *Encrypt::ToEncrypt(QStringLiteral("{}"), QStringLiteral("another key of 32 bytes, really!"), Iv);
        // Encrypted correctly, so it passes the decryption and fails one step later, when the text
        // is parsed.
        const QString notJson = *Encrypt::ToEncrypt(QStringLiteral("not json"), Key, Iv);
        // The frame breaks off before any id can be read, so there is no invocation to which an
        // error could be sent.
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
            // Puts the frame together as text so that each part can be JSON of any kind, which the
            // typed helper above does not allow.
            return QByteArray("{\"H\":") + h + ",\"M\":" + m + ",\"A\":" + args + ",\"I\":\"9\"}";
        };
        // Each value is tried once as the hub and once as the method while the other part stays
        // right. An empty text counts as no name, like a number or a list.
        for (const char *bad : {"1", "null", "[\"event\"]", "{\"a\":1}", "true", "\"\""}) {
            QTest::addRow("hub %s", bad) << raw(bad, "\"ConnectUser\"", "[\"x\"]") << "names no hub";
            QTest::addRow("method %s", bad) << raw("\"event\"", bad, "[\"x\"]") << "names no method";
        }
        // A single text is refused as well: the argument has to be inside a list even if there is
        // only one.
        for (const char *bad : {"1", "{\"a\":1}", "true", "\"x\""})
            QTest::addRow("arguments %s", bad) << raw("\"event\"", "\"ConnectUser\"", bad) << "arguments are not a list";
        // Broadcasts are refused on their size before they are decrypted.
        const QString big = *Encrypt::ToEncrypt(QString(EventHub::DefaultMaxBroadcastBytes + 1024, QLatin1Char('x')), Key, Iv);
        // The text is 1024 characters over the limit before encryption, so what is sent is over it
        // too. It is no JSON either, but the size is what must be reported.
        QTest::newRow("broadcast over the limit") << frame("PublicBroadcast", {big}) << "at most";
    }
    void badInputKeepsTheConnection()
    {
        QFETCH(QByteArray, frame);
        QFETCH(QString, error);
        // Not signed in on purpose: these errors concern the frame itself and must come whether or
        // not a user is known.
        Client c = connect();
        sendFrame(c, frame);
        collect(c);
        // A bad frame is answered with a result at most, never with a client-method call.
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
        // The connection is not only open but still usable: a proper sign-in on it succeeds.
        QCOMPARE(answer(c, QStringLiteral("ConnectUser"), actor(asha)).method, QStringLiteral("OnConnectUser"));
    }

    void forgottenConnectionLeavesItsSeats()
    {
        Client a = signedIn(asha);
        const Call room = answer(a, QStringLiteral("JoinRoom"), joinOrCreate(QStringLiteral("L"), QStringLiteral("R")));
        QCOMPARE(hub->connectionsOf(asha.UserId), QStringList{a.id});
        // Only the transport is lost here and nothing is aborted, so the hub still counts the
        // connection as Asha's until DisconnectTimeout has passed.
        a.transport->drop();
        clock->advance(30.1); // DisconnectTimeout
        // Both directions of the lookup have to be cleared: the user of the connection and the
        // connections of the user.
        QVERIFY(hub->userOf(a.id).isEmpty());
        QVERIFY(hub->connectionsOf(asha.UserId).isEmpty());
        // The room had neither a PlayerTtl nor an EmptyRoomTtl, so losing the connection ends the
        // seat and then the room, with no further wait.
        QCOMPARE(rooms->room(room.data.value(QLatin1String("RoomId")).toString()), nullptr); // PlayerTtl 0
    }
};

QTEST_GUILESS_MAIN(TestServerHub)
#include "tst_server_hub.moc"
