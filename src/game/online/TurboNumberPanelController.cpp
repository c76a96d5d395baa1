/*
 * Keeps the local player's turbo numbers, which of them is current, and the moves left. The
 * TurboNumber objects are created once and then updated in place, so the pointers handed out by
 * numbers() stay valid while the controller lives. Changes of the current entry go through
 * setCurrent(), which keeps m_current and the entries' own flags in step.
 */
#include "game/online/TurboNumberPanelController.h"

namespace ludo {

void TurboNumber::set(int number, bool active, bool skip)
{
    if (m_number == number && m_active == active && m_skip == skip)
        return;
    m_number = number;
    m_active = active;
    m_skip = skip;
    Q_EMIT changed();
}

void TurboNumber::setCurrent(bool current)
{
    if (m_current == current)
        return;
    m_current = current;
    Q_EMIT changed();
}

TurboNumberPanelController::TurboNumberPanelController(QObject *parent) : QObject(parent)
{
    for (int i = 0; i < Count; ++i)
        m_numbers.append(new TurboNumber(i, this));
}

void TurboNumberPanelController::setVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    Q_EMIT visibleChanged();
}

QList<QObject *> TurboNumberPanelController::numbers() const
{
    return {m_numbers.begin(), m_numbers.end()};
}

TurboNumber *TurboNumberPanelController::numberAt(int index) const
{
    return index >= 0 && index < Count ? m_numbers[index] : nullptr;
}

void TurboNumberPanelController::applyNumberList(const DiceNumbersDataModel &data)
{
    if (data.UserId != m_localUserId)
        return;
    for (const DNumbers &entry : data.Numbers) {
        if (TurboNumber *number = numberAt(entry.Index))
            number->set(entry.Number, entry.IsActive, entry.IsSkip);
    }
}

void TurboNumberPanelController::applyTurboTurn(const TurboTurnDataModel &data)
{
    // The extra turn is reported for any seat, before the user id is looked at.
    if (data.Index < 0) {
        setCurrent(-1);
        Q_EMIT extraTurn(data.Pos);
        return;
    }
    // Another player's turn or an index outside the list gives -1, so the old entry stops
    // blinking.
    setCurrent(data.UserId == m_localUserId && numberAt(data.Index) ? data.Index : -1);
}

void TurboNumberPanelController::applyMoveLeft(const MoveLeftDataModel &data)
{
    const int value = qMax(0, data.MoveLeft);
    if (m_moveLeft == value)
        return;
    m_moveLeft = value;
    Q_EMIT moveLeftChanged();
}

void TurboNumberPanelController::applySkippedNumbers(const QList<int> &indices)
{
    for (const int index : indices) {
        if (TurboNumber *number = numberAt(index)) {
            // The number itself is kept; only its state turns to skipped.
            number->set(number->number(), false, true);
            if (index == m_current)
                setCurrent(-1);
        }
    }
}

void TurboNumberPanelController::markCurrentSpent()
{
    // Spent means neither active nor skipped. With no current entry, numberAt(-1) is null and
    // nothing changes.
    if (TurboNumber *number = numberAt(m_current))
        number->set(number->number(), false, false);
    setCurrent(-1);
}

void TurboNumberPanelController::setCurrent(int index)
{
    if (m_current == index)
        return;
    // The old flag is cleared before the new one is set, so two entries are never current at once;
    // -1 finds no entry and just clears.
    if (TurboNumber *old = numberAt(m_current))
        old->setCurrent(false);
    m_current = index;
    if (TurboNumber *now = numberAt(m_current))
        now->setCurrent(true);
    Q_EMIT currentChanged();
}

} // namespace ludo
