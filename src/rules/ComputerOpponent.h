#pragma once

#include "rules/Rules.h"

#include <array>
#include <bit>

namespace ludo::rules {

// What the computer sees of one of its pawns.
struct AIPawn
{
    bool isCandidate = false; // it can move by the number
    int position = AtHome;
    bool isSafe = true; // at home or on a safe cell

    bool operator==(const AIPawn &) const = default;
};

// What the computer sees when it chooses a move.
struct AIView
{
    int diceNumber = 0;
    // The seat's pawns by id; the candidates are the moveable ones. The preferences look at all four
    // in id order, which keeps their loops the same length on every turn.
    std::array<AIPawn, PawnsPerSeat> pawns{};

    void addCandidate(int id, int position, bool isSafe) { pawns[id] = {true, position, isSafe}; }

    // Where opponent pawns stand (finished ones included), as indices on the computer's own path, -1
    // for a cell that path does not pass. No preference depends on how many opponents share an index
    // or in which order they are listed, so the set of those indices is the whole view.
    void addOpponent(int index) { addOpponentIf(true, index); }
    // Opponents given as a set in the form of Board::acrossSet().
    void addOpponents(quint64 set) { m_opponents |= set; }
    // The same only when the pawn is on the board, without a branch on where it stands.
    void addOpponentIf(bool onBoard, int index) { m_opponents |= quint64(onBoard) << bitOf(index); }
    bool hasOpponentAt(int index) const { return isIndex(index) & bool(setFrom(index) & 1u); }
    // Whether an opponent stands at the index or anywhere further along the path.
    bool hasOpponentFrom(int index) const { return setFrom(qMax(index, -1)) != 0; }
    // How many cells behind the index the nearest opponent stands (0 when one stands on it); NoGap
    // when there is none at or behind it.
    static constexpr int NoGap = 63;
    int gapToOpponentBehind(int index) const
    {
        // With the index's bit moved to the top, the leading zeros count the cells back to the
        // nearest opponent at or behind it. The lowest bit is left empty by the move (nothing lies
        // behind index -1); setting it reads "none" as NoGap.
        const int onPath = qBound(-1, index, TotalPosition);
        const quint64 atOrBehind = m_opponents << (63 - bitOf(onPath));
        const int gap = std::countl_zero(atOrBehind | 1u) + (index - onPath);
        return index < -1 ? NoGap : qMin(gap, NoGap);
    }

private:
    static constexpr bool isIndex(int index) { return index >= -1 && index <= TotalPosition; }
    static constexpr int bitOf(int index) { return index + 1; }
    // The set from the index on, moved down to bit 0 (empty beyond the path).
    quint64 setFrom(int index) const { return m_opponents >> qBound(0, bitOf(index), 63); }

    quint64 m_opponents = 0; // bit index + 1 for each index in the set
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
