/*
 * Plays the server towards the client of an online table and checks what the client shows and
 * sends back, from the join to the leave. Each test builds its own OnlineTableRig, pushes table
 * events or hub messages into it, lets time pass where timers or walks are involved, and then
 * reads the table's state and the messages the client raised. The steps depend on their order, as
 * a turn needs a started game and a rejoin needs the user signed in again. The longest test keeps
 * a second board with the rules functions and compares the client's board with it after every
 * move.
 */
#include "OnlineTableRig.h"

#include "game/pieces/DiceController.h"
#include "game/table/GameMenuController.h"
#include "services/preferences/Constant.h"

#include <QSignalSpy>
#include <QTest>

using namespace ludo;
using namespace ludo::test;

namespace {

// The dice of the scripted referee: a fixed sequence from a seed.
struct Dice
{
    // The seed goes in here, and each throw replaces it, so equal seeds give equal games.
    quint64 state;
    int next()
    {
        // Unsigned 64-bit arithmetic wraps on overflow by definition, which gives the same
        // sequence on every platform.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The low bits of such a generator repeat after short periods, so only the top 31 are
        // used, which also fit an int. Seed 1 gives the state 7806831264735756412, shifted
        // 908834774, remainder 2 and so a first throw of 3.
        return int((state >> 33) % 6) + 1;
    }
};

// Turns the rules' set into the list type that the rig's offers have. QCOMPARE on lists also
// compares the order, so the offers must come in the order in which the set is walked.
QList<int> idsOf(rules::PawnSet set)
{
    QList<int> ids;
    for (int id : set)
        ids << id;
    return ids;
}

// The client sends its numbers as JSON strings, hence the way through toString. A missing key, or
// a value that is not a string, reads as 0.
int raisedNumber(const BaseDataModel &e, const char *key)
{
    return e.Data.toObject().value(QLatin1String(key)).toString().toInt();
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with the suffix _data fills the rows for
// the test of the same name. The class has no fields, so nothing passes from one test to the next.
class TestTableSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The local user's roll phase runs out: the die is locked and the roll is left to the server.
    void rollPhaseTimeOutLocksTheDie()
    {
        OnlineTableRig rig;
        QVERIFY(rig.openAndJoin(onlineTable(GameMode::CLASSIC)));
        rig.seatAndStart(-1);
        QSignalSpy warnings(rig.seat(0), &LPlayerController::timerWarning);
        rig.turn(Me, 0, 6);
        QVERIFY(rig.seat(0)->timerVisible());
        // The two steps enclose the end of the phase: after 9.9 s the warning has come and the die
        // still waits, after 10.1 s it does not.
        rig.advance(9.9);
        QCOMPARE(warnings.size(), 1);
        QVERIFY(rig.table->awaitingRoll());
        rig.advance(0.2);
        QVERIFY(!rig.table->awaitingRoll());
        QVERIFY(!rig.table->tapDice());
        // The time-out itself must send nothing, otherwise the roll would be made by both the
        // client and the server.
        QVERIFY(rig.raisedOf(LEventCode::ON_DICE_ROLL).isEmpty());
        rig.roll(Me, 0, 6); // the server rolls
        rig.advance(0.2);
        // All pawns are still at -1 and a 6 can open any of them, so the whole set is offered.
        QCOMPARE(rig.offered(0), (QList<int>{0, 1, 2, 3}));
    }

    // DICE_TURBO's roll ring is 1 s: a tap before it has offered the pawns, and the ring running
    // out before the server's selection timer comes leaves the choice offered.
    void rollRingEndingKeepsTheOfferOfTheLocalRoll()
    {
        OnlineTableRig rig;
        QVERIFY(rig.openAndJoin(onlineTable(GameMode::DICE_TURBO)));
        rig.seatAndStart(-1);
        LTurnModel turn;
        turn.UserId = Me;
        turn.Pos = 0;
        // One second for both times makes the ring end within this test: the tap comes at 0.3 s,
        // the first check at 0.8 s and the second at 1.3 s.
        turn.TableActionTime = turn.ActionTime = 1;
        turn.DiceNumber = 6;
        turn.SetTimer = true;
        rig.send(LEventCode::SET_PLAYER_TURN, turn);
        rig.advance(0.3);
        QVERIFY(rig.table->tapDice());
        rig.advance(0.5);
        QVERIFY(rig.table->awaitingPawn());
        rig.advance(0.5); // the roll's ring runs out
        QVERIFY(rig.table->awaitingPawn());
        QCOMPARE(rig.offered(0), (QList<int>{0, 1, 2, 3}));
        // The server's selection timer arrives only now, after the ring has ended, and must find
        // the choice still open.
        rig.selection(Me, 0, 6);
        rig.advance(0.2);
        QVERIFY(rig.table->awaitingPawn());
    }


    // A whole two-player game scripted as the referee plays it: every turn, roll and move of both
    // seats, the local user's taps answered, and after every move the client's pawns and cells are
    // the referee's.
    void scriptedGameMatchesTheReferee_data()
    {
        QTest::addColumn<GameMode>("mode");
        QTest::addColumn<int>("players");
        // The local user's server position. It must be one of the positions that seatsInPlay
        // returns for the number of players, or no seat record carries the local user.
        QTest::addColumn<int>("mine");
        // The seed settles the whole game, since the referee's choices follow from the dice alone.
        // A new one must give a game that ends within 5000 turns and has at least one capture, or
        // the checks after the loop fail.
        QTest::addColumn<quint64>("seed");
        QTest::newRow("1 goti") << GameMode::QUICK << 2 << 0 << quint64(1);
        QTest::newRow("1 goti, other dice") << GameMode::QUICK << 2 << 0 << quint64(5);
        QTest::newRow("classic") << GameMode::CLASSIC << 2 << 0 << quint64(4);
        QTest::newRow("classic, other dice") << GameMode::CLASSIC << 2 << 0 << quint64(7);
        // Seated later, the local user sees the board turned: the own seat on the bottom corner.
        QTest::newRow("classic, seated second") << GameMode::CLASSIC << 2 << 2 << quint64(4);
        QTest::newRow("1 goti, seated second") << GameMode::QUICK << 2 << 2 << quint64(5);
        QTest::newRow("classic for 3, seated at 1") << GameMode::CLASSIC << 3 << 1 << quint64(2);
        QTest::newRow("2 goti for 4, seated at 3") << GameMode::TWOGOTI << 4 << 3 << quint64(6);
        QTest::newRow("dice turbo for 4, seated at 2") << GameMode::DICE_TURBO << 4 << 2 << quint64(8);
    }
    void scriptedGameMatchesTheReferee()
    {
        QFETCH(GameMode, mode);
        QFETCH(int, players);
        QFETCH(int, mine);
        QFETCH(quint64, seed);
        // With mine at 2, position 2 belongs to Me and position 0 to "u-seat0".
        const auto userAt = [mine](int pos) { return pos == mine ? Me : QStringLiteral("u-seat%1").arg(pos); };
        OnlineTableRig rig;
        QVERIFY(rig.openAndJoin(onlineTable(mode, players)));
        const rules::RuleSet ruleSet = rules::ruleSetFor(mode);
        // One rule decides both cases here: where captured pawns return to the start, all pawns
        // also begin on index 0, and otherwise they begin at home, -1.
        const int start = ruleSet.capturedPawnToStart ? 0 : -1;
        QList<int> seats;
        QList<PlayerPositionModel> positions;
        // Every player is announced twice, first as INACTIVE with the pawns at -1, then as ACTIVE
        // with the pawns at the mode's starting index.
        QList<LPlayerData> waiting, started;
        for (int pos : rules::seatsInPlay(players)) {
            seats << pos;
            positions << PlayerPositionModel{pos};
            waiting << seatRecord(userAt(pos), pos, PlayerState::INACTIVE, -1);
            started << seatRecord(userAt(pos), pos, PlayerState::ACTIVE, start);
        }
        rig.sendList(LEventCode::SEAT_POSITION, positions);
        rig.sendList(LEventCode::SET_PLAYER_DATA, waiting);
        rig.sendList(LEventCode::SET_PLAYER_DATA, started);
        rig.event(LEventCode::GAME_START_RESPONSE);
        QVERIFY(rig.seat(mine)->IsMine());
        // Home position 0 is the local user's corner whatever the server position is. Events go on
        // using the server position, so the two must not be mixed up when mine is not 0.
        QCOMPARE(rig.seat(mine)->HomePosition(), 0);

        // The referee's own board. After this setup it changes only through applyMove and takes
        // nothing from the client, so an error on the client's side cannot spread into the
        // expected result.
        rules::BoardState model;
        for (int pos : seats) {
            model.seats[pos] = rules::SeatState{true, PlayerState::ACTIVE, 0, pos};
            model.positions[pos].fill(start);
        }
        QString why;
        QVERIFY2(rig.sameBoard(model, seats, &why), qPrintable(why));

        Dice dice{seed};
        // An index into seats, not a position: with seats 0 and 2, turnIndex 1 means position 2.
        int turnIndex = 0;
        int sixes = 0;
        bool over = false;
        int moves = 0;
        int captures = 0;
        // The count of sixes belongs to one player's run of throws, so it has to go back to 0 with
        // the change of turn.
        const auto passTurn = [&] {
            turnIndex = (turnIndex + 1) % seats.size();
            sixes = 0;
        };
        // The limit keeps a game that makes no progress from running forever; the check of over
        // then reports it.
        for (int turns = 0; !over && turns < 5000; ++turns) {
            const int owner = seats[turnIndex];
            const QString user = userAt(owner);
            const int n = dice.next();
            // The local die gets its number with the turn and shows it on the tap. A rival's turn
            // carries 0, and the number comes with the roll event.
            rig.turn(user, owner, owner == mine ? n : 0);
            if (owner == mine) {
                QVERIFY(rig.table->awaitingRoll());
                QVERIFY(rig.table->tapDice());
                rig.advance(0.2);
                // The client must report the number it was dealt, which ties the tap to the
                // referee's dice.
                const BaseDataModel sent = rig.lastRaised();
                QCOMPARE(sent.Method, eventMethod(LEventCode::ON_DICE_ROLL));
                QCOMPARE(raisedNumber(sent, "DiceNumber"), n);
            } else {
                rig.roll(user, owner, n);
                rig.advance(0.2);
            }
            // Counts sixes in a row: 6, 6, 4 gives 1, 2, 0. The count runs in every mode but
            // matters only where countsSixes is true.
            sixes = n == 6 ? sixes + 1 : 0;
            const rules::PawnSet candidates = rules::findMoveablePawns(model, owner, n);
            // The last six of the run is rolled and shown but not played: the turn passes without
            // a move, even if pawns could move.
            const bool forfeited = rules::countsSixes(mode) && sixes == rules::Player6MaxLimit;
            if (forfeited || candidates.isEmpty()) {
                if (owner == mine)
                    QVERIFY(rig.offered(mine).isEmpty());
                passTurn();
                rig.advance(1.2);
                continue;
            }
            // The referee's player takes a capture when there is one, else the first candidate.
            int id = candidates.first();
            // Each candidate is tried on a copy, so the model stays as it is until the choice is
            // made. The loop does not stop at the first hit: if pawns 1 and 3 both capture, 3 is
            // played.
            for (int candidate : candidates) {
                rules::BoardState trial = model;
                if (!rules::applyMove(trial, owner, candidate, n, ruleSet).captured.isEmpty())
                    id = candidate;
            }
            // A single choice counts only for a pawn already on the board. If the chosen pawn is
            // at -1, the local user is still asked, even when every candidate would open onto the
            // same cell.
            const bool single = rules::isSingleChoice(model, owner, candidates) && model.position(owner, id) != -1;
            if (owner == mine && single) {
                QVERIFY(rig.offered(mine).isEmpty()); // the server plays a single choice on the board
            } else if (owner == mine) {
                // The offer is compared after the selection event, so this also checks that the
                // event leaves the right pawns offered.
                rig.selection(Me, mine, n);
                QCOMPARE(rig.offered(mine), idsOf(candidates));
                QVERIFY(rig.table->tapPawn(mine, id));
                const BaseDataModel sent = rig.lastRaised();
                QCOMPARE(sent.Method, eventMethod(LEventCode::ON_PAWN_CLICK));
                QCOMPARE(raisedNumber(sent, "Index"), id);
                QCOMPARE(raisedNumber(sent, "DiceNumber"), n);
            }
            // Must be read before applyMove, which changes the model in place; the move event
            // needs both the old and the new index.
            const int from = model.position(owner, id);
            const rules::MoveResult result = rules::applyMove(model, owner, id, n, ruleSet);
            QVERIFY(result.valid);
            rig.move(user, id, n, from, result.to);
            // Allows 0.35 s for each cell and 1.2 s for what follows the walk. From 5 to 11 that
            // is 6 * 0.35 + 1.2 = 3.3 s; an opening from -1 to 0 counts as one cell. Too short a
            // wait would compare the boards before the pawn arrives.
            rig.advance(0.35 * qMax(1, result.to - from) + 1.2);
            QVERIFY2(rig.sameBoard(model, seats, &why), qPrintable(QStringLiteral("move %1: ").arg(moves) + why));
            ++moves;
            captures += result.captured.size();
            over = result.finished;
            // A 6, a capture or reaching the win box keeps the turn with the same player. The
            // count of sixes is then kept too, so a run can build up over several moves.
            if (!(n == 6 || !result.captured.isEmpty() || result.reachedWinBox))
                passTurn();
        }
        QVERIFY(over);
        // A game without captures would leave the return of captured pawns unchecked, so such a
        // seed does not count as a pass.
        QVERIFY(captures > 0);
        rig.event(LEventCode::SET_GAME_OVER);
        LWinningDataModel first;
        // The list names the local user as first whoever finished in the model; the check below is
        // only that the game is over.
        first.UserId = Me;
        first.Rank = 1;
        rig.sendList(LEventCode::SET_WINNER, QList<LWinningDataModel>{first});
        QVERIFY(rig.table->isGameOver());
    }

    // Offers of the local user's choice: a turbo turn offers even a single candidate, and a
    // selection timer for a returning player (IsJoiner) offers the moves again with the die shown.
    void offersComeBackAndTurboOffersEverything_data()
    {
        QTest::addColumn<bool>("turbo");
        QTest::newRow("turbo turn") << true;
        QTest::newRow("back during the own choice") << false;
    }
    void offersComeBackAndTurboOffersEverything()
    {
        QFETCH(bool, turbo);
        OnlineTableRig rig;
        QVERIFY(rig.openAndJoin(onlineTable(turbo ? GameMode::TURBO : GameMode::CLASSIC)));
        rig.seatAndStart(turbo ? 0 : -1);
        SyncGameDataModel mine;
        mine.UserId = Me;
        mine.Pos = 0;
        // All four pawns share index 20, so moving one or another gives the same board. This is
        // what separates the modes: the turbo turn offers all four, while the classic selection
        // offers none.
        mine.PawnData = {{0, 20}, {1, 20}, {2, 20}, {3, 20}}; // one cell: a single choice elsewhere
        rig.sendList(LEventCode::SYNC_GAME_DATA, QList<SyncGameDataModel>{mine});
        if (turbo) {
            TurboTurnDataModel turn;
            turn.UserId = Me;
            turn.Pos = 0;
            turn.TableActionTime = 10;
            turn.ActionTime = 10;
            turn.Index = 3;
            turn.DiceNumber = 4;
            rig.send(LEventCode::SET_PLAYER_TURN_TURBO, turn);
            QCOMPARE(rig.offered(0), (QList<int>{0, 1, 2, 3}));
            QVERIFY(rig.seat(0)->turboHandVisible());
        } else {
            rig.selection(Me, 0, 4, true);
            QVERIFY(rig.offered(0).isEmpty()); // a single choice on the board is the server's
            // With pawns on 20 and 30 there are two different moves. The pawns at -1 cannot open
            // with a 4, so only 0 and 1 are offered.
            mine.PawnData = {{0, 20}, {1, 30}, {2, -1}, {3, -1}};
            rig.sendList(LEventCode::SYNC_GAME_DATA, QList<SyncGameDataModel>{mine});
            rig.selection(Me, 0, 4, true);
            QCOMPARE(rig.offered(0), (QList<int>{0, 1}));
            // No turn or roll was sent in this case, so the die can have the 4 only from the
            // selection event.
            QCOMPARE(rig.seat(0)->diceController()->face(), 4);
        }
        // Pawn 1 is among the offered pawns in both rows, so the rest of the test can be shared.
        QVERIFY(rig.table->tapPawn(0, 1));
        QCOMPARE(rig.lastRaised().Method, eventMethod(LEventCode::ON_PAWN_CLICK));
        QVERIFY(rig.offered(0).isEmpty());
        // Running out withdraws nothing more and sends nothing.
        rig.advance(11);
        // The 11 s go past the 10 s of the turbo turn; the one click counted is the tap made
        // above.
        QCOMPARE(rig.raisedOf(LEventCode::ON_PAWN_CLICK).size(), 1);
    }

    // The leave: the request, the server's answer, the room left, and only then the screen goes.
    void leaveGoesThroughTheServer()
    {
        OnlineTableRig rig;
        QVERIFY(rig.openAndJoin(onlineTable(GameMode::CLASSIC)));
        rig.seatAndStart(-1);
        QSignalSpy left(rig.table.get(), &LGameController::leaveTable);
        rig.table->exitConfirmationController()->Show();
        rig.table->exitConfirmationController()->yes(); // the game menu's exit, confirmed
        rig.net.settle();
        QCOMPARE(rig.lastRaised().Method, eventMethod(LEventCode::GAME_LEAVE_REQUEST));
        // The checks stand between the steps so that a step taken too early fails: no LeaveRoom
        // before the server's answer, and no leaveTable before OnLeaveRoom.
        QVERIFY(rig.net.sent(QStringLiteral("LeaveRoom")).isEmpty());
        rig.event(LEventCode::GAME_LEAVE_RESPONSE);
        QCOMPARE(rig.net.sent(QStringLiteral("LeaveRoom")).size(), 1);
        QCOMPARE(rig.net.loaderText(), Constant::MESSAGE_LOADING_EXIT_TO_LOBBY);
        QCOMPARE(left.size(), 0);
        QVERIFY(rig.net.push(QStringLiteral("OnLeaveRoom"), joinedRoom()));
        QCOMPARE(left.size(), 1);
    }

    // A random join the server refuses is tried once more as a create-and-join under a new GUID.
    void refusedRandomJoinCreatesARoom()
    {
        OnlineTableRig rig;
        QVERIFY(rig.net.connect());
        QVERIFY(rig.session->open(onlineTable(GameMode::QUICK)));
        rig.net.settle();
        RoomInfo refused = joinedRoom();
        refused.Msg = QStringLiteral("no room");
        // The refusal alone sets off the second attempt; nothing else is called on the session
        // between the two joins.
        QVERIFY(rig.net.push(QStringLiteral("OnRoomJoinFailed"), refused));
        const QList<QJsonObject> joins = rig.net.sent(QStringLiteral("JoinRoom"));
        QCOMPARE(joins.size(), 2);
        // The method travels as a string: "2" for the random join and "1" for the create-and-join.
        QCOMPARE(joins[0].value(QStringLiteral("Method")).toString(), QStringLiteral("2"));
        QCOMPARE(joins[1].value(QStringLiteral("Method")).toString(), QStringLiteral("1"));
        // A GUID written without braces has 36 characters, 32 hex digits and 4 hyphens; with
        // braces it would have 38.
        QCOMPARE(joins[1].value(QStringLiteral("roomName")).toString().size(), 36);
        QVERIFY(rig.net.push(QStringLiteral("OnRoomJoined"), joinedRoom()));
        QCOMPARE(rig.lastRaised().Method, eventMethod(LEventCode::GAME_INIT));
        QCOMPARE(rig.events().ActiveRoom().RoomId, RoomId);
    }

    // The last refusal of a join is told with the server's reason: a private table's create, or
    // matchmaking's create after its random join was refused too. The table goes back.
    void refusedCreateAndJoinIsTold_data()
    {
        QTest::addColumn<bool>("isPrivate");
        // Both the number of refusals pushed and the number of JoinRoom messages expected, as each
        // attempt gets one refusal.
        QTest::addColumn<int>("joins");
        QTest::newRow("private create") << true << 1;
        QTest::newRow("matchmaking's second try") << false << 2;
    }
    void refusedCreateAndJoinIsTold()
    {
        QFETCH(bool, isPrivate);
        QFETCH(int, joins);
        OnlineTableRig rig;
        QVERIFY(rig.net.connect());
        TableInfoModel table = onlineTable(GameMode::QUICK);
        if (isPrivate) {
            table.gameType = GameType::PRIVATE;
            table.LobbyName = QStringLiteral("PRIVATE");
            table.RoomName = QStringLiteral("48151623");
        }
        QVERIFY(rig.session->open(table));
        rig.net.settle();
        RoomInfo refused = joinedRoom();
        refused.Msg = QStringLiteral("Play More Games To Unlock!");
        for (int i = 0; i < joins; ++i)
            QVERIFY(rig.net.push(QStringLiteral("OnRoomJoinFailed"), refused));
        QCOMPARE(rig.net.sent(QStringLiteral("JoinRoom")).size(), joins);
        // Comparing the whole list also proves that matchmaking's first refusal stays silent: two
        // refusals, but one toast.
        QCOMPARE(rig.net.toasts, QStringList{QStringLiteral("Play More Games To Unlock!")});
        QVERIFY(rig.raisedOf(LEventCode::GAME_INIT).isEmpty());
    }

    // A table closed while its join is out: the answer, joined or refused, finds nobody and does nothing.
    void joinAnswerAfterTheTableClosed_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("joined") << QStringLiteral("OnRoomJoined");
        QTest::newRow("refused") << QStringLiteral("OnRoomJoinFailed");
    }
    void joinAnswerAfterTheTableClosed()
    {
        QFETCH(QString, answer);
        OnlineTableRig rig;
        QVERIFY(rig.net.connect());
        QVERIFY(rig.session->open(onlineTable(GameMode::QUICK)));
        rig.net.settle();
        QCOMPARE(rig.net.sent(QStringLiteral("JoinRoom")).size(), 1);
        // The session and the table are destroyed while the join is unanswered. The connection in
        // rig.net lives on, so the answer is still delivered.
        rig.session.reset();
        rig.table.reset();
        QVERIFY(rig.net.push(answer, joinedRoom()));
        rig.advance(1);
        // A live session would answer a refusal with a second JoinRoom and a join with GAME_INIT,
        // so these two checks cover both rows.
        QCOMPARE(rig.net.sent(QStringLiteral("JoinRoom")).size(), 1);
        QVERIFY(rig.raisedOf(LEventCode::GAME_INIT).isEmpty());
    }

