/*
 * Checks how a dice number comes about: a seat's roll statistics choose one of five number lists,
 * numbers that would stack two of its pawns on an unsafe cell are filtered out, and an index into
 * what is left is drawn from an Rng. The early tests take these steps one at a time; later ones
 * run getDiceValue() whole, with scripted answers for exact results and a seeded source for
 * coverage. In the table-driven cases a _data method fills the rows that its namesake fetches.
 * Each case builds its own board, so the tests do not depend on their order.
 */
#include "RulesTestSupport.h"

#include "rules/DiceRule.h"

#include <QSet>
#include <QTest>

#include <algorithm>
#include <random>

using namespace ludo;
using namespace ludo::rules;
using namespace ludo::rules::test;

namespace {

// Copies into a QList so that QCOMPARE can hold the numbers against a braced list, order and
// repeats included.
QList<int> toList(const DiceNumbers &numbers)
{
    QList<int> list;
    for (int number : numbers)
        list.append(number);
    return list;
}

// The list with the seat's stacking numbers removed.
QList<int> unMerged(DiceList list, const BoardState &state, int seat)
{
    // getUnMergeDiceNumber() edits the list it is given, so it gets a fresh one here and no call
    // sees the removals of another.
    DiceNumbers numbers = diceNumbers(list);
    return toList(getUnMergeDiceNumber(numbers, state, seat));
}

} // namespace

// Lets QtTest carry these types through addColumn() and QFETCH. The macro has to stand at global
// scope, hence the names in full.
Q_DECLARE_METATYPE(ludo::rules::DiceList)
Q_DECLARE_METATYPE(ludo::rules::DiceInfoData)

