/*
 * Animates properties and custom values on the Scheduler's clock, and chains tweens into
 * sequences. Starting a tween schedules begin() after its delay; each loop then uses a frame
 * observer for the values in between and a timed call for its end, until finish() takes the tween
 * off the scheduler. A sequence walks its steps in runStep(), where the end of one step starts the
 * next. Both kinds keep themselves alive through holder while they run, and enter a shared
 * registry of weak references that finds them by target or by clock.
 */
#include "platform/Tween.h"

#include <QHash>
#include <QMetaProperty>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ludo {

// Anything a target can have running on it: tweens and sequences register themselves here so
// they can be killed by target.
class Animated
{
public:
    virtual ~Animated() = default;
    virtual void stop(bool complete) = 0;
    virtual Scheduler *clock() const = 0;
};

namespace {

// Keyed by the target's address, or by null for animations without a target. The entries are weak,
// so they keep nothing alive and may have expired when met.
QMultiHash<QObject *, std::weak_ptr<Animated>> &registry()
{
    // Never destroyed: a clock that outlives static destruction (the fallback clock) still
    // reaches it from its destructor.
    static auto *r = new QMultiHash<QObject *, std::weak_ptr<Animated>>();
    return *r;
}

void unregister(QObject *target, const Animated *a)
{
    auto &r = registry();
    for (auto it = r.find(target); it != r.end() && it.key() == target;) {
        auto locked = it->lock();
        if (!locked || locked.get() == a)
            it = r.erase(it);
        else
            ++it;
    }
}

// The type of the end value picks the arithmetic; types not listed are treated as double. Int
// rounds to nearest, halves away from zero: from 0 to 10 at t = 0.25 is 2.5 and gives 3. A curve
// that overshoots passes t outside 0 to 1, which extrapolates.
QVariant interpolate(const QVariant &a, const QVariant &b, double t)
{
    switch (b.metaType().id()) {
    case QMetaType::Int:
        return int(std::lround(a.toDouble() + (b.toDouble() - a.toDouble()) * t));
    case QMetaType::QPointF: {
        const QPointF p = a.toPointF(), q = b.toPointF();
        return p + (q - p) * t;
    }
    case QMetaType::QSizeF: {
        const QSizeF p = a.toSizeF(), q = b.toSizeF();
        return p + (q - p) * t;
    }
    case QMetaType::QRectF: {
        const QRectF p = a.toRectF(), q = b.toRectF();
        return QRectF(p.x() + (q.x() - p.x()) * t, p.y() + (q.y() - p.y()) * t,
                      p.width() + (q.width() - p.width()) * t, p.height() + (q.height() - p.height()) * t);
    }
    default:
        return a.toDouble() + (b.toDouble() - a.toDouble()) * t;
    }
}

} // namespace

class TweenState : public Animated, public std::enable_shared_from_this<TweenState>
{
public:
    QPointer<QObject> target;
    QObject *key = nullptr; // the target's address, kept for the registry after it dies
    // Tells a target that has died from none given: both leave the pointer null, but only the
    // first ends the tween.
    bool hasTarget = false;
    QByteArray property;
    QVariant fromValue, toValue;
    bool hasFrom = false;
    std::function<void(double eased, double linear)> step; // custom tweens and hops
    double duration = 0;
    double delay = 0;
    QEasingCurve curve{QEasingCurve::Linear};
    int loops = 1;
    Tween::LoopType loopType = Tween::LoopType::Restart;
    Scheduler::Cadence cadence = Scheduler::Cadence::Display;
    std::function<void()> onStart, onComplete;
    std::function<void()> onFinishedInternal; // sequences

    Scheduler *scheduler = nullptr;
    Scheduler::Handle timer = 0, frame = 0;
    double loopStart = 0;
    int loopsDone = 0;
    bool started = false, running = false, finished = false;

    void begin()
    {
        timer = 0;
        if (hasTarget && !target) {
            finish(false);
            return;
        }
        running = true;
        // Read here and not in to(), so that a delayed tween departs from the value the property
        // has once the delay is over.
        if (!property.isEmpty() && !hasFrom)
            fromValue = target->property(property.constData());
        if (onStart)
            onStart();
        startLoop();
    }

