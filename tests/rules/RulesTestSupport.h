#pragma once

#include "rules/Rng.h"
#include "rules/Rules.h"

#include <QList>
#include <QPair>

namespace ludo::rules::test {

// Answers draws from a script (repeating its last entry) and records every range asked for.
class ScriptedRng final : public Rng
{
public:
    explicit ScriptedRng(QList<int> answers = {0}) : m_answers(std::move(answers)) {}
    int range(int low, int high) override
    {
        requests.append({low, high});
        const int answer = m_answers.isEmpty() ? low : m_answers.at(qMin(m_next++, m_answers.size() - 1));
        return high <= low + 1 ? low : qBound(low, answer, high - 1);
    }
    QList<QPair<int, int>> requests;

private:
    QList<int> m_answers;
    int m_next = 0;
};

// Puts a seat's pawns at the given positions (pawn id = list index; missing pawns stay home).
inline void place(BoardState &state, int seat, const QList<int> &positions)
{
    for (int id = 0; id < PawnsPerSeat; ++id)
        state.positions[seat][id] = id < positions.size() ? positions.at(id) : AtHome;
}

// The index on a seat's path of the cell that another seat's pawn at otherIndex stands on.
inline int sameCell(const BoardState &state, int seat, int otherSeat, int otherIndex)
{
    const Board &board = *state.board;
    return board.indexOnPath(state.seats[seat].homePosition,
                             board.cellAt(state.seats[otherSeat].homePosition, otherIndex));
}

inline QList<int> idsOf(PawnSet set)
{
    QList<int> ids;
    for (int id : set)
        ids.append(id);
    return ids;
}

} // namespace ludo::rules::test