    // The server redraws the board mid-game: every pawn goes where the record says, also on cells.
    void resyncMidGamePlacesEveryPawn()
    {
        OnlineTableRig rig;
        QVERIFY(rig.openAndJoin(onlineTable(GameMode::CLASSIC)));
        rig.seatAndStart(-1);
        // The rival's pawn 1 is opened first, so the resync also has to take a pawn off a cell it
        // already stands on, from 0 to 30.
        rig.turn(Rival, 2, 0);
        rig.roll(Rival, 2, 6);
        rig.advance(0.2);
        rig.move(Rival, 1, 6, -1, 0);
        rig.advance(0.5);

        rules::BoardState model = rules::BoardState::seated({0, 2});
        // The records mix the cases: pawns at home (-1), on the path, in the win box (56), and two
        // rival pawns sharing index 30.
        model.positions[0] = {5, -1, 56, 13};
        model.positions[2] = {-1, 30, 30, 51};
        QList<SyncGameDataModel> sync;
        for (int pos : {0, 2}) {
            SyncGameDataModel record;
            record.UserId = pos == 0 ? Me : Rival;
            record.Pos = pos;
            for (int id = 0; id < 4; ++id)
                record.PawnData.append({id, model.positions[pos][id]});
            sync << record;
        }
        rig.sendList(LEventCode::SYNC_GAME_DATA, sync);
        QVERIFY(rig.table->syncLoaderVisible());
        QString why;
        // No time is advanced between the resync and this check, so the pawns must be placed at
        // once and not walked, while the loader is still showing.
        QVERIFY2(rig.sameBoard(model, {0, 2}, &why), qPrintable(why));
        rig.advance(0.5);
        QVERIFY(!rig.table->syncLoaderVisible());
    }

