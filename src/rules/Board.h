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

inline constexpr quint64 SafePositionMask = [] {
    quint64 mask = 0;
    for (int safe : SafePositions)
        mask |= quint64(1) << safe;
    return mask;
}();

constexpr bool isSafePosition(int position)
{
    return unsigned(position) < 64u && ((SafePositionMask >> position) & 1u);
}

// One square of the board. Ring squares are shared by the paths of all corners that pass them, so
// pawns of different corners meet on the same identity.
struct CellData
{
    qint32 id = -1;
    qint32 homeId = -1;    // arm or corner the square is drawn with
    qint32 sortIndex = 0;  // drawing key of pawns standing here: later rows are drawn in front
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
    // Path index of a cell on a corner's path; -1 when the path does not pass the cell.
    int indexOnPath(int corner, int cellId) const
    {
        return cellId >= 0 && cellId < CellCount ? m_indexOnPath[corner][cellId] : -1;
    }
    // Index on toCorner's path of the cell at index on fromCorner's path; -1 when toCorner's path
    // does not pass it.
    int indexAcross(int fromCorner, int toCorner, int index) const
    {
        return index >= 0 && index < PathLength ? m_across[fromCorner][toCorner][index] : -1;
    }
    // The same for an index on the path (0 to 56), read without a bounds check.
    int indexAcrossPath(int fromCorner, int toCorner, int index) const
    {
        return m_acrossRows[fromCorner][toCorner][index];
    }
    // Bit number index + 1 of indexAcross (0 off toCorner's path), AtHomeBit for a pawn at home: a
    // set of opponent positions is built without a branch per pawn.
    static constexpr int AtHomeBit = 63;
    int opponentBit(int fromCorner, int toCorner, qint8 position) const
    {
        // Every byte value has an entry (AtHomeBit outside the path), so no check is needed.
        return m_opponentBit[fromCorner][toCorner][quint8(position + 1)];
    }
    // The same as a set: 1 << opponentBit, and nothing for a pawn at home or off the path range.
    quint64 opponentMask(int fromCorner, int toCorner, qint8 position) const
    {
        return m_opponentMask[fromCorner][toCorner][quint8(position)];
    }
    // Bit i is set when index i of the corner's path is a safe cell.
    quint64 safeIndexMask(int corner) const { return m_safeIndexMask[corner]; }
    // Bit i is set when a pawn arriving at index i of the corner's path can capture there: the cell
    // is not safe and another corner's path passes it.
    quint64 captureIndexMask(int corner) const { return m_captureIndexMask[corner]; }
    // Centre of a yard slot in grid units (x = column, y = row, a square spans one unit).
    QPointF homeSlot(int corner, int pawnId) const { return m_homeSlots[corner][pawnId]; }
    // Centre of a square in grid units.
    static QPointF cellCentre(const CellData &cell) { return {cell.column + 0.5, cell.row + 0.5}; }

private:
    Board();

    std::array<CellData, CellCount> m_cells{};
    std::array<std::array<qint8, PathLength>, CornerCount> m_paths{};
    std::array<std::array<qint8, CellCount>, CornerCount> m_indexOnPath{};
    std::array<std::array<std::array<qint8, PathLength>, CornerCount>, CornerCount> m_across{};
    std::array<std::array<std::array<qint8, 64>, CornerCount>, CornerCount> m_acrossRows{}; // m_across, rows of 64
    std::array<std::array<std::array<quint8, 256>, CornerCount>, CornerCount> m_opponentBit{};
    // Indexed by the position's byte as it stands, so that a lookup needs no arithmetic.
    std::array<std::array<std::array<quint64, 256>, CornerCount>, CornerCount> m_opponentMask{};
    std::array<std::array<QPointF, PawnsPerSeat>, CornerCount> m_homeSlots{};
    std::array<quint64, CornerCount> m_safeIndexMask{};
    std::array<quint64, CornerCount> m_captureIndexMask{};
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
inline qreal stackedPinScale(int count) { return count <= 1 ? 1.0 : 1.5 / count; }

} // namespace ludo::rules
