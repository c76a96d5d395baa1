/*
 * Checks which pawns a dice number may move, what a move captures, when it ends a player's game,
 * and which boards count as valid. Most tests come as a pair: a _data slot fills a table, and the
 * slot of the same name runs once per row, builds a fresh BoardState and compares the rules'
 * answer with the row. Positions are indexes on a seat's own path, from -1 at home through 0 on
 * the start cell to 56 in the win box, so one cell has different indexes for different seats.
 * applyMove changes the board it is given, so tests that compare before and after copy the board
 * first.
 */
#include "RulesTestSupport.h"

#include "rules/Rules.h"

#include <QHash>
#include <QTest>

using namespace ludo;
using namespace ludo::rules;
using namespace ludo::rules::test;

// An opponent pawn, given by its seat and the index on the mover's (seat 0's) path of its cell.
struct Placed
{
    int seat;
    // This is not the opponent's own index. capture() translates it with sameCell before writing
    // it to the board, so a row can name the arrival cell directly: a pawn going from 10 with a 4
    // meets opponents listed at 14.
    int moverIndex;
};
// Makes the list known to Qt's meta-type system, so that a test table column can hold it and
// QFETCH can read it back in capture().
Q_DECLARE_METATYPE(QList<Placed>)

class TestRulesMoves : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void moveablePawns_data()
    {
        // The expected ids are compared as a list, so their ascending order counts too. A pawn may
        // move if its index plus the dice stays within 56: 52 + 4 = 56 is allowed, 52 + 5 = 57 is
        // not. A pawn at home needs a 6, and the rows with 0 and 7 expect an empty result although
        // pawns on the board would have room.
        QTest::addColumn<QList<int>>("positions");
        QTest::addColumn<int>("dice");
        QTest::addColumn<QList<int>>("moveable");
        QTest::newRow("52 cannot move 5") << QList<int>{52, 56, 56, 56} << 5 << QList<int>{};
        QTest::newRow("52 moves 4 into the win box") << QList<int>{52, 56, 56, 56} << 4 << QList<int>{0};
        QTest::newRow("all home with 6") << QList<int>{-1, -1, -1, -1} << 6 << QList<int>{0, 1, 2, 3};
        QTest::newRow("all home without 6") << QList<int>{-1, -1, -1, -1} << 5 << QList<int>{};
        // Pawn 0 leaves home with the 6 and pawn 1 goes from 10 to 16. Pawn 2 has finished, and
        // pawn 3 would need 55 + 6 = 61, past the end.
        QTest::newRow("home and board with 6") << QList<int>{-1, 10, 56, 55} << 6 << QList<int>{0, 1};
        QTest::newRow("finished pawns never") << QList<int>{56, 56, 56, 55} << 1 << QList<int>{3};
        QTest::newRow("no number zero") << QList<int>{10, 20, -1, -1} << 0 << QList<int>{};
        QTest::newRow("no number seven") << QList<int>{10, 20, -1, -1} << 7 << QList<int>{};
    }
    void moveablePawns()
    {
        QFETCH(QList<int>, positions);
        QFETCH(int, dice);
        QFETCH(QList<int>, moveable);
        BoardState state = BoardState::seated({0, 2});
        place(state, 0, positions);
        QCOMPARE(idsOf(findMoveablePawns(state, 0, dice)), moveable);
        QVERIFY(findMoveablePawns(state, 1, 6).isEmpty()); // an empty seat moves nothing
    }

    void singleChoice_data()
    {
        // A choice is single when the candidates all stand on one board cell, since moving either
        // pawn gives the same picture. Pawns at home are no such group: four of them with a 6
        // still leave the player a choice.
        QTest::addColumn<QList<int>>("positions");
        QTest::addColumn<int>("dice");
        QTest::addColumn<bool>("single");
        QTest::newRow("one candidate") << QList<int>{10, -1, -1, -1} << 3 << true;
        QTest::newRow("two on one cell") << QList<int>{10, 10, -1, -1} << 3 << true;
        // Pawn 1 has finished and pawn 3 cannot move, as 53 + 4 = 57. That leaves pawns 0 and 2,
        // both on 20, so pawns that cannot move must not count as a further choice.
        QTest::newRow("two on one cell, one finished") << QList<int>{20, 56, 20, 53} << 4 << true;
        QTest::newRow("two on different cells") << QList<int>{10, 11, -1, -1} << 3 << false;
        QTest::newRow("all at home with 6") << QList<int>{-1, -1, -1, -1} << 6 << false;
        QTest::newRow("home and board with 6") << QList<int>{-1, 10, 56, 56} << 6 << false;
        QTest::newRow("shared cell plus home with 6") << QList<int>{10, 10, -1, 56} << 6 << false;
    }
    void singleChoice()
    {
        QFETCH(QList<int>, positions);
        QFETCH(int, dice);
        QFETCH(bool, single);
        BoardState state = BoardState::seated({0, 2});
        place(state, 0, positions);
        // The candidates come straight from findMoveablePawns, so a row also depends on that
        // function dropping the pawns that cannot use the dice.
        QCOMPARE(isSingleChoice(state, 0, findMoveablePawns(state, 0, dice)), single);
    }

    void capture_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("dice");
        QTest::addColumn<QList<Placed>>("others");
        QTest::addColumn<QList<int>>("capturedSeats");
        // The rows show that blocks are counted per seat. Two pawns of seat 2 on the cell protect
        // each other, while one each of seats 1 and 2 are both captured, and a lone pawn next to
        // another seat's block is still taken. The expected seats are in ascending order because
        // the result is compared as a list.
        QTest::newRow("lone opponent") << 10 << 4 << QList<Placed>{{2, 14}} << QList<int>{2};
        QTest::newRow("block of one opponent") << 10 << 4 << QList<Placed>{{2, 14}, {2, 14}} << QList<int>{};
        QTest::newRow("one each of two opponents") << 10 << 4 << QList<Placed>{{1, 14}, {2, 14}} << QList<int>{1, 2};
        QTest::newRow("single beside a block") << 10 << 4 << QList<Placed>{{1, 14}, {2, 14}, {2, 14}} << QList<int>{1};
        QTest::newRow("star cell") << 5 << 3 << QList<Placed>{{1, 8}} << QList<int>{};
        // Index 13 on seat 0's path is another corner's start cell. Opponents there are spared
        // just as on the star cell at 8, even when each stands alone.
        QTest::newRow("start cell of another corner") << 10 << 3 << QList<Placed>{{1, 13}, {2, 13}} << QList<int>{};
        QTest::newRow("opening onto the own start cell") << -1 << 6 << QList<Placed>{{3, 0}} << QList<int>{};
        QTest::newRow("opponent one cell further") << 10 << 4 << QList<Placed>{{2, 15}} << QList<int>{};
    }
    void capture()
    {
        QFETCH(int, from);
        QFETCH(int, dice);
        QFETCH(QList<Placed>, others);
        QFETCH(QList<int>, capturedSeats);
        BoardState state = BoardState::seated({0, 1, 2, 3});
        place(state, 0, {from, 20}); // an own pawn elsewhere is never at risk
        // Counts the pawns placed so far for each seat. A missing key starts at 0, so the first
        // opponent of a seat becomes pawn 0 and a second one pawn 1, which is how a row builds a
        // block.
        QHash<int, int> next;
        for (const Placed &other : others) {
            const int index = sameCell(state, other.seat, 0, other.moverIndex);
            // A negative index would mean the cell is not on that opponent's path. Stopping here
            // keeps a badly written row from placing a pawn at home or below and then passing for
            // the wrong reason.
            QVERIFY(index >= 0);
            state.positions[other.seat][next[other.seat]++] = index;
        }
        // Taken after the opponents are placed and before the move, because applyMove overwrites
        // the state. It serves both the question to findInsecurePawns and the check that the other
        // pawns stayed put.
        const BoardState before = state;

        const MoveResult result = applyMove(state, 0, 0, dice, ruleSetFor(GameMode::CLASSIC));
        QVERIFY(result.valid);
        QCOMPARE(result.to, targetIndex(from, dice));
        // The cell's own rule, asked with the mover standing there, names the same pawns.
        BoardState arrived = before;
        arrived.positions[0][0] = result.to;
        QCOMPARE(findInsecurePawns(arrived, result.cellId, 0), result.captured);
        QList<int> seats;
        for (const PawnRef &victim : result.captured) {
            seats.append(victim.seat);
            // CLASSIC sends a captured pawn home. The variants that put it on its start cell
            // instead have their own test in captureSendsThePawnByVariant.
            QCOMPARE(state.position(victim.seat, victim.id), AtHome);
        }
        QCOMPARE(seats, capturedSeats);
        // Nothing else moved.
        for (int seat = 1; seat < CornerCount; ++seat) {
            for (int id = 0; id < PawnsPerSeat; ++id) {
                if (!result.captured.contains({seat, id}))
                    QCOMPARE(state.position(seat, id), before.position(seat, id));
            }
        }
        QCOMPARE(state.position(0, 1), 20);
    }

    // Random boards: a move captures exactly what the arrival cell's own rule names.
    void movesCaptureWhatTheCellNames()
    {
        // A fixed seed gives the same boards on each run, so a failing round can be repeated.
        SeededRng rng(3);
        int captures = 0;
        for (int round = 0; round < 20000; ++round) {
            BoardState state = BoardState::seated({0, 1, 2, 3});
            for (int seat = 0; seat < CornerCount; ++seat) {
                // The upper bounds passed to range must be exclusive here: 57 is past the win box,
                // 4 is no seat and 7 is no dice number.
                for (int id = 0; id < PawnsPerSeat; ++id)
                    state.positions[seat][id] = rng.range(-1, 57);
            }
            const int seat = rng.range(0, 4);
            const int dice = rng.range(1, 7);
            const PawnSet candidates = findMoveablePawns(state, seat, dice);
            if (candidates.isEmpty())
                continue;
            const int pawn = candidates.first();
            // The arrival board is built before applyMove runs. Afterwards the victims would
            // already have left the cell, and findInsecurePawns would have nobody to name.
            BoardState arrived = state;
            arrived.positions[seat][pawn] = targetIndex(state.position(seat, pawn), dice);
            const Victims named = findInsecurePawns(arrived, arrived.cellId(seat, pawn), seat);
            const MoveResult result = applyMove(state, seat, pawn, dice);
            QCOMPARE(result.captured, named);
            captures += named.size();
        }
        // Two empty lists also compare equal, so without this lower limit the loop could pass
        // without a single capture.
        QVERIFY(captures > 100); // the boards do exercise captures
    }

    // With a single pawn of every seat on one cell, a pawn of one of the four seats arriving there
    // captures the other three. A seat that is none of the four captures nothing: it has no pawn
    // that could have arrived, and naming all four as victims once wrote past the list.
    void cellRuleCapturesOnlyForOneOfTheFourSeats_data()
    {
        QTest::addColumn<int>("arrivingSeat");
        QTest::addColumn<QList<int>>("victimSeats");
        QTest::newRow("seat 0") << 0 << QList<int>{1, 2, 3};
        QTest::newRow("seat 1") << 1 << QList<int>{0, 2, 3};
        QTest::newRow("seat 3") << 3 << QList<int>{0, 1, 2};
        QTest::newRow("seat -1") << -1 << QList<int>{};
        QTest::newRow("seat 4") << 4 << QList<int>{};
        QTest::newRow("seat 64") << 64 << QList<int>{};
        // Written as a subtraction because 2147483648 does not fit an int, so negating that
        // literal would not give an int value for the column.
        QTest::newRow("lowest seat number") << (-2147483647 - 1) << QList<int>{};
        QTest::newRow("highest seat number") << 2147483647 << QList<int>{};
    }
    void cellRuleCapturesOnlyForOneOfTheFourSeats()
    {
        QFETCH(int, arrivingSeat);
        QFETCH(QList<int>, victimSeats);
        BoardState state = BoardState::seated({0, 1, 2, 3});
        const int cell = state.board->cellAt(0, 20);
        // The same cell has another index on each seat's path, so it is translated per seat. Using
        // pawn 2 rather than pawn 0 shows that the victims carry their real id.
        for (int seat = 0; seat < CornerCount; ++seat)
            state.positions[seat][2] = state.board->indexOnPath(seat, cell);
        const Victims victims = findInsecurePawns(state, cell, arrivingSeat);
        QList<int> seats;
        for (const PawnRef &victim : victims) {
            seats.append(victim.seat);
            QCOMPARE(victim.id, 2);
        }
        QCOMPARE(seats, victimSeats);
    }

    void captureSendsThePawnByVariant_data()
    {
        QTest::addColumn<GameMode>("mode");
        QTest::addColumn<int>("victimPosition");
        QTest::newRow("classic: home") << GameMode::CLASSIC << AtHome;
        QTest::newRow("two goti: home") << GameMode::TWOGOTI << AtHome;
        QTest::newRow("dice turbo: home") << GameMode::DICE_TURBO << AtHome;
        QTest::newRow("quick: start cell") << GameMode::QUICK << 0;
        QTest::newRow("turbo: start cell") << GameMode::TURBO << 0;
        QTest::newRow("timer: start cell") << GameMode::CLASSICFIXTIME << 0;
        QTest::newRow("tournament: start cell") << GameMode::TOURNAMENT << 0;
    }
    void captureSendsThePawnByVariant()
    {
        QFETCH(GameMode, mode);
        QFETCH(int, victimPosition);
        BoardState state = BoardState::seated({0, 2});
        place(state, 0, {30});
        // The victim is placed through seat 0's index 33, where the mover arrives with 30 + 3,
        // translated to seat 2's own path.
        place(state, 2, {sameCell(state, 2, 0, 33)});
        const MoveResult result = applyMove(state, 0, 0, 3, ruleSetFor(mode));
        QCOMPARE(result.captured.size(), 1);
        QCOMPARE(state.position(2, 0), victimPosition);
    }

    void finishing_data()
    {
        QTest::addColumn<GameMode>("mode");
        QTest::addColumn<QList<int>>("positions");
        QTest::addColumn<bool>("finished");
        // In each row pawn 0 goes from 52 to 56 with a 4, so reachedWinBox holds throughout.
        // Whether the player is finished depends on the variant's number of pawns: with one pawn
        // already on 56, TWOGOTI is done at the second, while CLASSIC needs all four.
        QTest::newRow("classic, first pawn home") << GameMode::CLASSIC << QList<int>{52, 10, -1, -1} << false;
        QTest::newRow("classic, last pawn home") << GameMode::CLASSIC << QList<int>{52, 56, 56, 56} << true;
        QTest::newRow("one goti, first pawn") << GameMode::QUICK << QList<int>{52, 10, -1, -1} << true;
        QTest::newRow("two goti, first pawn") << GameMode::TWOGOTI << QList<int>{52, 10, -1, -1} << false;
        QTest::newRow("two goti, second pawn") << GameMode::TWOGOTI << QList<int>{52, 56, -1, -1} << true;
    }
    void finishing()
    {
        QFETCH(GameMode, mode);
        QFETCH(QList<int>, positions);
        QFETCH(bool, finished);
        BoardState state = BoardState::seated({0, 2});
        place(state, 0, positions);
        const MoveResult result = applyMove(state, 0, 0, 4, ruleSetFor(mode));
        QVERIFY(result.valid);
        QVERIFY(result.reachedWinBox);
        QCOMPARE(state.position(0, 0), TotalPosition);
        QCOMPARE(result.cellId, state.board->cellAt(0, TotalPosition));
        QCOMPARE(result.finished, finished);
    }

    void refusedMovesLeaveTheBoardAlone_data()
    {
        QTest::addColumn<int>("pawn");
        QTest::addColumn<int>("dice");
        QTest::newRow("past the win box") << 0 << 5;
        QTest::newRow("home pawn without six") << 1 << 5;
        QTest::newRow("finished pawn") << 2 << 1;
        QTest::newRow("no such pawn") << 4 << 1;
        QTest::newRow("negative pawn") << -1 << 1;
    }
    void refusedMovesLeaveTheBoardAlone()
    {
        QFETCH(int, pawn);
        QFETCH(int, dice);
        BoardState state = BoardState::seated({0, 2});
        // The pawns are 4 cells short of the end, at home, finished, and free to move. The fourth
        // is there so that a 1 would be playable, which leaves the bad pawn numbers 4 and -1 as
        // the reason for refusal.
        place(state, 0, {52, -1, 56, 30});
        const BoardState before = state;
        QVERIFY(!applyMove(state, 0, pawn, dice).valid);
        QCOMPARE(state, before);
    }

    void openingEndsOnTheStartCell()
    {
        BoardState state = BoardState::seated({0, 2});
        // No pawn was placed, so the move starts from a freshly seated board. The 6 is used up by
        // opening: the pawn ends on 0 and does not walk on.
        const MoveResult result = applyMove(state, 2, 3, 6);
        QVERIFY(result.valid);
        QCOMPARE(result.from, AtHome);
        QCOMPARE(result.to, 0);
        QCOMPARE(result.cellId, state.board->cellAt(2, 0));
        QVERIFY(state.isSafe(2, 3));
    }

    void validStates_data()
    {
        QTest::addColumn<QList<int>>("corners"); // of seats 0..3, -1 for an empty seat
        QTest::addColumn<int>("position");       // of seat 0's first pawn
        QTest::addColumn<bool>("valid");
        // Valid rows reach both ends of the range, -1 and 56, and the invalid ones step just past
        // them with -2 and 57. Each invalid row breaks one rule, so a wrong verdict points to that
        // rule.
        QTest::newRow("four corners") << QList<int>{0, 1, 2, 3} << 10 << true;
        QTest::newRow("two opposite") << QList<int>{0, -1, 2, -1} << 56 << true;
        QTest::newRow("rotated seats") << QList<int>{2, 3, 0, 1} << -1 << true;
        QTest::newRow("shared corner") << QList<int>{0, 0, -1, -1} << 10 << false;
        QTest::newRow("no corner") << QList<int>{0, 4, -1, -1} << 10 << false;
        QTest::newRow("beyond the win box") << QList<int>{0, 1, -1, -1} << 57 << false;
        QTest::newRow("below home") << QList<int>{0, 1, -1, -1} << -2 << false;
    }
    void validStates()
    {
        QFETCH(QList<int>, corners);
        QFETCH(int, position);
        QFETCH(bool, valid);
        BoardState state;
        for (int seat = 0; seat < CornerCount; ++seat) {
            state.seats[seat].isPlayer = corners[seat] != -1;
            state.seats[seat].homePosition = corners[seat];
        }
        state.positions[0][0] = position;
        QCOMPARE(state.isValid(), valid);
    }

    void variantsAndSixCounting_data()
    {
        QTest::addColumn<GameMode>("mode");
        QTest::addColumn<bool>("toStart");
        QTest::addColumn<int>("pawnsToFinish");
        QTest::addColumn<bool>("countsSixes");
        // Where captured pawns go and whether sixes are counted vary independently: CLASSIC and
        // CLASSICFIXTIME both count sixes but differ in where a captured pawn lands.
        QTest::newRow("classic") << GameMode::CLASSIC << false << 4 << true;
        QTest::newRow("quick") << GameMode::QUICK << true << 1 << false;
        QTest::newRow("two goti") << GameMode::TWOGOTI << false << 2 << false;
        QTest::newRow("turbo") << GameMode::TURBO << true << 4 << false;
        QTest::newRow("timer") << GameMode::CLASSICFIXTIME << true << 4 << true;
        QTest::newRow("dice turbo") << GameMode::DICE_TURBO << false << 4 << false;
        QTest::newRow("tournament") << GameMode::TOURNAMENT << true << 4 << false;
    }
    void variantsAndSixCounting()
    {
        QFETCH(GameMode, mode);
        QFETCH(bool, toStart);
        QFETCH(int, pawnsToFinish);
        QFETCH(bool, countsSixes);
        QCOMPARE(ruleSetFor(mode).capturedPawnToStart, toStart);
        QCOMPARE(ruleSetFor(mode).pawnsToFinish, pawnsToFinish);
        // The namespace is needed because the local bool from QFETCH has the same name and hides
        // the function.
        QCOMPARE(rules::countsSixes(mode), countsSixes);
    }
};

// Runs without a GUI application, so no display is needed. The moc output is included below
// because the Q_OBJECT class is defined in this source file and must be visible before it.
QTEST_GUILESS_MAIN(TestRulesMoves)
#include "tst_rules_moves.moc"
