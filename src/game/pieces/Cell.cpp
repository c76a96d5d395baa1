/*
 * Keeps the list of pawns standing on a square and moves and scales them so that they fit on it.
 * AddPinToTile and RemovePinToTile change the list, announce it and end in SetPinPositions, which
 * sorts the pawns and sends each to its place. RemovePin and Reset change the list without a new
 * layout. The list holds plain pointers that are not owned here, so a pawn has to be unlisted
 * before it is deleted.
 */
#include "game/pieces/Cell.h"

#include "game/pieces/Motion.h"
#include "game/pieces/Pawn.h"
#include "platform/Log.h"
#include "rules/Board.h"

#include <algorithm>

namespace ludo {

Cell::Cell(const rules::CellData &data, QObject *parent)
    : QObject(parent),
      m_id(data.id),
      m_homeId(data.homeId),
      m_sortIndex(data.sortIndex),
      m_type(data.type),
      m_arrow(data.arrow),
      m_isColored(data.isColored),
      m_isSafe(data.isSafe),
      m_isVertical(data.IsVertical),
      m_isSecondAdjusted(data.IsSecondAdjusted),
      m_grid(rules::Board::cellCentre(data))
{
    setObjectName(QStringLiteral("Cell_%1").arg(m_id));
    m_position = rules::gridToWorld(m_grid, 0);
}

// Pawns already listed do not follow the new position until the next SetPinPositions.
void Cell::setPosition(QPointF position)
{
    if (m_position == position)
        return;
    m_position = position;
    Q_EMIT positionChanged();
}

void Cell::AddPinToTile(Pawn *pawn)
{
    if (!pawn)
        return;
    // One entry per pawn: a pawn already listed (same owner and id) is taken out first.
    for (Pawn *listed : std::as_const(m_pawns)) {
        if (listed->UserId() == pawn->UserId() && listed->ID() == pawn->ID()) {
            // This changes the list the loop is walking, so the break must follow at once.
            RemovePinToTile(listed);
            break;
        }
    }
    m_pawns.append(pawn);
    pawn->SetSortIndexOnCell(int(m_pawns.size()));
    LUDO_LOG(QStringLiteral("Add Pin on cell::::%1:::%2:::Index::%3").arg(objectName(), pawn->UserId()).arg(pawn->ID()));
    Q_EMIT pawnListChanged();
    SetPinPositions();
}

void Cell::RemovePinToTile(Pawn *pawn)
{
    if (pawn) {
        LUDO_LOG(QStringLiteral("Remove Pin from cell::::%1:::%2:::Index::%3")
                     .arg(objectName(), pawn->UserId())
                     .arg(pawn->ID()));
        if (m_pawns.removeOne(pawn))
            Q_EMIT pawnListChanged();
    }
    SetPinPositions();
}

// The pawns left behind keep their place and scale until the next layout.
void Cell::RemovePin(Pawn *pawn)
{
    if (m_pawns.removeOne(pawn))
        Q_EMIT pawnListChanged();
}

void Cell::Reset()
{
    if (m_pawns.isEmpty())
        return;
    m_pawns.clear();
    Q_EMIT pawnListChanged();
}

void Cell::SetPinPositions()
{
    // Pawns of one owner stand together, in index order. Removal does not renumber: with 1, 2, 3
    // listed, taking out the first and adding another gives a second 3, and the stable sort then
    // keeps the earlier arrival in front.
    std::stable_sort(m_pawns.begin(), m_pawns.end(), [](const Pawn *a, const Pawn *b) {
        if (a->UserId() != b->UserId())
            return a->UserId() < b->UserId();
        return a->SortIndexOnCell() < b->SortIndexOnCell();
    });
    const int count = int(m_pawns.size());
    if (count == 1) {
        Pawn *pawn = m_pawns.first();
        pawn->MoveTo(m_position, Pawn::LayoutTime);
        pawn->SetDefaultScale(1, Pawn::LayoutTime);
        pawn->SetScale(1);
    } else if (count >= 2) {
        // A pawn's other coordinate comes from where it is now, so this layout does not bring it
        // onto the cell's centre line.
        const double scale = rules::stackedPinScale(count);
        for (int k = 1; k <= count; ++k) {
            Pawn *pawn = m_pawns[k - 1];
            pawn->SetDefaultScale(scale, Pawn::LayoutTime);
            pawn->SetScale(scale);
            const QPointF spread = rules::stackedPinPosition(m_position, m_isVertical, m_isSecondAdjusted, count, k);
            // The spread moves along one axis only; the pawn keeps its other coordinate.
            const QPointF target = m_isVertical ? QPointF(pawn->worldPosition().x(), spread.y())
                                                : QPointF(spread.x(), pawn->worldPosition().y());
            pawn->MoveTo(target, Pawn::LayoutTime);
        }
    }
    LUDO_LOG(QStringLiteral("Set Pin Scalling"));
}

void Cell::Blink(PinColor color)
{
    const QString hex = colorHex(color);
    if (m_trailVisible && m_trailColor == hex)
        return;
    m_trailVisible = true;
    m_trailColor = hex;
    Q_EMIT trailChanged();
}

void Cell::HideTrail()
{
    if (!m_trailVisible)
        return;
    m_trailVisible = false;
    Q_EMIT trailChanged();
}

void Cell::PlayEffect()
{
    // The effect is a one-shot the view plays on every rising edge.
    m_effectPlaying = false;
    // The flag stays true after a call, so without this drop a second call would show the view no
    // edge.
    Q_EMIT effectChanged();
    m_effectPlaying = true;
    Q_EMIT effectChanged();
}

} // namespace ludo
