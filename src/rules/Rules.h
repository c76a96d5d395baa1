#pragma once

#include "records/Vocabulary.h"
#include "rules/Board.h"
#include "rules/FixedList.h"

#include <array>
#include <bit>
#include <initializer_list>

namespace ludo::rules {

inline constexpr int Player6MaxLimit = 3; // sixes in a row that forfeit the roll

// What a variant changes in the move rules; points, clocks and online results belong to the server.
struct RuleSet
{
    bool capturedPawnToStart = false; // a captured pawn stays on its start cell instead of going home
    int pawnsToFinish = PawnsPerSeat; // pawns in the win box that finish a player

    bool operator==(const RuleSet &) const = default;
};

RuleSet ruleSetFor(GameMode mode);
// Whether the client keeps its own count of sixes in a row for the local player of an online table.
bool countsSixes(GameMode mode);

struct SeatState
{
    bool isPlayer = false;
    PlayerState state = PlayerState::INACTIVE;
    qint32 rank = 0;          // 0 until the player has finished
    qint32 homePosition = -1; // corner whose path the seat's pawns walk

    bool isActive() const { return isPlayer && state == PlayerState::ACTIVE; }
    bool operator==(const SeatState &) const = default;
};

struct PawnRef
{
    qint32 seat = -1;
    qint32 id = -1;

    bool operator==(const PawnRef &) const = default;
};

// A set of one seat's pawn ids; iterating yields ids in ascending order.
class PawnSet
{
public:
    constexpr PawnSet() = default;
    constexpr PawnSet(std::initializer_list<int> ids)
    {
        for (int id : ids)
            add(id);
    }
    static constexpr PawnSet fromBits(quint8 bits)
    {
        PawnSet set;
        set.m_bits = bits;
        return set;
    }

    constexpr void add(int id) { m_bits |= quint8(1u << id); }
    // Adds the id only when keep holds, without a branch on it.
    constexpr void addIf(bool keep, int id) { m_bits |= quint8(unsigned(keep) << id); }
    constexpr bool contains(int id) const { return id >= 0 && id < 8 && (m_bits >> id) & 1u; }
    constexpr int size() const { return std::popcount(unsigned(m_bits)); }
    constexpr bool isEmpty() const { return m_bits == 0; }
    constexpr int first() const { return m_bits ? std::countr_zero(unsigned(m_bits)) : -1; }
    constexpr quint8 bits() const { return m_bits; }

    class iterator
    {
    public:
        constexpr explicit iterator(quint8 bits) : m_rest(bits) {}
        constexpr int operator*() const { return std::countr_zero(unsigned(m_rest)); }
        constexpr iterator &operator++()
        {
            m_rest &= quint8(m_rest - 1);
            return *this;
        }
        constexpr bool operator==(const iterator &) const = default;

    private:
        quint8 m_rest;
    };
    constexpr iterator begin() const { return iterator(m_bits); }
    constexpr iterator end() const { return iterator(0); }

    constexpr bool operator==(const PawnSet &) const = default;

private:
    quint8 m_bits = 0;
};

// The board as data: seats, and each pawn as owner (seat), id and position. A position is an index
// into the owner's path (Board.h): AtHome (-1) in the yard, TotalPosition (56) in the win box.
struct BoardState
{
    const Board *board = &Board::classic();
    std::array<SeatState, CornerCount> seats{};
    std::array<std::array<int, PawnsPerSeat>, CornerCount> positions{
        {{-1, -1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1}}};

    // Active players on the given seats, each walking the corner of its own number.
    static BoardState seated(std::initializer_list<int> seatPositions);

    // What the rules rely on: every player seat walks its own corner (0 to 3, no two alike) and every
    // position lies between AtHome and TotalPosition. States built from outside data are checked
    // with this before any rule runs on them.
    bool isValid() const;

