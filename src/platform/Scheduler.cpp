#include "platform/Scheduler.h"

#include "platform/Tween.h"

#include <algorithm>
#include <cmath>

namespace ludo {

namespace {
Scheduler *g_instance = nullptr;
}

Scheduler::Scheduler(Driver driver, QObject *parent) : QObject(parent), m_driver(driver)
{
    m_wall.start();
    if (m_driver == Driver::Real) {
        m_timer = new QTimer(this);
        m_timer->setSingleShot(true);
        m_timer->setTimerType(Qt::PreciseTimer);
        connect(m_timer, &QTimer::timeout, this, &Scheduler::realTick);
    }
}

Scheduler::~Scheduler()
{
    // Tweens hold handles of this clock: stop them while it can still cancel those handles.
    Tween::killAllOn(this);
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

Scheduler::Handle Scheduler::every(double first, double period, std::function<void()> fn, QObject *context)
{
    return schedule(now() + std::max(0.0, first), std::max(period, 1e-6), std::move(fn), context);
}

Scheduler::Handle Scheduler::onFrame(std::function<void(double)> fn, QObject *context)
{
    if (m_frames.empty())
        m_lastFrame = now();
    const Handle handle = m_nextHandle++;
    m_frames.emplace(handle, Frame{std::move(fn), context, context != nullptr});
    m_frameOrder.push_back(handle);
    rearm();
    return handle;
}

Scheduler::Handle Scheduler::onFixedStep(std::function<void()> fn, QObject *context)
{
    return every(FixedStep, FixedStep, std::move(fn), context);
}

void Scheduler::cancel(Handle handle)
{
    if (!handle)
        return;
    if (m_tasks.erase(handle) == 0)
        m_frames.erase(handle);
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
        const QueueEntry entry = m_queue.front();
        std::pop_heap(m_queue.begin(), m_queue.end(), std::greater<>());
        m_queue.pop_back();
        auto it = m_tasks.find(entry.handle);
        Task &task = it->second;
        if (task.hasContext && !task.context) {
            m_tasks.erase(it);
            continue;
        }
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

void Scheduler::runFrame(double dt)
{
    const bool wasRunning = m_running;
    m_running = true;
    const std::vector<Handle> order = m_frameOrder;
    for (Handle handle : order) {
        auto it = m_frames.find(handle);
        if (it == m_frames.end())
            continue;
        if (it->second.hasContext && !it->second.context) {
            m_frames.erase(it);
            continue;
        }
        auto fn = it->second.fn;
        fn(dt);
    }
    std::erase_if(m_frameOrder, [this](Handle h) { return !m_frames.count(h); });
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
        const double frame = m_lastFrame + FrameInterval;
        const double next = std::min(due, frame);
        if (next > target)
            break;
        runDue(next);
        if (!m_frames.empty() && next >= frame) {
            runFrame(next - m_lastFrame);
            m_lastFrame = next;
        } else if (m_frames.empty()) {
            m_lastFrame = next;
        }
    }
    m_now = target;
}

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

void Scheduler::realTick()
{
    const double t = wallNow();
    runDue(t);
    if (!m_frames.empty()) {
        runFrame(std::max(0.0, t - m_lastFrame));
        m_lastFrame = t;
    }
    rearm();
}

void Scheduler::rearm()
{
    if (m_driver != Driver::Real || m_running)
        return;
    const double due = nextDue();
    double wait;
    if (!m_frames.empty())
        wait = std::min(FrameInterval, due - wallNow());
    else if (due != INFINITY)
        wait = due - wallNow();
    else {
        m_timer->stop(); // nothing due, nothing animating: sleep
        return;
    }
    const int ms = int(std::ceil(std::clamp(wait, 0.0, 86400.0) * 1000.0));
    m_timer->start(ms);
}

} // namespace ludo
