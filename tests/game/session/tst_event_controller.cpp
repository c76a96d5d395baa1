/*
 * Tests the event controller of a joined online table in both directions, with a rig in place of
 * the server. Outgoing tests call rig.events(), let the rig's network settle and compare the event
 * or broadcast that left. Incoming tests feed an envelope or broadcast and look at the signals,
 * the table state or the win dialog that result. The fair dice test joins both ways: the test
 * plays the server's dice and needs the seed the screen sends back before it can draw. Each test
 * function builds its own rig, so just the recent log lines are shared between runs.
 */
#include "OnlineTableRig.h"

#include "game/table/GameWinDialogController.h"
#include "rules/FairDice.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace ludo;
using namespace ludo::test;

namespace {

using Action = std::function<void(OnlineTableRig &)>;

// A spy on the controller's signal of that name, whatever its argument.
std::unique_ptr<QSignalSpy> spyOn(QObject *object, const QByteArray &name)
{
    // Looks the signal up by text at run time, so that a data row can name it. Counting starts at
    // methodOffset(), which leaves out the methods inherited from base classes: a signal declared
    // in a base class would not be found here.
    const QMetaObject *mo = object->metaObject();
    for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
        const QMetaMethod method = mo->method(i);
        // name() is the bare name without the parameter list, so a row needs no signature. With
        // overloaded signals the first one declared would be taken.
        if (method.methodType() == QMetaMethod::Signal && method.name() == name)
            return std::make_unique<QSignalSpy>(object, method);
    }
    // A misspelt or renamed signal ends here. The caller must check for null, or the rows that
    // expect silence would have nothing real to count.
    return nullptr;
}


} // namespace

