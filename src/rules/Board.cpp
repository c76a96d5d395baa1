#include "rules/Board.h"

#include <QtMath>

namespace ludo::rules {

namespace {

struct Square
{
    int row;
    int column;
};

// Corner 0's stretch of the ring, drawn here from its start cell on the left arm up the top arm's left
// column and across its end; the other corners' stretches are the same squares turned by quarter
// turns. The whole board is then turned a quarter back, so corner 0 (the local player's corner)
// lies at the bottom left, nearest the player holding the phone, and seats 1 and 2 face them from
// the top row.
constexpr Square Corner0Ring[CornerOffset] = {{6, 1}, {6, 2}, {6, 3}, {6, 4}, {6, 5}, {5, 6}, {4, 6},
                                              {3, 6}, {2, 6}, {1, 6}, {0, 6}, {0, 7}, {0, 8}};
constexpr Square Corner0HomeColumn[HomeColumnLength] = {{7, 1}, {7, 2}, {7, 3}, {7, 4}, {7, 5}};
constexpr Square Corner0WinBox = {7, 6};
constexpr int StarOffset = 8; // a star cell lies 8 cells after every start cell
// Direction into the home column, drawn on the ring cell from which a corner turns off.
constexpr Arrow EntryArrow[CornerCount] = {Arrow::Up, Arrow::Right, Arrow::Down, Arrow::Left};
// Quarter turns that bring corner k's squares from corner 0's drawing to their place.
constexpr int turnsFor(int corner) { return (corner + 3) % 4; }

constexpr Square turnClockwise(Square square, int quarterTurns)
{
    for (int i = 0; i < quarterTurns; ++i)
        square = {square.column, GridSize - 1 - square.row};
    return square;
}

QPointF turnClockwise(QPointF grid, int quarterTurns)
{
    for (int i = 0; i < quarterTurns; ++i)
        grid = {GridSize - grid.y(), grid.x()};
    return grid;
}

} // namespace

Board::Board()
{
    auto place = [this](int id, Square square, int homeId, CellType type) {
        CellData &cell = m_cells[id];
        cell.id = id;
        cell.homeId = homeId;
        cell.type = type;
        cell.row = square.row;
        cell.column = square.column;
        cell.sortIndex = square.row * GridSize + square.column;
        // Stacks spread along the track: vertically on the top and bottom arms.
        cell.IsVertical = homeId % 2 == 0;
    };

    for (int ring = 0; ring < RingLength; ++ring) {
        const int segment = ring % CornerOffset;
        // Arm k holds the last eight ring cells before corner k's start cell and the first five after.
        const int arm = ((ring + CornerOffset - 5) % RingLength) / CornerOffset;
        CellType type = CellType::None;
        if (segment == 0)
            type = CellType::Door;
        else if (segment == StarOffset)
            type = CellType::Star;
        place(ring, turnClockwise(Corner0Ring[segment], turnsFor(ring / CornerOffset)), arm, type);
        m_cells[ring].isSafe = segment == 0 || segment == StarOffset;
        m_cells[ring].isColored = segment == 0;
    }
    for (int corner = 0; corner < CornerCount; ++corner) {
        const int entry = (corner * CornerOffset + TotalPosition - HomeColumnLength - 1) % RingLength;
        m_cells[entry].type = CellType::Arrow;
        m_cells[entry].arrow = EntryArrow[corner];
        for (int step = 0; step < HomeColumnLength; ++step) {
            const int id = RingLength + corner * HomeColumnLength + step;
            place(id, turnClockwise(Corner0HomeColumn[step], turnsFor(corner)), corner, CellType::None);
            m_cells[id].isColored = true;
        }
        const int winBox = RingLength + CornerCount * HomeColumnLength + corner;
        place(winBox, turnClockwise(Corner0WinBox, turnsFor(corner)), corner, CellType::WinBox);
        m_cells[winBox].isColored = true;

        auto &path = m_paths[corner];
        for (int index = 0; index < PathLength; ++index) {
            if (index < TotalPosition - HomeColumnLength)
                path[index] = qint8((corner * CornerOffset + index) % RingLength);
            else if (index < TotalPosition)
                path[index] = qint8(RingLength + corner * HomeColumnLength + index - (RingLength - 1));
            else
                path[index] = qint8(winBox);
        }
        m_indexOnPath[corner].fill(-1);
        for (int index = 0; index < PathLength; ++index) {
            m_indexOnPath[corner][path[index]] = qint8(index);
            if (m_cells[path[index]].isSafe)
                m_safeIndices[corner] |= quint64(1) << index;
        }

        for (int pawn = 0; pawn < PawnsPerSeat; ++pawn) {
            const QPointF slot(2.0 + 2.0 * (pawn % 2), 2.0 + 2.0 * (pawn / 2));
            m_homeSlots[corner][pawn] = turnClockwise(slot, turnsFor(corner));
        }
    }
    for (int from = 0; from < CornerCount; ++from) {
        for (int to = 0; to < CornerCount; ++to) {
            m_across[from][to][0] = -1;
            m_acrossSets[from][to][0] = 0;
            for (int index = 0; index < PathLength; ++index) {
                m_across[from][to][index + 1] = m_indexOnPath[to][m_paths[from][index]];
                m_acrossSets[from][to][index + 1] = quint64(1) << (m_across[from][to][index + 1] + 1);
            }
        }
    }
}

const Board &Board::classic()
{
    static const Board board;
    return board;
}

int boardAngle(PinColor color)
{
    switch (color) {
    case PinColor::red:
        return 90;
    case PinColor::green:
        return 180;
    case PinColor::yellow:
        return -90;
    case PinColor::blue:
        return 0;
    }
    return 0;
}

std::array<PinColor, CornerCount> getBoardColorOrder(PinColor color)
{
    std::array<PinColor, CornerCount> order{};
    const int first = qBound(0, int(color), CornerCount - 1);
    for (int i = 0; i < CornerCount; ++i)
        order[i] = PinColor((first + i) % CornerCount);
    return order;
}

QPointF gridToWorld(QPointF grid, qreal angleDegrees)
{
    const qreal x = (grid.x() - GridSize / 2.0) * Board::CellWorldSize;
    const qreal y = (GridSize / 2.0 - grid.y()) * Board::CellWorldSize;
    // Quarter turns are exact so that cells on the centre lines keep a coordinate of exactly 0.
    const int quarter = qRound(angleDegrees / 90.0);
    if (qAbs(angleDegrees - quarter * 90.0) < 1e-9) {
        switch (((quarter % 4) + 4) % 4) {
        case 0:
            return {x, y};
        case 1:
            return {-y, x};
        case 2:
            return {-x, -y};
        default:
            return {y, -x};
        }
    }
    const qreal radians = qDegreesToRadians(angleDegrees);
    return {x * qCos(radians) - y * qSin(radians), x * qSin(radians) + y * qCos(radians)};
}

QPointF stackedPinPosition(QPointF cell, bool isVertical, bool isSecondAdjusted, int count, int k)
{
    if (count <= 1)
        return cell;
    const qreal step = 0.43 / (count + 1);
    if (!isVertical) {
        const qreal s = cell.x() >= 0 ? 1.0 : -1.0;
        return {cell.x() + s * 0.215 - step * s * k, cell.y()};
    }
    const qreal s = cell.y() >= 0 ? 1.0 : -1.0;
    if (isSecondAdjusted)
        return {cell.x(), s * 0.215 + step * s * k};
    return {cell.x(), cell.y() + s * 0.215 - step * s * k};
}

} // namespace ludo::rules
