/*
 * Checks the seats, ranks and pawns a Ludo game is to start from, given either as seat records or
 * as a ready board state. Both checks return at the first fault, so a result names one problem
 * even if there are more. Seats are gathered into a bit set and compared with those of the table
 * size, and ranks go through a shared checker, which is fed first and asked for gaps at the end.
 */
#include "rules/Seating.h"

namespace ludo::rules {

namespace {

// The seats of a table as a set (bit n for seat n).
unsigned tableSeats(int maxPlayer)
{
    unsigned seats = 0;
    for (int seat : seatsInPlay(maxPlayer))
        seats |= 1u << seat;
    return seats;
}

// Ranks already given must be 1, 2, ... in the order of finishing, each once and all below the
// table size (the player left over takes the table size), so the next finisher's rank follows on.
class RankCheck
{
public:
    explicit RankCheck(int maxPlayer) : m_maxPlayer(maxPlayer) {}
    bool add(int rank)
    {
        if (rank == 0)
            return true;
        // The lower bound is tested before the shift, which would be undefined for a negative
        // rank.
        if (rank < 1 || rank >= m_maxPlayer || (m_ranks >> rank) & 1u)
            return false;
        m_ranks |= 1u << rank;
        ++m_count;
        return true;
    }
    // With n ranks given, bits 1 to n must be set: ranks 1 and 2 give 6 = (1 << 3) - 2, while 1
    // and 3 give 10 and fail. No ranks at all pass, as 0 = 2 - 2.
    bool inOrder() const { return m_ranks == ((1u << (m_count + 1)) - 2u); }

private:
    int m_maxPlayer;
    unsigned m_ranks = 0; // bit n for rank n
    int m_count = 0;
};

} // namespace

const char *seatingFaultName(SeatingFault fault)
{
    switch (fault) {
    case SeatingFault::None:
        return "seats in order";
    case SeatingFault::TableSize:
        return "no table of that size";
    case SeatingFault::SeatNumber:
        return "seat number out of range";
    case SeatingFault::SeatTaken:
        return "seat given twice";
    case SeatingFault::NoPlayerId:
        return "player without an id";
    case SeatingFault::PlayerTwice:
        return "player seated twice";
    case SeatingFault::SeatsOfTable:
        return "seats do not match the table size";
    case SeatingFault::Rank:
        return "ranks out of order";
    case SeatingFault::Pawn:
        return "pawn record out of range";
    case SeatingFault::Board:
        return "board out of range";
    }
    return "unknown";
}

SeatingFault checkSeating(const QList<LPlayerData> &records, int maxPlayer)
{
    if (maxPlayer < 2 || maxPlayer > CornerCount)
        return SeatingFault::TableSize;
    unsigned seats = 0;
    for (int i = 0; i < records.size(); ++i) {
        const LPlayerData &record = records.at(i);
        if (record.Pos < 0 || record.Pos >= CornerCount)
            return SeatingFault::SeatNumber;
        if ((seats >> record.Pos) & 1u)
            return SeatingFault::SeatTaken;
        seats |= 1u << record.Pos;
        if (record.UserId.isEmpty())
            return SeatingFault::NoPlayerId;
        // Stays short: more than CornerCount records must repeat a seat and fail above.
        for (int j = 0; j < i; ++j) {
            if (records.at(j).UserId == record.UserId)
                return SeatingFault::PlayerTwice;
        }
    }
    // Equality refuses a missing seat as well as an extra one.
    if (seats != tableSeats(maxPlayer))
        return SeatingFault::SeatsOfTable;

    RankCheck ranks(maxPlayer);
    for (const LPlayerData &record : records) {
        // The table makes a ranked player WIN; a WIN without a rank would be ranked last.
        if (!ranks.add(record.WinRank) || (record.state == PlayerState::WIN && record.WinRank == 0))
            return SeatingFault::Rank;
    }
    // Gaps show only now, because records may bring rank 2 before rank 1.
    if (!ranks.inOrder())
        return SeatingFault::Rank;

    for (const LPlayerData &record : records) {
        unsigned pawns = 0;
        for (const LPawnDataModel &pawn : record.PawnData) {
            // The index range must be tested before the index is used as a shift. AtHome and
            // TotalPosition themselves are allowed.
            if (pawn.Index < 0 || pawn.Index >= PawnsPerSeat || (pawns >> pawn.Index) & 1u ||
                pawn.Position < AtHome || pawn.Position > TotalPosition)
                return SeatingFault::Pawn;
            pawns |= 1u << pawn.Index;
        }
    }
    return SeatingFault::None;
}

SeatingFault checkSeating(const BoardState &state, int maxPlayer)
{
    if (maxPlayer < 2 || maxPlayer > CornerCount)
        return SeatingFault::TableSize;
    if (!state.isValid())
        return SeatingFault::Board;
    unsigned seats = 0;
    for (int seat = 0; seat < CornerCount; ++seat)
        seats |= unsigned(state.seats[seat].isPlayer) << seat;
    if (seats != tableSeats(maxPlayer))
        return SeatingFault::SeatsOfTable;

    RankCheck ranks(maxPlayer);
    for (const SeatState &seat : state.seats) {
        // Stricter than for records: a rank without WIN fails too. Seats without a player are
        // skipped, whatever rank they hold.
        if (seat.isPlayer && (!ranks.add(seat.rank) || (seat.rank != 0) != (seat.state == PlayerState::WIN)))
            return SeatingFault::Rank;
    }
    return ranks.inOrder() ? SeatingFault::None : SeatingFault::Rank;
}

} // namespace ludo::rules
