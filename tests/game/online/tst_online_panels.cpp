// The panels of an online table fed with the server's records: matchmaking places, ready button,
// chat and emoji, even/odd, the turbo numbers, points with their effects, and skip markers.
#include "game/online/ChatPanelController.h"
#include "game/online/EvenOddController.h"
#include "game/online/GameClockController.h"
#include "game/online/OnlineTablePanels.h"
#include "game/online/PrivateRoomInfoDialogController.h"
#include "game/online/ScoreBoardController.h"
#include "game/online/SearchingPanelController.h"
#include "game/online/TurboNumberPanelController.h"
#include "game/table/LGameController.h"
#include "game/table/LPlayerController.h"
#include "support/ManualClock.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace ludo;

namespace {

const QString Me = QStringLiteral("me");

// The name falls back to the user id, so a test that passes no name sees the id wherever a panel
// shows a name.
LPlayerData player(const QString &userId, int pos, const QString &name = {})
{
    LPlayerData data;
    data.UserId = userId;
    data.Pos = pos;
    data.Name = name.isEmpty() ? userId : name;
    data.state = PlayerState::ACTIVE;
    return data;
}

// The default bet of 10 is the amount that searchingRollAndCollection() expects in the panel
// title.
TableInfoModel table(GameMode mode, int players, double bet = 10)
{
    TableInfoModel info;
    info.gameType = GameType::ONLINE;
    info.gameMode = mode;
    info.MaxPlayer = players;
    info.BetAmount = bet;
    return info;
}

// Which places show and what: "me" for a filled one, "?" searching, "-" hidden.
QString places(const SearchingPanelController &panel)
{
    QString out;
    for (int i = 0; i < 4; ++i) {
        const SearchingSlot *place = panel.slotAt(i);
        // Hidden is tested first, so a place that is not shown prints "-" whatever else it holds.
        // A filled place prints only the first letter of its name, so the users of one row need
        // different initials.
        out += !place->shown() ? QStringLiteral("-") : place->searching() ? QStringLiteral("?") : place->name().left(1);
    }
    return out;
}

} // namespace

// Each test builds the controllers it needs, feeds them records by hand and moves time with
// m_clock, so effects that last seconds are checked without waiting. Signals are caught with
// QSignalSpy, which shows what a panel would send. Qt Test calls init() and cleanup() around each
// data row as well, so no timer is carried from one row to the next.
class TestOnlinePanels : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::ManualClock> m_clock;

