#include "RefereeRig.h"

#include <QMetaEnum>

using namespace ludo;
using namespace ludo::test;

Q_DECLARE_METATYPE(ludo::GameMode)
Q_DECLARE_METATYPE(ludo::GameType)

// Whole games of every variant with seeded dice: every screen's board equals the referee's after
// every move, the game ends with one winner, and the money moves once.
class TestRefereeGames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fullGame_data()
    {
        QTest::addColumn<GameMode>("mode");
        QTest::addColumn<int>("players");
        QTest::addColumn<quint64>("seed");
        QTest::newRow("classic, two") << GameMode::CLASSIC << 2 << quint64(1);
        QTest::newRow("classic, four") << GameMode::CLASSIC << 4 << quint64(2);
        QTest::newRow("quick, three") << GameMode::QUICK << 3 << quint64(3);
        QTest::newRow("two goti, two") << GameMode::TWOGOTI << 2 << quint64(4);
        QTest::newRow("turbo, four") << GameMode::TURBO << 4 << quint64(5);
        QTest::newRow("timer, two") << GameMode::CLASSICFIXTIME << 2 << quint64(6);
        QTest::newRow("dice turbo, four") << GameMode::DICE_TURBO << 4 << quint64(7);
        QTest::newRow("tournament, solo") << GameMode::TOURNAMENT << 1 << quint64(8);
    }
    void fullGame()
    {
        QFETCH(GameMode, mode);
        QFETCH(int, players);
        QFETCH(quint64, seed);
        const qint64 bet = mode == GameMode::TOURNAMENT ? 0 : 1000;
        RefereeRig rig(TableConfig::forVariant(GameType::ONLINE, mode, players, bet, bet * players * 9 / 10), seed);
        rig.seatPeople(players);
        QCOMPARE(rig.referee->state(), Referee::State::Running);
        for (const MirrorClient &c : std::as_const(rig.clients))
            QCOMPARE(rig.bank.balances.value(c.userId), 100000 - bet);

        QVERIFY(rig.runUntil(Referee::State::Over));
        QVERIFY(rig.runUntil(Referee::State::Closed, 100));
        int moves = 0;
        for (const MirrorClient &c : std::as_const(rig.clients)) {
            QCOMPARE(c.mismatches, 0);
            moves += c.moves;
        }
        QVERIFY(moves > 10 * players);
        // Nobody timed out: honest screens never miss a turn.
        QCOMPARE(rig.output.count(LEventCode::TURN_SKIP), 0);

        const QString first = rig.clients.first().userId;
        if (mode == GameMode::TOURNAMENT) {
            QCOMPARE(rig.output.to(first, LEventCode::TOURNY_GAME_END).size(), 1);
            QCOMPARE(rig.output.count(LEventCode::SET_WINNER), 0);
            return;
        }
        const QList<Sent> winners = rig.output.to(first, LEventCode::SET_WINNER);
        QCOMPARE(winners.size(), 1);
        const auto rows = json::readList<LWinningDataModel>(QJsonDocument(winners.first().payload.toArray()).toJson());
        QVERIFY(rows);
        QCOMPARE(rows->size(), players);
        QCOMPARE(rows->first().Rank, 1);
        QCOMPARE(rig.bank.settlements, 1);
        // The winner is paid the prize, everyone else is out of the entry.
        qint64 total = 0;
        for (const MirrorClient &c : std::as_const(rig.clients))
            total += rig.bank.balances.value(c.userId);
        QCOMPARE(total, 100000 * players - bet * players + bet * players * 9 / 10);
        QCOMPARE(rig.bank.balances.value(rows->first().UserId), 100000 - bet + bet * players * 9 / 10);
        // Game over comes first, the winners 2.6 s later.
        const QList<Sent> over = rig.output.to(first, LEventCode::SET_GAME_OVER);
        QCOMPARE(over.size(), 1);
        QVERIFY(qAbs(winners.first().at - over.first().at - 2.6) < 0.06);
    }

    // Many seeded games of a variant, some with a player who never acts and some with one who
    // leaves mid-game: every screen keeps the referee's board, every table ends, and the money adds
    // up (each entry taken once, the prize paid once to the winner).
    void manySeededGames_data()
    {
        QTest::addColumn<GameMode>("mode");
        for (GameMode mode : {GameMode::CLASSIC, GameMode::QUICK, GameMode::TWOGOTI, GameMode::TURBO,
                              GameMode::CLASSICFIXTIME, GameMode::DICE_TURBO, GameMode::TOURNAMENT})
            QTest::newRow(QMetaEnum::fromType<GameMode>().valueToKey(int(mode))) << mode;
    }
    void manySeededGames()
    {
        QFETCH(GameMode, mode);
        for (quint64 seed = 100; seed < 160; ++seed) {
            const int players = mode == GameMode::TOURNAMENT ? 1 : 2 + int(seed % 3);
            const qint64 bet = mode == GameMode::TOURNAMENT ? 0 : 500;
            const qint64 prize = bet * players * 9 / 10;
            RefereeRig rig(TableConfig::forVariant(GameType::ONLINE, mode, players, bet, prize), seed);
            rig.seatPeople(players);
            if (players > 1 && seed % 5 == 0)
                rig.clients.last().plays = false;
            if (players > 1 && seed % 7 == 0)
                rig.clock.after(40 + double(seed % 11), [&rig] { rig.send(QStringLiteral("u1"), LEventCode::GAME_LEAVE_REQUEST); });
            QVERIFY2(rig.runUntil(Referee::State::Closed, 20000), qPrintable(QString::number(seed)));
            qint64 total = 0;
            for (const MirrorClient &c : std::as_const(rig.clients)) {
                QCOMPARE(c.mismatches, 0);
                total += rig.bank.balances.value(c.userId);
            }
            // Whoever is still at the table when it ends hears so (the winners may find nobody left).
            QVERIFY2(rig.output.count(LEventCode::SET_GAME_OVER) >= 1, qPrintable(QString::number(seed)));
            QCOMPARE(rig.bank.settlements, 1);
            QCOMPARE(total, 100000 * players - bet * players + prize);
        }
    }

    // The owner's turn record is the only one that carries the number; the tapped roll is not
    // echoed to the one who tapped.
    void turnNumberOnlyToOwner()
    {
        RefereeRig rig(TableConfig::forVariant(GameType::ONLINE, GameMode::CLASSIC, 2, 0, 0), 11);
        rig.seatPeople(2);
        QVERIFY(rig.runUntilPhase(Referee::Phase::Roll, QStringLiteral("u1")));
        const auto mine = rig.output.to(QStringLiteral("u1"), LEventCode::SET_PLAYER_TURN).last().payload.toObject();
        const auto theirs = rig.output.to(QStringLiteral("u2"), LEventCode::SET_PLAYER_TURN).last().payload.toObject();
        QCOMPARE(mine.value(QLatin1String("DiceNumber")).toInt(), rig.referee->currentNumber());
        QCOMPARE(theirs.value(QLatin1String("DiceNumber")).toInt(), 0);
        rig.clock.advance(0.6); // u1 taps
        QCOMPARE(rig.output.to(QStringLiteral("u1"), LEventCode::ON_DICE_ROLL_RESPONSE).size(), 0);
        QCOMPARE(rig.output.to(QStringLiteral("u2"), LEventCode::ON_DICE_ROLL_RESPONSE).size(), 1);
    }

    // A player who leaves while a pawn walks: the leaver hears its answer at once, the others see
    // the seat go only after the move's window, and the last one left wins.
    void leavingDuringAMove()
    {
        RefereeRig rig(TableConfig::forVariant(GameType::ONLINE, GameMode::QUICK, 2, 1000, 1800), 13);
        rig.seatPeople(2);
        QVERIFY(rig.runUntilPhase(Referee::Phase::Moving, QStringLiteral("u1")));
        const double movedAt = rig.output.to(QStringLiteral("u2"), LEventCode::ON_PAWN_CLICK_RESPONSE).last().at;
        rig.send(QStringLiteral("u2"), LEventCode::GAME_LEAVE_REQUEST);
        QCOMPARE(rig.output.to(QStringLiteral("u2")).last().code, LEventCode::GAME_LEAVE_RESPONSE);
        QVERIFY(rig.output.to(QStringLiteral("u1"), LEventCode::STANDUP_RESPONSE).isEmpty());
        QVERIFY(rig.referee->board().seats[2].isPlayer);
        QVERIFY(rig.runUntil(Referee::State::Over, 10));
        const QList<Sent> standUp = rig.output.to(QStringLiteral("u1"), LEventCode::STANDUP_RESPONSE);
        QCOMPARE(standUp.size(), 1);
        QVERIFY(standUp.first().at >= movedAt + 0.65 - 1e-9);
        QVERIFY(!rig.referee->board().seats[2].isPlayer);
        rig.clock.advance(3);
        const auto rows = rig.output.to(QStringLiteral("u1"), LEventCode::SET_WINNER).first().payload.toArray();
        QCOMPARE(rows.at(0).toObject().value(QLatin1String("UserId")).toString(), QStringLiteral("u1"));
        QCOMPARE(rig.bank.balances.value(QStringLiteral("u1")), 100000 - 1000 + 1800);
        QCOMPARE(rig.bank.balances.value(QStringLiteral("u2")), 100000 - 1000);
    }

    // A screen that comes back gets the whole state, and the same board as everyone.
    void resyncGivesTheBoard()
    {
        RefereeRig rig(TableConfig::forVariant(GameType::ONLINE, GameMode::CLASSICFIXTIME, 2, 0, 0), 12);
        rig.seatPeople(2);
        rig.clock.advance(60);
        QCOMPARE(rig.referee->state(), Referee::State::Running);
        rig.referee->connectionChanged(QStringLiteral("u2"));
        rig.output.sent.clear();
        rig.send(QStringLiteral("u2"), LEventCode::GAME_INIT);
        // During a move the state waits for the move's end.
        while (rig.output.to(QStringLiteral("u2"), LEventCode::SYNC_GAME_DATA).isEmpty())
            rig.clock.advance(0.01);
        QList<LEventCode> codes;
        for (const Sent &s : rig.output.to(QStringLiteral("u2")))
            codes << s.code;
        QCOMPARE(codes.mid(0, 6), (QList<LEventCode>{LEventCode::TABLE_INFO, LEventCode::GAME_HAND_ID,
                                                      LEventCode::SEAT_POSITION, LEventCode::SET_PLAYER_DATA,
                                                      LEventCode::GAME_START_RESPONSE, LEventCode::SYNC_GAME_DATA}));
        QVERIFY(codes.contains(LEventCode::SET_GAME_TIME));
        QVERIFY(codes.contains(LEventCode::SET_PLAYER_POINTS));
        const auto sync = rig.output.to(QStringLiteral("u2"), LEventCode::SYNC_GAME_DATA).first().payload.toArray();
        QCOMPARE(sync.size(), 2);
        for (const QJsonValue &row : sync) {
            const auto seat = json::fromObject<SyncGameDataModel>(row.toObject());
            for (const LPawnDataModel &pawn : seat.PawnData)
                QCOMPARE(pawn.Position, rig.referee->board().position(seat.Pos, pawn.Index));
        }
    }
};

QTEST_GUILESS_MAIN(TestRefereeGames)
#include "tst_referee_games.moc"
