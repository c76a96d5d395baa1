/*
 * Turns the rules' board data into values a QML view can read. The constructor builds the list of
 * cell maps and the picture's corner colours once, and their getters hand them out unchanged. The
 * other methods work from the rules on each call and touch no member, which is why the constructor
 * can already call cornerUnder and colorName. Yard positions come from a corner's pawn slots, so
 * they follow the board data. A point asked for with an out-of-range cell, corner or pawn comes
 * back as (-1, -1).
 */
#include "game_ui/BoardGeometry.h"

#include "rules/Board.h"

#include <QColor>
#include <QVariantMap>

namespace ludo::game_ui {

using rules::Board;

BoardGeometry::BoardGeometry(QObject *parent) : QObject(parent)
{
    for (const rules::CellData &cell : Board::classic().cells()) {
        m_cells.append(QVariantMap{
            {QStringLiteral("id"), cell.id},
            {QStringLiteral("row"), cell.row},
            {QStringLiteral("column"), cell.column},
            {QStringLiteral("homeId"), cell.homeId},
            {QStringLiteral("type"), int(cell.type)},
            {QStringLiteral("arrow"), int(cell.arrow)},
            {QStringLiteral("isSafe"), cell.isSafe},
            {QStringLiteral("isColored"), cell.isColored},
        });
    }
    // Each colour's board angle must bring that colour's painted corner under corner 0, the local
    // player's; deriving the art from the angles keeps the two in step.
    for (int corner = 0; corner < rules::CornerCount; ++corner) {
        // Entry i must be the colour of picture corner i. This holds only while exactly one colour
        // matches each corner: a missing match would shift the later entries down, a second one
        // would push them up.
        for (int color = 0; color < rules::CornerCount; ++color) {
            if (cornerUnder(corner, rules::boardAngle(PinColor(color))) == 0)
                m_pictureColors.append(colorName(color));
        }
    }
    Q_ASSERT(m_pictureColors.size() == rules::CornerCount);
}

int BoardGeometry::gridSize() const
{
    return rules::GridSize;
}

qreal BoardGeometry::cellWorldSize() const
{
    return Board::CellWorldSize;
}

int BoardGeometry::cellCount() const
{
    return Board::CellCount;
}

QPointF BoardGeometry::cellCentre(int cellId) const
{
    if (cellId < 0 || cellId >= Board::CellCount)
        return {-1, -1};
    return Board::cellCentre(Board::classic().cell(cellId));
}

QPointF BoardGeometry::homeSlot(int corner, int pawnId) const
{
    if (corner < 0 || corner >= rules::CornerCount || pawnId < 0 || pawnId >= rules::PawnsPerSeat)
        return {-1, -1};
    return Board::classic().homeSlot(corner, pawnId);
}

namespace {

// Each arm of the cross is 3 squares wide, which leaves (15 - 3) / 2 = 6 squares on either side.
constexpr int YardSize = (rules::GridSize - 3) / 2;

// The mean of the corner's pawn slots stands for the yard, so there is no second table to keep in
// step with the slots.
QPointF yardCentre(int corner)
{
    QPointF sum;
    for (int pawn = 0; pawn < rules::PawnsPerSeat; ++pawn)
        sum += Board::classic().homeSlot(corner, pawn);
    return sum / rules::PawnsPerSeat;
}

} // namespace

QPointF BoardGeometry::yardOrigin(int corner) const
{
    if (corner < 0 || corner >= rules::CornerCount)
        return {-1, -1};
    // Only the side of the middle line at 7.5 counts: a centre at (12, 3) gives x = 15 - 6 = 9 and
    // y = 0.
    const QPointF centre = yardCentre(corner);
    const qreal far = rules::GridSize - YardSize;
    return {centre.x() < rules::GridSize / 2.0 ? 0 : far, centre.y() < rules::GridSize / 2.0 ? 0 : far};
}

int BoardGeometry::centreTurns(int corner) const
{
    for (const rules::CellData &cell : Board::classic().cells()) {
        if (cell.type != CellType::WinBox || cell.homeId != corner)
            continue;
        QPointF p(6.5, 7.5); // the left arm's win box square
        const QPointF target = Board::cellCentre(cell);
        for (int turns = 0; turns < 4; ++turns) {
            if (qAbs(p.x() - target.x()) < 1e-6 && qAbs(p.y() - target.y()) < 1e-6)
                return turns;
            // A clockwise quarter turn about the board's middle, with y pointing down: (6.5, 7.5)
            // goes to (7.5, 6.5), then (8.5, 7.5), then (7.5, 8.5), for 0 to 3 turns.
            p = QPointF(rules::GridSize - p.y(), p.x());
        }
    }
    // Reached when the corner has no win box on one of those four points; callers cannot tell this
    // from "no turn needed".
    return 0;
}

int BoardGeometry::cornerUnder(int pictureCorner, qreal angleDegrees) const
{
    if (pictureCorner < 0 || pictureCorner >= rules::CornerCount)
        return -1;
    // Both centres go through gridToWorld, this one turned and the candidates at angle 0, so they
    // are compared in the same coordinates. The tolerance absorbs rounding in the rotation.
    const QPointF turned = rules::gridToWorld(yardCentre(pictureCorner), angleDegrees);
    for (int corner = 0; corner < rules::CornerCount; ++corner) {
        const QPointF d = rules::gridToWorld(yardCentre(corner), 0) - turned;
        if (qAbs(d.x()) < 1e-6 && qAbs(d.y()) < 1e-6)
            return corner;
    }
    return -1;
}

QVariantList BoardGeometry::colorOrder(int pinColor) const
{
    QVariantList order;
    // An out-of-range colour is clamped, not refused: -1 counts as 0 and 7 as 3.
    for (PinColor color : rules::getBoardColorOrder(PinColor(qBound(0, pinColor, 3))))
        order.append(int(color));
    return order;
}

QString BoardGeometry::colorName(int pinColor) const
{
    if (pinColor < 0 || pinColor > 3)
        return QStringLiteral("transparent");
    return QColor::fromRgba(colorOf(PinColor(pinColor))).name();
}

} // namespace ludo::game_ui
