#include "RulesTestSupport.h"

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

BoardState fourSeats(const QList<int> &own, const QList<Opponent> &opponents)
{
    BoardState state = BoardState::seated({0, 1, 2, 3});
    place(state, 0, own);
    QList<int> next(CornerCount, 0);
    for (const Opponent &o : opponents)
        state.positions[o.seat][next[o.seat]++] = qint8(sameCell(state, o.seat, 0, o.seat0Index));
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

} // namespace

Q_DECLARE_METATYPE(QList<Opponent>)

namespace {

// A source of its own (a linear congruential generator), drawn through the Rng interface.
class RandomSource
{
public:
    explicit RandomSource(quint32 seed) : m_state(seed) {}
    int range(int low, int high)
    {
        m_state = m_state * 1664525u + 1013904223u;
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
    void wholeGamesFollowTheTurnRules_data()
    {
        QTest::addColumn<int>("players");
        QTest::addColumn<quint32>("seed");
        for (int players : {2, 3, 4}) {
            for (quint32 seed : {1u, 2u, 3u, 99u})
                QTest::addRow("%d players, seed %u", players, seed) << players << seed;
        }
    }
    void wholeGamesFollowTheTurnRules()
    {
        QFETCH(int, players);
        QFETCH(quint32, seed);
        const FixedList<int, CornerCount> seats = seatsInPlay(players);
        BoardState seated;
        for (int seat : seats)
            seated.seats[seat].isPlayer = true;
        SeededRng rng(seed);
        LocalGame game(seated, players, rng);

        int previous = -1;
        bool againExpected = false;
        int sixesInARow = 0;
        QList<int> finishOrder;
        QList<int> firstSeats;
        for (int turns = 0; turns < 20000; ++turns) {
            const LocalGame::Turn turn = game.getPlayerTurn();
            if (turn.gameOver)
                break;
            QVERIFY(seats.contains(turn.seat));
            QCOMPARE(turn.extra, againExpected);
            if (againExpected) {
                QCOMPARE(turn.seat, previous);
            } else {
                int next = previous;
                do {
                    next = (next + 1) % CornerCount;
                } while (!seats.contains(next) || game.state().seats[next].state == PlayerState::WIN);
                QCOMPARE(turn.seat, previous < 0 ? seats.first() : next);
                sixesInARow = 0;
                if (firstSeats.size() < 6)
                    firstSeats.append(turn.seat);
            }
            QVERIFY(turn.diceNumber >= 1 && turn.diceNumber <= 6);
            sixesInARow = turn.diceNumber == 6 ? sixesInARow + 1 : 0;

            const LocalGame::Roll roll = game.onPlayerDiceRolled(turn.diceNumber);
            QCOMPARE(roll.kind == Kind::Forfeited, sixesInARow == 3);
            againExpected = false;
            if (roll.kind == Kind::SingleChoice || roll.kind == Kind::Choice) {
                const int pawn = game.chooseComputerPawn(roll);
                QVERIFY(roll.candidates.contains(pawn));
                const MoveResult move = game.onPawnClick(pawn);
                QVERIFY(move.valid);
                if (move.finished) {
                    finishOrder.append(turn.seat);
                    QCOMPARE(game.state().seats[turn.seat].rank, int(finishOrder.size()));
                }
                againExpected = !move.finished && (turn.diceNumber == 6 || !move.captured.isEmpty() || move.reachedWinBox);
            }
            previous = turn.seat;
        }
        QVERIFY(game.isOver());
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
        SeededRng rng(1);
        LocalGame game(BoardState::seated({0, 2}), 2, rng);
        QCOMPARE(game.getPlayerTurn().seat, 0);
        QCOMPARE(game.onPlayerDiceRolled(6).kind, Kind::Choice); // four pawns at home
        QVERIFY(game.onPawnClick(0).valid);
        LocalGame::Turn turn = game.getPlayerTurn();
        QVERIFY(turn.extra);
        QCOMPARE(turn.seat, 0);
        QCOMPARE(game.onPlayerDiceRolled(6).kind, Kind::Choice);
        QCOMPARE(game.onPawnClick(0).to, 6);
        QVERIFY(game.getPlayerTurn().extra);
        const BoardState before = game.state();
        QCOMPARE(game.onPlayerDiceRolled(6).kind, Kind::Forfeited);
        QVERIFY(!game.onPawnClick(0).valid);
        QCOMPARE(game.state(), before);
        turn = game.getPlayerTurn();
        QCOMPARE(turn.seat, 2);
        QVERIFY(!turn.extra);
        QCOMPARE(game.player6Count(), 0);
    }

    void sixesCountOnlyInARow()
    {
        SeededRng rng(1);
        LocalGame game(BoardState::seated({0, 2}), 2, rng);
        game.getPlayerTurn();
        game.onPlayerDiceRolled(6);
        game.onPawnClick(0);
        game.getPlayerTurn();
        game.onPlayerDiceRolled(6);
        game.onPawnClick(0); // at 6
        game.getPlayerTurn();
        // A capture after two sixes keeps the turn and starts the count again.
        game.state().positions[2][0] = qint8(sameCell(game.state(), 2, 0, 9));
        QCOMPARE(game.onPlayerDiceRolled(3).kind, Kind::SingleChoice);
        QCOMPARE(game.onPawnClick(0).captured.size(), 1);
        QCOMPARE(game.player6Count(), 0);
        QVERIFY(game.getPlayerTurn().extra);
        QCOMPARE(game.onPlayerDiceRolled(6).kind, Kind::Choice);
        QCOMPARE(game.player6Count(), 1);
    }

    void sixWithoutMovePassesTheTurn()
    {
        SeededRng rng(1);
        BoardState state = BoardState::seated({0, 2});
        place(state, 0, {52, 56, 56, 56});
        LocalGame game(state, 2, rng);
        game.getPlayerTurn();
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
        QTest::newRow("two captured, one extra turn") << QList<int>{20, 30} << QList<Opponent>{{1, 23}, {2, 23}} << 3
                                                      << 2 << true;
        QTest::newRow("block") << QList<int>{20, 30} << QList<Opponent>{{2, 23}, {2, 23}} << 3 << 0 << false;
        QTest::newRow("safe cell beside an opponent") << QList<int>{18, 30} << QList<Opponent>{{3, 21}} << 3 << 0
                                                      << false;
        QTest::newRow("into the win box") << QList<int>{52, 30} << QList<Opponent>{} << 4 << 0 << true;
        QTest::newRow("last pawn home on a six") << QList<int>{50, 56, 56, 56} << QList<Opponent>{} << 6 << 0 << false;
    }
    void extraTurn()
    {
        QFETCH(QList<int>, own);
        QFETCH(QList<Opponent>, opponents);
        QFETCH(int, dice);
        QFETCH(int, captured);
        QFETCH(bool, extra);
        SeededRng rng(1);
        LocalGame game(fourSeats(own, opponents), 4, rng);
        QCOMPARE(game.getPlayerTurn().seat, 0);
        const LocalGame::Roll roll = game.onPlayerDiceRolled(dice);
        QVERIFY(roll.candidates.contains(0));
        const MoveResult move = game.onPawnClick(0);
        QCOMPARE(move.captured.size(), captured);
        const LocalGame::Turn turn = game.getPlayerTurn();
        QCOMPARE(turn.extra, extra);
        QCOMPARE(turn.seat, extra ? 0 : 1);
        if (extra) {
            // The extra turn is spent by a plain move.
            const LocalGame::Roll again = game.onPlayerDiceRolled(1);
            QVERIFY(game.onPawnClick(again.candidates.first()).valid);
            QCOMPARE(game.getPlayerTurn().seat, 1);
        }
    }

    void finishedPlayersAreSkippedUntilOneIsLeft()
    {
        SeededRng rng(1);
        BoardState state = BoardState::seated({0, 1, 2});
        place(state, 0, {52, 56, 56, 56});
        place(state, 1, {10});
        place(state, 2, {55, 56, 56, 56});
        LocalGame game(state, 3, rng);

        QCOMPARE(game.getPlayerTurn().seat, 0);
        game.onPlayerDiceRolled(4);
        QVERIFY(game.onPawnClick(0).finished);
        QCOMPARE(game.state().seats[0].state, PlayerState::WIN);
        QCOMPARE(game.state().seats[0].rank, 1);

        QCOMPARE(game.getPlayerTurn().seat, 1);
        game.onPlayerDiceRolled(2);
        game.onPawnClick(0);
        QCOMPARE(game.getPlayerTurn().seat, 2);
        game.onPlayerDiceRolled(2); // 55 cannot move 2
        QCOMPARE(game.getPlayerTurn().seat, 1);
        game.onPlayerDiceRolled(2);
        game.onPawnClick(0);
        QCOMPARE(game.getPlayerTurn().seat, 2);
        game.onPlayerDiceRolled(1);
        QVERIFY(game.onPawnClick(0).finished);

        QVERIFY(game.getPlayerTurn().gameOver);
        QVERIFY(game.isOver());
        QCOMPARE(seatsOf(game.standings()), (QList<int>{0, 2, 1}));
        QCOMPARE(ranksOf(game.standings()), (QList<int>{1, 2, 3}));
        QVERIFY(game.getPlayerTurn().gameOver);
    }

    void twoSeatGameEndsWithTheFirstFinish()
    {
        SeededRng rng(1);
        BoardState state = BoardState::seated({0, 2});
        place(state, 0, {10});
        place(state, 2, {53, 56, 56, 56});
        LocalGame game(state, 2, rng);
        game.getPlayerTurn();
        game.onPlayerDiceRolled(2);
        game.onPawnClick(0);
        QCOMPARE(game.getPlayerTurn().seat, 2);
        game.onPlayerDiceRolled(3);
        QVERIFY(game.onPawnClick(0).finished);
        QVERIFY(game.getPlayerTurn().gameOver);
        QCOMPARE(seatsOf(game.standings()), (QList<int>{2, 0}));
        QCOMPARE(ranksOf(game.standings()), (QList<int>{1, 2}));
    }

    void onlyOfferedPawnsMove()
    {
        SeededRng rng(1);
        BoardState state = BoardState::seated({0, 2});
        place(state, 0, {10, 20});
        LocalGame game(state, 2, rng);
        game.getPlayerTurn();
        QVERIFY(!game.onPawnClick(0).valid); // nothing rolled yet
        QCOMPARE(idsOf(game.onPlayerDiceRolled(3).candidates), (QList<int>{0, 1}));
        const BoardState before = game.state();
        QVERIFY(!game.onPawnClick(2).valid); // at home, not offered
        QVERIFY(!game.onPawnClick(7).valid);
        QCOMPARE(game.state(), before);
        QCOMPARE(game.onPawnClick(1).to, 23);
        QVERIFY(!game.onPawnClick(0).valid); // one move per roll
        QCOMPARE(game.state().position(0, 0), 10);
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
                const int pawn = game.chooseComputerPawn(game.onPlayerDiceRolled(turn.diceNumber));
                record << pawn;
                if (pawn >= 0)
                    game.onPawnClick(pawn);
            }
            record << seatsOf(game.standings());
            return record;
        };
        QCOMPARE(play(5), play(5));
        QVERIFY(play(5) != play(6));
    }

