/*
 * Checks the seeded random source and the log. Two generators with one seed are drawn in step to
 * show that a seed replays its sequence. The log is driven through its static switch, its store of
 * recent lines and its masking; that state outlives a single data row, so each row clears the
 * store and turns logging off again for the next.
 */
#include "platform/Log.h"
#include "platform/Random.h"

#include <QSet>
#include <QTest>

using ludo::Log;
using ludo::Random;

class TestLogRandom : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rangeHasExclusiveUpperBoundAndSeedsReplay()
    {
        Random a(42), b(42);
        QSet<int> seen;
        for (int i = 0; i < 2000; ++i) {
            const int v = a.range(1, 7);
            QCOMPARE(v, b.range(1, 7));
            QVERIFY(v >= 1 && v < 7);
            seen.insert(v);
        }
        // The range 1 to 6 holds six values. With 2000 even draws the chance of missing one is
        // vanishingly small, so a smaller set points to a value that cannot come up.
        QCOMPARE(seen.size(), 6);
        QCOMPARE(a.range(3, 3), 3);
    }

    void logIsOffByDefaultAndMasksSecrets_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("secret");
        QTest::newRow("json pin") << R"(loginuser {"MobNo":"9876543210","Pin":"7777"})" << "7777";
        QTest::newRow("json otp number") << R"({"Otp": 918273, "x":1})" << "918273";
        QTest::newRow("form") << "MobileNo=99&Otp=556677&x=1" << "556677";
        QTest::newRow("new pin") << R"({"NewPin":"8080"})" << "8080";
        QTest::newRow("guid") << R"(Request API :: x || Data :: {"UserId":"u1","Guid":"5f0c1d2e-guid"})" << "5f0c1d2e-guid";
        QTest::newRow("session token") << R"({"UserId":"u1","UserToken":"tok-123456"})" << "tok-123456";
        QTest::newRow("push token in a form") << "UserId=u1&DeviceToken=dev-push-77&x=1" << "dev-push-77";
        QTest::newRow("id token") << R"({"id_token":"aaa.bbb.ccc"})" << "aaa.bbb.ccc";
        QTest::newRow("address query") << "URL changed:::https://pages.test/user/ledger/?userid=7&t=page-secret"
                                       << "page-secret";
        QTest::newRow("hub address query") << "connect wss://game.test/signalr/connect?connectionToken=ct-42 x"
                                           << "ct-42";
    }
    void logIsOffByDefaultAndMasksSecrets()
    {
        QFETCH(QString, line);
        QFETCH(QString, secret);
        QVERIFY(!Log::enabled());
        // Lines kept from an earlier row would otherwise break the emptiness check and the count
        // of 1 below.
        Log::clearRecent();
        LUDO_LOG(line);
        QVERIFY(Log::recent().isEmpty());
        Log::setEnabled(true);
        LUDO_LOG(line);
        Log::setEnabled(false);
        QCOMPARE(Log::recent().size(), 1);
        QVERIFY(!Log::recent().first().contains(secret));
        // The mask must show as well: a line that was merely cut short would also lack the secret.
        QVERIFY(Log::recent().first().contains("****"));
    }

    void maskingKeepsOrdinaryText()
    {
        const QString plain = R"({"MobNo":"9876543210","UName":"Asha"} https://pages.test/user/ledger/)";
        QCOMPARE(Log::maskSecrets(plain), plain);
    }
};

QTEST_GUILESS_MAIN(TestLogRandom)
#include "tst_log_random.moc"
