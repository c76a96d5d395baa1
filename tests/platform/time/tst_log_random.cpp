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
    }
    void logIsOffByDefaultAndMasksSecrets()
    {
        QFETCH(QString, line);
        QFETCH(QString, secret);
        QVERIFY(!Log::enabled());
        Log::clearRecent();
        LUDO_LOG(line);
        QVERIFY(Log::recent().isEmpty());
        Log::setEnabled(true);
        LUDO_LOG(line);
        Log::setEnabled(false);
        QCOMPARE(Log::recent().size(), 1);
        QVERIFY(!Log::recent().first().contains(secret));
        QVERIFY(Log::recent().first().contains("****"));
    }

    void maskingKeepsOrdinaryText()
    {
        const QString plain = R"({"MobNo":"9876543210","UName":"Asha"})";
        QCOMPARE(Log::maskSecrets(plain), plain);
    }
};

QTEST_GUILESS_MAIN(TestLogRandom)
#include "tst_log_random.moc"
