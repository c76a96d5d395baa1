/*
 * Counts an online turn's phase on the scheduler's fixed step, giving the warning and then the
 * time-out. OnStartActionTime replaces a running phase, and m_step serves as both the step's
 * handle and the running state.
 */
#include "game/table/ActionTimeController.h"

#include "platform/Scheduler.h"

#include <cmath>
#include <utility>

namespace ludo {

ActionTimeController::ActionTimeController(QObject *parent) : QObject(parent) {}

ActionTimeController::~ActionTimeController() { Stop(); }

int ActionTimeController::warningSecond(double total)
{
    // For 10 seconds 7.5 becomes 8; for 30 seconds 22.5 becomes 22.
    return int(std::nearbyint(total * 75.0 / 100.0)); // the default rounding mode: half to even
}

void ActionTimeController::OnStartActionTime(Action onWarning, Action onTimeOut, double actionTime,
                                             double remainingTime)
{
    Stop();
    m_onWarning = std::move(onWarning);
    m_onTimeOut = std::move(onTimeOut);
    m_total = actionTime;
    // With 15 seconds in total and 5 left, the ring starts at 10; the bounds keep odd input within
    // the phase.
    m_elapsed = qBound(0.0, actionTime - remainingTime, qMax(actionTime, 0.0));
    m_warned = false;
    m_step = Scheduler::Instance()->onFixedStep([this] { step(); }, this);
    Q_EMIT fillChanged();
    Q_EMIT runningChanged();
}

void ActionTimeController::Stop()
{
    if (!m_step)
        return;
    if (Scheduler *clock = Scheduler::Instance())
        clock->cancel(m_step);
    m_step = 0;
    Q_EMIT runningChanged();
}

double ActionTimeController::fill() const { return m_total > 0 ? qMin(1.0, m_elapsed / m_total) : 1.0; }

void ActionTimeController::step()
{
    m_elapsed += Scheduler::FixedStep;
    Q_EMIT fillChanged();
    if (!m_warned && int(std::nearbyint(m_elapsed)) >= warningSecond(m_total)) {
        m_warned = true;
        if (m_onWarning)
            m_onWarning();
    }
    // The warning's action may have started another phase.
    if (m_step && m_elapsed >= m_total - 1e-9) {
        // Stopping and emptying m_onTimeOut come before the call, so the action can start a new
        // phase without it being undone here.
        Stop();
        if (Action timeOut = std::exchange(m_onTimeOut, {}))
            timeOut();
    }
}

} // namespace ludo
