/*
 * Checks how the computer picks a pawn, from single preferences up to a full choice on a board.
 * Hand-written rows pin down ties and limits; random views then compare each preference with a
 * plain list-based reading of the same rule. Both feed an AIView directly, with positions counted
 * on the computer's own path and opponents already translated to it. The last tests start from a
 * BoardState instead, covering the translation, the queries on the opponent set and the complete
 * move choice. Pawn ids are the results, and -1 means no pawn fits.
 */
#include "RulesTestSupport.h"

#include "rules/ComputerOpponent.h"

#include <QTest>

#include <algorithm>
#include <functional>

using namespace ludo;
using namespace ludo::rules;
using namespace ludo::rules::test;

namespace {

// Lets a data row name the function it tests. InOrder stands for the whole chooser, which tries
// the others in turn.
enum class Preference { Kill, Open, WinBox, Escape, Safe, Follow, Highest, InOrder };

// A candidate: its id, index, and safety as its index gives it (home pawns are safe).
struct Candidate
{
    int id;
    int position;
    bool isSafe;
};

// Derives the safety flag from the position, so that rows cannot contradict the board. A pawn at
// home counts as safe, which keeps it out of the escape search.
Candidate pawn(int id, int position)
{
    return {id, position, position == AtHome || isSafePosition(position)};
}

// Fills the view without a board. Ids that are not passed stay non-candidates, so a row may leave
// gaps such as pawns 0 and 2.
AIView view(int dice, const QList<Candidate> &candidates, const QList<int> &opponents)
{
    AIView v;
    v.diceNumber = dice;
    for (const Candidate &c : candidates)
        v.addCandidate(c.id, c.position, c.isSafe);
    for (int o : opponents)
        v.addOpponent(o);
    return v;
}

int choose(Preference preference, const AIView &v)
{
    switch (preference) {
    case Preference::Kill:
        return getAIPawnToKillOpponent(v);
    case Preference::Open:
        return getAIPawnToOpen(v);
    case Preference::WinBox:
        return getAIPawnToSetWinBox(v);
    case Preference::Escape:
        return getAIInsucurePawn(v);
    case Preference::Safe:
        return getAIPawnToMoveSafeCell(v);
    case Preference::Follow:
        return getAIPawnToFollowOpponent(v);
    case Preference::Highest:
        return getAIHighestIndexPawn(v);
    case Preference::InOrder:
        return chooseAIPawn(v);
    }
    // Reached only by a value outside the enum. It differs from -1 so that it cannot pass for the
    // answer that no pawn fits.
    return -2;
}

// The preferences read literally: opponents as a list in their order, the escape search over the
// threatened pawns sorted by position with the opponents in descending order.
struct Literal
{
    int dice;
    QList<Candidate> candidates;
    QList<int> opponents;

