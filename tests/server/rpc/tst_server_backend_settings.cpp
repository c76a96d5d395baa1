#include "rpc/BackendSettings.h"

#include <QTest>

using namespace ludo::server;

class TestServerBackendSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultsWork()
    {
        const BackendSettingsResult r = BackendSettingsFile::parse("[deployment]\nserverAddress = x\n", QStringLiteral("t.ini"));
        QVERIFY(r.ok());
        QVERIFY(r.warnings.isEmpty());
        BackendSettings s = r.settings;
        QVERIFY(!s.admin.enabled());
        QVERIFY(!s.startup.Maintenance);
        QCOMPARE(s.startup.UpdatedAndroidAppVersion, StartupSettings::announcedVersion());
        s.resolve(QStringLiteral("http://127.0.0.1:81"), QStringLiteral("Brand"));
        QCOMPARE(s.contact.TermsUrl, QStringLiteral("http://127.0.0.1:81/pages/terms"));
        QCOMPARE(s.startup.AndroidAppStoreLink, QStringLiteral("http://127.0.0.1:81/pages/download"));
        QCOMPARE(s.wallet.TdsQueryUrl, QStringLiteral("http://127.0.0.1:81/pages/tds"));
        QCOMPARE(s.contact.BrandName, QStringLiteral("Brand"));
    }

    void values_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("errors");   // parts each error must contain, in order
        QTest::addColumn<QStringList>("warnings");

        QTest::newRow("other sections are not ours to judge") << QByteArray("[server]\nfoo = 1\n[elsewhere]\nbar\n")
                                                              << QStringList{} << QStringList{};
        QTest::newRow("unknown key") << QByteArray("[contact]\nFax = 1\n") << QStringList{}
                                     << QStringList{"t.ini:2: unknown key Fax in [contact]"};
        QTest::newRow("bad bool") << QByteArray("[startup]\nIsFun = maybe\n") << QStringList{"t.ini:2: IsFun expects true or false"}
                                  << QStringList{};
        QTest::newRow("bad number") << QByteArray("[lobby]\nClassic = first\n") << QStringList{"Classic expects a whole number"}
                                    << QStringList{};
        QTest::newRow("twice") << QByteArray("[contact]\nEmail = a\nEmail = b\n") << QStringList{"t.ini:3: Email is given twice"}
                               << QStringList{};
        QTest::newRow("no equals sign") << QByteArray("[wallet]\nMinWithdraw\n") << QStringList{"expected key = value"}
                                        << QStringList{};
        QTest::newRow("negative scale") << QByteArray("[startup]\nScaleRatio = -1\n") << QStringList{"ScaleRatio must not be negative"}
                                        << QStringList{};
        QTest::newRow("limits the wrong way round") << QByteArray("[wallet]\nMinWithdraw = 500\nMaxWithdraw = 100\n")
                                                    << QStringList{"MinWithdraw and MaxWithdraw"} << QStringList{};
        QTest::newRow("short admin token") << QByteArray("[admin]\nAdminToken = s3cr3t\n")
                                           << QStringList{"AdminToken must be at least 16 characters"} << QStringList{};
    }
    void values()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, errors);
        QFETCH(QStringList, warnings);
        const BackendSettingsResult r = BackendSettingsFile::parse(text, QStringLiteral("t.ini"));
        QCOMPARE(r.errors.size(), errors.size());
        for (int i = 0; i < errors.size(); ++i)
            QVERIFY2(r.errors[i].contains(errors[i]), qPrintable(r.errors[i]));
        QCOMPARE(r.warnings.size(), warnings.size());
        for (int i = 0; i < warnings.size(); ++i)
            QVERIFY2(r.warnings[i].contains(warnings[i]), qPrintable(r.warnings[i]));
        // Messages name keys, never what they hold.
        for (const QString &line : r.errors + r.warnings)
            QVERIFY(!line.contains(QLatin1String("s3cr3t")) && !line.contains(QLatin1String("maybe")));
    }

    void typedValuesLand()
    {
        const BackendSettingsResult r = BackendSettingsFile::parse(
            "[startup]\nMaintenance = yes\nScaleRatio = 0.75\nMaintenanceMsg = \"Back at six\"\n[lobby]\nClassic = 3\n"
            "IsSholoGutiActive = true\n[info]\nNotice = \"Tables open at six\"\n[admin]\nAdminToken = 0123456789abcdef\n",
            QStringLiteral("t.ini"));
        QVERIFY(r.ok());
        QVERIFY(r.settings.startup.Maintenance);
        QCOMPARE(r.settings.startup.ScaleRatio, 0.75f);
        QCOMPARE(r.settings.startup.MaintenanceMsg, QStringLiteral("Back at six"));
        QCOMPARE(r.settings.lobby.Classic, 3);
        QVERIFY(r.settings.lobby.IsSholoGutiActive);
        QVERIFY(r.settings.lobby.IsClassicActive); // the server's layout stays where not overridden
        QVERIFY(r.settings.admin.enabled());
        QCOMPARE(r.settings.info.Notice, QStringLiteral("Tables open at six"));
        QCOMPARE(r.settings.info.LeaderboardRules, QString()); // the server's own text
    }
};

QTEST_GUILESS_MAIN(TestServerBackendSettings)
#include "tst_server_backend_settings.moc"
