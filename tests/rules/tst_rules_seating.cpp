/*
 * Checks the verdict of checkSeating on who sits where, in both its forms: on the lobby's list of
 * player records and on a BoardState. Each row describes a table, and the matching slot builds the
 * records or the board from it and compares the returned SeatingFault. The rows give a bad table
 * one fault, or two where they settle which is reported first. Both forms share the rules on table
 * size, seats and ranks; player ids and pawn records are tested on the lobby's list.
 */
#include "rules/Seating.h"

#include <QTest>

using namespace ludo;
using namespace ludo::rules;

namespace ludo::rules {
// Lets QCOMPARE print a fault by name when a comparison fails. It has to live in the namespace of
// SeatingFault, where Qt Test finds it by argument-dependent lookup. The text is copied with
// qstrdup because the caller frees the result with delete[].
char *toString(SeatingFault fault)
{
    return qstrdup(seatingFaultName(fault));
}
} // namespace ludo::rules

// Must stand at global scope, outside the namespaces, and is what lets the fault be a column type
// in the tables below.
Q_DECLARE_METATYPE(ludo::rules::SeatingFault)

namespace {

// Seat records as the lobby writes them: one per seat, with the given ids (missing ones "u<seat>").
QList<LPlayerData> records(const QList<int> &seats, const QStringList &ids = {})
{
    QList<LPlayerData> list;
    for (int i = 0; i < seats.size(); ++i) {
        LPlayerData data;
        data.Pos = seats.at(i);
        // An id is made up only when the list is too short. An empty string given by a row is
        // kept, which the row "player without an id" relies on. Made-up ids follow the seat
        // number, so a row that repeats a seat has to pass its own ids or it would repeat the
        // player as well.
        data.UserId = i < ids.size() ? ids.at(i) : QStringLiteral("u%1").arg(seats.at(i));
        list.append(data);
    }
    return list;
}

} // namespace

