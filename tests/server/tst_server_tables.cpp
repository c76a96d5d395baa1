/*
 * Plays whole games over real hub connections and checks what the players are sent, from the join
 * to the payout. Player wraps a HubClient, which gathers incoming traffic in two growing lists:
 * envelopes, which play() and events() read, and calls, from which join() takes its answer.
 * Nothing is answered in the background, so a test must keep calling play() while it waits. Asha
 * and Ravi are connected and credited once in initTestCase, and the later balance checks start
 * from that credit.
 */
#include "support/HubClient.h"
#include "support/ServerProcess.h"

#include "records/EventRecords.h"
#include "records/EventVocabulary.h"
#include "records/LGameRecords.h"
#include "records/TableInfoModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace ludo;
using namespace ludo::testing;

namespace {

// Written into the server's settings and sent as the bearer token by credit(); the two must match
// for the push to be accepted.
const QByteArray AdminToken = "integration-admin-token-0002";
// The last two parts agree with the settings in initTestCase, which offer tables for 2 players at
// bets of 0 and 10.
const QString Lobby = QStringLiteral("ONLINE_QUICK_2_10");

// A player's screen reduced to its wire: it joins, answers its turns and keeps what it hears.
struct Player
{
    QJsonObject credentials;
    std::unique_ptr<HubClient> hub;
    // Filled by join() from the server's answer. event() stamps both on what it sends, and play()
    // ignores envelopes of other rooms.
    QString roomId, lobbyId;
    // Index of the first envelope play() has not looked at yet. It only moves forward, so no turn
    // is answered twice.
    qsizetype seen = 0;
    // Index of the next pawn to try, set back to 0 at each new turn of this player.
    int tries = 0;
    bool playing = true;

    QString id() const { return credentials.value(QLatin1String("UserId")).toString(); }

    // UserId is inserted last and replaces one passed in data, so an event sent this way names its
    // own player.
    void event(LEventCode code, const QJsonObject &data)
    {
        BaseDataModel request;
        request.Type = RequestType::EVENT;
        request.RoomId = roomId;
        request.LobbyId = lobbyId;
        request.Method = eventMethod(code);
        QJsonObject fields = data;
        fields.insert(QStringLiteral("UserId"), id());
        request.Data = fields;
        hub->send(QStringLiteral("OnRequestEvent"), json::toObject(request));
    }
    // Searches the whole history, not just what play() has yet to see, so results can still be
    // read after the game. It filters by event code alone, not by room or user.
    QList<BaseDataModel> events(LEventCode code) const
    {
        QList<BaseDataModel> out;
        for (const BaseDataModel &e : hub->envelopes) {
            if (e.Type == RequestType::EVENT && e.Method == eventMethod(code))
                out << e;
        }
        return out;
    }
    // Answers what arrived since last time: rolls its own die, and tries pawns in order until the
    // server takes one (a refused pawn is offered again).
    void play()
    {
        for (; seen < hub->envelopes.size(); ++seen) {
            const BaseDataModel e = hub->envelopes[seen];
            if (!playing || e.Type != RequestType::EVENT || e.RoomId != roomId)
                continue;
            const QJsonObject data = e.Data.toObject();
            // Turn events name the player they concern, and those for somebody else are passed
            // over. Data that is an array, such as the list of seats, becomes an empty object here
            // and is skipped too.
            if (data.value(QLatin1String("UserId")).toString() != id())
                continue;
            const auto code = parseEventMethod(e.Method);
            // The roll sends back the number that came with the turn, as a string.
            if (code == LEventCode::SET_PLAYER_TURN && data.value(QLatin1String("SetTimer")).toBool()) {
                tries = 0;
                event(LEventCode::ON_DICE_ROLL, {{"DiceNumber", QString::number(data.value(QLatin1String("DiceNumber")).toInt())}});
            } else if (code == LEventCode::PAWN_SELECTION_TIMER && tries < 4) {
                // If pawn 0 is refused and the choice is offered again, pawn 1 goes out, then 2
                // and 3. After four tries the player stays silent until its next turn.
                event(LEventCode::ON_PAWN_CLICK, {{"Index", QString::number(tries++)},
                                                   {"DiceNumber", QString::number(data.value(QLatin1String("DiceNumber")).toInt())}});
            }
        }
    }
};

// Builds a join request with JSON text nested inside JSON text: the table is a string within the
// room options, and those are a string within the payload. Changing an inner value means parsing
// and writing again at each level. The bet stays 10 whatever lobby is passed.
QJsonObject joinPayload(const QString &lobby)
{
    TableInfoModel table;
    table.gameType = GameType::ONLINE;
    table.gameMode = GameMode::QUICK;
    table.MaxPlayer = 2;
    table.BetAmount = 10;
    table.pinColor = PinColor::green;
    table.LobbyName = lobby;
    // The profile carries a phone number on purpose: aGameToTheEnd checks that it does not show up
    // in the seats sent to players.
    const QJsonObject options{{"MaxPlayers", 2}, {"PlayerTtl", 120}, {"EmptyRoomTtl", 0},
                              {"CustomRoomProperties", QJsonObject{{"TableInfo", QString::fromUtf8(json::write(table))}}},
                              {"PlayerProperties", QJsonObject{{"profile", "{\"MobNo\":\"9999999999\"}"}}}};
    // Flags and numbers at this level travel as strings, "True" and "1" included.
    return {{"lobby", lobby}, {"roomName", "ONLINE_QUICK_10"}, {"Plugin", "LudoPlugin"}, {"IsPublicRoom", "True"},
            {"roomOptions", QString::fromUtf8(QJsonDocument(options).toJson(QJsonDocument::Compact))}, {"Method", "1"}};
}

} // namespace

