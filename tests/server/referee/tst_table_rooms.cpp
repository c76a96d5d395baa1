/*
 * Runs the table layer in one process, sending it hub calls, RPCs and HTTP requests as clients
 * would and checking what comes back. A test builds its own TablesRig, so no rooms, balances or
 * codes carry over between tests or data rows. The usual path is player to sign in, joinPayload
 * and join to get a room, then event with the ids from that join's answer, and last events or
 * broadcasts to read what the client was sent. Game time passes when a test advances the rig's
 * clock, so timeouts, limits and bot waits are stepped over exactly instead of waited for.
 */
#include "support/HubFixture.h"

#include "referee/TableRooms.h"
#include "referee/WalletBank.h"

#include "records/EventRecords.h"
#include "records/RpcNames.h"
#include "records/TableInfoModel.h"
#include "rpc/LobbyRpcs.h"
#include "rpc/RpcDispatcher.h"
#include "store/FairStore.h"
#include "store/ResultStore.h"

#include <chrono>

using namespace ludo;
using namespace ludo::server;
using Client = HubFixture::Client;

namespace {

// Lobby keys here read as type, mode, seats and entry: this one is an online classic table for two
// at entry 0, so players without a deposit can join it.
const QString FreeLobby = QStringLiteral("ONLINE_CLASSIC_2_0");

// The hub in one process with the tables on it, on the manual clock.
struct TablesRig
{
    // Declared first so that it is destroyed last: the bank, the tables and the lobby RPCs are
    // built on references into the hub's parts.
    HubFixture hub;
    std::unique_ptr<RpcDispatcher> rpcs;
    std::unique_ptr<WalletBank> bank;
    std::unique_ptr<TableRooms> tables;
    std::unique_ptr<LobbyRpcs> lobbyRpcs;
    QStringList pushed;

    explicit TablesRig(TableSettings settings = {})
    {
        // This lambda and the bank's capture this, so the rig has to stay at the address where it
        // was built. Its unique_ptr members rule out copying, and the declared destructor leaves
        // it without an implicit move.
        rpcs = std::make_unique<RpcDispatcher>([this](const QString &userId) { return hub.profiles->guidOf(userId); });
        bank = std::make_unique<WalletBank>(*hub.wallet, [this](const QString &userId) { pushed << userId; });
        // The tables get the bank as a plain pointer and do not own it; bank is declared before
        // tables and so outlives them. The profile callback answers with the user id in both text
        // fields, which spares the tests a profile lookup.
        tables = std::make_unique<TableRooms>(*hub.hub, hub.clock, LobbyCatalog(settings), bank.get(),
                                              [](const QString &userId) { return Referee::Profile{userId, userId, {}}; });
        tables->registerWith(*rpcs);
        tables->attach(*hub.index);
        lobbyRpcs = std::make_unique<LobbyRpcs>(ContactModel{}, *hub.index);
        lobbyRpcs->registerWith(*rpcs);
        // Comes after both registerWith calls, so the dispatcher already knows the table and lobby
        // methods when it goes onto the hub.
        rpcs->install(*hub.hub);
    }
    ~TablesRig()
    {
        // The hub outlives the dispatcher, so its RPC handler is taken out before the dispatcher
        // is destroyed. Resetting the tables by hand then puts them ahead of lobbyRpcs, which
        // reverse declaration order would destroy first.
        hub.hub->handlers().remove(RequestType::RPC);
        tables.reset();
    }

    // The amount is in paise while bets are in whole units: 5000 paise is a balance of 50 and
    // covers an entry of 10. With the default of 0 nothing is credited, so such a player can only
    // enter free tables.
    Client player(const QString &name, qint64 paise = 0)
    {
        const auto who = hub.user(name);
        if (paise > 0)
            hub.wallet->credit(who.UserId, WalletStore::Wallet::Deposit, paise, QStringLiteral("deposit"));
        return hub.signedIn(who);
    }
    // Asks the hub by connection id, so tests compare against the id the hub itself holds and not
    // the short name given to player.
    QString userOf(const Client &c) { return hub.hub->userOf(c.id); }

    // The answer to a join: its method and record.
    HubFixture::Call join(Client &c, const QJsonObject &payload)
    {
        // The answer is taken as the last call the client received, which holds only while nothing
        // is sent after it. rejoinGetsTheState, where table events follow the answer, reads the
        // calls by index instead.
        hub.invoke(c, QStringLiteral("JoinRoom"), payload);
        return c.calls.last();
    }
    // Builds the request for an online table of two seats; only mode and bet of the table record
    // can be varied. A test that needs another seat count or a private record has to build its own
    // options or blank out roomOptions, as privateTableInfo and goneWhileWaiting do.
    static QJsonObject joinPayload(const QString &lobby, const QString &method, const QString &roomName = {},
                                   GameMode mode = GameMode::CLASSIC, double bet = 0)
    {
        TableInfoModel table;
        table.gameType = GameType::ONLINE;
        table.gameMode = mode;
        table.MaxPlayer = 2;
        table.BetAmount = bet;
        // The record is JSON text inside JSON text: the table is written to a string, placed under
        // TableInfo, and the whole options object is then written to a string again. Passing a
        // nested object instead would change the shape of the request.
        const QJsonObject options{{"CustomRoomProperties", QJsonObject{{"TableInfo", QString::fromUtf8(json::write(table))}}}};
        return {{"lobby", lobby}, {"roomName", roomName}, {"Plugin", "LudoPlugin"}, {"IsPublicRoom", "True"},
                {"roomOptions", QString::fromUtf8(QJsonDocument(options).toJson(QJsonDocument::Compact))}, {"Method", method}};
    }
    // Sends a table event as the given client. The room and lobby ids are copied from the join's
    // answer, so a test can aim an event elsewhere by passing an altered copy of it.
    void event(Client &c, const QJsonObject &joined, LEventCode code, QJsonObject fields = {})
    {
        // Overwrites any UserId the test put into fields, so an event sent this way carries the
        // sender's own id.
        fields.insert(QStringLiteral("UserId"), userOf(c));
        BaseDataModel request;
        request.Type = RequestType::EVENT;
        request.RoomId = joined.value(QLatin1String("RoomId")).toString();
        request.LobbyId = joined.value(QLatin1String("LobbyId")).toString();
        request.Method = eventMethod(code);
        request.Data = fields;
        hub.invoke(c, QStringLiteral("OnRequestEvent"), json::toObject(request));
    }
    QList<BaseDataModel> events(Client &c, LEventCode code)
    {
        QList<BaseDataModel> out;
        // Reads from index 0, so the result is the client's whole history of this event in order
        // of arrival. Sizes are therefore totals since sign-in, and tests wanting the newest one
        // take last().
        for (const BaseDataModel &e : hub.responsesSince(c, 0)) {
            if (e.Type == RequestType::EVENT && e.Method == eventMethod(code))
                out << e;
        }
        return out;
    }
    QList<QJsonObject> broadcasts(Client &c)
    {
        // Brings c.calls up to date before they are searched. The list is cumulative as well:
        // chatFloodIsCut counts 3 and later 4, not 3 and then 1.
        hub.collect(c);
        QList<QJsonObject> out;
        for (const HubFixture::Call &call : c.calls) {
            if (call.method == QLatin1String("OnPublicBroadcast"))
                out << call.data;
        }
        return out;
    }
};

using Setup = std::function<QJsonObject(TablesRig &, Client &attacker)>;

// One HTTP request through the router, answered at once.
struct Answer : http::HttpExchange
{
    // Keeps its default value until respond is called, so a handler that has not answered by the
    // time it returns would yield an empty response.
    http::HttpResponse response;
    void respond(http::HttpResponse r) override { response = std::move(r); }
    std::shared_ptr<http::WebSocketChannel> upgrade() override { return nullptr; }
};

// Looks the path up and runs its handler directly, with no socket. A path without a route gives
// 404 here, before any handler runs, so a 404 in a test may come from the router or from the
// handler.
http::HttpResponse request(const http::HttpRouter &router, const QByteArray &path,
                     http::HttpRequest::Method method = http::HttpRequest::Method::Get)
{
    const http::HttpRouter::Route *route = router.find(path);
    if (!route)
        return {404, {}, {}};
    http::HttpRequest r;
    r.method = method;
    r.path = path;
    // Shared with the responder, so the response can still be read here after the handler has
    // returned and let go of its copy.
    auto answer = std::make_shared<Answer>();
    route->handler(r, http::HttpResponder(answer));
    return answer->response;
}

} // namespace

