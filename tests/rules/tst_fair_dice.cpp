/*
 * Checks dice whose numbers are derived from a server seed, the players' seeds, a hand id, a
 * sequence number and a purpose, so that a finished game can be recomputed. Fixtures supply
 * expected derivations, hashes and whole records. sampleGame() plays a small game with constant
 * inputs, and its revealed() record is then verified, tampered with, or sent through JSON. A
 * record can be verified only once the server seed is revealed; before that, committed() gives it
 * without the seed.
 */
#include "rules/FairDice.h"

#include "support/WireFixtures.h"

#include <QJsonArray>
#include <QTest>

#include <algorithm>

using namespace ludo::rules::fair;

namespace {

// Decodes one hex string per seat. An entry that is missing or not text reads as an empty string,
// so that seat ends up with an empty seed.
PlayerSeeds seedsOf(const QJsonArray &list)
{
    PlayerSeeds seeds;
    for (int pos = 0; pos < Seats; ++pos)
        seeds[pos] = QByteArray::fromHex(list[pos].toString().toLatin1());
    return seeds;
}

// A small game's record as the referee keeps it: two turns of dice, one with the parity pick.
FairDice sampleGame()
{
    // The player seeds are set before the first draw because derive() takes the seeds of all
    // seats: a number drawn earlier would not match a recomputation with the final ones.
    FairDice dice(QByteArray(32, '\x2a'), QStringLiteral("3f1c9e2a-5b7d-4e8f-a012-3456789abcde"));
    dice.setPlayerSeed(0, QByteArray::fromHex("0badc0de"));
    dice.setPlayerSeed(2, QByteArray(32, '\x11'));
    // Odd sequence numbers belong to seat 0 and even ones to seat 2, so rolls[1] and rolls[3] are
    // seat 2's first two rolls. The tests below rely on this layout.
    for (quint32 seq = 1; seq <= 6; ++seq) {
        const int all = dice.draw(seq, "n_all", 1, 6);
        // A draw of 1 to 3 is doubled to a face of 2, 4 or 6.
        const int even = 2 * dice.draw(seq, "n_even", 1, 3);
        // The value is not used, but the draw still enters the record, which gives each sequence
        // number three draws.
        dice.draw(seq, "n_odd", 1, 3);
        // Only sequence number 3 reports the even face; the other five report n_all.
        dice.rolled(seq, seq % 2 ? 0 : 2, seq == 3 ? even : all);
    }
    return dice;
}

} // namespace

// Keeps no record between tests: each builds its own, so one test can alter it without affecting
// another.
class TestFairDice : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void derivationMatchesReference_data();
    void derivationMatchesReference();
    void commitmentIsSha256();
    void intactRecordVerifies();
    void tamperingIsFound_data();
    void tamperingIsFound();
    void referenceRecords_data();
    void referenceRecords();
    void recordSurvivesJson();
    void malformedRecordIsRefused_data();
    void malformedRecordIsRefused();
};

void TestFairDice::derivationMatchesReference_data()
{
    QTest::addColumn<QJsonObject>("draw");
    const QJsonArray draws = ludo::test::wireFixture(QStringLiteral("fair-dice")).value(QLatin1String("Draws")).toArray();
    // A missing key reads as an empty array, which would leave the table without rows; this turns
    // that into a failure.
    QVERIFY(!draws.isEmpty());
    for (int i = 0; i < draws.size(); ++i) {
        const QJsonObject d = draws[i].toObject();
        // The index keeps row names distinct when a purpose occurs more than once.
        QTest::addRow("%d %s", i, qPrintable(d.value(QLatin1String("Purpose")).toString())) << d;
    }
}

void TestFairDice::derivationMatchesReference()
{
    QFETCH(QJsonObject, draw);
    const int value = derive(QByteArray::fromHex(draw.value(QLatin1String("ServerSeed")).toString().toLatin1()),
                             draw.value(QLatin1String("HandId")).toString(),
                             seedsOf(draw.value(QLatin1String("PlayerSeeds")).toArray()),
                             quint32(draw.value(QLatin1String("Seq")).toDouble()),
                             draw.value(QLatin1String("Purpose")).toString().toLatin1(),
                             draw.value(QLatin1String("Low")).toInt(), draw.value(QLatin1String("High")).toInt());
    QCOMPARE(value, draw.value(QLatin1String("Value")).toInt());
}

void TestFairDice::commitmentIsSha256()
{
    const QJsonArray list = ludo::test::wireFixture(QStringLiteral("fair-dice")).value(QLatin1String("Commitments")).toArray();
    QVERIFY(!list.isEmpty());
    for (const QJsonValue &entry : list) {
        const QJsonObject c = entry.toObject();
        // The hash is taken over the decoded bytes, not over the hex text. toHex() writes lower
        // case, so SeedHash must be in lower case too.
        QCOMPARE(commitment(QByteArray::fromHex(c.value(QLatin1String("ServerSeed")).toString().toLatin1())).toHex(),
                 c.value(QLatin1String("SeedHash")).toString().toLatin1());
    }
}

void TestFairDice::intactRecordVerifies()
{
    const HandRecord record = sampleGame().revealed();
    const Verdict verdict = verify(record);
    QVERIFY2(verdict.ok, qPrintable(verdict.problem));
    QCOMPARE(verdict.rolls, 6);
    // A screen that saw only some of the rolls checks those.
    const QList<std::pair<int, int>> seen{{2, record.rolls[1].number}, {2, record.rolls[3].number}};
    const Verdict mine = verifySeen(record, seen);
    QVERIFY2(mine.ok, qPrintable(mine.problem));
    // Counts the rolls that were checked against the screen, not the six in the record.
    QCOMPARE(mine.rolls, 2);
    // Nothing can be checked before the seed is out.
    QVERIFY(!verify(sampleGame().committed()).ok);
}