// Two people play an online table against a real ludo-server: matched into one room by the
// server, charged at the start, paid at the end, told their balance, with chat cleaned on the way.
class TestServerTables : public QObject
{
    Q_OBJECT

    ServerProcess server;
    Player asha, ravi;

    // Adds money through the admin HTTP endpoint, not the hub, and reports whether the server
    // answered 200. Content-Length is the size of the encoded body in bytes.
    bool credit(const Player &p, double rupees)
    {
        const QByteArray body = QJsonDocument(QJsonObject{{"UserId", p.id()}, {"Kind", "getusercoinbalanceguid"}, {"Credit", rupees}})
                                    .toJson(QJsonDocument::Compact);
        const QByteArray request = "POST /admin/push HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                                   "Content-Type: application/json\r\nAuthorization: Bearer " + AdminToken +
                                   "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        return rawRequest(server.port(), request).status == 200;
    }
    // Gives -1 when no answer comes, which matches none of the balances expected here.
    double coins(Player &p)
    {
        const auto answer = p.hub->rpc(QStringLiteral("getusercoinbalanceguid"), {{"UserId", p.id()}});
        return answer ? answer->Data.toObject().value(QLatin1String("Coins")).toDouble() : -1;
    }
    // Sends the join and takes the latest hub call as its answer once the list has grown. The
    // count is read before sending so that older calls are not mistaken for the answer. The ids
    // are overwritten even when the answer is a refusal.
    bool join(Player &p, const QJsonObject &payload)
    {
        const qsizetype before = p.hub->calls.size();
        p.hub->send(QStringLiteral("JoinRoom"), payload);
        if (!QTest::qWaitFor([&] { return p.hub->calls.size() > before; }, 15000))
            return false;
        const auto &[method, answer] = p.hub->calls.last();
        p.roomId = answer.value(QLatin1String("RoomId")).toString();
        p.lobbyId = answer.value(QLatin1String("LobbyId")).toString();
        return method == QLatin1String("OnRoomJoined");
    }

private Q_SLOTS:
    void initTestCase()
    {
        // PrizePercent and the bet of 10 fix the amounts checked in aGameToTheEnd, so changing
        // either means changing those numbers.
        server.writeSettings("[admin]\nAdminToken = " + AdminToken +
                             "\n[lobby]\nQuickBets = 0, 10\nPlayerCounts = 2\nPrizePercent = 90\nPace = 0.1\nBots = true\n");
        asha.credentials = server.createUser(QStringLiteral("Asha"));
        ravi.credentials = server.createUser(QStringLiteral("Ravi"));
        QVERIFY2(server.start(), server.errors().constData());
        for (Player *p : {&asha, &ravi}) {
            p->hub = std::make_unique<HubClient>(server.port(), server.key, server.iv);
            QVERIFY(p->hub->open());
            QVERIFY(p->hub->signIn(p->credentials));
            QVERIFY(credit(*p, 100));
        }
    }
    void cleanupTestCase()
    {
        // The server has to be stopped before it has an exit code to check.
        server.stop();
        QCOMPARE(server.exitCode(), 0);
        // The server's log would name a setting it does not recognise, so a misspelt key above
        // fails here.
        QVERIFY2(!server.errors().contains("unknown key"), server.errors().constData());
    }

