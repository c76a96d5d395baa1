/*
 * Runs tweens and sequences against a manual clock and reads the animated properties at chosen
 * moments. A tween is built by chaining options and does nothing until start(); after that each
 * advance() moves the target's property, named by a string, until the tween completes, is killed,
 * or loses its target or its clock. Sequences are checked the same way, as a timeline of steps.
 * The fixture's clock is renewed for each test, and tweens run on whichever scheduler is current
 * when they start.
 */
#include "platform/Scheduler.h"
#include "platform/Tween.h"
#include "support/ManualClock.h"

#include <QPointF>
#include <QTest>

using ludo::Scheduler;
namespace test = ludo::test;
using ludo::Sequence;
using ludo::Tween;

// Target for the tweens, with one property each of a floating, a point and an integer type. The
// tweens reach them by name through Qt's property system, so renaming a property breaks the
// strings in the tests. The tests also count on the starting values of 1 for the scale and 0 for
// the count.
class Box : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double scale MEMBER m_scale NOTIFY changed)
    Q_PROPERTY(QPointF pos MEMBER m_pos NOTIFY changed)
    Q_PROPERTY(int count MEMBER m_count NOTIFY changed)
public:
    double m_scale = 1;
    QPointF m_pos;
    int m_count = 0;
Q_SIGNALS:
    void changed();
};

class TestTween : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::ManualClock> clock;

