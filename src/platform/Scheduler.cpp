/*
 * Keeps timed calls in a heap and frame observers in a list, and runs both against one clock.
 * Under the manual driver advance() moves the clock; under the real one a single-shot QTimer
 * (realTick) and Qt's animation timer (realFrame) bring it up to wall time, and each such pass
 * ends in rearm(), which sets the next wake-up. While m_running is set, now() reads the moment
 * being served, and rearm() leaves the timer to the end of the pass.
 */
#include "platform/Scheduler.h"

#include "platform/Tween.h"

#include <QAbstractAnimation>

#include <algorithm>
#include <cmath>

namespace ludo {

namespace {
Scheduler *g_instance = nullptr;
}

// An endless animation on Qt's animation timer whose every tick is a frame of the real driver.
class FramePulse : public QAbstractAnimation
{
public:
    explicit FramePulse(Scheduler *scheduler) : QAbstractAnimation(scheduler), m_scheduler(scheduler) {}

    int duration() const override { return -1; }

    void run()
    {
        if (state() == Running)
            return;
        // Starting an animation sets its time at once; that first call is no frame.
        m_starting = true;
        start();
        m_starting = false;
    }

protected:
    void updateCurrentTime(int) override
    {
        if (!m_starting)
            m_scheduler->realFrame();
    }

private:
    Scheduler *m_scheduler;
    bool m_starting = false;
};

Scheduler::Scheduler(Driver driver, QObject *parent) : QObject(parent), m_driver(driver)
{
    m_wall.start();
    if (m_driver == Driver::Real) {
        m_timer = new QTimer(this);
        m_timer->setSingleShot(true);
        m_timer->setTimerType(Qt::PreciseTimer);
        connect(m_timer, &QTimer::timeout, this, &Scheduler::realTick);
        m_pulse = new FramePulse(this);
    }
}

Scheduler::~Scheduler()
{
    // Tweens hold handles of this clock: stop them while it can still cancel those handles.
    Tween::killAllOn(this);
    if (m_pulse)
        m_pulse->stop();
    if (g_instance == this)
        g_instance = nullptr;
}

Scheduler *Scheduler::Instance()
{
    if (!g_instance) {
        // Nobody installed a clock (a small tool, a test that does not care): use a real one.
        static Scheduler fallback(Driver::Real);
        g_instance = &fallback;
    }
    return g_instance;
}

void Scheduler::setInstance(Scheduler *scheduler) { g_instance = scheduler; }

double Scheduler::wallNow() const { return double(m_wall.nsecsElapsed()) / 1e9; }

double Scheduler::now() const
{
    if (m_driver == Driver::Real && !m_running)
        m_now = std::max(m_now, wallNow());
    return m_now;
}

Scheduler::Handle Scheduler::schedule(double due, double period, std::function<void()> fn, QObject *context)
{
    const Handle handle = m_nextHandle++;
    Task task;
    task.due = due;
    task.period = period;
    task.fn = std::move(fn);
    task.context = context;
    task.hasContext = context != nullptr;
    m_tasks.emplace(handle, std::move(task));
    push(due, handle);
    rearm();
    return handle;
}

void Scheduler::push(double due, Handle handle)
{
    m_queue.push_back({due, m_seq++, handle});
    std::push_heap(m_queue.begin(), m_queue.end(), std::greater<>());
}

Scheduler::Handle Scheduler::after(double seconds, std::function<void()> fn, QObject *context)
{
    return schedule(now() + std::max(0.0, seconds), 0, std::move(fn), context);
}

// The floor on period keeps a zero from being taken for a one-shot task, and makes each repetition
// move forward so that runDue() can reach its target.
Scheduler::Handle Scheduler::every(double first, double period, std::function<void()> fn, QObject *context)
{
    return schedule(now() + std::max(0.0, first), std::max(period, 1e-6), std::move(fn), context);
}

Scheduler::Handle Scheduler::onFrame(std::function<void(double)> fn, QObject *context, Cadence cadence)
{
    if (m_driver == Driver::Manual)
        cadence = Cadence::Display;
    // The first observer of a cadence restarts its frame clock. Otherwise, with the last frame at
    // 2.0 and an observer added at 10.0, the first call would report more than 8 seconds.
    if (!hasObservers(cadence))
        (cadence == Cadence::Display ? m_lastFrame : m_lastDecorative) = now();
    const Handle handle = m_nextHandle++;
    m_frames.emplace(handle, Frame{std::move(fn), context, context != nullptr, cadence});
    m_frameOrder.push_back(handle);
    if (cadence == Cadence::Display && m_pulse)
        m_pulse->run();
    rearm();
    return handle;
}

bool Scheduler::hasObservers(Cadence cadence) const
{
    return std::any_of(m_frames.begin(), m_frames.end(),
                       [cadence](const auto &entry) { return entry.second.cadence == cadence; });
}

double Scheduler::nextDecorativeFrame() const
{
    return m_lastDecorative + DecorativeInterval;
}

Scheduler::Handle Scheduler::onFixedStep(std::function<void()> fn, QObject *context)
{
    return every(FixedStep, FixedStep, std::move(fn), context);
}

// Tasks and observers draw handles from one counter, so a handle is in at most one of the two
// maps. A cancelled task leaves its heap entry behind until nextDue() meets it; a cancelled
// observer leaves its place in m_frameOrder until the end of a runFrame().
void Scheduler::cancel(Handle handle)
{
    if (!handle)
        return;
    if (m_tasks.erase(handle) == 0 && m_frames.erase(handle) && !m_running) {
        stopPulseWhenIdle();
        rearm();
    }
}

bool Scheduler::isActive(Handle handle) const { return m_tasks.count(handle) || m_frames.count(handle); }

double Scheduler::nextDue()
{
    while (!m_queue.empty()) {
        const QueueEntry &top = m_queue.front();
        auto it = m_tasks.find(top.handle);
        // A cancelled task, or the stale entry of a repeating task that was pushed again.
        if (it == m_tasks.end() || it->second.due != top.due) {
            std::pop_heap(m_queue.begin(), m_queue.end(), std::greater<>());
            m_queue.pop_back();
            continue;
        }
        return top.due;
    }
    return INFINITY;
}

void Scheduler::runDue(double target)
{
    const bool wasRunning = m_running;
    m_running = true;
    while (nextDue() <= target) {
        // nextDue() has just cleared stale entries off the top, so the front entry has a task and
        // the lookup below finds it.
        const QueueEntry entry = m_queue.front();
        std::pop_heap(m_queue.begin(), m_queue.end(), std::greater<>());
        m_queue.pop_back();
        auto it = m_tasks.find(entry.handle);
        Task &task = it->second;
        if (task.hasContext && !task.context) {
            m_tasks.erase(it);
            continue;
        }
        // The clock steps through the due times, so a late pass replays what it missed: a task
        // with period 0.25 due at 1.0, run with target 1.6, is called at 1.0, 1.25 and 1.5.
        m_now = std::max(m_now, entry.due);
        if (task.period > 0) {
            task.due = entry.due + task.period;
            push(task.due, entry.handle);
            auto fn = task.fn; // the task may cancel itself while it runs
            fn();
        } else {
            auto fn = std::move(task.fn);
            m_tasks.erase(it);
            fn();
        }
    }
    m_now = std::max(m_now, target);
    m_running = wasRunning;
}

void Scheduler::runFrame(double t, bool decorative)
{
    const bool wasRunning = m_running;
    m_running = true;
    const double dt = std::max(0.0, t - m_lastFrame);
    const double decorativeDt = std::max(0.0, t - m_lastDecorative);
    // A copy, because a callback may add or cancel observers. One added now waits for a later
    // frame; one cancelled now is skipped by the lookup.
    const std::vector<Handle> order = m_frameOrder;
    for (Handle handle : order) {
        auto it = m_frames.find(handle);
        if (it == m_frames.end())
            continue;
        if (it->second.hasContext && !it->second.context) {
            m_frames.erase(it);
            continue;
        }
        const bool isDecorative = it->second.cadence == Cadence::Decorative;
        if (isDecorative && !decorative)
            continue;
        auto fn = it->second.fn;
        fn(isDecorative ? decorativeDt : dt);
    }
    std::erase_if(m_frameOrder, [this](Handle h) { return !m_frames.count(h); });
    m_lastFrame = t;
    if (decorative)
        m_lastDecorative = t;
    m_running = wasRunning;
}

void Scheduler::advance(double seconds)
{
    Q_ASSERT(m_driver == Driver::Manual);
    const double target = m_now + std::max(0.0, seconds);
    for (;;) {
        const double due = nextDue();
        if (m_frames.empty()) {
            if (due > target)
                break;
            runDue(due);
            continue;
        }
        // m_lastFrame carries the frame grid from one advance() to the next. With an observer
        // added at 0, advance(0.04) gives frames at about 0.0167 and 0.0333, and the next one
        // comes at 0.05.
        const double frame = m_lastFrame + FrameInterval;
        const double next = std::min(due, frame);
        if (next > target)
            break;
        runDue(next);
        if (!m_frames.empty() && next >= frame) {
            runFrame(next, true);
        } else if (m_frames.empty()) {
            m_lastFrame = next;
        }
    }
    m_now = target;
}

// Only tasks count as pending. With nothing but frame observers it returns true at once, while a
// repeating task that nobody cancels uses up maxSeconds and gives false.
bool Scheduler::runUntilIdle(double maxSeconds)
{
    const double limit = m_now + maxSeconds;
    for (;;) {
        const double due = nextDue();
        if (due == INFINITY)
            return true;
        if (due > limit) {
            advance(limit - m_now);
            return false;
        }
        advance(due - m_now);
    }
}

namespace {
// A decorative frame falls on the display frame nearest its time, so the two never beat.
constexpr double DecorativeSlack = Scheduler::FrameInterval / 2;
} // namespace

void Scheduler::realTick()
{
    const double t = wallNow();
    runDue(t);
    // With nothing at display rate the timer brings the decorative frames.
    if (!hasObservers(Cadence::Display) && hasObservers(Cadence::Decorative) &&
        t >= nextDecorativeFrame() - DecorativeSlack)
        runFrame(t, true);
    rearm();
}

void Scheduler::realFrame()
{
    // A callback that runs its own event loop can let the animation timer in here, in the middle
    // of a pass.
    if (m_running)
        return;
    const double t = wallNow();
    // Work due by now runs before the frame, as the manual driver runs it.
    runDue(t);
    // Decorative frames are 0.05 apart and the slack is about 0.0083, so a 60 Hz display serves
    // them on each third frame: after one at 0, the frame at 0.0333 comes before 0.0417 and is
    // passed over, the one at 0.05 is taken.
    if (!m_frames.empty())
        runFrame(t, t >= nextDecorativeFrame() - DecorativeSlack);
    stopPulseWhenIdle();
    rearm();
}

void Scheduler::stopPulseWhenIdle()
{
    // Nothing at display rate: no display frames until the next such observer.
    if (m_pulse && !hasObservers(Cadence::Display))
        m_pulse->stop();
}

void Scheduler::rearm()
{
    if (m_driver != Driver::Real || m_running)
        return;
    double wake = nextDue();
    if (!hasObservers(Cadence::Display) && hasObservers(Cadence::Decorative))
        wake = std::min(wake, nextDecorativeFrame());
    if (wake == INFINITY) {
        m_timer->stop(); // nothing due, nothing animating: sleep
        return;
    }
    // Rounded up so that the delay is not shorter than the wait: 12.3 ms becomes 13. The cap of
    // one day, 86,400,000 ms, keeps the value within int; a longer wait wakes up then and is armed
    // again.
    const int ms = int(std::ceil(std::clamp(wake - wallNow(), 0.0, 86400.0) * 1000.0));
    m_timer->start(ms);
}

} // namespace ludo