private Q_SLOTS:
    void init() { m_clock = std::make_unique<test::ManualClock>(); }
    // The controllers are locals of the test slots and are already destroyed when this runs, so
    // the clock outlives whatever was scheduled on it.
    void cleanup() { m_clock.reset(); }

    // The local player takes place 0; others the place that holds them already, else the first
    // free one; a four-player panel searches in the place after the last one taken; a player who
    // stands up frees the place, which searches again.
    void searchingPlacesFill_data()
    {
        QTest::addColumn<int>("maxPlayer");
        QTest::addColumn<QStringList>("steps"); // "+user@pos" seats, "-user" stands up
        QTest::addColumn<QString>("shown");
        QTest::newRow("two players: the opponent searched for") << 2 << QStringList{"+me@0"} << "m?--";
        // Ann sits at position 2 of the table but fills place 1 here: places go by order of
        // arrival, not by table position.
        QTest::newRow("two players: found") << 2 << QStringList{"+me@0", "+ann@2"} << "ma--";
        QTest::newRow("four: the next place searches") << 4 << QStringList{"+me@0", "+ann@1"} << "ma?-";
        // Ann's second record finds the place that already holds her. Were it treated as a new
        // arrival, she would take the last place too and the row would read "maba".
        QTest::newRow("four: a repeated record keeps its place") << 4 << QStringList{"+me@0", "+ann@1", "+bob@2", "+ann@1"} << "mab?";
        QTest::newRow("four: full") << 4 << QStringList{"+me@0", "+ann@1", "+bob@2", "+cy@3"} << "mabc";
        QTest::newRow("four: a leaver's place searches again") << 4 << QStringList{"+me@0", "+ann@1", "+bob@2", "-ann"} << "m?b?";
        // After Ann leaves, the panel reads "m?b?". Dee comes with position 3 but takes place 1,
        // the first free one, and place 3 goes on searching.
        QTest::newRow("four: the next joiner takes the freed place") << 4 << QStringList{"+me@0", "+ann@1", "+bob@2", "-ann", "+dee@3"} << "mdb?";
        QTest::newRow("the local player standing up changes nothing") << 2 << QStringList{"+me@0", "+ann@2", "-me"} << "ma--";
    }
    void searchingPlacesFill()
    {
        QFETCH(int, maxPlayer);
        QFETCH(QStringList, steps);
        QFETCH(QString, shown);
        SearchingPanelController panel;
        panel.setLocalUserId(Me);
        panel.open(table(GameMode::CLASSIC, maxPlayer));
        for (const QString &step : std::as_const(steps)) {
            // "+ann@2" gives "ann" here and 2 for the position below. "-ann" has no "@", and
            // section() then returns the whole text, so the same line serves both kinds of step.
            const QString user = step.mid(1).section(u'@', 0, 0);
            if (step.startsWith(u'+'))
                panel.applyPlayers({player(user, step.section(u'@', 1).toInt())});
            else
                panel.applyStandUp({user, 0});
        }
        QCOMPARE(places(panel), shown);
    }

    // Searching places roll our avatars, one every 0.3 s, their index wrapping at the number of
    // avatars; a player who takes the place stops the roll after the avatar coming in settles.
    void searchingRollAndCollection()
    {
        SearchingPanelController panel;
        panel.setLocalUserId(Me);
        panel.open(table(GameMode::CLASSIC, 2));
        QCOMPARE(panel.title(), QStringLiteral("CLASSIC > Entry Amount :10"));
        SearchingSlot *place = panel.slotAt(1);
        // AvatarCount + 1 steps go once round and one further, so the index reads 1 only if it
        // wraps. The extra 0.01 s puts the clock clearly past the last step, so rounding cannot
        // leave the roll one short.
        m_clock->advance(SearchingSlot::RollStep * (SearchingPanelController::AvatarCount + 1) + 0.01);
        QCOMPARE(place->rollAvatar(), 1);
        panel.applyPlayers({player(Me, 0), player(QStringLiteral("ann"), 2)});
        // Taking the place does not fill it at once. It counts as filled only after SettleTime,
        // when the avatar coming in has stopped at phase 1.0.
        QVERIFY(!place->filled());
        m_clock->advance(SearchingSlot::SettleTime);
        QVERIFY(place->filled());
        QCOMPARE(place->rollPhase(), 1.0);
        const int avatar = place->rollAvatar();
        // Two seconds would be several roll steps, so an unchanged index shows that the roll has
        // really stopped.
        m_clock->advance(2);
        QCOMPARE(place->rollAvatar(), avatar);

        panel.setSoundOn(true);
        QVERIFY(panel.searchingSoundPlaying());
        QSignalSpy collected(&panel, &SearchingPanelController::collected);
        // The game start begins the collection and silences the searching sound in the same call;
        // the test does not switch the sound off itself.
        panel.applyGameStart();
        QVERIFY(panel.collecting());
        QVERIFY(!panel.searchingSoundPlaying());
        // The two checks lie on either side of CollectTime. At 0.05 s before the end the last coin
        // has already arrived, yet nothing is reported; 0.05 s after it the signal has come
        // exactly once and the panel is hidden.
        m_clock->advance(SearchingPanelController::CollectTime - 0.05);
        QCOMPARE(collected.size(), 0);
        QCOMPARE(place->coins().last().toDouble(), 1.0);
        m_clock->advance(0.1);
        QCOMPARE(collected.size(), 1);
        QVERIFY(!panel.isVisible());

        // A hidden panel collects nothing and never reports.
        panel.applyGameStart();
        m_clock->advance(3);
        QCOMPARE(collected.size(), 1);
    }

    void readyButtonFollowsTheServer()
    {
        ReadyButtonController button;
        button.setLocalUserId(Me);
        QSignalSpy asks(&button, &ReadyButtonController::readyRequested);
        // The list carries both players, and only the own record counts: Ann is ready, but the
        // button still shows the text of a player who is not.
        button.applyReadyButtons({{QStringLiteral("ann"), true}, {Me, false}});
        QVERIFY(button.isVisible());
        QCOMPARE(button.text(), QStringLiteral("Press To Play Game!"));
        QVERIFY(button.pulsing());
        // A tap asks for the opposite of the current state and changes nothing itself. takeFirst()
        // empties the spy, so the next tap can be read the same way.
        button.tap();
        QCOMPARE(asks.takeFirst().at(0).toBool(), true);
        QVERIFY(!button.isReady()); // the answer decides
        // Another player's status must not change this button; only the record with the local id
        // does.
        button.applyReadyStatus({QStringLiteral("ann"), true});
        QVERIFY(!button.isReady());
        button.applyReadyStatus({Me, true});
        QCOMPARE(button.text(), QStringLiteral("Cancel To Play"));
        QVERIFY(!button.pulsing());
        button.tap();
        QCOMPARE(asks.takeFirst().at(0).toBool(), false);
        // Back to waiting: the server hides the button with the player's own record ready.
        button.applyReadyButtons({{Me, true}});
        QVERIFY(!button.isVisible());
        PrivateRoomInfoDialogController dialog;
        dialog.applyPrivateGameInfo({QStringLiteral("48213377"), 300, QStringLiteral("2"), QStringLiteral("Classic")});
        dialog.applyReadyButtons({{Me, false}});
        QVERIFY(!dialog.isVisible());
        // The pulse has ended with the button, and neither it nor the dialog leaves anything
        // scheduled on the clock.
        QCOMPARE(m_clock->pendingCount(), 0);
    }

    // Lines are shown only as the server relays them, for seated senders, with the player's
    // consent; text stays text.
    void chatLines_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("bubbleAt"); // -1: nothing shown
        QTest::addColumn<QString>("shown");
        QTest::newRow("a seated player") << true << "ann" << "hi there" << 2 << "hi there";
        QTest::newRow("the own line comes back") << true << Me << "gg" << 0 << "gg";
        QTest::newRow("markup stays text") << true << "ann" << "<b>x</b><img src=\"http://h/i.png\">" << 2
                                           << "<b>x</b><img src=\"http://h/i.png\">";
        QTest::newRow("control characters go") << true << "ann" << "one\ntwo\u0007" << 2 << "one two";
        // 10000 characters arrive and the first 200 are shown: a long line is cut, not refused.
        QTest::newRow("capped at 200") << true << "ann" << QString(10000, u'a') << 2 << QString(200, u'a');
        QTest::newRow("no seat") << true << "stranger" << "hello" << -1 << "";
        QTest::newRow("chat not allowed by the player") << false << "ann" << "hello" << -1 << "";
        QTest::newRow("only white space") << true << "ann" << "  \t " << -1 << "";
    }
    void chatLines()
    {
        QFETCH(bool, enabled);
        QFETCH(QString, sender);
        QFETCH(QString, message);
        QFETCH(int, bubbleAt);
        QFETCH(QString, shown);
        ChatPanelController chat;
        chat.setLocalUserId(Me);
        chat.setAvailable(true);
        chat.setChatEnabled(enabled);
        // The players must be seated before the line arrives, since the sender's seat decides
        // where the bubble goes. This is also why the row with "stranger" shows nothing.
        chat.applyPlayers({player(Me, 0), player(QStringLiteral("ann"), 2)});
        chat.applyChat({sender, message});
        // A refused line must leave no trace in the history either, so both lists are checked.
        if (bubbleAt < 0) {
            QVERIFY(chat.bubbles().isEmpty());
            QVERIFY(chat.lines().isEmpty());
            return;
        }
        QCOMPARE(chat.bubbles().size(), 1);
        auto *bubble = qobject_cast<ChatBubble *>(chat.bubbles().first());
        QCOMPARE(bubble->position(), bubbleAt);
        QCOMPARE(bubble->text(), shown);
        // The own line is recognised by its sender id when it comes back from the server, which is
        // why setLocalUserId() has to come first.
        QCOMPARE(qobject_cast<ChatLine *>(chat.lines().last())->mine(), sender == Me);
    }

    // Sending shows nothing by itself; a second line at a corner replaces the first; a bubble goes
    // after 4 s; the chat question is asked until the player says yes.
    void chatSendingAndBubbles()
    {
        ChatPanelController chat;
        chat.setLocalUserId(Me);
        chat.setAvailable(true);
        chat.applyPlayers({player(Me, 0), player(QStringLiteral("ann"), 2)});
        QSignalSpy sends(&chat, &ChatPanelController::sendChatRequested);
        QSignalSpy consent(&chat, &ChatPanelController::chatSettingChosen);
        // setChatEnabled() has not been called, so the first tap brings up the question instead of
        // the panel.
        chat.tapChatButton();
        QVERIFY(chat.enableQuestionVisible());
        QVERIFY(!chat.isOpen());
        chat.answerEnableChat(true);
        QCOMPARE(consent.size(), 1);
        // Saying yes reports the choice but does not open the chat; that takes a second tap.
        QVERIFY(!chat.isOpen());
        chat.tapChatButton();
        QVERIFY(chat.isOpen());
        // A blank text sends nothing and leaves the panel open. The next text is trimmed to "good
        // luck", goes out through the signal and closes the panel.
        chat.send(QStringLiteral("   "));
        QVERIFY(chat.isOpen());
        chat.send(QStringLiteral(" good luck "));
        QCOMPARE(sends.takeFirst().at(0).toString(), QStringLiteral("good luck"));
        QVERIFY(!chat.isOpen());
        QVERIFY(chat.bubbles().isEmpty());

        chat.applyChat({QStringLiteral("ann"), QStringLiteral("first")});
        // Counted from the first line, the second comes at 3 s. At 4.5 s the first line's 4 s are
        // over, and the bubble must still be there: the old timer may not remove the new text. At
        // 7.1 s the second line's own 4 s have passed and the corner is empty.
        m_clock->advance(3);
        chat.applyChat({QStringLiteral("ann"), QStringLiteral("second")});
        QCOMPARE(chat.bubbles().size(), 1);
        m_clock->advance(1.5);
        QCOMPARE(chat.bubbles().size(), 1);
        QCOMPARE(qobject_cast<ChatBubble *>(chat.bubbles().first())->text(), QStringLiteral("second"));
        m_clock->advance(2.6);
        QVERIFY(chat.bubbles().isEmpty());
        // Bubbles are replaced and expire, but the history keeps both lines.
        QCOMPARE(chat.lines().size(), 2);
    }

    void emoji_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("toPos");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("flies");
        QTest::newRow("from a seat to a seat") << "ann" << 0 << 3 << true;
        // The sender is seated but nobody sits at position 3, so there is no corner to fly to.
        // Both ends must be taken.
        QTest::newRow("target position without a seat") << "ann" << 3 << 3 << false;
        QTest::newRow("sender without a seat") << "stranger" << 0 << 3 << false;
        QTest::newRow("unknown emoji") << "ann" << 0 << 42 << false;
    }
    void emoji()
    {
        QFETCH(QString, from);
        QFETCH(int, toPos);
        QFETCH(int, type);
        QFETCH(bool, flies);
        ChatPanelController chat;
        chat.setLocalUserId(Me);
        chat.setAvailable(true);
        chat.applyPlayers({player(Me, 0), player(QStringLiteral("ann"), 2)});
        // The cast lets a number that belongs to no known emoji, such as 42, reach the controller
        // as a received record could.
        chat.applyEmoji({from, Me, toPos, Emoji(type)});
        QCOMPARE(chat.flights().size(), flies ? 1 : 0);
        if (!flies)
            return;
        auto *flight = qobject_cast<EmojiFlight *>(chat.flights().first());
        QCOMPARE(flight->from(), 2);
        QCOMPARE(flight->to(), toPos);
        // The flight runs in stages. At FlightTime it has arrived but plays no frame yet, which -1
        // stands for. Frames start after PlayDelay, and the 0.03 s puts the clock safely inside
        // them.
        m_clock->advance(EmojiFlight::FlightTime);
        QCOMPARE(flight->progress(), 1.0);
        QCOMPARE(flight->frame(), -1);
        m_clock->advance(EmojiFlight::PlayDelay + 0.03);
        QVERIFY(flight->frame() >= 0);
        // This is the full length of all repeats. Together with the 0.03 s already spent it passes
        // the end, and the flight removes itself from the list.
        m_clock->advance(EmojiFlight::FrameTime * EmojiFlight::FrameCount * EmojiFlight::Repeats);
        QVERIFY(chat.flights().isEmpty());
    }

    void emojiThrowNamesTheTargetSeat()
    {
        ChatPanelController chat;
        chat.setLocalUserId(Me);
        chat.setAvailable(true);
        chat.applyPlayers({player(Me, 0), player(QStringLiteral("ann"), 2)});
        LPlayerData ann = player(QStringLiteral("ann"), 2);
        // The figures arrive as texts inside a JSON string. The panel adds the percent sign
        // itself, so "55" reads "55%".
        ann.HudData = QStringLiteral(R"({"Earnings":"1200","WinR":"55","TwoPWin":"7"})");
        // This list holds Ann alone. It brings her figures to the seat she already has.
        chat.applyPlayers({ann});
        QSignalSpy throws(&chat, &ChatPanelController::sendEmojiRequested);
        // Opening the list for an empty position selects no target, and -1 means none.
        chat.openEmojiList(3); // nobody sits there
        QCOMPARE(chat.emojiTarget(), -1);
        chat.openEmojiList(2);
        QCOMPARE(chat.emojiTargetInfo().value(QStringLiteral("name")).toString(), QStringLiteral("ann (ann)"));
        QCOMPARE(chat.emojiTargetInfo().value(QStringLiteral("winRate")).toString(), QStringLiteral("55%"));
        chat.sendEmoji(int(Emoji::Tea));
        QCOMPARE(throws.size(), 1);
        // Only the seat and the emoji are chosen in the panel; the sender comes from
        // setLocalUserId() and the target's id from the seated player. Sending clears the target
        // again.
        const auto sent = throws.first().at(0).value<EmojiDataModel>();
        QCOMPARE(sent, (EmojiDataModel{Me, QStringLiteral("ann"), 2, Emoji::Tea}));
        QCOMPARE(chat.emojiTarget(), -1);
        QVERIFY(chat.flights().isEmpty()); // shown when it comes back
    }

    void evenOddBuying_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("canBuy");
        QTest::addColumn<double>("coins");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<bool>("asks");
        // With chances left the tap does nothing at all: no toast and no question, although the
        // purchase would be allowed and paid for.
        QTest::newRow("chances left: nothing") << 2 << true << 100.0 << "" << false;
        QTest::newRow("no purchase left") << 0 << false << 100.0 << "Out of Even-Odd Powerups!" << false;
        QTest::newRow("too few coins") << 0 << true << 0.5 << "Insufficient coin to subscribe Even-Odd powerups!" << false;
        // The price is 1 and the player has 1.0, so the comparison must include the equal case.
        // With 0.5 the toast comes instead.
        QTest::newRow("the price exactly") << 0 << true << 1.0 << "" << true;
    }
    void evenOddBuying()
    {
        QFETCH(int, count);
        QFETCH(bool, canBuy);
        QFETCH(double, coins);
        QFETCH(QString, toast);
        QFETCH(bool, asks);
        EvenOddController evenOdd;
        evenOdd.setLocalUserId(Me);
        TableInfoModel info = table(GameMode::CLASSIC, 2);
        info.IsEvenOddEnable = true;
        info.EvenOddCost = 1;
        info.EvenOddCount = 3;
        evenOdd.applyTable(info);
        LPlayerData me = player(Me, 0);
        me.EOCount = count;
        me.IsCanBuyEO = canBuy;
        evenOdd.applyPlayer(me);
        evenOdd.setCoins(coins);
        QVERIFY(evenOdd.isVisible());
        QSignalSpy toasts(&evenOdd, &EvenOddController::toastRequested);
        QSignalSpy purchases(&evenOdd, &EvenOddController::purchaseRequested);
        evenOdd.tapBuy();
        QCOMPARE(toasts.isEmpty() ? QString() : toasts.first().at(0).toString(), toast);
        QCOMPARE(evenOdd.confirmVisible(), asks);
        // This is called in every row, also where no question is open. There it must send no
        // purchase, which the count below checks.
        evenOdd.confirmPurchase();
        QCOMPARE(purchases.size(), asks ? 1 : 0);
    }

    // The toggles exclude each other and send each change; the own die result switches them off
    // without sending; the server's count makes them usable again; with no chance left they keep
    // their state.
    void evenOddToggles()
    {
        EvenOddController evenOdd;
        evenOdd.setLocalUserId(Me);
        TableInfoModel info = table(GameMode::CLASSIC, 2);
        info.IsEvenOddEnable = true;
        evenOdd.applyTable(info);
        evenOdd.applyPlayer(player(Me, 0));
        // The toggles stay unusable until a count with chances left arrives, and setEven() is then
        // ignored without sending.
        QVERIFY(!evenOdd.togglesEnabled());
        QList<NumberChoice> sent;
        connect(&evenOdd, &EvenOddController::evenOddChosen, this, [&](NumberChoice c) { sent.append(c); });
        evenOdd.setEven(true);
        QVERIFY(sent.isEmpty());

        evenOdd.applyEvenOdd({Me, 3, 90, true}, true);
        QCOMPARE(evenOdd.countText(), QStringLiteral("3 Left"));
        QVERIFY(evenOdd.togglesEnabled());
        // Three changes give three messages. Even sends EVEN; odd replaces it and sends ODD, with
        // no extra message for even going off; switching odd off leaves neither chosen, which goes
        // out as ALL.
        evenOdd.setEven(true);
        evenOdd.setOdd(true);
        QVERIFY(!evenOdd.even());
        evenOdd.setOdd(false);
        QCOMPARE(sent, (QList<NumberChoice>{NumberChoice::EVEN, NumberChoice::ODD, NumberChoice::ALL}));
        evenOdd.setOdd(true);
        sent.clear();
        // Locking clears the choice silently. Sending ALL here, as setOdd(false) does, would break
        // the check on the emptied list.
        evenOdd.lockToggles();
        QVERIFY(!evenOdd.odd());
        QVERIFY(!evenOdd.togglesEnabled());
        QVERIFY(sent.isEmpty());
        evenOdd.applyEvenOdd({Me, 2, 0, false}, false);
        QVERIFY(evenOdd.togglesEnabled());
        evenOdd.setEven(true);
        // A count of 0 changes the text but leaves even switched on.
        evenOdd.applyEvenOdd({Me, 0, 0, false}, false);
        QCOMPARE(evenOdd.countText(), QStringLiteral("0 Left"));
        QVERIFY(evenOdd.even());
        // Another player's count is ignored, so the own count stays at 0 and does not become 5.
        evenOdd.applyEvenOdd({QStringLiteral("ann"), 5, 0, false}, false);
        QCOMPARE(evenOdd.count(), 0);
    }

    void turboNumbers()
    {
        TurboNumberPanelController panel;
        panel.setLocalUserId(Me);
        QSignalSpy extra(&panel, &TurboNumberPanelController::extraTurn);
        DiceNumbersDataModel list;
        list.UserId = Me;
        // The numbers run from 1 to 6 and start over, so an entry can be worked out from its
        // index: index 0 holds 1, and index 19 holds 19 % 6 + 1 = 2.
        for (int i = 0; i < 22; ++i)
            list.Numbers.append({i, true, false, i % 6 + 1});
        panel.applyNumberList(list);
        // Ann's list would put 6 at index 0. The check below still finds 1, so only the own list
        // fills the panel.
        DiceNumbersDataModel other{QStringLiteral("ann"), 2, {{0, true, false, 6}}};
        panel.applyNumberList(other);
        QCOMPARE(panel.numberAt(0)->number(), 1);
        QCOMPARE(panel.numberAt(19)->number(), 2);

        // The fifth value is the index in the list and the sixth the number there: index 4 holds 4
        // % 6 + 1 = 5.
        panel.applyTurboTurn({Me, 0, 10, 10, 4, 5});
        QCOMPARE(panel.currentIndex(), 4);
        QVERIFY(panel.numberAt(4)->current());
        // A spent number turns inactive without the skip mark, which belongs to numbers passed
        // over, and the panel then has no current entry.
        panel.markCurrentSpent();
        QVERIFY(!panel.numberAt(4)->active());
        QVERIFY(!panel.numberAt(4)->skip());
        QCOMPARE(panel.currentIndex(), -1);
        panel.applyTurboTurn({QStringLiteral("ann"), 2, 10, 10, 4, 5});
        QCOMPARE(panel.currentIndex(), -1);
        panel.applyTurboTurn({Me, 0, 10, 10, 5, 6});
        // An index of -1 is a turn outside the list. It clears the current entry, here index 5,
        // and reports one extra turn.
        panel.applyTurboTurn({Me, 0, 10, 10, -1, 3});
        QCOMPARE(panel.currentIndex(), -1);
        QCOMPARE(extra.size(), 1);
        // Index 99 lies beyond the 22 entries and is passed over, while index 5 gets the skip mark
        // and turns inactive.
        panel.applySkippedNumbers({5, 99});
        QVERIFY(panel.numberAt(5)->skip());
        QVERIFY(!panel.numberAt(5)->active());
        panel.applyMoveLeft({14});
        QCOMPARE(panel.moveLeftText(), QStringLiteral("14"));
    }

    void scoreEffects_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::addColumn<bool>("fromBackground");
        QTest::addColumn<QString>("effect"); // empty: none
        QTest::addColumn<bool>("gain");
        QTest::newRow("a gain") << 0 << 15 << false << "+15" << true;
        QTest::newRow("a loss") << 30 << 25 << false << "-5" << false;
        QTest::newRow("0 to 0") << 0 << 0 << false << "" << false;
        QTest::newRow("unchanged") << 15 << 15 << false << "" << false;
        // The points change from 0 to 40 here, so only the background flag keeps the effect away;
        // the text must still read 40.
        QTest::newRow("right after the background") << 0 << 40 << true << "" << false;
    }
    void scoreEffects()
    {
        QFETCH(int, before);
        QFETCH(int, after);
        QFETCH(bool, fromBackground);
        QFETCH(QString, effect);
        QFETCH(bool, gain);
        ScoreBoardController scores;
        scores.applyTable(table(GameMode::TURBO, 2));
        scores.applyPlayers({player(Me, 0), player(QStringLiteral("ann"), 2)});
        // The flag is set while the starting points go in, so they cause no effect of their own.
        // Only the second applyPoints() can then add one, and the count below stays exact.
        scores.setReturnedFromBackground(true);
        scores.applyPoints({{QStringLiteral("ann"), 2, before}});
        scores.setReturnedFromBackground(fromBackground);
        // The stranger's record names position 1, where nobody sits. Its 99 points must not appear
        // there, so seat 1 stays at 0.
        scores.applyPoints({{QStringLiteral("ann"), 2, after}, {QStringLiteral("stranger"), 1, 99}});
        QCOMPARE(scores.seat(2)->text(), QString::number(after));
        QCOMPARE(scores.seat(1)->points(), 0);
        QCOMPARE(scores.effects().size(), effect.isEmpty() ? 0 : 1);
        if (effect.isEmpty())
            return;
        auto *shown = qobject_cast<ScoreEffect *>(scores.effects().first());
        QCOMPARE(shown->text(), effect);
        QCOMPARE(shown->gain(), gain);
        QCOMPARE(shown->position(), 2);
        m_clock->advance(2.6);
        QVERIFY(scores.effects().isEmpty());
    }

    // Seated before the table's record: the panels follow the record.
    void scorePanelsFollowTheTable()
    {
        ScoreBoardController scores;
        scores.applyPlayers({player(Me, 0), player(QStringLiteral("ann"), 2)});
        QVERIFY(!scores.seat(2)->isVisible());
        scores.applyTable(table(GameMode::CLASSICFIXTIME, 2));
        QVERIFY(scores.seat(2)->isVisible());
        // Ann sits at position 2, opposite the local player, and is the second mover of a
        // two-player table. Position 1 is not used and stays hidden.
        QCOMPARE(scores.seat(2)->moverText(), QStringLiteral("2nd Mover"));
        QVERIFY(!scores.seat(1)->isVisible());
        scores.applyStandUp({QStringLiteral("ann"), 2});
        QVERIFY(!scores.seat(2)->isVisible());
    }

    void autoRollToggle_data()
    {
        QTest::addColumn<GameMode>("mode");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<bool>("shown");
        QTest::newRow("allowed") << GameMode::CLASSIC << true << true;
        QTest::newRow("not allowed") << GameMode::CLASSIC << false << false;
        QTest::newRow("never on turbo tables") << GameMode::TURBO << true << false;
    }
    void autoRollToggle()
    {
        QFETCH(GameMode, mode);
        QFETCH(bool, allowed);
        QFETCH(bool, shown);
        AutoRollToggleController toggle;
        QSignalSpy asks(&toggle, &AutoRollToggleController::autoRollRequested);
        TableInfoModel info = table(mode, 2);
        info.IsEnableAutoDiceRoll = allowed;
        // The mode and the permission are both read when the hand starts. A turbo table hides the
        // toggle even with the permission set.
        toggle.applyHandId(info, {QStringLiteral("H-1"), {}});
        QCOMPARE(toggle.isVisible(), shown);
        // Two calls switch it on and off again, so the requests read true, then false. On a hidden
        // toggle neither call may send anything.
        toggle.toggle();
        toggle.toggle();
        QCOMPARE(asks.size(), shown ? 2 : 0);
        if (shown) {
            QCOMPARE(asks[0][0].toBool(), true);
            QCOMPARE(asks[1][0].toBool(), false);
        }
    }

    // The win-box badge plays on points tables only; both badges go when done.
    void badges()
    {
        ScoreBoardController scores;
        scores.applyTable(table(GameMode::CLASSIC, 2));
        // On a classic table the call is dropped, not kept for later: after the change to turbo
        // exactly the two badges played there are listed.
        scores.playWinBoxBadge(0);
        QVERIFY(scores.badges().isEmpty());
        scores.applyTable(table(GameMode::TURBO, 2));
        scores.playWinBoxBadge(0);
        scores.playExtraRoll(2);
        QCOMPARE(scores.badges().size(), 2);
        // Both badges start together. At 2.2 s the win box, first in the list because it was
        // played first, is partway to its corner; at 2.6 s one badge is left, and at 2.8 s none.
        m_clock->advance(2.2);
        auto *winBox = qobject_cast<SeatBadge *>(scores.badges().first());
        QVERIFY(winBox->winBox());
        QVERIFY(winBox->toCorner() > 0 && winBox->toCorner() < 1);
        m_clock->advance(0.4);
        QCOMPARE(scores.badges().size(), 1);
        m_clock->advance(0.2);
        QVERIFY(scores.badges().isEmpty());
    }

    // Once their effects have played, the panels ask the clock for no frames: a waiting online
    // table sleeps between its events as a local one does.
    void panelsAtRestAskForNoFrames()
    {
        OnlineTablePanels online;
        online.setLocalUserId(Me);
        const QList<LPlayerData> players{player(Me, 0), player(QStringLiteral("ann"), 2)};
        online.searching()->open(table(GameMode::TURBO, 2));
        online.searching()->applyPlayers(players);
        online.searching()->applyGameStart();
        online.scores()->applyTable(table(GameMode::TURBO, 2));
        online.scores()->applyPlayers(players);
        online.scores()->applyPoints({{QStringLiteral("ann"), 2, 20}});
        online.scores()->playWinBoxBadge(2);
        online.chat()->setAvailable(true);
        online.chat()->setChatEnabled(true);
        online.chat()->applyPlayers(players);
        online.chat()->applyChat({QStringLiteral("ann"), QStringLiteral("hi")});
        online.chat()->applyEmoji({QStringLiteral("ann"), Me, 0, Emoji::Kiss});
        // The two times are 60.5 s apart, so after the 6.1 s that pass below the game clock is
        // still running.
        online.clock()->applyGameTime({QStringLiteral("2026-12-24T10:01:00.500Z"), QStringLiteral("2026-12-24T10:00:00Z")});
        m_clock->advance(0.1);
        // Frames must be in use while the effects play; without this check the zero further down
        // would also hold if nothing had ever started.
        QVERIFY(m_clock->frameObserverCount() > 0);
        // Six seconds outlast the longest effect started above, including the 4 s of the chat
        // bubble.
        m_clock->advance(6);
        QCOMPARE(m_clock->frameObserverCount(), 0);
        QVERIFY(!online.searching()->isVisible());
        QVERIFY(online.chat()->bubbles().isEmpty() && online.chat()->flights().isEmpty());
        QVERIFY(online.scores()->effects().isEmpty() && online.scores()->badges().isEmpty());
        QCOMPARE(m_clock->pendingCount(), 1); // the clock's next second
    }

    void moverLabels_data()
    {
        QTest::addColumn<int>("maxPlayer");
        QTest::addColumn<QStringList>("labels");
        // Two players sit at opposite corners, positions 0 and 2, so the second mover is at 2 and
        // the labels for 1 and 3 are empty. With three or four players the positions are taken in
        // order.
        QTest::newRow("2") << 2 << QStringList{"1st Mover", "", "2nd Mover", ""};
        QTest::newRow("3") << 3 << QStringList{"1st Mover", "2nd Mover", "3rd Mover", ""};
        QTest::newRow("4") << 4 << QStringList{"1st Mover", "2nd Mover", "3rd Mover", "4th Mover"};
    }
    void moverLabels()
    {
        QFETCH(int, maxPlayer);
        QFETCH(QStringList, labels);
        QStringList got;
        for (int pos = 0; pos < 4; ++pos)
            got.append(ScoreBoardController::moverText(maxPlayer, pos));
        QCOMPARE(got, labels);
    }
};

// The main function is built without a GUI application, so the controllers tested here must work
// without a window or screen.
QTEST_GUILESS_MAIN(TestOnlinePanels)
#include "tst_online_panels.moc"
