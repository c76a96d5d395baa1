/*
 * Plays whole games and prepared positions through the turn cycle of LocalGame: getPlayerTurn()
 * names the seat and draws its number, onPlayerDiceRolled() takes that same number and offers
 * pawns, and onPawnClick() moves one of them. A call out of this order is expected to be refused
 * and to change nothing. Prepared positions use SteeredDice, which turns wanted numbers into the
 * indexes the dice rule asks for; whole games use seeded sources and are compared with rules
 * worked out again in the test. Final standings, repeatability and the built-in computer play are
 * checked as well.
 */
#include "RulesTestSupport.h"

#include "rules/DiceRule.h"
#include "rules/LocalGame.h"

#include <QTest>

using namespace ludo;
using namespace ludo::rules;
using namespace ludo::rules::test;

using Kind = LocalGame::RollKind;

namespace {

// An opponent pawn by seat and the index on seat 0's path of the cell it stands on.
struct Opponent
{
    int seat;
    int seat0Index;
};

// Opponents are given by cells on seat 0's path, and sameCell() converts each to the index on the
// opponent's own path. The counter per seat hands out pawn ids in order, so {2, 23} listed twice
// puts pawns 0 and 1 of seat 2 on one cell. A seat can be listed at most PawnsPerSeat times.
BoardState fourSeats(const QList<int> &own, const QList<Opponent> &opponents)
{
    BoardState state = BoardState::seated({0, 1, 2, 3});
    place(state, 0, own);
    QList<int> next(CornerCount, 0);
    for (const Opponent &o : opponents)
        state.positions[o.seat][next[o.seat]++] = sameCell(state, o.seat, 0, o.seat0Index);
    return state;
}

QList<int> seatsOf(const FixedList<LocalGame::Standing, CornerCount> &standings)
{
    QList<int> seats;
    for (const LocalGame::Standing &s : standings)
        seats.append(s.seat);
    return seats;
}

QList<int> ranksOf(const FixedList<LocalGame::Standing, CornerCount> &standings)
{
    QList<int> ranks;
    for (const LocalGame::Standing &s : standings)
        ranks.append(s.rank);
    return ranks;
}

// Steers one game's dice rule to the numbers of a script (repeating its last entry): each draw is
// answered with the place of the script's next number among the numbers the rule draws from for the
// seat whose turn it is. A number out of that seat's reach comes out as another one, which the test
// sees in the turn's number.
class SteeredDice final : public Rng
{
public:
    explicit SteeredDice(QList<int> numbers) : m_numbers(std::move(numbers)) {}
    // The game takes the dice in its constructor, so it can be made known here only afterwards.
    // Call this before the first turn: until then range() answers low and still uses up script
    // entries. The game is not owned and must outlive its draws.
    void steer(const LocalGame &game) { m_game = &game; }
    int range(int low, int high) override
    {
        // The position moves on with each draw, found or not, and the last entry serves from then
        // on. The script must not be empty.
        const int wanted = m_numbers.at(qMin(m_next++, m_numbers.size() - 1));
        if (!m_game)
            return low;
        // The rule draws after counting the coming turn in the seat's statistics.
        const int seat = m_game->currentSeat();
        const BoardState &state = m_game->state();
        const DiceNumbers list =
            diceNumbers(chooseDiceList(state.pawnsOnBoard(seat), m_game->diceInfo(seat)));
        // The filter works in place, so the whole list is kept for the case that each number would
        // stack. That mirrors the fallback in getDiceValue(); without it the indexes would belong
        // to another list.
        DiceNumbers numbers = list;
        if (getUnMergeDiceNumber(numbers, state, seat).isEmpty())
            numbers = list;
        // The upper bound excludes the list's last entry. Wanting a 3 from the Middle list 2, 6,
        // 5, 1, 4, 6, 3 fails, since its 3 has index 6 and high is 6; low then brings out the 2.
        for (int i = low; i < high && i < numbers.size(); ++i) {
            if (numbers[i] == wanted)
                return i;
        }
        return low;
    }

private:
    QList<int> m_numbers;
    int m_next = 0;
    const LocalGame *m_game = nullptr;
};

// The next turn as its seat and number.
QPair<int, int> nextTurn(LocalGame &game)
{
    // This is no peek: it moves the game on to its next turn and draws the number.
    const LocalGame::Turn turn = game.getPlayerTurn();
    return {turn.seat, turn.diceNumber};
}

} // namespace

