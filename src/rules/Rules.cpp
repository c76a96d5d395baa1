#include "rules/Rules.h"

#include "rules/TurnKernels.h"

namespace ludo::rules {

RuleSet ruleSetFor(GameMode mode)
{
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
    unsigned corners = 0;
    for (int seat = 0; seat < CornerCount; ++seat) {
        for (qint8 position : positions[seat]) {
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

int BoardState::activeSeatCount() const
{
    return detail::activeSeats(*this);
}

int BoardState::finishedPawns(int seat) const
{
    return detail::finishedIn(detail::packedPositions(positions[seat]));
}

int BoardState::pawnsOnBoard(int seat) const
{
    return detail::byteCount(detail::onPathBytes(detail::packedPositions(positions[seat])));
}

PawnSet findMoveablePawns(const BoardState &state, int seat, int diceNumber)
{
    return detail::moveablePawns(state, seat, diceNumber);
}

bool isSingleChoice(const BoardState &state, int seat, PawnSet candidates)
{
    return detail::singleChoice(detail::packedPositions(state.positions[seat]), candidates.bits());
}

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
        // An arriving seat that is none of the four would leave all four as victims, one more than a
        // move can capture: the list never grows past what it holds.
        if (count == 1 && victims.size() < Victims::capacity())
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
    detail::applyMove(state, seat, pawnId, diceNumber, rules, result);
}

void setWinRank(BoardState &state, int seat, int rank)
{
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
    return {0, 1, 2, 3};
}

} // namespace ludo::rules
