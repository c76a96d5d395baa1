/*
 * Keeps one pawn's state and carries out its steps, scale effects and selection offer. Setters
 * compare first and emit a signal on a real change. The walk runs on m_stepKey and scale effects
 * on m_pulseKey, so a hop can run alongside a step while a new scale effect replaces the one
 * before. An animated pawn tweens; a headless one takes the end value at once and waits out just
 * the step's delay on the scheduler. SetAsEnable opens an offer, tap uses its handler and Reset
 * withdraws it.
 */
#include "game/pieces/Pawn.h"

#include "game/pieces/Cell.h"
#include "game/pieces/Motion.h"
#include "platform/Scheduler.h"
#include "platform/Tween.h"


#include <cmath>

namespace ludo {

namespace {

QPointF lerp(QPointF a, QPointF b, double t) { return a + (b - a) * t; }

} // namespace

Pawn::Pawn(int seat, int id, QObject *parent)
    : QObject(parent), m_seat(seat), m_id(id), m_pulseKey(new QObject(this)), m_stepKey(new QObject(this))
{
    setObjectName(QStringLiteral("Pawn_%1_%2").arg(seat).arg(id));
}

QString Pawn::colorHex() const
{
    // The qualifier is needed: inside the class the member of the same name hides the free
    // function.
    return ludo::colorHex(m_color);
}

void Pawn::SetUserId(const QString &userId)
{
    if (m_userId == userId)
        return;
    m_userId = userId;
    Q_EMIT userIdChanged();
}

void Pawn::SetPosition(int position)
{
    if (m_position == position)
        return;
    m_position = position;
    Q_EMIT positionChanged();
}

void Pawn::SetCellId(int cellId)
{
    if (m_cellId == cellId)
        return;
    m_cellId = cellId;
    Q_EMIT cellIdChanged();
}

void Pawn::SetIsWin(bool isWin)
{
    if (m_isWin == isWin)
        return;
    m_isWin = isWin;
    Q_EMIT isWinChanged();
}

void Pawn::SetIsSafe(bool isSafe)
{
    if (m_isSafe == isSafe)
        return;
    m_isSafe = isSafe;
    Q_EMIT isSafeChanged();
}

void Pawn::SetSortIndexOnCell(int index)
{
    if (m_sortIndexOnCell == index)
        return;
    m_sortIndexOnCell = index;
    Q_EMIT sortChanged();
}

void Pawn::SetSortIndexOnBoard(int index)
{
    if (m_sortIndexOnBoard == index)
        return;
    m_sortIndexOnBoard = index;
    Q_EMIT sortChanged();
}

void Pawn::SetScale(double scale)
{
    if (m_restScale == scale)
        return;
    m_restScale = scale;
    Q_EMIT restScaleChanged();
}

void Pawn::setDrawOrder(int order)
{
    if (m_drawOrder == order)
        return;
    m_drawOrder = order;
    Q_EMIT drawOrderChanged();
}

void Pawn::SetActivePositionText(bool visible)
{
    if (m_showIndex == visible)
        return;
    m_showIndex = visible;
    Q_EMIT showIndexChanged();
}

void Pawn::SetPawnIocn(PinColor color)
{
    if (m_color == color)
        return;
    m_color = color;
    Q_EMIT colorChanged();
}

void Pawn::SetAsActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    Q_EMIT activeChanged();
}

void Pawn::SetIsInteractable(bool on)
{
    if (m_interactable == on)
        return;
    m_interactable = on;
    Q_EMIT offerChanged();
}

void Pawn::SetIsRaycastEnable(bool on)
{
    if (m_raycast == on)
        return;
    m_raycast = on;
    Q_EMIT offerChanged();
}

void Pawn::SetIsEnableRotation(bool on)
{
    if (m_ring == on)
        return;
    m_ring = on;
    Q_EMIT offerChanged();
}

void Pawn::setDisplayScale(double scale)
{
    if (m_displayScale == scale)
        return;
    m_displayScale = scale;
    Q_EMIT displayScaleChanged();
}

void Pawn::setWorldPosition(QPointF position)
{
    // Exact comparison: QPointF's fuzzy one costs more than the change it would save.
    if (m_worldPosition.x() == position.x() && m_worldPosition.y() == position.y())
        return;
    m_worldPosition = position;
    Q_EMIT worldPositionChanged();
}

void Pawn::setMoving(bool moving)
{
    if (m_moving == moving)
        return;
    m_moving = moving;
    Q_EMIT movingChanged();
}

void Pawn::stopPulse()
{
    if (m_animated)
        Tween::killTweensOf(m_pulseKey);
}

void Pawn::SetDefaultScale(double value, double seconds)
{
    stopPulse();
    if (!m_animated || seconds <= 0) {
        setDisplayScale(value);
        return;
    }
    // The start is captured by value because each tick rewrites m_displayScale; from 1.5 to 1, a t
    // of 0.5 gives 1.25.
    const double from = m_displayScale;
    Tween::custom(m_pulseKey, seconds, [this, from, value](double t) { setDisplayScale(from + (value - from) * t); })
        .start();
}