private Q_SLOTS:
    void init()
    {
        clock = std::make_unique<test::ManualClock>();
    }
    void cleanup() { clock.reset(); }

    void reachesTargetExactlyAtItsDurationAndEases_data()
    {
        QTest::addColumn<int>("ease");
        QTest::addColumn<double>("midway"); // value at half time, from 0 to 1
        QTest::newRow("linear") << int(QEasingCurve::Linear) << 0.5;
        // The expected value comes from Qt's own curve; the Back curves leave the 0 to 1 range on
        // their way, so clamping the progress would show up here.
        QTest::newRow("outBack") << int(QEasingCurve::OutBack) << QEasingCurve(QEasingCurve::OutBack).valueForProgress(0.5);
        QTest::newRow("inBack") << int(QEasingCurve::InBack) << QEasingCurve(QEasingCurve::InBack).valueForProgress(0.5);
    }
    void reachesTargetExactlyAtItsDurationAndEases()
    {
        QFETCH(int, ease);
        QFETCH(double, midway);
        Box box;
        box.m_scale = 0;
        bool done = false;
        Tween::to(&box, "scale", 1.0, 0.5).ease(QEasingCurve::Type(ease)).onComplete([&] { done = true; }).start();
        clock->advance(0.25);
        // The tolerance leaves room for a value computed at a frame slightly off the half-way
        // moment.
        QVERIFY2(qAbs(box.m_scale - midway) < 0.05, qPrintable(QString::number(box.m_scale)));
        // The clock now stands at 0.4999 s, just before the end; the next step takes it to 0.5001
        // s, past it.
        clock->advance(0.2499);
        QVERIFY(!done);
        clock->advance(0.0002);
        QVERIFY(done);
        QCOMPARE(box.m_scale, 1.0);
    }

    void delayPostponesStartAndFromIsReadWhenItStarts()
    {
        Box box;
        Tween::to(&box, "scale", 3.0, 1.0).delay(1.0).start();
        clock->advance(0.5);
        box.m_scale = 2; // changed while the tween waits: the tween starts from here
        clock->advance(1.0);
        // At 1.5 s the tween is half way from 2 to 3, hence 2.5. Had it read its start value when
        // it was created, it would be half way from 1 to 3, at 2.0.
        QVERIFY(qAbs(box.m_scale - 2.5) < 0.02);
    }

    void yoyoLoopsComeBackAndIntsRound()
    {
        Box box;
        int completed = 0;
        // Each of the two loops lasts 1 s, one out and one back, and completion is reported once
        // for the whole run, not per loop.
        Tween::to(&box, "count", 10, 1.0).loops(2, Tween::LoopType::Yoyo).onComplete([&] { ++completed; }).start();
        clock->advance(1.0);
        QCOMPARE(box.m_count, 10);
        clock->advance(0.5);
        QCOMPARE(box.m_count, 5);
        clock->advance(0.5);
        QCOMPARE(box.m_count, 0);
        QCOMPARE(completed, 1);
    }

    void decorativeLoopKeepsItsTimingsOnTheManualClock()
    {
        // The cadence only thins the real driver's frames: on the manual clock a decorative loop
        // shows the same values at the same moments as any other.
        Box plain, decorative;
        Tween::to(&plain, "scale", 2.0, 0.3)
            .ease(QEasingCurve::InOutSine)
            .loops(-1, Tween::LoopType::Yoyo)
            .start();
        Tween::to(&decorative, "scale", 2.0, 0.3)
            .ease(QEasingCurve::InOutSine)
            .loops(-1, Tween::LoopType::Yoyo)
            .decorative()
            .start();
        for (int step = 0; step < 40; ++step) {
            clock->advance(0.025);
            QCOMPARE(decorative.m_scale, plain.m_scale);
        }
        // Guards against two tweens that agree only because neither moves. After 40 steps of 0.025
        // s, 1.0 s has passed: three loops of 0.3 s and a third of the fourth, which runs
        // backwards, so the value is near 1.75.
        QVERIFY(plain.m_scale > 1.0 && plain.m_scale < 2.0);
    }

    void hopArcsAndLands()
    {
        Box box;
        Tween::hop(&box, "pos", QPointF(10, 0), 4.0, 1.0).start();
        clock->advance(0.5);
        QVERIFY(qAbs(box.m_pos.x() - 5) < 0.2);
        // Up is negative y, so a hop of height 4 between two points at y = 0 peaks near -4 at half
        // time.
        QVERIFY(box.m_pos.y() < -3.5);
        clock->advance(0.5);
        QCOMPARE(box.m_pos, QPointF(10, 0));
    }

    void killByTargetStopsOrCompletes()
    {
        Box a, b;
        bool aDone = false, bDone = false;
        Tween::to(&a, "scale", 5.0, 1.0).onComplete([&] { aDone = true; }).start();
        Tween::to(&b, "scale", 5.0, 1.0).onComplete([&] { bDone = true; }).start();
        clock->advance(0.5);
        QCOMPARE(Tween::killTweensOf(&a), 1);
        // With the flag set, the kill jumps to the end value and fires the completion callback;
        // without it the property stays where it was.
        QCOMPARE(Tween::killTweensOf(&b, true), 1);
        QVERIFY(!aDone);
        QVERIFY(bDone);
        QCOMPARE(b.m_scale, 5.0);
        const double frozen = a.m_scale;
        clock->advance(1.0);
        QCOMPARE(a.m_scale, frozen);
        QCOMPARE(Tween::activeCount(&a) + Tween::activeCount(&b), 0);
    }

    void targetDestroyedMidwayIsHarmless()
    {
        auto *box = new Box;
        bool done = false;
        Tween::to(box, "scale", 5.0, 1.0).onComplete([&] { done = true; }).start();
        clock->advance(0.3);
        delete box;
        clock->advance(1.0);
        QVERIFY(!done);
        // The tween must also give up its frame observer, or the clock would go on calling it for
        // a target that no longer exists.
        QCOMPARE(clock->frameObserverCount(), 0);
    }

    void clockGoingAwayStopsItsTweens()
    {
        Box box;
        bool done = false;
        {
            test::ManualClock other;
            Tween::to(&box, "scale", 5.0, 1.0).onComplete([&] { done = true; }).start();
            // Has no target, so a query by target cannot find it; the count over all tweens below
            // covers it.
            Tween::custom(nullptr, 1.0, [](double) {}).start();
            other.advance(0.5);
            QCOMPARE(Tween::activeCount(&box), 1);
        }
        // Makes the fixture's clock current again, since the inner one has been destroyed.
        Scheduler::setInstance(clock.get());
        QCOMPARE(Tween::activeCount(), 0);
        QCOMPARE(Tween::killTweensOf(&box), 0); // nothing left that would touch the dead clock
        QVERIFY(!done);
    }

    void sequenceRunsStepsInOrderAndJoinsInParallel()
    {
        Box box;
        QStringList log;
        // The timeline: the callback at 0, scale from 0 to 0.5 s with count beside it until 0.25
        // s, scale again until 0.75 s, then a pause until 0.85 s. A joined step shares the start
        // of the step before it and does not lengthen the sequence when it is shorter.
        Sequence(&box)
            .appendCallback([&] { log << QString("start@%1").arg(clock->now()); })
            .append(Tween::to(&box, "scale", 2.0, 0.5))
            .join(Tween::to(&box, "count", 4, 0.25))
            .append(Tween::to(&box, "scale", 0.5, 0.25))
            .appendInterval(0.1)
            .onComplete([&] { log << QString("end@%1").arg(clock->now()); })
            .start();
        // The first callback runs inside start() itself, before the clock moves.
        QCOMPARE(log, QStringList{"start@0"});
        clock->advance(0.5);
        QCOMPARE(box.m_scale, 2.0);
        QCOMPARE(box.m_count, 4);
        clock->advance(0.35);
        QCOMPARE(box.m_scale, 0.5);
        QCOMPARE(log.size(), 2);
        QCOMPARE(log.last(), QString("end@0.85"));
    }

    void killingASequenceByTargetStopsItsSteps()
    {
        Box box;
        bool ended = false;
        Sequence(&box).append(Tween::to(&box, "scale", 2.0, 0.5)).onComplete([&] { ended = true; }).start();
        clock->advance(0.2);
        // The sequence was built on the box, so killing by that target must stop the running step
        // and the completion callback together.
        Tween::killTweensOf(&box);
        clock->advance(1);
        QVERIFY(!ended);
        QVERIFY(box.m_scale < 2.0);
    }
};

QTEST_GUILESS_MAIN(TestTween)
#include "tst_tween.moc"
