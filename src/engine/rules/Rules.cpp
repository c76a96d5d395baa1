/*
 * Applies the movement rules to a board state: which pawns a number can move, where a move ends,
 * whom it captures and when a seat has finished. Positions are indices along each seat's own path,
 * so pawns of different seats are compared only after translation through the board. A turn
 * normally runs findMoveablePawns(), then isSingleChoice(), then applyMove(); setWinRank() follows
 * when the move reports the seat finished. The functions keep no state of their own and change
 * only the BoardState passed to them.
 */
#include "Rules.h"

namespace ludo::rules {

RuleSet ruleSetFor(GameMode mode)
{
    RuleSet rules;
    // Modes that set nothing here keep the defaults of RuleSet. With no default label, a compiler
    // can warn when a new mode is not handled.
    switch (mode) {
    case GameMode::QUICK:
        rules.capturedPawnToStart = true;
        rules.pawnsToFinish = 1;
        break;
    case GameMode::TWOGOTI:
        rules.pawnsToFinish = 2;
        break;
    case GameMode::TURBO:
    case GameMode::CLASSICFIXTIME:
    case GameMode::TOURNAMENT:
        rules.capturedPawnToStart = true;
        break;
    case GameMode::CLASSIC:
    case GameMode::DICE_TURBO:
        break;
    }
    return rules;
}

bool countsSixes(GameMode mode)
{
    return mode == GameMode::CLASSIC || mode == GameMode::CLASSICFIXTIME;
}

BoardState BoardState::seated(std::initializer_list<int> seatPositions)
{
    BoardState state;
    for (int seat : seatPositions) {
        state.seats[seat].isPlayer = true;
        state.seats[seat].state = PlayerState::ACTIVE;
        // Each seat takes the corner of its own number, so distinct seat numbers give the distinct
        // corners isValid() asks for.
        state.seats[seat].homePosition = seat;
    }
    return state;
}

bool BoardState::isValid() const
{
    if (!board)
        return false;
    unsigned corners = 0;
    for (int seat = 0; seat < CornerCount; ++seat) {
        // Positions are checked for empty seats too, before the seat is skipped.
        for (qint8 position : positions[seat]) {
            if (position < AtHome || position > TotalPosition)
                return false;
        }
        if (!seats[seat].isPlayer)
            continue;
        const int corner = seats[seat].homePosition;
        // The mask collects the corners already taken: after corners 0 and 2 it is 0b101, so a
        // second seat at corner 2 is refused.
        if (corner < 0 || corner >= CornerCount || (corners >> corner) & 1u)
            return false;
        corners |= 1u << corner;
    }
    return true;
}

int BoardState::activeSeatCount() const
{
    int count = 0;
    for (const SeatState &seat : seats)
        count += int(seat.isPlayer) & int(seat.state == PlayerState::ACTIVE);
    return count;
}

int BoardState::finishedPawns(int seat) const
{
    int count = 0;
    for (qint8 position : positions[seat])
        count += position == TotalPosition ? 1 : 0;
    return count;
}

int BoardState::pawnsOnBoard(int seat) const
{
    int count = 0;
    // The unsigned comparison is one test for both ends: a pawn at home (-1) wraps to a huge value
    // and drops out, and so does one in the win box at TotalPosition.
    for (qint8 position : positions[seat])
        count += unsigned(int(position)) < unsigned(TotalPosition) ? 1 : 0;
    return count;
}

PawnSet findMoveablePawns(const BoardState &state, int seat, int diceNumber)
{
    if (seat < 0 || seat >= CornerCount || !state.seats[seat].isPlayer || diceNumber < 1 || diceNumber > 6)
        return {};
    // Written without branches: the positions are as good as random, so branches would mispredict.
    const unsigned furthest = unsigned(TotalPosition - diceNumber); // the last index that may move
    const bool six = diceNumber == 6;
    unsigned bits = 0;
    for (int id = 0; id < PawnsPerSeat; ++id) {
        const int position = state.positions[seat][id];
        // The win box needs an exact number. With a 4 and TotalPosition at 56 the furthest start
        // is 52; a pawn at 53 must stay. A home pawn wraps to a huge unsigned value, so only the
        // six lets it move.
        const bool moves = (unsigned(position) <= furthest) | ((position == AtHome) & six);
        bits |= unsigned(moves) << id;
    }
    return PawnSet::fromBits(quint8(bits));
}

bool isSingleChoice(const BoardState &state, int seat, PawnSet candidates)
{
    const unsigned bits = candidates.bits();
    if (bits == 0)
        return false;
    // Clearing the lowest set bit leaves nothing when there is just one candidate: 0b0100 & 0b0011
    // is 0.
    if ((bits & (bits - 1)) == 0)
        return true;
    // Pawns of one seat share a cell exactly when they share a path index. Pawns at home are a group
    // of their own, so a home pawn among several candidates makes a real choice.
    const auto &positions = state.positions[seat];
    const int first = positions[candidates.first()];
    unsigned there = 0;
    for (int id = 0; id < PawnsPerSeat; ++id)
        there |= unsigned(positions[id] == first) << id;
    // If pawns 0 and 2 share an index, there is 0b0101; candidates 0b0101 leave no bit over and
    // make a single choice, while 0b0111 leaves pawn 1 and makes a real one.
    return first != AtHome && (bits & ~there) == 0;
}

namespace {

// The captures of a pawn of seat that has arrived at index on its own path. Filled in place: the
// list is read back at once, and a copy of freshly written small entries stalls the processor.
void capturesAt(const BoardState &state, int seat, int index, Victims &victims)
{
    const Board &board = *state.board;
    const int corner = state.seats[seat].homePosition;
    if (!((board.captureIndexMask(corner) >> index) & 1u))
        return;
    for (int other = 0; other < CornerCount; ++other) {
        if (other == seat || !state.seats[other].isPlayer)
            continue;
        // A negative index means the other seat's path has no such cell, so none of its pawns can
        // be there.
        const int there = board.indexAcross(corner, state.seats[other].homePosition, index);
        if (there < 0)
            continue;
        int found = 0;
        int count = 0;
        for (int id = 0; id < PawnsPerSeat; ++id) {
            const bool here = state.positions[other][id] == there;
            count += here;
            found = here ? id : found;
        }
        // Two or more pawns of one seat on the cell protect each other. The id in found is
        // meaningful only when the count is exactly 1.
        if (count == 1)
            victims.append({other, found});
    }
}

} // namespace

// Asks the same question as capturesAt() but by board cell instead of path index. It only reports
// the lone pawns and moves nothing; an id outside the board or a safe cell gives an empty list.
Victims findInsecurePawns(const BoardState &state, int cellId, int arrivingSeat)
{
    Victims victims;
    if (cellId < 0 || cellId >= Board::CellCount || state.board->cell(cellId).isSafe)
        return victims;
    for (int seat = 0; seat < CornerCount; ++seat) {
        if (seat == arrivingSeat || !state.seats[seat].isPlayer)
            continue;
        int found = -1;
        int count = 0;
        for (int id = 0; id < PawnsPerSeat; ++id) {
            if (state.cellId(seat, id) == cellId) {
                found = id;
                ++count;
            }
        }
        if (count == 1)
            victims.append({seat, found});
    }
    return victims;
}

MoveResult applyMove(BoardState &state, int seat, int pawnId, int diceNumber, const RuleSet &rules)
{
    MoveResult result;
    applyMove(state, seat, pawnId, diceNumber, rules, result);
    return result;
}

void applyMove(BoardState &state, int seat, int pawnId, int diceNumber, const RuleSet &rules, MoveResult &result)
{
    // Clearing first matters because a caller may reuse the object, as LocalGame does; a refused
    // move then leaves valid unset and the board untouched.
    result = MoveResult();
    if (seat < 0 || seat >= CornerCount || pawnId < 0 || pawnId >= PawnsPerSeat || !state.seats[seat].isPlayer)
        return;
    const int from = state.positions[seat][pawnId];
    if (!canMove(from, diceNumber))
        return;

    const int to = targetIndex(from, diceNumber);
    // The new position must be stored before cellId() and finishedPawns() read it back from the
    // state.
    state.positions[seat][pawnId] = qint8(to);
    result.valid = true;
    result.seat = seat;
    result.pawnId = pawnId;
    result.from = from;
    result.to = to;
    result.cellId = state.cellId(seat, pawnId);
    if (to == TotalPosition) {
        result.reachedWinBox = true;
        const int needed = qBound(1, rules.pawnsToFinish, PawnsPerSeat);
        // Equality reports the finish once, on the pawn that completes the number: with one pawn
        // needed, a second arrival counts 2 and does not finish the seat again.
        result.finished = state.finishedPawns(seat) == needed;
    }

    capturesAt(state, seat, to, result.captured);
    for (const PawnRef &victim : result.captured)
        state.positions[victim.seat][victim.id] = qint8(rules.capturedPawnToStart ? 0 : AtHome);
}

void setWinRank(BoardState &state, int seat, int rank)
{
    // Rank 0 marks a seat without a rank, as LocalGame::standings() reads it, so it cannot be
    // given to a winner.
    if (rank == 0 || seat < 0 || seat >= CornerCount)
        return;
    state.seats[seat].state = PlayerState::WIN;
    state.seats[seat].rank = rank;
}

FixedList<int, CornerCount> seatsInPlay(int maxPlayer)
{
    // Two players take seats 0 and 2, leaving seat 1 empty between them; a number other than 2 or
    // 3 falls through to all four seats.
    if (maxPlayer == 2)
        return {0, 2};
    if (maxPlayer == 3)
        return {0, 1, 2};
    return {0, 1, 2, 3};
}

} // namespace ludo::rules