    // Only the lobbies of the settings exist, and a join by ids needs a seat in that room.
    void joinsThatAreRefused()
    {
        // A separate player who is never credited, which is what makes the second join fail.
        Player stranger;
        stranger.credentials = server.createUser(QStringLiteral("Stranger"));
        stranger.hub = std::make_unique<HubClient>(server.port(), server.key, server.iv);
        QVERIFY(stranger.hub->open() && stranger.hub->signIn(stranger.credentials));
        // A bet of 7 is not among the QuickBets of the settings, so this lobby does not exist.
        QVERIFY(!join(stranger, joinPayload(QStringLiteral("ONLINE_QUICK_2_7"))));
        QVERIFY(!join(stranger, joinPayload(Lobby))); // no money for the entry
        QVERIFY(!join(stranger, {{"lobby", ""}, {"roomName", ""}, {"LobbyId", "x"}, {"RoomId", "y"}, {"Method", "3"}}));
    }

    void aGameToTheEnd()
    {
        // Asha joins first so that a room with a free seat is waiting. Bots are enabled, so Ravi
        // has to follow before one takes that seat.
        QVERIFY(join(asha, joinPayload(Lobby)));
        asha.event(LEventCode::GAME_INIT, {});
        QVERIFY(join(ravi, joinPayload(Lobby)));
        // The server matched the second player into the first one's room.
        QCOMPARE(ravi.roomId, asha.roomId);
        ravi.event(LEventCode::GAME_INIT, {});

        // A forged sender and markup in a chat line: relayed from the proved user, as plain text.
        const qsizetype heard = ravi.hub->calls.size();
        asha.hub->send(QStringLiteral("PublicBroadcast"),
                       {{"RoomId", asha.roomId}, {"LobbyId", asha.lobbyId}, {"Method", "ChatMessage"},
                        {"Data", QJsonObject{{"UserId", ravi.id()}, {"Message", "<img src=x>hello\u0007"}}}});

        // qWaitFor calls this again and again while events are processed, and that is what keeps
        // both players answering. Both must have heard the result, since the checks below read
        // from each of them.
        QVERIFY(QTest::qWaitFor([&] {
            asha.play();
            ravi.play();
            return !asha.events(LEventCode::SET_WINNER).isEmpty() && !ravi.events(LEventCode::SET_WINNER).isEmpty();
        }, 120000));

        // The chat was sent before the game and is looked up only now, which works because calls
        // keeps everything received. If it never arrived, chat stays empty and the sender check
        // fails.
        QJsonObject chat;
        for (qsizetype i = heard; i < ravi.hub->calls.size(); ++i) {
            if (ravi.hub->calls[i].first == QLatin1String("OnPublicBroadcast"))
                chat = ravi.hub->calls[i].second.value(QLatin1String("Data")).toObject();
        }
        QCOMPARE(chat.value(QLatin1String("UserId")).toString(), asha.id());
        // The two angle brackets and the bell character are gone; the text between them stays.
        QCOMPARE(chat.value(QLatin1String("Message")).toString(), QStringLiteral("img src=xhello"));

        // Nobody else's phone number travels with a seat.
        for (const BaseDataModel &e : ravi.events(LEventCode::SET_PLAYER_DATA)) {
            // A missing field and an empty one both compare equal to QString(), so either passes.
            for (const QJsonValue &seat : e.Data.toArray())
                QCOMPARE(seat.toObject().value(QLatin1String("MobNo")).toString(), QString());
        }
        const QJsonArray rows = asha.events(LEventCode::SET_WINNER).first().Data.toArray();
        QCOMPARE(rows.size(), 2);
        const QString winner = rows.at(0).toObject().value(QLatin1String("UserId")).toString();
        // Two entries of 10 make a pot of 20, and 90 percent of it is 18. The winner's row comes
        // first; the loser's shows the lost entry as -10.
        QCOMPARE(rows.at(0).toObject().value(QLatin1String("WinAmt")).toDouble(), 18.0);
        QCOMPARE(rows.at(1).toObject().value(QLatin1String("WinAmt")).toDouble(), -10.0);

        // The balance came unasked after the settlement, and the ledger agrees.
        for (Player *p : {&asha, &ravi}) {
            QVERIFY(p->hub->waitFor(QStringLiteral("getusercoinbalanceguid"), 0, 5000));
            // Both began with 100 and paid 10: the winner has 100 - 10 + 18 = 108, the loser 90.
            QCOMPARE(coins(*p), p->id() == winner ? 108.0 : 90.0);
        }

        // Each player's statistics show this game, and the day's win board its winner.
        for (Player *p : {&asha, &ravi}) {
            const auto details = p->hub->rpc(QStringLiteral("getgamewindetails"), {{"WinType", "TWO_PLAYER"}});
            QVERIFY(details && details->Status);
            const QJsonArray games = details->Data.toArray();
            // Qt Test runs the slots in the order of declaration, so this is the first game
            // played. A paid game added before it would change this count and the balances.
            QCOMPARE(games.size(), 1);
            const QJsonObject game = games.first().toObject();
            QCOMPARE(game.value(QLatin1String("UserId")).toString(), p->id());
            QCOMPARE(game.value(QLatin1String("Bet")).toString(), QStringLiteral("10"));
            QCOMPARE(game.value(QLatin1String("WinRank")).toString(), p->id() == winner ? QStringLiteral("1") : QStringLiteral("2"));
            // Here the amounts are strings and the loser's is "0", unlike the -10 in the result
            // rows.
            QCOMPARE(game.value(QLatin1String("WinAmt")).toString(), p->id() == winner ? QStringLiteral("18") : QStringLiteral("0"));
        }
        const auto board = asha.hub->rpc(QStringLiteral("getwinleaderboardlist"), {{"UserId", asha.id()}, {"Time", "Daily"}});
        QVERIFY(board && board->Status);
        const QJsonArray ranked = board->Data.toObject().value(QLatin1String("LeaderBoardData")).toArray();
        // Only the winner is listed; the loser of the day's one game has no entry.
        QCOMPARE(ranked.size(), 1);
        QCOMPARE(ranked.first().toObject().value(QLatin1String("UserId")).toString(), winner);
        // Points equal the prize of 18, not the net gain of 8.
        QCOMPARE(ranked.first().toObject().value(QLatin1String("Points")).toDouble(), 18.0);

        // Leaving is always answered.
        const qsizetype before = asha.hub->calls.size();
        asha.hub->send(QStringLiteral("LeaveRoom"), {{"RoomId", asha.roomId}, {"LobbyId", asha.lobbyId}});
        QVERIFY(QTest::qWaitFor([&] { return asha.hub->calls.size() > before; }, 15000));
        QCOMPARE(asha.hub->calls.last().first, QStringLiteral("OnLeaveRoom"));
    }

