/*
 * Plays AnimationController's openings and closings on a DialogPanel with a clock moved by hand,
 * and checks scale, offset, image opacity and callbacks at chosen moments. init() makes a new
 * clock and panel, a test starts an animation and advances the clock, and cleanup() takes both
 * down and restores the screen width the controller shares between tests. Where the path matters
 * and not just the end, sampleRange() does the advancing and returns the extremes it met. The
 * expected times and poses come mostly from the data rows.
 */
#include "platform/Tween.h"
#include "services/animation/AnimationController.h"
#include "services/animation/DialogPanel.h"
#include "support/ManualClock.h"

#include <QTest>

#include <memory>

namespace test = ludo::test;
using ludo::AnimationController;
using ludo::DialogPanel;
using ludo::Scheduler;
using ludo::Tween;
using Style = AnimationController::AnimationStyle;

// Lets the style travel through QtTest's data columns, which store values as QVariant. It has to
// stand at global scope, ahead of the first addColumn<Style>.
Q_DECLARE_METATYPE(AnimationController::AnimationStyle)

namespace {
// Serves both as a margin in seconds around an expected callback and as a tolerance when comparing
// opacity.
constexpr double Eps = 1e-4;
}

class TestAnimationController : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::ManualClock> clock;
    // Declared after the clock, so it is destroyed before it even without cleanup().
    std::unique_ptr<DialogPanel> panel;

    // Samples a property of the panel every 10 ms for `seconds`; returns {min, max}.
    std::pair<double, double> sampleRange(const char *property, double seconds)
    {
        // The value before the first step counts too, so lo can be the starting pose itself.
        double lo = panel->property(property).toDouble(), hi = lo;
        // The clock stays where the sampling leaves it, so a caller carries on from there:
        // popCloseGrowsFirstThenShrinksAndFades() samples 0.17 s and then adds just the 5 ms
        // missing to 0.175 s.
        for (double t = 0; t < seconds; t += 0.01) {
            clock->advance(0.01);
            const double v = panel->property(property).toDouble();
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        return {lo, hi};
    }

private Q_SLOTS:
    void init()
    {
        // QtTest calls this before each data row, so no row starts with the scale, offset or
        // opacity of the one before.
        clock = std::make_unique<test::ManualClock>();
        panel = std::make_unique<DialogPanel>();
    }
    void cleanup()
    {
        // The panel goes first, so it never outlives the clock.
        panel.reset();
        clock.reset();
        // The width is static and survives the panel. Left at 411 by the wide-window row, it would
        // make later slides end at 411 where the close tests expect 360.
        AnimationController::setScreenWidth(360);
    }

    // A slide starts one screen width out at full size, a pop at half size with no offset. The 411
    // row proves that the distance follows setScreenWidth().
    void openPlacesPanelCallsOnOpenAtOnceAndOvershootsIntoPlace_data()
    {
        QTest::addColumn<Style>("style");
        QTest::addColumn<double>("screenWidth");
        QTest::addColumn<double>("startScale");
        QTest::addColumn<double>("startOffset");
        QTest::addColumn<QByteArray>("moving"); // the property the opening animates
        QTest::newRow("pop") << AnimationController::Pop << 360.0 << 0.5 << 0.0 << QByteArray("scale");
        QTest::newRow("left slide") << AnimationController::LeftSlide << 360.0 << 1.0 << -360.0 << QByteArray("offsetX");
        QTest::newRow("right slide") << AnimationController::RightSlide << 360.0 << 1.0 << 360.0 << QByteArray("offsetX");
        QTest::newRow("right slide, wide window")
            << AnimationController::RightSlide << 411.0 << 1.0 << 411.0 << QByteArray("offsetX");
    }
    void openPlacesPanelCallsOnOpenAtOnceAndOvershootsIntoPlace()
    {
        QFETCH(Style, style);
        QFETCH(double, screenWidth);
        QFETCH(double, startScale);
        QFETCH(double, startOffset);
        QFETCH(QByteArray, moving);
        AnimationController::setScreenWidth(screenWidth);
        // Left over from an earlier close: the opening must put every one of these back.
        panel->setScale(0.7);
        panel->setOffsetX(123);
        int opened = 0;
        // No row expects -1, so a callback that never ran cannot pass for a correct starting pose.
        double scaleWhenOpened = -1, offsetWhenOpened = -1;
        // The callback is what shows the panel, so the starting pose has to be set before it runs;
        // otherwise the panel would appear for a moment at the leftover 0.7 and 123. Recording the
        // values inside the callback checks that order.
        AnimationController::OpenAnimate(panel.get(), style, [&] {
            ++opened;
            scaleWhenOpened = panel->scale();
            offsetWhenOpened = panel->offsetX();
            panel->setVisible(true);
        });
        // The clock has not moved yet, so the callback must run inside OpenAnimate() itself.
        QCOMPARE(opened, 1);
        QCOMPARE(scaleWhenOpened, startScale);
        QCOMPARE(offsetWhenOpened, startOffset);

        // Back-out: the moving value passes its goal before it settles there.
        const double goal = moving == "scale" ? 1.0 : 0.0;
        // Speed is a duration in seconds here. The extra 0.01 carries the clock past the end, so
        // the exact comparisons below see a finished animation.
        const auto [lo, hi] = sampleRange(moving.constData(), AnimationController::Speed + 0.01);
        // The side of the overshoot depends on the direction of travel: a left slide rises from
        // -360 through 0 and a pop from 0.5 through 1, so both must exceed the goal, while a right
        // slide falls from 360 and must dip below 0.
        if (startOffset < 0 || moving == "scale")
            QVERIFY2(hi > goal + 0.01, qPrintable(QString::number(hi)));
        else
            QVERIFY2(lo < goal - 0.01, qPrintable(QString::number(lo)));
        QCOMPARE(panel->scale(), 1.0);
        QCOMPARE(panel->offsetX(), 0.0);
        QCOMPARE(opened, 1);
        QCOMPARE(Tween::activeCount(panel.get()), 0);
    }

    void openMakesOwnImageOpaqueAndLeavesOthersAlone_data()
    {
        QTest::addColumn<bool>("hasImage");
        QTest::addColumn<double>("opacityAfterOpen");
        QTest::newRow("with image") << true << 1.0;
        QTest::newRow("without image") << false << 0.2;
    }
    void openMakesOwnImageOpaqueAndLeavesOthersAlone()
    {
        QFETCH(bool, hasImage);
        QFETCH(double, opacityAfterOpen);
        panel->setHasImage(hasImage);
        panel->setImageOpacity(0.2);
        // No callback is passed, and the clock is not advanced before the check: the opacity is
        // set at once, not faded in.
        AnimationController::OpenAnimate(panel.get(), AnimationController::Pop);
        QCOMPARE(panel->imageOpacity(), opacityAfterOpen);
    }

    // Only a pop on a panel with an image fades it, to 0.2. The left slide row has an image too
    // and still ends at 1.0.
    void closeCallsOnCloseOnlyWhenPanelHasGone_data()
    {
        QTest::addColumn<Style>("style");
        QTest::addColumn<bool>("hasImage");
        QTest::addColumn<double>("closesAt");
        QTest::addColumn<double>("endScale");
        QTest::addColumn<double>("endOffset");
        QTest::addColumn<double>("endImageOpacity");
        QTest::newRow("pop with image") << AnimationController::Pop << true << 0.35 << 0.5 << 0.0 << 0.2;
        QTest::newRow("pop without image") << AnimationController::Pop << false << 0.35 << 0.5 << 0.0 << 1.0;
        QTest::newRow("left slide") << AnimationController::LeftSlide << true << 0.35 << 1.0 << -360.0 << 1.0;
        QTest::newRow("right slide") << AnimationController::RightSlide << false << 0.35 << 1.0 << 360.0 << 1.0;
    }
    void closeCallsOnCloseOnlyWhenPanelHasGone()
    {
        QFETCH(Style, style);
        QFETCH(bool, hasImage);
        QFETCH(double, closesAt);
        QFETCH(double, endScale);
        QFETCH(double, endOffset);
        QFETCH(double, endImageOpacity);
        panel->setHasImage(hasImage);
        panel->setVisible(true);
        int closed = 0;
        AnimationController::CloseAnimate(panel.get(), style, [&] { ++closed; });
        QCOMPARE(closed, 0); // nothing happens at once

        // Brackets the moment of closing: at 0.3499 s the callback must not have run, at 0.3501 s
        // it must have.
        clock->advance(closesAt - Eps);
        QCOMPARE(closed, 0);
        clock->advance(2 * Eps);
        QCOMPARE(closed, 1);
        QCOMPARE(panel->scale(), endScale);
        QCOMPARE(panel->offsetX(), endOffset);

        clock->advance(1.0); // the image may still fade a little after the panel has shrunk
        QCOMPARE(closed, 1);
        QVERIFY(qAbs(panel->imageOpacity() - endImageOpacity) < Eps);
        QCOMPARE(Tween::activeCount(panel.get()), 0);
    }

    // The pop close has two halves: the scale grows from 1.0 to 1.05 until 0.175 s, then it
    // shrinks while the image fades.
    void popCloseGrowsFirstThenShrinksAndFades()
    {
        panel->setHasImage(true);
        bool closed = false;
        AnimationController::CloseAnimate(panel.get(), AnimationController::Pop, [&] { closed = true; });
        // Back-in: the grow first dips below where it started.
        const auto [lo, hi] = sampleRange("scale", 0.17);
        QVERIFY2(lo < 1.0 - 0.002, qPrintable(QString::number(lo)));
        QVERIFY(hi <= 1.05);
        // Brings the total to 0.175 s, the exact turn between growing and shrinking.
        clock->advance(0.175 - 0.17);
        QCOMPARE(panel->scale(), 1.05);
        QCOMPARE(panel->imageOpacity(), 1.0); // the fade starts only with the shrink
        clock->advance(0.1);
        QVERIFY(panel->imageOpacity() < 1.0 && panel->imageOpacity() > 0.2);
        QVERIFY(!closed);
        clock->advance(0.075 + Eps);
        // The fade takes about 0.233 s from 0.175 s on, so it outlasts the shrink. Three quarters
        // of it are done here, which gives 1.0 - 0.8 * 0.75 = 0.4; one frame of fade is about
        // 0.057, hence the 0.06 allowed below.
        QVERIFY(closed);
        // Linear fade over 0.35 / 1.5 s, 0.175 s of it gone by now.
        const double expected = 1.0 - 0.8 * (0.175 / (0.35 / 1.5));
        // Values follow the frames (60 a second), so allow one frame's worth of fade.
        QVERIFY2(qAbs(panel->imageOpacity() - expected) < 0.06, qPrintable(QString::number(panel->imageOpacity())));
    }

    void unknownStyleNeitherMovesNorCallsAction_data()
    {
        QTest::addColumn<int>("style");
        QTest::newRow("3") << 3;
        QTest::newRow("-1") << -1;
    }
    void unknownStyleNeitherMovesNorCallsAction()
    {
        QFETCH(int, style);
        panel->setHasImage(true);
        // None of these values is a pose that an opening or closing starts from or ends at, so any
        // reset would show.
        panel->setScale(0.8);
        panel->setOffsetX(40);
        panel->setImageOpacity(0.5);
        int called = 0;
        AnimationController::OpenAnimate(panel.get(), Style(style), [&] { ++called; });
        AnimationController::CloseAnimate(panel.get(), Style(style), [&] { ++called; });
        // Checked before time moves, so a tween that was started and soon finished cannot go
        // unnoticed.
        QCOMPARE(Tween::activeCount(panel.get()), 0);
        clock->advance(1.0);
        QCOMPARE(called, 0);
        QCOMPARE(panel->scale(), 0.8);
        QCOMPARE(panel->offsetX(), 40.0);
        QCOMPARE(panel->imageOpacity(), 0.5);
    }

    // The pop rows interrupt the close on either side of its turn at 0.175 s, and all rows do so
    // before it would end at 0.35 s.
    void openDuringCloseWins_data()
    {
        QTest::addColumn<Style>("closeStyle");
        QTest::addColumn<double>("openAfter");
        QTest::newRow("pop, while growing") << AnimationController::Pop << 0.1;
        QTest::newRow("pop, while shrinking") << AnimationController::Pop << 0.3;
        QTest::newRow("slide") << AnimationController::RightSlide << 0.3;
    }
    void openDuringCloseWins()
    {
        QFETCH(Style, closeStyle);
        QFETCH(double, openAfter);
        panel->setHasImage(true);
        panel->setVisible(true);
        AnimationController::CloseAnimate(panel.get(), closeStyle, [&] { panel->setVisible(false); });
        clock->advance(openAfter);
        AnimationController::OpenAnimate(panel.get(), AnimationController::Pop, [&] { panel->setVisible(true); });
        clock->advance(2.0);
        // Two seconds are far beyond the close's end, so a close callback that survived would have
        // hidden the panel by now.
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->scale(), 1.0);
        QCOMPARE(panel->offsetX(), 0.0);
        QCOMPARE(panel->imageOpacity(), 1.0);
    }

    void closeDoesNotStopAnOpening()
    {
        panel->setVisible(true);
        AnimationController::OpenAnimate(panel.get(), AnimationController::LeftSlide);
        clock->advance(0.1);
        bool closed = false;
        // Closes by scale while the slide still runs: the slide must still arrive.
        AnimationController::CloseAnimate(panel.get(), AnimationController::Pop, [&] { closed = true; });
        // The clock reaches 0.4 s, by when the slide has arrived. The close began at 0.1 s and
        // ends at 0.45 s, so it is checked after the next step, at 0.5 s.
        clock->advance(0.3);
        QCOMPARE(panel->offsetX(), 0.0);
        clock->advance(0.1);
        QVERIFY(closed);
    }

    void popDialogGrowsFromNinetyPercent()
    {
        panel->setVisible(true);
        panel->setOffsetX(12);
        AnimationController::PopDialog(panel.get());
        QCOMPARE(panel->scale(), 0.9);
        const auto [lo, hi] = sampleRange("scale", 0.36);
        QVERIFY(lo >= 0.9);
        QVERIFY(hi > 1.0);
        QCOMPARE(panel->scale(), 1.0);
        // Unlike OpenAnimate(), PopDialog() leaves the offset alone.
        QCOMPARE(panel->offsetX(), 12.0);
        QVERIFY(panel->isVisible());
    }

    void deletedPanelDropsPendingClose()
    {
        bool closed = false;
        AnimationController::CloseAnimate(panel.get(), AnimationController::Pop, [&] { closed = true; });
        clock->advance(0.2);
        // Deleted at 0.2 s, before the callback is due at 0.35 s. The second that follows would
        // reveal a callback that outlived its panel.
        panel.reset();
        clock->advance(1.0);
        QVERIFY(!closed);
    }
};

QTEST_GUILESS_MAIN(TestAnimationController)
#include "tst_animation_controller.moc"
