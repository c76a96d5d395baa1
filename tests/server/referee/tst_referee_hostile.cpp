/*
 * Brings a simulated two-player table to a chosen moment, sends it requests that break the rules
 * or come late, and compares what the players hear, the balances and the board. The main test runs
 * on rows: a row names the moment to reach, holds the requests as a callable and lists the exact
 * answers due to u1. Order matters in such a run: play up to the moment, silence the screens, take
 * snapshots, clear the record of messages, then act. The other tests build their own tables for
 * parity changes, an entry that cannot be paid and corrected rolls.
 */
#include "RefereeRig.h"

using namespace ludo;
using namespace ludo::test;

namespace {

using Act = std::function<void(RefereeRig &)>;
const QString U1 = QStringLiteral("u1");
const QString U2 = QStringLiteral("u2");

// Keeps the order of sending and any repeats, so comparing the result with a list also catches an
// extra, missing or misplaced answer.
QList<LEventCode> codesTo(const RefereeRig &rig, const QString &user)
{
    QList<LEventCode> codes;
    for (const Sent &s : rig.output.to(user))
        codes << s.code;
    return codes;
}

} // namespace

// Test columns travel through QVariant, so the callable type has to be registered. The macro
// specialises a Qt template and must stand outside the namespaces.
Q_DECLARE_METATYPE(Act)