class TestEventController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before every data row, not just once per function, so each row starts with
    // an empty log.
    void init()
    {
        // Two tests read Log::recent() or logContains() as part of their result, so logging has to
        // be on before the rig is built.
        Log::setEnabled(true);
        // A "does not verify" line left by a tampered row would otherwise make the honest row
        // after it look as if it had failed.
        Log::clearRecent();
    }
    void cleanup() { Log::setEnabled(false); }

    // Every client event goes out as its map of texts, to the joined room.
    void sendFormsCarryTheirMaps_data()
    {
        // The row holds a callable that takes the rig as its argument, because the rig does not
        // exist until the test body runs.
        QTest::addColumn<Action>("act");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariantMap>("data");
        const QString user = QStringLiteral("UserId");
        // Numbers and flags are expected as text: the 5 passed in goes out as "5", and true
        // further down as "True" with a capital.
        QTest::newRow("roll") << Action([](OnlineTableRig &r) { r.events().OnDiceRoll(5); }) << "8"
                              << QVariantMap{{user, Me}, {"DiceNumber", "5"}};
        QTest::newRow("pawn") << Action([](OnlineTableRig &r) { r.events().OnPawnClick(2, 6); }) << "9"
                              << QVariantMap{{user, Me}, {"Index", "2"}, {"DiceNumber", "6"}};
        // The call passes no amount, so the expected cost of 2 has to come from the table that was
        // joined.
        QTest::newRow("purchase at the table's price")
            << Action([](OnlineTableRig &r) { r.events().purchaseEvenOdd(); }) << "17"
            << QVariantMap{{user, Me}, {"EOCost", "2"}};
        // Having neither toggle on is a choice of its own and is sent as ALL; it is not expressed
        // by leaving the event or its NumberType out.
        QTest::newRow("no toggle on") << Action([](OnlineTableRig &r) { r.events().SetEvenOdd(NumberChoice::ALL); })
                                      << "18" << QVariantMap{{user, Me}, {"NumberType", "ALL"}};
        QTest::newRow("even") << Action([](OnlineTableRig &r) { r.events().SetEvenOdd(NumberChoice::EVEN); }) << "18"
                              << QVariantMap{{user, Me}, {"NumberType", "EVEN"}};
        QTest::newRow("odd") << Action([](OnlineTableRig &r) { r.events().SetEvenOdd(NumberChoice::ODD); }) << "18"
                             << QVariantMap{{user, Me}, {"NumberType", "ODD"}};
        QTest::newRow("auto roll") << Action([](OnlineTableRig &r) { r.events().setAutoDiceRoll(true); }) << "25"
                                   << QVariantMap{{user, Me}, {"IsDiceAuto", "True"}};
        QTest::newRow("ready") << Action([](OnlineTableRig &r) { r.events().setReady(true); }) << "20"
                               << QVariantMap{{user, Me}, {"IsReady", "True"}};
        QTest::newRow("leave") << Action([](OnlineTableRig &r) { r.events().leave(); }) << "10"
                               << QVariantMap{{user, Me}};
        QTest::newRow("focus") << Action([](OnlineTableRig &r) { r.events().OnApplicationForground(); }) << "16"
                               << QVariantMap{{user, Me}};
    }
    void sendFormsCarryTheirMaps()
    {
        QFETCH(Action, act);
        QFETCH(QString, method);
        QFETCH(QVariantMap, data);
        OnlineTableRig rig;
        QVERIFY(startTwoSeatTable(rig, {-1, -1, -1, -1}, {-1, -1, -1, -1}));
        act(rig);
        // Lets pending traffic finish first, so that the last raised event is the one act() caused
        // and not one from seating the table.
        rig.net.settle();
        const BaseDataModel sent = rig.lastRaised();
        QCOMPARE(sent.Method, method);
        QCOMPARE(sent.RoomId, RoomId);
        // The whole map is compared, so a surplus key fails the row just as a missing or wrong one
        // does.
        QCOMPARE(sent.Data.toObject().toVariantMap(), data);
    }

    // The dice check at the end: the screen adds its seed to a committed hand, recomputes the
    // reveal against the dice it showed, and the win dialog says what it found.
    void fairDiceAtTheEnd_data()
    {
        // The fault column names the one thing that is tampered with; empty means an honest game.
        // Without a commitment there is nothing to check, so that row expects no text rather than
        // a warning.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("text");
        QTest::newRow("no commitment") << "uncommitted" << "";
        QTest::newRow("honest") << "" << "Fair dice: verified (2 rolls)";
        // The record and the screen agree here on the same wrong number, so comparing the two
        // finds nothing. It takes recomputing the roll from the revealed seed to notice it.
        QTest::newRow("a number changed") << "number" << "Fair dice: the numbers of this game could not be verified";
        QTest::newRow("another seed revealed") << "seed" << "Fair dice: the numbers of this game could not be verified";
        // The opposite case: the record holds the number really drawn, and the screen was sent a
        // different one.
        QTest::newRow("the screen saw another roll") << "shown" << "Fair dice: the numbers of this game could not be verified";
        QTest::newRow("no reveal") << "unrevealed" << "Fair dice: the numbers of this game could not be verified";
    }
    void fairDiceAtTheEnd()
    {
        QFETCH(QString, fault);
        QFETCH(QString, text);
        OnlineTableRig rig;
        QVERIFY(startTwoSeatTable(rig, {-1, -1, -1, -1}, {-1, -1, -1, -1}));
        const QString hand = QStringLiteral("3f1c9e2a-5b7d-4e8f-a012-3456789abcde");
        rules::fair::FairDice dice(QByteArray(32, '\x07'), hand);
        // An empty hash plays a server that commits to nothing; in the other rows the hash is sent
        // before any die is drawn.
        const QString hash = fault == "uncommitted" ? QString() : QString::fromLatin1(dice.record().seedHash.toHex());
        QVERIFY(rig.event(LEventCode::GAME_HAND_ID, QJsonObject{{"HandId", hand}, {"SeedHash", hash}}));
        const QList<BaseDataModel> seeds = rig.raisedOf(LEventCode::SET_PLAYER_SEED);
        // The screen answers a commitment with exactly one seed of its own, and sends none when
        // the hash is empty.
        QCOMPARE(seeds.size(), hash.isEmpty() ? 0 : 1);
        if (!hash.isEmpty()) {
            const QString seed = seeds.first().Data.toObject().value("Seed").toString();
            // 64 hex digits are 32 bytes. The length is checked because fromHex() skips characters
            // that are not hex digits, so a damaged seed would just come out shorter.
            QCOMPARE(seed.size(), 64);
            // Has to come before the first draw, so that both sides work out the rolls from the
            // same seeds. Seat 0 is the local player's.
            dice.setPlayerSeed(0, QByteArray::fromHex(seed.toLatin1()));
        }
        // draw() gives the number of a turn and rolled() enters it in the record with its seat:
        // turn 1 for seat 0, turn 2 for seat 2. The numbers depend on the screen's seed, so the
        // test derives its expectations from them instead of writing them down.
        const int mine = dice.draw(1, "n_all", 1, 6);
        dice.rolled(1, 0, mine);
        const int theirs = dice.draw(2, "n_all", 1, 6);
        // theirs % 6 + 1 stays within 1 to 6 and always differs from theirs: 3 becomes 4, and 6
        // becomes 1.
        dice.rolled(2, 2, fault == "number" ? theirs % 6 + 1 : theirs);
        rig.events().OnDiceRoll(mine);
        // With a draw of 4, "number" records 5 and shows 5, "shown" records 4 and shows 5, and the
        // other rows record and show 4.
        const int shown = fault == "number" || fault == "shown" ? theirs % 6 + 1 : theirs;
        QVERIFY(rig.event(LEventCode::ON_DICE_ROLL_RESPONSE,
                          QJsonObject{{"UserId", Rival}, {"Pos", 2}, {"DiceNumber", shown}, {"DNumber", shown}}));
        rules::fair::HandRecord reveal = dice.revealed();
        // One byte changes from 0x07 to 'x', so the revealed seed is no longer the one whose hash
        // was sent at the start.
        if (fault == "seed")
            reveal.serverSeed[3] = 'x';
        QJsonObject over;
        // After a commitment, a game over without its Fair part counts as a failed check, not as a
        // game that had none.
        if (fault != "unrevealed")
            over.insert(QStringLiteral("Fair"), reveal.toJson());
        QVERIFY(rig.event(LEventCode::SET_GAME_OVER, over));

        const GameWinDialogController *dialog = rig.table->winDialogController();
        QCOMPARE(dialog->fairText(), text);
        QCOMPARE(dialog->fairVerified(), fault.isEmpty());
        const bool logged = std::any_of(Log::recent().cbegin(), Log::recent().cend(),
                                        [](const QString &line) { return line.contains(QLatin1String("does not verify")); });
        // The uncommitted row has a fault name but no text, and must not log a failure either:
        // nothing was checked.
        QCOMPARE(logged, !text.isEmpty() && !fault.isEmpty());
        if (fault.isEmpty()) {
            QCOMPARE(dialog->fairHandId(), hand);
            QCOMPARE(dialog->fairHash(), hash);
            QCOMPARE(dialog->fairSeed(), QString::fromLatin1(QByteArray(32, '\x07').toHex()));
        }
    }

    void broadcastsGoOutAsTheirRecords()
    {
        OnlineTableRig rig;
        QVERIFY(startTwoSeatTable(rig, {-1, -1, -1, -1}, {-1, -1, -1, -1}));
        // A chat line of blanks is dropped, which is why three calls leave two broadcasts.
        rig.events().sendChat(QStringLiteral("  "));
        rig.events().sendChat(QStringLiteral("well played"));
        rig.events().sendEmoji(Rival, 2, int(Emoji::Claping));
        rig.net.settle();
        const QList<QJsonObject> sent = rig.net.sent(QStringLiteral("PublicBroadcast"));
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[0].value("Method").toString(), QStringLiteral("ChatMessage"));
        QCOMPARE(sent[0].value("Data").toObject().toVariantMap(),
                 (QVariantMap{{"UserId", Me}, {"Message", "well played"}}));
        QCOMPARE(sent[1].value("Method").toString(), QStringLiteral("SendEmoji"));
        // The emoji is passed in as a number and goes out by its name. The position stays a JSON
        // number, since toInt() on a text would give 0.
        QCOMPARE(sent[1].value("Data").toObject().value("emojiType").toString(), QStringLiteral("Claping"));
        QCOMPARE(sent[1].value("Data").toObject().value("ToUserPosition").toInt(), 2);
    }

    // Each real message of the side panels decodes into its record and reaches its signal, for the
    // joined room only.
    void sidePanelEventsReachTheirSignals_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QByteArray>("signal");
        QTest::addColumn<QString>("room");
        QTest::addColumn<bool>("emitted");
        const struct
        {
            const char *fixture, *signal;
        } rows[] = {{"event-private-game-info", "privateGameInfoReceived"},
                    {"event-flash-message", "flashMessageReceived"},
                    {"event-hand-id", "handIdReceived"},
                    {"event-game-time", "gameTimeReceived"},
                    {"event-total-game-move", "moveLeftReceived"},
                    {"event-number-list", "numberListReceived"},
                    {"event-turbo-skiped-number", "turboSkippedNumbersReceived"},
                    {"event-player-points", "pointsReceived"},
                    {"event-tourny-high-score", "tournamentHighScoreReceived"},
                    {"event-tourny-game-end", "tournamentGameEndReceived"},
                    {"event-ready-button", "readyButtonsReceived"},
                    {"event-ready-status", "readyStatusReceived"},
                    {"event-player-turn-turbo", "turboTurnReceived"}};
        for (const auto &row : rows) {
            // Every fixture gets two rows that differ in the room alone, so a silent second row
            // can be put down to the room filter.
            QTest::newRow(row.fixture) << row.fixture << QByteArray(row.signal) << RoomId << true;
            QTest::newRow(qPrintable(QStringLiteral("%1 of another room").arg(QLatin1String(row.fixture))))
                << row.fixture << QByteArray(row.signal) << QStringLiteral("room-99") << false;
        }
    }
    void sidePanelEventsReachTheirSignals()
    {
        QFETCH(QString, fixture);
        QFETCH(QByteArray, signal);
        QFETCH(QString, room);
        QFETCH(bool, emitted);
        OnlineTableRig rig;
        QVERIFY(startTwoSeatTable(rig, {-1, -1, -1, -1}, {-1, -1, -1, -1}));
        // Attached after the table has started, so signals from the seating are not counted.
        const std::unique_ptr<QSignalSpy> spy = spyOn(&rig.events(), signal);
        QVERIFY(spy);
        BaseDataModel envelope = json::fromObject<BaseDataModel>(wireFixture(fixture));
        // Guards the rows that expect silence: an envelope that failed to decode would emit
        // nothing and let them pass for the wrong reason.
        QVERIFY(!envelope.Method.isEmpty());
        envelope.RoomId = room;
        // Past the session's own room filter, so that the controller's is the one tested.
        rig.events().EventResponse(envelope);
        QCOMPARE(spy->size(), emitted ? 1 : 0);
    }

    // Broadcasts count only for the active room; chat text arrives exactly as sent, for the panel
    // to show as plain text.
    void chatOnlyFromTheActiveRoom_data()
    {
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<bool>("shown");
        QTest::newRow("the room, a seated player") << RoomId << Rival << true;
        QTest::newRow("another room") << QStringLiteral("room-99") << Rival << false;
        // An empty room does not stand for the current one, and in the next row an empty sender is
        // refused even in the right room.
        QTest::newRow("no room") << QString() << Rival << false;
        QTest::newRow("no sender") << RoomId << QString() << false;
    }
    void chatOnlyFromTheActiveRoom()
    {
        QFETCH(QString, room);
        QFETCH(QString, sender);
        QFETCH(bool, shown);
        OnlineTableRig rig;
        QVERIFY(startTwoSeatTable(rig, {-1, -1, -1, -1}, {-1, -1, -1, -1}));
        QSignalSpy chats(&rig.events(), &LEventController::chatReceived);
        const QString markup = QStringLiteral("<img src=\"http://evil.test/x.png\"><b>hi</b>");
        QVERIFY(rig.broadcast(QStringLiteral("ChatMessage"), json::toObject(ChatModel{sender, markup}), room));
        // Where the line is accepted, the text is compared exactly, so neither stripping nor
        // escaping the markup would pass.
        QCOMPARE(chats.size(), shown ? 1 : 0);
        if (shown)
            QCOMPARE(chats.first().first().value<ChatModel>().Message, markup);
    }

    // TABLE_INFO brings the server's settings but never another table kind or variant.
    void tableInfoKeepsTheJoinedKind()
    {
        OnlineTableRig rig;
        QVERIFY(rig.openAndJoin(onlineTable(GameMode::CLASSIC)));
        QJsonObject data = wireFixture(QStringLiteral("event-table-info")).value("Data").toObject();
        // Both values contradict the joined ONLINE and CLASSIC table, while MaxTurnSkip is an
        // ordinary setting. Finding 5 there afterwards proves that the message was applied and not
        // ignored as a whole.
        data["gameType"] = "COMPUTER";
        data["gameMode"] = "TURBO";
        data["MaxTurnSkip"] = 5;
        rig.event(LEventCode::TABLE_INFO, data);
        QCOMPARE(rig.table->gameType(), GameType::ONLINE);
        QCOMPARE(rig.table->gameMode(), GameMode::CLASSIC);
        QCOMPARE(rig.table->tableInfo().MaxTurnSkip, 5);
        QCOMPARE(rig.table->tableInfo().EvenOddCost, 2);
        QVERIFY(net::test::logContains(QStringLiteral("kept the joined table kind")));
    }

    // An even/odd purchase answer for someone else is not ours to act on.
    void purchaseAnswersOnlyForTheBuyer()
    {
        OnlineTableRig rig;
        QVERIFY(startTwoSeatTable(rig, {-1, -1, -1, -1}, {-1, -1, -1, -1}));
        QSignalSpy bought(&rig.events(), &LEventController::evenOddPurchased);
        rig.send(LEventCode::PURCHASES_EVEN_ODD_RESPONSE, EvenOddDataModel{Rival, 3, 90, true});
        QCOMPARE(bought.size(), 0);
        // The spy's count runs on from the rival's answer, so 1 means that this answer alone was
        // signalled. Its 90 then becomes the coins of seat 0.
        rig.send(LEventCode::PURCHASES_EVEN_ODD_RESPONSE, EvenOddDataModel{Me, 3, 90, false});
        QCOMPARE(bought.size(), 1);
        QCOMPARE(rig.seat(0)->Coins(), 90.0);
    }
};

// Runs on a QCoreApplication without a display. The moc file is included below because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestEventController)
#include "tst_event_controller.moc"