void Pawn::SetIsScaling(bool on)
{
    // A pawn in its yard never pulses, and its flag stays as it was.
    if (m_position == -1)
        return;
    if (m_isScaling != on) {
        m_isScaling = on;
        Q_EMIT offerChanged();
    }
    if (on) {
        stopPulse();
        if (!m_animated)
            return;
        // The pulse starts from the scale drawn now, so a pawn stacked at 0.75 swings between 0.75
        // and 1.08. Each half takes 0.3 s, a full swing 0.6 s.
        const double from = m_displayScale;
        Tween::custom(m_pulseKey, PulseHalfPeriod,
                      [this, from](double t) { setDisplayScale(from + (PulseScale - from) * t); })
            .ease(QEasingCurve::InOutSine)
            .loops(-1, Tween::LoopType::Yoyo)
            .decorative()
            .start();
        return;
    }
    // Also runs when the pawn was not pulsing, and kills any pulse before going back to the
    // resting scale in 0.1 s.
    SetDefaultScale(m_restScale, LayoutTime);
}

void Pawn::MoveTo(QPointF target, double seconds, std::function<void()> done)
{
    // Two walks on one pawn would both write its position, so the earlier tween goes first.
    if (m_animated)
        Tween::killTweensOf(m_stepKey);
    if (!m_animated || seconds <= 0) {
        setWorldPosition(target);
        if (!done)
            return;
        // With no time to wait, done runs before MoveTo returns. A headless step of 0.25 s has
        // already placed the pawn and calls done 0.25 s later.
        if (seconds <= 0)
            done();
        else
            Scheduler::Instance()->after(seconds, std::move(done), m_stepKey);
        return;
    }
    const QPointF from = m_worldPosition;
    Tween::custom(m_stepKey, seconds, [this, from, target](double t) { setWorldPosition(lerp(from, target, t)); })
        .onComplete(std::move(done))
        .start();
}

void Pawn::SetAsEnable(TapHandler onClick)
{
    // Does nothing for a pawn at home, which is therefore offered with its ring but no pulse.
    SetIsScaling(true);
    if (!m_isEnable) {
        m_isEnable = true;
        Q_EMIT offerChanged();
    }
    SetIsInteractable(true);
    SetIsRaycastEnable(true);
    SetIsEnableRotation(true);
    m_onClick = std::move(onClick);
}

void Pawn::Reset()
{
    SetIsScaling(false);
    if (m_isEnable) {
        m_isEnable = false;
        Q_EMIT offerChanged();
    }
    SetIsInteractable(false);
    SetIsRaycastEnable(false);
    SetIsEnableRotation(false);
    m_onClick = nullptr;
}

void Pawn::SetAsDefault(bool isJump)
{
    Q_UNUSED(isJump)
    SetAsActive(true);
    putHome();
}

void Pawn::SetAsHidden()
{
    SetAsActive(false);
    putHome();
}

void Pawn::putHome()
{
    SetIsInteractable(false);
    SetIsRaycastEnable(false);
    SetIsSafe(true);
    SetSortIndexOnBoard(0);
    SetSortIndexOnCell(0);
    SetPosition(-1);
    SetCellId(-1);
    // Cleared by hand: the position is already -1, so SetIsScaling(false) would return without
    // touching the flag.
    if (m_isScaling) {
        m_isScaling = false;
        Q_EMIT offerChanged();
    }
    // The pulse must end first, or its next tick would overwrite the scale of 1.
    stopPulse();
    setDisplayScale(1);
    SetScale(1);
}

void Pawn::Move(Cell *target, double seconds, bool isTweenJump, std::function<void()> onArrive)
{
    // Without a target onArrive never runs, so a caller must not wait for it.
    if (!target)
        return;
    setMoving(true);
    if (isTweenJump && m_animated && seconds > 0) {
        stopPulse();
        // The hop splits the step in two: in a step of 0.2 s it grows to 1.5 for 0.1 s and shrinks
        // to 1 for 0.1 s, whatever the resting scale is.
        const double from = m_displayScale;
        Sequence(m_pulseKey)
            .append(Tween::custom(m_pulseKey, seconds / 2,
                                  [this, from](double t) { setDisplayScale(from + (HopScale - from) * t); }))
            .append(Tween::custom(m_pulseKey, seconds / 2,
                                  [this](double t) { setDisplayScale(HopScale + (1.0 - HopScale) * t); }))
            .start();
    }
    // Cells live as long as the board that owns the pawns, so the arrival can read them directly.
    MoveTo(target->position(), seconds, [this, cellId = target->Id(), sortIndex = target->SortIndex(),
                                         onArrive = std::move(onArrive)] {
        // The step is closed before onArrive runs, so a callback that starts the next step finds
        // the new cell id set, and its own moving flag is not cleared afterwards. The path index
        // is left to the caller.
        setMoving(false);
        SetCellId(cellId);
        SetSortIndexOnBoard(sortIndex);
        if (onArrive)
            onArrive();
    });
}

void Pawn::Move(Cell *target, double seconds, std::function<void()> onArrive)
{
    if (!target)
        return;
    setMoving(true);
    MoveTo(target->position(), seconds, [this, onArrive = std::move(onArrive)] {
        setMoving(false);
        if (onArrive)
            onArrive();
    });
}

void Pawn::stopMotion()
{
    Tween::killTweensOf(m_stepKey);
    Tween::killTweensOf(m_pulseKey);
    // Headless steps wait on the scheduler with the step key as their context: a fresh key drops them.
    delete m_stepKey;
    m_stepKey = new QObject(this);
    // The dropped step's arrival no longer clears the flag, so it is cleared here; the cell id
    // stays as it was.
    setMoving(false);
}

void Pawn::tap()
{
    if (!m_isEnable || !m_interactable || !m_onClick)
        return;
    // The handler may call Reset or SetAsEnable, which replace m_onClick; the copy keeps the
    // running function alive.
    auto handler = m_onClick;
    handler(this);
}

} // namespace ludo
