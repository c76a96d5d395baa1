/*
 * Plays a tournament from the paid entry to the leaderboard, inside one process and on a clock the
 * tests move by hand. TournamentRig wires the hub, the wallet, the tables and the tournament
 * together. A test joins through the API dispatcher, takes the room named in the answer to the hub
 * with sitDown, advances the clock and then reads the events the client received, the wallet
 * balance and the store. The fee of 10 is 1000 paise, so a player who starts with 5000 and holds
 * one entry shows 4000. Because time passes only through the clock, deadlines and unanswered turns
 * are reached without waiting.
 */
#include "support/HubFixture.h"

#include "referee/TableRooms.h"
#include "referee/TournamentTables.h"
#include "referee/WalletBank.h"

#include "records/ApiMethod.h"
#include "records/CurrentGameDataModel.h"
#include "records/EventRecords.h"
#include "rpc/LobbyRpcs.h"
#include "rpc/RpcDispatcher.h"
#include "store/TournamentStore.h"

using namespace ludo;
using namespace ludo::server;
using Client = HubFixture::Client;

namespace {

// Handed to the tournament as its server's name; the tests look for the same text in the join's
// answer, in TABLE_INFO and in the current game.
const QString PluginUrl = QStringLiteral("127.0.0.1:7001");

// The hub in one process with its tables and the tournament on them, on the manual clock; the
// tournament endpoint's methods are asked directly in the name of the user a post proved.
struct TournamentRig
{
    // Declared first and therefore destroyed last: the members below are built on its database,
    // wallet, clock and index.
    HubFixture hub;
    std::unique_ptr<RpcDispatcher> rpcs;
    // Not installed on the hub, unlike rpcs; the helpers call answer() on it and get the reply as
    // a return value.
    std::unique_ptr<RpcDispatcher> api;
    std::unique_ptr<WalletBank> bank;
    std::unique_ptr<TableRooms> tables;
    std::unique_ptr<TournamentStore> store;
    std::unique_ptr<TournamentTables> tournament;
    std::unique_ptr<LobbyRpcs> lobbyRpcs;
    // User ids in the order they were notified. The bank's callback and the tournament's both
    // append here, so a test that counts notifications clears the list first.
    QStringList pushed;

    explicit TournamentRig(TournamentSettings settings = {})
    {
        const auto guidOf = [this](const QString &userId) { return hub.profiles->guidOf(userId); };
        rpcs = std::make_unique<RpcDispatcher>(guidOf);
        api = std::make_unique<RpcDispatcher>(guidOf, RpcDispatcher::Options{RequestType::API, QStringLiteral("Unknown user or Guid")});
        bank = std::make_unique<WalletBank>(*hub.wallet, [this](const QString &userId) { pushed << userId; });
        // The tables take the bank as a raw pointer, so bank is created before them and has to
        // outlive them. The profile callback makes up names of the form "Player " plus four
        // characters of the id, which keeps them distinct from the names stored for the users.
        tables = std::make_unique<TableRooms>(*hub.hub, hub.clock, LobbyCatalog(TableSettings{}), bank.get(),
                                              [](const QString &userId) { return Referee::Profile{userId, QStringLiteral("Player ") + userId.left(4), {}}; });
        tables->registerWith(*rpcs);
        rpcs->install(*hub.hub);
        store = std::make_unique<TournamentStore>(*hub.db, *hub.wallet);
        tournament = std::make_unique<TournamentTables>(*tables, *store, hub.clock, settings, PluginUrl,
                                                        [this](const QString &userId) { pushed << userId; });
        tournament->registerApiWith(*api);
        // The tables and lobbyRpcs are given the same index.
        tables->attach(*hub.index);
        lobbyRpcs = std::make_unique<LobbyRpcs>(ContactModel{}, *hub.index);
        lobbyRpcs->registerApiWith(*api);
    }
    // Takes things down in the reverse of their dependencies. The RPC handler leaves the hub
    // first, so no request reaches the tables while they go. The tournament holds references to
    // the tables and the store, so it is reset before them. Doing this in the body also means
    // pushed still exists, which as the last member would otherwise be destroyed before both.
    ~TournamentRig()
    {
        hub.hub->handlers().remove(RequestType::RPC);
        tournament.reset();
        tables.reset();
    }

