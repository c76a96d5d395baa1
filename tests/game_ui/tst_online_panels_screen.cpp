// The online table's panels on the game screen, over a table of real seats on the manual clock:
// each panel drawn at a small and a large phone size, in English and in Hindi (screenshots in
// $LUDO_TEST_OUTPUT/game_ui), with checks of what a player must be able to see in each and that no
// label runs out of its box.
#include "game/online/ChatPanelController.h"
#include "game/online/EvenOddController.h"
#include "game/online/GameClockController.h"
#include "game/online/OnlineTablePanels.h"
#include "game/online/PrivateRoomInfoDialogController.h"
#include "game/online/ScoreBoardController.h"
#include "game/online/SearchingPanelController.h"
#include "game/online/TournyWinDialogController.h"
#include "game/online/TurboNumberPanelController.h"
#include "game/table/Avatar.h"
#include "game/table/LGameController.h"
#include "game/table/LocalTable.h"
#include "game/table/LPlayerController.h"
#include "game/table/TurnTimerController.h"
#include "services/localization/LocalizationManager.h"
#include "services/text/TextPalette.h"
#include "support/ManualClock.h"
#include "support/SceneItems.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickView>
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest>

#include <memory>

// References the statically linked QML plugin by name so that the linker keeps it and its types
// and resources get registered. Without it the qrc URL of GameScreen.qml set in scenes() would
// have nothing behind it. The macro has to stand at file scope, outside any namespace.
Q_IMPORT_QML_PLUGIN(Ludo_GamePlugin)

using namespace ludo;
using namespace ludo::test;

namespace {

const QString Me = QStringLiteral("me");

} // namespace

// Runs one data-driven test in which each row is a scene at one size and in one language. For
// every row init() deals a fresh four-seat game and makes the panels' controllers; scenes() then
// loads the game screen over both, feeds one panel through its controller, moves the manual clock
// by a known amount, and checks items, texts and pixel colours. cleanup() takes everything down
// again except the clock, which lives for the whole run.
class tst_OnlinePanelsScreen : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Made once, before the first init(), with the test object as its parent, so no row deletes
    // it. Its time is not set back between rows; a scene can therefore count only on how far it
    // advances the clock itself.
    void initTestCase() { m_clock = new test::ManualClock(this); }
    void init();
    void cleanup();

    void scenes_data();
    void scenes();

private:
    QList<LPlayerData> seatedPlayers() const;
    LPlayerController *seatOf(const QString &userId) const;
    void save(const QString &name, QImage *out = nullptr);

    // A plain pointer, since the test object owns the clock as its QObject parent.
    Scheduler *m_clock = nullptr;
    std::unique_ptr<LocalizationManager> m_l10n; // the views' L10n, made before them
    QString m_shotSuffix;                         // "_hi" for the Hindi shots
    std::unique_ptr<LGameController> m_game;
    std::unique_ptr<OnlineTablePanels> m_online;
    // Declared last so that it would also be destroyed first: members go in reverse order, which
    // gives the same sequence as cleanup(), the view before the controllers it shows and the
    // localization after them all.
    std::unique_ptr<QQuickView> m_view;
};

void tst_OnlinePanelsScreen::init()
{
    // A new manager for each row keeps the Hindi of one row out of the next. English rows never
    // call setLanguage(), so they depend on the language a new manager starts with.
    m_l10n = std::make_unique<LocalizationManager>();
    // A four-seat table with its players seated, waiting for the first roll.
    const LocalTableRecords records = buildLocalTable(GameType::COMPUTER, 4, PinColor::red, Me);
    LGameController::Options options;
    // The same seed for every row, so that what the game draws from it repeats from run to run.
    options.seed = 11;
    m_game = std::make_unique<LGameController>(options);
    QVERIFY(m_game->OpenLocal(records.table, records.players, Me));
    // Steps in small slices until the game wants a roll, and gives up after 200 of them, which is
    // 10 s of manual time. The check after the loop tells a game that got there from one that ran
    // out of steps.
    for (int i = 0; i < 200 && !m_game->awaitingRoll(); ++i)
        m_clock->advance(0.05);
    QVERIFY(m_game->awaitingRoll());
    m_clock->advance(2.5); // past the start banner
    m_online = std::make_unique<OnlineTablePanels>();
    // The same id that OpenLocal() was given, so the panels and the game agree on which seat is
    // the local player's.
    m_online->setLocalUserId(Me);
}

