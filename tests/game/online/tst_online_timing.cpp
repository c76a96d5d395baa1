// The timed parts of an online table's panels on the manual clock: the turn ring and its warning,
// the game clock and its one-minute warning, the matchmaking and private waiting countdowns.
#include "game/online/GameClockController.h"
#include "game/online/PrivateRoomInfoDialogController.h"
#include "game/online/SearchingPanelController.h"
#include "game/table/TurnTimerController.h"
#include "support/ManualClock.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace ludo;

// Each test function, and each data row, runs between init() and cleanup(), so it starts with a
// fresh clock and no timer left over from the row before. The controllers are built inside the
// tests without being handed a clock, so m_clock has to exist first. They are locals, so they are
// gone before cleanup() destroys it.
class TestOnlineTiming : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::ManualClock> m_clock;

private Q_SLOTS:
    void init() { m_clock = std::make_unique<test::ManualClock>(); }
    void cleanup() { m_clock.reset(); }

    void ringWarnsAtThreeQuartersAndEnds_data()
    {
        // The expected times follow from a ring that moves in steps of 0.02 s. The warning comes
        // at the first step whose rounded elapsed time equals three quarters of the total, itself
        // rounded half to even.
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("remaining");
        QTest::addColumn<double>("warnAt");   // seconds after the start
        QTest::addColumn<double>("endAt");
        QTest::addColumn<double>("startFill");
        // 10 s: 7.5 rounds half to even to 8, reached once the rounded elapsed time is 8 (at 7.5).
        QTest::newRow("10 s warns at a rounded 8") << 10.0 << 10.0 << 7.5 << 10.0 << 0.0;
        // 15 s: 11.25 rounds to 11, reached at the first step past 10.5 (10.5 rounds to even 10).
        QTest::newRow("15 s warns at a rounded 11") << 15.0 << 15.0 << 10.52 << 15.0 << 0.0;
        // Nine of the 15 s are already gone, so the ring starts filled to 9/15 = 0.6. The warning
        // still belongs to the full turn: elapsed time passes 10.5 just after 1.5 s of waiting,
        // which makes the next step 1.52.
        QTest::newRow("joined with 6 of 15 left") << 15.0 << 6.0 << 1.52 << 6.0 << 0.6;
        // Elapsed time starts at 10 of 10, past the warning point and at the end together. Both
        // signals fall on the same step, so this row pins their order.
        QTest::newRow("nothing left ends at the next step, after its warning") << 10.0 << 0.0 << 0.02 << 0.02 << 1.0;
    }
    void ringWarnsAtThreeQuartersAndEnds()
    {
        QFETCH(double, total);
        QFETCH(double, remaining);
        QFETCH(double, warnAt);
        QFETCH(double, endAt);
        QFETCH(double, startFill);
        TurnTimerController ring;
        // Both signals go into one list with their times, which keeps their relative order even
        // when the times are equal.
        QList<QPair<QString, double>> events;
        connect(&ring, &TurnTimerController::warning, this, [&] { events.append({QStringLiteral("warning"), m_clock->now()}); });
        connect(&ring, &TurnTimerController::timeOut, this, [&] { events.append({QStringLiteral("end"), m_clock->now()}); });
        // Times are compared relative to this reading, so the test does not depend on where the
        // manual clock begins.
        const double start = m_clock->now();
        ring.start(total, remaining);
        QVERIFY(ring.running());
        QCOMPARE(ring.progress(), startFill);
        // One second more than the whole turn gives a repeated warning or a second end the chance
        // to show up in the count of two.
        m_clock->advance(total + 1);
        QCOMPARE(events.size(), 2);
        QCOMPARE(events[0].first, QStringLiteral("warning"));
        // The tolerance is far below the 0.02 s step, so a signal one step early or late fails,
        // and the message prints the time measured.
        QVERIFY2(qAbs(events[0].second - start - warnAt) < 1e-6, qPrintable(QString::number(events[0].second - start)));
        QCOMPARE(events[1].first, QStringLiteral("end"));
        QVERIFY2(qAbs(events[1].second - start - endAt) < 1e-6, qPrintable(QString::number(events[1].second - start)));
        QVERIFY(!ring.running());
    }

    void gameClockCountsTheServersSpan_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QStringList>("texts"); // at 0, 0.6, 1.6 s after the start
        QTest::addColumn<int>("warnings");      // after 3 s
        // 61.5 s reads 01:01, 60.9 s reads 01:00 and 59.9 s reads 00:59: fractions are cut off,
        // not rounded. Passing through 01:00 gives the one warning.
        QTest::newRow("61.5 s: 01:01, then 01:00 with one warning")
            << "2026-12-24T10:05:00.000Z" << "2026-12-24T10:03:58.500Z" << QStringList{"01:01", "01:00", "00:59"} << 1;
        // A span of exactly 300 s already reads one second lower at the start, while 299.4 s still
        // reads 04:59 and 298.4 s reads 04:58.
        QTest::newRow("five minutes read 04:59 at once")
            << "2026-12-24T10:05:00Z" << "2026-12-24T10:00:00Z" << QStringList{"04:59", "04:59", "04:58"} << 0;
        QTest::newRow("under a minute never warns")
            << "2026-12-24T10:00:45Z" << "2026-12-24T10:00:00Z" << QStringList{"00:44", "00:44", "00:43"} << 0;
        // The span is one day and five minutes; the day is left out and the display matches the
        // plain five-minute row.
        QTest::newRow("whole days dropped")
            << "2026-12-25T10:05:00Z" << "2026-12-24T10:00:00Z" << QStringList{"04:59", "04:59", "04:58"} << 0;
        QTest::newRow("an end already past reads 00:00")
            << "2026-12-24T09:00:00Z" << "2026-12-24T10:00:00Z" << QStringList{"00:00", "00:00", "00:00"} << 0;
        // 15:36:00 at +05:30 is 10:06:00 UTC, 61.5 s after the given now, so the texts and the
        // warning equal those of the first row.
        QTest::newRow("another time zone is the same instant")
            << "2026-12-24T15:36:00+05:30" << "2026-12-24T10:04:58.500Z" << QStringList{"01:01", "01:00", "00:59"} << 1;
    }
    void gameClockCountsTheServersSpan()
    {
        QFETCH(QString, end);
        QFETCH(QString, now);
        QFETCH(QStringList, texts);
        QFETCH(int, warnings);
        GameClockController clock;
        QSignalSpy timeOuts(&clock, &GameClockController::timeOut);
        GameTimerModel data;
        data.EndUtcTime = end;
        data.UtcTime = now;
        clock.applyGameTime(data);
        QVERIFY(clock.isVisible());
        // The first text is read before any time passes, so applyGameTime() has to set it itself
        // instead of waiting for a tick.
        QStringList seen{clock.text()};
        m_clock->advance(0.6);
        seen.append(clock.text());
        m_clock->advance(1.0);
        seen.append(clock.text());
        QCOMPARE(seen, texts);
        // This brings the total to 3 s, long enough for a warning repeated on later ticks to be
        // counted.
        m_clock->advance(1.4);
        QCOMPARE(timeOuts.size(), warnings);
    }

    // The one-minute warning fires once per start, however long the clock reads 01:00; each new
    // start (a resync) may give it again; times that do not read leave the clock alone.
    void gameClockWarnsOncePerStart()
    {
        GameClockController clock;
        QSignalSpy timeOuts(&clock, &GameClockController::timeOut);
        // The span is 60.5 s, so the clock reads 01:00 at once and still does 0.4 s later, with
        // 60.1 s left.
        GameTimerModel data{QStringLiteral("2026-12-24T10:01:00.500Z"), QStringLiteral("2026-12-24T10:00:00Z")};
        clock.applyGameTime(data);
        QCOMPARE(clock.text(), QStringLiteral("01:00"));
        m_clock->advance(0.4);
        QCOMPARE(timeOuts.size(), 1);
        QVERIFY(clock.warningVisible());
        // Running well past the end shows that the clock stops at 00:00, hides its warning and
        // leaves no timer pending.
        m_clock->advance(70);
        QCOMPARE(timeOuts.size(), 1);
        QCOMPARE(clock.text(), QStringLiteral("00:00"));
        QVERIFY(!clock.warningVisible());
        QCOMPARE(m_clock->pendingCount(), 0);

        // No time is advanced here, so the second warning has to come from within applyGameTime().
        clock.applyGameTime(data);
        QCOMPARE(timeOuts.size(), 2);
        clock.applyGameTime({QStringLiteral("soon"), QStringLiteral("2026-12-24T10:00:00Z")});
        QCOMPARE(clock.text(), QStringLiteral("01:00"));
    }

    // The matchmaking countdown: 65 s shows 01:05 first and 00:00 last, 66 displays in all, then
    // stops.
    void searchingCountdown()
    {
        SearchingPanelController panel;
        QStringList shown;
        // The signal may arrive with the text unchanged; skipping repeats makes the list count
        // distinct displays, 65 down to 0, which is 66.
        connect(&panel, &SearchingPanelController::timerChanged, this, [&] {
            if (shown.isEmpty() || shown.last() != panel.timerText())
                shown.append(panel.timerText());
        });
        PrivateGameDataModel info;
        info.ActionTime = 65;
        panel.applyPrivateGameInfo(info);
        m_clock->advance(70);
        QCOMPARE(shown.size(), 66);
        QCOMPARE(shown.first(), QStringLiteral("01:05"));
        QCOMPARE(shown.last(), QStringLiteral("00:00"));
        QVERIFY(!panel.timerRunning());
    }

    // The private waiting room counts 3, 2, 1, 0 in plain seconds; the time is up a second after 0:
    // the dialog goes and the table is left, once.
    void privateWaitingCountdown()
    {
        PrivateRoomInfoDialogController dialog;
        QStringList shown;
        // Repeats are kept here, so a countdown that announced the same second twice would fail
        // the comparison.
        connect(&dialog, &PrivateRoomInfoDialogController::countdownChanged, this, [&] { shown.append(dialog.countdownText()); });
        QSignalSpy timeUp(&dialog, &PrivateRoomInfoDialogController::timeUp);
        QSignalSpy leave(&dialog, &PrivateRoomInfoDialogController::leaveRequested);
        PrivateGameDataModel info{QStringLiteral("48213377"), 3, QStringLiteral("4"), QStringLiteral("Classic")};
        dialog.applyPrivateGameInfo(info);
        // The numbers appear at 0, 1, 2 and 3 s, so at 3.5 s the 0 is showing and time is not up.
        // The next advance reaches 4.5 s, past the end at 4 s.
        m_clock->advance(3.5);
        QCOMPARE(shown, (QStringList{"3", "2", "1", "0"}));
        QCOMPARE(timeUp.size(), 0);
        m_clock->advance(1.0);
        QCOMPARE(timeUp.size(), 1);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(leave.size(), 1);
        QCOMPARE(m_clock->pendingCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestOnlineTiming)
#include "tst_online_timing.moc"
