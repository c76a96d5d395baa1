/*
 * Exercises the scheduler on two drivers. Most tests use a manual clock, where time passes only
 * inside advance() or runUntilIdle(), so order, due times and counts can be checked exactly;
 * init() makes a fresh clock for each test and no pending work carries over. The last two tests
 * build a scheduler on the real driver, let the event loop run, and look at its child timer and
 * animation to see when it sleeps.
 */
#include "platform/Scheduler.h"
#include "support/ManualClock.h"

#include <QAbstractAnimation>
#include <QTest>
#include <QTimer>

using ludo::Scheduler;
namespace test = ludo::test;

class TestScheduler : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::ManualClock> clock;

private Q_SLOTS:
    void init()
    {
        clock = std::make_unique<test::ManualClock>();
    }
    void cleanup() { clock.reset(); }

    void runsDueWorkInTimeOrderThenSchedulingOrder()
    {
        QStringList order;
        clock->after(0.5, [&] { order << "b@0.5"; });
        clock->after(0.2, [&] { order << "a@0.2"; });
        clock->after(0.5, [&] { order << "c@0.5"; });
        clock->after(0.0, [&] { order << "now"; });
        // Stops just short of 0.5 s, so the two later entries must still be waiting; the next 0.01
        // s brings both due, and b goes before c because it was scheduled first.
        clock->advance(0.49);
        QCOMPARE(order, (QStringList{"now", "a@0.2"}));
        clock->advance(0.01);
        QCOMPARE(order, (QStringList{"now", "a@0.2", "b@0.5", "c@0.5"}));
        QCOMPARE(clock->now(), 0.5);
    }

    void chainedDelaysDoNotDrift()
    {
        // Each step schedules the next from inside its callback: the clock reads the step's own
        // due time there, so ten 0.35 s steps end at exactly 3.5 s even when advanced in one jump.
        int steps = 0;
        double lastAt = -1;
        // The callback names itself through a reference, so this variable has to live until the
        // last step has run.
        std::function<void()> step = [&] {
            lastAt = clock->now();
            if (++steps < 10)
                clock->after(0.35, step);
        };
        clock->after(0.35, step);
        clock->advance(10);
        QCOMPARE(steps, 10);
        QVERIFY(qAbs(lastAt - 3.5) < 1e-9);
    }

    void everyRepeatsUntilCancelledEvenFromItsOwnCallback()
    {
        QList<double> at;
        Scheduler::Handle h = 0;
        // The handle is captured by reference because every() returns it only after the callback
        // is built. The first run comes later, inside advance(), when h is already set. The delay
        // of 1 and period of 5 give runs at 1, 6 and 11.
        h = clock->every(1.0, 5.0, [&] {
            at << clock->now();
            if (at.size() == 3)
                clock->cancel(h);
        });
        clock->advance(30);
        QCOMPARE(at, (QList<double>{1.0, 6.0, 11.0}));
        QVERIFY(!clock->isActive(h));
    }

    void cancelAndDeadContextDropWork()
    {
        int ran = 0;
        auto h = clock->after(1, [&] { ++ran; });
        clock->cancel(h);
        auto *ctx = new QObject;
        // The context object ties the work to its lifetime: deleting it before the due time must
        // drop the callback, just as cancel() does.
        clock->after(1, [&] { ++ran; }, ctx);
        delete ctx;
        clock->advance(2);
        QCOMPARE(ran, 0);
        QCOMPARE(clock->pendingCount(), 0);
    }

    void framesRunOnlyWhileObserved()
    {
        int frames = 0;
        double total = 0;
        auto h = clock->onFrame([&](double dt) {
            ++frames;
            total += dt;
        });
        clock->advance(1.0);
        QVERIFY(frames >= 59 && frames <= 61);
        // The frame deltas add up to the time that passed, short or over by at most one frame,
        // since the second need not end on a frame.
        QVERIFY(qAbs(total - 1.0) < Scheduler::FrameInterval + 1e-9);
        clock->cancel(h);
        clock->advance(1.0);
        QVERIFY(frames <= 61);
        QCOMPARE(clock->frameObserverCount(), 0);
    }

    void manualDriverServesDecorativeObserversEveryFrame()
    {
        // What a test sees does not depend on an observer's cadence.
        int display = 0, decorative = 0;
        clock->onFrame([&](double) { ++display; });
        clock->onFrame([&](double) { ++decorative; }, nullptr, Scheduler::Cadence::Decorative);
        clock->advance(1.0);
        QVERIFY(display >= 59);
        QCOMPARE(decorative, display);
    }

    void fixedStepTicksEveryTwentyMilliseconds()
    {
        int ticks = 0;
        clock->onFixedStep([&] { ++ticks; });
        // Fifty steps of 0.02 s make 1.0 s; the tiny excess keeps rounding in the summed steps
        // from leaving the fiftieth just out of reach.
        clock->advance(1.0 + 1e-9);
        QCOMPARE(ticks, 50);
    }

    void runUntilIdleDrainsAndReportsWhenWorkNeverEnds()
    {
        int n = 0;
        clock->after(2, [&] { ++n; });
        clock->after(100, [&] { ++n; });
        QVERIFY(clock->runUntilIdle());
        QCOMPARE(n, 2);
        clock->every(1, 1, [] {});
        // A repeating entry never drains, so the call has to give up at its limit and return false
        // instead of looping forever.
        QVERIFY(!clock->runUntilIdle(10));
    }

    void realDriverSleepsWhenIdleAndRunsDueWork()
    {
        Scheduler real(Scheduler::Driver::Real);
        bool ran = false;
        real.after(0.05, [&] { ran = true; });
        QTRY_VERIFY_WITH_TIMEOUT(ran, 2000);
        // Nothing due and nothing animating: the driver's timer is stopped.
        auto timers = real.findChildren<QTimer *>();
        QCOMPARE(timers.size(), 1);
        QVERIFY(!timers.first()->isActive());
    }

    void realDriverTakesDisplayFramesFromTheAnimationTimerOnlyWhileNeeded()
    {
        Scheduler real(Scheduler::Driver::Real);
        auto *pulse = real.findChild<QAbstractAnimation *>();
        auto *timer = real.findChild<QTimer *>();
        QVERIFY(pulse && timer);
        QCOMPARE(pulse->state(), QAbstractAnimation::Stopped);

        // Only decorative observers: their own timer serves them, the animation timer sleeps.
        int decorative = 0;
        const auto slow =
            real.onFrame([&](double) { ++decorative; }, nullptr, Scheduler::Cadence::Decorative);
        QCOMPARE(pulse->state(), QAbstractAnimation::Stopped);
        QVERIFY(timer->isActive());
        QTRY_VERIFY_WITH_TIMEOUT(decorative >= 3, 2000);

        // A display-rate observer brings the animation timer's frames; decorative observers ride
        // on those, never more often.
        int display = 0;
        const auto fast = real.onFrame([&](double) { ++display; });
        QCOMPARE(pulse->state(), QAbstractAnimation::Running);
        // Counts from here on, so the frames already served by the timer do not blur the
        // comparison with display.
        const int decorativeBefore = decorative;
        QTRY_VERIFY_WITH_TIMEOUT(display >= 6, 2000);
        QVERIFY(decorative - decorativeBefore <= display);
        QVERIFY(decorative > decorativeBefore);

        // The display observer goes first while the decorative one stays, which shows that the
        // animation depends on display observers alone.
        real.cancel(fast);
        QCOMPARE(pulse->state(), QAbstractAnimation::Stopped);
        real.cancel(slow);
        QVERIFY(!timer->isActive()); // nothing due, nothing animating: asleep
    }
};

QTEST_GUILESS_MAIN(TestScheduler)
#include "tst_scheduler.moc"
