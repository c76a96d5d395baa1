/*
 * Turns a game mode into move rules, checks a board before play and changes it one move at a time.
 * A move first stores the pawn's new path index, then looks for lone opponents on the cell it
 * reached and sends them back. Path indices belong to each seat's own corner, so pawns of
 * different seats are matched through a board cell id. A finishing move is only reported; the
 * caller records the rank with setWinRank().
 */
#include "rules/Rules.h"

namespace ludo::rules {

RuleSet ruleSetFor(GameMode mode)
{
    // The defaults send a captured pawn home and require all PawnsPerSeat pawns to finish; the
    // cases set only what differs.
    RuleSet rules;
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
        // The numbers index the array directly, so each must lie in 0 to CornerCount - 1.
        state.seats[seat].isPlayer = true;
        state.seats[seat].state = PlayerState::ACTIVE;
        state.seats[seat].homePosition = seat;
    }
    return state;
}

bool BoardState::isValid() const
{
    if (!board)
        return false;
    // One bit per corner taken: after corners 0 and 2 the mask is 5, and another seat on corner 2
    // finds its bit set and fails.
    unsigned corners = 0;
    for (int seat = 0; seat < CornerCount; ++seat) {
        // Positions of empty seats are checked too.
        for (int position : positions[seat]) {
            if (position < AtHome || position > TotalPosition)
                return false;
        }
        if (!seats[seat].isPlayer)
            continue;
        const int corner = seats[seat].homePosition;
        if (corner < 0 || corner >= CornerCount || (corners >> corner) & 1u)
            return false;
        corners |= 1u << corner;
    }
    return true;
}

bool isSingleChoice(const BoardState &state, int seat, PawnSet candidates)
{
    if (candidates.isEmpty())
        return false;
    // Pawns of one seat share a cell exactly when they share a path index.
    const int first = state.position(seat, candidates.first());
    bool together = true;
    for (int id = 0; id < PawnsPerSeat; ++id)
        together &= !candidates.contains(id) | (state.position(seat, id) == first);
    // Pawns at home are a group of their own: several of them make a real choice.
    const bool onlyOne = candidates == PawnSet{candidates.first()};
    // Two candidates at index 12 need no choice; two at home after a six do, while one alone at
    // home does not.
    return together & ((first != AtHome) | onlyOne);
}

Victims findInsecurePawns(const BoardState &state, int cellId, int arrivingSeat)
{
    Victims victims;
    // A seat that is none of the four has no pawn that could have arrived: it captures nothing.
    if (arrivingSeat < 0 || arrivingSeat >= CornerCount || cellId < 0 || cellId >= Board::CellCount ||
        state.board->cell(cellId).isSafe)
        return victims;
    for (int seat = 0; seat < CornerCount; ++seat) {
        if (seat == arrivingSeat || !state.seats[seat].isPlayer)
            continue;
        // The cell as an index on this seat's path: its pawns are compared by position.
        const int index = state.board->indexOnPath(state.seats[seat].homePosition, cellId);
        // Skipping a negative index also keeps pawns at home, stored as -1, from matching.
        if (index < 0)
            continue;
        int found = -1;
        int count = 0;
        for (int id = 0; id < PawnsPerSeat; ++id) {
            const bool here = state.position(seat, id) == index;
            // Holds the last match, so it identifies the victim only when count is 1.
            found = here ? id : found;
            count += int(here);
        }
        // A single pawn is captured; two or more form a block.
        if (count == 1)
            victims.append({seat, found});
    }
    return victims;
}

MoveResult applyMove(BoardState &state, int seat, int pawnId, int diceNumber, const RuleSet &rules)
{
    MoveResult result;
    if (seat < 0 || seat >= CornerCount || pawnId < 0 || pawnId >= PawnsPerSeat ||
        !state.seats[seat].isPlayer || !canMove(state.position(seat, pawnId), diceNumber))
        return result;

    result.valid = true;
    result.seat = seat;
    result.pawnId = pawnId;
    result.from = state.position(seat, pawnId);
    result.to = targetIndex(result.from, diceNumber);
    state.positions[seat][pawnId] = result.to;
    // Reads the position just stored, so it must follow that write.
    result.cellId = state.cellId(seat, pawnId);
    if (result.to == TotalPosition) {
        result.reachedWinBox = true;
        // Equality reports the finish once: with two pawns needed, the second gives true and a
        // third gives false.
        result.finished = state.finishedPawns(seat) == qBound(1, rules.pawnsToFinish, PawnsPerSeat);
    }
    result.captured = findInsecurePawns(state, result.cellId, seat);
    // Index 0 is the start of the victim's own path, not the mover's.
    for (const PawnRef &victim : result.captured)
        state.positions[victim.seat][victim.id] = rules.capturedPawnToStart ? 0 : AtHome;
    return result;
}

void setWinRank(BoardState &state, int seat, int rank)
{
    // Rank 0 marks a player who has not finished, so it cannot accompany a win.
    if (rank == 0 || seat < 0 || seat >= CornerCount)
        return;
    state.seats[seat].state = PlayerState::WIN;
    state.seats[seat].rank = rank;
}

FixedList<int, CornerCount> seatsInPlay(int maxPlayer)
{
    if (maxPlayer == 2)
        return {0, 2};
    if (maxPlayer == 3)
        return {0, 1, 2};
    if (maxPlayer == 4)
        return {0, 1, 2, 3};
    return {};
}

} // namespace ludo::rules