    // The hub connection drops mid-game and comes back: the user is signed in again, the same room
    // rejoined, ON_APPLICATION_FOCUS asks for the table and the server's answer hides the loader.
    void reconnectRejoinsTheRoomAndAsksForTheTable()
    {
        OnlineTableRig rig;
        QVERIFY(rig.openAndJoin(onlineTable(GameMode::CLASSIC)));
        rig.seatAndStart(-1);
        rig.turn(Me, 0, 4);
        QVERIFY(rig.table->awaitingRoll());

        QVERIFY(rig.net.server.endConnection());
        // Gives the client time to reconnect by itself; the test makes no call for it.
        rig.advance(6);
        QCOMPARE(rig.net.session->ConnectionState(), signalr::ConnectionState::Connected);
        QVERIFY(!rig.table->awaitingRoll()); // no seat keeps a running turn
        QVERIFY(!rig.net.sent(QStringLiteral("ConnectUser")).isEmpty());
        // The rejoin waits for the answer to the sign-in, so the ReJoinRoom messages are read only
        // after this push.
        QVERIFY(rig.net.push(QStringLiteral("OnConnectUser"), LobbyInfo{}));
        const QList<QJsonObject> rejoins = rig.net.sent(QStringLiteral("ReJoinRoom"));
        QCOMPARE(rejoins.size(), 1);
        QCOMPARE(rejoins.first().value(QStringLiteral("RoomId")).toString(), RoomId);
        QCOMPARE(rejoins.first().value(QStringLiteral("LobbyId")).toString(), LobbyId);
        QVERIFY(rig.net.push(QStringLiteral("OnRoomJoined"), joinedRoom()));
        QCOMPARE(rig.lastRaised().Method, eventMethod(LEventCode::ON_APPLICATION_FOCUS));
        QVERIFY(rig.net.loaderShown());

        // The state bundle: the turn again, then the answer.
        rig.turn(Me, 0, 4);
        // The drop cleared the running turn, so the die waits again only because the server
        // repeated the turn.
        QVERIFY(rig.table->awaitingRoll());
        rig.event(LEventCode::ON_APPLICATION_FOCUS_RESPONSE);
        QVERIFY(!rig.net.loaderShown());
    }

