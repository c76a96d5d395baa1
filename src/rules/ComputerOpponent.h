#pragma once

#include "rules/FixedList.h"
#include "rules/Rules.h"

namespace ludo::rules {

// What the computer sees when it chooses a move.
struct AICandidate
{
    qint8 id = -1;
    qint8 position = AtHome;
    bool isSafe = true;

    bool operator==(const AICandidate &) const = default;
};

struct AIView
{
    int diceNumber = 0;
    FixedList<AICandidate, PawnsPerSeat> candidates; // the moveable pawns, in id order
    // Where opponent pawns stand (finished ones included), as indices on the computer's own path, -1
    // for a cell its path does not pass. Bit i + 1 stands for index i. No preference depends on how
    // many opponents share an index or in which order they are listed, so a set is the whole view.
    quint64 opponents = 0;

    void addOpponent(int index) { opponents |= quint64(1) << (qBound(-1, index, TotalPosition) + 1); }
    bool hasOpponentAt(int index) const
    {
        return index >= -1 && index <= TotalPosition && ((opponents >> (index + 1)) & 1u);
    }
};

AIView makeAIView(const BoardState &state, int seat, PawnSet candidates, int diceNumber);

// The preferences, each giving a pawn id or -1.
int getAIPawnToKillOpponent(const AIView &view);
int getAIPawnToOpen(const AIView &view);
int getAIPawnToSetWinBox(const AIView &view);
int getAIInsucurePawn(const AIView &view);
int getAIPawnToMoveSafeCell(const AIView &view);
int getAIPawnToFollowOpponent(const AIView &view);
int getAIHighestIndexPawn(const AIView &view);

// The first preference that finds a pawn, in the computer's fixed order (no single-choice shortcut).
int chooseAIPawn(const AIView &view);
// The computer's move for the seat: -1 when nothing can move, the first candidate when the move
// needs no choice, otherwise its preferences decide.
int playAIMove(const BoardState &state, int seat, int diceNumber);

} // namespace ludo::rules
