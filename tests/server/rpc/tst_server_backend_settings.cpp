/*
 * Checks how the text of a settings file becomes typed backend settings, with errors and warnings
 * collected beside them. Each test passes a short text to BackendSettingsFile::parse under the
 * name t.ini and looks at the result, so no file is read. Messages start with that name and the
 * line within the text, as in t.ini:2. Addresses that depend on the server's own URL are filled in
 * later by resolve, which only the first test calls.
 */
#include "rpc/BackendSettings.h"

#include <QTest>

using namespace ludo::server;

class TestServerBackendSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Parses a text with nothing for this parser in it, so every value seen afterwards is a
    // default or comes from resolve.
    void defaultsWork()
    {
        const BackendSettingsResult r = BackendSettingsFile::parse("[deployment]\nserverAddress = x\n", QStringLiteral("t.ini"));
        QVERIFY(r.ok());
        QVERIFY(r.warnings.isEmpty());
        // A copy, because resolve changes the settings and the result is const.
        BackendSettings s = r.settings;
        // The admin endpoint is off unless a token is given.
        QVERIFY(!s.admin.enabled());
        QVERIFY(!s.startup.Maintenance);
        QCOMPARE(s.startup.UpdatedAndroidAppVersion, StartupSettings::announcedVersion());
        s.resolve(QStringLiteral("http://127.0.0.1:81"), QStringLiteral("Brand"));
        QCOMPARE(s.contact.TermsUrl, QStringLiteral("http://127.0.0.1:81/pages/terms"));
        QCOMPARE(s.startup.AndroidAppStoreLink, QStringLiteral("http://127.0.0.1:81/pages/download"));
        QCOMPARE(s.wallet.TdsQueryUrl, QStringLiteral("http://127.0.0.1:81/pages/tds"));
        QCOMPARE(s.contact.BrandName, QStringLiteral("Brand"));
    }

    // Each row lists a part of every message expected, and an empty list means that there must be
    // none. Faults in a known section are errors, except an unknown key, which is only a warning.
    void values_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("errors");   // parts each error must contain, in order
        QTest::addColumn<QStringList>("warnings");

        // The line "bar" has no equals sign and would be an error in a known section, as the
        // [wallet] row below shows. In a foreign section it is passed over.
        QTest::newRow("other sections are not ours to judge") << QByteArray("[server]\nfoo = 1\n[elsewhere]\nbar\n")
                                                              << QStringList{} << QStringList{};
        QTest::newRow("unknown key") << QByteArray("[contact]\nFax = 1\n") << QStringList{}
                                     << QStringList{"t.ini:2: unknown key Fax in [contact]"};
        QTest::newRow("bad bool") << QByteArray("[startup]\nIsFun = maybe\n") << QStringList{"t.ini:2: IsFun expects true or false"}
                                  << QStringList{};
        QTest::newRow("bad number") << QByteArray("[lobby]\nClassic = first\n") << QStringList{"Classic expects a whole number"}
                                    << QStringList{};
        // The error points at the second Email, on the third line of the text, and not at the
        // first.
        QTest::newRow("twice") << QByteArray("[contact]\nEmail = a\nEmail = b\n") << QStringList{"t.ini:3: Email is given twice"}
                               << QStringList{};
        QTest::newRow("no equals sign") << QByteArray("[wallet]\nMinWithdraw\n") << QStringList{"expected key = value"}
                                        << QStringList{};
        QTest::newRow("negative scale") << QByteArray("[startup]\nScaleRatio = -1\n") << QStringList{"ScaleRatio must not be negative"}
                                        << QStringList{};
        // Each number is valid alone. Only the pair is wrong, 500 being above 100, so this can be
        // judged only when both have been read.
        QTest::newRow("limits the wrong way round") << QByteArray("[wallet]\nMinWithdraw = 500\nMaxWithdraw = 100\n")
                                                    << QStringList{"MinWithdraw and MaxWithdraw"} << QStringList{};
        // The token has 6 characters where 16 are needed. The runner also checks that its text
        // does not turn up in the message.
        QTest::newRow("short admin token") << QByteArray("[admin]\nAdminToken = s3cr3t\n")
                                           << QStringList{"AdminToken must be at least 16 characters"} << QStringList{};
        QTest::newRow("tournament without entries") << QByteArray("[tournament]\nMaxEntry = 0\n")
                                                    << QStringList{"MaxEntry and TotalEntries must be at least 1"} << QStringList{};
        QTest::newRow("tournament end that is no time") << QByteArray("[tournament]\nEndTime = maybe\n")
                                                        << QStringList{"StartTime and EndTime must be ISO 8601"} << QStringList{};
        QTest::newRow("tournament port out of range") << QByteArray("[tournament]\nPort = 70000\n")
                                                      << QStringList{"Port must be a number from 0 to 65535"} << QStringList{};
        // An empty Id switches tournaments off, so the MaxEntry of 0 that is an error in the
        // earlier row no longer counts.
        QTest::newRow("tournaments off") << QByteArray("[tournament]\nId =\nMaxEntry = 0\n") << QStringList{} << QStringList{};
    }
    void values()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, errors);
        QFETCH(QStringList, warnings);
        const BackendSettingsResult r = BackendSettingsFile::parse(text, QStringLiteral("t.ini"));
        // Sizes are compared first because QCOMPARE leaves the function on failure, which keeps
        // the loop below from indexing past the end of a shorter list.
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

    // The sign-in settings have [signin]; files from before it keep working for one release, with
    // a warning per key that names the new section.
    void signInSection_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("clientId");  // GoogleClientId as read
        QTest::addColumn<int>("rounds");        // PinHashRounds as read
        QTest::addColumn<QStringList>("warnings");
        QTest::addColumn<QStringList>("errors");
        // Taken from a default-constructed SignInSettings and not typed in, so the rows stay right
        // when the default changes.
        const QString standard = SignInSettings().GoogleClientId;
        QTest::newRow("in [signin]") << QByteArray("[signin]\nGoogleClientId = web-1\nPinHashRounds = 2000\n[admin]\n"
                                                   "AdminToken = 0123456789abcdef\n")
                                     << "web-1" << 2000 << QStringList{} << QStringList{};
        // The values in the old section are still used, and each key gets its own warning at its
        // own line, here the third and fourth.
        QTest::newRow("in [admin], as before") << QByteArray("[admin]\nAdminToken = 0123456789abcdef\nGoogleClientId = web-1\n"
                                                             "PinHashRounds = 2000\n")
                                               << "web-1" << 2000
                                               << QStringList{"t.ini:3: GoogleClientId belongs in [signin] now",
                                                              "t.ini:4: PinHashRounds belongs in [signin] now"}
                                               << QStringList{};
        // Precedence is settled key by key. GoogleClientId comes from [signin], but PinHashRounds
        // appears only in [admin] and so is still taken from there.
        QTest::newRow("in both: [signin] rules") << QByteArray("[signin]\nGoogleClientId = web-2\n[admin]\nGoogleClientId = web-1\n"
                                                               "PinHashRounds = 2000\n")
                                                 << "web-2" << 2000
                                                 << QStringList{"t.ini:4: GoogleClientId in [admin] is ignored: [signin] gives it",
                                                                "t.ini:5: PinHashRounds belongs in [signin] now"}
                                                 << QStringList{};
        // The parser has to remember that [signin] gave the key. Comparing the value with the
        // default would make it look unset, and web-1 would win.
        QTest::newRow("[signin] set to the default still rules")
            << QByteArray("[signin]\nGoogleClientId = " + standard.toUtf8() + "\n[admin]\nGoogleClientId = web-1\n")
            << standard << SignInSettings().PinHashRounds
            << QStringList{"t.ini:4: GoogleClientId in [admin] is ignored"} << QStringList{};
        // One line can yield both a warning for its place and an error for its value. The setting
        // then keeps its default.
        QTest::newRow("a bad value in [admin]") << QByteArray("[admin]\nPinHashRounds = many\n") << standard
                                                << SignInSettings().PinHashRounds
                                                << QStringList{"t.ini:2: PinHashRounds belongs in [signin] now"}
                                                << QStringList{"t.ini:2: PinHashRounds expects a whole number"};
        // The range error does not undo the assignment: the result still holds 10, so callers have
        // to look at the errors before they use the settings.
        QTest::newRow("checked in [signin] as well") << QByteArray("[signin]\nPinHashRounds = 10\n") << standard << 10
                                                     << QStringList{} << QStringList{"PinHashRounds must be at least 1000"};
        // The move goes one way only. AdminToken still belongs to [admin], and in [signin] it is
        // an unknown key.
        QTest::newRow("an unknown key in [signin]") << QByteArray("[signin]\nAdminToken = 0123456789abcdef\n") << standard
                                                    << SignInSettings().PinHashRounds
                                                    << QStringList{"t.ini:2: unknown key AdminToken in [signin]"} << QStringList{};
    }
    void signInSection()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, clientId);
        QFETCH(int, rounds);
        QFETCH(QStringList, warnings);
        QFETCH(QStringList, errors);
        const BackendSettingsResult r = BackendSettingsFile::parse(text, QStringLiteral("t.ini"));
        // Values are compared even in rows that expect errors, since parse returns settings in
        // either case.
        QCOMPARE(r.settings.signin.GoogleClientId, clientId);
        QCOMPARE(r.settings.signin.PinHashRounds, rounds);
        QCOMPARE(r.warnings.size(), warnings.size());
        for (int i = 0; i < warnings.size(); ++i)
            QVERIFY2(r.warnings[i].contains(warnings[i]), qPrintable(r.warnings[i]));
        QCOMPARE(r.errors.size(), errors.size());
        for (int i = 0; i < errors.size(); ++i)
            QVERIFY2(r.errors[i].contains(errors[i]), qPrintable(r.errors[i]));
        // The section has to appear in the published list of names as well as being understood by
        // parse.
        QVERIFY(BackendSettingsFile::sectionNames().contains(QStringLiteral("signin")));
    }

    // Follows one value of each kind into its typed field: yes becomes true, quotes around a text
    // are dropped, and numbers arrive as float or int.
    void typedValuesLand()
    {
        // The admin token has exactly 16 characters, the shortest length allowed, so this also
        // checks that the limit itself is accepted.
        const BackendSettingsResult r = BackendSettingsFile::parse(
            "[startup]\nMaintenance = yes\nScaleRatio = 0.75\nMaintenanceMsg = \"Back at six\"\n[lobby]\nClassic = 3\n"
            "IsSholoGutiActive = true\n[info]\nNotice = \"Tables open at six\"\n[admin]\nAdminToken = 0123456789abcdef\n",
            QStringLiteral("t.ini"));
        QVERIFY(r.ok());
        QVERIFY(r.settings.startup.Maintenance);
        // 0.75 has an exact binary form, so reading it as text and storing it as a float loses
        // nothing.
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
