/*
 * Puts taps, clicks and silence at chosen moments of a simulated clock and checks on which side of
 * a deadline the referee places them. Time moves when a test advances the clock or runs the table
 * to a state or phase. The deadline tests share one path: reach the phase, read when its message
 * was sent, advance the rest of the way, act, then read what both players heard. The others let
 * time run out on an idle player, the game clock, waiting rooms and ready presses.
 */
#include "RefereeRig.h"

using namespace ludo;
using namespace ludo::test;

namespace {

const QString U1 = QStringLiteral("u1");
const QString U2 = QStringLiteral("u2");

// A two-player table where the test acts for both players.
struct QuietTable
{
    std::unique_ptr<RefereeRig> rig;
    // Seating both players starts the game at once, with nothing at stake. The clients play by
    // themselves until a test calls stopPlaying() or clears plays. Two tables with the same mode
    // and seed play alike, which clockEndsDuringAMove() relies on.
    explicit QuietTable(GameMode mode = GameMode::CLASSICFIXTIME, quint64 seed = 31)
        : rig(std::make_unique<RefereeRig>(TableConfig::forVariant(GameType::ONLINE, mode, 2, 0, 0), seed))
    {
        rig->seatPeople(2);
    }
};

} // namespace

// The table's clocks against the screens': the server's deadline is the ring's plus Grace, the
// time left is shown rounded down, missed turns add up to a stand-up, the game clock lets a move
// finish, and waiting rooms close on their own.
class TestRefereeTiming : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rollDeadline_data()
    {
        // The ring lasts 10 s, and the rows close in on the deadline from both sides: a tap at
        // 11.4 s still counts and one at 11.6 s does not.
        QTest::addColumn<double>("tapAfter");
        QTest::addColumn<bool>("counts");
        QTest::newRow("early") << 2.0 << true;
        QTest::newRow("0.2 s before the ring ends") << 9.8 << true;
        QTest::newRow("after the ring, within Grace") << 11.4 << true;
        QTest::newRow("after Grace") << 11.6 << false;
    }
    void rollDeadline()
    {
        QFETCH(double, tapAfter);
        QFETCH(bool, counts);
        QuietTable table;
        RefereeRig &rig = *table.rig;
        // Stopped before the phase is reached, so that no client taps first. selectDeadline()
        // stops them later, since a roll has to be made before there is a pawn to choose.
        rig.stopPlaying();
        QVERIFY(rig.runUntilPhase(Referee::Phase::Roll, U1));
        const auto turn = json::fromObject<LTurnModel>(rig.output.to(U1, LEventCode::SET_PLAYER_TURN).last().payload.toObject());
        QCOMPARE(turn.TableActionTime, 10);
        QCOMPARE(turn.ActionTime, 10);
        const int number = rig.referee->currentNumber();
        const double startedAt = rig.output.to(U1, LEventCode::SET_PLAYER_TURN).last().at;
        rig.output.sent.clear();
        // The clock may already be past the moment the turn was sent. If it is 0.3 s on, a tap due
        // at 9.8 s needs an advance of 9.5 s.
        rig.clock.advance(tapAfter - (rig.clock.now() - startedAt));
        rig.send(U1, LEventCode::ON_DICE_ROLL, {{"DiceNumber", QString::number(number)}});
        // A counted tap is not echoed to the tapper; a late one finds the server's roll made.
        QCOMPARE(rig.output.to(U1, LEventCode::ON_DICE_ROLL_RESPONSE).isEmpty(), counts);
        // The count covers both players, so one missed turn gives two marks.
        QCOMPARE(rig.output.count(LEventCode::TURN_SKIP), counts ? 0 : 2);
        QCOMPARE(rig.referee->skipsOf(U1), counts ? 0 : 1);
        // One roll in every row: a late tap must not add a second to the one the server made.
        QCOMPARE(rig.output.to(U2, LEventCode::ON_DICE_ROLL_RESPONSE).size(), 1);
    }

    void selectDeadline_data()
    {
        QTest::addColumn<double>("clickAfter");
        QTest::addColumn<bool>("counts");
        QTest::newRow("0.2 s before the ring ends") << 9.8 << true;
        QTest::newRow("after the ring, within Grace") << 11.4 << true;
        QTest::newRow("after Grace") << 11.6 << false;
    }
    void selectDeadline()
    {
        QFETCH(double, clickAfter);
        QFETCH(bool, counts);
        QuietTable table;
        RefereeRig &rig = *table.rig;
        QVERIFY(rig.runUntilPhase(Referee::Phase::Select, U1));
        rig.stopPlaying();
        const int number = rig.referee->currentNumber();
        // Taken before the clock moves, because after a timeout the board and the number may
        // belong to a later step.
        const rules::PawnSet candidates = rules::findMoveablePawns(rig.referee->board(), 0, number);
        // The last candidate, which the automatic choice need not take.
        int pawn = -1;
        for (int id : candidates)
            pawn = id;
        const int skips = rig.referee->skipsOf(U1);
        const double startedAt = rig.output.to(U1, LEventCode::PAWN_SELECTION_TIMER).last().at;
        rig.output.sent.clear();
        rig.clock.advance(clickAfter - (rig.clock.now() - startedAt));
        rig.send(U1, LEventCode::ON_PAWN_CLICK, {{"Index", QString::number(pawn)}, {"DiceNumber", QString::number(number)}});
        const QList<Sent> moves = rig.output.to(U2, LEventCode::ON_PAWN_CLICK_RESPONSE);
        // One move in every row. Its pawn is compared just for a click in time; a late click finds
        // the automatic choice made, which may be another pawn.
        QCOMPARE(moves.size(), 1);
        if (counts)
            QCOMPARE(json::fromObject<PawnClickData>(moves.first().payload.toObject()).Index, pawn);
        QCOMPARE(rig.referee->skipsOf(U1), skips + (counts ? 0 : 1));
    }

    // The time left that a returning screen is shown: whole seconds, rounded down, to the ring's end.
    void timeLeftOnResync_data()
    {
        // The expected value is 10 minus the time gone, rounded down and not below 0: 3.5 s in
        // leaves 6.5, shown as 6; 9.9 s in leaves 0.1, shown as 0; 11 s in would give -1 and is
        // shown as 0.
        QTest::addColumn<double>("after");
        QTest::addColumn<int>("actionTime");
        QTest::newRow("half a second in") << 0.5 << 9;
        QTest::newRow("3.5 s in") << 3.5 << 6;
        QTest::newRow("9.9 s in") << 9.9 << 0;
        QTest::newRow("within Grace") << 11.0 << 0;
    }
    void timeLeftOnResync()
    {
        QFETCH(double, after);
        QFETCH(int, actionTime);
        QuietTable table;
        RefereeRig &rig = *table.rig;
        rig.stopPlaying();
        QVERIFY(rig.runUntilPhase(Referee::Phase::Roll, U1));
        rig.clock.advance(after - (rig.clock.now() - rig.output.to(U1, LEventCode::SET_PLAYER_TURN).last().at));
        rig.output.sent.clear();
        // It is u1's turn and u2 asks, so the turn record u2 gets must carry 0 in place of the
        // die's number. The focus response closes the answer, after the state.
        rig.send(U2, LEventCode::ON_APPLICATION_FOCUS);
        const QList<Sent> turns = rig.output.to(U2, LEventCode::SET_PLAYER_TURN);
        QCOMPARE(turns.size(), 1);
        const auto turn = json::fromObject<LTurnModel>(turns.first().payload.toObject());
        QCOMPARE(turn.ActionTime, actionTime);
        QCOMPARE(turn.DiceNumber, 0);
        QCOMPARE(rig.output.to(U2).last().code, LEventCode::ON_APPLICATION_FOCUS_RESPONSE);
    }

    // A player who never acts misses turns, each marked, and is stood up at MaxTurnSkip.
    void skipsEndInElimination()
    {
        QuietTable table(GameMode::CLASSIC, 32);
        RefereeRig &rig = *table.rig;
        // u1 keeps playing, so u2's turns come round until the third miss ends in the stand-up;
        // there is no fourth mark.
        rig.client(U2)->plays = false;
        QVERIFY(rig.runUntil(Referee::State::Over, 2000));
        QList<int> marks;
        for (const Sent &s : rig.output.to(U1, LEventCode::TURN_SKIP))
            marks << json::fromObject<TurnSkipDataModel>(s.payload.toObject()).TurnSkiped;
        QCOMPARE(marks, (QList<int>{1, 2, 3}));
        QCOMPARE(rig.output.to(U1, LEventCode::STANDUP_RESPONSE).size(), 1);
        // Copied before the clock goes on, so the last two messages are those of the stand-up: the
        // notice, then the leave response.
        const QList<Sent> out = rig.output.to(U2);
        QCOMPARE(out.at(out.size() - 2).code, LEventCode::FLASH_MESSAGE);
        QCOMPARE(out.last().code, LEventCode::GAME_LEAVE_RESPONSE);
        rig.clock.advance(3);
        const auto winners = rig.output.to(U1, LEventCode::SET_WINNER).first().payload.toArray();
        QCOMPARE(winners.at(0).toObject().value(QLatin1String("UserId")).toString(), U1);
        QCOMPARE(winners.at(1).toObject().value(QLatin1String("UserId")).toString(), U2);
    }

    // The game clock runs out while a pawn walks: the move finishes, then the game is over, and no
    // new turn is given.
    void clockEndsDuringAMove()
    {
        double moveAt = -1;
        {
            // A first table plays 40 s to find out when a move is sent. A second one with the same
            // seed should make that move at the same time, so its clock can be set to end 0.1 s
            // into it: for a move at 38 s and a clock standing at 0, the length is 38.1 s.
            QuietTable probe;
            probe.rig->clock.advance(40);
            moveAt = probe.rig->output.to(U1, LEventCode::ON_PAWN_CLICK_RESPONSE).last().at;
        }
        QuietTable table;
        RefereeRig &rig = *table.rig;
        // The clock starts with the game, at the first seat's GAME_INIT of a full table.
        TableConfig config = rig.config;
        config.gameLength = moveAt + 0.1 - rig.clock.now();
        // The game begun by QuietTable runs with the default length, so its referee, clients and
        // messages are cleared away before a new one is built.
        rig.referee.reset();
        rig.clients.clear();
        rig.output.sent.clear();
        rig.referee = std::make_unique<Referee>(config, rig.clock, rig.output, rig.dice, &rig.bank);
        // The game started by the first seating drew on these dice. They are set back to the seed
        // before anyone sits down, so that the throws match the probe's.
        rig.dice = server::SeededDice(31);
        const double start = rig.clock.now();
        rig.seatPeople(2);
        QVERIFY(rig.runUntil(Referee::State::Over, 100));
        const double end = start + config.gameLength;
        const Sent lastMove = rig.output.to(U1, LEventCode::ON_PAWN_CLICK_RESPONSE).last();
        const Sent over = rig.output.to(U1, LEventCode::SET_GAME_OVER).first();
        QVERIFY(lastMove.at < end);
        QVERIFY(over.at > end); // after the move's window, not at the clock's end
        for (const Sent &s : rig.output.to(U1, LEventCode::SET_PLAYER_TURN))
            QVERIFY(s.at < end);
        // Checked before the clock goes on, since the winners are sent some time after the game is
        // over.
        QCOMPARE(rig.output.to(U1).at(rig.output.to(U1).size() - 1).code, LEventCode::SET_GAME_OVER);
    }

    void waitingRoomsClose_data()
    {
        QTest::addColumn<GameType>("type");
        QTest::addColumn<bool>("bots");
        QTest::addColumn<double>("deadline");
        QTest::addColumn<Referee::State>("after");
        QTest::newRow("matchmaking, no bots") << GameType::ONLINE << false << 60.0 << Referee::State::Closed;
        QTest::newRow("matchmaking, bots fill the table") << GameType::ONLINE << true << 15.0 << Referee::State::Running;
        QTest::newRow("private, nobody came") << GameType::PRIVATE << false << 300.0 << Referee::State::Closed;
    }
    void waitingRoomsClose()
    {
        QFETCH(GameType, type);
        QFETCH(bool, bots);
        QFETCH(double, deadline);
        QFETCH(Referee::State, after);
        TableConfig config = TableConfig::forVariant(type, GameMode::CLASSIC, 4, 0, 0);
        config.botsEnabled = bots;
        RefereeRig rig(config);
        rig.seatPeople(1);
        const auto info = json::fromObject<PrivateGameDataModel>(rig.output.to(U1, LEventCode::SET_PRIVATE_GAME_INFO).first().payload.toObject());
        QCOMPARE(info.ActionTime, int(deadline));
        // The state is read 0.01 s before the deadline and 0.01 s after it, so a timer that is off
        // by more than that, either way, fails.
        rig.clock.advance(deadline - 0.01);
        QCOMPARE(rig.referee->state(), Referee::State::Waiting);
        rig.clock.advance(0.02);
        QCOMPARE(rig.referee->state(), after);
        if (after == Referee::State::Closed) {
            QCOMPARE(rig.output.to(U1).last().code, LEventCode::GAME_LEAVE_RESPONSE);
        } else {
            // One person sits, so bots have to take the other three places.
            QCOMPARE(rig.referee->seatedCount(), 4);
            const auto players = rig.output.to(U1, LEventCode::SET_PLAYER_DATA).last().payload.toArray();
            QCOMPARE(players.size(), 4);
            QCOMPARE(players.at(1).toObject().value(QLatin1String("IsBot")).toBool(), true);
            QCOMPARE(players.at(1).toObject().value(QLatin1String("Name")).toString(), QStringLiteral("Bot 1"));
        }
    }

    // A full private room waits for every ready press; who is not ready in time is sent out and
    // the rest wait for players again.
    void readyHandshake_data()
    {
        QTest::addColumn<bool>("secondReady");
        QTest::newRow("both ready") << true;
        QTest::newRow("one never ready") << false;
    }
    void readyHandshake()
    {
        QFETCH(bool, secondReady);
        RefereeRig rig(TableConfig::forVariant(GameType::PRIVATE, GameMode::CLASSIC, 2, 0, 0));
        rig.seatPeople(2);
        QCOMPARE(rig.referee->state(), Referee::State::Ready);
        QCOMPARE(rig.output.to(U2, LEventCode::SET_READY_BUTTON_IS_ENABLE).size(), 1);
        rig.send(U1, LEventCode::SET_PLAYER_READY_STATUS, {{"IsReady", "True"}});
        QCOMPARE(rig.output.to(U2, LEventCode::PLAYER_READY_STATUS_RESPONSE).size(), 1);
        if (secondReady) {
            rig.send(U2, LEventCode::SET_PLAYER_READY_STATUS, {{"IsReady", "True"}});
            QCOMPARE(rig.referee->state(), Referee::State::Running);
            return;
        }
        // u1 has pressed and u2 has not. Just past 60 s u2 is out, while u1 keeps its seat and
        // hears the room's info again as its last message.
        rig.clock.advance(60.01);
        QCOMPARE(rig.referee->state(), Referee::State::Waiting);
        QVERIFY(!rig.referee->isSeated(U2));
        QCOMPARE(rig.output.to(U2).last().code, LEventCode::GAME_LEAVE_RESPONSE);
        QCOMPARE(rig.output.to(U1).last().code, LEventCode::SET_PRIVATE_GAME_INFO);
    }
};

QTEST_GUILESS_MAIN(TestRefereeTiming)
#include "tst_referee_timing.moc"