// Opponent is in the unnamed namespace and the macro needs global scope, so that namespace is
// closed for these lines and opened again below.
Q_DECLARE_METATYPE(QList<Opponent>)
Q_DECLARE_METATYPE(ludo::rules::LocalGame::RollKind)
Q_DECLARE_METATYPE(ludo::rules::SeatingFault)

namespace {

// A source of its own (a linear congruential generator), drawn through the Rng interface.
class RandomSource
{
public:
    explicit RandomSource(quint32 seed) : m_state(seed) {}
    int range(int low, int high)
    {
        // Unsigned arithmetic wraps at 32 bits, which serves as the generator's modulus. The state
        // moves on even when the range leaves no choice.
        m_state = m_state * 1664525u + 1013904223u;
        // A range of one value or none gives low, which also keeps the divisor above 0. The lowest
        // eight bits are dropped because they repeat after short periods in such a generator. For
        // range(0, 9) the remainder runs from 0 to 8, so high is not reached.
        return high <= low + 1 ? low : low + int((m_state >> 8) % quint32(high - low));
    }

private:
    quint32 m_state;
};

} // namespace

class TestRulesLocalGame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Whole computer games checked against the turn rules stated independently: the turn passes in
    // seat order over unfinished players, and the same player goes again exactly after a played six,
    // a capture or a pawn reaching the win box, unless that player just finished or rolled a third six.
    // Every move ends where its number takes it, finishes by the variant's count and sends its
    // victims where the variant sends them; for every table size, for rule variants, for seats
    // walking other corners, and with the seeded source as with any other one.
    void wholeGamesFollowTheTurnRules_data()
    {
        QTest::addColumn<int>("players");
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<GameMode>("mode");
        QTest::addColumn<int>("cornerShift");
        QTest::addColumn<bool>("seeded");
        // Seven games for each table size, 21 in all: four classic ones by seed, two variants on
        // shifted corners and one with the other source.
        for (int players : {2, 3, 4}) {
            for (quint32 seed : {1u, 2u, 3u, 99u})
                QTest::addRow("%d players, seed %u", players, seed) << players << seed << GameMode::CLASSIC << 0 << true;
            // The seed column is a quint32 and QtTest insists on the exact type, hence 5u and not
            // 5.
            QTest::addRow("%d players, quick, other corners", players) << players << 5u << GameMode::QUICK << 1 << true;
            QTest::addRow("%d players, two goti, other corners", players)
                << players << 6u << GameMode::TWOGOTI << 3 << true;
            QTest::addRow("%d players, another source", players) << players << 7u << GameMode::CLASSIC << 2 << false;
        }
    }
    void wholeGamesFollowTheTurnRules()
    {
        QFETCH(int, players);
        QFETCH(quint32, seed);
        QFETCH(GameMode, mode);
        QFETCH(int, cornerShift);
        QFETCH(bool, seeded);
        const FixedList<int, CornerCount> seats = seatsInPlay(players);
        BoardState seated;
        for (int seat : seats) {
            seated.seats[seat].isPlayer = true;
            // Shifts the corner each seat starts from while the seat numbers stay: with four
            // corners, a shift of 3 gives seat 2 the corner (2 + 3) % 4 = 1. Turn order must go by
            // seat, not by corner.
            seated.seats[seat].homePosition = (seat + cornerShift) % CornerCount;
        }
        const RuleSet rules = ruleSetFor(mode);
        SeededRng seededRng(seed);
        RandomSource source(seed);
        RngOf<RandomSource> otherRng(source);
        // The two sources have different types; the cast to the shared base lets the conditional
        // expression pass either as an Rng.
        LocalGame game(seated, players, seeded ? static_cast<Rng &>(seededRng) : otherRng, rules);

        int previous = -1;
        bool againExpected = false;
        int sixesInARow = 0;
        QList<int> finishOrder;
        QList<int> firstSeats;
        // The bound turns a game that does not end into a failure of isOver() below instead of a
        // test that hangs.
        for (int turns = 0; turns < 20000; ++turns) {
            const LocalGame::Turn turn = game.getPlayerTurn();
            if (turn.gameOver)
                break;
            QVERIFY(seats.contains(turn.seat));
            // againExpected was worked out from the previous move, before the game was asked for
            // this turn.
            QCOMPARE(turn.extra, againExpected);
            if (againExpected) {
                QCOMPARE(turn.seat, previous);
            } else {
                int next = previous;
                // Walks on from the last seat past empty seats and players who have won. With
                // seats 0 and 2, the step after 2 tries 3, wraps to 0 and stops there.
                do {
                    next = (next + 1) % CornerCount;
                } while (!seats.contains(next) || game.state().seats[next].state == PlayerState::WIN);
                QCOMPARE(turn.seat, previous < 0 ? seats.first() : next);
                sixesInARow = 0;
                // Notes just the turns that pass to a new player, so extra turns do not blur the
                // alternation checked at the end.
                if (firstSeats.size() < 6)
                    firstSeats.append(turn.seat);
            }
            QVERIFY(turn.diceNumber >= 1 && turn.diceNumber <= 6);
            sixesInARow = turn.diceNumber == 6 ? sixesInARow + 1 : 0;

            const LocalGame::Roll roll = game.onPlayerDiceRolled(turn.diceNumber);
            QCOMPARE(roll.kind == Kind::Forfeited, sixesInARow == 3);
            // Stays false when the roll is forfeited or has no move, so a six that moves nothing
            // passes the turn on.
            againExpected = false;
            if (roll.kind == Kind::SingleChoice || roll.kind == Kind::Choice) {
                const int pawn = game.chooseComputerPawn(roll);
                QVERIFY(roll.candidates.contains(pawn));
                // Has to be read before the click, which changes the position that the target is
                // calculated from.
                const int from = game.state().position(turn.seat, pawn);
                const MoveResult move = game.onPawnClick(pawn);
                QVERIFY(move.valid);
                QCOMPARE(move.to, targetIndex(from, turn.diceNumber));
                QCOMPARE(game.state().position(turn.seat, pawn), move.to);
                // Reaching the win box is not enough: the player finishes with the pawn that
                // brings the count to the variant's pawnsToFinish.
                QCOMPARE(move.finished,
                         move.reachedWinBox && game.state().finishedPawns(turn.seat) == rules.pawnsToFinish);
                // Depending on the variant, a victim returns to its start cell, index 0, or all
                // the way home.
                for (const PawnRef &victim : move.captured)
                    QCOMPARE(game.state().position(victim.seat, victim.id), rules.capturedPawnToStart ? 0 : AtHome);
                if (move.finished) {
                    finishOrder.append(turn.seat);
                    QCOMPARE(game.state().seats[turn.seat].rank, int(finishOrder.size()));
                }
                // One extra turn at most, however many reasons apply: a six that also captures
                // counts once. Finishing overrides them all, as that player has no more turns.
                againExpected = !move.finished && (turn.diceNumber == 6 || !move.captured.isEmpty() || move.reachedWinBox);
            }
            previous = turn.seat;
        }
        QVERIFY(game.isOver());
        // The last player is not played out. The game stops with one seat active, and that seat
        // takes the rank equal to the number of players.
        QCOMPARE(finishOrder.size(), players - 1);
        QCOMPARE(game.state().activeSeatCount(), 1);
        const auto standings = game.standings();
        QCOMPARE(seatsOf(standings).mid(0, players - 1), finishOrder);
        QCOMPARE(standings.last().rank, players);
        if (players == 2)
            QCOMPARE(firstSeats, (QList<int>{0, 2, 0, 2, 0, 2}));
    }

    void thirdSixIsForfeited()
    {
        SteeredDice dice({6});
        LocalGame game(BoardState::seated({0, 2}), 2, dice);
        dice.steer(game);
        QCOMPARE(nextTurn(game), qMakePair(0, 6));
        QCOMPARE(game.onPlayerDiceRolled(6).kind, Kind::Choice); // four pawns at home
        QVERIFY(game.onPawnClick(0).valid);
        LocalGame::Turn turn = game.getPlayerTurn();
        QVERIFY(turn.extra);
        QCOMPARE(turn.seat, 0);
        QCOMPARE(turn.diceNumber, 6);
        QCOMPARE(game.onPlayerDiceRolled(6).kind, Kind::Choice);
        // The first six opened pawn 0 onto index 0, so the second takes it to 6.
        QCOMPARE(game.onPawnClick(0).to, 6);
        turn = game.getPlayerTurn();
        QVERIFY(turn.extra);
        QCOMPARE(turn.diceNumber, 6);
        // Taken after the third draw and before its roll, so the comparison below shows that the
        // forfeited six moved nothing.
        const BoardState before = game.state();
        QCOMPARE(game.onPlayerDiceRolled(6).kind, Kind::Forfeited);
        QVERIFY(!game.onPawnClick(0).valid);
        QCOMPARE(game.onPlayerDiceRolled(6).kind, Kind::Refused); // the forfeited roll stays forfeited
        QCOMPARE(game.state(), before);
        turn = game.getPlayerTurn();
        QCOMPARE(turn.seat, 2);
        QVERIFY(!turn.extra);
        // Seat 2 has drawn a 6 as well by now, but it is not rolled yet, and a six counts with the
        // roll, not with the draw.
        QCOMPARE(game.player6Count(), 0);
    }

    void sixesCountOnlyInARow()
    {
        SteeredDice dice({6, 6, 3, 6});
        LocalGame game(BoardState::seated({0, 2}), 2, dice);
        dice.steer(game);
        QCOMPARE(nextTurn(game), qMakePair(0, 6));
        game.onPlayerDiceRolled(6);
        game.onPawnClick(0);
        QCOMPARE(nextTurn(game), qMakePair(0, 6));
        game.onPlayerDiceRolled(6);
        game.onPawnClick(0); // at 6
        QCOMPARE(nextTurn(game), qMakePair(0, 3));
        // A capture after two sixes keeps the turn and starts the count again.
        game.state().positions[2][0] = sameCell(game.state(), 2, 0, 9);
        QCOMPARE(game.onPlayerDiceRolled(3).kind, Kind::SingleChoice);
        QCOMPARE(game.onPawnClick(0).captured.size(), 1);
        QCOMPARE(game.player6Count(), 0);
        const LocalGame::Turn turn = game.getPlayerTurn();
        QVERIFY(turn.extra);
        QCOMPARE(turn.diceNumber, 6);
        QCOMPARE(game.onPlayerDiceRolled(6).kind, Kind::Choice);
        // Third six of this player, yet the first since the capture: a count that had gone on from
        // 2 would forfeit it.
        QCOMPARE(game.player6Count(), 1);
    }

    void sixWithoutMovePassesTheTurn()
    {
        SteeredDice dice({6});
        BoardState state = BoardState::seated({0, 2});
        place(state, 0, {52, 56, 56, 56});
        LocalGame game(state, 2, dice);
        dice.steer(game);
        QCOMPARE(nextTurn(game), qMakePair(0, 6));
        // 52 + 6 = 58 goes past the win box at 56 and the other pawns have finished, so nothing
        // can be offered. Such a six earns no extra turn either.
        QCOMPARE(game.onPlayerDiceRolled(6).kind, Kind::NoMove);
        QVERIFY(!game.isPlayerGet6());
        const LocalGame::Turn turn = game.getPlayerTurn();
        QCOMPARE(turn.seat, 2);
        QVERIFY(!turn.extra);
    }

    void extraTurn_data()
    {
        QTest::addColumn<QList<int>>("own");
        QTest::addColumn<QList<Opponent>>("opponents");
        QTest::addColumn<int>("dice");
        QTest::addColumn<int>("captured");
        QTest::addColumn<bool>("extra");
        QTest::newRow("six") << QList<int>{20, 30} << QList<Opponent>{} << 6 << 0 << true;
        QTest::newRow("plain move") << QList<int>{20, 30} << QList<Opponent>{} << 3 << 0 << false;
        QTest::newRow("capture") << QList<int>{20, 30} << QList<Opponent>{{2, 23}} << 3 << 1 << true;
        // Two opponents on one cell are both captured when they belong to different seats; the row
        // after next has two of the same seat, which form a block and stay.
        QTest::newRow("two captured, one extra turn") << QList<int>{20, 30} << QList<Opponent>{{1, 23}, {2, 23}} << 3
                                                      << 2 << true;
        QTest::newRow("block") << QList<int>{20, 30} << QList<Opponent>{{2, 23}, {2, 23}} << 3 << 0 << false;
        // 18 + 3 = 21 is a safe cell, so both pawns stand there together and the turn passes.
        QTest::newRow("safe cell beside an opponent") << QList<int>{18, 30} << QList<Opponent>{{3, 21}} << 3 << 0
                                                      << false;
        QTest::newRow("into the win box") << QList<int>{52, 30} << QList<Opponent>{} << 4 << 0 << true;
        // 50 + 6 = 56 brings in the fourth pawn. Both the six and the win box would give another
        // turn, but the player is done.
        QTest::newRow("last pawn home on a six") << QList<int>{50, 56, 56, 56} << QList<Opponent>{} << 6 << 0 << false;
    }
    void extraTurn()
    {
        QFETCH(QList<int>, own);
        QFETCH(QList<Opponent>, opponents);
        QFETCH(int, dice);
        QFETCH(int, captured);
        QFETCH(bool, extra);
        // The row's number comes first and a 1 follows, which neither captures nor reaches the win
        // box in these rows and so ends an extra turn.
        SteeredDice steered({dice, 1});
        LocalGame game(fourSeats(own, opponents), 4, steered);
        steered.steer(game);
        QCOMPARE(nextTurn(game), qMakePair(0, dice));
        const LocalGame::Roll roll = game.onPlayerDiceRolled(dice);
        QVERIFY(roll.candidates.contains(0));
        const MoveResult move = game.onPawnClick(0);
        QCOMPARE(move.captured.size(), captured);
        const LocalGame::Turn turn = game.getPlayerTurn();
        QCOMPARE(turn.extra, extra);
        QCOMPARE(turn.seat, extra ? 0 : 1);
        if (extra) {
            // The extra turn is spent by a plain move.
            QCOMPARE(turn.diceNumber, 1);
            const LocalGame::Roll again = game.onPlayerDiceRolled(1);
            // Pawn 0 may stand in the win box by now, as in the row from 52, so the pawn is taken
            // from the new offer.
            QVERIFY(game.onPawnClick(again.candidates.first()).valid);
            QCOMPARE(game.getPlayerTurn().seat, 1);
        }
    }

    void finishedPlayersAreSkippedUntilOneIsLeft()
    {
        // Seat 0 finishes with 52 + 4 = 56. Seats 1 and 2 then alternate on 2s until the 1 takes
        // seat 2 from 55 to 56, which leaves seat 1 alone and ends the game.
        SteeredDice dice({4, 2, 2, 2, 1});
        BoardState state = BoardState::seated({0, 1, 2});
        place(state, 0, {52, 56, 56, 56});
        place(state, 1, {10});
        place(state, 2, {55, 56, 56, 56});
        LocalGame game(state, 3, dice);
        dice.steer(game);

        QCOMPARE(nextTurn(game), qMakePair(0, 4));
        game.onPlayerDiceRolled(4);
        QVERIFY(game.onPawnClick(0).finished);
        QCOMPARE(game.state().seats[0].state, PlayerState::WIN);
        QCOMPARE(game.state().seats[0].rank, 1);

        QCOMPARE(nextTurn(game), qMakePair(1, 2));
        game.onPlayerDiceRolled(2);
        game.onPawnClick(0);
        QCOMPARE(nextTurn(game), qMakePair(2, 2));
        QCOMPARE(game.onPlayerDiceRolled(2).kind, Kind::NoMove); // 55 cannot move 2
        QCOMPARE(nextTurn(game), qMakePair(1, 2));
        game.onPlayerDiceRolled(2);
        game.onPawnClick(0);
        QCOMPARE(nextTurn(game), qMakePair(2, 1));
        game.onPlayerDiceRolled(1);
        QVERIFY(game.onPawnClick(0).finished);

        QVERIFY(game.getPlayerTurn().gameOver);
        QVERIFY(game.isOver());
        // Order of finishing, not of seats: seat 1 was still playing when seat 2 came in and so is
        // last.
        QCOMPARE(seatsOf(game.standings()), (QList<int>{0, 2, 1}));
        QCOMPARE(ranksOf(game.standings()), (QList<int>{1, 2, 3}));
        // Asking again after the end gives the same answer and does not start another turn.
        QVERIFY(game.getPlayerTurn().gameOver);
    }

    void twoSeatGameEndsWithTheFirstFinish()
    {
        SteeredDice dice({2, 3});
        BoardState state = BoardState::seated({0, 2});
        place(state, 0, {10});
        place(state, 2, {53, 56, 56, 56});
        LocalGame game(state, 2, dice);
        dice.steer(game);
        QCOMPARE(nextTurn(game), qMakePair(0, 2));
        game.onPlayerDiceRolled(2);
        game.onPawnClick(0);
        QCOMPARE(nextTurn(game), qMakePair(2, 3));
        game.onPlayerDiceRolled(3);
        // 53 + 3 = 56 is the last pawn of seat 2. With two seats the first finish settles both
        // ranks, whatever the position of seat 0.
        QVERIFY(game.onPawnClick(0).finished);
        QVERIFY(game.getPlayerTurn().gameOver);
        QCOMPARE(seatsOf(game.standings()), (QList<int>{2, 0}));
        QCOMPARE(ranksOf(game.standings()), (QList<int>{1, 2}));
    }

    void onlyOfferedPawnsMove()
    {
        SteeredDice dice({3});
        BoardState state = BoardState::seated({0, 2});
        place(state, 0, {10, 20});
        LocalGame game(state, 2, dice);
        dice.steer(game);
        QVERIFY(!game.onPawnClick(0).valid); // no turn yet
        QCOMPARE(nextTurn(game), qMakePair(0, 3));
        QVERIFY(!game.onPawnClick(0).valid); // nothing rolled yet
        QCOMPARE(idsOf(game.onPlayerDiceRolled(3).candidates), (QList<int>{0, 1}));
        const BoardState before = game.state();
        // A pawn at home needs a six to come out, so a 3 offers just pawns 0 and 1. The 7 below is
        // no pawn id at all and must be refused before it is used as an index.
        QVERIFY(!game.onPawnClick(2).valid); // at home, not offered
        QVERIFY(!game.onPawnClick(7).valid);
        QCOMPARE(game.state(), before);
        QCOMPARE(game.onPawnClick(1).to, 23);
        QVERIFY(!game.onPawnClick(0).valid); // one move per roll
        QVERIFY(!game.onPawnClick(1).valid);
        QCOMPARE(game.state().position(0, 0), 10);
        QCOMPARE(game.state().position(0, 1), 23);
        // The next turn offers nothing before its own roll.
        QCOMPARE(nextTurn(game).first, 2);
        // Pawn 0 was part of the last offer; that offer must not carry over to the turn of seat 2.
        QVERIFY(!game.onPawnClick(0).valid);
        QCOMPARE(game.state().position(0, 0), 10);
    }

    // The roll of a turn is the number drawn for it, once: any other number, or a second roll, is
    // refused and changes nothing, so the drawn number still plays the turn. Refused numbers that
    // would have offered other moves (a six opens a pawn) or counted a six show that nothing of them
    // stays behind.
    void onlyTheDrawnNumberIsRolled_data()
    {
        QTest::addColumn<int>("rolled");
        // The lowest int is written as a subtraction because 2147483648 does not fit an int, so
        // its negated form would have a wider type.
        for (int rolled : {3, 6, 4, 1, 0, 7, -1, -2147483647 - 1, 2147483647})
            QTest::addRow("%d instead of 5", rolled) << rolled;
    }
    void onlyTheDrawnNumberIsRolled()
    {
        QFETCH(int, rolled);
        SteeredDice dice({5});
        BoardState state = BoardState::seated({0, 2});
        place(state, 0, {10});
        LocalGame game(state, 2, dice);
        dice.steer(game);
        QCOMPARE(nextTurn(game), qMakePair(0, 5));
        const BoardState before = game.state();

        const LocalGame::Roll refused = game.onPlayerDiceRolled(rolled);
        QCOMPARE(refused.kind, Kind::Refused);
        QVERIFY(refused.candidates.isEmpty());
        QCOMPARE(game.player6Count(), 0);
        QVERIFY(!game.isPlayerGet6());
        QVERIFY(!game.onPawnClick(0).valid);
        QVERIFY(!game.onPawnClick(1).valid); // at home: a six would have offered it
        QCOMPARE(game.state(), before);

        // The refusal has not used up the turn: the drawn 5 is still accepted and takes the pawn
        // from 10 to 15.
        const LocalGame::Roll roll = game.onPlayerDiceRolled(5);
        QCOMPARE(roll.kind, Kind::SingleChoice);
        QCOMPARE(idsOf(roll.candidates), QList<int>{0});
        QCOMPARE(game.onPawnClick(0).to, 15);
        const LocalGame::Turn next = game.getPlayerTurn();
        QCOMPARE(next.seat, 2);
        QVERIFY(!next.extra);
    }

    void oneRollPerTurn_data()
    {
        QTest::addColumn<QList<int>>("own");
        QTest::addColumn<int>("drawn");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("nextSeat");
        QTest::newRow("choice") << QList<int>{10, 20} << 3 << Kind::Choice << 2;
        QTest::newRow("single choice") << QList<int>{10} << 3 << Kind::SingleChoice << 2;
        // With no pawn out, the six offers all four pawns at home, so this is a choice, and
        // playing it keeps the turn with seat 0.
        QTest::newRow("opening on a six") << QList<int>{} << 6 << Kind::Choice << 0;
        QTest::newRow("six without a move") << QList<int>{52, 56, 56, 56} << 6 << Kind::NoMove << 2;
    }
    void oneRollPerTurn()
    {
        QFETCH(QList<int>, own);
        QFETCH(int, drawn);
        QFETCH(Kind, kind);
        QFETCH(int, nextSeat);
        SteeredDice dice({drawn});
        BoardState state = BoardState::seated({0, 2});
        place(state, 0, own);
        LocalGame game(state, 2, dice);
        dice.steer(game);
        QCOMPARE(game.onPlayerDiceRolled(drawn).kind, Kind::Refused); // no turn given yet
        QCOMPARE(game.state(), state);
        QCOMPARE(nextTurn(game), qMakePair(0, drawn));

        const LocalGame::Roll roll = game.onPlayerDiceRolled(drawn);
        QCOMPARE(roll.kind, kind);
        const BoardState rolled = game.state();
        const int sixes = game.player6Count();
        const bool six = game.isPlayerGet6();
        // Tries the drawn number again as well as others: a repeated 6 would otherwise count
        // twice, and another number would replace the offer.
        for (int again : {drawn, 6, 1})
            QCOMPARE(game.onPlayerDiceRolled(again).kind, Kind::Refused);
        QCOMPARE(game.state(), rolled);
        QCOMPARE(game.player6Count(), sixes);
        QCOMPARE(game.isPlayerGet6(), six);

        // The first roll's offer stands and is played once.
        if (!roll.candidates.isEmpty()) {
            const int pawn = roll.candidates.first();
            // The starting position comes from the copy made after the roll, since the click
            // changes the board of the game itself.
            QCOMPARE(game.onPawnClick(pawn).to, targetIndex(rolled.position(0, pawn), drawn));
            QCOMPARE(game.onPlayerDiceRolled(drawn).kind, Kind::Refused);
        }
        for (int pawn = 0; pawn < PawnsPerSeat; ++pawn)
            QVERIFY(!game.onPawnClick(pawn).valid);
        QCOMPARE(nextTurn(game).first, nextSeat);
    }

    // Seats that do not make a table of their size are not played: the game is over before a number
    // is drawn, and ranks nobody (a lone seat would be ranked 4; four seats at a table of two would
    // rank the player left over above the third to finish).
    void refusedSeatingIsNotPlayed_data()
    {
        QTest::addColumn<QList<int>>("seats");
        QTest::addColumn<int>("maxPlayer");
        QTest::addColumn<SeatingFault>("fault");
        QTest::newRow("two opposite") << QList<int>{0, 2} << 2 << SeatingFault::None;
        QTest::newRow("three") << QList<int>{0, 1, 2} << 3 << SeatingFault::None;
        QTest::newRow("four") << QList<int>{0, 1, 2, 3} << 4 << SeatingFault::None;
        QTest::newRow("one seat at a table of four") << QList<int>{0} << 4 << SeatingFault::SeatsOfTable;
        QTest::newRow("four seats at a table of two")
            << QList<int>{0, 1, 2, 3} << 2 << SeatingFault::SeatsOfTable;
        // The number of seats fits here but their places do not: a table of two seats 0 and 2,
        // opposite each other.
        QTest::newRow("two side by side") << QList<int>{0, 1} << 2 << SeatingFault::SeatsOfTable;
        QTest::newRow("no seats") << QList<int>{} << 2 << SeatingFault::SeatsOfTable;
        // A table size outside 2 to 4 is reported as such, even where the seats would fail as
        // well.
        QTest::newRow("table of one") << QList<int>{0} << 1 << SeatingFault::TableSize;
        QTest::newRow("table of five") << QList<int>{0, 1, 2, 3} << 5 << SeatingFault::TableSize;
    }
    void refusedSeatingIsNotPlayed()
    {
        QFETCH(QList<int>, seats);
        QFETCH(int, maxPlayer);
        QFETCH(SeatingFault, fault);
        BoardState seated;
        for (int seat : seats)
            seated.seats[seat].isPlayer = true;
        ScriptedRng rng;
        LocalGame game(seated, maxPlayer, rng);
        QCOMPARE(game.seating(), fault);
        if (fault == SeatingFault::None) {
            QVERIFY(!game.isOver());
            QCOMPARE(game.standings().size(), seats.size());
            QVERIFY(!game.getPlayerTurn().gameOver);
            return;
        }
        QVERIFY(game.isOver());
        QVERIFY(game.getPlayerTurn().gameOver);
        QCOMPARE(game.onPlayerDiceRolled(6).kind, Kind::Refused);
        QCOMPARE(game.standings().size(), 0);
        // No number was asked for, so a refused game leaves a shared source where it was.
        QVERIFY(rng.requests.isEmpty());
    }

    void sameSeedSameGame()
    {
        auto play = [](quint32 seed) {
            SeededRng rng(seed);
            LocalGame game(BoardState::seated({0, 1, 2, 3}), 4, rng);
            QList<int> record;
            for (int turns = 0; turns < 20000; ++turns) {
                const LocalGame::Turn turn = game.getPlayerTurn();
                if (turn.gameOver)
                    break;
                record << turn.seat << turn.diceNumber;
                // Gives a negative id when the roll offers nothing. That is recorded too, so turns
                // without a move are part of the comparison.
                const int pawn = game.chooseComputerPawn(game.onPlayerDiceRolled(turn.diceNumber));
                record << pawn;
                if (pawn >= 0)
                    game.onPawnClick(pawn);
            }
            record << seatsOf(game.standings());
            return record;
        };
        QCOMPARE(play(5), play(5));
        // Guards against a record that ignores the seed, which would make the comparison above
        // hold for no reason.
        QVERIFY(play(5) != play(6));
    }

    void invalidBoardIsNotPlayed()
    {
        SeededRng rng(1);
        BoardState state = BoardState::seated({0, 2});
        // Paths end at 56, so 60 is no position. The seats are in order, which leaves the board as
        // the one fault.
        state.positions[2][1] = 60;
        LocalGame game(state, 2, rng);
        QCOMPARE(game.seating(), SeatingFault::Board);
        QVERIFY(game.isOver());
        QVERIFY(game.getPlayerTurn().gameOver);
        QCOMPARE(game.onPlayerDiceRolled(6).candidates, PawnSet{});
        QCOMPARE(game.standings().size(), 0);
    }

    // playComputerTurns() plays the game turn by turn and counts what it plays; a cap only pauses
    // the game.
    void computerTurnsCountWhatTheyPlay_data()
    {
        QTest::addColumn<int>("players");
        for (int players : {2, 3, 4})
            QTest::addRow("%d players", players) << players;
    }
    void computerTurnsCountWhatTheyPlay()
    {
        QFETCH(int, players);
        BoardState seated;
        for (int seat : seatsInPlay(players))
            seated.seats[seat].isPlayer = true;
        constexpr quint32 Seed = 12;

        // Three games from one seed follow: played in one go, turn by turn, and in two parts. They
        // have to agree because each has its own source and makes the same draws.
        SeededRng rngWhole(Seed);
        LocalGame whole(seated, players, rngWhole);
        const LocalGame::ComputerTurns played = whole.playComputerTurns(100000);
        QVERIFY(whole.isOver());

        SeededRng rngByTurn(Seed);
        LocalGame byTurn(seated, players, rngByTurn);
        qint64 turns = 0;
        qint64 sixes = 0;
        // The turn that reports the end of the game is no played turn, so the loop stops before
        // counting it.
        for (LocalGame::Turn turn = byTurn.playComputerTurn(); !turn.gameOver; turn = byTurn.playComputerTurn()) {
            ++turns;
            sixes += turn.diceNumber == 6 ? 1 : 0;
        }
        QCOMPARE(played.turns, turns);
        QCOMPARE(played.sixes, sixes);
        // Without this, a count stuck at 0, or one that took each turn for a six, could pass the
        // comparison.
        QVERIFY(sixes > 0 && sixes < turns);
        QCOMPARE(byTurn.standings(), whole.standings());
        QCOMPARE(whole.playComputerTurns(10).turns, 0); // nothing left to play

        SeededRng rngCapped(Seed);
        LocalGame capped(seated, players, rngCapped);
        QCOMPARE(capped.playComputerTurns(10).turns, 10);
        QVERIFY(!capped.isOver());
        // The second call goes on from the eleventh turn with the game and its source as they were
        // left, so both parts add up to the uncapped count.
        QCOMPARE(10 + capped.playComputerTurns(100000).turns, played.turns);
        QCOMPARE(capped.standings(), whole.standings());
    }

    void capturedPawnStaysOnItsStartCellInQuickGames()
    {
        SteeredDice dice({3});
        BoardState state = BoardState::seated({0, 2});
        place(state, 0, {20, 30});
        place(state, 2, {sameCell(state, 2, 0, 23)});
        LocalGame game(state, 2, dice, ruleSetFor(GameMode::QUICK));
        dice.steer(game);
        QCOMPARE(nextTurn(game), qMakePair(0, 3));
        game.onPlayerDiceRolled(3);
        QCOMPARE(game.onPawnClick(0).captured.size(), 1);
        // The pawn was hit on 20 + 3 = 23 of seat 0's path. Under the quick rules it goes back to
        // index 0 and needs no six to come out again.
        QCOMPARE(game.state().position(2, 0), 0);
    }
};

QTEST_GUILESS_MAIN(TestRulesLocalGame)
#include "tst_rules_localgame.moc"