    void startLoop()
    {
        // Inside a task now() is the due time, so loops join without gaps: with duration 0.3, a
        // loop begun at 1.0 is followed by one from 1.3, however late the pass runs.
        loopStart = scheduler->now();
        if (duration <= 0) {
            endLoop();
            return;
        }
        apply(0);
        std::weak_ptr<TweenState> weak = shared_from_this();
        if (!frame)
            frame = scheduler->onFrame(
                [weak](double) {
                    if (auto self = weak.lock())
                        self->onFrame();
                },
                nullptr, cadence);
        timer = scheduler->after(duration, [weak] {
            if (auto self = weak.lock()) {
                self->timer = 0;
                self->endLoop();
            }
        });
    }

    void onFrame()
    {
        if (hasTarget && !target) {
            finish(false);
            return;
        }
        apply(std::clamp((scheduler->now() - loopStart) / duration, 0.0, 1.0));
    }

    bool backwards() const { return loopType == Tween::LoopType::Yoyo && (loopsDone % 2) == 1; }

    // Progress is reversed before easing, so a backward loop retraces the forward path: at linear
    // 0.25 it uses p = 0.75, and it ends at p = 0, the start value.
    void apply(double linear)
    {
        if (hasTarget && !target)
            return;
        const double p = backwards() ? 1.0 - linear : linear;
        const double eased = curve.valueForProgress(p);
        if (step)
            step(eased, p);
        else
            target->setProperty(property.constData(), interpolate(fromValue, toValue, eased));
    }

    void endLoop()
    {
        // The final value is applied before loopsDone changes, because backwards() reads its
        // parity: counted first, the forward loop of a yoyo would end with a jump back to its
        // start.
        apply(1.0);
        ++loopsDone;
        if (loops < 0 || loopsDone < loops) {
            startLoop();
            return;
        }
        finish(true);
    }

    void finish(bool complete)
    {
        if (finished)
            return;
        finished = true;
        running = false;
        if (scheduler) {
            scheduler->cancel(timer);
            scheduler->cancel(frame);
        }
        timer = frame = 0;
        // Resetting holder may drop the last owner, so keep holds the object to the end of the
        // method. The callbacks come last, when the tween is off the scheduler and the registry,
        // so they may start another tween on the same target.
        auto keep = shared_from_this();
        holder.reset();
        unregister(key, this);
        if (complete && onComplete)
            onComplete();
        if (complete && onFinishedInternal)
            onFinishedInternal();
    }

    Scheduler *clock() const override { return scheduler; }

    void stop(bool complete) override
    {
        if (finished)
            return;
        if (complete) {
            // begin() has not run yet, so the start value must still be read.
            if (!running && !property.isEmpty() && !hasFrom && target)
                fromValue = target->property(property.constData());
            // Jumps to the last loop so that a yoyo lands on the proper side: with 2 loops
            // loopsDone becomes 1, backwards() is true and apply(1.0) sets the start value. An
            // endless tween goes to the end of a forward loop.
            loopsDone = loops < 0 ? 0 : std::max(0, loops - 1);
            if (hasTarget && !target)
                finish(false);
            else {
                apply(1.0);
                finish(true);
            }
        } else {
            finish(false);
        }
    }

    void launch()
    {
        if (started)
            return;
        started = true;
        scheduler = Scheduler::Instance();
        // A target that died before the start is not entered; begin() finds it gone and finishes
        // without callbacks.
        if (!hasTarget || target)
            registry().insert(key, std::weak_ptr<Animated>(shared_from_this()));
        auto keep = shared_from_this();
        // The scheduler holds the tween alive until it starts; afterwards its frame observer and
        // end call hold only weak references, and the registry keeps it reachable.
        timer = scheduler->after(delay, [keep] { keep->begin(); });
        // A deliberate cycle: the tween plays on after the caller has let go of its Tween, until
        // finish() breaks it.
        holder = keep;
    }

    std::shared_ptr<TweenState> holder; // self-reference while running; cleared on finish
};

namespace {
std::shared_ptr<TweenState> makeState(QObject *target)
{
    auto s = std::make_shared<TweenState>();
    s->target = target;
    s->key = target;
    s->hasTarget = target != nullptr;
    return s;
}
} // namespace

Tween Tween::to(QObject *target, const char *property, const QVariant &value, double duration)
{
    auto s = makeState(target);
    s->property = property;
    s->toValue = value;
    s->duration = duration;
    return Tween(s);
}