class TestRulesSeating : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The seats of a table that is about to open: every seat once and one of the table's, every
    // player once, the table of a size there is.
    void seatRecords_data()
    {
        QTest::addColumn<QList<int>>("seats");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<int>("maxPlayer");
        QTest::addColumn<SeatingFault>("fault");
        const QStringList two{QStringLiteral("me"), QStringLiteral("me2")};
        // A table of two uses the opposite seats 0 and 2, which is why 0 and 1 are refused further
        // down although both are real seats. The order of the records does not matter: 2 before 0
        // is accepted.
        QTest::newRow("computer table of two") << QList<int>{0, 2} << two << 2 << SeatingFault::None;
        QTest::newRow("pass-and-play of three")
            << QList<int>{0, 1, 2} << QStringList{} << 3 << SeatingFault::None;
        QTest::newRow("computer table of four")
            << QList<int>{0, 1, 2, 3} << QStringList{} << 4 << SeatingFault::None;
        QTest::newRow("records in another order") << QList<int>{2, 0} << two << 2 << SeatingFault::None;
        QTest::newRow("one player twice")
            << QList<int>{0, 2} << QStringList{"me", "me"} << 2 << SeatingFault::PlayerTwice;
        QTest::newRow("one player twice of four")
            << QList<int>{0, 1, 2, 3} << QStringList{"a", "b", "c", "a"} << 4 << SeatingFault::PlayerTwice;
        QTest::newRow("player without an id")
            << QList<int>{0, 2} << QStringList{"me", ""} << 2 << SeatingFault::NoPlayerId;
        // Here the seats also fail to be 0 and 2, yet the expected fault is the more exact one: a
        // repeated seat is SeatTaken and a number outside 0 to 3 is SeatNumber, not SeatsOfTable.
        QTest::newRow("one seat twice") << QList<int>{0, 0} << two << 2 << SeatingFault::SeatTaken;
        QTest::newRow("seat 4") << QList<int>{0, 4} << two << 2 << SeatingFault::SeatNumber;
        QTest::newRow("seat -1") << QList<int>{-1, 2} << two << 2 << SeatingFault::SeatNumber;
        QTest::newRow("two side by side") << QList<int>{0, 1} << two << 2 << SeatingFault::SeatsOfTable;
        QTest::newRow("four seats at a table of two")
            << QList<int>{0, 1, 2, 3} << QStringList{} << 2 << SeatingFault::SeatsOfTable;
        QTest::newRow("three seats at a table of four")
            << QList<int>{0, 1, 2} << QStringList{} << 4 << SeatingFault::SeatsOfTable;
        QTest::newRow("one seat") << QList<int>{0} << QStringList{} << 4 << SeatingFault::SeatsOfTable;
        QTest::newRow("no records") << QList<int>{} << QStringList{} << 2 << SeatingFault::SeatsOfTable;
        QTest::newRow("table of one") << QList<int>{0} << QStringList{} << 1 << SeatingFault::TableSize;
        QTest::newRow("table of five")
            << QList<int>{0, 1, 2, 3} << QStringList{} << 5 << SeatingFault::TableSize;
        // An empty list at a table of two is SeatsOfTable, but with a size of 0 the size is
        // reported, so it is judged before the seats.
        QTest::newRow("table of none") << QList<int>{} << QStringList{} << 0 << SeatingFault::TableSize;
    }
    void seatRecords()
    {
        QFETCH(QList<int>, seats);
        QFETCH(QStringList, ids);
        QFETCH(int, maxPlayer);
        QFETCH(SeatingFault, fault);
        QCOMPARE(checkSeating(records(seats, ids), maxPlayer), fault);
    }

    // Records of a game under way: ranks given so far are 1, 2, ... below the table size, and pawns
    // stand on their path.
    void recordsOfAGameUnderWay_data()
    {
        QTest::addColumn<int>("maxPlayer");
        QTest::addColumn<QList<int>>("ranks"); // of seats in play, in seat order
        QTest::addColumn<bool>("winWithoutRank");
        QTest::addColumn<QList<LPawnDataModel>>("pawns"); // of the first seat
        QTest::addColumn<SeatingFault>("fault");
        const QList<LPawnDataModel> home = defaultPawnData();
        // Each pawn record is a pawn id followed by its position. This list covers both ends of
        // the allowed range, -1 at home and 56 in the win box.
        const QList<LPawnDataModel> out{{0, 10}, {1, 56}, {2, -1}, {3, 55}};
        QTest::newRow("new game") << 4 << QList<int>{0, 0, 0, 0} << false << home << SeatingFault::None;
        QTest::newRow("pawns out") << 2 << QList<int>{0, 0} << false << out << SeatingFault::None;
        // A seat need not list all four pawns; one record for pawn 3 is enough.
        QTest::newRow("fewer pawn records")
            << 2 << QList<int>{0, 0} << false << QList<LPawnDataModel>{{3, 5}} << SeatingFault::None;
        QTest::newRow("one finished") << 3 << QList<int>{0, 1, 0} << false << home << SeatingFault::None;
        // Ranks follow the order of finishing, not of the seats. What counts is that they run from
        // 1 without gaps or repeats, so 2, 0, 1, 0 is fine while 0, 2, 0, 0 lacks a rank 1.
        QTest::newRow("two finished") << 4 << QList<int>{2, 0, 1, 0} << false << home << SeatingFault::None;
        QTest::newRow("rank twice") << 4 << QList<int>{1, 0, 1, 0} << false << home << SeatingFault::Rank;
        // The highest rank is one less than the table size, since the last player left does not
        // finish. At a table of two, rank 2 is therefore refused.
        QTest::newRow("rank of the one left over")
            << 2 << QList<int>{0, 2} << false << home << SeatingFault::Rank;
        QTest::newRow("rank skipped") << 4 << QList<int>{0, 2, 0, 0} << false << home << SeatingFault::Rank;
        QTest::newRow("negative rank") << 2 << QList<int>{-1, 0} << false << home << SeatingFault::Rank;
        QTest::newRow("finished without a rank")
            << 2 << QList<int>{0, 0} << true << home << SeatingFault::Rank;
        QTest::newRow("no such pawn")
            << 2 << QList<int>{0, 0} << false << QList<LPawnDataModel>{{4, -1}} << SeatingFault::Pawn;
        QTest::newRow("negative pawn")
            << 2 << QList<int>{0, 0} << false << QList<LPawnDataModel>{{-1, -1}} << SeatingFault::Pawn;
        // Pawn 0 is listed at 10 and again at 12. Both positions are allowed, so the repeated id
        // is the fault.
        QTest::newRow("one pawn twice")
            << 2 << QList<int>{0, 0} << false << QList<LPawnDataModel>{{0, 10}, {1, -1}, {0, 12}}
            << SeatingFault::Pawn;
        QTest::newRow("past the win box")
            << 2 << QList<int>{0, 0} << false << QList<LPawnDataModel>{{0, 57}} << SeatingFault::Pawn;
        QTest::newRow("below home") << 2 << QList<int>{0, 0} << false << QList<LPawnDataModel>{{0, -2}}
                                    << SeatingFault::Pawn;
    }
    void recordsOfAGameUnderWay()
    {
        QFETCH(int, maxPlayer);
        QFETCH(QList<int>, ranks);
        QFETCH(bool, winWithoutRank);
        QFETCH(QList<LPawnDataModel>, pawns);
        QFETCH(SeatingFault, fault);
        QList<int> seats;
        // Taking the seats from seatsInPlay makes the seating itself correct, so a fault can come
        // only from ranks, state or pawns. A row must give as many ranks as there are seats,
        // because ranks.at(i) is read for each.
        for (int seat : seatsInPlay(maxPlayer))
            seats.append(seat);
        QList<LPlayerData> list = records(seats);
        for (int i = 0; i < list.size(); ++i) {
            list[i].WinRank = ranks.at(i);
            list[i].state = list[i].WinRank != 0 ? PlayerState::WIN : PlayerState::INACTIVE;
        }
        // Runs after the loop, which would otherwise set the state back from the rank. The second
        // seat then is WIN with rank 0, a contradiction reported as a Rank fault.
        if (winWithoutRank)
            list[1].state = PlayerState::WIN;
        list[0].PawnData = pawns;
        QCOMPARE(checkSeating(list, maxPlayer), fault);
    }

    // The same seats as the rules hold them; a finished seat is WIN exactly when it has a rank.
    void boardSeats_data()
    {
        QTest::addColumn<QList<int>>("seats");
        QTest::addColumn<int>("maxPlayer");
        QTest::addColumn<QList<int>>("ranks"); // of the listed seats; WIN when not 0
        QTest::addColumn<int>("oddSeat");      // a listed seat whose state contradicts its rank, or -1
        QTest::addColumn<SeatingFault>("fault");
        QTest::newRow("two opposite")
            << QList<int>{0, 2} << 2 << QList<int>{0, 0} << -1 << SeatingFault::None;
        QTest::newRow("three") << QList<int>{0, 1, 2} << 3 << QList<int>{0, 0, 0} << -1 << SeatingFault::None;
        QTest::newRow("four, two finished")
            << QList<int>{0, 1, 2, 3} << 4 << QList<int>{0, 2, 1, 0} << -1 << SeatingFault::None;
        QTest::newRow("two side by side")
            << QList<int>{0, 1} << 2 << QList<int>{0, 0} << -1 << SeatingFault::SeatsOfTable;
        QTest::newRow("four at a table of two")
            << QList<int>{0, 1, 2, 3} << 2 << QList<int>{0, 0, 0, 0} << -1 << SeatingFault::SeatsOfTable;
        QTest::newRow("one seat") << QList<int>{0} << 4 << QList<int>{0} << -1 << SeatingFault::SeatsOfTable;
        QTest::newRow("table of five")
            << QList<int>{0, 1, 2, 3} << 5 << QList<int>{0, 0, 0, 0} << -1 << SeatingFault::TableSize;
        QTest::newRow("rank twice") << QList<int>{0, 1, 2} << 3 << QList<int>{1, 1, 0} << -1
                                    << SeatingFault::Rank;
        QTest::newRow("rank of the one left over")
            << QList<int>{0, 2} << 2 << QList<int>{2, 0} << -1 << SeatingFault::Rank;
        QTest::newRow("rank skipped")
            << QList<int>{0, 1, 2} << 3 << QList<int>{2, 0, 0} << -1 << SeatingFault::Rank;
        // The two rows with an odd seat cover both directions: a seat with rank 1 that is still
        // ACTIVE, and a seat marked WIN with rank 0. The column holds a seat number, not a place
        // in the list, so 2 means the second entry of 0, 2.
        QTest::newRow("ranked, still playing")
            << QList<int>{0, 2} << 2 << QList<int>{1, 0} << 0 << SeatingFault::Rank;
        QTest::newRow("won without a rank")
            << QList<int>{0, 2} << 2 << QList<int>{0, 0} << 2 << SeatingFault::Rank;
    }
    void boardSeats()
    {
        QFETCH(QList<int>, seats);
        QFETCH(int, maxPlayer);
        QFETCH(QList<int>, ranks);
        QFETCH(int, oddSeat);
        QFETCH(SeatingFault, fault);
        BoardState state;
        for (int i = 0; i < seats.size(); ++i) {
            SeatState &seat = state.seats[seats.at(i)];
            seat.isPlayer = true;
            seat.homePosition = seats.at(i);
            seat.rank = ranks.at(i);
            // The second comparison flips the state for the odd seat. With rank 1 on the odd seat,
            // true != true gives false and the seat stays ACTIVE; with rank 0 there, false != true
            // gives WIN. For -1 no seat matches, and the state follows the rank.
            const bool won = (seat.rank != 0) != (seats.at(i) == oddSeat);
            seat.state = won ? PlayerState::WIN : PlayerState::ACTIVE;
        }
        QCOMPARE(checkSeating(state, maxPlayer), fault);
        // A board the rules cannot play on is refused before its seats are looked at.
        state.positions[0][0] = TotalPosition + 1;
        QCOMPARE(checkSeating(state, maxPlayer),
                 maxPlayer == 5 ? SeatingFault::TableSize : SeatingFault::Board);
    }
};

// No GUI is needed here either, and the moc output again has to follow the class it belongs to.
QTEST_GUILESS_MAIN(TestRulesSeating)
#include "tst_rules_seating.moc"
