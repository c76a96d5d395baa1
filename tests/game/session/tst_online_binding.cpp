// The online table's session bound to its panels: a scripted server stream through the event
// controller shows in the panels, and each panel tap reaches the server as its event.
#include "OnlineTableRig.h"

#include <QSignalSpy>

#include "game/online/ChatPanelController.h"
#include "game/online/EvenOddController.h"
#include "game/online/GameClockController.h"
#include "game/online/OnlineTablePanels.h"
#include "game/online/PrivateRoomInfoDialogController.h"
#include "game/online/ScoreBoardController.h"
#include "game/online/SearchingPanelController.h"
#include "game/online/TournamentPanelController.h"
#include "game/online/TournyWinDialogController.h"
#include "game/online/TurboNumberPanelController.h"
#include "game/session/OnlineTableBinding.h"
#include "services/audio/AudioManager.h"
#include "services/audio/SoundOutput.h"
#include "services/feedback/ToastController.h"
#include "services/feedback/ToastItem.h"

#include <QTest>

#include <functional>

using namespace ludo;
using namespace ludo::test;

namespace {

// The scenes expect these ids as the names the panels show, as in "u-me u-ann u-bob ?".
const QString Ann = QStringLiteral("u-ann");
const QString Bob = QStringLiteral("u-bob");

// A table session with its panels and their binding, as the shell makes them.
struct BoundTable
{
    // The order of these members matters. The binding takes pointers to the session, the panels
    // and the toasts, so it is declared last: built after them and destroyed before them.
    OnlineTableRig rig;
    ToastController toast;
    OnlineTablePanels panels;
    OnlineTableBinding binding{rig.session.get(), &panels, &toast};

    // The rig runs the join, with the binding's open() as its opening step, so the panels are
    // bound before the server's stream begins. The lambda holds info by reference and must
    // therefore be called before openAndJoin() returns.
    bool join(const TableInfoModel &info)
    {
        return rig.openAndJoin([this, &info] { return binding.open(info); });
    }
    // Gives an empty text when nothing was toasted, so a scene that expects a message fails on the
    // comparison instead of reading past an empty list.
    QString lastToast() const
    {
        return toast.toasts().isEmpty() ? QString() : toast.toasts().last()->text();
    }
};

using Script = std::function<void(BoundTable &)>;
using Scene = std::function<QStringList(BoundTable &)>;

// The table record of the rows. Even/odd is enabled for every type and mode, so a scene that finds
// its panel hidden, as on a turbo table, shows that the mode decided it. The cost of 2 is what the
// purchase row later expects as "2".
TableInfoModel tableOf(GameType type, GameMode mode, int players)
{
    TableInfoModel info = onlineTable(mode, players);
    info.gameType = type;
    // Matchmaking belongs to online tables; a private table shows its waiting room with the room
    // code instead.
    info.IsSearchingEnable = type == GameType::ONLINE;
    info.IsEvenOddEnable = true;
    info.EvenOddCost = 2;
    info.EvenOddCount = 3;
    return info;
}

// The player records of a started table: me at 0, the others at 1 and 2.
QList<LPlayerData> started(int eoCount = 0)
{
    QList<LPlayerData> players{seatRecord(Me, 0, PlayerState::ACTIVE, -1), seatRecord(Ann, 1, PlayerState::ACTIVE, -1),
                               seatRecord(Bob, 2, PlayerState::ACTIVE, -1)};
    // Just the local player, first in the list, gets chances and coins. The 50 coins cover the
    // price of 2, and the purchase scene continues from them with 48.
    players[0].EOCount = eoCount;
    players[0].IsCanBuyEO = true;
    players[0].Coins = 50;
    return players;
}

// Plays the server's start in its order: the seats, then the players on them, then the start
// itself. The table must have been joined before. eoCount is the number of even/odd chances the
// local player begins with.
void start(BoundTable &t, int eoCount = 0)
{
    t.rig.sendList(LEventCode::SEAT_POSITION, QList<PlayerPositionModel>{{0}, {1}, {2}});
    t.rig.sendList(LEventCode::SET_PLAYER_DATA, started(eoCount));
    t.rig.event(LEventCode::GAME_START_RESPONSE);
}

QString placesOf(const SearchingPanelController &panel)
{
    // Per place: its name when filled, "?" while searching, "-" when not shown.
    QStringList out;
    // The panel has four places whatever the number of players, and the text keeps their order.
    // After a stand-up the result can be "u-me ? u-bob ?", which shows that the others did not
    // move up.
    for (int i = 0; i < 4; ++i) {
        const SearchingSlot *place = panel.slotAt(i);
        out << (!place->shown() ? QStringLiteral("-") : place->filled() ? place->name() : QStringLiteral("?"));
    }
    return out.join(u' ');
}

} // namespace

