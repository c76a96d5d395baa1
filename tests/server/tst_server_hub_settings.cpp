/*
 * Checks how the hub's limits are read from INI text and how the connection cap is worked out from
 * them. Text goes through HubSettingsFile::parse, which returns settings together with a list of
 * errors, and the derived limits are then asked of the settings object. The two data-driven tests
 * get their rows from the matching _data slot, which Qt Test runs first. No file is read: the text
 * is passed in directly, with t.ini as its name.
 */
#include "hub/HubLimits.h"

#include <QTest>

using ludo::server::HubSettings;
using ludo::server::HubSettingsFile;

class TestServerHubSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultsWithoutTheSection()
    {
        // Keys in other sections must neither raise errors nor change the hub's settings.
        const auto result = HubSettingsFile::parse("[deployment]\nBrandName = x\n[server]\nport = 0\n", QStringLiteral("t.ini"));
        QVERIFY(result.ok());
        QCOMPARE(result.settings, HubSettings{});
        QVERIFY(result.settings.ioThreads() >= 1 && result.settings.ioThreads() <= 4);
    }

    void readsAndChecks_data()
    {
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("error");
        // Each value must be accepted, including SocketSendBuffer = 0, though zero is refused for
        // HeaderTimeout and InvocationsPerSecond below.
        QTest::newRow("every key") << QByteArray("IoThreads = 3\nConnectionCap = 500\nPendingConnections = 50\n"
                                                 "PendingTimeout = 4\nMessageBufferBytes = 4096\nMessageBufferAge = 30\n"
                                                 "OutboundBytes = 65536\nOutboundMessages = 100\nSocketSendBuffer = 0\n"
                                                 "MaxUrlBytes = 2048\nMaxHeaderBytes = 4096\nHeaderTimeout = 2\nBodyTimeout = 5\n"
                                                 "InvocationsPerSecond = 7.5\nInvocationBurst = 15\nMaxBroadcastBytes = 1024\n")
                                   << true << "";
        QTest::newRow("a negative cap") << QByteArray("ConnectionCap = -1\n") << false << "ConnectionCap must be at least 0";
        QTest::newRow("a tiny outbound queue") << QByteArray("OutboundBytes = 10\n") << false << "OutboundBytes";
        QTest::newRow("no time to send a head") << QByteArray("HeaderTimeout = 0\n") << false << "must be positive";
        QTest::newRow("no calls at all") << QByteArray("InvocationsPerSecond = 0\n") << false << "InvocationsPerSecond";
    }
    void readsAndChecks()
    {
        QFETCH(QByteArray, section);
        QFETCH(bool, ok);
        QFETCH(QString, error);
        const auto result = HubSettingsFile::parse("[hub]\n" + section, QStringLiteral("t.ini"));
        QCOMPARE(result.ok(), ok);
        if (!ok) {
            // The expected text is only a fragment, so it may appear in any of the joined
            // messages.
            QVERIFY2(result.errors.join(QLatin1Char('\n')).contains(error), qPrintable(result.errors.join(QLatin1Char('\n'))));
            return;
        }
        const HubSettings &s = result.settings;
        QCOMPARE(s.ioThreads(), 3);
        // 100000 stands in for the open-file limit, high enough that the configured 500 decides
        // the result.
        QCOMPARE(s.connectionCap(100000), 500);
        QCOMPARE(s.pendingConnections(500), 50);
        QCOMPARE(s.InvocationsPerSecond, 7.5);
        QCOMPARE(s.SocketSendBuffer, 0);
        QCOMPARE(s.MaxBroadcastBytes, 1024);
    }

    // Each connection is a socket, a socket a file: the cap follows the open-file limit, leaving
    // room for the server's own files and a tenth of the sockets for plain HTTP requests.
    void capFollowsTheOpenFileLimit_data()
    {
        QTest::addColumn<int>("configured");
        QTest::addColumn<qint64>("files");
        QTest::addColumn<int>("cap");
        // A configured 0 derives the cap: (20000 - 64) * 9 / 10 is 17942 in integer arithmetic,
        // and 1024 files give 864.
        QTest::newRow("from the limit") << 0 << qint64(20000) << (20000 - 64) * 9 / 10;
        QTest::newRow("a small limit") << 0 << qint64(1024) << (1024 - 64) * 9 / 10;
        QTest::newRow("configured below the limit") << 100 << qint64(20000) << 100;
        // The configured value can lower the cap but not raise it: 50000 is cut to 17942.
        QTest::newRow("configured above the limit") << 50000 << qint64(20000) << (20000 - 64) * 9 / 10;
    }
    void capFollowsTheOpenFileLimit()
    {
        QFETCH(int, configured);
        QFETCH(qint64, files);
        QFETCH(int, cap);
        HubSettings s;
        s.ConnectionCap = configured;
        QCOMPARE(s.connectionCap(files), cap);
        // The comparison is strict, so some sockets must remain beyond the hub's connections.
        QVERIFY(s.connectionCap(files) < HubSettings::socketCap(files));
        // With PendingConnections left at its default, the pending limit equals the cap passed in.
        QCOMPARE(s.pendingConnections(cap), cap);
    }
};

// The tests need no GUI application. The .moc include that follows is required because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestServerHubSettings)
#include "tst_server_hub_settings.moc"
