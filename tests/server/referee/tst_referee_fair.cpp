#include "RefereeRig.h"

#include <QFile>
#include <QMetaEnum>
#include <QProcess>
#include <QTemporaryDir>

using namespace ludo;
using namespace ludo::test;
using rules::fair::HandRecord;

Q_DECLARE_METATYPE(ludo::GameMode)
Q_DECLARE_METATYPE(ludo::server::Referee::Tamper)

namespace {

HandRecord recordOf(const QJsonObject &json)
{
    HandRecord record;
    QString error;
    if (!HandRecord::fromJson(json, &record, &error))
        qWarning("unreadable record: %s", qPrintable(error));
    return record;
}

// The exit status of ludo-verify on the record saved as SET_GAME_OVER's payload.
int offlineCheck(const QJsonObject &reveal)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("hand.json")));
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    file.write(QJsonDocument(QJsonObject{{"Fair", reveal}}).toJson());
    file.close();
    QProcess verify;
    verify.start(QStringLiteral(LUDO_VERIFY), {file.fileName()});
    if (!verify.waitForFinished(30000) || verify.exitStatus() != QProcess::NormalExit)
        return -1;
    return verify.exitCode();
}

} // namespace

// The referee's dice as the players check them: committed with the hand id, derived from the
// server's seed and the players' own, revealed at the end and recomputed by every screen.
class TestRefereeFair : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyScreenVerifies_data()
    {
        QTest::addColumn<GameMode>("mode");
        QTest::addColumn<int>("players");
        QTest::addColumn<bool>("bots");
        QTest::addColumn<bool>("seeds");
        QTest::newRow("classic, two, seeds") << GameMode::CLASSIC << 2 << false << true;
        QTest::newRow("classic, four, no seeds") << GameMode::CLASSIC << 4 << false << false;
        QTest::newRow("quick, three, seeds") << GameMode::QUICK << 3 << false << true;
        QTest::newRow("quick, one and bots") << GameMode::QUICK << 4 << true << true;
        QTest::newRow("turbo, four, seeds") << GameMode::TURBO << 4 << false << true;
        QTest::newRow("dice turbo, four, seeds") << GameMode::DICE_TURBO << 4 << false << true;
        QTest::newRow("timer, two, seeds") << GameMode::CLASSICFIXTIME << 2 << false << true;
        QTest::newRow("tournament, seed") << GameMode::TOURNAMENT << 1 << false << true;
    }
    void everyScreenVerifies()
    {
        QFETCH(GameMode, mode);
        QFETCH(int, players);
        QFETCH(bool, bots);
        QFETCH(bool, seeds);
        TableConfig config = TableConfig::forVariant(GameType::ONLINE, mode, players, 0, 0);
        config.botsEnabled = bots;
        RefereeRig rig(config, 40 + quint64(players));
        const int people = bots ? 1 : players;
        for (int i = 1; i <= people; ++i) {
            MirrorClient c;
            c.userId = QStringLiteral("u%1").arg(i);
            if (seeds)
                c.seed = QByteArray(32, char(i));
            rig.clients << c;
            QCOMPARE(rig.referee->seat({c.userId, c.userId, QString(), false}), Referee::SeatOutcome::Seated);
            rig.clients.last().pos = rig.referee->posOf(c.userId);
            rig.send(c.userId, LEventCode::GAME_INIT);
            rig.clock.advance(0.1); // the seed is on its way
        }
        QVERIFY(rig.runUntil(Referee::State::Over));

        // No secret before the end: the server seed appears in nothing sent before the reveal.
        const HandRecord record = rig.referee->fairRecord();
        const QString secret = QString::fromLatin1(record.serverSeed.toHex());
        QCOMPARE(record.serverSeed.size(), rules::fair::ServerSeedSize);
        for (const Sent &s : std::as_const(rig.output.sent)) {
            if (s.code == LEventCode::SET_GAME_OVER)
                break;
            QVERIFY(!QJsonDocument(QJsonObject{{"p", s.payload}}).toJson().contains(secret.toLatin1()));
        }
        for (const MirrorClient &c : std::as_const(rig.clients)) {
            QCOMPARE(c.seedHash, QString::fromLatin1(record.seedHash.toHex()));
            const HandRecord revealed = recordOf(c.reveal);
            QCOMPARE(revealed.serverSeed, record.serverSeed);
            const rules::fair::Verdict verdict = rules::fair::verifySeen(revealed, c.seen);
            QVERIFY2(verdict.ok, qPrintable(verdict.problem));
            if (mode != GameMode::TURBO)
                QVERIFY(verdict.rolls > 5);
            // Every number the game used is in the record, the turbo lists included.
            QVERIFY(revealed.draws.size() >= (mode == GameMode::TURBO ? config.turboListLength : 3 * revealed.rolls.size()));
            // Every player's seed is in, that of whoever filled the table too: nothing, not even the
            // turbo lists, is drawn before the start's wait is over.
            QCOMPARE(revealed.playerSeeds[c.pos], c.seed);
        }
        for (int pos = 0; pos < 4; ++pos) {
            const bool isBot = bots && pos != rig.clients.first().pos && rig.referee->board().seats[pos].isPlayer;
            if (isBot)
                QCOMPARE(record.playerSeeds[pos].size(), rules::fair::ServerSeedSize);
        }
    }

    // Many seeded games, some with a player who stops acting (the referee rolls and moves for it
    // until it is put out) and some with one who leaves: every screen at the end verifies the game.
    void manyGamesVerify_data()
    {
        QTest::addColumn<GameMode>("mode");
        QTest::addColumn<quint64>("seed");
        for (GameMode mode : {GameMode::CLASSIC, GameMode::QUICK, GameMode::TWOGOTI, GameMode::TURBO,
                              GameMode::CLASSICFIXTIME, GameMode::DICE_TURBO})
            for (quint64 seed = 1; seed <= 4; ++seed)
                QTest::addRow("%s %llu", QMetaEnum::fromType<GameMode>().valueToKey(int(mode)), seed) << mode << seed;
    }
    void manyGamesVerify()
    {
        QFETCH(GameMode, mode);
        QFETCH(quint64, seed);
        const int players = 2 + int(seed % 3);
        RefereeRig rig(TableConfig::forVariant(GameType::ONLINE, mode, players, 0, 0), 100 + seed);
        rig.seatPeople(players);
        if (seed == 2)
            rig.clients.last().plays = false;
        if (seed == 3)
            rig.clock.after(40, [&rig] { rig.referee->leave(rig.clients.last().userId); });
        QVERIFY(rig.runUntil(Referee::State::Over));
        for (const MirrorClient &c : std::as_const(rig.clients)) {
            if (!rig.referee->isSeated(c.userId))
                continue; // left, or put out for missed turns: no reveal reaches it (GET /fair does)
            QCOMPARE(c.mismatches, 0);
            const rules::fair::Verdict verdict = rules::fair::verifySeen(recordOf(c.reveal), c.seen);
            QVERIFY2(verdict.ok, qPrintable(verdict.problem));
        }
    }

    // A server that plays another number than it drew, or reveals another seed than it committed
    // to, fails every screen's check.
    void tamperingFailsEveryScreen_data()
    {
        QTest::addColumn<Referee::Tamper>("tamper");
        QTest::newRow("one number changed") << Referee::Tamper::ChangeNumber;
        QTest::newRow("another seed revealed") << Referee::Tamper::OtherSeed;
    }
    void tamperingFailsEveryScreen()
    {
        QFETCH(Referee::Tamper, tamper);
        RefereeRig rig(TableConfig::forVariant(GameType::ONLINE, GameMode::QUICK, 2, 0, 0), 5);
        rig.referee->tamperForTest(tamper);
        rig.seatPeople(2);
        QVERIFY(rig.runUntil(Referee::State::Over));
        for (const MirrorClient &c : std::as_const(rig.clients))
            QVERIFY(!rules::fair::verifySeen(recordOf(c.reveal), c.seen).ok);
        QCOMPARE(offlineCheck(rig.clients.first().reveal), 1);
    }

    // ludo-verify on a saved reveal: an honest game passes, as the first screen saved it.
    void offlineCheckOfAnHonestGame()
    {
        RefereeRig rig(TableConfig::forVariant(GameType::ONLINE, GameMode::QUICK, 2, 0, 0), 5);
        rig.seatPeople(2);
        QVERIFY(rig.runUntil(Referee::State::Over));
        QCOMPARE(offlineCheck(rig.clients.first().reveal), 0);
    }

    // A parity pick plays the turn's even or odd draw: the record shows that number and checks out.
    void parityPickVerifies_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::newRow("even") << "EVEN";
        QTest::newRow("odd") << "ODD";
    }
    void parityPickVerifies()
    {
        QFETCH(QString, choice);
        const qint64 bet = 1000;
        RefereeRig rig(TableConfig::forVariant(GameType::ONLINE, GameMode::CLASSIC, 2, bet, bet * 18 / 10), 21);
        rig.seatPeople(2);
        MirrorClient &me = *rig.client(QStringLiteral("u1"));
        me.plays = false;
        QVERIFY(rig.runUntilPhase(Referee::Phase::Roll, me.userId));
        rig.send(me.userId, LEventCode::PURCHASES_EVEN_ODD, {{"EOCost", QString::number(rig.config.evenOddCostPaise() / 100)}});
        rig.send(me.userId, LEventCode::SET_EVEN_ODD, {{"NumberType", choice}});
        const QJsonObject turn = rig.output.to(me.userId, LEventCode::SET_PLAYER_TURN).last().payload.toObject();
        QCOMPARE(turn.value("SetTimer").toBool(), false); // the turn again, with the picked number
        const int number = turn.value("DiceNumber").toInt();
        QCOMPARE(number % 2, choice == "EVEN" ? 0 : 1);
        me.seen << std::pair{me.pos, number};
        rig.send(me.userId, LEventCode::ON_DICE_ROLL, {{"DiceNumber", QString::number(number)}});
        me.plays = true;
        QVERIFY(rig.runUntil(Referee::State::Over));

        const HandRecord record = recordOf(me.reveal);
        QCOMPARE(record.rolls.first().number, number);
        for (const MirrorClient &c : std::as_const(rig.clients)) {
            const rules::fair::Verdict verdict = rules::fair::verifySeen(recordOf(c.reveal), c.seen);
            QVERIFY2(verdict.ok, qPrintable(verdict.problem));
        }
    }

    // Seeds count until the first number is drawn; the numbers never depend on one sent later.
    void seedsAreSealedByTheFirstDraw()
    {
        RefereeRig rig(TableConfig::forVariant(GameType::ONLINE, GameMode::CLASSIC, 2, 0, 0), 9);
        rig.seatPeople(2);
        rig.send(QStringLiteral("u1"), LEventCode::SET_PLAYER_SEED, {{"Seed", QStringLiteral("c0ffee")}});
        rig.send(QStringLiteral("u2"), LEventCode::SET_PLAYER_SEED, {{"Seed", QStringLiteral("not hex")}});
        QVERIFY(rig.runUntilPhase(Referee::Phase::Roll));
        rig.send(QStringLiteral("u2"), LEventCode::SET_PLAYER_SEED, {{"Seed", QStringLiteral("beef")}});
        const HandRecord record = rig.referee->fairRecord();
        QCOMPARE(record.playerSeeds[rig.referee->posOf(QStringLiteral("u1"))], QByteArray::fromHex("c0ffee"));
        QCOMPARE(record.playerSeeds[rig.referee->posOf(QStringLiteral("u2"))], QByteArray());
        QVERIFY(record.serverSeed.isEmpty());
        QVERIFY(!record.draws.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestRefereeFair)
#include "tst_referee_fair.moc"