    int position(int seat, int id) const { return positions[seat][id]; }
    bool isWin(int seat, int id) const { return positions[seat][id] == TotalPosition; }
    int cellId(int seat, int id) const
    {
        return board->cellAt(seats[seat].homePosition, positions[seat][id]);
    }
    // A pawn's safety: at home (as is any position off the path, see cellId), or on a safe cell.
    bool isSafe(int seat, int id) const
    {
        const int position = positions[seat][id];
        const bool onPath = position >= 0 && position < PathLength;
        return !onPath | bool((board->safeIndices(seats[seat].homePosition) >> (position & 63)) & 1u);
    }
    // Whether the seat's pawn stands on the path, not finished.
    bool isOnBoard(int seat, int id) const
    {
        return positions[seat][id] >= 0 && positions[seat][id] < TotalPosition;
    }
    int activeSeatCount() const
    {
        int count = 0;
        for (const SeatState &seat : seats)
            count += int(seat.isActive());
        return count;
    }
    int finishedPawns(int seat) const
    {
        int count = 0;
        for (int id = 0; id < PawnsPerSeat; ++id)
            count += int(isWin(seat, id));
        return count;
    }
    int pawnsOnBoard(int seat) const // on the path and not finished
    {
        int count = 0;
        for (int id = 0; id < PawnsPerSeat; ++id)
            count += int(isOnBoard(seat, id));
        return count;
    }

    bool operator==(const BoardState &) const = default;
};

// A pawn may move d when it is on the path, not finished and lands at most on the win box, or when
// d is 6 and it waits at home. Dice numbers outside 1..6 move nothing.
//
// Tests of pawn positions in the turn path join their parts with & and | rather than && and ||:
// where pawns stand is as good as random, so a branch on each part would often be mispredicted.
constexpr bool canMove(int position, int diceNumber)
{
    const bool opens = (position == AtHome) & (diceNumber == 6);
    const bool walks = (position >= 0) & (position + diceNumber <= TotalPosition);
    return (diceNumber >= 1) & (diceNumber <= 6) & (opens | walks);
}
// Where a move of the given number ends: an opening always ends on the start cell.
constexpr int targetIndex(int position, int diceNumber)
{
    return position == AtHome ? 0 : position + diceNumber;
}

inline PawnSet findMoveablePawns(const BoardState &state, int seat, int diceNumber)
{
    PawnSet candidates;
    if (seat < 0 || seat >= CornerCount || !state.seats[seat].isPlayer)
        return candidates;
    for (int id = 0; id < PawnsPerSeat; ++id)
        candidates.addIf(canMove(state.position(seat, id), diceNumber), id);
    return candidates;
}
// The move needs no choice: one candidate, or several on the board that all stand on one cell.
bool isSingleChoice(const BoardState &state, int seat, PawnSet candidates);

using Victims = FixedList<PawnRef, CornerCount - 1>;
// The pawns that a pawn of arrivingSeat, standing on cellId, captures there: nothing on a safe cell,
// and nothing for a seat that is not one of the four; otherwise every opponent that has exactly one
// pawn on the cell (two or more form a block), in seat order.
Victims findInsecurePawns(const BoardState &state, int cellId, int arrivingSeat);

struct MoveResult
{
    bool valid = false;
    qint32 seat = -1;
    qint32 pawnId = -1;
    qint32 from = AtHome;
    qint32 to = AtHome;
    qint32 cellId = AtHome;
    bool reachedWinBox = false;
    bool finished = false; // this move brought the seat's last needed pawn into the win box
    Victims captured;

    bool operator==(const MoveResult &) const = default;
};

// Plays one move: the pawn walks to its target, finishes there or captures. A pawn that may not move
// by this number leaves the state untouched and gives an invalid result.
MoveResult applyMove(BoardState &state, int seat, int pawnId, int diceNumber, const RuleSet &rules = {});

// Records a finished player: no more turns, the given rank. Rank 0 is ignored.
void setWinRank(BoardState &state, int seat, int rank);

// The corner (and screen layout) of a seat when the seats are rotated so that defaultPosition sits
// at corner 0.
constexpr int seatHomePosition(int position, int defaultPosition)
{
    return ((position - defaultPosition) % CornerCount + CornerCount) % CornerCount;
}
// The seats a table of maxPlayer players uses: two players sit opposite each other. There are tables
// of two, three and four players only; any other size has no seats.
FixedList<int, CornerCount> seatsInPlay(int maxPlayer);

} // namespace ludo::rules
