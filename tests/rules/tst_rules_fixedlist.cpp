/*
 * Holds a list of fixed capacity to its limits: appends, listed values, indexes and resizes that
 * do not fit must leave the entries and the memory around them as they were. The tests use a
 * capacity of 3 and place the list between two guard values where they write to it. A refused
 * append or resize shows in its result, while a wrong index still yields a reference, to a spare
 * slot that is not an entry.
 */
#include "rules/FixedList.h"

#include <QTest>

#include <limits>

using namespace ludo::rules;

namespace {

using List = FixedList<int, 3>;

// A list between two guards, so that a write past either end of the list's storage shows.
struct Guarded
{
    int before = 0x5a5a5a5a;
    List list;
    int after = 0x5a5a5a5a;

    bool intact() const { return before == 0x5a5a5a5a && after == 0x5a5a5a5a; }
};

QList<int> entriesOf(const List &list)
{
    QList<int> entries;
    for (int entry : list)
        entries.append(entry);
    return entries;
}

// Compares addresses, not values, so it tells an entry from the spare slot even when both hold the
// same number. On an empty list begin() equals end() and no address passes.
bool isEntry(const List &list, const int *item)
{
    return item >= list.begin() && item < list.end();
}

} // namespace

// Refusals hold in release builds too: the referee works on lists built from what the network sends.
class TestRulesFixedList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void appendStopsAtCapacity()
    {
        Guarded guarded;
        List &list = guarded.list;
        for (int value : {1, 2, 3})
            QVERIFY(list.append(value));
        for (int value : {4, 5})
            QVERIFY(!list.append(value));
        QCOMPARE(list.size(), 3);
        QCOMPARE(entriesOf(list), (QList<int>{1, 2, 3}));
        QVERIFY(guarded.intact());

        // Entries beyond the capacity of a listed initialisation are dropped, also at compile time.
        constexpr List listed{7, 8, 9, 10};
        static_assert(listed.size() == 3 && listed.last() == 9);
        QCOMPARE(entriesOf(List{7, 8, 9, 10, 11}), (QList<int>{7, 8, 9}));
    }

    void indexOutsideTheEntriesReachesNoEntry_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("index");
        // Index 2 lies within the capacity of 3 but past the two entries, so checking against the
        // capacity alone would not do.
        QTest::newRow("one past the entries") << 2 << 2;
        QTest::newRow("at the capacity") << 3 << 3;
        QTest::newRow("past the capacity") << 3 << 4;
        QTest::newRow("far past the capacity") << 3 << 1000000;
        QTest::newRow("highest index") << 3 << std::numeric_limits<int>::max();
        QTest::newRow("minus one") << 3 << -1;
        QTest::newRow("lowest index") << 3 << std::numeric_limits<int>::min();
        QTest::newRow("any index of an empty list") << 0 << 0;
    }
    void indexOutsideTheEntriesReachesNoEntry()
    {
        QFETCH(int, size);
        QFETCH(int, index);
        Guarded guarded;
        List &list = guarded.list;
        for (int value = 1; value <= size; ++value)
            list.append(value);
        const QList<int> entries = entriesOf(list);

        // The write has to land somewhere harmless: neither in an entry, nor in the size, nor in a
        // guard.
        list[index] = 99;
        QVERIFY(!isEntry(list, &list[index]));
        // The const operator is an overload of its own and needs the same check.
        QVERIFY(!isEntry(list, &std::as_const(list)[index]));
        QCOMPARE(list.size(), size);
        QCOMPARE(entriesOf(list), entries);
        QVERIFY(guarded.intact());
        // The spare slot is no entry to find either.
        QCOMPARE(list.contains(99), false);
    }

    void firstAndLastOfAnEmptyListAreNoEntry()
    {
        Guarded guarded;
        const List &list = guarded.list;
        // An empty list has nothing to refer to, yet both calls return a reference, which must
        // point outside the entries.
        QVERIFY(!isEntry(list, &list.first()));
        QVERIFY(!isEntry(list, &list.last()));
        guarded.list.append(4);
        QCOMPARE(list.first(), 4);
        QCOMPARE(list.last(), 4);
        QVERIFY(guarded.intact());
    }

    void resizeStaysWithinCapacity_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("done");
        QTest::addColumn<int>("size");
        QTest::newRow("shrink") << 1 << true << 1;
        QTest::newRow("to nothing") << 0 << true << 0;
        QTest::newRow("to the capacity") << 3 << true << 3;
        // A refused count leaves the size at the 2 entries appended beforehand; it is not cut down
        // to the capacity.
        QTest::newRow("past the capacity") << 4 << false << 2;
        QTest::newRow("highest count") << std::numeric_limits<int>::max() << false << 2;
        QTest::newRow("negative") << -1 << false << 2;
        QTest::newRow("lowest count") << std::numeric_limits<int>::min() << false << 2;
    }
    void resizeStaysWithinCapacity()
    {
        QFETCH(int, count);
        QFETCH(bool, done);
        QFETCH(int, size);
        Guarded guarded;
        List &list = guarded.list;
        list.append(1);
        list.append(2);
        QCOMPARE(list.resize(count), done);
        QCOMPARE(list.size(), size);
        // Looks at no more than the two values appended above. After growing to 3 the third entry
        // is left out, as the test makes no claim about its value.
        QCOMPARE(entriesOf(list).mid(0, qMin(size, 2)), (QList<int>{1, 2}).mid(0, qMin(size, 2)));
        // Whatever the size now, appending still stops at the capacity.
        while (list.append(5)) {
        }
        QCOMPARE(list.size(), List::capacity());
        QVERIFY(guarded.intact());
    }
};

QTEST_GUILESS_MAIN(TestRulesFixedList)
#include "tst_rules_fixedlist.moc"