void tst_OnlinePanelsScreen::cleanup()
{
    // The view goes first because its QML holds plain pointers to the game and the panels, handed
    // over as initial properties; deleting either under a living screen would leave bindings on a
    // dead object.
    m_view.reset();
    m_online.reset();
    m_game.reset();
    // Objects passed to deleteLater() otherwise wait for an event loop to reach them. Delivering
    // those events here, for all receivers of this thread, ends them while m_l10n still exists and
    // before the next row builds its own table.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_l10n.reset();
}

// Turns the game's live seats into the player records that the panels take, in the order of
// GetAllPlayers(). Id, position and name come from the seat, while state and the even/odd values
// are fixed test data. Other fields keep their defaults; the player_dialog scene fills in HudData
// on a copy.
QList<LPlayerData> tst_OnlinePanelsScreen::seatedPlayers() const
{
    QList<LPlayerData> players;
    for (LPlayerController *seat : m_game->GetAllPlayers()) {
        // A seat with no user id has nobody in it and gets no record.
        if (seat->UserId().isEmpty())
            continue;
        LPlayerData data;
        data.UserId = seat->UserId();
        data.Pos = seat->Position();
        data.Name = seat->Name();
        data.state = PlayerState::ACTIVE;
        data.IsCanBuyEO = true;
        data.EOCount = 2;
        players.append(data);
    }
    return players;
}

// Linear search by user id, giving null when no seat matches. The scenes use the result without a
// check, which holds as long as they pass ids that came from seatedPlayers().
LPlayerController *tst_OnlinePanelsScreen::seatOf(const QString &userId) const
{
    for (LPlayerController *seat : m_game->GetAllPlayers()) {
        if (seat->UserId() == userId)
            return seat;
    }
    return nullptr;
}

// Grabs the window, writes it as a PNG and then checks the labels. A failing check here returns
// from save() only: the row is marked as failed, but the calling scene carries on with its next
// line.
void tst_OnlinePanelsScreen::save(const QString &name, QImage *out)
{
    // Drawn pictures (Canvas) paint from the event loop: let it run before the grab.
    QTest::qWait(30);
    const QImage image = m_view->grabWindow();
    // The size comes from the view and the suffix from the language, so rows don't overwrite each
    // other's pictures: "online_turbo" in Hindi at the small size becomes
    // online_turbo_hi_360x640.png.
    const QString file = QStringLiteral("%1/%2%3_%4x%5.png")
                             .arg(screenshotDir(QStringLiteral("game_ui")), name, m_shotSuffix)
                             .arg(m_view->width())
                             .arg(m_view->height());
    QVERIFY2(image.save(file), qPrintable(file));
    // Handed out before the label check, so the caller still gets its picture when a label
    // overflows.
    if (out)
        *out = image;
    // Looks through the whole screen, not just the panel under test, and reports all the
    // overflowing labels in one message.
    const QStringList overflowing = overflowingLabels(m_view->rootObject());
    QVERIFY2(overflowing.isEmpty(), qPrintable(overflowing.join(u'\n')));
}

// Builds 12 scenes × 2 sizes × 2 languages = 48 rows. A row is named like "chat 360x640 hi", which
// is also how to run it alone.
void tst_OnlinePanelsScreen::scenes_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("language");
    // Each name needs its own branch in scenes(); one without a branch ends in the QFAIL there.
    const QStringList scenes{"matchmaking", "private_waiting", "ready", "turbo", "timer", "ring_warning",
                             "skip_markers", "chat", "emoji", "player_dialog", "even_odd", "tournament_end"};
    for (const QString &scene : scenes) {
        // Both sizes have the same 9:16 shape, the second three times the first, so differences
        // between the two shots come from scaling and not from another layout shape.
        for (const QSize size : {QSize(360, 640), QSize(1080, 1920)}) {
            QTest::addRow("%s %dx%d", qPrintable(scene), size.width(), size.height()) << scene << size << "en";
            QTest::addRow("%s %dx%d hi", qPrintable(scene), size.width(), size.height()) << scene << size << "hi";
        }
    }
}

