/*
 * Counts a phase in whole milliseconds and reports its progress, its warning and its end. start
 * registers two scheduler callbacks: the fixed step advances the time and decides the warning and
 * the end, while the frame callback only publishes the progress. stopClocks releases both, whether
 * the phase is stopped, runs out or is destroyed with the object.
 */
#include "game/table/TurnTimerController.h"

#include <cmath>

namespace ludo {

namespace {
constexpr qint64 StepMs = qint64(Scheduler::FixedStep * 1000 + 0.5);
}

TurnTimerController::TurnTimerController(QObject *parent) : QObject(parent) {}

TurnTimerController::~TurnTimerController()
{
    // Only the clocks are released; stop() would also emit signals during destruction.
    stopClocks();
}

int TurnTimerController::warningSecond(double total)
{
    // std::rint rounds half to even in the default rounding mode.
    return int(std::rint(total * 75.0 / 100.0));
}

void TurnTimerController::start(double total, double remaining)
{
    // Releases the old handles before they are overwritten and clears the warned flag, so the new
    // phase can warn again.
    stop();
    m_totalMs = qMax<qint64>(0, std::llround(total * 1000));
    // A 15 s phase with 10 s left starts at 5000 ms. Out-of-range values are clamped, and with
    // nothing left the phase ends on the first step, not inside start.
    m_elapsedMs = qBound<qint64>(0, m_totalMs - std::llround(remaining * 1000), m_totalMs);
    m_running = true;
    m_step = Scheduler::Instance()->onFixedStep([this] { step(); }, this);
    // The ring is drawn at the decorative cadence; the warning and the end keep the fixed step.
    m_draw = Scheduler::Instance()->onFrame([this](double) { showProgress(); }, this, Scheduler::Cadence::Decorative);
    showProgress();
    Q_EMIT runningChanged();
}

void TurnTimerController::stop()
{
    stopClocks();
    if (m_warned) {
        m_warned = false;
        Q_EMIT warnedChanged();
    }
    setProgress(0);
    if (m_running) {
        m_running = false;
        Q_EMIT runningChanged();
    }
}

void TurnTimerController::stopClocks()
{
    if (!Scheduler::Instance())
        return;
    Scheduler::Instance()->cancel(m_step);
    Scheduler::Instance()->cancel(m_draw);
    m_step = m_draw = 0;
}

void TurnTimerController::showProgress()
{
    // A phase of zero length shows a full ring instead of dividing by zero.
    setProgress(m_totalMs > 0 ? qMin(1.0, double(m_elapsedMs) / double(m_totalMs)) : 1.0);
}

void TurnTimerController::step()
{
    m_elapsedMs += StepMs;
    const double elapsedSeconds = double(m_elapsedMs) / 1000.0;
    // Elapsed time is rounded too, so a 10 s phase, whose warning second is 8, warns from 7.5 s
    // on.
    if (!m_warned && std::rint(elapsedSeconds) >= warningSecond(total())) {
        m_warned = true;
        Q_EMIT warnedChanged();
        Q_EMIT warning();
    }
    if (m_elapsedMs >= m_totalMs) {
        stopClocks();
        showProgress();
        m_running = false;
        Q_EMIT runningChanged();
        // Emitted last, when the clocks are released and running is false, so a handler may start
        // the next phase directly.
        Q_EMIT timeOut();
    }
}

void TurnTimerController::setProgress(double progress)
{
    // qFuzzyCompare is unreliable when a value is 0, hence the shift by 1.
    if (qFuzzyCompare(1 + m_progress, 1 + progress))
        return;
    m_progress = progress;
    Q_EMIT progressChanged();
}

} // namespace ludo