Tween Tween::hop(QObject *target, const char *property, const QPointF &value, double height, double duration)
{
    auto s = makeState(target);
    s->duration = duration;
    // The step is stored inside the state, so a strong reference here would be a cycle that
    // finish() does not break.
    std::weak_ptr<TweenState> weak = s;
    QByteArray name = property;
    s->step = [weak, name, value, height](double eased, double linear) {
        auto self = weak.lock();
        if (!self || !self->target)
            return;
        // A hop leaves property empty, so begin() does not read the start value; the first call
        // does it here unless from() gave one.
        if (!self->hasFrom) {
            self->fromValue = self->target->property(name.constData());
            self->hasFrom = true;
        }
        const QPointF from = self->fromValue.toPointF();
        QPointF p = from + (value - from) * eased;
        // The sine is 0 at both ends and 1 halfway, so a height of 20 lifts the path by 20 at
        // linear 0.5. In Qt y grows downward, hence the minus.
        p.ry() -= height * std::sin(std::numbers::pi * linear);
        self->target->setProperty(name.constData(), p);
    };
    return Tween(s);
}

Tween Tween::custom(QObject *target, double duration, std::function<void(double)> step)
{
    auto s = makeState(target);
    s->duration = duration;
    s->step = [step = std::move(step)](double eased, double) { step(eased); };
    return Tween(s);
}

Tween &Tween::from(const QVariant &value)
{
    m_state->fromValue = value;
    m_state->hasFrom = true;
    return *this;
}
Tween &Tween::ease(QEasingCurve::Type type)
{
    m_state->curve = QEasingCurve(type);
    return *this;
}
Tween &Tween::ease(const QEasingCurve &curve)
{
    m_state->curve = curve;
    return *this;
}
Tween &Tween::delay(double seconds)
{
    m_state->delay = std::max(0.0, seconds);
    return *this;
}
Tween &Tween::loops(int count, LoopType type)
{
    // 0 counts as one loop; a negative count repeats until the tween is stopped.
    m_state->loops = count == 0 ? 1 : count;
    m_state->loopType = type;
    return *this;
}
Tween &Tween::decorative()
{
    // Takes effect when the first loop adds its frame observer, so it must be set before then.
    m_state->cadence = Scheduler::Cadence::Decorative;
    return *this;
}
Tween &Tween::onStart(std::function<void()> fn)
{
    m_state->onStart = std::move(fn);
    return *this;
}
Tween &Tween::onComplete(std::function<void()> fn)
{
    m_state->onComplete = std::move(fn);
    return *this;
}
Tween &Tween::start()
{
    m_state->launch();
    return *this;
}

void Tween::kill(bool complete)
{
    if (m_state)
        m_state->stop(complete);
}
bool Tween::isActive() const { return m_state && m_state->started && !m_state->finished; }
double Tween::duration() const { return m_state ? m_state->duration : 0; }
QObject *Tween::target() const { return m_state ? m_state->target.data() : nullptr; }

int Tween::killTweensOf(QObject *target, bool complete)
{
    std::vector<std::shared_ptr<Animated>> found;
    auto &r = registry();
    for (auto it = r.find(target); it != r.end() && it.key() == target; ++it) {
        if (auto a = it->lock())
            found.push_back(a);
    }
    // Strong references are collected and the entries removed before any stop() runs: stop() edits
    // the registry, and its callbacks may start new tweens on this target, which are then left
    // alone.
    r.remove(target);
    for (auto &a : found)
        a->stop(complete);
    return int(found.size());
}

void Tween::killAllOn(Scheduler *scheduler)
{
    std::vector<std::shared_ptr<Animated>> found;
    auto &r = registry();
    for (auto it = r.begin(); it != r.end();) {
        auto a = it->lock();
        if (!a) {
            it = r.erase(it);
            continue;
        }
        if (a->clock() == scheduler)
            found.push_back(a);
        ++it;
    }
    // Stopped without completing, so no onComplete runs while the scheduler is being destroyed.
    for (auto &a : found)
        a->stop(false);
}

int Tween::activeCount(QObject *target)
{
    int n = 0;
    auto &r = registry();
    for (auto it = r.begin(); it != r.end(); ++it) {
        if ((!target || it.key() == target) && !it->expired())
            ++n;
    }
    return n;
}

// ---------------------------------------------------------------------------------------------

class SequenceState : public Animated, public std::enable_shared_from_this<SequenceState>
{
public:
    // One step is a group of tweens that run together, a callback, or a pause.
    struct Step
    {
        std::vector<Tween> tweens;
        std::function<void()> callback;
        double interval = 0;
    };
    QPointer<QObject> target;
    QObject *key = nullptr;
    bool hasTarget = false;
    std::vector<Step> steps;
    std::function<void()> onComplete;
    size_t index = 0;
    int waiting = 0;
    bool started = false, finished = false;
    Scheduler::Handle timer = 0;
    Scheduler *scheduler = nullptr;
    std::shared_ptr<SequenceState> holder;

