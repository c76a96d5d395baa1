#include "game/session/FairDiceCheck.h"

#include "rules/FairDice.h"

#include <QTest>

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
};

QTEST_GUILESS_MAIN(TestFairDiceCheck)
#include "tst_fair_dice_check.moc"