    // The money is credited before the client signs in. A paise of 0 skips the credit altogether
    // instead of booking a deposit of nothing.
    Client player(const QString &name, qint64 paise)
    {
        const auto who = hub.user(name);
        if (paise > 0)
            hub.wallet->credit(who.UserId, WalletStore::Wallet::Deposit, paise, QStringLiteral("deposit"));
        return hub.signedIn(who);
    }
    QString userOf(const Client &c) { return hub.hub->userOf(c.id); }
    // The user is found through the client's connection, so the client must be signed in. The
    // wallet's answer is dereferenced unchecked, which needs a user the wallet knows.
    qint64 balance(const Client &c) { return hub.wallet->balance(userOf(c))->total(); }

    // jointournament as the proved user asks it; claimed: the UserId the request names.
    BaseDataModel joinTournament(const QString &proved, const QString &claimed, const QString &tid = QStringLiteral("T1"))
    {
        BaseDataModel request;
        request.Type = RequestType::API;
        request.Method = ApiMethod::JOIN_TOURNAMENT;
        // The Guid belongs to the claimed user, not the proved one. A request in another user's
        // name thus carries a matching UserId and Guid, and only the difference from the proved
        // user can get it refused.
        request.Data = QJsonObject{{"UserId", claimed}, {"Guid", hub.profiles->guidOf(claimed)}, {"Tid", tid}};
        return api->answer(QString(), proved, request);
    }
    CurrentGameDataModel currentGame(const Client &c)
    {
        BaseDataModel request;
        request.Type = RequestType::API;
        request.Method = ApiMethod::CURRENT_GAME;
        request.Data = QJsonObject{{"UserId", userOf(c)}};
        return json::fromObject<CurrentGameDataModel>(api->answer(QString(), userOf(c), request).Data.toObject());
    }
    // A refusal is only logged with its message; the caller still gets a record, made from
    // whatever data the answer had, and its own comparisons then fail.
    CurrentGameDataModel joined(const Client &c)
    {
        const BaseDataModel answer = joinTournament(userOf(c), userOf(c));
        if (!answer.Status)
            qWarning("jointournament refused: %s", qPrintable(answer.Message));
        return json::fromObject<CurrentGameDataModel>(answer.Data.toObject());
    }
    // The client's join of a known room (Method 3), then GAME_INIT; the answer's record.
    QJsonObject sitDown(Client &c, const CurrentGameDataModel &game)
    {
        hub.invoke(c, QStringLiteral("JoinRoom"),
                   {{"lobby", game.LobbyName}, {"roomName", game.RoomName}, {"Plugin", "LudoPlugin"}, {"IsPublicRoom", "False"},
                    {"LobbyId", game.LobbyId}, {"RoomId", game.RoomId}, {"roomOptions", "{}"}, {"Method", "3"}});
        // Takes the last call the client received as the answer to JoinRoom, so it must be read
        // right after the invoke. It is a copy, independent of what GAME_INIT below adds to
        // c.calls.
        const HubFixture::Call answer = c.calls.last();
        if (answer.method == QLatin1String("OnRoomJoined"))
            event(c, answer.data, LEventCode::GAME_INIT);
        // An empty object means the join was refused, and GAME_INIT was not sent; the tests use
        // isEmpty() to check for that.
        return answer.method == QLatin1String("OnRoomJoined") ? answer.data : QJsonObject{};
    }
    void event(Client &c, const QJsonObject &room, LEventCode code)
    {
        BaseDataModel request;
        request.Type = RequestType::EVENT;
        request.RoomId = room.value(QLatin1String("RoomId")).toString();
        request.LobbyId = room.value(QLatin1String("LobbyId")).toString();
        request.Method = eventMethod(code);
        request.Data = QJsonObject{{"UserId", userOf(c)}};
        hub.invoke(c, QStringLiteral("OnRequestEvent"), json::toObject(request));
    }
    // Searches from the client's first response on and consumes nothing, so a size of 1 means the
    // event came once in the client's whole life, not once since the last look.
    QList<QJsonValue> events(Client &c, LEventCode code)
    {
        QList<QJsonValue> out;
        for (const BaseDataModel &e : hub.responsesSince(c, 0)) {
            if (e.Type == RequestType::EVENT && e.Method == eventMethod(code))
                out << e.Data;
        }
        return out;
    }
    // Returns -1 when no points have arrived, which keeps that apart from a score of 0. Reading
    // element 0 is enough because a tournament table seats one player.
    int lastPoints(Client &c)
    {
        const QList<QJsonValue> points = events(c, LEventCode::SET_PLAYER_POINTS);
        return points.isEmpty() ? -1 : points.last().toArray().at(0).toObject().value(QLatin1String("Points")).toInt();
    }
};

// EntryFee is in whole units while the wallet counts paise: 10 here takes 1000 from a balance.
TournamentSettings settingsWith(int maxEntry, const QString &end = {})
{
    TournamentSettings s;
    s.Id = QStringLiteral("T1");
    s.EntryFee = 10;
    s.MaxEntry = maxEntry;
    s.EndTime = end;
    return s;
}

} // namespace

