#pragma once

#include "platform/Scheduler.h"

#include <QByteArray>
#include <QEasingCurve>
#include <QPointer>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace ludo {

class TweenState;
class SequenceState;

// A handle to a running (or finished) tween; copying shares the same tween.
class Tween
{
public:
    enum class LoopType { Restart, Yoyo };

    Tween() = default;

    // Animates a property of target (double, int, QPointF, QSizeF, QRectF) to a value.
    static Tween to(QObject *target, const char *property, const QVariant &value, double duration);
    // Moves a QPointF property along a straight line with an arc of height lifted in the middle.
    static Tween hop(QObject *target, const char *property, const QPointF &value, double height,
                     double duration);
    // Calls step with the eased progress 0..1; for values that are not plain properties.
    static Tween custom(QObject *target, double duration, std::function<void(double)> step);

    Tween &from(const QVariant &value);
    Tween &ease(QEasingCurve::Type type);
    Tween &ease(const QEasingCurve &curve);
    Tween &delay(double seconds);
    // count < 0 loops for ever; Yoyo plays every second loop backwards.
    Tween &loops(int count, LoopType type = LoopType::Restart);
    // For loops that decide nothing (a glow, a pulse, a blink): the real driver updates them at the
    // scheduler's decorative cadence instead of every display frame. Timings stay the same.
    Tween &decorative();
    Tween &onStart(std::function<void()> fn);
    Tween &onComplete(std::function<void()> fn);
    Tween &start();

    void kill(bool complete = false);
    bool isActive() const;
    bool isValid() const { return bool(m_state); }
    double duration() const;
    QObject *target() const;

    // Stops every tween and sequence on target; with complete, each jumps to its end (and runs its
    // completion) first.
    static int killTweensOf(QObject *target, bool complete = false);
    static int activeCount(QObject *target = nullptr);
    // Stops, without completing, everything that runs on a clock that is going away.
    static void killAllOn(Scheduler *scheduler);

private:
    friend class Sequence;
    friend class SequenceState;
    explicit Tween(std::shared_ptr<TweenState> state) : m_state(std::move(state)) {}
    std::shared_ptr<TweenState> m_state;
};

// Steps that run one after another; `join` runs a tween together with the step before it.
class Sequence
{
public:
    explicit Sequence(QObject *target = nullptr);

    Sequence &append(Tween tween);
    Sequence &join(Tween tween);
    Sequence &appendCallback(std::function<void()> fn);
    Sequence &appendInterval(double seconds);
    Sequence &onComplete(std::function<void()> fn);
    Sequence &start();
    void kill(bool complete = false);
    bool isActive() const;

private:
    std::shared_ptr<SequenceState> m_state;
};

} // namespace ludo
