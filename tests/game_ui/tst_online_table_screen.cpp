// The game screen of a real online table: the table session over the server session, its panels
// and their binding as the shell makes them, the test playing the server. Each scene is drawn at a
// small and a large phone size (screenshots in $LUDO_TEST_OUTPUT/game_ui).
#include "game/session/OnlineTableRig.h"

#include "game/online/ChatPanelController.h"
#include "game/online/OnlineTablePanels.h"
#include "game/online/SearchingPanelController.h"
#include "game/online/TurboNumberPanelController.h"
#include "game/session/OnlineTableBinding.h"
#include "game/table/Avatar.h"
#include "services/feedback/ToastController.h"
#include "support/SceneItems.h"

#include <QQuickItem>
#include <QQuickView>
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest>

#include <memory>

// Draws the online game screen in four scenes at two sizes each, checking item properties and
// saving a screenshot of every state. A row builds a fresh rig, binds the panels to its session,
// opens and joins a table, and only then loads the QML over the table and the panels. Server
// messages sent through the rig then change what the screen shows, and the clock is advanced by
// hand before anything is grabbed or read. The rig is a member while everything that points into
// it is local to the scene, so the rig goes last. The import below links the static QML plugin the
// screen is loaded from.
Q_IMPORT_QML_PLUGIN(Ludo_GamePlugin)

using namespace ludo;
using namespace ludo::test;

namespace {

const QString Ann = QStringLiteral("u-ann");
const QString Bob = QStringLiteral("u-bob");
const QString Cy = QStringLiteral("u-cy");

// The record is built without a name, which is filled in afterwards; the seat's avatar initials
// are later compared with those derived from it.
LPlayerData named(const QString &userId, int pos, PlayerState state, const QString &name)
{
    LPlayerData data = seatRecord(userId, pos, state, -1);
    data.Name = name;
    return data;
}

// The list order equals the seat position, with the local player first. The matchmaking scene
// relies on this: its first two entries are seats 0 and 1, so place 1 belongs to Ann.
QList<LPlayerData> fourSeats(PlayerState state)
{
    return {named(Me, 0, state, QStringLiteral("Asha")), named(Ann, 1, state, QStringLiteral("Ann")),
            named(Bob, 2, state, QStringLiteral("Bob")), named(Cy, 3, state, QStringLiteral("Cy"))};
}

} // namespace

class tst_OnlineTableScreen : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The screen and its panels go before the table they draw.
    void cleanup() { m_rig.reset(); }
    void scenes_data();
    void scenes();

private:
    void start();
    void save(QQuickView &view, const QString &name);

    // A failed check returns from scenes() early; because the rig is held here, the view, binding
    // and panels are still destroyed before it.
    std::unique_ptr<OnlineTableRig> m_rig;
};

// Takes a four-seat table from joined to playing: seats, then their players, then the start. The
// clock ends 0.1 past CollectTime, so it doesn't stop exactly on the boundary, and the searching
// places are expected to be gone.
void tst_OnlineTableScreen::start()
{
    m_rig->sendList(LEventCode::SEAT_POSITION, QList<PlayerPositionModel>{{0}, {1}, {2}, {3}});
    m_rig->sendList(LEventCode::SET_PLAYER_DATA, fourSeats(PlayerState::ACTIVE));
    m_rig->event(LEventCode::GAME_START_RESPONSE);
    m_rig->advance(SearchingPanelController::CollectTime + 0.1);
}

// A failed write marks the test as failed but returns only from this helper, so the scene's
// remaining checks still run.
void tst_OnlineTableScreen::save(QQuickView &view, const QString &name)
{
    // Drawn pictures (Canvas) paint from the event loop: let it run before the grab.
    QTest::qWait(30);
    const QImage image = view.grabWindow();
    // The size is part of the name, so the two rows of a scene don't overwrite each other: turbo
    // at 360 by 640 gives online_table_turbo_360x640.png.
    const QString file = QStringLiteral("%1/%2_%3x%4.png")
                             .arg(screenshotDir(QStringLiteral("game_ui")), name)
                             .arg(view.width())
                             .arg(view.height());
    QVERIFY2(image.save(file), qPrintable(file));
}

void tst_OnlineTableScreen::scenes_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QSize>("size");
    // Four scenes at two sizes make eight rows. These names are matched as text in scenes(), whose
    // last branch is chat, so a new name without a branch of its own would run the chat scene.
    for (const char *scene : {"matchmaking", "turbo", "chat", "tournament"}) {
        for (const QSize size : {QSize(360, 640), QSize(1080, 1920)})
            QTest::addRow("%s %dx%d", scene, size.width(), size.height()) << QString::fromLatin1(scene) << size;
    }
}