    Scheduler *clock() const override { return scheduler; }

    // Runs consecutive callbacks at once and returns at the first pause or tween group, whose end
    // advances index and calls in here again. Past the last step the sequence is complete.
    void runStep()
    {
        while (index < steps.size()) {
            Step &step = steps[index];
            if (step.callback) {
                // Moved on first: a callback that kills this sequence with completion makes stop()
                // play from index, and would otherwise be run again.
                ++index;
                step.callback();
                if (finished)
                    return;
                continue;
            }
            if (step.interval > 0 && step.tweens.empty()) {
                std::weak_ptr<SequenceState> weak = shared_from_this();
                timer = scheduler->after(step.interval, [weak] {
                    if (auto self = weak.lock()) {
                        self->timer = 0;
                        ++self->index;
                        self->runStep();
                    }
                });
                return;
            }
            // The step ends with its slowest tween. The count is set before the tweens start, and
            // start() only schedules them, so none completes within this loop.
            waiting = int(step.tweens.size());
            std::weak_ptr<SequenceState> weak = shared_from_this();
            for (Tween &t : step.tweens) {
                t.m_state->onFinishedInternal = [weak] {
                    if (auto self = weak.lock()) {
                        if (--self->waiting == 0 && !self->finished) {
                            ++self->index;
                            self->runStep();
                        }
                    }
                };
                t.start();
            }
            return;
        }
        finish(true);
    }

    void finish(bool complete)
    {
        if (finished)
            return;
        finished = true;
        if (scheduler)
            scheduler->cancel(timer);
        auto keep = shared_from_this();
        holder.reset();
        unregister(key, this);
        if (complete && onComplete)
            onComplete();
    }

    void stop(bool complete) override
    {
        if (finished)
            return;
        if (complete) {
            // Play what is left to its end, in order.
            for (; index < steps.size(); ++index) {
                Step &step = steps[index];
                if (step.callback)
                    step.callback();
                for (Tween &t : step.tweens) {
                    // Unhooked, because this loop advances index itself; the hook would also go on
                    // to the next step through runStep().
                    t.m_state->onFinishedInternal = nullptr;
                    if (!t.m_state->started)
                        t.m_state->scheduler = scheduler;
                    t.m_state->stop(true);
                }
            }
            finish(true);
        } else {
            for (; index < steps.size(); ++index)
                for (Tween &t : steps[index].tweens) {
                    t.m_state->onFinishedInternal = nullptr;
                    t.kill(false);
                }
            finish(false);
        }
    }
};

Sequence::Sequence(QObject *target) : m_state(std::make_shared<SequenceState>())
{
    m_state->target = target;
    m_state->key = target;
    m_state->hasTarget = target != nullptr;
}

Sequence &Sequence::append(Tween tween)
{
    m_state->steps.push_back({{std::move(tween)}, {}, 0});
    return *this;
}
Sequence &Sequence::join(Tween tween)
{
    // append(a), join(b), append(c) gives the steps {a, b} and {c}. After a callback or a pause
    // there is no group to join, so the tween opens a step of its own.
    if (m_state->steps.empty() || m_state->steps.back().tweens.empty())
        return append(std::move(tween));
    m_state->steps.back().tweens.push_back(std::move(tween));
    return *this;
}
Sequence &Sequence::appendCallback(std::function<void()> fn)
{
    m_state->steps.push_back({{}, std::move(fn), 0});
    return *this;
}
Sequence &Sequence::appendInterval(double seconds)
{
    // Kept above 0, because runStep() would take an empty step without a pause for a tween group
    // and wait for tweens it does not have.
    m_state->steps.push_back({{}, {}, std::max(seconds, 1e-9)});
    return *this;
}
Sequence &Sequence::onComplete(std::function<void()> fn)
{
    m_state->onComplete = std::move(fn);
    return *this;
}
Sequence &Sequence::start()
{
    if (m_state->started)
        return *this;
    m_state->started = true;
    m_state->scheduler = Scheduler::Instance();
    m_state->holder = m_state;
    if (!m_state->hasTarget || m_state->target)
        registry().insert(m_state->key, std::weak_ptr<Animated>(m_state));
    // Runs directly, so leading callbacks are called before start() returns, and a sequence of
    // callbacks alone is finished by then. The scheduler, holder and registry entry must therefore
    // be in place first.
    m_state->runStep();
    return *this;
}
void Sequence::kill(bool complete) { m_state->stop(complete); }
bool Sequence::isActive() const { return m_state->started && !m_state->finished; }

} // namespace ludo