void TestFairDice::tamperingIsFound_data()
{
    // Selects the case in the switch of tamperingIsFound(), so the numbers in both places must
    // stay in step.
    QTest::addColumn<int>("what");
    QTest::addColumn<bool>("seen"); // the screen's own view of the rolls disagrees
    QTest::newRow("another seed revealed") << 0 << false;
    QTest::newRow("one number changed") << 1 << false;
    QTest::newRow("a rolled number not drawn") << 2 << false;
    QTest::newRow("a player seed dropped") << 3 << false;
    // The record itself stays intact here, so verify() alone would accept it; the row has to go
    // through verifySeen().
    QTest::newRow("the record differs from the screen") << 4 << true;
}

void TestFairDice::tamperingIsFound()
{
    QFETCH(int, what);
    QFETCH(bool, seen);
    HandRecord record = sampleGame().revealed();
    QList<std::pair<int, int>> onScreen;
    // Copied before the switch, so that case 4 can change the screen's view and leave the record
    // as it was.
    for (const Roll &r : std::as_const(record.rolls))
        onScreen << std::pair{r.pos, r.number};
    switch (what) {
    // Flips the lowest bit of the first byte, 0x2a to 0x2b, while seedHash still belongs to the
    // old seed.
    case 0: record.serverSeed[0] = char(record.serverSeed[0] ^ 1); break;
    // With draws in call order this is n_even of sequence number 2. The formula turns 1, 2, 3 into
    // 2, 3, 1, so the value stays in range and only recomputing it shows the change.
    case 1: record.draws[4].value = record.draws[4].value % 3 + 1; break;
    case 2:
        // A face none of the turn's draws gives.
        for (int face = 1; face <= 6; ++face) {
            // A turn's three draws show at most three of the six faces, so a free one exists. The
            // loop runs on, and the highest free face stays.
            if (std::none_of(record.draws.cbegin(), record.draws.cend(),
                             [&](const Draw &d) { return d.seq == record.rolls[2].seq && shownNumber(d) == face; }))
                record.rolls[2].number = face;
        }
        break;
    case 3: record.playerSeeds[2].clear(); break;
    // Gives another valid face each time: 6 becomes 1, and the rest go up by one.
    case 4: onScreen[4].second = onScreen[4].second % 6 + 1; break;
    }
    const Verdict verdict = seen ? verifySeen(record, onScreen) : verify(record);
    QVERIFY(!verdict.ok);
    QVERIFY(!verdict.problem.isEmpty());
}

// Whole records written by the reference implementation: one intact, one with a changed number.
void TestFairDice::referenceRecords_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("fair");
    QTest::newRow("intact") << "fair-hand" << true;
    QTest::newRow("one number changed") << "fair-hand-tampered" << false;
}

void TestFairDice::referenceRecords()
{
    QFETCH(QString, name);
    QFETCH(bool, fair);
    HandRecord record;
    QString error;
    // The tampered record must parse as well, so that its rejection comes from verify() and not
    // from the reader.
    QVERIFY2(HandRecord::fromJson(ludo::test::wireFixture(name), &record, &error), qPrintable(error));
    const Verdict verdict = verify(record);
    QCOMPARE(verdict.ok, fair);
    if (fair)
        QCOMPARE(verdict.rolls, 12);
}

void TestFairDice::recordSurvivesJson()
{
    const HandRecord record = sampleGame().revealed();
    HandRecord back;
    QString error;
    QVERIFY2(HandRecord::fromJson(record.toJson(), &back, &error), qPrintable(error));
    QCOMPARE(back.handId, record.handId);
    QCOMPARE(back.serverSeed, record.serverSeed);
    QCOMPARE(back.seedHash, record.seedHash);
    QCOMPARE(back.playerSeeds, record.playerSeeds);
    QCOMPARE(back.draws, record.draws);
    QCOMPARE(back.rolls, record.rolls);
    // The seed must stay out of the committed form, since derive() would give the numbers of
    // coming turns to whoever holds it.
    QVERIFY(!sampleGame().committed().toJson().contains(QLatin1String("ServerSeed")));
}

void TestFairDice::malformedRecordIsRefused_data()
{
    // Each row replaces one key of an otherwise valid record, so a refusal can be traced to that
    // key.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value");
    QTest::newRow("hash not hex") << "SeedHash" << QJsonValue(QStringLiteral("zz"));
    // The count is what is wrong here; an empty seed is acceptable in itself, as seat 1 of
    // sampleGame() has none.
    QTest::newRow("three seeds") << "PlayerSeeds" << QJsonValue(QJsonArray{QString(), QString(), QString()});
    QTest::newRow("draw without range") << "Draws" << QJsonValue(QJsonArray{QJsonObject{{"Seq", 1}, {"Purpose", "n_all"}, {"Value", 3}}});
    // toInt() on the text "1" would quietly give 0, so the reader has to check the type.
    QTest::newRow("roll with text seq") << "Rolls" << QJsonValue(QJsonArray{QJsonObject{{"Seq", "1"}, {"Pos", 0}, {"Number", 3}}});
}

void TestFairDice::malformedRecordIsRefused()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    QJsonObject json = sampleGame().revealed().toJson();
    json.insert(key, value);
    HandRecord back;
    QVERIFY(!HandRecord::fromJson(json, &back));
}

QTEST_GUILESS_MAIN(TestFairDice)
#include "tst_fair_dice.moc"