// The tournament on the tables: entries bought with the server's own fee, promised solo tables
// on the tournament's server, refunds for tables nobody joined, and the scores on the board.
class TestTournamentTables : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The fee is taken once, with the entry; a second tap before the table is joined answers the
    // same table; the table itself asks for nothing more.
    void joinDebitsTheFeeOnce()
    {
        TournamentRig rig(settingsWith(3));
        Client a = rig.player(QStringLiteral("a"), 5000);
        const CurrentGameDataModel game = rig.joined(a);
        QCOMPARE(game.gameMode, GameMode::TOURNAMENT);
        QCOMPARE(game.PluginUrl, PluginUrl);
        QCOMPARE(game.TId, QStringLiteral("T1"));
        QCOMPARE(game.MaxPlayer, 1);
        QCOMPARE(game.Bet, 10.0);
        QCOMPARE(game.RoomName.size(), 36);
        QVERIFY(!game.RoomId.isEmpty());
        QCOMPARE(rig.balance(a), 4000);
        // A second debit would leave 3000, so the unchanged 4000 below shows that the repeated
        // join was answered from the entry already open.
        QCOMPARE(rig.joined(a).RoomId, game.RoomId);
        QCOMPARE(rig.balance(a), 4000);

        const QJsonObject room = rig.sitDown(a, game);
        QCOMPARE(room.value("RoomId").toString(), game.RoomId);
        const QList<QJsonValue> info = rig.events(a, LEventCode::TABLE_INFO);
        QCOMPARE(info.size(), 1);
        QCOMPARE(info.first().toObject().value("gameMode").toString(), QStringLiteral("TOURNAMENT"));
        QCOMPARE(info.first().toObject().value("TId").toString(), QStringLiteral("T1"));
        QCOMPARE(info.first().toObject().value("PluginUrl").toString(), PluginUrl);
        // Lets the table start its game. The balance is read again once it is running, since a
        // table that charged its bet at the start would show up then.
        rig.hub.clock.advance(5);
        QCOMPARE(rig.tables->referee(game.RoomId)->state(), Referee::State::Running);
        QCOMPARE(rig.balance(a), 4000);
        // The game to go back to names the tournament's server.
        const CurrentGameDataModel current = rig.currentGame(a);
        QCOMPARE(current.RoomId, game.RoomId);
        QCOMPARE(current.gameMode, GameMode::TOURNAMENT);
        QCOMPARE(current.PluginUrl, PluginUrl);
        QCOMPARE(current.TId, QStringLiteral("T1"));
        QVERIFY(!current.IsSearchingEnable);
        // Nobody else sits down at a table promised to a.
        Client b = rig.player(QStringLiteral("b"), 5000);
        // b has the money and presents a's exact lobby and room ids, so the refusal comes from the
        // table being promised to someone else.
        QVERIFY(rig.sitDown(b, game).isEmpty());
        // Nor past the deadline is the played entry given back.
        rig.hub.clock.advance(TournamentTables::JoinDeadline + 1);
        QCOMPARE(rig.balance(a), 4000);
    }

    void refused_data()
    {
        QTest::addColumn<QString>("why");
        QTest::addColumn<QString>("message");
        QTest::newRow("no entries left") << "entries" << "No entries left";
        QTest::newRow("balance short") << "balance" << "Not enough balance";
        QTest::newRow("over") << "over" << "The tournament is not live";
        QTest::newRow("unknown tournament") << "unknown" << "No such tournament";
        // An empty message means the wording is left open: the test then only asks that there is
        // some message.
        QTest::newRow("another user's id") << "foreign" << "";
    }
    void refused()
    {
        QFETCH(QString, why);
        QFETCH(QString, message);
        TournamentRig rig(settingsWith(2, why == QLatin1String("over") ? QStringLiteral("2020-01-01T00:00:00Z") : QString()));
        // 500 paise is half of the fee of 1000, so that row fails on the balance alone; the other
        // rows have enough for it.
        Client a = rig.player(QStringLiteral("a"), why == QLatin1String("balance") ? 500 : 5000);
        Client b = rig.player(QStringLiteral("b"), 5000);
        if (why == QLatin1String("entries")) {
            for (int i = 0; i < 2; ++i) {
                // Uses up both entries directly in the store, without tables. Each is finished at
                // once, so a has no open entry left that a join could answer with, yet finished
                // entries still count towards the limit of 2.
                const auto entry = rig.store->enter(QStringLiteral("T1"), rig.userOf(a), {1000, 2, 100});
                QVERIFY(entry && rig.store->finish(entry->id, 10));
            }
        }
        // Read after the entries above were made, so whatever they cost is not mistaken for a
        // charge by the refused join.
        const qint64 before = rig.balance(a), beforeB = rig.balance(b);
        const BaseDataModel answer = why == QLatin1String("foreign") ? rig.joinTournament(rig.userOf(a), rig.userOf(b))
                                     : why == QLatin1String("unknown") ? rig.joinTournament(rig.userOf(a), rig.userOf(a), QStringLiteral("T9"))
                                                                       : rig.joinTournament(rig.userOf(a), rig.userOf(a));
        QVERIFY(!answer.Status);
        if (!message.isEmpty())
            QCOMPARE(answer.Message, message);
        else
            QVERIFY(!answer.Message.isEmpty());
        QCOMPARE(rig.balance(a), before);
        QCOMPARE(rig.balance(b), beforeB);
        // b never joins in its own name, so an entry here could only come from a's request that
        // named b. The entries of a are not compared, as one row creates two on purpose.
        QCOMPARE(rig.store->entriesOf(QStringLiteral("T1"), rig.userOf(b)), 0);
    }

    // A promised table nobody sat down at within 120 s is withdrawn and its fee given back.
    void notJoinedInTimeIsRefunded()
    {
        // With a single entry allowed, the second join further down can succeed only if the refund
        // also gives the entry back.
        TournamentRig rig(settingsWith(1));
        Client a = rig.player(QStringLiteral("a"), 5000);
        const CurrentGameDataModel game = rig.joined(a);
        QCOMPARE(rig.balance(a), 4000);
        // Stops one second short of the deadline, at 119 of 120 s, where nothing may be refunded
        // yet. The next step of 2 s lands on 121.
        rig.hub.clock.advance(TournamentTables::JoinDeadline - 1);
        QCOMPARE(rig.balance(a), 4000);
        // Drops the notifications of the join, so the comparison below sees just the refund's,
        // exactly one and for a.
        rig.pushed.clear();
        rig.hub.clock.advance(2);
        QCOMPARE(rig.balance(a), 5000);
        QCOMPARE(rig.pushed, QStringList{rig.userOf(a)});
        QCOMPARE(rig.store->entriesOf(QStringLiteral("T1"), rig.userOf(a)), 0);
        // The record from the first join is no longer good for a seat, so a late client cannot
        // play on a fee it got back.
        QVERIFY(rig.sitDown(a, game).isEmpty());
        // The entry is free again.
        QVERIFY(rig.joinTournament(rig.userOf(a), rig.userOf(a)).Status);
        QCOMPARE(rig.balance(a), 4000);
        // A restart ends every table: an entry still open then is refunded too.
        rig.tournament.reset();
        // The new object works on the same store, which is how it can know of the entry opened
        // before. It is not registered with the api dispatcher, so joinTournament must not be used
        // from here on.
        rig.tournament = std::make_unique<TournamentTables>(*rig.tables, *rig.store, rig.hub.clock, settingsWith(1), PluginUrl);
        QCOMPARE(rig.balance(a), 5000);
        QCOMPARE(rig.store->openEntries(), QList<qint64>{});
    }

    // Leaving mid-game keeps what was played; the leader's score reaches every live table of the
    // tournament, and the last table's end names the best score with the entries left.
    void scoresAcrossTables()
    {
        TournamentRig rig(settingsWith(3));
        Client a = rig.player(QStringLiteral("a"), 5000);
        Client b = rig.player(QStringLiteral("b"), 5000);
        // Each player gets a table of their own, so the two meet only through the tournament's
        // scores.
        const QJsonObject roomA = rig.sitDown(a, rig.joined(a));
        const QJsonObject roomB = rig.sitDown(b, rig.joined(b));
        QVERIFY(!roomA.isEmpty() && !roomB.isEmpty());
        // Unanswered turns time out and are played for the player: the scores grow.
        rig.hub.clock.advance(120);
        const int scoreA = rig.lastPoints(a);
        QVERIFY2(scoreA > 0, qPrintable(QString::number(scoreA)));
        rig.event(a, roomA, LEventCode::GAME_LEAVE_REQUEST);
        // The step lets the leave be handled before the store is asked for the leader.
        rig.hub.clock.advance(1);
        const auto leader = rig.store->leader(QStringLiteral("T1"));
        QVERIFY(leader);
        QCOMPARE(leader->userId, rig.userOf(a));
        QCOMPARE(leader->score, scoreA);
        const QList<QJsonValue> high = rig.events(b, LEventCode::SET_TOURNY_HIGH_SCORE_DATA);
        // Also guards first() and last() below, which need a list that is not empty.
        QVERIFY(high.size() >= 2); // at the start (nobody yet), then a's
        QCOMPARE(high.first().toObject().value("Score").toInt(), 0);
        QCOMPARE(high.last().toObject().value("Score").toInt(), scoreA);
        // The table's own name for a would begin with "Player ", so this tells the stored name
        // from the one the profile callback makes up.
        QCOMPARE(high.last().toObject().value("Name").toString(), QStringLiteral("a")); // the stored name
        QVERIFY(rig.events(a, LEventCode::TOURNY_GAME_END).isEmpty()); // a has left the room

        // Plays b's table to its end without any input from b; the 3600 s bound the run.
        rig.hub.clock.runUntilIdle(3600);
        const QList<QJsonValue> end = rig.events(b, LEventCode::TOURNY_GAME_END);
        QCOMPARE(end.size(), 1);
        const auto result = json::fromObject<TournyGameEndData>(end.first().toObject());
        QVERIFY(result.YourScore > 0);
        // The result must agree with the last points b was shown during play, not with a separate
        // count.
        QCOMPARE(result.YourScore, rig.lastPoints(b));
        // Either player may lead, depending on how the game went: if a left with 20 and b ended
        // with 35, the top is 35, and with 15 for b it stays 20.
        QCOMPARE(result.TopScore, std::max(scoreA, result.YourScore));
        QCOMPARE(rig.store->leader(QStringLiteral("T1"))->score, result.TopScore);
        // Three entries allowed less the one b has used. The entry of a does not count against b.
        QCOMPARE(result.EntryLeft, 2);
        QCOMPARE(rig.events(b, LEventCode::SET_WINNER).size(), 0);
        // Nobody was paid by a table, and nothing more was taken.
        QCOMPARE(rig.balance(a), 4000);
        // 5000 less one fee of 1000. A prize paid at the end of a table, or a refund of a played
        // entry, would raise it.
        QCOMPARE(rig.balance(b), 4000);
    }
};

QTEST_GUILESS_MAIN(TestTournamentTables)
#include "tst_tournament_tables.moc"