class TestRulesDice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listChoice_data()
    {
        QTest::addColumn<int>("onBoard");
        QTest::addColumn<int>("turnCount"); // including the coming turn
        QTest::addColumn<int>("sixCount");
        QTest::addColumn<int>("lastNon6Turn");
        QTest::addColumn<DiceList>("list");
        QTest::newRow("first roll") << 0 << 1 << 0 << 0 << DiceList::Base;
        QTest::newRow("two waits") << 0 << 3 << 0 << 2 << DiceList::Base;
        QTest::newRow("three waits") << 0 << 4 << 0 << 3 << DiceList::Waiting;
        // Twenty sixes in 40 turns would be a share of 50, but with no pawn out the waits decide
        // and the share is not looked at.
        QTest::newRow("still waiting, share ignored") << 0 << 40 << 20 << 7 << DiceList::Waiting;
        QTest::newRow("pawns out, no six yet") << 1 << 8 << 0 << 0 << DiceList::Base;
        // The share is 100 * sixCount / turnCount in whole numbers: 100 / 201 gives 0, which is
        // treated like having no six yet.
        QTest::newRow("share rounds down to 0") << 2 << 201 << 1 << 0 << DiceList::Base;
        QTest::newRow("share 1") << 1 << 100 << 1 << 0 << DiceList::Low;
        QTest::newRow("share 5") << 1 << 20 << 1 << 0 << DiceList::Low;
        // 100 / 11 gives 9, already Middle, while the 5 above is still Low. The two rows below
        // hold the next step: 300 / 20 = 15 is Middle, 400 / 25 = 16 is High.
        QTest::newRow("share 9 (one six in ten)") << 1 << 11 << 1 << 0 << DiceList::Middle;
        QTest::newRow("share 15") << 3 << 20 << 3 << 0 << DiceList::Middle;
        QTest::newRow("share 16") << 4 << 25 << 4 << 0 << DiceList::High;
    }
    void listChoice()
    {
        QFETCH(int, onBoard);
        QFETCH(int, turnCount);
        QFETCH(int, sixCount);
        QFETCH(int, lastNon6Turn);
        QFETCH(DiceList, list);
        QCOMPARE(chooseDiceList(onBoard, DiceInfoData{turnCount, sixCount, lastNon6Turn}), list);
    }

    void numberLists()
    {
        // Order and repeats set the odds, since the draw picks an index and leaves out the last
        // entry: a six has 6 chances in 11 on the unfiltered Waiting list and 1 in 10 on High.
        QCOMPARE(toList(diceNumbers(DiceList::Waiting)), (QList<int>{6, 6, 4, 6, 5, 6, 6, 1, 6, 2, 3, 6}));
        QCOMPARE(toList(diceNumbers(DiceList::Base)), (QList<int>{6, 4, 6, 5, 6, 1, 6, 2, 3, 6}));
        QCOMPARE(toList(diceNumbers(DiceList::Low)), (QList<int>{1, 6, 2, 4, 6, 5, 3, 6}));
        QCOMPARE(toList(diceNumbers(DiceList::Middle)), (QList<int>{2, 6, 5, 1, 4, 6, 3}));
        QCOMPARE(toList(diceNumbers(DiceList::High)), (QList<int>{1, 2, 1, 3, 2, 4, 3, 5, 4, 6, 5}));
    }

    void stackingFilter_data()
    {
        QTest::addColumn<QList<int>>("positions");
        QTest::addColumn<QList<int>>("removed");
        QTest::newRow("10 and 14") << QList<int>{10, 14} << QList<int>{4};
        QTest::newRow("9 and safe 13") << QList<int>{9, 13} << QList<int>{};
        // Cell 8 is safe, so the gap 8 - 7 = 1 stays drawable; 10 is not, so 10 - 7 = 3 and 10 - 8
        // = 2 go.
        QTest::newRow("pawn ahead on a safe cell, another not") << QList<int>{7, 8, 10} << QList<int>{2, 3};
        QTest::newRow("three pawns") << QList<int>{10, 12, 15} << QList<int>{2, 3, 5};
        QTest::newRow("listed out of order") << QList<int>{15, 10, -1, 12} << QList<int>{2, 3, 5};
        QTest::newRow("sharing a position") << QList<int>{10, 10} << QList<int>{};
        QTest::newRow("into the home column") << QList<int>{50, 53} << QList<int>{3};
        // The gap is 4, yet a pawn on 56 has finished and takes no part in stacking.
        QTest::newRow("finished pawn ignored") << QList<int>{52, 56} << QList<int>{};
        QTest::newRow("one pawn out") << QList<int>{10, -1, -1, 56} << QList<int>{};
        QTest::newRow("too far apart") << QList<int>{10, 20} << QList<int>{};
    }
    void stackingFilter()
    {
        QFETCH(QList<int>, positions);
        QFETCH(QList<int>, removed);
        BoardState state = BoardState::seated({0, 2});
        place(state, 0, positions);
        for (DiceList list : {DiceList::Waiting, DiceList::Base, DiceList::Low, DiceList::Middle, DiceList::High}) {
            QList<int> expected = toList(diceNumbers(list));
            // Takes out each occurrence, as the filter must: High holds 4 twice, and one left
            // behind could still be drawn.
            for (int number : removed)
                expected.removeAll(number);
            QCOMPARE(unMerged(list, state, 0), expected);
        }
        // The list is filtered where it stands.
        DiceNumbers numbers = diceNumbers(DiceList::High);
        QCOMPARE(&getUnMergeDiceNumber(numbers, state, 0), &numbers);
    }

    void filterLeavesSeatsWithoutAPlayerAlone()
    {
        BoardState state = BoardState::seated({0, 2});
        place(state, 1, {10, 14}); // 4 would stack, were seat 1 playing
        const QList<int> whole = toList(diceNumbers(DiceList::High));
        // Seat 1 is on the board but has no player; -1 and 4 are no seats at all and must not be
        // used as an index.
        for (int seat : {1, -1, 4})
            QCOMPARE(unMerged(DiceList::High, state, seat), whole);
    }

    // Random boards, the filter against its literal reading: pawns on the path sorted by position,
    // every pair with the further pawn off a safe cell removes their distance.
    void stackingFilterMatchesItsLiteralReading()
    {
        // A fixed seed gives the same boards on each run, so a failure can be repeated.
        SeededRng rng(5);
        for (int round = 0; round < 20000; ++round) {
            BoardState state = BoardState::seated({0, 1, 2, 3});
            const int seat = rng.range(0, 4);
            QList<int> out;
            for (int id = 0; id < PawnsPerSeat; ++id) {
                // The upper bound is exclusive, so this covers -1 (at home) to 56 (finished). Just
                // 0 to 55 goes into the reference below.
                const int position = rng.range(-1, 57);
                state.positions[seat][id] = position;
                if (position >= 0 && position < 56)
                    out.append(position);
            }
            std::sort(out.begin(), out.end());
            QList<int> expected = toList(diceNumbers(DiceList::High));
            for (int a = 0; a < out.size(); ++a) {
                for (int b = a + 1; b < out.size(); ++b) {
                    // Sorting makes b the further pawn, and the safe cell is looked up on this
                    // seat's own path. Gaps above 6 may pass, as removeAll() then finds nothing.
                    if (out[b] > out[a] && !state.board->cell(state.board->cellAt(seat, out[b])).isSafe)
                        expected.removeAll(out[b] - out[a]);
                }
            }
            QCOMPARE(unMerged(DiceList::High, state, seat), expected);
        }
    }

    // The draw stops one short of the end of the (filtered) list.
    void drawNeverTakesTheLastNumber_data()
    {
        QTest::addColumn<QList<int>>("positions");
        QTest::addColumn<DiceInfoData>("info");
        QTest::addColumn<QList<int>>("drawable");
        QTest::newRow("first roll: base list") << QList<int>{} << DiceInfoData{} << QList<int>{6, 4, 6, 5, 6, 1, 6, 2, 3};
        // The draw counts the coming turn before it chooses a list: 3 turns become 4, and three
        // waits with no pawn out give Waiting.
        QTest::newRow("waiting list") << QList<int>{} << DiceInfoData{3, 0, 3}
                                      << QList<int>{6, 6, 4, 6, 5, 6, 6, 1, 6, 2, 3};
        QTest::newRow("middle list: no 3") << QList<int>{20} << DiceInfoData{10, 1, 0} << QList<int>{2, 6, 5, 1, 4, 6};
        // 400 / 21 = 19 chooses High. Without its 4s it reads 1, 2, 1, 3, 2, 3, 5, 6, 5, and the
        // closing 5 is out of reach, which leaves eight numbers.
        QTest::newRow("filtered high list") << QList<int>{10, 14} << DiceInfoData{20, 4, 0}
                                            << QList<int>{1, 2, 1, 3, 2, 3, 5, 6};
        QTest::newRow("filtered middle list ending in 3")
            << QList<int>{20, 23} << DiceInfoData{10, 1, 0} << QList<int>{2, 6, 5, 1, 4};
    }
    void drawNeverTakesTheLastNumber()
    {
        QFETCH(QList<int>, positions);
        QFETCH(DiceInfoData, info);
        QFETCH(QList<int>, drawable);
        BoardState state = BoardState::seated({0, 2});
        place(state, 0, positions);
        QList<int> drawn;
        // Runs two indexes past the drawable numbers to show that even such answers do not bring
        // up the last entry.
        for (int index = 0; index < drawable.size() + 2; ++index) {
            ScriptedRng rng({index});
            // getDiceValue() updates the statistics it is given, so each index starts from a copy;
            // otherwise a later index could meet another list.
            DiceInfoData copy = info;
            drawn.append(getDiceValue(state, 0, copy, rng));
            QCOMPARE(rng.requests.size(), 1);
            QCOMPARE(rng.requests.first(), qMakePair(0, int(drawable.size())));
        }
        // Answers past the end of the range are clamped by the scripted source: the last drawable
        // number repeats, the list's last entry never comes.
        QCOMPARE(drawn.mid(0, drawable.size()), drawable);
        QCOMPARE(drawn.last(), drawable.last());
    }

    // Every local game is replayed from its seed, so the seeded source must keep std::mt19937's
    // sequence, also after it is seeded again.
    void seededSourceKeepsTheMersenneTwisterSequence()
    {
        for (quint32 seed : {0u, 1u, 5489u, 4294967295u}) {
            std::mt19937 reference(seed);
            MersenneTwister32 twister(seed);
            // The generator refills its 624 words of state at a time, so 2000 numbers cross
            // several refills. They also end inside a block, which makes the new seed below prove
            // that the position is reset too.
            for (int i = 0; i < 2000; ++i)
                QCOMPARE(twister(), quint32(reference()));
            reference.seed(seed ^ 0x5a5a5a5au);
            twister.seed(seed ^ 0x5a5a5a5au);
            for (int i = 0; i < 700; ++i)
                QCOMPARE(twister(), quint32(reference()));
        }
    }

    void seededDrawsCoverEveryDrawableNumber()
    {
        // Middle list (2, 6, 5, 1, 4, 6, 3): its only 3 is last, so a 3 never comes.
        BoardState state = BoardState::seated({0, 2});
        place(state, 0, {20});
        SeededRng rng(7);
        QSet<int> seen;
        for (int i = 0; i < 2000; ++i) {
            // Made anew for each draw: 100 / 11 = 9 keeps the Middle list in use, whereas running
            // statistics would move on to other lists.
            DiceInfoData info{10, 1, 0};
            seen.insert(getDiceValue(state, 0, info, rng));
        }
        QCOMPARE(seen, (QSet<int>{1, 2, 4, 5, 6}));
    }

    void statisticsAfterEachNumber_data()
    {
        QTest::addColumn<QList<int>>("positions");
        QTest::addColumn<DiceInfoData>("before");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("number");
        QTest::addColumn<DiceInfoData>("after");
        // Five turns become 6 and the four waits choose Waiting, whose index 0 is a 6: the six is
        // counted and the wait returns to 0.
        QTest::newRow("six resets the wait") << QList<int>{} << DiceInfoData{5, 0, 4} << 0 << 6 << DiceInfoData{6, 1, 0};
        QTest::newRow("no pawn out counts the wait") << QList<int>{} << DiceInfoData{1, 0, 1} << 1 << 4
                                                     << DiceInfoData{2, 0, 2};
        QTest::newRow("pawns out do not count") << QList<int>{20} << DiceInfoData{4, 0, 2} << 1 << 4
                                                << DiceInfoData{5, 0, 2};
        QTest::newRow("six with pawns out") << QList<int>{20} << DiceInfoData{10, 1, 2} << 1 << 6
                                            << DiceInfoData{11, 2, 0};
        // Pawns on 56 leave none on the board, so the 4 raises the wait from 2 to 3 just as with
        // all pawns at home.
        QTest::newRow("finished pawns are not out") << QList<int>{56, 56} << DiceInfoData{3, 0, 2} << 1 << 4
                                                    << DiceInfoData{4, 0, 3};
    }
    void statisticsAfterEachNumber()
    {
        QFETCH(QList<int>, positions);
        QFETCH(DiceInfoData, before);
        QFETCH(int, answer);
        QFETCH(int, number);
        QFETCH(DiceInfoData, after);
        BoardState state = BoardState::seated({0, 2});
        place(state, 0, positions);
        ScriptedRng rng({answer});
        DiceInfoData info = before;
        QCOMPARE(getDiceValue(state, 0, info, rng), number);
        QCOMPARE(info, after);
    }

    void everyNumberStackingFallsBackToTheWholeList()
    {
        // Gaps 1 to 6 all occur between pawns at 1, 2, 5 and 7, none of them on a safe cell.
        BoardState state = BoardState::seated({0, 2});
        place(state, 0, {1, 2, 5, 7});
        // 2 - 1 = 1, 7 - 5 = 2, 5 - 2 = 3, 5 - 1 = 4, 7 - 2 = 5 and 7 - 1 = 6, so nothing is left
        // to draw from and getDiceValue() has to return to the unfiltered list.
        QVERIFY(unMerged(DiceList::Base, state, 0).isEmpty());
        ScriptedRng rng({3});
        DiceInfoData info{4, 0, 0};
        QCOMPARE(getDiceValue(state, 0, info, rng), 5); // base list, index 3
        QCOMPARE(rng.requests.first(), qMakePair(0, 9));
    }
};

QTEST_GUILESS_MAIN(TestRulesDice)
#include "tst_rules_dice.moc"
