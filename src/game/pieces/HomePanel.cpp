/*
 * Holds one corner's path and yard slots together with the display state that the view binds to.
 * Setters signal only on a real change, which also keeps the blink cheap. The blink is a repeating
 * tween that writes the background opacity until StopBlink ends it. The path cells are only
 * referenced, not owned.
 */
#include "game/pieces/HomePanel.h"

#include <cmath>

#include "game/pieces/Cell.h"
#include "game/pieces/Motion.h"
#include "platform/Log.h"
#include "platform/Tween.h"

namespace ludo {

// The slots start as a copy of the grid positions and are in world units only after
// setSlotPositions. The blink key is an object of its own, so killing the blink's tweens does not
// touch tweens keyed on the panel.
HomePanel::HomePanel(int id, QList<Cell *> path, QList<QPointF> slotGrid, QObject *parent)
    : QObject(parent), m_id(id), m_path(std::move(path)), m_slotGrid(std::move(slotGrid)),
      m_slots(m_slotGrid), m_blinkKey(new QObject(this))
{
    setObjectName(QStringLiteral("HomePanel_%1").arg(id));
}

QString HomePanel::colorHex() const { return ludo::colorHex(m_color); }

QVariantList HomePanel::slotPositions() const
{
    QVariantList list;
    for (const QPointF &p : m_slots)
        list.append(p);
    return list;
}

QVariantList HomePanel::slotGridPositions() const
{
    QVariantList list;
    for (const QPointF &p : m_slotGrid)
        list.append(p);
    return list;
}

QList<Cell *> HomePanel::GetPath() const
{
    if (m_path.isEmpty()) {
        LUDO_LOG(QStringLiteral("Path is empty need to assign!"));
        return {};
    }
    return m_path;
}

Cell *HomePanel::cellAt(int index) const
{
    return index >= 0 && index < m_path.size() ? m_path[index] : nullptr;
}

// On false `out` is left untouched; it may be null when the caller only asks whether the slot
// exists.
bool HomePanel::GetPawnPosition(int pawnIndex, QPointF *out) const
{
    if (m_slots.isEmpty()) {
        LUDO_LOG(QStringLiteral("Pawn Position is empty need to assign!"));
        return false;
    }
    if (pawnIndex < 0 || pawnIndex >= m_slots.size())
        return false;
    if (out)
        *out = m_slots[pawnIndex];
    return true;
}

// A missing slot gives (0, 0), which is also the board centre; use GetPawnPosition where the
// difference matters.
QPointF HomePanel::slotPosition(int pawnIndex) const
{
    QPointF p;
    GetPawnPosition(pawnIndex, &p);
    return p;
}

void HomePanel::setSlotPositions(QList<QPointF> world)
{
    if (m_slots == world)
        return;
    m_slots = std::move(world);
    Q_EMIT slotsChanged();
}

// Cells are shared between paths, so this also unlists other corners' pawns from the common
// squares. No pawn is moved.
void HomePanel::ResetPath()
{
    for (Cell *cell : std::as_const(m_path))
        cell->Reset();
}

void HomePanel::SetColor(PinColor color)
{
    if (m_color == color)
        return;
    m_color = color;
    Q_EMIT colorChanged();
}

void HomePanel::setPlayerName(const QString &name)
{
    if (m_playerName == name)
        return;
    m_playerName = name;
    Q_EMIT playerNameChanged();
}

void HomePanel::setNameRotation(double degrees)
{
    if (m_nameRotation == degrees)
        return;
    m_nameRotation = degrees;
    Q_EMIT nameRotationChanged();
}

void HomePanel::setBackgroundOpacity(double opacity)
{
    if (m_backgroundOpacity == opacity)
        return;
    m_backgroundOpacity = opacity;
    Q_EMIT backgroundOpacityChanged();
}

void HomePanel::StartBlink()
{
    if (m_animated)
        Tween::killTweensOf(m_blinkKey);
    if (!m_blinking) {
        m_blinking = true;
        Q_EMIT blinkingChanged();
    }
    // Without animation the background simply stays at this opacity until StopBlink.
    setBackgroundOpacity(BlinkFrom);
    if (!m_animated)
        return;
    // At t = 0.51 the opacity 0.245 rounds to 4/16 = 0.25, the same as at t = 0.5, so the setter
    // sends no signal and nothing is repainted.
    Tween::custom(m_blinkKey, BlinkPeriod, [this](double t) {
        setBackgroundOpacity(std::round(BlinkFrom * (1.0 - t) * BlinkSteps) / BlinkSteps);
    })
        .loops(-1)
        .decorative()
        .start();
}

void HomePanel::StopBlink()
{
    // The tween goes first; a later tick would light the background again after it is set to 0.
    if (m_animated)
        Tween::killTweensOf(m_blinkKey);
    setBackgroundOpacity(0);
    if (m_blinking) {
        m_blinking = false;
        Q_EMIT blinkingChanged();
    }
}

// Rank 0 hides the panel, as HideWinner does. Both fields change before the one signal, because
// crown and rank text are read from them together.
void HomePanel::SetWinner(int rank)
{
    const bool visible = rank != 0;
    if (m_winnerVisible == visible && m_rank == rank)
        return;
    m_winnerVisible = visible;
    m_rank = rank;
    Q_EMIT winnerChanged();
}

QString HomePanel::rankText() const
{
    switch (m_rank) {
    case 0:
        return {};
    case 1:
        return tr("1st");
    case 2:
        return tr("2nd");
    case 3:
        return tr("3rd");
    default:
        return tr("%1th").arg(m_rank);
    }
}

void HomePanel::HideWinner()
{
    if (!m_winnerVisible && m_rank == 0)
        return;
    m_winnerVisible = false;
    m_rank = 0;
    Q_EMIT winnerChanged();
}

} // namespace ludo
