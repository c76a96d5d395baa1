/*
 * Checks the board's pieces one by one on a manual clock: how pawns share a cell, walk, pulse and
 * hide, how a die rolls and reports, and how a corner panel shows a rank or blinks. Tests set a
 * piece up, advance the clock by a known amount and read back both the logical state and what
 * would be drawn. Animated and headless pieces have to keep the same timing. Several tests end by
 * checking that no tween or frame observer is left running, since these are counted across pieces
 * and not per object.
 */
#include "game/pieces/Cell.h"
#include "game/pieces/DiceController.h"
#include "game/pieces/HomePanel.h"
#include "game/pieces/Pawn.h"
#include "platform/Random.h"
#include "platform/Tween.h"
#include "rules/Board.h"
#include "support/ManualClock.h"

#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace ludo;

namespace {

// With the defaults this is a plain horizontal cell that is not safe, so a test names just the
// flags it depends on.
rules::CellData cellData(int id, bool vertical = false, bool secondAdjusted = false, bool safe = false)
{
    rules::CellData data;
    data.id = id;
    data.IsVertical = vertical;
    data.IsSecondAdjusted = secondAdjusted;
    data.isSafe = safe;
    return data;
}

} // namespace

// A new clock for each test and data row keeps movement started in one from running on in the
// next. Pieces are created after it and have to be gone before cleanup() drops it.
class TestBoardPieces : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::ManualClock> m_clock;

    // A pawn standing on cell, as the game table leaves it after a walk.
    Pawn *standOn(Cell *cell, int seat, int id, const QString &owner)
    {
        // The pawn is placed but not entered in the cell's list; a test that needs it listed calls
        // AddPinToTile() itself.
        auto *pawn = new Pawn(seat, id, cell);
        pawn->SetUserId(owner);
        // A position on the path matters: a pawn still at home is offered without a pulse, while
        // one made here pulses when it is enabled.
        pawn->SetPosition(5);
        pawn->setWorldPosition(cell->position());
        return pawn;
    }

