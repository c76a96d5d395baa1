#pragma once

#include "records/Vocabulary.h"

#include <QPointF>

#include <array>

namespace ludo::rules {

// Board constants every rule counts with. A path has 57 cells: index 0 is the corner's start cell,
// 1..50 the rest of its lap of the shared ring, 51..55 its home column and 56 its win box.
inline constexpr int TotalPosition = 56;
inline constexpr int PathLength = TotalPosition + 1;
inline constexpr int AtHome = -1; // pawn position and cell id of a pawn waiting in its yard
inline constexpr int CornerCount = 4;
inline constexpr int PawnsPerSeat = 4;
inline constexpr int RingLength = 52;
inline constexpr int CornerOffset = 13; // ring cells between the start cells of neighbouring corners
inline constexpr int HomeColumnLength = 5;
inline constexpr int GridSize = 15;
inline constexpr std::array<int, 8> SafePositions{0, 8, 13, 21, 26, 34, 39, 47};

// Whether a path index is one of the safe positions.
inline constexpr auto SafeAtIndex = [] {
    std::array<bool, PathLength> safeAt{};
    for (int safe : SafePositions)
        safeAt[safe] = true;
    return safeAt;
}();
constexpr bool isSafePosition(int position)
{
    return position >= 0 && position < PathLength && SafeAtIndex[position];
}

// One square of the board. Ring squares are shared by the paths of all corners that pass them, so
// pawns of different corners meet on the same identity.
struct CellData
{
    qint32 id = -1;
    qint32 homeId = -1;   // arm or corner the square is drawn with
    qint32 sortIndex = 0; // drawing key of pawns standing here: later rows are drawn in front
    CellType type = CellType::None;
    Arrow arrow = Arrow::None;
    bool isColored = false;
    bool isSafe = false;
    bool IsVertical = false;       // stacked pawns spread along y instead of x
    bool IsSecondAdjusted = false; // y spread measured from the board centre (see stackedPinPosition)
    qint32 row = 0;                // square on the 15 x 15 grid, row 0 at the top
    qint32 column = 0;

    bool operator==(const CellData &) const = default;
};

// The classic cross: 52 ring squares (ids 0..51, ring order), four home columns of five squares
// (ids 52 + 5 * corner + step) and one win box per corner (ids 72 + corner). Corner k starts
// 13 * k ring squares after corner 0; corners follow each other clockwise from the left arm.
class Board
{
public:
    static constexpr int CellCount = RingLength + CornerCount * HomeColumnLength + CornerCount;
    // Side of one square in board world units, the unit the pawn stacking layout is written in.
    static constexpr qreal CellWorldSize = 0.5;

    static const Board &classic();

    const CellData &cell(int id) const { return m_cells[id]; }
    const std::array<CellData, CellCount> &cells() const { return m_cells; }
    const std::array<qint8, PathLength> &path(int corner) const { return m_paths[corner]; }
    // Cell id at a path index; AtHome for any index outside the path.
    int cellAt(int corner, int index) const
    {
        return index >= 0 && index < PathLength ? m_paths[corner][index] : AtHome;
    }
    // The safe cells of a corner's path, as a set of path indices (bit i for index i).
    quint64 safeIndices(int corner) const { return m_safeIndices[corner]; }
    // Index on toCorner's path of the cell at index on fromCorner's path; -1 when toCorner's path
    // does not pass it, and for a pawn at home. The table holds a row for a pawn at home too, so
    // that the computer's view of the opponents needs no test of its own for one.
    int indexAcross(int fromCorner, int toCorner, int index) const
    {
        return index >= AtHome && index <= TotalPosition ? m_across[fromCorner][toCorner][index + 1] : -1;
    }
    // indexAcross() as a set, the form in which the computer's view collects its opponents: bit i + 1
    // for index i on toCorner's path, bit 0 when that path does not pass the cell (or the index is
    // off fromCorner's path), and no bit for a pawn at home.
    quint64 acrossSet(int fromCorner, int toCorner, int index) const
    {
        return index >= AtHome && index <= TotalPosition ? m_acrossSets[fromCorner][toCorner][index + 1] : 1u;
    }
    // Path index of a cell on a corner's path; -1 when the path does not pass the cell.
    int indexOnPath(int corner, int cellId) const
    {
        return cellId >= 0 && cellId < CellCount ? m_indexOnPath[corner][cellId] : -1;
    }
    // Centre of a yard slot in grid units (x = column, y = row, a square spans one unit).
    QPointF homeSlot(int corner, int pawnId) const { return m_homeSlots[corner][pawnId]; }
    // Centre of a square in grid units.
    static QPointF cellCentre(const CellData &cell) { return {cell.column + 0.5, cell.row + 0.5}; }

private:
    Board();

    std::array<CellData, CellCount> m_cells{};
    std::array<std::array<qint8, PathLength>, CornerCount> m_paths{};
    std::array<std::array<qint8, CellCount>, CornerCount> m_indexOnPath{};
    std::array<quint64, CornerCount> m_safeIndices{};
    // By index + 1: row 0 is a pawn at home.
    std::array<std::array<std::array<qint8, PathLength + 1>, CornerCount>, CornerCount> m_across{};
    std::array<std::array<std::array<quint64, PathLength + 1>, CornerCount>, CornerCount> m_acrossSets{};
    std::array<std::array<QPointF, PawnsPerSeat>, CornerCount> m_homeSlots{};
};

// Turn of the board object about the screen normal for the local colour, in degrees.
int boardAngle(PinColor color);
// Corner colours: the given colour first, then the others in colour order.
std::array<PinColor, CornerCount> getBoardColorOrder(PinColor color);

// Grid units to world units of the board turned by angleDegrees (counter-clockwise, centre at 0, y up).
QPointF gridToWorld(QPointF grid, qreal angleDegrees);
// Where pawn k (1-based) of count pawns sharing a cell stands, and its scale; cell is the cell's
// world position on the turned board.
QPointF stackedPinPosition(QPointF cell, bool isVertical, bool isSecondAdjusted, int count, int k);
inline qreal stackedPinScale(int count)
{
    return count <= 1 ? 1.0 : 1.5 / count;
}

} // namespace ludo::rules
