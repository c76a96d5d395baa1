#pragma once

#include "rules/FixedList.h"
#include "rules/Rng.h"
#include "rules/Rules.h"

namespace ludo::rules {

// One player's dice statistics in one local game.
struct DiceInfoData
{
    qint32 TurnCount = 0;    // numbers chosen for the player so far
    qint32 SixCount = 0;     // sixes among them
    qint32 LastNon6Turn = 0; // other numbers given while no pawn was out; a six resets it

    bool operator==(const DiceInfoData &) const = default;
};

enum class DiceList { Waiting, Base, Low, Middle, High };

using DiceNumbers = FixedList<int, 12>;

// The fixed number list, in its order.
DiceNumbers diceNumbers(DiceList list);
// Which list the next number comes from. info.TurnCount already counts the coming turn.
DiceList chooseDiceList(int pawnsOnBoard, const DiceInfoData &info);
// Drops from the list every number that would carry one of the seat's pawns exactly onto another of
// its pawns further along, outside a safe cell; returns the same list.
DiceNumbers &getUnMergeDiceNumber(DiceNumbers &numbers, const BoardState &state, int seat);
// The number of the seat's next turn in a local game; updates the seat's statistics. Draws exactly
// one index from rng.
int getDiceValue(const BoardState &state, int seat, DiceInfoData &info, Rng &rng);

} // namespace ludo::rules
