/*
 * Plays Ludo tables through LGameController on a hand-driven clock and checks what the table
 * shows, and when, against the rules engine. A typical test opens a table, connects lambdas to its
 * signals to note times and positions, and then advances the clock itself or lets GameTableDriver
 * tap the die and the pawns. The notes are then compared with the controller's delay constants or
 * with the state of the LocalGame behind the table. The clock is shared by the helpers and the
 * test slots and must exist before a table is opened, because opening advances it by zero to begin
 * the game. Several tests run on both an animated and a headless table, since the two must keep
 * the same pace.
 */
#include "GameTableDriver.h"
#include "support/ManualClock.h"

#include "game/pieces/Cell.h"
#include "game/pieces/HomePanel.h"
#include "game/table/Avatar.h"
#include "game/table/GameMenuController.h"
#include "game/table/GameStartController.h"
#include "rules/Board.h"
#include "rules/LocalGame.h"
#include "rules/Rng.h"
#include "services/text/TextPalette.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace ludo;
using ludo::test::GameTableDriver;

namespace {

// One walk as reported by moveStarted, filled by position in an aggregate initializer, so the
// order of the fields matters. done stays at -1 until moveDone arrives, which marks a walk the run
// did not see finish.
struct Move
{
    int pos, pawn, from, to;
    double started, done = -1;
};

} // namespace

