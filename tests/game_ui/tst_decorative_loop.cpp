/*
 * Checks an animated value that swings between two ends for as long as it is running. A manual
 * clock drives the frames, so each test picks the exact moment it looks at. The clock is made
 * before any loop and outlives it, and the count of its frame observers shows whether a loop is
 * still asking for frames.
 */
#include "game_ui/DecorativeLoop.h"
#include "support/ManualClock.h"

#include <QEasingCurve>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using ludo::game_ui::DecorativeLoop;
namespace test = ludo::test;

class TestDecorativeLoop : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::ManualClock> clock;

    // A loop as QML makes one: properties first, then the component completes.
    static std::unique_ptr<DecorativeLoop> make(bool running)
    {
        auto loop = std::make_unique<DecorativeLoop>();
        loop->classBegin();
        loop->setFrom(0.25);
        loop->setTo(0.85);
        // Milliseconds, whereas the clock advances in seconds: one way takes 0.6 and the round
        // trip 1.2.
        loop->setDuration(600);
        loop->setEasing(QEasingCurve::InOutSine);
        loop->setRunning(running);
        loop->componentComplete();
        return loop;
    }

private Q_SLOTS:
    void init() { clock = std::make_unique<test::ManualClock>(); }
    void cleanup() { clock.reset(); }

    void goesThereAndBackAtItsDuration_data()
    {
        QTest::addColumn<double>("at");
        QTest::addColumn<double>("value");
        const QEasingCurve sine(QEasingCurve::InOutSine);
        QTest::newRow("start") << 0.0 << 0.25;
        // 0.2 s is a third of the way in time, where the sine curve has covered a quarter of the
        // distance: 0.25 + 0.6 * 0.25 = 0.40. A third of the way back gives 0.70.
        QTest::newRow("a third there") << 0.2 << 0.25 + 0.6 * sine.valueForProgress(1.0 / 3);
        QTest::newRow("there") << 0.6 << 0.85;
        QTest::newRow("a third back") << 0.8 << 0.85 - 0.6 * sine.valueForProgress(1.0 / 3);
        QTest::newRow("back") << 1.2 << 0.25;
        QTest::newRow("there again") << 1.8 << 0.85;
    }

    void goesThereAndBackAtItsDuration()
    {
        QFETCH(double, at);
        QFETCH(double, value);
        auto loop = make(true);
        clock->advance(at);
        // Frames sample the curve: within what one frame can move it.
        QVERIFY2(qAbs(loop->value() - value) < 0.03, qPrintable(QString::number(loop->value())));
    }

    void stoppedItStaysAndRestartedItBeginsAgain()
    {
        auto loop = make(true);
        clock->advance(0.3);
        const double halfway = loop->value();
        QVERIFY(halfway > 0.25 && halfway < 0.85);
        // Attached before the stop, so a change signalled by stopping itself would be counted too.
        QSignalSpy changes(loop.get(), &DecorativeLoop::valueChanged);
        loop->setRunning(false);
        clock->advance(1.0);
        QCOMPARE(loop->value(), halfway);
        QCOMPARE(changes.size(), 0);
        QCOMPARE(clock->frameObserverCount(), 0); // a stopped loop asks for no frames
        loop->setRunning(true);
        // Restarting puts the value back at its start at once, before the clock moves.
        QCOMPARE(loop->value(), 0.25);
        clock->advance(0.6);
        QCOMPARE(loop->value(), 0.85);
    }

    void nothingRunsBeforeItIsWantedOrWhileItIsBeingMade()
    {
        auto idle = make(false);
        QCOMPARE(clock->frameObserverCount(), 0);
        // Half made, as QML does it: running is set before the other properties are.
        DecorativeLoop loop;
        loop.classBegin();
        loop.setRunning(true);
        // The first loop is still alive here, so zero covers both the idle loop and the half-made
        // one.
        QCOMPARE(clock->frameObserverCount(), 0);
        loop.setFrom(2);
        loop.setTo(3);
        loop.componentComplete();
        QCOMPARE(loop.value(), 2.0);
        clock->advance(0.25);
        // No duration was set, so this relies on the default one: after 0.25 s the loop stands at
        // its far end.
        QCOMPARE(loop.value(), 3.0);
    }
};

QTEST_GUILESS_MAIN(TestDecorativeLoop)
#include "tst_decorative_loop.moc"
