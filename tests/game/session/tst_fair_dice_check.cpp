#include "game/session/FairDiceCheck.h"

#include "rules/FairDice.h"

#include <QTest>

#include <optional>

// A screen's check of the server's dice at the end of a game: what it showed against the revealed
// record, and its own last tap, which the server may never have taken.
using namespace ludo;

namespace {

const QString Me = QStringLiteral("u-me");
const QString Rival = QStringLiteral("u-rival");

} // namespace

class TestFairDiceCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Three turns: the rival rolls, I roll, then my turn comes and the game ends before my tap
    // reaches the server (the clock ran out), so the record has two rolls.
    void lastTapOfTheGame_data()
    {
        QTest::addColumn<bool>("tapAtTheEnd");
        QTest::addColumn<bool>("wrongEarlierTap");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("rolls");
        QTest::newRow("every roll in the record") << false << false << int(FairDiceCheck::Result::Verified) << 2;
        QTest::newRow("a last tap the game never took") << true << false << int(FairDiceCheck::Result::Verified) << 2;
        QTest::newRow("an earlier tap not in the record") << true << true << int(FairDiceCheck::Result::Mismatch) << 0;
    }
    void lastTapOfTheGame()
    {
        QFETCH(bool, tapAtTheEnd);
        QFETCH(bool, wrongEarlierTap);
        QFETCH(int, state);
        QFETCH(int, rolls);
        rules::fair::FairDice dice(QByteArray(rules::fair::ServerSeedSize, 's'), QStringLiteral("hand-1"));
        FairDiceCheck check;
        QVERIFY(!check.committed(QStringLiteral("hand-1"), QString::fromLatin1(dice.record().seedHash.toHex())).isEmpty());
        check.seat(Me, 0);
        check.seat(Rival, 2);
        const int first = dice.draw(1, "n_all", 1, 6);
        dice.rolled(1, 2, first);
        check.rollShown(Rival, 2, first);
        const int second = dice.draw(2, "n_all", 1, 6);
        dice.rolled(2, 0, second);
        check.rolledHere(Me, wrongEarlierTap ? second % 6 + 1 : second);
        const int third = dice.draw(3, "n_all", 1, 6);
        if (tapAtTheEnd)
            check.rolledHere(Me, third);
        const FairDiceCheck::Result result = check.check(dice.revealed().toJson());
        QCOMPARE(int(result.state), state);
        if (state == int(FairDiceCheck::Result::Verified))
            QCOMPARE(result.rolls, rolls);
    }

    // My turn 2 and a tap; then the turn given again (secondSeq 2: a resync after a drop that lost
    // the tap; 3: an extra turn whose die shows the same number) and a tap of that number; then the
    // rival's turn. The server's record has turn 3's roll only where it took it.
    void sameNumberTappedTwice_data()
    {
        QTest::addColumn<int>("secondSeq");
        QTest::addColumn<bool>("secondInRecord");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("rolls");
        QTest::newRow("the same turn after a lost tap") << 2 << false << int(FairDiceCheck::Result::Verified) << 3;
        QTest::newRow("an extra turn of the same number") << 3 << true << int(FairDiceCheck::Result::Verified) << 4;
        QTest::newRow("an extra turn missing from the record") << 3 << false << int(FairDiceCheck::Result::Mismatch) << 0;
        QTest::newRow("a server without turn numbers") << 0 << false << int(FairDiceCheck::Result::Mismatch) << 0;
    }
    void sameNumberTappedTwice()
    {
        QFETCH(int, secondSeq);
        QFETCH(bool, secondInRecord);
        QFETCH(int, state);
        QFETCH(int, rolls);
        // A server seed whose turns 2 and 3 draw the same die, so an extra turn can show it again.
        std::optional<rules::fair::FairDice> found;
        for (char c = 'a'; c <= 'z' && !found; ++c) {
            rules::fair::FairDice probe(QByteArray(rules::fair::ServerSeedSize, c), QStringLiteral("hand-2"));
            if (probe.draw(2, "n_all", 1, 6) == probe.draw(3, "n_all", 1, 6))
                found.emplace(QByteArray(rules::fair::ServerSeedSize, c), QStringLiteral("hand-2"));
        }
        QVERIFY(found);
        rules::fair::FairDice &dice = *found;
        FairDiceCheck check;
        QVERIFY(!check.committed(QStringLiteral("hand-2"), QString::fromLatin1(dice.record().seedHash.toHex())).isEmpty());
        check.seat(Rival, 1);
        const int first = dice.draw(1, "n_all", 1, 6);
        dice.rolled(1, 1, first);
        check.rollShown(Rival, 1, first);
        const int mine = dice.draw(2, "n_all", 1, 6);
        dice.rolled(2, 0, mine);
        const int firstSeq = secondSeq == 0 ? 0 : 2;
        check.turnGiven(Me, 0, firstSeq);
        check.rolledHere(Me, mine);
        QCOMPARE(dice.draw(3, "n_all", 1, 6), mine);
        if (secondInRecord)
            dice.rolled(3, 0, mine);
        check.turnGiven(Me, 0, secondSeq);
        check.rolledHere(Me, mine);
        const int last = dice.draw(4, "n_all", 1, 6);
        dice.rolled(4, 1, last);
        check.turnGiven(Rival, 1, firstSeq == 0 ? 0 : 4);
        check.rollShown(Rival, 1, last);
        const FairDiceCheck::Result result = check.check(dice.revealed().toJson());
        QCOMPARE(int(result.state), state);
        if (state == int(FairDiceCheck::Result::Verified))
            QCOMPARE(result.rolls, rolls);
    }
};

QTEST_GUILESS_MAIN(TestFairDiceCheck)
#include "tst_fair_dice_check.moc"