// Tables are locals of the test slots while the clock is a member, so a table is gone by the time
// cleanup() destroys the clock it ran on.
class TestGameTable : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::ManualClock> m_clock;

    // The fixed default seed makes a run repeatable. Signals sent during OpenLocal or the
    // zero-length first frame are over before the caller gets the table, so a test that must see
    // them has to build its table by hand, as pawnsOfEmptySeatsAreNeverShown does.
    std::unique_ptr<LGameController> open(GameType type, int players, bool animated = true, quint64 seed = 11,
                                          PinColor color = PinColor::red)
    {
        LGameController::Options options;
        options.animated = animated;
        options.seed = seed;
        auto table = std::make_unique<LGameController>(options);
        table->OpenLocal(test::localTable(type, players, color), test::localSeats(type, players), QStringLiteral("me"));
        m_clock->advance(0); // the screen's first frame starts the game
        return table;
    }

    // A table of computer seats only, which plays by itself as the clock runs.
    std::unique_ptr<LGameController> openComputers(int players, bool animated, quint64 seed)
    {
        // The local user is "nobody", an id that matches none of the "bot0" to "bot3" seats, so no
        // seat waits for a tap and the clock alone drives the game.
        LGameController::Options options;
        options.animated = animated;
        options.seed = seed;
        auto table = std::make_unique<LGameController>(options);
        QList<LPlayerData> seats;
        for (int seat : rules::seatsInPlay(players)) {
            LPlayerData data;
            data.UserId = QStringLiteral("bot%1").arg(seat);
            data.Pos = seat;
            data.IsBot = true;
            seats.append(data);
        }
        // The table info is built for four and MaxPlayer is then set to the real count, which must
        // agree with the number of seats passed to OpenLocal.
        TableInfoModel info = test::localTable(GameType::COMPUTER, 4);
        info.MaxPlayer = players;
        table->OpenLocal(info, seats, QStringLiteral("nobody"));
        m_clock->advance(0);
        return table;
    }

    // The pieces must show what the rules decided once nothing moves any more.
    static void compareWithRules(const LGameController &table)
    {
        // Positions are looked up by seat first and pawn id second. This holds only at rest:
        // during a walk the rules already have the final position while the pawn is still on its
        // way. A QCOMPARE that fails in here returns from this helper only; the calling test is
        // marked as failed but runs on.
        const rules::BoardState &state = table.localGame()->state();
        for (LPlayerController *seat : table.GetPlayers()) {
            for (Pawn *pawn : seat->Pawns())
                QCOMPARE(pawn->Position(), int(state.positions[seat->Position()][pawn->ID()]));
        }
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and before each of its data rows, so every run
    // starts on a fresh clock at zero. setUpPacesTheFirstTurn relies on that when it compares a
    // clock reading directly with SetupDelay.
    void init()
    {
        m_clock = std::make_unique<test::ManualClock>();
    }
    // Runs after the test function has returned and its locals, the table among them, are
    // destroyed.
    void cleanup()
    {
        m_clock.reset();
    }

    // Each order is the same cycle of red, green, yellow, blue begun at the local colour, and each
    // step along it adds a quarter turn. Red has 90, green 90 + 90 = 180, yellow 270 written as
    // -90, and blue 360 written as 0.
    void boardFollowsTheLocalColour_data()
    {
        QTest::addColumn<PinColor>("color");
        QTest::addColumn<double>("angle");
        QTest::addColumn<QList<PinColor>>("order");
        using C = PinColor;
        QTest::newRow("red") << C::red << 90.0 << QList<C>{C::red, C::green, C::yellow, C::blue};
        QTest::newRow("green") << C::green << 180.0 << QList<C>{C::green, C::yellow, C::blue, C::red};
        QTest::newRow("yellow") << C::yellow << -90.0 << QList<C>{C::yellow, C::blue, C::red, C::green};
        QTest::newRow("blue") << C::blue << 0.0 << QList<C>{C::blue, C::red, C::green, C::yellow};
    }
    void boardFollowsTheLocalColour()
    {
        QFETCH(PinColor, color);
        QFETCH(double, angle);
        QFETCH(QList<PinColor>, order);
        auto table = open(GameType::COMPUTER, 4, true, 1, color);
        // Seating happens only after SetupDelay, which lies just around 0.2 s, so at 0.3 s the
        // players exist and can be checked.
        m_clock->advance(0.3);
        QCOMPARE(table->boardAngle(), angle);
        QCOMPARE(table->BoardColorIndexList(), order);
        for (int corner = 0; corner < 4; ++corner)
            QCOMPARE(table->GetHomePanel(corner)->homeColor(), order[corner]);
        // Seats take the colour of their corner, pawns that of their seat; the local user sits at corner 0.
        for (LPlayerController *seat : table->GetPlayers()) {
            QCOMPARE(seat->HomePosition(), seat->Position());
            QCOMPARE(seat->PlayerColor(), order[seat->HomePosition()]);
            for (Pawn *pawn : seat->Pawns())
                QCOMPARE(pawn->color(), order[seat->HomePosition()]);
        }
        QCOMPARE(table->GetMePlayer()->HomePosition(), 0);
        QVERIFY(table->GetMePlayer()->IsMine());
        // Only the picture turns: corner 0's start cell stays where the board data puts it.
        const rules::CellData &start = rules::Board::classic().cell(rules::Board::classic().cellAt(0, 0));
        QCOMPARE(table->GetPath(0).first()->position(), rules::gridToWorld(rules::Board::cellCentre(start), 0));
    }

    // The times start at -1 and are written only while negative, so a later change of visibility
    // or a later turn cannot overwrite the first one.
    void setUpPacesTheFirstTurn()
    {
        auto table = open(GameType::COMPUTER, 4);
        GameStartController *countdown = table->gameStartController();
        double countdownAt = -1, firstTurnAt = -1;
        int firstSeat = -1;
        connect(countdown, &GameStartController::visibleChanged, this, [&] {
            if (countdown->isVisible() && countdownAt < 0)
                countdownAt = m_clock->now();
        });
        connect(table.get(), &LGameController::turnGiven, this, [&](int pos) {
            if (firstTurnAt < 0) {
                firstTurnAt = m_clock->now();
                firstSeat = pos;
            }
        });
        // The two steps bracket the seating: at 0.19 s the player list is still empty, at 0.19 +
        // 0.02 = 0.21 s everyone is seated.
        m_clock->advance(0.19);
        QVERIFY(table->GetPlayers().isEmpty());
        m_clock->advance(0.02);
        // Seated and active, every pawn in its yard slot, the countdown running.
        QCOMPARE(table->GetPlayers().size(), 4);
        QCOMPARE(table->GetActivePlayers().size(), 4);
        for (LPlayerController *seat : table->GetPlayers()) {
            HomePanel *corner = table->GetHomePanel(seat->HomePosition());
            for (Pawn *pawn : seat->Pawns()) {
                QCOMPARE(pawn->Position(), -1);
                QCOMPARE(pawn->worldPosition(), corner->slotPosition(pawn->ID()));
                QCOMPARE(pawn->UserId(), seat->UserId());
            }
            QVERIFY(!seat->skipPanelVisible());
        }
        // This needs the clock to read the due time inside a callback, not the end of the 0.02 s
        // step that ran it; otherwise the note would say 0.21.
        QCOMPARE(countdownAt, LGameController::SetupDelay);
        QVERIFY(countdown->number() == 3);
        // The clock now stands at 3.21 s, still without a turn. The next second brings it to 4.21
        // s, so the first turn has to fall between the two.
        m_clock->advance(3.0);
        QCOMPARE(firstTurnAt, -1.0);
        m_clock->advance(1.0);
        QCOMPARE(firstTurnAt - countdownAt, LGameController::FirstTurnDelay);
        QCOMPARE(firstSeat, 0);
        QVERIFY(table->awaitingRoll());
        QVERIFY(table->GetMePlayer()->handVisible());
        QVERIFY(table->GetMePlayer()->turnHighlightVisible());
        QVERIFY(table->GetHomePanel(0)->isBlinking());
        QVERIFY(table->GetMePlayer()->diceController()->isInteractable());
    }

    // Tables of two and three leave seats empty: their pawns are never shown, neither before the
    // players are seated nor after, nor when the table was opened with four players before.
    void pawnsOfEmptySeatsAreNeverShown_data()
    {
        // seated lists the seat numbers that get a player. Two players sit opposite each other at
        // 0 and 2, three take 0 to 2, and the pawns of the seats left over must stay hidden.
        QTest::addColumn<GameType>("type");
        QTest::addColumn<int>("players");
        QTest::addColumn<QList<int>>("seated");
        QTest::addColumn<bool>("reopened");
        QTest::newRow("computer, 2") << GameType::COMPUTER << 2 << QList<int>{0, 2} << false;
        QTest::newRow("pass-and-play, 2") << GameType::LOCAL << 2 << QList<int>{0, 2} << false;
        QTest::newRow("pass-and-play, 3") << GameType::LOCAL << 3 << QList<int>{0, 1, 2} << false;
        QTest::newRow("pass-and-play, 3 after 4") << GameType::LOCAL << 3 << QList<int>{0, 1, 2} << true;
        QTest::newRow("computer, 4") << GameType::COMPUTER << 4 << QList<int>{0, 1, 2, 3} << false;
    }
    void pawnsOfEmptySeatsAreNeverShown()
    {
        QFETCH(GameType, type);
        QFETCH(int, players);
        QFETCH(QList<int>, seated);
        QFETCH(bool, reopened);
        // The table is made directly and not through open(), because the activeChanged handlers
        // must be connected before OpenLocal to catch a pawn that is shown only for a moment.
        LGameController::Options options;
        options.seed = 5;
        LGameController table(options);
        // The key is unique as pawn ids run from 0 to 3: pawn 3 of seat 2 gives 2 * 4 + 3 = 11.
        QList<int> shownEver; // seat * 4 + pawn of every pawn that was ever shown
        for (Pawn *pawn : table.Pawns()) {
            QVERIFY(!pawn->IsActive());
            connect(pawn, &Pawn::activeChanged, this, [&shownEver, pawn] {
                if (pawn->IsActive())
                    shownEver.append(pawn->seat() * 4 + pawn->ID());
            });
        }
        // One second is past SetupDelay, so the four-player game has really put its pawns on show.
        // Clearing the list afterwards leaves only what the second opening shows.
        if (reopened) {
            table.OpenLocal(test::localTable(type, 4), test::localSeats(type, 4), QStringLiteral("me"));
            m_clock->advance(1.0);
            shownEver.clear();
        }
        table.OpenLocal(test::localTable(type, players), test::localSeats(type, players),
                        QStringLiteral("me"));
        // Still short of SetupDelay, so after a reopening the pawns of the earlier game must be
        // hidden by now.
        m_clock->advance(0.1);
        for (Pawn *pawn : table.Pawns())
            QVERIFY2(!pawn->IsActive(), "nothing is shown before the players are seated");
        m_clock->advance(LGameController::SetupDelay + LGameController::FirstTurnDelay + 1.0);
        for (Pawn *pawn : table.Pawns()) {
            const bool inPlay = seated.contains(pawn->seat());
            QCOMPARE(pawn->IsActive(), inPlay);
            // Checking the history as well as the present state catches a pawn of an empty seat
            // that was shown and hidden again, which IsActive() alone would miss.
            QCOMPARE(shownEver.contains(pawn->seat() * 4 + pawn->ID()), inPlay);
        }
    }

    void computerRollsHalfASecondAfterItsTurn_data()
    {
        QTest::addColumn<bool>("animated");
        QTest::newRow("animated") << true;
        QTest::newRow("headless") << false;
    }
    // Follows seat 2 through the chain turnGiven, AutoRollDelay, first roll frame, RollDuration,
    // diceRolled. Each stage appends its time to its own list, and entry i of the three lists
    // belongs to the same turn.
    void computerRollsHalfASecondAfterItsTurn()
    {
        QFETCH(bool, animated);
        auto table = open(GameType::COMPUTER, 2, animated);
        DiceController *computerDie = table->GetPlayer(QString(), 2)->diceController();
        QList<double> turns, rollStarts, reports;
        connect(table.get(), &LGameController::turnGiven, this, [&](int pos) {
            if (pos == 2)
                turns.append(m_clock->now());
        });
        // The signal comes with each change of frame, so only frame 0 is taken as the start of a
        // roll.
        connect(computerDie, &DiceController::rollFrameChanged, this, [&] {
            if (computerDie->rollFrame() == 0)
                rollStarts.append(m_clock->now());
        });
        connect(table.get(), &LGameController::diceRolled, this, [&](int pos) {
            if (pos == 2)
                reports.append(m_clock->now());
        });
        GameTableDriver driver{*table, *m_clock};
        driver.playToEnd(600);
        // Without a minimum the loop below would pass on empty lists. The equal sizes that follow
        // prove one roll and one report per turn, which is what makes pairing by index valid.
        QVERIFY(turns.size() >= 10);
        QCOMPARE(rollStarts.size(), turns.size());
        QCOMPARE(reports.size(), turns.size());
        for (int i = 0; i < turns.size(); ++i) {
            // The times are sums of doubles, so differences are compared with a small tolerance
            // instead of for equality.
            QVERIFY(qAbs(rollStarts[i] - turns[i] - LPlayerBaseController::AutoRollDelay) < 1e-9);
            QVERIFY(qAbs(reports[i] - rollStarts[i] - DiceController::RollDuration) < 1e-9);
        }
        QVERIFY(!computerDie->isInteractable());
    }

    // Every move walks cell by cell at 0.35 s a cell (an opening is one step onto the start cell),
    // in the drawn and the headless table alike.
    void pawnsWalkAtTheirPace_data()
    {
        QTest::addColumn<bool>("animated");
        QTest::newRow("animated") << true;
        QTest::newRow("headless") << false;
    }
    void pawnsWalkAtTheirPace()
    {
        QFETCH(bool, animated);
        auto table = open(GameType::COMPUTER, 4, animated, 5);
        // Walks do not overlap, so a moveDone belongs to the last entry. The handler checks that
        // by comparing seat, pawn and target before it writes the end time.
        QList<Move> moves;
        connect(table.get(), &LGameController::moveStarted, this, [&](int pos, int pawn, int from, int to) {
            moves.append({pos, pawn, from, to, m_clock->now()});
        });
        connect(table.get(), &LGameController::moveDone, this, [&](int pos, int pawn, int position) {
            QVERIFY(!moves.isEmpty());
            Move &move = moves.last();
            QCOMPARE(pos, move.pos);
            QCOMPARE(pawn, move.pawn);
            QCOMPARE(position, move.to);
            move.done = m_clock->now();
            // The mover stands where the rules put it, on the cell of its path.
            Pawn *moved = table->GetPlayer(QString(), pos)->pawn(pawn);
            QCOMPARE(moved->Position(), int(table->localGame()->state().positions[pos][pawn]));
            QCOMPARE(moved->CellId(), table->GetPath(table->GetPlayer(QString(), pos)->HomePosition())[position]->Id());
        });
        GameTableDriver driver{*table, *m_clock};
        driver.playToEnd(150);
        QVERIFY(moves.size() >= 20);
        for (const Move &move : std::as_const(moves)) {
            if (move.done < 0)
                continue; // the game ended while the last one walked
            // A walk from 5 to 9 is 4 cells and must take 4 * 0.35 = 1.4 s. A pawn in its yard
            // stands at -1, and leaving it counts as a single cell.
            const int cells = move.from == -1 ? 1 : move.to - move.from;
            QVERIFY2(qAbs(move.done - move.started - cells * LGameController::moveDelay) < 1e-9,
                     qPrintable(QStringLiteral("%1 -> %2 took %3").arg(move.from).arg(move.to).arg(move.done - move.started)));
        }
    }

    // A captured pawn walks back to its start cell in 0.3 s (one plain step per cell), goes home
    // 0.1 s later in 0.35 s, and the capturer's extra turn comes 0.3 s after the capture.
    void capturedPawnWalksBack_data()
    {
        QTest::addColumn<bool>("animated");
        QTest::newRow("animated") << true;
        QTest::newRow("headless") << false;
    }
    void capturedPawnWalksBack()
    {
        QFETCH(bool, animated);
        auto table = open(GameType::COMPUTER, 4, animated, 9);
        // Times left at -1 mean that the stage was not reached. from is the path index where the
        // pawn was caught, and capturer is the seat whose move was running.
        struct Capture
        {
            Pawn *pawn;
            int from;
            double at;
            double atStart = -1, home = -1, nextTurn = -1;
            int capturer;
        };
        QList<Capture> captures;
        int mover = -1;
        // pawnCaptured names only the victim, so the capturing seat is remembered from the latest
        // moveStarted.
        connect(table.get(), &LGameController::moveStarted, this, [&](int pos) { mover = pos; });
        connect(table.get(), &LGameController::pawnCaptured, this, [&](int pos, int id) {
            Pawn *pawn = table->GetPlayer(QString(), pos)->pawn(id);
            // The position is read here, before the walk back begins to change it.
            captures.append({pawn, pawn->Position(), m_clock->now(), -1, -1, -1, mover});
            // The walk back ends on the first cell of the victim's own path, not on the
            // capturer's.
            const QPointF start = table->GetPath(table->GetPlayer(QString(), pos)->HomePosition()).first()->position();
            // The handlers keep an index and not a reference, because a later append may move the
            // list's entries in memory. They also stay connected when the same pawn is caught
            // again, and the tests for a negative time keep them from overwriting what an earlier
            // capture noted.
            const int index = int(captures.size()) - 1;
            connect(pawn, &Pawn::worldPositionChanged, this, [&, pawn, start, index] {
                if (pawn->worldPosition() == start && captures[index].atStart < 0)
                    captures[index].atStart = m_clock->now();
            });
            connect(pawn, &Pawn::positionChanged, this, [&, pawn, index] {
                if (pawn->Position() == -1 && captures[index].home < 0)
                    captures[index].home = m_clock->now();
            });
        });
        // Only the first turn after a capture is noted and checked; it must go to the capturer and
        // be flagged as extra.
        connect(table.get(), &LGameController::turnGiven, this, [&](int pos, int, bool extra) {
            for (Capture &capture : captures) {
                if (capture.nextTurn < 0) {
                    capture.nextTurn = m_clock->now();
                    QCOMPARE(pos, capture.capturer);
                    QVERIFY(extra);
                }
            }
        });
        GameTableDriver driver{*table, *m_clock};
        driver.playToEnd(400);
        QVERIFY(captures.size() >= 3);
        for (const Capture &capture : std::as_const(captures)) {
            // The run ended before another turn was given, so there is nothing to measure.
            if (capture.nextTurn < 0)
                continue;
            // A pawn in its yard is at -1 and one on its own start cell at 0; neither may be
            // captured, which leaves indexes from 1 up.
            QVERIFY(capture.from > 0);
            QVERIFY(qAbs(capture.nextTurn - capture.at - LGameController::biteDelay) < 1e-9);
            // A pawn taken back out before it got home arrives at once; all others walk the whole way.
            if (capture.home - capture.at < 0.7)
                continue;
            // Headless pieces jump at once and keep only the time.
            if (animated)
                QVERIFY(qAbs(capture.atStart - capture.at - LGameController::biteDelay) < 1e-9);
            QVERIFY(qAbs(capture.home - capture.at - (LGameController::biteDelay + LGameController::HomeDelay +
                                                     LGameController::moveDelay)) < 1e-9);
        }
    }

    // The table counts a step only once the pawn stands on it: at every new path index the pawn has
    // arrived on that index's cell. A drawn walk passes every cell between; a headless one lands
    // once, on its target.
    void everyStepLandsBeforeItCounts_data()
    {
        QTest::addColumn<bool>("animated");
        QTest::newRow("animated") << true;
        QTest::newRow("headless") << false;
    }
    void everyStepLandsBeforeItCounts()
    {
        QFETCH(bool, animated);
        auto table = open(GameType::COMPUTER, 4, animated, 5);
        // moveStarted sets the mover, its path and the indexes it should land on; positionChanged
        // collects the real landings; moveDone compares the two and clears the mover, so changes
        // between moves are not counted.
        Pawn *mover = nullptr;
        QList<Cell *> path;
        QList<int> expected, visited;
        int moves = 0;
        connect(table.get(), &LGameController::moveStarted, this, [&](int pos, int pawn, int from, int to) {
            LPlayerController *seat = table->GetPlayer(QString(), pos);
            mover = seat->pawn(pawn);
            path = table->GetPath(seat->HomePosition());
            expected.clear();
            visited.clear();
            // Leaving the yard lands on index 0 only. A drawn walk from 2 to 5 must give 3, 4, 5,
            // while the headless one gives just 5.
            if (from == -1)
                expected = {0};
            else if (!animated)
                expected = {to};
            else
                for (int index = from + 1; index <= to; ++index)
                    expected.append(index);
        });
        for (Pawn *pawn : table->Pawns()) {
            connect(pawn, &Pawn::positionChanged, this, [&, pawn] {
                // Other pawns change position too, for example a captured one on its way home, and
                // must not be mixed into the mover's list.
                if (pawn != mover || pawn->Position() < 0)
                    return;
                visited.append(pawn->Position());
                // Checked inside the signal, this fixes the order of events: the pawn has to
                // finish its step and stand on the cell before the new index is announced.
                QVERIFY(!pawn->isMoving());
                QCOMPARE(pawn->CellId(), path[pawn->Position()]->Id());
                QCOMPARE(pawn->worldPosition(), path[pawn->Position()]->position());
            });
        }
        connect(table.get(), &LGameController::moveDone, this, [&] {
            // Comparing whole lists also catches a cell that was skipped, reported twice or
            // reported out of order.
            QCOMPARE(visited, expected);
            mover = nullptr;
            ++moves;
        });
        GameTableDriver driver{*table, *m_clock};
        driver.playToEnd(150);
        QVERIFY(moves >= 20);
    }

    // Stopping the table halfway through a walk (a move, or a captured pawn's walk back) stops the
    // whole walk: the pawn stays where it stands and nothing of the walk is left on the clock.
    void stoppingMidWalkStopsTheWholeWalk_data()
    {
        QTest::addColumn<bool>("animated");
        QTest::addColumn<bool>("walkBack");
        QTest::newRow("move, animated") << true << false;
        QTest::newRow("move, headless") << false << false;
        QTest::newRow("walk back, animated") << true << true;
        QTest::newRow("walk back, headless") << false << true;
    }
    void stoppingMidWalkStopsTheWholeWalk()
    {
        QFETCH(bool, animated);
        QFETCH(bool, walkBack);
        // Computer seats only, so the clock can run until a suitable walk turns up without anyone
        // tapping.
        auto table = openComputers(4, animated, 9);
        Pawn *walker = nullptr;
        double stopAt = 0;
        if (walkBack) {
            connect(table.get(), &LGameController::pawnCaptured, this, [&](int pos, int id) {
                Pawn *victim = table->GetPlayer(QString(), pos)->pawn(id);
                // The first suitable capture wins. The victim needs at least two steps back for
                // there to be a second one to interrupt.
                if (walker || victim->Position() < 2)
                    return;
                walker = victim;
                // Halfway through the second of its steps back (a headless walk back is one step).
                stopAt = m_clock->now() + 1.5 * LGameController::biteDelay / victim->Position();
            });
        } else {
            connect(table.get(), &LGameController::moveStarted, this, [&](int pos, int id, int from, int to) {
                // A walk of three cells or more lasts at least 1.05 s, so the stop at 1.5 * 0.35 =
                // 0.525 s is well inside it, halfway through the second cell. Openings are passed
                // over because they have only one step.
                if (walker || from < 0 || to - from < 3)
                    return;
                walker = table->GetPlayer(QString(), pos)->pawn(id);
                stopAt = m_clock->now() + 1.5 * LGameController::moveDelay;
            });
        }
        // Gives up after 20000 * 0.05 = 1000 s of clock time, so a game that offers no suitable
        // walk fails below and does not loop forever.
        for (int i = 0; i < 20000 && !walker; ++i)
            m_clock->advance(0.05);
        QVERIFY(walker);
        m_clock->advance(stopAt - m_clock->now());
        // Makes sure the stop really hits a running walk; with a pawn at rest the checks that
        // follow would prove nothing.
        QVERIFY(walker->isMoving());
        table->Stop();

        // Read after Stop(), so the place where the stop leaves the pawn is the reference, and
        // only changes after it count.
        const QPointF place = walker->worldPosition();
        const int position = walker->Position();
        const int cellId = walker->CellId();
        int changes = 0;
        connect(walker, &Pawn::worldPositionChanged, this, [&] { ++changes; });
        connect(walker, &Pawn::positionChanged, this, [&] { ++changes; });
        connect(walker, &Pawn::cellIdChanged, this, [&] { ++changes; });
        // Five seconds is longer than the rest of the walk could last, so a step left behind would
        // show up as a change.
        m_clock->advance(5);
        QCOMPARE(changes, 0);
        QCOMPARE(walker->worldPosition(), place);
        QCOMPARE(walker->Position(), position);
        QCOMPARE(walker->CellId(), cellId);
        QVERIFY(!walker->isMoving());
        // These counts cover the whole clock, so the dice, turns and other timers of the table
        // must be gone as well, not just the walk.
        QCOMPARE(m_clock->frameObserverCount(), 0);
        QCOMPARE(m_clock->pendingCount(), 0);
    }

    void twoSeatsAlternate()
    {
        auto table = open(GameType::LOCAL, 2);
        // Holds only the turns that changed hands. Extra turns are left out, so the list must read
        // 0, 2, 0, 2 and so on, as two players sit at seats 0 and 2.
        QList<int> passes;
        int previous = -1;
        connect(table.get(), &LGameController::turnGiven, this, [&](int pos, int, bool extra) {
            if (extra)
                QCOMPARE(pos, previous); // an extra turn stays with the player
            else
                passes.append(pos);
            previous = pos;
        });
        GameTableDriver driver{*table, *m_clock};
        QVERIFY(driver.playToEnd());
        QVERIFY(passes.size() >= 20);
        for (int i = 0; i < passes.size(); ++i)
            QCOMPARE(passes[i], i % 2 == 0 ? 0 : 2);
    }

    // Whole games to the win dialog: the human seat (or every seat on a pass-and-play table) is
    // played by tapping the die and the offered pawns.
    void wholeGameToTheWinDialog_data()
    {
        QTest::addColumn<GameType>("type");
        QTest::addColumn<int>("players");
        QTest::addColumn<bool>("animated");
        QTest::addColumn<quint64>("seed");
        QTest::newRow("computer, 4 seats") << GameType::COMPUTER << 4 << true << quint64(3);
        QTest::newRow("computer, 2 seats, headless") << GameType::COMPUTER << 2 << false << quint64(8);
        QTest::newRow("pass-and-play, 3 seats") << GameType::LOCAL << 3 << true << quint64(21);
        QTest::newRow("pass-and-play, 4 seats, headless") << GameType::LOCAL << 4 << false << quint64(4);
    }
    void wholeGameToTheWinDialog()
    {
        QFETCH(GameType, type);
        QFETCH(int, players);
        QFETCH(bool, animated);
        QFETCH(quint64, seed);
        auto table = open(type, players, animated, seed);
        // Spies and handlers are connected before the driver starts, so every turn of the game is
        // counted. The first turn comes seconds after open(), so none is missed.
        QSignalSpy left(table.get(), &LGameController::leaveTable);
        double overAt = -1;
        connect(table.get(), &LGameController::gameOverChanged, this, [&] { overAt = m_clock->now(); });
        int turns = 0, humanTurns = 0;
        connect(table.get(), &LGameController::turnGiven, this, [&](int pos) {
            ++turns;
            // Counts turns of seats without a computer player. Each of them needs exactly one tap
            // on the die, which is compared with the driver's count after the game.
            humanTurns += table->GetPlayer(QString(), pos)->IsBot() ? 0 : 1;
        });
        GameTableDriver driver{*table, *m_clock};
        // Vary the choice so that more than the first pawn is played.
        driver.choose = [](const QList<int> &offered) { return offered.last(); };
        QVERIFY(driver.playToEnd());
        // A walk back takes 0.3 + 0.1 + 0.35 = 0.75 s, so one second is enough. It also runs one
        // second off the dialog's countdown, which the check of secondsLeft further down takes
        // into account.
        m_clock->advance(1.0); // let the last walk-backs finish

        QCOMPARE(driver.dieTaps, humanTurns);
        QVERIFY(driver.pawnTaps > 0);
        GameWinDialogController *dialog = table->winDialogController();
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->banner(), int(GameWinDialogController::Victory));
        const QList<LWinningDataModel> standings = dialog->dataList();
        QCOMPARE(standings.size(), players);
        QCOMPARE(dialog->items().size(), players);
        // The dialog must list the seats in the order in which the rules ranked them, so row i is
        // compared with entry i.
        const auto ruled = table->localGame()->standings();
        for (int i = 0; i < players; ++i) {
            QCOMPARE(standings[i].Rank, i + 1);
            QCOMPARE(standings[i].Pos, int(ruled[i].seat));
            QCOMPARE(standings[i].WinAmt, 0.0);
            QCOMPARE(dialog->items()[i]->amountText(), QString());
            QCOMPARE(dialog->items()[i]->scoreText(), QStringLiteral("-"));
            LPlayerController *seat = table->GetPlayer(standings[i].UserId);
            QVERIFY(seat);
            QCOMPARE(standings[i].Name, seat->Name());
            // The standings show the face the seat showed: same initials, same seat colour.
            QCOMPARE(dialog->items()[i]->avatar()->initials(), seat->avatar()->initials());
            QCOMPARE(dialog->items()[i]->avatar()->background(),
                     palette::hex(palette::corner(seat->PlayerColor()).top));
            // The game ends when one player is left, and that player is still ACTIVE with rank 0
            // on the seat although the dialog shows a number. With three seats the dialog has
            // ranks 1, 2, 3 and the seats hold 1, 2, 0.
            const bool last = i == players - 1;
            // Ranked players have all four pawns home in the win box; the one left is ranked MaxPlayer.
            QCOMPARE(seat->State(), last ? PlayerState::ACTIVE : PlayerState::WIN);
            QCOMPARE(seat->Rank(), last ? 0 : i + 1);
            int finished = 0;
            for (Pawn *pawn : seat->Pawns())
                finished += pawn->IsWin() ? 1 : 0;
            QCOMPARE(finished == 4, !last);
            QCOMPARE(table->GetHomePanel(seat->HomePosition())->winnerVisible(), !last);
        }
        QCOMPARE(standings.last().Rank, players);
        // Valid only because the extra second above let the last walks end.
        compareWithRules(*table);
        QVERIFY(!table->awaitingRoll() && !table->awaitingPawn());
        for (HomePanel *corner : table->GetAllHomePanel())
            QVERIFY(!corner->isBlinking());

        // Nothing won: back to the lobby after 40 s.
        QCOMPARE(dialog->secondsLeft(), GameWinDialogController::ReturnWithoutPrize - 1);
        // advance() takes a span, so the current time is subtracted to land 1 ms before the
        // deadline. The dialog still shows 1 there, so seconds are rounded up, and the next 2 ms
        // cross the deadline and must leave the table once.
        m_clock->advance(overAt + GameWinDialogController::ReturnWithoutPrize - 0.001 - m_clock->now());
        QCOMPARE(left.count(), 0);
        QCOMPARE(dialog->secondsLeft(), 1);
        m_clock->advance(0.002);
        QCOMPARE(left.count(), 1);
        QVERIFY(turns > 30);
        // Leaving stops everything the table had running.
        m_clock->advance(5);
        QCOMPARE(m_clock->frameObserverCount(), 0);
        QCOMPARE(m_clock->pendingCount(), 0);
    }

    // The table only paces the rules: with the same dice source, whole computer games through the
    // components give exactly the games of the bare rules (same turns, numbers and standings).
    void componentsPlayTheGamesOfTheRules_data()
    {
        QTest::addColumn<int>("players");
        QTest::newRow("2 seats") << 2;
        QTest::newRow("3 seats") << 3;
        QTest::newRow("4 seats") << 4;
    }
    // Records the games of the bare rules first and then plays the same number on one table. Each
    // side makes a single generator before its first game, so if the table drew one number too
    // many or too few, the turns after that would differ.
    void componentsPlayTheGamesOfTheRules()
    {
        QFETCH(int, players);
        constexpr int Games = 5;
        constexpr quint32 Seed = 99;

        // The bare rules.
        QList<QList<int>> expectedTurns;
        QList<QList<int>> expectedRanks;
        {
            rules::SeededRng rng(Seed);
            rules::BoardState seated;
            for (int seat : rules::seatsInPlay(players)) {
                seated.seats[seat].isPlayer = true;
                seated.seats[seat].homePosition = seat;
            }
            for (int game = 0; game < Games; ++game) {
                rules::LocalGame local(seated, players, rng);
                QList<int> turns;
                // The order of calls for a turn is fixed: ask for the seat and its number, report
                // that number as rolled, choose a pawn from the result, then click it. A negative
                // choice means that no pawn can move, and the loop goes on to the next turn
                // without a click.
                for (;;) {
                    const rules::LocalGame::Turn turn = local.getPlayerTurn();
                    if (turn.gameOver)
                        break;
                    // Seat and number are packed into one value: seat 2 rolling 5 gives 25.
                    // Standings are packed likewise, so seat 2 in first place gives 21.
                    turns.append(turn.seat * 10 + turn.diceNumber);
                    const rules::LocalGame::Roll roll = local.onPlayerDiceRolled(turn.diceNumber);
                    const int pawn = local.chooseComputerPawn(roll);
                    if (pawn >= 0)
                        local.onPawnClick(pawn);
                }
                QList<int> ranks;
                for (const auto &standing : local.standings())
                    ranks.append(standing.seat * 10 + standing.rank);
                expectedTurns.append(turns);
                expectedRanks.append(ranks);
            }
        }

        // The same games through one table, every seat a computer seat.
        rules::SeededRng rng(Seed);
        LGameController::Options options;
        options.animated = false;
        options.rng = &rng;
        LGameController table(options);
        QList<int> turns;
        // The number arrives with the turn itself, before the die has rolled. The connection is
        // made once for the five games, so the list is cleared before each opening.
        connect(&table, &LGameController::turnGiven, this, [&](int pos, int dice) { turns.append(pos * 10 + dice); });
        QList<LPlayerData> seats;
        for (int seat : rules::seatsInPlay(players)) {
            LPlayerData data;
            data.UserId = QStringLiteral("bot%1").arg(seat);
            data.Pos = seat;
            data.IsBot = true;
            seats.append(data);
        }
        TableInfoModel info = test::localTable(GameType::COMPUTER, 4);
        info.MaxPlayer = players;
        for (int game = 0; game < Games; ++game) {
            turns.clear();
            table.OpenLocal(info, seats, QStringLiteral("nobody"));
            // A true result from runUntilIdle is accepted only when the game is over. A table that
            // stalls with nothing left to run therefore fails here instead of looping forever.
            while (!table.isGameOver())
                QVERIFY(!m_clock->runUntilIdle(1.0) || table.isGameOver());
            QCOMPARE(turns, expectedTurns[game]);
            QList<int> ranks;
            for (const LWinningDataModel &row : table.standings())
                ranks.append(row.Pos * 10 + row.Rank);
            QCOMPARE(ranks, expectedRanks[game]);
        }
    }

    // A local table has nothing to confirm, so exit() from the menu has to close the menu and send
    // leaveTable once without opening the confirmation dialog.
    void menuExitLeavesALocalTableAtOnce()
    {
        auto table = open(GameType::COMPUTER, 4, false);
        QSignalSpy left(table.get(), &LGameController::leaveTable);
        QSignalSpy turns(table.get(), &LGameController::turnGiven);
        // Ten seconds is well past the set-up and the countdown, which end before 4.21 s, so the
        // exit happens in a running game.
        m_clock->advance(10);
        QVERIFY(turns.count() > 0);
        table->openMenu();
        QVERIFY(table->gameMenuController()->isVisible());
        table->gameMenuController()->exit();
        QVERIFY(!table->gameMenuController()->isVisible());
        QCOMPARE(left.count(), 1);
        QVERIFY(!table->exitConfirmationController()->isVisible());
        // The table stopped: no turn follows.
        const int given = int(turns.count());
        // Thirty more seconds would give a table that still ran time to hand out further turns;
        // the count must stay the same.
        m_clock->advance(30);
        QCOMPARE(int(turns.count()), given);
        QCOMPARE(m_clock->pendingCount(), 0);
    }

    void dieTapsOutOfTurnAreIgnored()
    {
        auto table = open(GameType::COMPUTER, 2);
        // Stops the clock at the moment of the first turn, which belongs to seat 0, with the die
        // waiting to be tapped.
        m_clock->advance(LGameController::SetupDelay + LGameController::FirstTurnDelay);
        QVERIFY(table->awaitingRoll());
        // The computer's die cannot be tapped, nor a pawn that is not offered.
        QVERIFY(!table->GetPlayer(QString(), 2)->diceController()->isInteractable());
        // The player's own pawn is refused as well, because a pawn is offered only after a roll.
        QVERIFY(!table->tapPawn(0, 0));
        QVERIFY(!table->tapPawn(2, 0));
        QVERIFY(table->tapDice());
        QVERIFY(!table->tapDice()); // rolling: a second tap does nothing
    }
};

// Runs the slots under a QCoreApplication, so no window system is needed. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestGameTable)
#include "tst_game_table.moc"