private Q_SLOTS:
    void init()
    {
        m_clock = std::make_unique<test::ManualClock>();
    }
    void cleanup()
    {
        m_clock.reset();
    }

    // The spread of n pawns sharing a cell: along x on horizontal cells, along y on vertical ones,
    // measured from 0 instead of the cell for the second-adjusted variant; each at scale 1.5/n.
    void stackingLayout_data()
    {
        // The pawns divide a span of 0.43 centred on the cell into n + 1 equal gaps. For three the
        // gap is 0.43 / 4 = 0.1075, starting 0.215 before the cell at x = -2.
        QTest::addColumn<QPointF>("cellAt");
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<bool>("secondAdjusted");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<QPointF>>("expected");
        QTest::addColumn<double>("scale");
        QTest::newRow("three on a horizontal cell at x=-2")
            << QPointF(-2.0, 1.0) << false << false << 3
            << QList<QPointF>{{-2.0 - 0.215 + 0.1075, 1.0}, {-2.0 - 0.215 + 0.215, 1.0}, {-2.0 - 0.215 + 0.3225, 1.0}} << 0.5;
        // On the positive side the order is mirrored: the first pawn is the one further from the
        // centre, at 1.715 - 0.1433 = 1.5717, and the second stands at 1.4283.
        QTest::newRow("two on a horizontal cell at x=1.5")
            << QPointF(1.5, -0.5) << false << false << 2
            << QList<QPointF>{{1.5 + 0.215 - 0.43 / 3, -0.5}, {1.5 + 0.215 - 2 * 0.43 / 3, -0.5}} << 0.75;
        QTest::newRow("two on a vertical cell below the centre")
            << QPointF(0.5, -2.5) << true << false << 2
            << QList<QPointF>{{0.5, -2.5 - 0.215 + 0.43 / 3}, {0.5, -2.5 - 0.215 + 2 * 0.43 / 3}} << 0.75;
        // The cell's own y of 3.0 plays no part along the spread: the pawns stand at 0.3583 and
        // 0.5017, counted from 0.215 upwards.
        QTest::newRow("two on a second-adjusted vertical cell")
            << QPointF(0.5, 3.0) << true << true << 2
            << QList<QPointF>{{0.5, 0.215 + 0.43 / 3}, {0.5, 0.215 + 2 * 0.43 / 3}} << 0.75;
        // The spread rule itself gives the centre for one pawn, as 0.43 / 2 cancels the 0.215
        // offset. The scale is an exception: 1.5 / 1 would enlarge the pawn, and it stays at 1.
        QTest::newRow("one in the centre") << QPointF(-1.0, 2.0) << false << false << 1
                                           << QList<QPointF>{{-1.0, 2.0}} << 1.0;
    }
    void stackingLayout()
    {
        QFETCH(QPointF, cellAt);
        QFETCH(bool, vertical);
        QFETCH(bool, secondAdjusted);
        QFETCH(int, count);
        QFETCH(QList<QPointF>, expected);
        QFETCH(double, scale);

        Cell cell(cellData(7, vertical, secondAdjusted));
        cell.setPosition(cellAt);
        QList<Pawn *> pawns;
        // Owners are laid out in order of their identifiers whatever the order of arrival.
        for (int k = count - 1; k >= 0; --k)
            pawns.prepend(standOn(&cell, k, 0, QStringLiteral("user%1").arg(k)));
        // The pawns arrive last owner first, so the list matches pawns[k] only if the cell sorts
        // them. In arrival order user2 would take the first place.
        for (int k = count - 1; k >= 0; --k)
            cell.AddPinToTile(pawns[k]);
        // Pawns glide to their places, so positions and scales are read after the move has had
        // time to finish.
        m_clock->advance(0.1);

        QCOMPARE(cell.PawnCount(), count);
        for (int k = 0; k < count; ++k) {
            QCOMPARE(cell.PawnList()[k], pawns[k]);
            QVERIFY2(qAbs(pawns[k]->worldPosition().x() - expected[k].x()) < 1e-9 &&
                         qAbs(pawns[k]->worldPosition().y() - expected[k].y()) < 1e-9,
                     qPrintable(QStringLiteral("pawn %1 at (%2, %3)")
                                    .arg(k)
                                    .arg(pawns[k]->worldPosition().x())
                                    .arg(pawns[k]->worldPosition().y())));
            // Scale() is the size the pawn settles at and displayScale() the size being drawn,
            // which a hop or pulse changes for a while. At rest the two have to agree.
            QCOMPARE(pawns[k]->Scale(), scale);
            QCOMPARE(pawns[k]->displayScale(), scale);
        }
    }

    // Adding a pawn that is already listed must not create a third entry. The count stays 2, the
    // re-added pawn has sort index 2, and the scale is 1.5 / 2 = 0.75 instead of the 0.5 for
    // three.
    void addingAListedPawnKeepsOneEntryAndLeavingRelaysOut()
    {
        Cell cell(cellData(3));
        cell.setPosition({-2.0, 0});
        Pawn *a = standOn(&cell, 0, 1, QStringLiteral("a"));
        Pawn *b = standOn(&cell, 1, 1, QStringLiteral("b"));
        cell.AddPinToTile(a);
        cell.AddPinToTile(b);
        cell.AddPinToTile(a);
        QCOMPARE(cell.PawnCount(), 2);
        QCOMPARE(a->SortIndexOnCell(), 2);
        m_clock->advance(0.1);
        QCOMPARE(a->Scale(), 0.75);

        // The one left alone moves back to the centre at full size.
        cell.RemovePinToTile(b);
        m_clock->advance(0.1);
        QCOMPARE(cell.PawnCount(), 1);
        QCOMPARE(a->worldPosition(), QPointF(-2.0, 0));
        QCOMPARE(a->Scale(), 1.0);
        QCOMPARE(a->displayScale(), 1.0);
    }

    // A step takes exactly its time whether it is drawn or headless; on arrival the pawn takes the
    // cell's id and drawing key.
    void stepTakesItsTime_data()
    {
        QTest::addColumn<bool>("animated");
        QTest::newRow("animated") << true;
        QTest::newRow("headless") << false;
    }
    void stepTakesItsTime()
    {
        QFETCH(bool, animated);
        Cell from(cellData(1));
        from.setPosition({0, 0});
        rules::CellData toData = cellData(2);
        // A distinctive drawing key, so that finding 44 on the pawn afterwards proves it was taken
        // from this cell.
        toData.sortIndex = 44;
        Cell to(toData);
        to.setPosition({0.5, 0});
        Pawn pawn(0, 0);
        pawn.setAnimated(animated);
        pawn.SetPosition(3);
        pawn.setWorldPosition(from.position());
        bool arrived = false;
        double maxScale = 1;
        // The hop rises and falls during the step, so its height is caught by keeping the largest
        // scale reported on the way.
        connect(&pawn, &Pawn::displayScaleChanged, this, [&] { maxScale = qMax(maxScale, pawn.displayScale()); });
        pawn.Move(&to, 0.35, true, [&] { arrived = true; });
        // One millisecond short of 0.35 s, the callback must not have run and the pawn must not
        // carry the new cell's id. The last millisecond completes both.
        m_clock->advance(0.349);
        QVERIFY(!arrived);
        QCOMPARE(pawn.CellId(), -1);
        // Positions in between are checked for the animated pawn alone; both rows share the
        // arrival time and the final state.
        if (animated) {
            QVERIFY(pawn.worldPosition().x() > 0.4 && pawn.worldPosition().x() < 0.5);
            QVERIFY(maxScale > 1.45); // the hop
        }
        m_clock->advance(0.001);
        QVERIFY(arrived);
        QCOMPARE(pawn.worldPosition(), to.position());
        QCOMPARE(pawn.CellId(), 2);
        QCOMPARE(pawn.SortIndexOnBoard(), 44);
        // The finished step must have let go of the frame clock, or it would keep being called
        // after arrival.
        QCOMPARE(m_clock->frameObserverCount(), 0);
    }

    // A new pawn has no path position and counts as home. The offer then turns on the ring and
    // makes it tappable, but its drawn scale stays at 1.
    void offerAtHomeShowsRingWithoutPulse()
    {
        Pawn pawn(0, 2);
        int taps = 0;
        pawn.SetAsEnable([&](Pawn *p) {
            QCOMPARE(p, &pawn);
            ++taps;
        });
        QVERIFY(pawn.IsEnable() && pawn.IsInteractable() && pawn.IsEnableRotation());
        QVERIFY(!pawn.IsScaling());
        m_clock->advance(0.5);
        QCOMPARE(pawn.displayScale(), 1.0);
        pawn.tap();
        QCOMPARE(taps, 1);
        // Reset() withdraws the offer together with its callback, so the tap that follows leaves
        // the count at 1.
        pawn.Reset();
        pawn.tap();
        QCOMPARE(taps, 1);
        QVERIFY(!pawn.IsEnableRotation());
    }

    // A pawn is drawn only once its seat puts it home; hiding it again leaves it home as well.
    void pawnIsShownOnlyOncePutHome()
    {
        Cell cell(cellData(9));
        // Having a position and an owner is not enough to make the pawn visible.
        Pawn *pawn = standOn(&cell, 2, 1, QStringLiteral("a"));
        QVERIFY(!pawn->IsActive());
        pawn->SetAsDefault(false);
        QVERIFY(pawn->IsActive());
        // Position, cell and scale are all moved off their home values first, so the checks below
        // show that hiding resets each of them.
        pawn->SetPosition(9);
        pawn->SetCellId(cell.Id());
        pawn->SetScale(0.75);
        pawn->SetAsHidden();
        QVERIFY(!pawn->IsActive());
        QCOMPARE(pawn->Position(), -1);
        QCOMPARE(pawn->CellId(), -1);
        QCOMPARE(pawn->Scale(), 1.0);
        QVERIFY(pawn->IsSafe());
    }

    void withdrawnOfferReturnsToSharedCellScale()
    {
        Cell cell(cellData(9));
        Pawn *mine = standOn(&cell, 0, 0, QStringLiteral("a"));
        Pawn *other = standOn(&cell, 1, 0, QStringLiteral("b"));
        cell.AddPinToTile(mine);
        cell.AddPinToTile(other);
        m_clock->advance(0.1);
        // Full size while selectable, pulsing up to 1.08.
        mine->SetDefaultScale(1, 0);
        mine->SetAsEnable([](Pawn *) {});
        QVERIFY(mine->IsScaling());
        // The drawn scale goes up and down, so a single reading could miss the top. Thirty
        // readings 0.01 s apart have to get close to 1.08 without exceeding it.
        double peak = 0;
        for (int i = 0; i < 30; ++i) {
            m_clock->advance(0.01);
            peak = qMax(peak, mine->displayScale());
        }
        QVERIFY(peak > 1.07 && peak <= 1.08 + 1e-9);
        // Withdrawing the offer must return the pawn to the size its cell gives two pawns, 0.75,
        // and not to the full size set just before the offer.
        mine->Reset();
        m_clock->advance(0.1);
        QCOMPARE(mine->displayScale(), 0.75);
        QCOMPARE(Tween::activeCount(), 0);
    }

    void armedDieRevealsItsNumber_data()
    {
        QTest::addColumn<bool>("animated");
        QTest::newRow("animated") << true;
        QTest::newRow("headless") << false;
    }
    void armedDieRevealsItsNumber()
    {
        QFETCH(bool, animated);
        DiceController dice;
        dice.setAnimated(animated);
        QList<int> reports;
        // The first argument is the number to show, the third marks a computer's die, which cannot
        // be tapped, and the fourth asks for a timed roll. Without a roll the number is reported
        // with no time passing.
        dice.Init(4, [&](int n) { reports.append(n); }, false, true);
        QVERIFY(dice.isInteractable());
        dice.tap();
        dice.tap(); // ignored: the roll made the die untappable
        dice.tap();
        QVERIFY(dice.isRolling());
        // The two advances straddle the end of the roll by a millisecond on each side, pinning the
        // moment of the report. A list with a single 4 also shows that the extra taps started no
        // further rolls.
        m_clock->advance(DiceController::RollDuration - 0.001);
        QVERIFY(reports.isEmpty());
        m_clock->advance(0.002);
        QCOMPARE(reports, QList<int>{4});
        QCOMPARE(dice.face(), 4);
        QVERIFY(!dice.isRolling());
        QCOMPARE(dice.scale(), 1.0);
    }

    // While it rolls the die draws tumbling faces, never the same twice in a row, and tilts; then it
    // shows its number upright.
    void rollingDieTumblesThenShowsItsNumber()
    {
        DiceController dice;
        QList<int> shown;
        QList<double> tilts;
        // Frames are collected while the die is rolling; the change that sets it upright at the
        // end is left out of the count.
        connect(&dice, &DiceController::rollFrameChanged, this, [&] {
            if (dice.isRolling()) {
                shown.append(dice.shownFace());
                tilts.append(dice.rollTilt());
            }
        });
        QSignalSpy shownChanged(&dice, &DiceController::shownFaceChanged);
        // Before its first roll the die shows 0, which is not a face.
        QCOMPARE(dice.shownFace(), 0);
        dice.Init(4, [](int) {}, false, true);
        dice.tap();
        m_clock->advance(DiceController::RollDuration + 0.01);
        QCOMPARE(shown.size(), DiceController::RollFrames);
        for (int i = 0; i < shown.size(); ++i) {
            QVERIFY(shown[i] >= 1 && shown[i] <= 6);
            QVERIFY(i == 0 || shown[i] != shown[i - 1]);
            QVERIFY(tilts[i] >= -45 && tilts[i] < 45);
        }
        // A tilt of 0 is within the allowed range, so what is required is that some frame is
        // tilted.
        QVERIFY(std::any_of(tilts.begin(), tilts.end(), [](double t) { return t != 0; }));
        QVERIFY(!dice.isRolling());
        QCOMPARE(dice.shownFace(), 4);
        QCOMPARE(dice.rollTilt(), 0.0);
        // Neighbouring frames differ and the first one replaces 0, so each frame changes the shown
        // face. The final 4 may equal the last tumbling face and need not add a change, hence at
        // least and not more than.
        QVERIFY(shownChanged.count() >= shown.size());
    }

    void dieArmedWithZeroDrawsAndReportsWhatItShows()
    {
        // One generator with a fixed seed serves all sixty dice, so the draws are repeatable and
        // continue one sequence. Creating it inside the loop would restart that sequence for each
        // die.
        Random random(7);
        QSet<int> seen;
        for (int i = 0; i < 60; ++i) {
            DiceController dice;
            dice.setRandom(&random);
            // Zero lies outside 1 to 6, so a die that never reported fails the range check.
            int reported = 0;
            dice.Init(0, [&](int n) { reported = n; }, false, true);
            dice.tap();
            m_clock->advance(1);
            QVERIFY(reported >= 1 && reported <= 6);
            QCOMPARE(dice.face(), reported);
            seen.insert(reported);
        }
        QCOMPARE(seen.size(), 6);
    }

    void dieWithoutRollReportsAtOnceAndComputerDieIsNotTappable()
    {
        DiceController dice;
        int reported = 0;
        dice.Init(5, [&](int n) { reported = n; }, false, false);
        dice.tap();
        QCOMPARE(reported, 5);
        QVERIFY(!dice.isRolling());

        DiceController bot;
        reported = 0;
        // A tap on a computer's die does nothing even after a full second; its roll is started in
        // code through OnClickDiceButton(), and then takes its normal time.
        bot.Init(2, [&](int n) { reported = n; }, true, true);
        QVERIFY(!bot.isInteractable());
        bot.tap();
        m_clock->advance(1);
        QCOMPARE(reported, 0);
        bot.OnClickDiceButton();
        m_clock->advance(1);
        QCOMPARE(reported, 2);
    }

    void homePanelWithoutBoardDataGivesNothing()
    {
        HomePanel empty(1, {}, {});
        QVERIFY(empty.GetPath().isEmpty());
        // The slot starts at a recognisable point to show that a failed lookup returns false and
        // leaves the caller's value untouched.
        QPointF slot(9, 9);
        QVERIFY(!empty.GetPawnPosition(0, &slot));
        QCOMPARE(slot, QPointF(9, 9));
        empty.ResetPath(); // nothing to reset, no crash
    }

    void winnerPanelWritesTheRank_data()
    {
        QTest::addColumn<int>("rank");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("crown");
        QTest::newRow("first") << 1 << "1st" << true;
        QTest::newRow("second") << 2 << "2nd" << false;
        QTest::newRow("third") << 3 << "3rd" << false;
        QTest::newRow("fourth") << 4 << "4th" << false;
        QTest::newRow("not ranked") << 0 << "" << false;
    }
    void winnerPanelWritesTheRank()
    {
        QFETCH(int, rank);
        QFETCH(QString, text);
        QFETCH(bool, crown);
        HomePanel panel(2, {}, {});
        QSignalSpy changed(&panel, &HomePanel::winnerChanged);
        panel.SetWinner(rank);
        QCOMPARE(panel.rankText(), text);
        QCOMPARE(panel.winnerVisible(), rank != 0);
        QCOMPARE(panel.crownVisible(), crown);
        // Rank 0 on a new panel changes nothing, so no signal is expected; a real rank signals
        // once, although text, visibility and crown may all change.
        QCOMPARE(changed.count(), rank != 0 ? 1 : 0);
        panel.HideWinner();
        QCOMPARE(panel.rankText(), QString());
    }

    void blinkingCornerFadesOverAndOver()
    {
        HomePanel panel(0, {}, {});
        panel.StartBlink();
        QCOMPARE(panel.backgroundOpacity(), 0.5);
        // The opacity has gone from 0.5 to half of that at 0.35 s, and stands there again at 1.05
        // s, so the fade repeats instead of ending. The tolerance of 0.02 allows for the frame the
        // clock last drew.
        m_clock->advance(0.35);
        QVERIFY(qAbs(panel.backgroundOpacity() - 0.25) < 0.02);
        m_clock->advance(0.7);
        QVERIFY(qAbs(panel.backgroundOpacity() - 0.25) < 0.02);
        panel.StopBlink();
        QCOMPARE(panel.backgroundOpacity(), 0.0);
        QVERIFY(!panel.isBlinking());
        QCOMPARE(m_clock->frameObserverCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestBoardPieces)
#include "tst_board_pieces.moc"