    // One person alone: after the wait a bot takes the free seat and plays to the end.
    void aloneAgainstABot()
    {
        // A fresh player without credit, which is enough because the entry to this table is 0.
        Player solo;
        solo.credentials = server.createUser(QStringLiteral("Solo"));
        solo.hub = std::make_unique<HubClient>(server.port(), server.key, server.iv);
        QVERIFY(solo.hub->open() && solo.hub->signIn(solo.credentials));
        QJsonObject payload = joinPayload(QStringLiteral("ONLINE_QUICK_2_0"));
        // joinPayload() always describes a bet of 10, so the options are unpacked, given a table
        // with bet 0 to match the lobby, and packed into a string again.
        QJsonObject options = QJsonDocument::fromJson(payload.value("roomOptions").toString().toUtf8()).object();
        TableInfoModel table;
        table.gameMode = GameMode::QUICK;
        table.MaxPlayer = 2;
        table.BetAmount = 0;
        options.insert(QStringLiteral("CustomRoomProperties"), QJsonObject{{"TableInfo", QString::fromUtf8(json::write(table))}});
        payload.insert(QStringLiteral("roomOptions"), QString::fromUtf8(QJsonDocument(options).toJson(QJsonDocument::Compact)));
        QVERIFY(join(solo, payload));
        solo.event(LEventCode::GAME_INIT, {});
        QVERIFY(QTest::qWaitFor([&] {
            solo.play();
            return !solo.events(LEventCode::SET_WINNER).isEmpty();
        }, 120000));
        bool botSeated = false;
        // The last seat list is used because an earlier one may date from before the bot sat down.
        for (const QJsonValue &seat : solo.events(LEventCode::SET_PLAYER_DATA).last().Data.toArray())
            botSeated |= seat.toObject().value(QLatin1String("IsBot")).toBool();
        QVERIFY(botSeated);
        // The bot gets a result row like a person, so there are two.
        QCOMPARE(solo.events(LEventCode::SET_WINNER).first().Data.toArray().size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestServerTables)
#include "tst_server_tables.moc"