    // Candidate order decides, not opponent order. Neither safe cells nor several opponents on one
    // cell are treated specially.
    int kill() const
    {
        if (opponents.isEmpty())
            return -1;
        for (const Candidate &p : candidates) {
            if (opponents.contains(p.position + dice))
                return p.id;
        }
        return -1;
    }
    // Does not look at the dice; the condition of a six is applied in inOrder.
    int open() const
    {
        for (const Candidate &p : candidates) {
            if (p.position == -1)
                return p.id;
        }
        return -1;
    }
    // Needs the exact throw: with a 4, a pawn on 52 qualifies and one on 51 does not.
    int winBox() const
    {
        for (const Candidate &p : candidates) {
            if (p.position + dice == 56)
                return p.id;
        }
        return -1;
    }
    // Finds the pawn that an opponent could hit from behind. Two kinds of threat count: an
    // opponent 0 to 5 cells behind on the path, and one with a much higher index that is close
    // behind across the end of the ring.
    int escape() const
    {
        QList<Candidate> threatened;
        for (const Candidate &p : candidates) {
            if (!p.isSafe)
                threatened.append(p);
        }
        // The sort must be stable: pawns on the same cell keep their id order, and that order
        // settles which one is chosen.
        std::stable_sort(threatened.begin(), threatened.end(),
                         [](const Candidate &a, const Candidate &b) { return a.position < b.position; });
        if (opponents.isEmpty())
            return -1;
        QList<int> descending = opponents;
        std::sort(descending.begin(), descending.end(), std::greater<int>());
        // Starts above the largest near gap of 5, so the first near threat is accepted.
        int best = 56;
        int chosen = -1;
        for (const Candidate &p : threatened) {
            for (int o : descending) {
                // Positive when the opponent is behind the pawn, negative when it has the higher
                // index.
                const int d = p.position - o;
                // A pawn on 2 and an opponent on 50 give -48, which is 4 cells behind on a ring of
                // 52. At -47 the opponent is 5 behind, and that no longer counts.
                if (d < -47) {
                    // There is no comparison with best here, so a later wrap replaces an earlier
                    // one. It also leaves best negative, which shuts out any near gap found
                    // afterwards, since those are 0 or more.
                    chosen = p.id;
                    best = d;
                } else if (d >= 0 && d <= 5 && d < best) {
                    chosen = p.id;
                    best = d;
                }
            }
        }
        return chosen;
    }
    // Looks at the cell the pawn would land on, not the one it stands on. The furthest such pawn
    // wins, and the strict comparison keeps the first on a tie.
    int safe() const
    {
        int chosen = -1;
        int position = 0;
        for (const Candidate &p : candidates) {
            if (isSafePosition(p.position + dice) && (chosen < 0 || p.position > position)) {
                chosen = p.id;
                position = p.position;
            }
        }
        return chosen;
    }
    // The dice cancels out in the first comparison, leaving that the opponent must be strictly
    // behind. Gaps of 1 to 4 count, one narrower at each end than the near gaps in escape, and the
    // pawn's own safety is not considered.
    int follow() const
    {
        if (opponents.isEmpty())
            return -1;
        int best = 56;
        int chosen = -1;
        for (const Candidate &p : candidates) {
            for (int o : opponents) {
                if (o + dice < p.position + dice && p.position - o < 5 && p.position - o < best) {
                    chosen = p.id;
                    best = p.position - o;
                }
            }
        }
        return chosen;
    }
    int highest() const
    {
        int chosen = -1;
        int position = 0;
        for (const Candidate &p : candidates) {
            // Testing chosen first lets a pawn at home be taken: its position of -1 is never
            // greater than the initial 0.
            if (chosen < 0 || p.position > position) {
                chosen = p.id;
                position = p.position;
            }
        }
        return chosen;
    }
    int inOrder() const
    {
        // The list is built in full before the loop, so each preference is evaluated; only the
        // order of the entries decides which answer is used.
        for (int pawn : {kill(), dice == 6 ? open() : -1, winBox(), escape(), safe(), follow()}) {
            if (pawn >= 0)
                return pawn;
        }
        return highest();
    }
};

} // namespace

// These let the test tables store both types in their columns and QFETCH read them back. They have
// to stand outside any class or function, ahead of their first use.
Q_DECLARE_METATYPE(Preference)
Q_DECLARE_METATYPE(QList<Candidate>)