// The rows carry a table and a callable, and the test body builds a new BoundTable, joins that
// table and runs the callable on it. No panel state passes from one row to the next. Server
// messages go in through the rig, and the results are read from the panels or from the rig's
// network.
class TestOnlineBinding : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The server's stream, as the referee sends it, shows in the panels: each scene plays its part
    // of the stream and reads what the panels show on the way.
    void streamShowsInThePanels_data()
    {
        // A scene returns everything it saw as one list of texts, so values read at different
        // moments are compared together and in order. Flags appear as "1" and "0".
        QTest::addColumn<TableInfoModel>("table");
        QTest::addColumn<Scene>("scene");
        QTest::addColumn<QStringList>("shown");

        const TableInfoModel classic4 = tableOf(GameType::ONLINE, GameMode::CLASSIC, 4);
        // A player who has sat down before the game starts. The scenes capture this helper by
        // value because they run after this function has returned, when a reference to it would
        // dangle.
        const auto waiting = [](const QString &user, int pos) { return seatRecord(user, pos, PlayerState::INACTIVE, -1); };

        QTest::newRow("matchmaking fills its places and counts down")
            << classic4 << Scene([waiting](BoundTable &t) {
                   // The 65 is the waiting time in seconds. After 5.2 seconds 59.8 are left and
                   // the panel shows "01:00", so this countdown rounds up.
                   t.rig.send(LEventCode::SET_PRIVATE_GAME_INFO, PrivateGameDataModel{QString(), 65, QString(), QString()});
                   t.rig.sendList(LEventCode::SET_PLAYER_DATA, QList<LPlayerData>{waiting(Me, 0), waiting(Ann, 1)});
                   // The server repeats the whole list when someone joins. Players already shown
                   // keep their places, and Bob fills the next one.
                   t.rig.sendList(LEventCode::SET_PLAYER_DATA,
                                  QList<LPlayerData>{waiting(Me, 0), waiting(Ann, 1), waiting(Bob, 2)});
                   t.rig.advance(5.2);
                   return QStringList{placesOf(*t.panels.searching()), t.panels.searching()->timerText()};
               })
            << QStringList{"u-me u-ann u-bob ?", "01:00"};
        QTest::newRow("a waiting player's stand-up frees the place")
            << classic4 << Scene([waiting](BoundTable &t) {
                   t.rig.sendList(LEventCode::SET_PLAYER_DATA,
                                  QList<LPlayerData>{waiting(Me, 0), waiting(Ann, 1), waiting(Bob, 2)});
                   // Ann's place goes back to searching while Bob stays at the third; the list of
                   // players is not sent again for this.
                   t.rig.send(LEventCode::STANDUP_RESPONSE, PlayerInfoModel{Ann, 1});
                   t.rig.advance(1);
                   return QStringList{placesOf(*t.panels.searching())};
               })
            << QStringList{"u-me ? u-bob ?"};
        QTest::newRow("the start collects the bets, closes matchmaking and opens chat")
            << classic4 << Scene([](BoundTable &t) {
                   start(t);
                   // Has to be read before time moves on: the collection lasts CollectTime, and
                   // the step of 0.1 seconds beyond it closes the panel.
                   const bool collecting = t.panels.searching()->collecting();
                   t.rig.advance(SearchingPanelController::CollectTime + 0.1);
                   return QStringList{QString::number(collecting), QString::number(t.panels.searching()->isVisible()),
                                      QString::number(t.panels.chat()->available())};
               })
            << QStringList{"1", "0", "1"};
        QTest::newRow("private waiting, then the ready button")
            << tableOf(GameType::PRIVATE, GameMode::CLASSIC, 2) << Scene([waiting](BoundTable &t) {
                   // On a private table the same message opens the waiting room with its code. Its
                   // countdown shows plain seconds, 300 less 2 giving "298", and the matchmaking
                   // timer must stay off, hence the first "0".
                   t.rig.send(LEventCode::SET_PRIVATE_GAME_INFO,
                              PrivateGameDataModel{QStringLiteral("48213377"), 300, QStringLiteral("2"), QStringLiteral("Classic")});
                   t.rig.advance(2);
                   QStringList shown{t.panels.privateWaiting()->roomCode(), t.panels.privateWaiting()->countdownText(),
                                     QString::number(t.panels.searching()->timerRunning())};
                   t.rig.sendList(LEventCode::SET_PLAYER_DATA, QList<LPlayerData>{waiting(Me, 0), waiting(Ann, 2)});
                   // Once the ready buttons arrive, the waiting room closes and the button takes
                   // over, at first with the text for a player who is not ready.
                   t.rig.sendList(LEventCode::SET_READY_BUTTON_IS_ENABLE, QList<ReadyDataModel>{{Me, false}, {Ann, false}});
                   shown << QString::number(t.panels.privateWaiting()->isVisible()) << t.panels.readyButton()->text();
                   // The button follows the server's answer: with the local player ready, the same
                   // button now offers to cancel.
                   t.rig.send(LEventCode::PLAYER_READY_STATUS_RESPONSE, ReadyDataModel{Me, true});
                   shown << t.panels.readyButton()->text();
                   t.rig.sendList(LEventCode::SET_PLAYER_DATA, QList<LPlayerData>{seatRecord(Me, 0, PlayerState::ACTIVE, -1),
                                                                                  seatRecord(Ann, 2, PlayerState::ACTIVE, -1)});
                   t.rig.event(LEventCode::GAME_START_RESPONSE);
                   return shown << QString::number(t.panels.readyButton()->isVisible());
               })
            << QStringList{"48213377", "298", "0", "0", "Press To Play Game!", "Cancel To Play", "0"};
        QTest::newRow("chat of the room's seated players, as plain text")
            << classic4 << Scene([](BoundTable &t) {
                   start(t);
                   t.panels.chat()->setChatEnabled(true);
                   t.rig.broadcast(QStringLiteral("ChatMessage"), json::toObject(ChatModel{Ann, QStringLiteral("<b>gl</b>")}));
                   // Of the three lines, this one and the next fail one condition each: Bob is
                   // seated but writes from another room, and the stranger writes in this room
                   // without a seat. Only Ann meets both, and her markup stays as typed.
                   t.rig.broadcast(QStringLiteral("ChatMessage"), json::toObject(ChatModel{Bob, QStringLiteral("other room")}),
                                   QStringLiteral("room-99"));
                   t.rig.broadcast(QStringLiteral("ChatMessage"),
                                   json::toObject(ChatModel{QStringLiteral("u-stranger"), QStringLiteral("not seated")}));
                   QStringList lines;
                   for (QObject *line : t.panels.chat()->lines())
                       lines << line->property("name").toString() + QStringLiteral(": ") + line->property("text").toString();
                   return lines;
               })
            << QStringList{"u-ann: <b>gl</b>"};
        QTest::newRow("even/odd chances: the seating, the count, a purchase")
            << classic4 << Scene([](BoundTable &t) {
                   // The first count, "2 Left", comes from the player's own record at the start,
                   // before any even/odd message.
                   start(t, 2);
                   QStringList shown{QString::number(t.panels.evenOdd()->isVisible()), t.panels.evenOdd()->countText()};
                   t.rig.send(LEventCode::UPDATE_EVEN_ODD_COUNT, EvenOddDataModel{Me, 1, 0, true});
                   shown << t.panels.evenOdd()->countText();
                   // The 3 is the new total and not an addition: the panel goes from 1 to 3, not
                   // to 4. The toast comes with the purchase; the plain count update before it is
                   // not checked for one.
                   t.rig.send(LEventCode::PURCHASES_EVEN_ODD_RESPONSE, EvenOddDataModel{Me, 3, 48, false});
                   return shown << t.panels.evenOdd()->countText() << t.lastToast();
               })
            << QStringList{"1", "2 Left", "1 Left", "3 Left", "Successfully subscribed!"};
        QTest::newRow("the clock and the points of a timer table")
            << tableOf(GameType::ONLINE, GameMode::CLASSICFIXTIME, 4) << Scene([](BoundTable &t) {
                   start(t);
                   // The first time is the end and the second the server's present time, so the
                   // span of 300 seconds does not depend on the clock of the machine running the
                   // test.
                   t.rig.send(LEventCode::SET_GAME_TIME,
                              GameTimerModel{QStringLiteral("2026-12-24T10:05:00Z"), QStringLiteral("2026-12-24T10:00:00Z")});
                   t.rig.sendList(LEventCode::SET_PLAYER_POINTS,
                                  QList<PlayerPointsDataModel>{{Me, 0, 40}, {Ann, 1, 25}, {Bob, 2, 0}});
                   // 299.7 seconds are left and the clock shows "04:59", so it rounds down where
                   // the matchmaking countdown rounds up. The effects are counted while they still
                   // run: one each for 40 and 25, none for the player with 0 points.
                   t.rig.advance(0.3); // the score effects mid-way
                   return QStringList{t.panels.clock()->text(), t.panels.scores()->seat(0)->text(),
                                      t.panels.scores()->seat(1)->text(),
                                      QString::number(t.panels.scores()->effects().size())};
               })
            << QStringList{"04:59", "40", "25", "2"};
        QTest::newRow("a turbo table's numbers, turn, losses and moves")
            << tableOf(GameType::ONLINE, GameMode::TURBO, 4) << Scene([](BoundTable &t) {
                   start(t);
                   DiceNumbersDataModel list{Me, 0, {}};
                   // The numbers run from 1 to 6 and start over, so index 2 holds 3, the value the
                   // scene reads back.
                   for (int i = 0; i < TurboNumberPanelController::Count; ++i)
                       list.Numbers.append({i, true, false, i % 6 + 1});
                   t.rig.send(LEventCode::SET_NUMBER_LIST, list);
                   t.rig.send(LEventCode::SET_TOTAL_GAME_MOVE, MoveLeftDataModel{17});
                   // The array names places in the list, not dice numbers: 0 and 1 are lost, and
                   // the number at index 1 must then report its skip.
                   t.rig.event(LEventCode::SET_TURBO_SKIPED_NUMBER, QJsonArray{0, 1});
                   // The turn's 2 becomes the current index, the first place after the two that
                   // were lost.
                   t.rig.send(LEventCode::SET_PLAYER_TURN_TURBO, TurboTurnDataModel{Me, 0, 10, 10, 2, 3});
                   TurboNumberPanelController *turbo = t.panels.turbo();
                   // The last value is the even/odd panel. It stays hidden on a turbo table even
                   // though the table record enables it.
                   return QStringList{QString::number(turbo->isVisible()), QString::number(turbo->numberAt(2)->number()),
                                      QString::number(turbo->currentIndex()), QString::number(turbo->numberAt(1)->skip()),
                                      turbo->moveLeftText(), QString::number(t.panels.evenOdd()->isVisible())};
               })
            << QStringList{"1", "3", "2", "1", "17", "0"};
        QTest::newRow("a tournament's end opens its dialog with the server's figures")
            << tableOf(GameType::ONLINE, GameMode::TOURNAMENT, 1) << Scene([](BoundTable &t) {
                   // The message gives the top score first, then the player's own, then the
                   // entries left; the list below reads the player's score before the top one. The
                   // end is sent without a start, as the dialog needs just the joined table.
                   t.rig.send(LEventCode::TOURNY_GAME_END, TournyGameEndData{412, 388, 2});
                   const TournyWinDialogController *end = t.panels.tournamentEnd();
                   return QStringList{QString::number(end->isVisible()), QString::number(end->yourScore()),
                                      QString::number(end->topScore()), end->entryLeftText(),
                                      QString::number(end->canPlayAgain())};
               })
            << QStringList{"1", "388", "412", "Your Entry Left :2", "1"};
        // The lambda is called on the spot, to set the prize on the record within the row's
        // expression.
        QTest::newRow("a tournament's feed: prize pool, moves left, the leader")
            << [] { TableInfoModel t = tableOf(GameType::ONLINE, GameMode::TOURNAMENT, 1); t.WinAmount = 1000; return t; }()
            << Scene([](BoundTable &t) {
                   t.rig.send(LEventCode::SET_TOTAL_GAME_MOVE, MoveLeftDataModel{27});
                   // The panel cuts the 17-character name to its first ten characters and adds
                   // three dots, which gives "Lakshmi Na...".
                   t.rig.send(LEventCode::SET_TOURNY_HIGH_SCORE_DATA, TournyTopPlayerInfo{QStringLiteral("Lakshmi Narayanan"), {}, 512});
                   t.rig.sendList(LEventCode::SET_PLAYER_POINTS, QList<PlayerPointsDataModel>{{Me, 0, 64}});
                   const TournamentPanelController *feed = t.panels.tournament();
                   return QStringList{QString::number(feed->isVisible()), feed->prizeText(), QString::number(feed->moveLeft()),
                                      QString::number(feed->yourScore()), QString::number(feed->highScore()),
                                      feed->highScoreHolderText()};
               })
            << QStringList{"1", "Rs. 1000", "27", "64", "512", "New High Score by Lakshmi Na..."};
        QTest::newRow("no entries left: no Play Again")
            << tableOf(GameType::ONLINE, GameMode::TOURNAMENT, 1) << Scene([](BoundTable &t) {
                   // Equal scores count as the top score, so 388 against 388 gives "1", while no
                   // entries left turns Play Again off. The two answers are independent.
                   t.rig.send(LEventCode::TOURNY_GAME_END, TournyGameEndData{388, 388, 0});
                   const TournyWinDialogController *end = t.panels.tournamentEnd();
                   return QStringList{QString::number(end->canPlayAgain()), QString::number(end->isTopScore()),
                                      end->entryLeftText()};
               })
            << QStringList{"0", "1", "Your Entry Left :0"};
        QTest::newRow("a Flash message is toasted, another kind is not")
            << classic4 << Scene([](BoundTable &t) {
                   // The order matters: if the second message were toasted as well, it would be
                   // the last toast and the scene would see it.
                   t.rig.send(LEventCode::FLASH_MESSAGE, MsgModel{QStringLiteral("Flash"), QStringLiteral("No opponents found")});
                   t.rig.send(LEventCode::FLASH_MESSAGE, MsgModel{QStringLiteral("Wait"), QStringLiteral("Waiting for players")});
                   return QStringList{t.lastToast()};
               })
            << QStringList{"No opponents found"};
    }
    void streamShowsInThePanels()
    {
        QFETCH(TableInfoModel, table);
        QFETCH(Scene, scene);
        QFETCH(QStringList, shown);
        BoundTable t;
        QVERIFY(t.join(table));
        QCOMPARE(scene(t), shown);
    }

    // Each tap of a panel goes to the server as its event (or broadcast) with its data.
    void tapsReachTheServer_data()
    {
        QTest::addColumn<TableInfoModel>("table");
        QTest::addColumn<Script>("tap");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariantMap>("data");
        const TableInfoModel classic = tableOf(GameType::ONLINE, GameMode::CLASSIC, 4);
        // Auto roll is a setting of the table that tableOf() leaves alone, so its row gets a copy
        // with the flag set.
        TableInfoModel autoRoll = classic;
        autoRoll.IsEnableAutoDiceRoll = true;
        const QString user = QStringLiteral("UserId");

        QTest::newRow("chat line") << classic << Script([](BoundTable &t) {
            t.panels.chat()->send(QStringLiteral("well played"));
        }) << "ChatMessage" << QVariantMap{{user, Me}, {"Message", "well played"}};
        // sendEmoji() is told the emoji but not the receiver. That comes from the seat the list
        // was opened for: seat 1 becomes both Ann's id and the position in the data.
        QTest::newRow("emoji at a seat") << classic << Script([](BoundTable &t) {
            t.panels.chat()->openEmojiList(1);
            t.panels.chat()->sendEmoji(int(Emoji::Tea));
        }) << "SendEmoji" << QVariantMap{{"FromUserId", Me}, {"ToUserId", Ann}, {"ToUserPosition", 1}, {"emojiType", "Tea"}};
        // Buying takes two steps, the tap and its confirmation. The start has already given the
        // player 50 coins and the right to buy.
        QTest::newRow("even/odd purchase") << classic << Script([](BoundTable &t) {
            t.panels.evenOdd()->tapBuy();
            t.panels.evenOdd()->confirmPurchase();
        }) << "17" << QVariantMap{{user, Me}, {"EOCost", "2"}};
        // start() leaves the player with no chances, so two are granted before the toggle is used.
        QTest::newRow("even toggle") << classic << Script([](BoundTable &t) {
            t.rig.send(LEventCode::UPDATE_EVEN_ODD_COUNT, EvenOddDataModel{Me, 2, 0, true});
            t.panels.evenOdd()->setEven(true);
        }) << "18" << QVariantMap{{user, Me}, {"NumberType", "EVEN"}};
        QTest::newRow("auto roll toggle") << autoRoll << Script([](BoundTable &t) {
            t.rig.send(LEventCode::GAME_HAND_ID, HandIdDataModel{QStringLiteral("H-1"), {}});
            t.panels.autoRoll()->toggle();
        }) << "25" << QVariantMap{{user, Me}, {"IsDiceAuto", "True"}};
        // The server lists the player as not ready, so a tap asks for the opposite and sends
        // "True".
        QTest::newRow("ready button") << tableOf(GameType::PRIVATE, GameMode::CLASSIC, 4) << Script([](BoundTable &t) {
            t.rig.sendList(LEventCode::SET_READY_BUTTON_IS_ENABLE, QList<ReadyDataModel>{{Me, false}, {Ann, false}});
            t.panels.readyButton()->tap();
        }) << "20" << QVariantMap{{user, Me}, {"IsReady", "True"}};
        // Going back asks first; the event expected here follows the answer yes.
        QTest::newRow("leaving the private waiting room") << tableOf(GameType::PRIVATE, GameMode::CLASSIC, 4)
                                                          << Script([](BoundTable &t) {
            t.rig.send(LEventCode::SET_PRIVATE_GAME_INFO,
                       PrivateGameDataModel{QStringLiteral("48213377"), 300, QStringLiteral("4"), QStringLiteral("Classic")});
            t.panels.privateWaiting()->tapBack();
            t.panels.privateWaiting()->answerLeave(true);
        }) << "10" << QVariantMap{{user, Me}};
    }
    void tapsReachTheServer()
    {
        QFETCH(TableInfoModel, table);
        QFETCH(Script, tap);
        QFETCH(QString, method);
        QFETCH(QVariantMap, data);
        BoundTable t;
        QVERIFY(t.join(table));
        // The private rows act in the waiting room before any game starts, so they send the
        // messages they need themselves.
        if (table.gameType == GameType::ONLINE)
            start(t);
        tap(t);
        t.rig.net.settle();
        // The method tells the two routes apart: a name such as "ChatMessage" is a broadcast, a
        // number such as "17" a raised event. They are recorded in different places, so each needs
        // its own way of reading. The method must not be empty, or front() has nothing to return.
        if (method.front().isLetter()) {
            const QList<QJsonObject> sent = t.rig.net.sent(QStringLiteral("PublicBroadcast"));
            // An exact count also shows that the join and the start sent no broadcast of their
            // own.
            QCOMPARE(sent.size(), 1);
            QCOMPARE(sent[0].value("Method").toString(), method);
            QCOMPARE(sent[0].value("RoomId").toString(), RoomId);
            QCOMPARE(sent[0].value("Data").toObject().toVariantMap(), data);
            return;
        }
        const BaseDataModel sent = t.rig.lastRaised();
        QCOMPARE(sent.Method, method);
        QCOMPARE(sent.RoomId, RoomId);
        QCOMPARE(sent.Data.toObject().toVariantMap(), data);
    }

    // Both ways out of the tournament's end leave the room; "Play Again" also asks for the next
    // entry of the table's tournament, once.
    void tournamentEndLeaves_data()
    {
        QTest::addColumn<bool>("again");
        QTest::newRow("play again") << true;
        QTest::newRow("back to the lobby") << false;
    }
    void tournamentEndLeaves()
    {
        QFETCH(bool, again);
        BoundTable t;
        TableInfoModel table = tableOf(GameType::ONLINE, GameMode::TOURNAMENT, 1);
        // The id that the binding's signal has to hand on, so the next entry is for this same
        // tournament.
        table.TId = QStringLiteral("T1");
        QVERIFY(t.join(table));
        QSignalSpy next(&t.binding, &OnlineTableBinding::tournamentPlayAgainWanted);
        t.rig.send(LEventCode::TOURNY_GAME_END, TournyGameEndData{50, 40, 1});
        TournyWinDialogController *end = t.panels.tournamentEnd();
        if (again) {
            // Two taps in a row stand for an impatient player: they must still give one LeaveRoom
            // and one request for another entry.
            end->tapPlayAgain();
            end->tapPlayAgain();
        } else {
            end->tapBackToLobby();
        }
        t.rig.net.settle();
        QVERIFY(!end->isVisible());
        QCOMPARE(t.rig.net.sent(QStringLiteral("LeaveRoom")).size(), 1);
        // Going back to the lobby leaves the room just the same but must not ask for another
        // entry.
        QCOMPARE(next.size(), again ? 1 : 0);
        if (again)
            QCOMPARE(next.first().first().toString(), QStringLiteral("T1"));
    }

    // A tournament table's server comes from a server answer: the connection moves only to a host
    // the installation names, and the table goes back to the lobby otherwise, without a join.
    void tournamentServerMustBeAllowed()
    {
        BoundTable t;
        TableInfoModel table = tableOf(GameType::ONLINE, GameMode::TOURNAMENT, 1);
        table.PluginUrl = QStringLiteral("tables.evil.example:5000");
        // Attached before the table is opened, since the refusal may come at any time from then
        // on.
        QSignalSpy left(t.rig.table.get(), &LGameController::leaveTable);
        // This test connects and opens by hand, because join() goes through the rig's own join,
        // which must not take place here.
        QVERIFY(t.rig.net.connect());
        // open() still reports success: the refusal shows in the toast and the leaveTable signal,
        // which are read after the network has settled.
        QVERIFY(t.binding.open(table));
        t.rig.net.settle();
        QVERIFY(t.rig.net.sent(QStringLiteral("JoinRoom")).isEmpty());
        QVERIFY(t.rig.net.toasts.contains(QStringLiteral("Invalid server address!")));
        // The table is given up exactly once, and no JoinRoom was sent before that.
        QCOMPARE(left.size(), 1);
        QVERIFY(!t.rig.session->IsOnTournamentServer());
    }

    // The matchmaking panel's searching sound loops while it searches and stops for the bet
    // collection; its countdown ticks.
    void panelsSound()
    {
        // The audio manager owns this object from the next lines on. The plain pointer is kept to
        // ask what was played and is valid as long as the manager lives, which is to the end of
        // the test.
        auto *output = new RecordingSoundOutput;
        const auto on = [] { return true; };
        // Both gates answer yes, so no setting mutes what is counted. The manager is declared
        // before the table and therefore outlives the panels that make the sounds.
        AudioManager audio(std::unique_ptr<SoundOutput>(output), AudioManager::Gates{on, on});
        BoundTable t;
        // Switched on before the join, because joining is what starts the search and its loop.
        t.panels.searching()->setSoundOn(true);
        QVERIFY(t.join(tableOf(GameType::ONLINE, GameMode::CLASSIC, 4)));
        QVERIFY(output->isPlaying(AUDIO::SEARCHING_PLAYER));
        QVERIFY(output->isLooping(AUDIO::SEARCHING_PLAYER));
        t.rig.send(LEventCode::SET_PRIVATE_GAME_INFO, PrivateGameDataModel{QString(), 65, QString(), QString()});
        // Counting down from 65 for 2.5 seconds passes the values 65, 64 and 63, one tick each,
        // which makes three.
        t.rig.advance(2.5);
        QCOMPARE(output->playCount(AUDIO::CLOCK_TICK), 3);
        start(t);
        QVERIFY(!output->isPlaying(AUDIO::SEARCHING_PLAYER));
        QCOMPARE(output->playCount(AUDIO::COLLECT_BET), 1);
        // Still 1 after the start: the loop ran from a single play and was not begun again by the
        // messages in between.
        QCOMPARE(output->playCount(AUDIO::SEARCHING_PLAYER), 1);
    }
};

// Like the other tests of the session this needs no display, as the panels are checked through
// their controllers and not drawn.
QTEST_GUILESS_MAIN(TestOnlineBinding)
#include "tst_online_binding.moc"
