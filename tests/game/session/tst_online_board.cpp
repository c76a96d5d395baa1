#include "OnlineTableRig.h"

#include "game/pieces/DiceController.h"

#include <QMetaEnum>
#include <QSignalSpy>
#include <QTest>

// What the server's table events do to the board of an online table: rolls and their echoes,
// moves and their targets, captures, resyncs, stand-ups, skip markers, the ready handshake and the
// automatic roll.
using namespace ludo;
using namespace ludo::test;

namespace {

template <class E> QString enumName(E value)
{
    return QString::fromLatin1(QMetaEnum::fromType<E>().valueToKey(int(value)));
}


} // namespace

class TestOnlineBoard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        Log::setEnabled(true);
        Log::clearRecent();
    }
    void cleanup() { Log::setEnabled(false); }

    // The server hears the number the die showed: a parity update after the turn began changes it.
    void diceRollCarriesTheNumberTheDieShowed()
    {
        OnlineTableRig rig;
        QVERIFY(startTwoSeatTable(rig, {5, -1, -1, -1}, {-1, -1, -1, -1}));
        rig.turn(Me, 0, 4);
        rig.turn(Me, 0, 2, false);
        QVERIFY(rig.table->tapDice());
        rig.advance(0.2);
        const QList<BaseDataModel> rolls = rig.raisedOf(LEventCode::ON_DICE_ROLL);
        QCOMPARE(rolls.size(), 1);
        QCOMPARE(rolls.first().Data.toObject().value("DiceNumber").toString(), QStringLiteral("2"));
    }

    // An echo of the own tapped roll changes nothing; another number corrects the offer.
    void ownRollEcho_data()
    {
        QTest::addColumn<int>("answered");
        QTest::addColumn<QList<int>>("offered");
        QTest::addColumn<int>("offers");
        QTest::newRow("echo") << 3 << QList<int>{0, 1} << 1;
        QTest::newRow("correction") << 6 << QList<int>{0, 1, 2, 3} << 2;
    }
    void ownRollEcho()
    {
        QFETCH(int, answered);
        QFETCH(QList<int>, offered);
        QFETCH(int, offers);
        OnlineTableRig rig;
        QVERIFY(startTwoSeatTable(rig, {5, 10, -1, -1}, {-1, -1, -1, -1}));
        QSignalSpy offerSpy(rig.table.get(), &LGameController::pawnsOffered);
        rig.turn(Me, 0, 3);
        QVERIFY(rig.table->tapDice());
        rig.advance(0.2);
        QCOMPARE(rig.offered(0), (QList<int>{0, 1}));
        rig.roll(Me, 0, answered);
        rig.advance(0.2);
        QCOMPARE(rig.offered(0), offered);
        QCOMPARE(offerSpy.size(), offers);
    }

    // A resync during a walk stops it: the pawn stands where the server says, and the stopped walk
    // never arrives (its move and captures are not applied a second time).
    void resyncStopsRunningWalks()
    {
        OnlineTableRig rig;
        QVERIFY(startTwoSeatTable(rig, {5, -1, -1, -1}, {-1, -1, -1, -1}));
        QSignalSpy arrivals(rig.table.get(), &LGameController::moveDone);
        rig.move(Me, 0, 6, 5, 11);
        rig.advance(0.7);
        rig.sendList(LEventCode::SYNC_GAME_DATA, syncOf({20, -1, -1, -1}, {-1, -1, -1, -1}));
        rig.advance(3);
        QCOMPARE(arrivals.size(), 0);
        rules::BoardState model = rules::BoardState::seated({0, 2});
        model.positions[0] = {20, -1, -1, -1};
        QString why;
        QVERIFY2(rig.sameBoard(model, {0, 2}, &why), qPrintable(why));
        QVERIFY(!rig.table->GetPath(0).value(11)->PawnList().contains(rig.pawn(0, 0)));
    }

    // A capturing move walked to its end captures once; a resync during its walk decides instead.
    void captureOnArrivalOrByResync_data()
    {
        QTest::addColumn<bool>("resyncMidWalk");
        QTest::newRow("walked to the end") << false;
        QTest::newRow("resync during the walk") << true;
    }
    void captureOnArrivalOrByResync()
    {
        QFETCH(bool, resyncMidWalk);
        OnlineTableRig rig;
        // The rival's pawn at its index 37 stands on the local user's index 11 (corners apart).
        QVERIFY(startTwoSeatTable(rig, {5, -1, -1, -1}, {37, -1, -1, -1}));
        QSignalSpy captured(rig.table.get(), &LGameController::pawnCaptured);
        rig.move(Me, 0, 6, 5, 11);
        if (resyncMidWalk) {
            rig.advance(0.7);
            rig.sendList(LEventCode::SYNC_GAME_DATA, syncOf({11, -1, -1, -1}, {-1, -1, -1, -1}));
        }
        rig.advance(4);
        QCOMPARE(captured.size(), resyncMidWalk ? 0 : 1);
        rules::BoardState model = rules::BoardState::seated({0, 2});
        model.positions[0] = {11, -1, -1, -1};
        QString why;
        QVERIFY2(rig.sameBoard(model, {0, 2}, &why), qPrintable(why));
    }

    // A stand-up empties the seat found by its position and takes its pawns off the board.
    void standUpTakesTheSeatsPawnsOffTheBoard()
    {
        OnlineTableRig rig;
        QVERIFY(startTwoSeatTable(rig, {-1, -1, -1, -1}, {3, 30, -1, -1}));
        QSignalSpy stoodUp(rig.table.get(), &LGameController::playerStoodUp);
        rig.send(LEventCode::STANDUP_RESPONSE, PlayerInfoModel{Rival, 2});
        QCOMPARE(stoodUp.size(), 1);
        QVERIFY(!rig.seat(2)->IsPlayer());
        for (Cell *cell : rig.table->cellList()) {
            for (Pawn *pawn : cell->PawnList())
                QVERIFY(pawn->seat() != 2);
        }
        QVERIFY(!rig.pawn(2, 1)->IsActive());
        // A stand-up for a seat nobody holds, or someone else holds, changes nothing.
        rig.send(LEventCode::STANDUP_RESPONSE, PlayerInfoModel{Rival, 3});
        rig.send(LEventCode::STANDUP_RESPONSE, PlayerInfoModel{Rival, 0});
        QCOMPARE(stoodUp.size(), 1);
        QVERIFY(rig.seat(0)->IsPlayer());
    }

    // Missed turns set the skip markers from the first, as many as the table shows; a lower count
    // (a resync after a new seating) clears the ones above.
    void turnSkipsSetTheMarkers_data()
    {
        QTest::addColumn<QList<int>>("counts");
        QTest::addColumn<QVariantList>("markers");
        QTest::newRow("two missed") << QList<int>{2} << QVariantList{true, true, false};
        QTest::newRow("a lower count after a resync") << QList<int>{3, 1} << QVariantList{true, false, false};
        QTest::newRow("more than shown") << QList<int>{9} << QVariantList{true, true, true};
    }
    void turnSkipsSetTheMarkers()
    {
        QFETCH(QList<int>, counts);
        QFETCH(QVariantList, markers);
        OnlineTableRig rig;
        QVERIFY(rig.openAndJoin(onlineTable(GameMode::CLASSIC)));
        QJsonObject data = wireFixture(QStringLiteral("event-table-info")).value("Data").toObject();
        data["MaxTurnSkip"] = 3;
        rig.event(LEventCode::TABLE_INFO, data);
        rig.seatAndStart(-1);
        for (const int count : std::as_const(counts))
            rig.send(LEventCode::TURN_SKIP, TurnSkipDataModel{Rival, 2, count});
        rig.send(LEventCode::TURN_SKIP, TurnSkipDataModel{QString(), 0, 2});
        rig.send(LEventCode::TURN_SKIP, TurnSkipDataModel{QStringLiteral("stranger"), 0, 2});
        QCOMPARE(rig.seat(2)->skipMarkers(), markers);
        QCOMPARE(rig.seat(0)->skipMarkers(), (QVariantList{false, false, false}));
    }

    // The ready markers of a private table follow the server's answers and go at the start.
    void readyMarkers()
    {
        OnlineTableRig rig;
        TableInfoModel info = onlineTable(GameMode::CLASSIC);
        info.gameType = GameType::PRIVATE;
        QVERIFY(rig.openAndJoin(info));
        const auto waiting = [](const QString &user, int pos) { return seatRecord(user, pos, PlayerState::INACTIVE, -1); };
        rig.sendList(LEventCode::SET_PLAYER_DATA, QList<LPlayerData>{waiting(Me, 0), waiting(Rival, 2)});
        rig.send(LEventCode::PLAYER_READY_STATUS_RESPONSE, ReadyDataModel{Me, true});
        rig.send(LEventCode::PLAYER_READY_STATUS_RESPONSE, ReadyDataModel{Rival, true});
        QVERIFY(rig.seat(0)->IsReady());
        QVERIFY(rig.seat(2)->IsReady());
        rig.sendList(LEventCode::SET_PLAYER_DATA, QList<LPlayerData>{seatRecord(Me, 0, PlayerState::ACTIVE, -1),
                                                                     seatRecord(Rival, 2, PlayerState::ACTIVE, -1)});
        rig.event(LEventCode::GAME_START_RESPONSE);
        QVERIFY(!rig.seat(2)->IsReady());
    }

    // While the automatic roll is on the local user's die waits for the server's roll.
    void autoRollLeavesTheDieToTheServer()
    {
        OnlineTableRig rig;
        QVERIFY(rig.openAndJoin(onlineTable(GameMode::CLASSIC)));
        rig.seatAndStart(-1);
        rig.events().setAutoDiceRoll(true);
        rig.net.settle();
        QCOMPARE(rig.lastRaised().Method, eventMethod(LEventCode::SET_AUTO_DICE_ROLL));
        rig.turn(Me, 0, 5);
        QVERIFY(!rig.table->awaitingRoll());
        QVERIFY(!rig.table->tapDice());
    }

    // A resync that names one pawn twice leaves it where the last entry says, on that cell only.
    void resyncNamingAPawnTwiceKeepsItOnOneCell()
    {
        OnlineTableRig rig;
        QVERIFY(startTwoSeatTable(rig, {-1, -1, -1, -1}, {-1, -1, -1, -1}));
        QList<SyncGameDataModel> sync = syncOf({-1, -1, -1, -1}, {-1, 12, -1, -1});
        SyncGameDataModel again;
        again.UserId = Rival;
        again.Pos = 2;
        again.PawnData = {{1, 51}};
        sync << again;
        rig.sendList(LEventCode::SYNC_GAME_DATA, sync);
        int cells = 0;
        for (Cell *cell : rig.table->cellList())
            cells += int(cell->PawnList().count(rig.pawn(2, 1)));
        QCOMPARE(cells, 1);
        QCOMPARE(rig.pawn(2, 1)->Position(), 51);
    }

    // A move's target must lie ahead of the pawn by at most a die's number and on the path.
    void moveTargetsOutsideTheRollAreRefused_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("ends");
        QTest::addColumn<bool>("refused");
        QTest::newRow("ahead by 6") << 10 << 16 << 16 << false;
        QTest::newRow("ahead by 1") << 10 << 11 << 11 << false;
        QTest::newRow("onto the win box") << 52 << 56 << 56 << false;
        QTest::newRow("the same cell") << 10 << 10 << 10 << true;
        QTest::newRow("behind") << 10 << 5 << 10 << true;
        QTest::newRow("ahead by 7") << 10 << 17 << 10 << true;
        QTest::newRow("past the win box") << 52 << 57 << 52 << true;
        QTest::newRow("an opening ignores ToPos") << -1 << 30 << 0 << false;
    }
    void moveTargetsOutsideTheRollAreRefused()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, ends);
        QFETCH(bool, refused);
        OnlineTableRig rig;
        QVERIFY(startTwoSeatTable(rig, {from, -1, -1, -1}, {-1, -1, -1, -1}));
        rig.move(Me, 0, qBound(1, to - from, 6), from, to);
        rig.advance(3);
        rules::BoardState model = rules::BoardState::seated({0, 2});
        model.positions[0] = {ends, -1, -1, -1};
        QString why;
        QVERIFY2(rig.sameBoard(model, {0, 2}, &why), qPrintable(why));
        QCOMPARE(net::test::logContains(QStringLiteral("MovePawn refused")), refused);
    }

    // Moves that arrive together (held up on the way, the walk of the first still running) land
    // in the server's order: the walk under way ends at once, captures included, and every pawn
    // stands on exactly one cell. Each move: seat, pawn, die, from, to.
    void movesArrivingDuringAWalk_data()
    {
        QTest::addColumn<QList<int>>("mine");
        QTest::addColumn<QList<int>>("rivals");
        QTest::addColumn<QList<QList<int>>>("moves");
        QTest::addColumn<QList<int>>("myEnd");
        QTest::addColumn<QList<int>>("rivalEnd");
        QTest::newRow("an opening, then the same pawn on")
            << QList<int>{-1, -1, -1, -1} << QList<int>{-1, -1, -1, -1}
            << QList<QList<int>>{{0, 0, 6, -1, 0}, {0, 0, 2, 0, 2}} << QList<int>{2, -1, -1, -1} << QList<int>{-1, -1, -1, -1};
        QTest::newRow("the same pawn twice")
            << QList<int>{5, -1, -1, -1} << QList<int>{-1, -1, -1, -1}
            << QList<QList<int>>{{0, 0, 6, 5, 11}, {0, 0, 3, 11, 14}} << QList<int>{14, -1, -1, -1} << QList<int>{-1, -1, -1, -1};
        QTest::newRow("the same pawn twice, further than one roll")
            << QList<int>{5, -1, -1, -1} << QList<int>{-1, -1, -1, -1}
            << QList<QList<int>>{{0, 0, 6, 5, 11}, {0, 0, 6, 11, 17}} << QList<int>{17, -1, -1, -1} << QList<int>{-1, -1, -1, -1};
        QTest::newRow("two pawns")
            << QList<int>{5, 20, -1, -1} << QList<int>{-1, -1, -1, -1}
            << QList<QList<int>>{{0, 0, 6, 5, 11}, {0, 1, 4, 20, 24}} << QList<int>{11, 24, -1, -1} << QList<int>{-1, -1, -1, -1};
        // The rival's pawn at its index 37 stands on my index 11: captured, then opened again.
        QTest::newRow("a capture, then the captured pawn opens")
            << QList<int>{5, -1, -1, -1} << QList<int>{37, -1, -1, -1}
            << QList<QList<int>>{{0, 0, 6, 5, 11}, {2, 0, 6, -1, 0}} << QList<int>{11, -1, -1, -1} << QList<int>{0, -1, -1, -1};
    }
    void movesArrivingDuringAWalk()
    {
        QFETCH(QList<int>, mine);
        QFETCH(QList<int>, rivals);
        QFETCH(QList<QList<int>>, moves);
        QFETCH(QList<int>, myEnd);
        QFETCH(QList<int>, rivalEnd);
        OnlineTableRig rig;
        QVERIFY(startTwoSeatTable(rig, mine, rivals));
        QSignalSpy arrivals(rig.table.get(), &LGameController::moveDone);
        for (const QList<int> &m : moves) {
            rig.move(m[0] == 0 ? Me : Rival, m[1], m[2], m[3], m[4]);
            rig.advance(0.05); // far less than any walk
        }
        rig.advance(4);
        QCOMPARE(arrivals.size(), moves.size());
        rules::BoardState model = rules::BoardState::seated({0, 2});
        model.positions[0] = {myEnd[0], myEnd[1], myEnd[2], myEnd[3]};
        model.positions[2] = {rivalEnd[0], rivalEnd[1], rivalEnd[2], rivalEnd[3]};
        QString why;
        QVERIFY2(rig.sameBoard(model, {0, 2}, &why), qPrintable(why));
        for (int pos : {0, 2}) {
            for (Pawn *p : rig.seat(pos)->Pawns()) {
                int cells = 0;
                for (Cell *cell : rig.table->GetPath(rig.seat(pos)->HomePosition()))
                    cells += int(cell->PawnList().contains(p));
                QCOMPARE(cells, p->Position() >= 0 ? 1 : 0);
            }
        }
        QVERIFY(!net::test::logContains(QStringLiteral("MovePawn refused")));
    }

    // A roll that comes while the last move still walks is offered on the board after that move:
    // the pawn walking into the win box is not offered again, and the other one is the only choice
    // (the server plays it, nothing is offered).
    void rollDuringAWalkOffersOnTheBoardAfterIt()
    {
        OnlineTableRig rig;
        QVERIFY(startTwoSeatTable(rig, {50, 10, -1, -1}, {-1, -1, -1, -1}));
        QSignalSpy offers(rig.table.get(), &LGameController::pawnsOffered);
        rig.move(Me, 0, 6, 50, 56);
        rig.advance(0.05);
        rig.turn(Me, 0, 3);
        QVERIFY(rig.table->tapDice());
        rig.advance(0.5);
        QCOMPARE(offers.size(), 0);
        QVERIFY(rig.offered(0).isEmpty());
        QCOMPARE(rig.pawn(0, 0)->Position(), 56);
    }
};

QTEST_GUILESS_MAIN(TestOnlineBoard)
#include "tst_online_board.moc"