// Lets QTest::addColumn and QFETCH carry a Setup inside a QVariant. The macro specialises a Qt
// template and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Setup)

// The tables' share of the hub: where joins lead and which are refused, private codes, table
// events in and out with the room's ids, chat and emoji as the room may see them, and seats that
// are given up.
class TestTableRooms : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void joinOrCreateFillsOneRoomFirst()
    {
        TablesRig rig;
        Client a = rig.player(QStringLiteral("a")), b = rig.player(QStringLiteral("b")), c = rig.player(QStringLiteral("c"));
        // With two seats a room, a opens one, b fills it and c has to get a new one. a and c send
        // the same roomName and still end up in different rooms, so that name does not decide
        // where an online join leads.
        const auto first = rig.join(a, TablesRig::joinPayload(FreeLobby, "1", "ONLINE_CLASSIC_0"));
        const auto second = rig.join(b, TablesRig::joinPayload(FreeLobby, "2"));
        const auto third = rig.join(c, TablesRig::joinPayload(FreeLobby, "1", "ONLINE_CLASSIC_0"));
        QCOMPARE(first.method, QStringLiteral("OnRoomJoined"));
        QCOMPARE(second.data.value("RoomId"), first.data.value("RoomId"));
        QVERIFY(third.data.value("RoomId") != first.data.value("RoomId"));
        // A repeated join of one's own waiting room returns it.
        QCOMPARE(rig.join(c, TablesRig::joinPayload(FreeLobby, "1")).data.value("RoomId"), third.data.value("RoomId"));

        rig.event(a, first.data, LEventCode::GAME_INIT);
        const QList<BaseDataModel> info = rig.events(a, LEventCode::TABLE_INFO);
        QCOMPARE(info.size(), 1);
        QCOMPARE(info.first().RoomId, first.data.value("RoomId").toString());
        QCOMPARE(info.first().LobbyId, first.data.value("LobbyId").toString());
        QCOMPARE(info.first().Data.toObject().value("gameType").toString(), QStringLiteral("ONLINE"));
        // Events naming another lobby go nowhere.
        QJsonObject wrong = first.data;
        // Only LobbyId changes; RoomId still names a's own table. The silence that follows shows
        // that a right room id is not enough when the lobby does not match.
        wrong.insert(QStringLiteral("LobbyId"), QStringLiteral("another"));
        rig.event(a, wrong, LEventCode::ON_APPLICATION_FOCUS);
        QVERIFY(rig.events(a, LEventCode::ON_APPLICATION_FOCUS_RESPONSE).isEmpty());
    }

    // The lobby's bet levels: the settings' entries, cheapest first, with who plays at each.
    void betLevels_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QList<double>>("bets");
        QTest::addColumn<QList<double>>("prizes");
        QTest::addColumn<QStringList>("playing");
        // The prize is the pooled entries less a tenth: 10 from two players makes 20 and pays 18,
        // and 25 makes 50 and pays 45. The single player counted is the one betLevels seats at the
        // free table before asking.
        QTest::newRow("online") << "ONLINE_CLASSIC_2" << QList<double>{0, 10, 25} << QList<double>{0, 18, 45}
                                << QStringList{"1", "0", "0"};
        // The seat count comes from the key: four entries of 5 make 20, which pays 18. The request
        // itself always says two players, so a prize worked out from that field would be 9 and
        // fail this row.
        QTest::newRow("four players") << "ONLINE_DICE_TURBO_4" << QList<double>{5} << QList<double>{18} << QStringList{"0"};
        QTest::newRow("private") << "PRIVATE_CLASSIC_3" << QList<double>{0, 10} << QList<double>{0, 27} << QStringList{"0", "0"};
        // Online tables for three are not among the default player counts, so the list is empty
        // and the RPC status is false.
        QTest::newRow("no such lobby") << "ONLINE_CLASSIC_3" << QList<double>{} << QList<double>{} << QStringList{};
    }
    void betLevels()
    {
        QFETCH(QString, key);
        QFETCH(QList<double>, bets);
        QFETCH(QList<double>, prizes);
        QFETCH(QStringList, playing);
        TableSettings settings;
        // Written out of order on purpose, as the answer must come back as 0, 10, 25.
        settings.ClassicBets = QStringLiteral("25, 0, 10");
        settings.DiceTurboBets = QStringLiteral("5");
        settings.PrivateBets = QStringLiteral("0, 10");
        TablesRig rig(settings);
        Client a = rig.player(QStringLiteral("a"));
        rig.join(a, TablesRig::joinPayload(FreeLobby, "1"));
        const auto answer = rig.hub.rpc(a, RPC::GET_ONLINE_BETLIST, QJsonObject{{"UserId", rig.userOf(a)}, {"Lobby", key}, {"Players", 2}});
        // An empty expected list stands for a refused request, so the status must be true exactly
        // when there are bets to list.
        QCOMPARE(answer.last().Status, !bets.isEmpty());
        QList<double> gotBets, gotPrizes;
        QStringList gotPlaying;
        // The three lists are filled in step, one entry per level, so comparing them checks the
        // order as well as the values.
        for (const QJsonValue &entry : answer.last().Data.toArray()) {
            gotBets << entry.toObject().value("BetAmt").toDouble();
            gotPrizes << entry.toObject().value("WinAmt").toDouble();
            gotPlaying << entry.toObject().value("OnlinePlayer").toString();
        }
        QCOMPARE(gotBets, bets);
        QCOMPARE(gotPrizes, prizes);
        QCOMPARE(gotPlaying, playing);
    }

    // Levels from LockedFrom up are locked for a player with fewer than GamesToUnlock finished
    // games: the list says so and the join refuses them whatever the screen sent; once played
    // enough, the same level is open.
    void lockedLevels_data()
    {
        QTest::addColumn<int>("played");
        QTest::addColumn<QList<bool>>("locked");
        QTest::addColumn<bool>("joinsTheTopLevel");
        // The flags follow the sorted bets 0, 10, 50, 100. With LockedFrom at 50 the last two are
        // locked, which shows that the bound itself is included.
        QTest::newRow("new player") << 0 << QList<bool>{false, false, true, true} << false;
        QTest::newRow("one game short") << 2 << QList<bool>{false, false, true, true} << false;
        // Three finished games equal GamesToUnlock, so reaching the number is enough; the row
        // before, with two, is still locked.
        QTest::newRow("played enough") << 3 << QList<bool>{false, false, false, false} << true;
    }
    void lockedLevels()
    {
        QFETCH(int, played);
        QFETCH(QList<bool>, locked);
        QFETCH(bool, joinsTheTopLevel);
        TableSettings settings;
        settings.ClassicBets = QStringLiteral("100, 0, 50, 10");
        settings.LockedFrom = 50;
        settings.GamesToUnlock = 3;
        TablesRig rig(settings);
        ResultStore results(*rig.hub.db);
        rig.tables->setResultStore(&results);
        // 50000 paise is a balance of 500, well above the top entry of 100, so a refused join can
        // only be due to the lock and not to the balance.
        Client a = rig.player(QStringLiteral("a"), 50000);
        QList<GameResult> games;
        // The finished games are written straight into the result store, each under its own hand
        // id, so none has to be played. For a new player the list stays empty, and put must accept
        // that too.
        for (int i = 0; i < played; ++i)
            games << GameResult{QStringLiteral("hand-%1").arg(i), rig.userOf(a), QStringLiteral("TWO_PLAYER"), QStringLiteral("CLASSIC"), 0, 1, 0, 1000 + i};
        QVERIFY(results.put(games));

        const auto answer = rig.hub.rpc(a, RPC::GET_ONLINE_BETLIST, QJsonObject{{"UserId", rig.userOf(a)}, {"Lobby", "ONLINE_CLASSIC_2"}, {"Players", 2}});
        QVERIFY(answer.last().Status);
        QList<bool> gotLocked;
        for (const QJsonValue &entry : answer.last().Data.toArray())
            gotLocked << entry.toObject().value("IsLocked").toBool();
        QCOMPARE(gotLocked, locked);

        const HubFixture::Call join = rig.join(a, TablesRig::joinPayload(QStringLiteral("ONLINE_CLASSIC_2_100"), "1", {}, GameMode::CLASSIC, 100));
        if (joinsTheTopLevel) {
            // The join's own message is printed on failure, since it tells which check refused the
            // player.
            QVERIFY2(join.method != QLatin1String("OnRoomJoinFailed"), qPrintable(join.data.value("Msg").toString()));
        } else {
            QCOMPARE(join.method, QStringLiteral("OnRoomJoinFailed"));
            QCOMPARE(join.data.value("Msg").toString(), QStringLiteral("Play More Games To Unlock!"));
        }
    }

    // A screen that lost its connection comes back with ReJoinRoom and sees the table as it is,
    // right after the join's answer.
    void rejoinGetsTheState()
    {
        TablesRig rig;
        // The user is created apart from the connection because a second connection must later
        // sign in as the same person; player would make the user and keep it out of reach.
        const auto who = rig.hub.user(QStringLiteral("a"));
        Client a = rig.hub.signedIn(who), b = rig.player(QStringLiteral("b"));
        const auto joined = rig.join(a, TablesRig::joinPayload(FreeLobby, "1"));
        rig.event(a, joined.data, LEventCode::GAME_INIT);
        rig.join(b, TablesRig::joinPayload(FreeLobby, "1"));
        // Joining alone is not the end of it: each client also sends GAME_INIT for the table. b
        // can use a's join answer here, as both sit in the same room.
        rig.event(b, joined.data, LEventCode::GAME_INIT);
        rig.hub.clock.advance(5);
        a.transport->drop();
        rig.hub.clock.advance(1);

        Client back = rig.hub.signedIn(who);
        // Signing in may already have brought calls, so only those after this point belong to the
        // rejoin.
        const qsizetype before = back.calls.size();
        rig.hub.invoke(back, QStringLiteral("ReJoinRoom"),
                       {{"LobbyId", joined.data.value("LobbyId")}, {"RoomId", joined.data.value("RoomId")}});
        QList<QString> heard;
        for (qsizetype i = before; i < back.calls.size(); ++i) {
            const HubFixture::Call &call = back.calls[i];
            // Table events all arrive under the one hub method EventResponse, so they are listed
            // by event name, while direct answers such as OnRoomJoined keep their method. The
            // dereference relies on each such call carrying a known event method.
            heard << (call.method == QLatin1String("EventResponse")
                          ? eventName(*parseEventMethod(call.data.value("Method").toString()))
                          : call.method);
        }
        QVERIFY(heard.size() >= 4);
        // Only the first four are fixed, in this order: the answer has to come before the state,
        // and further events may follow.
        QCOMPARE(heard.mid(0, 4), (QList<QString>{"OnRoomJoined", "SET_PLAYER_DATA", "GAME_START_RESPONSE", "SYNC_GAME_DATA"}));
        // Without a seat there is nothing to come back to.
        Client c = rig.player(QStringLiteral("c"));
        // c names a real room with the right ids, so what is missing is the seat and nothing else.
        rig.hub.invoke(c, QStringLiteral("ReJoinRoom"),
                       {{"LobbyId", joined.data.value("LobbyId")}, {"RoomId", joined.data.value("RoomId")}});
        QCOMPARE(c.calls.last().method, QStringLiteral("OnRoomJoinFailed"));
    }

    // The game to go back to: a seat at a table not yet over, searching only while it waits.
    void currentGame()
    {
        TablesRig rig;
        Client a = rig.player(QStringLiteral("a")), b = rig.player(QStringLiteral("b"));
        // Asks afresh on each call, so the same client can be checked before and after the table
        // changes.
        const auto ask = [&rig](Client &c) {
            return rig.hub.rpc(c, RPC::CURRENT_GAME, QJsonObject{{"UserId", rig.userOf(c)}}).last().Data.toObject();
        };
        QCOMPARE(ask(a).value("RoomId").toString(), QString());
        const auto joined = rig.join(a, TablesRig::joinPayload(FreeLobby, "1"));
        QJsonObject game = ask(a);
        QCOMPARE(game.value("RoomId"), joined.data.value("RoomId"));
        QCOMPARE(game.value("RoomName").toString().size(), 36);
        QCOMPARE(game.value("LobbyName").toString(), FreeLobby);
        // a sits alone at a table for two, so the search is still on. Once b takes the second seat
        // the same question to a gives false, while the room stays the same.
        QCOMPARE(game.value("IsSearchingEnable").toBool(), true);
        rig.join(b, TablesRig::joinPayload(FreeLobby, "1"));
        QCOMPARE(ask(a).value("IsSearchingEnable").toBool(), false);
        QCOMPARE(ask(b).value("RoomId"), joined.data.value("RoomId"));
    }

    void refusedJoins_data()
    {
        // Each row carries a function and not a finished payload, because some refusals need
        // another player's room or code, which exists only after the test has built its rig.
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("hubMethod");
        // refusedJoins configures the entries 0 and 10, so a key ending in 3 has the right form
        // but names no lobby.
        QTest::newRow("a lobby that is not configured") << Setup([](TablesRig &, Client &) {
            return TablesRig::joinPayload(QStringLiteral("ONLINE_CLASSIC_2_3"), "1");
        }) << "Unknown lobby" << "JoinRoom";
        // The lobby key says classic while the table record says quick; the two must agree even
        // though the lobby exists.
        QTest::newRow("a table record of another lobby") << Setup([](TablesRig &, Client &) {
            return TablesRig::joinPayload(FreeLobby, "1", {}, GameMode::QUICK);
        }) << "does not match" << "JoinRoom";
        // This lobby exists and the record matches it, so only the missing deposit stands in the
        // way.
        QTest::newRow("an entry the balance does not cover") << Setup([](TablesRig &, Client &) {
            return TablesRig::joinPayload(QStringLiteral("ONLINE_CLASSIC_2_10"), "1", {}, GameMode::CLASSIC, 10);
        }) << "Not enough balance" << "JoinRoom";
        // The room is open and has a free seat, so the refusal is not about space: knowing both
        // ids does not let a player into an online room.
        QTest::newRow("a stranger's room by ids") << Setup([](TablesRig &rig, Client &) {
            Client owner = rig.player(QStringLiteral("owner"));
            const auto joined = rig.join(owner, TablesRig::joinPayload(FreeLobby, "1"));
            return QJsonObject{{"LobbyId", joined.data.value("LobbyId")}, {"RoomId", joined.data.value("RoomId")}, {"Method", "3"}};
        }) << "Room not found" << "JoinRoom";
        QTest::newRow("a rejoin without a seat") << Setup([](TablesRig &rig, Client &) {
            Client owner = rig.player(QStringLiteral("owner"));
            const auto joined = rig.join(owner, TablesRig::joinPayload(FreeLobby, "1"));
            return QJsonObject{{"LobbyId", joined.data.value("LobbyId")}, {"RoomId", joined.data.value("RoomId")}};
        }) << "no seat" << "ReJoinRoom";
        QTest::newRow("a private code never issued") << Setup([](TablesRig &, Client &) {
            return QJsonObject{{"lobby", "PRIVATE"}, {"roomName", "12345678"}, {"Method", "3"}};
        }) << "No table with this code" << "JoinRoom";
        // The code is real but its owner has not opened the table. Someone else trying to create
        // it gets the same message as for a code never issued.
        QTest::newRow("another user's private code") << Setup([](TablesRig &rig, Client &) {
            Client owner = rig.player(QStringLiteral("owner"));
            const auto made = rig.hub.rpc(owner, RPC::CREATE_PVT_TABLE, QJsonObject{{"BetAmount", 0}, {"Players", 2}});
            return TablesRig::joinPayload(QStringLiteral("PRIVATE"), "1", made.last().Data.toObject().value("TblId").toString());
        }) << "No table with this code" << "JoinRoom";
        // Ten different codes use up the minute's tries, and the clock does not move between them.
        // The next code must be met with the limit's message instead of the one for unknown codes.
        // The count of 10 has to follow TableRooms::CodeTriesPerMinute if that changes.
        QTest::newRow("the eleventh code in a minute") << Setup([](TablesRig &rig, Client &attacker) {
            for (int i = 0; i < 10; ++i)
                rig.join(attacker, {{"lobby", "PRIVATE"}, {"roomName", QString::number(10000000 + i)}, {"Method", "3"}});
            return QJsonObject{{"lobby", "PRIVATE"}, {"roomName", "10000010"}, {"Method", "3"}};
        }) << "Too many tries" << "JoinRoom";
        QTest::newRow("a room switch") << Setup([](TablesRig &, Client &) {
            return QJsonObject{{"lobby", FreeLobby}, {"roomName", "x"}, {"Method", "5"}};
        }) << "not supported" << "JoinRoom";
    }
    void refusedJoins()
    {
        QFETCH(Setup, setup);
        QFETCH(QString, message);
        QFETCH(QString, hubMethod);
        TableSettings settings;
        settings.ClassicBets = QStringLiteral("0, 10");
        TablesRig rig(settings);
        Client attacker = rig.player(QStringLiteral("attacker"));
        const QJsonObject payload = setup(rig, attacker);
        // Counted after setup, since setup may itself have opened a table for another player; the
        // comparison below is then about the refused call alone.
        const int tables = rig.tables->tableCount();
        rig.hub.invoke(attacker, hubMethod, payload);
        const HubFixture::Call answer = attacker.calls.last();
        // A refusal may arrive under either of these two methods, so the row's message is what
        // tells the cases apart.
        QVERIFY(answer.method == QLatin1String("OnRoomJoinFailed") || answer.method == QLatin1String("OnSwitchRoom"));
        QVERIFY2(answer.data.value("Msg").toString().contains(message), qPrintable(answer.data.value("Msg").toString()));
        QCOMPARE(rig.tables->tableCount(), tables);
        // A refused join must leave nothing behind: no extra table, and no room noted for the
        // user, which could otherwise affect a later join.
        QCOMPARE(rig.hub.rooms->roomOf(rig.userOf(attacker)), QString());
    }

    // A code from createpvttable makes the creator's table; a friend comes in by the code alone.
    void privateTableByCode()
    {
        TablesRig rig;
        Client owner = rig.player(QStringLiteral("owner")), friendly = rig.player(QStringLiteral("friend"));
        const auto made = rig.hub.rpc(owner, RPC::CREATE_PVT_TABLE, QJsonObject{{"BetAmount", 0}, {"Players", 2}, {"Game", "Classic"}});
        QVERIFY(made.last().Status);
        const QString code = made.last().Data.toObject().value("TblId").toString();
        QCOMPARE(code.size(), 8);
        // toInt gives 0 for text that is not a number, so this one check covers both points: the
        // code is all digits and has no leading zero. Eight digits reach at most 99999999, which
        // fits an int.
        QVERIFY(code.toInt() >= 10000000);
        // The create request said classic and the join record says quick. The room follows the
        // record, as the game info checked below shows.
        const auto mine = rig.join(owner, TablesRig::joinPayload(QStringLiteral("PRIVATE"), "1", code, GameMode::QUICK));
        QCOMPARE(mine.method, QStringLiteral("OnRoomJoined"));
        rig.event(owner, mine.data, LEventCode::GAME_INIT);
        const auto info = json::fromObject<PrivateGameDataModel>(rig.events(owner, LEventCode::SET_PRIVATE_GAME_INFO).last().Data.toObject());
        QCOMPARE(info.RoomCode, code);
        QCOMPARE(info.GameMode, QStringLiteral("QUICK"));

        // The friend sends no table record at all; the code alone leads to the room and its
        // settings.
        const auto theirs = rig.join(friendly, QJsonObject{{"lobby", "PRIVATE"}, {"roomName", code}, {"Method", "3"}});
        QCOMPARE(theirs.data.value("RoomId"), mine.data.value("RoomId"));
        rig.event(friendly, theirs.data, LEventCode::GAME_INIT);
        // Both seats are taken and both clients have sent GAME_INIT, yet the private table is
        // Ready and not Running: it goes on to the ready button instead of starting by itself.
        QCOMPARE(rig.tables->referee(mine.data.value("RoomId").toString())->state(), Referee::State::Ready);
        QCOMPARE(rig.events(friendly, LEventCode::SET_READY_BUTTON_IS_ENABLE).size(), 1);
    }

    // A friend asking about a code hears what the creator's room really is (its variant, size and
    // stake), not what the create request said; a code with no open room is refused.
    void privateTableInfo_data()
    {
        QTest::addColumn<QString>("stage"); // "made": code only; "opened": the creator's room is open
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("status");
        QTest::addColumn<QString>("text"); // GameMode, or the refusal
        // The quick mode is shown as One Goti in this answer, while the SET_PRIVATE_GAME_INFO
        // event in privateTableByCode gives the same mode as QUICK.
        QTest::newRow("one goti room") << "opened" << int(GameMode::QUICK) << true << "One Goti";
        QTest::newRow("classic room") << "opened" << int(GameMode::CLASSIC) << true << "Classic";
        QTest::newRow("room not open yet") << "made" << int(GameMode::QUICK) << false << "The table is not open yet";
        QTest::newRow("unknown code") << "none" << int(GameMode::QUICK) << false << "No table with this code";
    }
    void privateTableInfo()
    {
        QFETCH(QString, stage);
        QFETCH(int, mode);
        QFETCH(bool, status);
        QFETCH(QString, text);
        TablesRig rig;
        Client owner = rig.player(QStringLiteral("owner"), 5000), friendly = rig.player(QStringLiteral("friend"));
        // The request asks for classic whatever the row, so in the one goti row the request and
        // the opened room disagree and only the room's own mode passes.
        const auto made = rig.hub.rpc(owner, RPC::CREATE_PVT_TABLE, QJsonObject{{"BetAmount", 10}, {"Players", 3}, {"Game", "Ludo"}, {"GameMode", "Classic"}});
        QVERIFY(made.last().Status);
        QString code = made.last().Data.toObject().value("TblId").toString();
        if (stage == QLatin1String("opened")) {
            // joinPayload fixes an online record with two seats, so the record for a private table
            // of three is built here.
            TableInfoModel table;
            table.gameType = GameType::PRIVATE;
            table.gameMode = GameMode(mode);
            table.MaxPlayer = 3;
            table.BetAmount = 10;
            const QJsonObject options{{"CustomRoomProperties", QJsonObject{{"TableInfo", QString::fromUtf8(json::write(table))}}}};
            const auto mine = rig.join(owner, {{"lobby", "PRIVATE"}, {"roomName", code}, {"Plugin", "LudoPlugin"}, {"IsPublicRoom", "False"},
                                               {"roomOptions", QString::fromUtf8(QJsonDocument(options).toJson(QJsonDocument::Compact))}, {"Method", "1"}});
            QCOMPARE(mine.method, QStringLiteral("OnRoomJoined"));
        } else if (stage == QLatin1String("none")) {
            // Issued codes have eight digits, so this one cannot match the code just made.
            code = QStringLiteral("12345");
        }
        const auto answer = rig.hub.rpc(friendly, RPC::GET_PRIVATE_GAME_INFO, QJsonObject{{"UserId", rig.userOf(friendly)}, {"TblId", code}});
        QCOMPARE(answer.last().Status, status);
        if (!status) {
            // Refusals are compared in full, so the two cases, a code not opened yet and a code
            // never issued, cannot be mixed up.
            QCOMPARE(answer.last().Message, text);
            return;
        }
        const auto info = json::fromObject<PvtTblInfoModel>(answer.last().Data.toObject());
        QCOMPARE(info.GameMode, text);
        QCOMPARE(info.TblId, code);
        // Numbers come as text in this model. The prize follows the same rule as the public
        // tables: three entries of 10 make 30, and a tenth less is 27.
        QCOMPARE(info.Players, QStringLiteral("3"));
        QCOMPARE(info.BetAmount, QStringLiteral("10"));
        QCOMPARE(info.WinAmt, QStringLiteral("27"));
        QCOMPARE(info.UserId, rig.userOf(owner));
    }

    // Look-ups share the code tries of joins by code: ten a minute.
    void privateTableLookUpsAreLimited()
    {
        TablesRig rig;
        Client guesser = rig.player(QStringLiteral("guesser"));
        // Uses up the limit exactly, with the clock standing still; the look-up after the loop is
        // the first one over it.
        for (int i = 0; i < TableRooms::CodeTriesPerMinute; ++i)
            rig.hub.rpc(guesser, RPC::GET_PRIVATE_GAME_INFO, QJsonObject{{"TblId", QString::number(10000000 + i)}});
        const auto answer = rig.hub.rpc(guesser, RPC::GET_PRIVATE_GAME_INFO, QJsonObject{{"TblId", "10000099"}});
        QVERIFY(answer.last().Message.contains(QStringLiteral("Too many tries")));
        // One second past the minute. The same code is then really looked up and found unknown, so
        // the earlier refusal did not depend on the code.
        rig.hub.clock.advance(61);
        QCOMPARE(rig.hub.rpc(guesser, RPC::GET_PRIVATE_GAME_INFO, QJsonObject{{"TblId", "10000099"}}).last().Message,
                 QStringLiteral("No table with this code"));
    }

    void unusedCodesExpire()
    {
        TablesRig rig;
        Client owner = rig.player(QStringLiteral("owner"));
        const auto made = rig.hub.rpc(owner, RPC::CREATE_PVT_TABLE, QJsonObject{{"BetAmount", 0}, {"Players", 2}});
        // One second beyond the lifetime. The creator is the one who tries, so the refusal is due
        // to the code's age and not to who uses it.
        rig.hub.clock.advance(TableRooms::CodeLifetime + 1);
        const QString code = made.last().Data.toObject().value("TblId").toString();
        QCOMPARE(rig.join(owner, TablesRig::joinPayload(QStringLiteral("PRIVATE"), "1", code)).method, QStringLiteral("OnRoomJoinFailed"));
    }

    void chatAndEmoji_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QJsonObject>("data");
        QTest::addColumn<QJsonObject>("relayed"); // empty: nothing relayed
        // #a and #b stand for the two players, whose real ids exist only once the rig is running;
        // named puts them in. The sender's id replaces the forged one, and the spaces around the
        // text are trimmed.
        QTest::newRow("a forged sender") << "ChatMessage" << QJsonObject{{"UserId", "someone"}, {"Message", " hi "}}
                                         << QJsonObject{{"UserId", "#a"}, {"Message", "hi"}};
        // Angle brackets, ampersands and control characters are dropped one by one, not as whole
        // tags: the tag leaves a href='x', its end leaves /a and the entity leaves amp;. Quotes
        // and slashes stay.
        QTest::newRow("markup and control characters")
            << "ChatMessage" << QJsonObject{{"Message", "<a href='x'>go</a>\n\u0001&amp;"}}
            << QJsonObject{{"UserId", "#a"}, {"Message", "a href='x'go/aamp;"}};
        // The line is cut to 200 characters and still relayed, not refused.
        QTest::newRow("a long line") << "ChatMessage" << QJsonObject{{"Message", QString(500, QLatin1Char('x'))}}
                                     << QJsonObject{{"UserId", "#a"}, {"Message", QString(200, QLatin1Char('x'))}};
        // Once the brackets and the tab are gone the text is empty, and an empty line is not sent
        // on.
        QTest::newRow("nothing left to say") << "ChatMessage" << QJsonObject{{"Message", "<>\t"}} << QJsonObject{};
        // The sender claims position 3 but 2 is relayed: the position comes from where the target
        // really sits, as b joined second.
        QTest::newRow("an emoji at a seat") << "SendEmoji" << QJsonObject{{"ToUserId", "#b"}, {"ToUserPosition", 3}, {"emojiType", "Tea"}}
                                            << QJsonObject{{"FromUserId", "#a"}, {"ToUserId", "#b"}, {"ToUserPosition", 2}, {"emojiType", "Tea"}};
        // A kind may be sent as a number and goes out by name, 4 becoming Cry. The position is
        // left out and filled in from the target's seat.
        QTest::newRow("an emoji by number") << "SendEmoji" << QJsonObject{{"ToUserId", "#b"}, {"emojiType", 4}}
                                            << QJsonObject{{"FromUserId", "#a"}, {"ToUserId", "#b"}, {"ToUserPosition", 2}, {"emojiType", "Cry"}};
        QTest::newRow("an emoji kind that is none") << "SendEmoji" << QJsonObject{{"ToUserId", "#b"}, {"emojiType", 12}} << QJsonObject{};
        QTest::newRow("an emoji at nobody's seat") << "SendEmoji" << QJsonObject{{"ToUserId", "ghost"}, {"emojiType", "Tea"}} << QJsonObject{};
    }
    void chatAndEmoji()
    {
        QFETCH(QString, method);
        QFETCH(QJsonObject, data);
        QFETCH(QJsonObject, relayed);
        TablesRig rig;
        Client a = rig.player(QStringLiteral("a")), b = rig.player(QStringLiteral("b"));
        const auto joined = rig.join(a, TablesRig::joinPayload(FreeLobby, "1"));
        rig.join(b, TablesRig::joinPayload(FreeLobby, "1"));
        // Works on a copy, so the fetched row stays as it was. toString gives an empty string for
        // values that are not text, so numbers such as the position pass through unchanged. Only
        // the top level is searched.
        const auto named = [&](QJsonObject o) {
            for (auto it = o.begin(); it != o.end(); ++it) {
                if (it->toString() == QLatin1String("#a"))
                    *it = rig.userOf(a);
                else if (it->toString() == QLatin1String("#b"))
                    *it = rig.userOf(b);
            }
            return o;
        };
        rig.hub.invoke(a, QStringLiteral("PublicBroadcast"),
                       {{"RoomId", joined.data.value("RoomId")}, {"LobbyId", joined.data.value("LobbyId")},
                        {"Method", method}, {"Data", named(data)}});
        const QList<QJsonObject> heard = rig.broadcasts(b);
        QCOMPARE(heard.size(), relayed.isEmpty() ? 0 : 1);
        if (!relayed.isEmpty()) {
            QCOMPARE(heard.first().value("Data").toObject(), named(relayed));
            QCOMPARE(rig.broadcasts(a).size(), 1); // the sender sees its own line by the echo
        }
    }

    void chatFloodIsCut()
    {
        TablesRig rig;
        Client a = rig.player(QStringLiteral("a")), b = rig.player(QStringLiteral("b"));
        const auto joined = rig.join(a, TablesRig::joinPayload(FreeLobby, "1"));
        rig.join(b, TablesRig::joinPayload(FreeLobby, "1"));
        // Ten lines are sent without the clock moving, and three get through.
        for (int i = 0; i < 10; ++i)
            rig.hub.invoke(a, QStringLiteral("PublicBroadcast"),
                           {{"RoomId", joined.data.value("RoomId")}, {"Method", "ChatMessage"}, {"Data", QJsonObject{{"Message", "spam"}}}});
        QCOMPARE(rig.broadcasts(b).size(), 3);
        // One second makes room for at least one more line. The count then goes from 3 to 4, which
        // also shows that the seven cut lines were dropped and not queued for later.
        rig.hub.clock.advance(1.0);
        rig.hub.invoke(a, QStringLiteral("PublicBroadcast"),
                       {{"RoomId", joined.data.value("RoomId")}, {"Method", "ChatMessage"}, {"Data", QJsonObject{{"Message", "again"}}}});
        QCOMPARE(rig.broadcasts(b).size(), 4);
    }

    // For the load bench every table event may carry its send time; the envelope is otherwise the
    // same, and without the setting nothing is added.
    void stampedEvents_data()
    {
        QTest::addColumn<bool>("stamp");
        QTest::newRow("off") << false;
        QTest::newRow("on") << true;
    }
    void stampedEvents()
    {
        QFETCH(bool, stamp);
        TableSettings settings;
        settings.StampEvents = stamp;
        TablesRig rig(settings);
        Client a = rig.player(QStringLiteral("a"));
        const auto joined = rig.join(a, TablesRig::joinPayload(FreeLobby, "1"));
        const qsizetype before = a.calls.size();
        // Stamps are compared with real steady clock time in microseconds and not with the rig's
        // manual clock, so the test takes its own readings before and after.
        const qint64 from = std::chrono::duration_cast<std::chrono::microseconds>(
                                std::chrono::steady_clock::now().time_since_epoch()).count();
        rig.event(a, joined.data, LEventCode::GAME_INIT);
        // Collecting comes before the second reading, so each event gathered here was sent between
        // the two bounds.
        rig.hub.collect(a);
        const qint64 to = std::chrono::duration_cast<std::chrono::microseconds>(
                              std::chrono::steady_clock::now().time_since_epoch()).count();
        int events = 0;
        for (qsizetype i = before; i < a.calls.size(); ++i) {
            // A copy, because take below removes the stamp from it; what is left must then read as
            // the plain envelope.
            QJsonObject call = a.calls[i].data;
            if (a.calls[i].method != QLatin1String("EventResponse"))
                continue;
            ++events;
            QCOMPARE(call.contains(QLatin1String(TableRooms::StampKey)), stamp);
            if (stamp) {
                const qint64 sentAt = qint64(call.take(QLatin1String(TableRooms::StampKey)).toDouble());
                QVERIFY(sentAt >= from && sentAt <= to);
            }
            QCOMPARE(QJsonValue(call.value("RoomId")), joined.data.value("RoomId"));
            QCOMPARE(json::fromObject<BaseDataModel>(call).Type, RequestType::EVENT);
        }
        // Guards against a loop that found no events and so checked nothing.
        QVERIFY(events >= 3); // TABLE_INFO, GAME_HAND_ID, SEAT_POSITION, ...
    }

    // Before the start a player whose connection is gone is stood up after the disconnect timeout;
    // the others hear the seat go.
    void goneWhileWaiting()
    {
        TableSettings settings;
        // Four seats with only two players and a long matchmaking wait keep the table waiting, so
        // the seat can be lost only through the dropped connection.
        settings.PlayerCounts = QStringLiteral("4");
        settings.MatchmakingWait = 300;
        TablesRig rig(settings);
        Client a = rig.player(QStringLiteral("a")), b = rig.player(QStringLiteral("b"));
        const QString lobby = QStringLiteral("ONLINE_CLASSIC_4_0");
        QJsonObject payload = TablesRig::joinPayload(lobby, "1");
        // The record from joinPayload says two seats, which would not match this lobby of four.
        payload.insert(QStringLiteral("roomOptions"), QString()); // no table record: nothing to match
        const auto joined = rig.join(a, payload);
        rig.join(b, payload);
        rig.event(a, joined.data, LEventCode::GAME_INIT);
        rig.event(b, joined.data, LEventCode::GAME_INIT);
        Referee *referee = rig.tables->referee(joined.data.value("RoomId").toString());
        a.transport->drop();
        // Just short of the table's own timeout, the seat must still be held.
        rig.hub.clock.advance(settings.DisconnectTimeout - 1);
        QVERIFY(referee->isSeated(rig.userOf(a)));
        // The connection layer has a timeout of its own before the table's may count. Both
        // advances together come to one second more than the sum of the two timeouts, so the seat
        // is gone whether they overlap or run one after the other.
        rig.hub.clock.advance(ConnectionManager::Options{}.disconnectTimeout + 2);
        QVERIFY(!referee->isSeated(rig.userOf(a)));
        QCOMPARE(rig.events(b, LEventCode::STANDUP_RESPONSE).size(), 1);
    }

    // With bots on, a lone player's table fills after the wait and bots play through the referee.
    void botsFillTheTable()
    {
        TableSettings settings;
        settings.Bots = true;
        TablesRig rig(settings);
        Client a = rig.player(QStringLiteral("a"));
        const auto joined = rig.join(a, TablesRig::joinPayload(FreeLobby, "1"));
        rig.event(a, joined.data, LEventCode::GAME_INIT);
        // The person's dice roll by themselves, so the game moves on to the bot without the test
        // sending any rolls.
        rig.event(a, joined.data, LEventCode::SET_AUTO_DICE_ROLL, {{"IsDiceAuto", "True"}});
        Referee *referee = rig.tables->referee(joined.data.value("RoomId").toString());
        // Stops a tenth of a second before the wait ends; the next step of 0.2 goes a tenth past
        // it. The change from Waiting to Running is thus pinned to the setting.
        rig.hub.clock.advance(settings.MatchmakingWaitWithBots - 0.1);
        QCOMPARE(referee->state(), Referee::State::Waiting);
        rig.hub.clock.advance(0.2);
        QCOMPARE(referee->state(), Referee::State::Running);
        const QJsonArray seats = rig.events(a, LEventCode::SET_PLAYER_DATA).last().Data.toArray();
        QCOMPARE(seats.size(), 2);
        QCOMPARE(seats.at(1).toObject().value("IsBot").toBool(), true);
        // The dice are the table's own (a fresh seed each run): the person's first turn may take a
        // few extra turns and pawn choices that time out, so the bot's roll is waited for, up to
        // well past the longest such run.
        bool botMoved = false;
        // At most 240 steps of half a second, so two minutes of game time, ending at the first
        // roll by a bot.
        for (int step = 0; step < 240 && !botMoved; ++step) {
            rig.hub.clock.advance(0.5);
            // Each step reads the whole history again; that is harmless, since botMoved only ever
            // goes from false to true. Bots are told apart by the prefix of their user id.
            for (const BaseDataModel &e : rig.events(a, LEventCode::ON_DICE_ROLL_RESPONSE))
                botMoved |= e.Data.toObject().value("UserId").toString().startsWith(QLatin1String("bot-"));
        }
        QVERIFY(botMoved);
    }

    // The dice record is served once the game is over, never before, and checks out; it is kept
    // in the store, so the tables of a restarted server still serve it.
    void fairRecordAfterTheGameOnly()
    {
        TableSettings settings;
        settings.Bots = true;
        TablesRig rig(settings);
        FairStore store(*rig.hub.db);
        rig.tables->setFairStore(&store);
        http::HttpRouter router;
        rig.tables->installFair(router);
        Client a = rig.player(QStringLiteral("a"));
        const auto joined = rig.join(a, TablesRig::joinPayload(FreeLobby, "1"));
        rig.event(a, joined.data, LEventCode::GAME_INIT);
        // Sent before the table fills, so the player's own seed can still go into the hand. It is
        // hex text for two bytes, which is how it is compared with the record later.
        rig.event(a, joined.data, LEventCode::SET_PLAYER_SEED, {{"Seed", "5eed"}});
        rig.event(a, joined.data, LEventCode::SET_AUTO_DICE_ROLL, {{"IsDiceAuto", "True"}});
        Referee *referee = rig.tables->referee(joined.data.value("RoomId").toString());
        const QByteArray path = "/fair/" + referee->handId().toUtf8();
        // The hash is handed out before the first roll: 64 hex digits for 32 bytes. It must equal
        // the hash in the record served after the game, which ties the dice to a seed fixed in
        // advance.
        const QString seedHash = rig.events(a, LEventCode::GAME_HAND_ID).last().Data.toObject().value("SeedHash").toString();
        QCOMPARE(seedHash.size(), 64);
        rig.hub.clock.advance(settings.MatchmakingWaitWithBots + 5);
        QCOMPARE(referee->state(), Referee::State::Running);
        // The hand exists and is being played, yet its path answers 404 just as an unknown hand
        // does.
        QCOMPARE(request(router, path).status, 404);

        // Up to 20000 steps of a tenth of a second, so 2000 seconds of game time. If no winner
        // appears by then, the request below still meets a 404 and the test fails there.
        for (int i = 0; i < 20000 && rig.events(a, LEventCode::SET_WINNER).isEmpty(); ++i)
            rig.hub.clock.advance(0.1);
        const http::HttpResponse served = request(router, path);
        QCOMPARE(served.status, 200);
        rules::fair::HandRecord record;
        QVERIFY(rules::fair::HandRecord::fromJson(QJsonDocument::fromJson(served.body).object(), &record));
        QCOMPARE(QString::fromLatin1(record.seedHash.toHex()), seedHash);
        // The player's seed has to be among those in the record, which shows that the player had a
        // part in the dice.
        QVERIFY(std::find(record.playerSeeds.cbegin(), record.playerSeeds.cend(), QByteArray::fromHex("5eed")) != record.playerSeeds.cend());
        const rules::fair::Verdict verdict = rules::fair::verify(record);
        QVERIFY2(verdict.ok, qPrintable(verdict.problem));
        // Makes sure the verdict is about real rolls; a record without any would prove nothing.
        QVERIFY(verdict.rolls > 0);
        QCOMPARE(request(router, "/fair/not-a-hand").status, 404);
        QCOMPARE(request(router, path, http::HttpRequest::Method::Post).status, 404);
        QCOMPARE(rig.tables->fairRecordsInMemory(), 0); // served from the store, not held twice

        // Stands in for a restarted server: a second set of tables on the same hub and database,
        // which has seen no game of its own. No bank is needed, as nobody joins it.
        TableRooms restarted(*rig.hub.hub, rig.hub.clock, LobbyCatalog(settings), nullptr,
                             [](const QString &userId) { return Referee::Profile{userId, userId, {}}; });
        http::HttpRouter afterRestart;
        restarted.installFair(afterRestart);
        QCOMPARE(request(afterRestart, path).status, 404); // without the store, nothing is known
        // The store is set after the route was installed and still takes effect, so the handler
        // looks for it on each request and not at installation.
        restarted.setFairStore(&store);
        const http::HttpResponse again = request(afterRestart, path);
        QCOMPARE(again.status, 200);
        // Compared as parsed JSON, so the order of keys and the spacing do not matter, only the
        // content.
        QCOMPARE(QJsonDocument::fromJson(again.body), QJsonDocument::fromJson(served.body));
    }
};

// Supplies a main with a core application and no GUI. The moc output is included after it because
// the Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestTableRooms)
#include "tst_table_rooms.moc"