    void invalidBoardIsNotPlayed()
    {
        SeededRng rng(1);
        BoardState state = BoardState::seated({0, 2});
        state.positions[2][1] = 60;
        LocalGame game(state, 2, rng);
        QVERIFY(game.isOver());
        QVERIFY(game.getPlayerTurn().gameOver);
        QCOMPARE(game.onPlayerDiceRolled(6).candidates, PawnSet{});
    }

    // The whole computer turn in one call against the four steps a caller takes: the same turns, the
    // same board and the same turn flags after every turn, for every table size, for rule variants,
    // for seats walking other corners, with the seeded source and with any other one, and after the
    // board was changed from outside in the middle of the game.
    void computerTurnsMatchTheSteps_data()
    {
        QTest::addColumn<int>("players");
        QTest::addColumn<int>("cornerShift");
        QTest::addColumn<GameMode>("mode");
        QTest::addColumn<bool>("seeded");
        for (int players : {2, 3, 4}) {
            for (GameMode mode : {GameMode::CLASSIC, GameMode::QUICK, GameMode::TWOGOTI}) {
                QTest::addRow("%d players, mode %d", players, int(mode)) << players << 0 << mode << true;
                QTest::addRow("%d players, mode %d, other corners", players, int(mode)) << players << 1 << mode << true;
            }
            QTest::addRow("%d players, another source", players) << players << 2 << GameMode::CLASSIC << false;
        }
    }
    void computerTurnsMatchTheSteps()
    {
        QFETCH(int, players);
        QFETCH(int, cornerShift);
        QFETCH(GameMode, mode);
        QFETCH(bool, seeded);
        BoardState seated;
        for (int seat : seatsInPlay(players)) {
            seated.seats[seat].isPlayer = true;
            seated.seats[seat].homePosition = (seat + cornerShift) % CornerCount;
        }
        for (quint32 seed = 1; seed <= 12; ++seed) {
            SeededRng seededA(seed), seededB(seed);
            // Any other source: the same draws through the interface only.
            RandomSource sourceA(seed), sourceB(seed);
            RngOf<RandomSource> otherA(sourceA), otherB(sourceB);
            Rng &rngA = seeded ? static_cast<Rng &>(seededA) : otherA;
            Rng &rngB = seeded ? static_cast<Rng &>(seededB) : otherB;
            LocalGame whole(seated, players, rngA, ruleSetFor(mode));
            LocalGame steps(seated, players, rngB, ruleSetFor(mode));
            int turns = 0;
            for (; turns < 5000; ++turns) {
                if (turns == 150) {
                    // The same change from outside on both: a pawn moved, another sent home.
                    for (LocalGame *game : {&whole, &steps}) {
                        game->state().positions[seatsInPlay(players).last()][1] = 17;
                        game->state().positions[0][0] = AtHome;
                    }
                }
                const LocalGame::Turn turn = whole.playComputerTurn();
                const LocalGame::Turn expected = steps.getPlayerTurn();
                if (!expected.gameOver) {
                    const LocalGame::Roll roll = steps.onPlayerDiceRolled(expected.diceNumber);
                    const int pawn = steps.chooseComputerPawn(roll);
                    if (pawn >= 0)
                        steps.onPawnClick(pawn);
                }
                const QByteArray where = QByteArray::number(seed) + " turn " + QByteArray::number(turns);
                QVERIFY2(turn == expected, where);
                QVERIFY2(whole.state() == steps.state(), where);
                QVERIFY2(whole.player6Count() == steps.player6Count() && whole.isPlayerGet6() == steps.isPlayerGet6() &&
                             whole.isPlayerBite() == steps.isPlayerBite() &&
                             whole.isPlayerPawnInWinBox() == steps.isPlayerPawnInWinBox() &&
                             whole.gameWinRank() == steps.gameWinRank() && whole.currentSeat() == steps.currentSeat(),
                         where);
                for (int seat = 0; seat < CornerCount; ++seat)
                    QVERIFY2(whole.diceInfo(seat) == steps.diceInfo(seat), where);
                if (turn.gameOver)
                    break;
            }
            QVERIFY(whole.isOver());
            QCOMPARE(whole.standings(), steps.standings());

            // The game loop counts what it plays: the same game again, in one call.
            SeededRng seededC(seed);
            RandomSource sourceC(seed);
            RngOf<RandomSource> otherC(sourceC);
            LocalGame again(seated, players, seeded ? static_cast<Rng &>(seededC) : otherC, ruleSetFor(mode));
            const LocalGame::ComputerTurns played = again.playComputerTurns(100000);
            QVERIFY(again.isOver());
            QVERIFY(played.turns > 0 && played.sixes > 0 && played.sixes < played.turns);
            // A cap stops the loop without a turn more.
            SeededRng seededD(seed);
            RandomSource sourceD(seed);
            RngOf<RandomSource> otherD(sourceD);
            LocalGame capped(seated, players, seeded ? static_cast<Rng &>(seededD) : otherD, ruleSetFor(mode));
            QCOMPARE(capped.playComputerTurns(10).turns, 10);
            QVERIFY(!capped.isOver());
        }
    }

    void capturedPawnStaysOnItsStartCellInQuickGames()
    {
        SeededRng rng(1);
        BoardState state = BoardState::seated({0, 2});
        place(state, 0, {20, 30});
        place(state, 2, {sameCell(state, 2, 0, 23)});
        LocalGame game(state, 2, rng, ruleSetFor(GameMode::QUICK));
        game.getPlayerTurn();
        game.onPlayerDiceRolled(3);
        QCOMPARE(game.onPawnClick(0).captured.size(), 1);
        QCOMPARE(game.state().position(2, 0), 0);
    }
};

QTEST_GUILESS_MAIN(TestRulesLocalGame)
#include "tst_rules_localgame.moc"