// Sets up the screen in the same way for every row, then takes the branch named by the scene. The
// branches follow one pattern: feed the controllers, advance the clock, save a shot, and check
// what the shot and the items show.
void tst_OnlinePanelsScreen::scenes()
{
    QFETCH(QString, scene);
    QFETCH(QSize, size);
    QFETCH(QString, language);
    const bool hindi = language == QLatin1String("hi");
    // The language is set before the view exists, so the screen's texts are made in it from the
    // start. A refused language fails the row instead of yielding English pictures with a Hindi
    // suffix.
    QVERIFY(!hindi || m_l10n->setLanguage(language));
    m_shotSuffix = hindi ? QStringLiteral("_hi") : QString();
    const QList<LPlayerData> players = seatedPlayers();
    // The scenes index this list up to 3, so a smaller table has to stop the row here.
    QCOMPARE(players.size(), 4);
    // Someone other than the local player: the second record, or the third when the second is the
    // local player.
    const LPlayerData opponent = players.at(1).UserId == Me ? players.at(2) : players.at(1);
    OnlineTablePanels &online = *m_online;

    m_view = std::make_unique<QQuickView>();
    m_view->setResizeMode(QQuickView::SizeRootObjectToView);
    // Initial properties must be set before setSource(), which creates the root item with them.
    // They are passed as QObject pointers, and ownership stays with the unique_ptr members.
    m_view->setInitialProperties({{QStringLiteral("game"), QVariant::fromValue<QObject *>(m_game.get())},
                                  {QStringLiteral("online"), QVariant::fromValue<QObject *>(m_online.get())}});
    m_view->resize(size);
    m_view->setSource(QUrl(QStringLiteral("qrc:/Ludo/Game/GameScreen.qml")));
    // Printed before the status check, because that comparison would report only the status and
    // not the QML error behind it.
    for (const QQmlError &error : m_view->errors())
        qWarning() << error.toString();
    QCOMPARE(m_view->status(), QQuickView::Ready);
    m_view->show();
    // Grabs and mouse clicks need a window that is really on screen, so nothing below may run
    // before this.
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    QQuickItem *root = m_view->rootObject();
    QImage image;

    if (scene == QLatin1String("matchmaking")) {
        TableInfoModel table;
        table.gameMode = GameMode::CLASSIC;
        table.MaxPlayer = 4;
        table.BetAmount = 10;
        online.searching()->open(table);
        // The 45 is the countdown in seconds. After the half second advanced below, 44.5 s remain
        // and the label still reads 00:45.
        online.searching()->applyPrivateGameInfo({QString(), 45, QString(), QString()});
        // Two players for four places, numbered from 0: place 1 holds the opponent and place 2 is
        // still searching, which is why the checks look at those two.
        online.searching()->applyPlayers({players.at(0), opponent});
        m_clock->advance(0.5);
        QQuickItem *searching = findItem(root, QStringLiteral("searchingPlace2"));
        QVERIFY(searching && isShown(searching));
        save(QStringLiteral("online_matchmaking"), &image);
        QCOMPARE(findItem(root, QStringLiteral("searchingTimer"))->property("text").toString(), QStringLiteral("00:45"));
        // The place still searching rolls: two moments of it differ.
        m_clock->advance(0.15);
        const QImage later = m_view->grabWindow();
        QVERIFY(differingPixels(image, later, pixelRect(findItem(searching, QStringLiteral("placeFrame")))) > 20);
        // The place taken shows the player's own picture, not a rolling one.
        QQuickItem *filled = findItem(root, QStringLiteral("searchingPlace1"));
        QQuickItem *initials = findItem(filled, QStringLiteral("avatarInitials"));
        QVERIFY(initials && isShown(initials));
        QCOMPARE(initials->property("text").toString(), Avatar::initialsOf(opponent.Name));
    } else if (scene == QLatin1String("private_waiting") || scene == QLatin1String("ready")) {
        // The countdown starts at 300 and the clock moves 2 s, so the label checked below reads
        // 298, in plain seconds here and not as minutes and seconds.
        online.privateWaiting()->applyPrivateGameInfo({QStringLiteral("48213377"), 300, QStringLiteral("4"), QStringLiteral("Classic")});
        m_clock->advance(2);
        QQuickItem *code = findItem(root, QStringLiteral("roomCode"));
        QVERIFY(code && isShown(code));
        QCOMPARE(code->property("text").toString(), QStringLiteral("48213377"));
        QCOMPARE(findItem(root, QStringLiteral("privateCountdown"))->property("text").toString(), QStringLiteral("298"));
        if (scene == QLatin1String("private_waiting")) {
            save(QStringLiteral("online_private_waiting"), &image);
            save(QStringLiteral("private_waiting"));
            // Share and leave side by side; a tap on share asks for the share sheet with the code.
            QQuickItem *share = findItem(root, QStringLiteral("privateShare"));
            QVERIFY(share && isShown(share));
            // The spy has to be connected before the tap. The room code is looked for in the
            // signal's second argument.
            QSignalSpy shared(online.privateWaiting(), &PrivateRoomInfoDialogController::shareRequested);
            QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, sceneCentre(share).toPoint());
            QCOMPARE(shared.size(), 1);
            QVERIFY(shared.first().at(1).toString().contains(QStringLiteral("48213377")));
            // The question before leaving, under its title.
            QTest::mouseClick(m_view.get(), Qt::LeftButton, {},
                              sceneCentre(findItem(root, QStringLiteral("privateLeave"))).toPoint());
            // Tapping leave only raises the question; the shot below shows it still open.
            QVERIFY(online.privateWaiting()->leaveQuestionVisible());
            QQuickItem *title = findItem(root, QStringLiteral("privateLeaveTitle"));
            QVERIFY(title && isShown(title));
            save(QStringLiteral("private_waiting_leave"));
        } else {
            // Neither player is ready yet. The same list goes to both controllers: after it the
            // waiting panel must be hidden and the ready button shown.
            const QList<ReadyDataModel> list{{Me, false}, {opponent.UserId, false}};
            online.privateWaiting()->applyReadyButtons(list);
            online.readyButton()->applyReadyButtons(list);
            seatOf(opponent.UserId)->SetIsReady(true);
            m_clock->advance(0.25);
            QVERIFY(!isShown(findItem(root, QStringLiteral("privateWaiting"))));
            QQuickItem *button = findItem(root, QStringLiteral("readyButton"));
            QVERIFY(button && isShown(button));
            save(QStringLiteral("online_ready"), &image);
            QVERIFY(pixelsNear(image, pixelRect(button), QColor::fromRgba(palette::GreenButton.bottom), 30) > 50);
        }
    } else if (scene == QLatin1String("turbo") || scene == QLatin1String("timer")) {
        const bool turbo = scene == QLatin1String("turbo");
        TableInfoModel table;
        table.gameMode = turbo ? GameMode::TURBO : GameMode::CLASSICFIXTIME;
        table.MaxPlayer = 4;
        online.scores()->applyTable(table);
        online.scores()->applyPlayers(players);
        // Scores are applied twice. The first round puts everyone at 0 as a baseline; the second
        // raises only the first two, to 40 and 25. The two unchanged seats get no effect, hence
        // exactly two score effects on screen further down.
        QList<PlayerPointsDataModel> points;
        for (const LPlayerData &p : players)
            points.append({p.UserId, p.Pos, 0});
        online.scores()->applyPoints(points);
        points[1].Points = 25;
        points[0].Points = 40;
        online.scores()->applyPoints(points);
        if (turbo) {
            DiceNumbersDataModel list{Me, 0, {}};
            // Twenty numbers: 0 to 2 are behind the player, with number 2 marked as lost, and 3 to
            // 19 are still to play, which makes the 17 moves left applied below. The last value
            // stays within 1 to 6; for i = 10 it is 70 % 6 + 1 = 5. The colour checks pick number
            // 10 as one still to play and number 2 as the lost one.
            for (int i = 0; i < 20; ++i)
                list.Numbers.append({i, i >= 3, i == 2, (i * 7) % 6 + 1});
            online.turbo()->setVisible(true);
            online.turbo()->applyNumberList(list);
            online.turbo()->applyTurboTurn({Me, players.at(0).Pos, 10, 10, 3, 4});
            online.turbo()->applyMoveLeft({17});
            online.scores()->playWinBoxBadge(players.at(0).Pos);
        } else {
            // The end comes first and the current time second, five minutes apart. After the 0.3 s
            // below, 299.7 s remain, shown as 04:59 because the clock drops the started second.
            online.clock()->applyGameTime({QStringLiteral("2026-12-24T10:05:00Z"), QStringLiteral("2026-12-24T10:00:00Z")});
        }
        m_clock->advance(0.3); // the score effects mid-way
        save(turbo ? QStringLiteral("online_turbo") : QStringLiteral("online_timer"), &image);
        QList<QQuickItem *> effects;
        findAll(root, QStringLiteral("scoreEffect"), effects);
        QCOMPARE(effects.size(), 2);
        QQuickItem *score = findItem(root, QStringLiteral("score%1").arg(opponent.Pos));
        QVERIFY(score && isShown(score));
        if (turbo) {
            QQuickItem *numbers = findItem(root, QStringLiteral("turboNumbers"));
            QVERIFY(numbers && isShown(numbers));
            QVERIFY(!isShown(findItem(root, QStringLiteral("yourTurn"))));
            QCOMPARE(findItem(root, QStringLiteral("movesLeft"))->property("text").toString(), QStringLiteral("17"));
            QVERIFY(isShown(findItem(root, QStringLiteral("winBoxBadge"))));
            // The whole strip of numbers has to lie inside the window at either size.
            QVERIFY(QRect(QPoint(0, 0), size).contains(pixelRect(numbers)));
            // The numbers still to play are drawn in their gold, the lost one in red.
            QVERIFY(pixelsNear(image, pixelRect(findItem(root, QStringLiteral("turboNumber10"))),
                               QColor::fromRgba(palette::TurboNumber.top), 10) > 10);
            QVERIFY(pixelsNear(image, pixelRect(findItem(root, QStringLiteral("turboNumber2"))),
                               QColor::fromRgba(palette::TurboSkip.top), 10) > 10);
        } else {
            QQuickItem *clock = findItem(root, QStringLiteral("gameClockText"));
            QVERIFY(clock && isShown(clock));
            QCOMPARE(clock->property("text").toString(), QStringLiteral("04:59"));
        }
    } else if (scene == QLatin1String("ring_warning")) {
        LPlayerController *timed = seatOf(opponent.UserId);
        timed->SetDiceTimer(3, false, 10, 10, {}); // a pawn choice of 10 s
        // Stops short of the warning, so that the same ring can be looked at on both sides of it.
        m_clock->advance(7.0);
        QQuickItem *seat = findItem(root, QStringLiteral("seat%1").arg(opponent.Pos));
        QQuickItem *ring = findItem(seat, QStringLiteral("turnRing"));
        QVERIFY(ring && isShown(ring));
        const QImage before = m_view->grabWindow();
        // Not one warning-red pixel may be there at 7 s. Otherwise the red counted after the next
        // second could come from the seat's own colours and would prove nothing.
        QCOMPARE(pixelsNear(before, pixelRect(ring), QColor(0xff, 0x3b, 0x30), 12), 0);
        m_clock->advance(1.0); // 8 s of 10: the warning
        QVERIFY(timed->ring()->warned());
        save(QStringLiteral("online_ring_warning"), &image);
        QVERIFY(pixelsNear(image, pixelRect(ring), QColor(0xff, 0x3b, 0x30), 12) > 20);
    } else if (scene == QLatin1String("skip_markers")) {
        LPlayerController *seat = seatOf(opponent.UserId);
        seat->SetActiveSkipTurnOption(true);
        seat->SetMaxSkipTurn(3);
        // The seat has its option and its limit of 3 set directly, while the count of 2 arrives
        // through the game, which has to pass it on to the right seat.
        m_game->SetTurnSkip({opponent.UserId, opponent.Pos, 2});
        m_clock->advance(0.1);
        save(QStringLiteral("online_skip_markers"), &image);
        QQuickItem *markers = findItem(findItem(root, QStringLiteral("seat%1").arg(opponent.Pos)), QStringLiteral("skipMarkers"));
        QVERIFY(markers && isShown(markers));
        QVERIFY(pixelsNear(image, pixelRect(markers), QColor(0xe5, 0x39, 0x35), 12) > 10);
    } else if (scene == QLatin1String("chat")) {
        ChatPanelController *chat = online.chat();
        chat->setAvailable(true);
        chat->setChatEnabled(true);
        chat->applyPlayers(players);
        chat->applyChat({opponent.UserId, QStringLiteral("Good luck everyone!")});
        chat->applyChat({Me, QStringLiteral("Thanks, you too")});
        // Markup sent as a message. A label that read it as rich text would show bold letters and
        // try to load a picture.
        chat->applyChat({players.at(3).UserId, QStringLiteral("<b>bold?</b><img src=\"https://example.com/x.png\">")});
        chat->tapChatButton();
        m_clock->advance(0.2);
        QVERIFY(isShown(findItem(root, QStringLiteral("chatPanel"))));
        save(QStringLiteral("online_chat"), &image);
        // Every chat text is drawn as plain text, the markup as the characters it is.
        QList<QQuickItem *> texts;
        findAll(root, QStringLiteral("chatLineText"), texts);
        findAll(root, QStringLiteral("chatBubbleText"), texts);
        // Three messages, each found twice: as a line in the panel and as a bubble. Both searches
        // add to the same list.
        QCOMPARE(texts.size(), 6);
        bool markupShown = false;
        for (QQuickItem *text : std::as_const(texts)) {
            QCOMPARE(text->property("textFormat").toInt(), int(Qt::PlainText));
            markupShown = markupShown || text->property("text").toString().contains(QStringLiteral("<img"));
        }
        // Makes sure the message with markup was among the texts looked at, with its tag still
        // there as characters.
        QVERIFY(markupShown);
    } else if (scene == QLatin1String("emoji")) {
        ChatPanelController *chat = online.chat();
        chat->setAvailable(true);
        chat->applyPlayers(players);
        // Two flights at once between different seats. The first one, from the opponent to the
        // seat of the first record, is the one whose position is measured below.
        chat->applyEmoji({opponent.UserId, Me, players.at(0).Pos, Emoji::Smile});
        chat->applyEmoji({players.at(3).UserId, opponent.UserId, opponent.Pos, Emoji::Tea});
        m_clock->advance(0.15);
        QList<QQuickItem *> flights;
        findAll(root, QStringLiteral("emojiFlight"), flights);
        QCOMPARE(flights.size(), 2);
        save(QStringLiteral("online_emoji"), &image);
        // Half-way between its two seats.
        const QRect from = pixelRect(findItem(root, QStringLiteral("seat%1").arg(opponent.Pos)));
        const QRect to = pixelRect(findItem(root, QStringLiteral("seat%1").arg(players.at(0).Pos)));
        const QPoint at = pixelRect(flights.first()).center();
        // The middle of the emoji has left the first seat and not yet reached the second, so it is
        // caught in flight and not resting at either end.
        QVERIFY(!from.contains(at) && !to.contains(at));
        m_clock->advance(2);
        // findAll() adds to the list it is given, so the old pointers must go before counting
        // again. After 2 s no flight may be left.
        flights.clear();
        findAll(root, QStringLiteral("emojiFlight"), flights);
        QCOMPARE(flights.size(), 0);
    } else if (scene == QLatin1String("player_dialog")) {
        ChatPanelController *chat = online.chat();
        chat->setAvailable(true);
        QList<LPlayerData> withStats = players;
        for (LPlayerData &p : withStats)
            p.HudData = QStringLiteral(R"({"Earnings":"1250","WinR":"48","TwoPWin":"12","FourPWin":"3","PvtTblWin":"1"})");
        chat->applyPlayers(withStats);
        // A tap on the opponent's picture opens its dialog.
        QQuickItem *seat = findItem(root, QStringLiteral("seat%1").arg(opponent.Pos));
        const QRect box = pixelRect(seat);
        // Finds the picture's centre in a seat laid out on a 172 × 92 grid, 36 units in from the
        // outer side and 33 down. A mirrored seat has its picture on the right, so there the
        // distance is taken from the right edge. For an unmirrored seat 344 × 184 pixels large the
        // tap lands 72 pixels in and 66 down.
        const QPoint portrait(seat->property("mirrored").toBool() ? box.right() - int(36 * box.width() / 172.0)
                                                                  : box.left() + int(36 * box.width() / 172.0),
                              box.top() + int(33 * box.height() / 92.0));
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, portrait);
        // The tap both opens the dialog and makes the tapped seat the target for emojis.
        QCOMPARE(chat->emojiTarget(), opponent.Pos);
        QQuickItem *name = findItem(root, QStringLiteral("playerName"));
        QVERIFY(name && isShown(name));
        QCOMPARE(name->property("text").toString(), QStringLiteral("%1 (%2)").arg(opponent.Name, opponent.UserId));
        save(QStringLiteral("online_player_dialog"), &image);
    } else if (scene == QLatin1String("even_odd")) {
        TableInfoModel table;
        table.gameType = GameType::ONLINE;
        table.gameMode = GameMode::CLASSIC;
        table.IsEvenOddEnable = true;
        table.EvenOddCost = 5;
        table.EvenOddCount = 3;
        online.evenOdd()->applyTable(table);
        online.evenOdd()->applyPlayer(players.at(0).UserId == Me ? players.at(0) : players.at(1));
        online.evenOdd()->setEven(true);
        m_clock->advance(0.1);
        QQuickItem *even = findItem(root, QStringLiteral("evenToggle"));
        QQuickItem *odd = findItem(root, QStringLiteral("oddToggle"));
        QVERIFY(even && isShown(even) && odd && isShown(odd));
        save(QStringLiteral("online_even_odd"), &image);
        // Even was switched on, so it must show the blue and odd the colour of a switched-off
        // toggle. Checking both shows that choosing one leaves the other off.
        QVERIFY(pixelsNear(image, pixelRect(even), QColor::fromRgba(palette::BlueButton.top), 10) > 20);
        QVERIFY(pixelsNear(image, pixelRect(odd), QColor::fromRgba(palette::ToggleOff.top), 10) > 20);
        QVERIFY(QRect(QPoint(0, 0), size).contains(pixelRect(findItem(root, QStringLiteral("evenOdd")))));
    } else if (scene == QLatin1String("tournament_end")) {
        TournyWinDialogController *end = online.tournamentEnd();
        // In order: the top score, the player's own score and the entries left, as the three
        // labels below confirm.
        end->InitDialog(TournyGameEndData{412, 388, 2});
        m_clock->advance(0.1);
        QQuickItem *dialog = findItem(root, QStringLiteral("tournamentEnd"));
        QVERIFY(dialog && isShown(dialog));
        QCOMPARE(findItem(root, QStringLiteral("yourScore"))->property("text").toString(), QStringLiteral("388"));
        QCOMPARE(findItem(root, QStringLiteral("topScore"))->property("text").toString(), QStringLiteral("412"));
        QCOMPARE(findItem(root, QStringLiteral("entryLeft"))->property("text").toString(), hindi ? QStringLiteral("आपकी बची प्रविष्टियाँ :2") : QStringLiteral("Your Entry Left :2"));
        QQuickItem *again = findItem(root, QStringLiteral("playAgain"));
        QQuickItem *lobby = findItem(root, QStringLiteral("backToLobby"));
        QVERIFY(again && isShown(again) && lobby && isShown(lobby));
        QVERIFY(QRect(QPoint(0, 0), size).contains(pixelRect(again)));
        // Saved before the tap, because playing again closes the dialog.
        save(QStringLiteral("tournament_end"), &image);
        // The button a person taps is the one that asks.
        QSignalSpy asked(end, &TournyWinDialogController::playAgainRequested);
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, pixelRect(again).center());
        QCOMPARE(asked.size(), 1);
        m_clock->advance(0.1);
        // One tap gives one request, and the dialog then hides without any answer from outside.
        QVERIFY(!isShown(dialog));
    } else {
        // Reached only by a scene name in scenes_data() that has no branch above; it keeps such a
        // row from passing without any checks.
        QFAIL("unknown scene");
    }
}

// Supplies main(), with the application object that a QQuickView needs, and runs the slots. The
// moc include after it is required because the Q_OBJECT class is declared in this source file and
// not in a header.
QTEST_MAIN(tst_OnlinePanelsScreen)
#include "tst_online_panels_screen.moc"