    // Both ways back to the foreground must end alike: one new focus request, and a loader that
    // stays until the server answers it.
    void foregroundPaths_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::newRow("hub still connected: only the focus request") << true;
        QTest::newRow("hub gone: reconnect, rejoin, then the focus request") << false;
    }
    void foregroundPaths()
    {
        QFETCH(bool, connected);
        OnlineTableRig rig;
        QVERIFY(rig.openAndJoin(onlineTable(GameMode::CLASSIC)));
        rig.seatAndStart(-1);
        // Opening the table may already have raised focus requests, so the test compares with this
        // count and not with a fixed number.
        const int before = rig.raisedOf(LEventCode::ON_APPLICATION_FOCUS).size();
        if (!connected) {
            // The server is down while the connection ends, so the client cannot reconnect before
            // the application returns. It is up again before the signal, so that the reconnect can
            // succeed.
            rig.net.server.up = false;
            QVERIFY(rig.net.server.endConnection());
            rig.net.settle();
            rig.net.server.up = true;
        }
        Q_EMIT rig.net.application.OnApplicationForground();
        rig.net.settle();
        QVERIFY(rig.net.loaderShown());
        if (!connected) {
            QVERIFY(rig.net.push(QStringLiteral("OnConnectUser"), LobbyInfo{}));
            QCOMPARE(rig.net.sent(QStringLiteral("ReJoinRoom")).size(), 1);
            QVERIFY(rig.net.push(QStringLiteral("OnRoomJoined"), joinedRoom()));
        } else {
            QVERIFY(rig.net.sent(QStringLiteral("ReJoinRoom")).isEmpty());
        }
        QCOMPARE(rig.raisedOf(LEventCode::ON_APPLICATION_FOCUS).size(), before + 1);
        rig.event(LEventCode::ON_APPLICATION_FOCUS_RESPONSE);
        QVERIFY(!rig.net.loaderShown());
        // The points that redraw the table come without effects; the next ones with them.
        QSignalSpy points(&rig.events(), &LEventController::pointsReceived);
        // The same list is sent twice, so only the second signal argument can differ: false for
        // the points that follow the focus answer, true after that. In points[0][1] the first
        // index is the emission, the second the argument.
        const QList<PlayerPointsDataModel> list{{Me, 0, 20}};
        rig.sendList(LEventCode::SET_PLAYER_POINTS, list);
        rig.sendList(LEventCode::SET_PLAYER_POINTS, list);
        QCOMPARE(points.size(), 2);
        QCOMPARE(points[0][1].toBool(), false);
        QCOMPARE(points[1][1].toBool(), true);
    }

    // A rejoin the server refuses (the room is gone) ends the table on the lobby.
    void refusedRejoinLeavesTheTable()
    {
        OnlineTableRig rig;
        QVERIFY(rig.openAndJoin(onlineTable(GameMode::CLASSIC)));
        rig.seatAndStart(-1);
        QSignalSpy left(rig.table.get(), &LGameController::leaveTable);
        QVERIFY(rig.net.server.endConnection());
        rig.advance(6);
        QVERIFY(rig.net.push(QStringLiteral("OnConnectUser"), LobbyInfo{}));
        RoomInfo gone = joinedRoom();
        gone.Msg = QStringLiteral("Room not found");
        // The same message makes a first random join try again, but after a rejoin it ends the
        // table, with a single leaveTable.
        QVERIFY(rig.net.push(QStringLiteral("OnRoomJoinFailed"), gone));
        QCOMPARE(left.size(), 1);
        QCOMPARE(rig.net.loaderText(), Constant::MESSAGE_LOADING_DATA);
        QVERIFY(!rig.session->IsCanReJoinGame());
    }
};

// Runs the tests on a QCoreApplication, so no display is needed. The moc include below it is
// required because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestTableSession)
#include "tst_table_session.moc"