class TestRulesComputer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void preferences_data()
    {
        QTest::addColumn<Preference>("preference");
        QTest::addColumn<int>("dice");
        QTest::addColumn<QList<Candidate>>("candidates");
        QTest::addColumn<QList<int>>("opponents"); // indices on the computer's own path
        QTest::addColumn<int>("chosen");
        using P = Preference;
        using C = QList<Candidate>;
        using O = QList<int>;

        QTest::newRow("kill: three ahead") << P::Kill << 3 << C{pawn(0, 5), pawn(1, 30)} << O{8} << 0;
        // A pawn at home stands on -1, so a six is measured to index 5.
        QTest::newRow("kill: home pawn aims at 5") << P::Kill << 6 << C{pawn(0, 30), pawn(1, -1)} << O{5} << 1;
        // Both pawns hit, 10 + 4 = 14 and 12 + 4 = 16. The opponent on 16 is listed first, yet
        // pawn 0 wins.
        QTest::newRow("kill: first of two") << P::Kill << 4 << C{pawn(0, 10), pawn(1, 12)} << O{16, 14} << 0;
        QTest::newRow("kill: ignores safe cells and blocks") << P::Kill << 3 << C{pawn(0, 5), pawn(1, 20)} << O{8, 8}
                                                              << 0;
        // An opponent off the path is stored as -1, which no pawn can land on, as positions start
        // at -1 and the dice adds at least 1.
        QTest::newRow("kill: off the path") << P::Kill << 3 << C{pawn(0, 5), pawn(1, 20)} << O{-1} << -1;
        QTest::newRow("kill: no opponents") << P::Kill << 3 << C{pawn(0, 5), pawn(1, 20)} << O{} << -1;

        QTest::newRow("open: first at home") << P::Open << 6 << C{pawn(0, 10), pawn(2, -1), pawn(3, -1)} << O{} << 2;
        QTest::newRow("open: none at home") << P::Open << 6 << C{pawn(0, 10), pawn(1, 20)} << O{} << -1;

        QTest::newRow("win box: exact") << P::WinBox << 4 << C{pawn(0, 10), pawn(1, 52)} << O{} << 1;
        QTest::newRow("win box: short") << P::WinBox << 4 << C{pawn(0, 10), pawn(1, 51)} << O{} << -1;

        QTest::newRow("escape: two behind") << P::Escape << 3 << C{pawn(0, 20), pawn(1, 30)} << O{18} << 0;
        QTest::newRow("escape: smallest gap") << P::Escape << 3 << C{pawn(0, 20), pawn(1, 30)} << O{18, 29} << 1;
        // Both gaps are 2. Pawn 0 wins because it stands on the lower position, although the
        // opponent behind pawn 1 is listed first.
        QTest::newRow("escape: tie keeps first found") << P::Escape << 3 << C{pawn(0, 20), pawn(1, 30)} << O{28, 18}
                                                        << 0;
        QTest::newRow("escape: same cell") << P::Escape << 3 << C{pawn(0, 20), pawn(1, 30)} << O{27, 20} << 0;
        // Both pawns have an opponent exactly 6 behind, just over the limit of 5.
        QTest::newRow("escape: six behind is far") << P::Escape << 3 << C{pawn(0, 20), pawn(1, 30)} << O{14, 24}
                                                    << -1;
        QTest::newRow("escape: ahead is harmless") << P::Escape << 3 << C{pawn(0, 20), pawn(1, 30)} << O{22} << -1;
        // Index 21 is a star cell, so pawn 0 is not searched even though 19 is only 2 behind. Pawn
        // 1 is 11 ahead of it.
        QTest::newRow("escape: safe cells are safe") << P::Escape << 3 << C{pawn(0, 21), pawn(1, 30)} << O{19} << -1;
        QTest::newRow("escape: by position, not id") << P::Escape << 3 << C{pawn(0, 30), pawn(1, 20)} << O{28, 18}
                                                      << 1;
        // Pawn 0 gives 2 - 50 = -48 and is chosen first. The gap of 1 behind pawn 1 cannot replace
        // it, because 1 is not below -48.
        QTest::newRow("escape: across the wrap beats close") << P::Escape << 3 << C{pawn(0, 2), pawn(1, 30)}
                                                              << O{29, 50} << 0;
        // The differences are -49 and -48. Pawn 1 is taken for being visited later, not for having
        // the smaller value.
        QTest::newRow("escape: last wrap found wins") << P::Escape << 3 << C{pawn(0, 1), pawn(1, 2)} << O{50} << 1;
        QTest::newRow("escape: wrap on one cell, the later") << P::Escape << 3 << C{pawn(0, 2), pawn(2, 2)} << O{50}
                                                              << 2;
        // Near gaps use a strict comparison, so the first of two equal pawns stays, the opposite
        // of the wrap case above.
        QTest::newRow("escape: near on one cell, the first") << P::Escape << 3 << C{pawn(1, 20), pawn(3, 20)} << O{18}
                                                              << 1;
        QTest::newRow("escape: 47 ahead is no wrap") << P::Escape << 3 << C{pawn(0, 3), pawn(1, 30)} << O{50} << -1;
        // The -1 of an off-path opponent takes part in the subtraction like any index: 3 - (-1) =
        // 4 is within reach, while 5 - (-1) = 6 in the next row is not.
        QTest::newRow("escape: off-path counts from -1") << P::Escape << 3 << C{pawn(0, 3), pawn(1, 30)} << O{-1}
                                                          << 0;
        QTest::newRow("escape: off-path far") << P::Escape << 3 << C{pawn(0, 5), pawn(1, 30)} << O{-1} << -1;
        QTest::newRow("escape: no opponents") << P::Escape << 3 << C{pawn(0, 20), pawn(1, 30)} << O{} << -1;

        QTest::newRow("safe: only one reaches") << P::Safe << 3 << C{pawn(0, 5), pawn(1, 30)} << O{} << 0;
        // Landing on 8 or on 13 is safe either way, so the pawn that is further along decides.
        QTest::newRow("safe: furthest of two") << P::Safe << 3 << C{pawn(0, 5), pawn(1, 10)} << O{} << 1;
        QTest::newRow("safe: tie keeps first") << P::Safe << 3 << C{pawn(0, 18), pawn(1, 18)} << O{} << 0;
        // Leaving home on a six is judged as -1 + 6 = 5, which is not a safe index.
        QTest::newRow("safe: home pawn does not count") << P::Safe << 6 << C{pawn(0, -1), pawn(1, 30)} << O{} << -1;
        QTest::newRow("safe: none") << P::Safe << 1 << C{pawn(0, 10), pawn(1, 30)} << O{} << -1;

        QTest::newRow("follow: tie keeps first") << P::Follow << 2 << C{pawn(0, 20), pawn(1, 30)} << O{17, 27} << 0;
        QTest::newRow("follow: smallest gap") << P::Follow << 2 << C{pawn(0, 20), pawn(1, 30)} << O{16, 28} << 1;
        QTest::newRow("follow: safe cells count") << P::Follow << 2 << C{pawn(0, 21), pawn(1, 40)} << O{18} << 0;
        // A gap of 5 is too far here, while the escape search would still accept it.
        QTest::newRow("follow: five behind is far") << P::Follow << 2 << C{pawn(0, 20), pawn(1, 30)} << O{15, 25}
                                                     << -1;
        QTest::newRow("follow: same cell is not behind") << P::Follow << 2 << C{pawn(0, 20), pawn(1, 30)} << O{20}
                                                          << -1;
        QTest::newRow("follow: off-path counts from -1") << P::Follow << 2 << C{pawn(0, 3), pawn(1, 30)} << O{-1}
                                                          << 0;
        QTest::newRow("follow: no opponents") << P::Follow << 2 << C{pawn(0, 20), pawn(1, 30)} << O{} << -1;

        QTest::newRow("highest: furthest") << P::Highest << 6 << C{pawn(0, -1), pawn(1, 12), pawn(2, 40), pawn(3, 40)}
                                            << O{} << 2;
        QTest::newRow("highest: all home") << P::Highest << 6 << C{pawn(1, -1), pawn(3, -1)} << O{} << 1;

        // The order rows are built so that a lower preference would pick a different pawn. Here
        // escape would choose pawn 0, with an opponent 2 behind.
        QTest::newRow("order: six opens before escape") << P::InOrder << 6
                                                         << C{pawn(0, 20), pawn(1, -1), pawn(2, -1), pawn(3, -1)}
                                                         << O{18} << 1;
        QTest::newRow("order: capture before opening") << P::InOrder << 6 << C{pawn(0, 20), pawn(1, -1)} << O{26}
                                                        << 0;
        QTest::newRow("order: finish before escape") << P::InOrder << 4 << C{pawn(0, 20), pawn(1, 52)} << O{18} << 1;
        QTest::newRow("order: escape before safety") << P::InOrder << 4 << C{pawn(0, 20), pawn(1, 4)} << O{18} << 0;
        // Pawn 0 stands on star 21, so escape finds nothing. Pawn 1 reaches 8, which comes before
        // pawn 0 following the opponent 3 behind it.
        QTest::newRow("order: safety before follow") << P::InOrder << 3 << C{pawn(0, 21), pawn(1, 5)} << O{18} << 1;
        QTest::newRow("order: follow before furthest") << P::InOrder << 2 << C{pawn(0, 21), pawn(1, 40)} << O{18}
                                                        << 0;
        QTest::newRow("order: furthest at last") << P::InOrder << 2 << C{pawn(0, 10), pawn(1, 40)} << O{} << 1;
    }
    void preferences()
    {
        QFETCH(Preference, preference);
        QFETCH(int, dice);
        QFETCH(QList<Candidate>, candidates);
        QFETCH(QList<int>, opponents);
        QFETCH(int, chosen);
        QCOMPARE(choose(preference, view(dice, candidates, opponents)), chosen);
    }

    // Random views, every preference against its literal reading: the opponents as a list in their
    // order, the escape search over the threatened pawns sorted by position.
    void preferencesMatchTheirLiteralReading()
    {
        // A fixed seed gives the same views on each run, so the round number in a failure message
        // is enough to find the case again.
        SeededRng rng(11);
        for (int round = 0; round < 20000; ++round) {
            Literal literal;
            literal.dice = rng.range(1, 7);
            for (int id = 0; id < PawnsPerSeat; ++id) {
                // Dropping some pawns makes ids differ from list positions, which would expose a
                // function that returns one for the other.
                if (rng.range(0, 3) == 0)
                    continue;
                // The range shrinks as the dice grows so that no candidate overshoots the win box;
                // with a 4 the furthest position is 52. Pawns at home appear with any dice, so
                // open is also compared on throws other than six.
                const int position = rng.range(0, 8) == 0 ? -1 : rng.range(0, 56 - literal.dice + 1);
                literal.candidates.append(pawn(id, position));
            }
            if (literal.candidates.isEmpty())
                continue;
            const int opponents = rng.range(0, 13);
            // Positions may repeat, so several opponents can share a cell, and some are off the
            // path.
            for (int i = 0; i < opponents; ++i)
                literal.opponents.append(rng.range(0, 10) == 0 ? -1 : rng.range(0, 57));
            const AIView v = view(literal.dice, literal.candidates, literal.opponents);
            const QByteArray where = QByteArray::number(round);
            QVERIFY2(getAIPawnToKillOpponent(v) == literal.kill(), where);
            QVERIFY2(getAIPawnToOpen(v) == literal.open(), where);
            QVERIFY2(getAIPawnToSetWinBox(v) == literal.winBox(), where);
            QVERIFY2(getAIInsucurePawn(v) == literal.escape(), where);
            QVERIFY2(getAIPawnToMoveSafeCell(v) == literal.safe(), where);
            QVERIFY2(getAIPawnToFollowOpponent(v) == literal.follow(), where);
            QVERIFY2(getAIHighestIndexPawn(v) == literal.highest(), where);
            QVERIFY2(chooseAIPawn(v) == literal.inOrder(), where);
        }
    }

    void viewOfTheBoard()
    {
        BoardState state = BoardState::seated({0, 1, 2});
        place(state, 0, {5, -1, 56, 21});
        // Seat 1: its start cell (seat 0's 13), its home column, its win box and the cell behind
        // seat 0's start that seat 0 never walks; seat 2: seat 0's 14.
        place(state, 1, {0, 52, 56, 38});
        place(state, 2, {40, -1, -1, -1});
        // Uses a six so that the pawn at home is among the moveable ones too.
        const AIView v = makeAIView(state, 0, findMoveablePawns(state, 0, 6), 6);

        QCOMPARE(v.diceNumber, 6);
        QCOMPARE(v.pawns[0], (AIPawn{true, 5, false}));
        QCOMPARE(v.pawns[1], (AIPawn{true, -1, true}));
        QCOMPARE(v.pawns[2], (AIPawn{false, 56, false})); // finished: not a candidate
        QCOMPARE(v.pawns[3], (AIPawn{true, 21, true}));
        QList<int> opponents;
        for (int index = -1; index <= TotalPosition; ++index) {
            if (v.hasOpponentAt(index))
                opponents.append(index);
        }
        // Seat 1's pawns on 52, 56 and 38 all lie off seat 0's path and share the single entry -1,
        // because the view keeps a set and not a count. Seat 2's 40 becomes (26 + 40) % 52 = 14.
        QCOMPARE(opponents, (QList<int>{-1, 13, 14}));
    }

    // What the preferences ask of the set of opponents, against a walk over it.
    void opponentQueries()
    {
        SeededRng rng(17);
        for (int round = 0; round < 2000; ++round) {
            AIView v;
            QList<int> opponents;
            for (int i = rng.range(0, 13); i > 0; --i) {
                opponents.append(rng.range(-1, TotalPosition + 1));
                v.addOpponent(opponents.last());
            }
            // Runs past both ends of the path, so the queries must also answer for indices where
            // no opponent can stand.
            for (int index = -3; index <= TotalPosition + 8; ++index) {
                int gap = AIView::NoGap;
                bool from = false;
                for (int o : opponents) {
                    // An opponent on the index itself counts as behind, with a gap of 0. Without
                    // any opponent at or behind it, the gap stays NoGap.
                    if (o <= index && index - o < gap)
                        gap = index - o;
                    // True for an opponent on the index or anywhere ahead of it.
                    from |= o >= index;
                }
                const QByteArray where = QByteArray::number(round) + " at " + QByteArray::number(index);
                QVERIFY2(v.hasOpponentAt(index) == opponents.contains(index), where);
                QVERIFY2(v.hasOpponentFrom(index) == from, where);
                QVERIFY2(v.gapToOpponentBehind(index) == (index < -1 ? AIView::NoGap : gap), where);
            }
        }
    }

    void playAIMove_data()
    {
        QTest::addColumn<QList<int>>("own");
        QTest::addColumn<QList<int>>("opponent"); // seat 2's pawns, by seat 2's own indices
        QTest::addColumn<int>("dice");
        QTest::addColumn<int>("chosen");
        // Seat 2's index 34 is seat 0's 8, a star cell: the computer still aims at it.
        QTest::newRow("captures onto a star") << QList<int>{5, 30} << QList<int>{34} << 3 << 0;
        // Nobody can move with a 3: the pawns at home need a six, 54 + 3 = 57 passes the win box
        // and 56 has finished.
        QTest::newRow("nothing can move") << QList<int>{-1, -1, 54, 56} << QList<int>{34} << 3 << -1;
        // Pawns 1 and 2 share a cell and are the only ones that can move, so the choice is between
        // equals and the lower id is returned.
        QTest::newRow("single choice on one cell") << QList<int>{-1, 20, 20, 56} << QList<int>{} << 3 << 1;
        // Seat 2's 44 is seat 0's (26 + 44) % 52 = 18, two behind the pawn on 20. Opening still
        // comes before escaping on a six.
        QTest::newRow("six opens with one out") << QList<int>{20, -1, -1, -1} << QList<int>{44} << 6 << 1;
    }
    void playAIMove()
    {
        QFETCH(QList<int>, own);
        QFETCH(QList<int>, opponent);
        QFETCH(int, dice);
        QFETCH(int, chosen);
        BoardState state = BoardState::seated({0, 2});
        place(state, 0, own);
        place(state, 2, opponent);
        // The namespace must be spelled out: inside the class, the plain name finds this test slot
        // and hides the function.
        QCOMPARE(rules::playAIMove(state, 0, dice), chosen);
    }
};

// The tests touch only rules and numbers, so a main without GUI support is enough.
QTEST_GUILESS_MAIN(TestRulesComputer)
#include "tst_rules_computer.moc"