// What a modified or misbehaving client may send, and what the referee does with it: refused
// without a trace on the board or the balances, or healed with the one answer an honest but late
// client needs.
class TestRefereeHostile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // 'select' waits for a pawn choice, 'roll' and 'roll+eo' for a roll, the last with even/odd
    // chances already bought. The answers must match u1's messages exactly and in order.
    // phaseStays is false where the act moves the game on; the phase, board and skips are then not
    // compared.
    void refusedOrHealed_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<Act>("act");
        QTest::addColumn<QList<LEventCode>>("toAttacker"); // what u1 (or the stranger) hears
        QTest::addColumn<bool>("phaseStays");

        // Wraps the shifted number into 1 to 6: with delta 1 a 3 becomes (3 + 1 - 1) % 6 + 1 = 4
        // and a 6 becomes 1, so a wrong number is still a face of the die. The number is read when
        // the act runs, not when the row is built.
        const auto roll = [](int delta) {
            return [delta](RefereeRig &rig) {
                rig.send(U1, LEventCode::ON_DICE_ROLL,
                         {{"DiceNumber", QString::number((rig.referee->currentNumber() + delta - 1) % 6 + 1)}});
            };
        };
        const auto click = [](int index, int delta) {
            return [index, delta](RefereeRig &rig) {
                rig.send(U1, LEventCode::ON_PAWN_CLICK,
                         {{"Index", QString::number(index)},
                          {"DiceNumber", QString::number(rig.referee->currentNumber() + delta)}});
            };
        };
        QTest::newRow("a roll in another user's name")
            << "roll"
            << Act([](RefereeRig &rig) {
                   // handle() is called directly so that the sender, u2, and the user named in the
                   // request, u1, can differ. The number is the right one, which leaves the
                   // mismatch to be refused.
                   rig.referee->handle(U2, LEventCode::ON_DICE_ROLL,
                                       request(U1, {{"DiceNumber", QString::number(rig.referee->currentNumber())}}));
               })
            << QList<LEventCode>{} << true;
        QTest::newRow("a roll out of turn") << "roll" << Act([](RefereeRig &rig) {
            rig.send(U2, LEventCode::ON_DICE_ROLL, {{"DiceNumber", QString::number(rig.referee->currentNumber())}});
        }) << QList<LEventCode>{} << true;
        // The first roll counts and changes the phase. refusedOrHealed() finds this row by its
        // name to check that u2 hears one roll, not two, so renaming the row drops that check.
        QTest::newRow("a second roll") << "roll" << Act([roll](RefereeRig &rig) {
            roll(0)(rig);
            roll(0)(rig);
        }) << QList<LEventCode>{} << false;
        QTest::newRow("a number the server never gave")
            << "roll" << Act(roll(1)) << QList<LEventCode>{LEventCode::ON_DICE_ROLL_RESPONSE} << false;
        QTest::newRow("a roll without a number")
            << "roll" << Act([](RefereeRig &rig) { rig.send(U1, LEventCode::ON_DICE_ROLL); }) << QList<LEventCode>{} << true;
        QTest::newRow("a pawn that is no candidate") << "select" << Act([](RefereeRig &rig) {
            // Sends the first pawn that the rules do not let move with this number. The setup has
            // waited for a choice where there is one; failing that, QFAIL leaves just this lambda.
            for (int id = 0; id < 4; ++id) {
                if (!rules::findMoveablePawns(rig.referee->board(), 0, rig.referee->currentNumber()).contains(id))
                    return rig.send(U1, LEventCode::ON_PAWN_CLICK,
                                    {{"Index", QString::number(id)}, {"DiceNumber", QString::number(rig.referee->currentNumber())}});
            }
            QFAIL("every pawn may move");
        }) << QList<LEventCode>{LEventCode::PAWN_SELECTION_TIMER} << true;
        QTest::newRow("pawn 7") << "select" << Act(click(7, 0)) << QList<LEventCode>{LEventCode::PAWN_SELECTION_TIMER} << true;
        QTest::newRow("a click with another number")
            << "select" << Act(click(0, 1)) << QList<LEventCode>{LEventCode::PAWN_SELECTION_TIMER} << true;
        QTest::newRow("a click after the deadline and its grace") << "select" << Act([click](RefereeRig &rig) {
            // By now the referee has settled the choice itself. Clearing the record drops the
            // messages of that step, so the empty list speaks of the late click alone.
            rig.clock.advance(rig.config.selectTime + rig.config.grace + 0.01);
            rig.output.sent.clear();
            click(0, 0)(rig);
        }) << QList<LEventCode>{} << false;
        QTest::newRow("even, then odd in one turn") << "roll+eo" << Act([](RefereeRig &rig) {
            // The first choice of the turn settles the parity: ODD and ALL after it leave the
            // number as it is. Three requests bring one turn record and three counts.
            rig.send(U1, LEventCode::SET_EVEN_ODD, {{"NumberType", "EVEN"}});
            const int even = rig.referee->currentNumber();
            QCOMPARE(even % 2, 0);
            rig.send(U1, LEventCode::SET_EVEN_ODD, {{"NumberType", "ODD"}});
            rig.send(U1, LEventCode::SET_EVEN_ODD, {{"NumberType", "ALL"}});
            QCOMPARE(rig.referee->currentNumber(), even);
        }) << QList<LEventCode>{LEventCode::SET_PLAYER_TURN, LEventCode::UPDATE_EVEN_ODD_COUNT,
                                LEventCode::UPDATE_EVEN_ODD_COUNT, LEventCode::UPDATE_EVEN_ODD_COUNT}
           << true;
        QTest::newRow("a cheap even/odd price") << "roll" << Act([](RefereeRig &rig) {
            rig.send(U1, LEventCode::PURCHASES_EVEN_ODD, {{"EOCost", "0"}});
        }) << QList<LEventCode>{LEventCode::FLASH_MESSAGE} << true;
        QTest::newRow("a second purchase while chances are left") << "roll+eo" << Act([](RefereeRig &rig) {
            // The setup bought chances for 1 before the balances were copied, so equal balances
            // afterwards mean that this second purchase was not charged.
            rig.send(U1, LEventCode::PURCHASES_EVEN_ODD, {{"EOCost", "1"}});
        }) << QList<LEventCode>{LEventCode::FLASH_MESSAGE} << true;
        QTest::newRow("GAME_START") << "roll" << Act([](RefereeRig &rig) { rig.send(U1, LEventCode::GAME_START); })
                                    << QList<LEventCode>{} << true;
        QTest::newRow("STANDUP_REQUEST") << "roll" << Act([](RefereeRig &rig) {
            rig.send(U1, LEventCode::STANDUP_REQUEST);
        }) << QList<LEventCode>{} << true;
        QTest::newRow("a server event from a client") << "roll" << Act([](RefereeRig &rig) {
            rig.send(U1, LEventCode::SET_WINNER);
        }) << QList<LEventCode>{} << true;
        QTest::newRow("a flood of table events") << "roll+eo" << Act([](RefereeRig &rig) {
            // The clock stands still through the loop. Nine of the 30 requests are answered and 21
            // meet silence, so a change to the referee's limit has to change this row too.
            for (int i = 0; i < 30; ++i)
                rig.send(U1, LEventCode::SET_EVEN_ODD, {{"NumberType", "ALL"}});
        }) << QList<LEventCode>(9, LEventCode::UPDATE_EVEN_ODD_COUNT) << true;
        QTest::newRow("a flood of focus requests") << "roll" << Act([](RefereeRig &rig) {
            for (int i = 0; i < 5; ++i)
                rig.send(U1, LEventCode::ON_APPLICATION_FOCUS);
            // A focus answer brings other messages besides the response, such as the turn record,
            // so the response is counted here and the record cleared for the caller's comparison.
            const QList<LEventCode> codes = codesTo(rig, U1);
            QCOMPARE(codes.count(LEventCode::ON_APPLICATION_FOCUS_RESPONSE), 1);
            rig.output.sent.clear();
        }) << QList<LEventCode>{} << true;
        QTest::newRow("focus without a seat") << "roll" << Act([](RefereeRig &rig) {
            rig.referee->handle(QStringLiteral("u9"), LEventCode::ON_APPLICATION_FOCUS, request(QStringLiteral("u9")));
            // The caller looks at u1's messages, so what the unseated u9 hears has to be compared
            // here.
            QCOMPARE(codesTo(rig, QStringLiteral("u9")),
                     (QList<LEventCode>{LEventCode::ON_APPLICATION_FOCUS_RESPONSE, LEventCode::GAME_LEAVE_RESPONSE}));
        }) << QList<LEventCode>{} << true;
        QTest::newRow("ready outside a private room") << "roll" << Act([](RefereeRig &rig) {
            rig.send(U1, LEventCode::SET_PLAYER_READY_STATUS, {{"IsReady", "True"}});
        }) << QList<LEventCode>{} << true;
    }
    void refusedOrHealed()
    {
        QFETCH(QString, phase);
        QFETCH(Act, act);
        QFETCH(QList<LEventCode>, toAttacker);
        QFETCH(bool, phaseStays);

        TableConfig config = TableConfig::forVariant(GameType::ONLINE, GameMode::CLASSIC, 2, 1000, 1800);
        RefereeRig rig(config, 21);
        rig.seatPeople(2);
        const Referee::Phase wanted = phase == "select" ? Referee::Phase::Select : Referee::Phase::Roll;
        // A choice where some pawn may not move, so that a click can name one.
        const auto partial = [&rig] {
            return rules::findMoveablePawns(rig.referee->board(), 0, rig.referee->currentNumber()).size() < 4;
        };
        // A roll phase is taken at the first try. A pawn choice is taken when fewer than four
        // pawns may move; otherwise the clock goes on a second to get past it, and the next choice
        // is tried.
        for (int tries = 0; tries < 200; ++tries) {
            QVERIFY(rig.runUntilPhase(wanted, U1));
            if (wanted == Referee::Phase::Roll || partial())
                break;
            rig.clock.advance(1);
        }
        QVERIFY(wanted == Referee::Phase::Roll || partial());
        // The screens had to play to bring the game here; from now on their taps would mix with
        // the messages under test.
        rig.stopPlaying();
        if (phase == "roll+eo") {
            rig.send(U1, LEventCode::PURCHASES_EVEN_ODD, {{"EOCost", "1"}});
            QCOMPARE(rig.output.to(U1, LEventCode::PURCHASES_EVEN_ODD_RESPONSE).size(), 1);
        }
        // auto makes a copy, so later moves do not alter the board kept for comparison.
        const auto board = rig.referee->board();
        const auto balances = rig.bank.balances;
        const int skips = rig.referee->skipsOf(U1);
        rig.output.sent.clear();

        act(rig);
        // A failed check inside the act returns from the lambda alone, so the failure has to be
        // picked up here.
        if (QTest::currentTestFailed())
            return;
        QList<LEventCode> heard = codesTo(rig, U1);
        if (QTest::currentDataTag() == QByteArray("a second roll"))
            QCOMPARE(rig.output.to(U2, LEventCode::ON_DICE_ROLL_RESPONSE).size(), 1);
        QCOMPARE(heard, toAttacker);
        QCOMPARE(rig.bank.balances, balances);
        if (phaseStays) {
            QCOMPARE(rig.referee->phase(), wanted);
            QCOMPARE(rig.referee->board(), board);
            QCOMPARE(rig.referee->skipsOf(U1), skips);
        }
    }

    // A parity update may still be on its way when the player taps: for a second the die's old
    // number counts; after that only the new one does.
    void rollDuringAParityUpdate_data()
    {
        QTest::addColumn<double>("tapAfter");
        QTest::addColumn<bool>("oldCounts");
        QTest::newRow("at once") << 0.2 << true;
        QTest::newRow("after a second") << 1.2 << false;
    }
    void rollDuringAParityUpdate()
    {
        QFETCH(double, tapAfter);
        QFETCH(bool, oldCounts);
        RefereeRig rig(TableConfig::forVariant(GameType::ONLINE, GameMode::CLASSIC, 2, 1000, 1800), 23);
        rig.seatPeople(2);
        QVERIFY(rig.runUntilPhase(Referee::Phase::Roll, U1));
        rig.stopPlaying();
        rig.send(U1, LEventCode::PURCHASES_EVEN_ODD, {{"EOCost", "1"}});
        const int before = rig.referee->currentNumber();
        // Asks for the opposite parity, so the number must change: a 3 asks for EVEN and becomes
        // 2, 4 or 6. The tap below still names the 3. After 0.2 s it rolls as 3; after 1.2 s the
        // new number is rolled and goes back to u1 as a correction.
        rig.send(U1, LEventCode::SET_EVEN_ODD, {{"NumberType", before % 2 ? "EVEN" : "ODD"}});
        const int after = rig.referee->currentNumber();
        QVERIFY(after % 2 != before % 2);
        rig.output.sent.clear();
        rig.clock.advance(tapAfter);
        rig.send(U1, LEventCode::ON_DICE_ROLL, {{"DiceNumber", QString::number(before)}});
        // Read from u2, who hears the roll in both rows, while u1 hears it just when it is
        // corrected.
        const int rolled = json::fromObject<DiceRollData>(rig.output.to(U2, LEventCode::ON_DICE_ROLL_RESPONSE).last().payload.toObject()).DiceNumber;
        QCOMPARE(rolled, oldCounts ? before : after);
        // Only a correction goes back to the one who tapped.
        QCOMPARE(rig.output.to(U1, LEventCode::ON_DICE_ROLL_RESPONSE).size(), oldCounts ? 0 : 1);
    }

    // A balance spent elsewhere between the join and the start: that player is sent out before
    // anything is charged, and the others wait again with their money untouched.
    void entryThatCannotBePaid()
    {
        RefereeRig rig(TableConfig::forVariant(GameType::PRIVATE, GameMode::CLASSIC, 2, 1000, 1800));
        rig.seatPeople(2);
        // Written straight into the bank once both are seated: 500 does not cover the entry of
        // 1000, which falls due when the second ready press completes the room.
        rig.bank.balances[U2] = 500;
        rig.send(U1, LEventCode::SET_PLAYER_READY_STATUS, {{"IsReady", "True"}});
        rig.send(U2, LEventCode::SET_PLAYER_READY_STATUS, {{"IsReady", "True"}});
        QCOMPARE(rig.referee->state(), Referee::State::Waiting);
        QVERIFY(!rig.referee->isSeated(U2));
        QCOMPARE(rig.output.to(U2).last().code, LEventCode::GAME_LEAVE_RESPONSE);
        QCOMPARE(rig.bank.balances.value(U1), qint64(100000));
        QCOMPARE(rig.bank.balances.value(U2), qint64(500));
        QCOMPARE(rig.output.to(U1, LEventCode::STANDUP_RESPONSE).size(), 1);
        QCOMPARE(rig.output.count(LEventCode::GAME_START_RESPONSE), 0);
    }

    // A corrected roll names the server's number, which the owner's screen then shows.
    void correctionCarriesTheServersNumber()
    {
        RefereeRig rig(TableConfig::forVariant(GameType::ONLINE, GameMode::CLASSIC, 2, 0, 0), 22);
        rig.seatPeople(2);
        QVERIFY(rig.runUntilPhase(Referee::Phase::Roll, U1));
        rig.stopPlaying();
        const int number = rig.referee->currentNumber();
        // number % 6 + 1 is a face that differs from the due one: 4 becomes 5 and 6 becomes 1.
        rig.send(U1, LEventCode::ON_DICE_ROLL, {{"DiceNumber", QString::number(number % 6 + 1)}});
        const auto roll = json::fromObject<DiceRollData>(rig.output.to(U1, LEventCode::ON_DICE_ROLL_RESPONSE).last().payload.toObject());
        QCOMPARE(roll.DiceNumber, number);
    }
};

QTEST_GUILESS_MAIN(TestRefereeHostile)
#include "tst_referee_hostile.moc"