void tst_OnlineTableScreen::scenes()
{
    QFETCH(QString, scene);
    QFETCH(QSize, size);
    m_rig = std::make_unique<OnlineTableRig>();
    ToastController toast;
    OnlineTablePanels panels;
    // Declared after the panels and the toast it points to, so it is destroyed before them.
    OnlineTableBinding binding(m_rig->session.get(), &panels, &toast);
    const bool tournament = scene == QLatin1String("tournament");
    // Matchmaking and chat share the classic table. The tournament is the solo case: one seat, no
    // search, and a win amount that has to show up as the prize text.
    TableInfoModel info = onlineTable(scene == QLatin1String("turbo") ? GameMode::TURBO
                                      : tournament                    ? GameMode::TOURNAMENT
                                                                      : GameMode::CLASSIC,
                                      tournament ? 1 : 4);
    info.IsSearchingEnable = !tournament;
    info.WinAmount = tournament ? 1000 : 0;
    // The join is completed before the view exists, so the screen is created over a table already
    // joined.
    QVERIFY(m_rig->openAndJoin([&] { return binding.open(info); }));

    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    // Initial properties apply while the root object is created, so they must be set before
    // setSource().
    view.setInitialProperties({{QStringLiteral("game"), QVariant::fromValue<QObject *>(m_rig->table.get())},
                               {QStringLiteral("online"), QVariant::fromValue<QObject *>(&panels)}});
    view.resize(size);
    view.setSource(QUrl(QStringLiteral("qrc:/Ludo/Game/GameScreen.qml")));
    // Printed before the status check, which would otherwise end the test without telling why the
    // QML didn't load.
    for (const QQmlError &error : view.errors())
        qWarning() << error.toString();
    QCOMPARE(view.status(), QQuickView::Ready);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QQuickItem *root = view.rootObject();

    if (scene == QLatin1String("matchmaking")) {
        // Two of four seated, the wait counting down.
        m_rig->send(LEventCode::SET_PRIVATE_GAME_INFO, PrivateGameDataModel{QString(), 45, QString(), QString()});
        // Only positions 0 and 1 are filled, so place 1 must carry Ann's initials while place 2 is
        // still shown without a player. The half second run next is less than a whole one, so the
        // timer is still expected to read 00:45.
        QList<LPlayerData> waiting = fourSeats(PlayerState::INACTIVE).mid(0, 2);
        m_rig->sendList(LEventCode::SET_PLAYER_DATA, waiting);
        m_rig->advance(0.5);
        save(view, QStringLiteral("online_table_matchmaking"));
        QCOMPARE(findItem(root, QStringLiteral("searchingTimer"))->property("text").toString(), QStringLiteral("00:45"));
        QQuickItem *filled = findItem(root, QStringLiteral("searchingPlace1"));
        QVERIFY(filled && isShown(filled));
        QCOMPARE(findItem(filled, QStringLiteral("avatarInitials"))->property("text").toString(),
                 Avatar::initialsOf(QStringLiteral("Ann")));
        QVERIFY(isShown(findItem(root, QStringLiteral("searchingPlace2"))));
    } else if (scene == QLatin1String("turbo")) {
        start();
        DiceNumbersDataModel list{Me, 0, {}};
        // The numbers run 1 to 6 and start over, since 7 leaves 1 when divided by 6: entry 2 gives
        // 14 % 6 + 1 = 3. The first flag is set from entry 3 on, the second for entry 1 alone.
        for (int i = 0; i < TurboNumberPanelController::Count; ++i)
            list.Numbers.append({i, i >= 3, i == 1, (i * 7) % 6 + 1});
        m_rig->send(LEventCode::SET_NUMBER_LIST, list);
        m_rig->send(LEventCode::SET_TOTAL_GAME_MOVE, MoveLeftDataModel{17});
        // Zeros first, so the second list is a change from a known score: 40, 25 and 10 points
        // gained, and none for the last seat.
        m_rig->sendList(LEventCode::SET_PLAYER_POINTS,
                        QList<PlayerPointsDataModel>{{Me, 0, 0}, {Ann, 1, 0}, {Bob, 2, 0}, {Cy, 3, 0}});
        m_rig->sendList(LEventCode::SET_PLAYER_POINTS,
                        QList<PlayerPointsDataModel>{{Me, 0, 40}, {Ann, 1, 25}, {Bob, 2, 10}, {Cy, 3, 0}});
        m_rig->send(LEventCode::SET_PLAYER_TURN_TURBO, TurboTurnDataModel{Me, 0, 10, 10, 3, 4});
        m_rig->advance(0.3);
        save(view, QStringLiteral("online_table_turbo"));
        QQuickItem *numbers = findItem(root, QStringLiteral("turboNumbers"));
        QVERIFY(numbers && isShown(numbers));
        // The whole panel has to lie inside the window, which the small size is the likelier to
        // break.
        QVERIFY(QRect(QPoint(0, 0), size).contains(pixelRect(numbers)));
        QCOMPARE(findItem(root, QStringLiteral("movesLeft"))->property("text").toString(), QStringLiteral("17"));
        QQuickItem *score = findItem(root, QStringLiteral("score1"));
        QVERIFY(score && isShown(score));
        QVERIFY(!isShown(findItem(root, QStringLiteral("searchingPlace1"))));
    } else if (tournament) {
        // The solo table with its feed, then its end.
        m_rig->sendList(LEventCode::SEAT_POSITION, QList<PlayerPositionModel>{{0}});
        m_rig->sendList(LEventCode::SET_PLAYER_DATA, QList<LPlayerData>{named(Me, 0, PlayerState::ACTIVE, QStringLiteral("Asha"))});
        m_rig->event(LEventCode::GAME_START_RESPONSE);
        m_rig->send(LEventCode::SET_TOTAL_GAME_MOVE, MoveLeftDataModel{24});
        m_rig->sendList(LEventCode::SET_PLAYER_POINTS, QList<PlayerPointsDataModel>{{Me, 0, 132}});
        m_rig->send(LEventCode::SET_TOURNY_HIGH_SCORE_DATA, TournyTopPlayerInfo{QStringLiteral("Lakshmi"), {}, 410});
        m_rig->advance(0.5);
        save(view, QStringLiteral("online_table_tournament"));
        QQuickItem *feed = findItem(root, QStringLiteral("tournamentPanel"));
        QVERIFY(feed && isShown(feed));
        QVERIFY(QRect(QPoint(0, 0), size).contains(pixelRect(feed)));
        QCOMPARE(findItem(root, QStringLiteral("tournamentMoves"))->property("text").toString(), QStringLiteral("24"));
        QCOMPARE(findItem(root, QStringLiteral("tournamentHighScore"))->property("text").toString(), QStringLiteral("410"));
        QCOMPARE(findItem(root, QStringLiteral("tournamentScore"))->property("text").toString(), QStringLiteral("132"));
        QCOMPARE(findItem(root, QStringLiteral("tournamentPrize"))->property("text").toString(), QStringLiteral("Rs. 1000"));
        // Sent after the running feed was saved and checked, because it moves the screen on to its
        // end panel.
        m_rig->send(LEventCode::TOURNY_GAME_END, TournyGameEndData{410, 132, 2});
        m_rig->advance(0.3);
        QVERIFY(isShown(findItem(root, QStringLiteral("tournamentEnd"))));
        save(view, QStringLiteral("online_table_tournament_end"));
    } else {
        start();
        panels.chat()->setChatEnabled(true);
        // All the messages arrive before the chat button is tapped, so the three lines counted
        // below also show that earlier messages are kept.
        m_rig->broadcast(QStringLiteral("ChatMessage"), json::toObject(ChatModel{Ann, QStringLiteral("Good luck everyone!")}));
        m_rig->broadcast(QStringLiteral("ChatMessage"), json::toObject(ChatModel{Me, QStringLiteral("Thanks, you too")}));
        m_rig->broadcast(QStringLiteral("ChatMessage"), json::toObject(ChatModel{Bob, QStringLiteral("<b>bold?</b>")}));
        panels.chat()->tapChatButton();
        m_rig->advance(0.2);
        QVERIFY(isShown(findItem(root, QStringLiteral("chatPanel"))));
        save(view, QStringLiteral("online_table_chat"));
        QList<QQuickItem *> lines;
        findAll(root, QStringLiteral("chatLineText"), lines);
        // Checked before the loop, which would pass without testing anything on an empty list.
        // Plain text matters for the last message, whose tags automatic format detection would
        // turn into bold type.
        QCOMPARE(lines.size(), 3);
        for (QQuickItem *line : std::as_const(lines))
            QCOMPARE(line->property("textFormat").toInt(), int(Qt::PlainText));
    }
}

QTEST_MAIN(tst_OnlineTableScreen)
#include "tst_online_table_screen.moc"
