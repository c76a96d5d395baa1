/*
 * Tests how settings files are read: which texts are accepted, which errors and warnings the
 * others give, and what the shipped example and the script for private settings produce. Most
 * tests take the valid text from validText(), change a line or two and pass it to
 * SettingsFile::parse(), so that what is reported comes from that change. The later ones go
 * through SettingsFile::load() with real files, where a missing file and its permissions matter as
 * well.
 */
#include "platform/config/Settings.h"

#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using ludo::config::LoadResult;
using ludo::config::SettingsFile;

namespace {

// The lengths are what counts: 32 and 16 bytes for the two keys, and 32 hexadecimal digits, which
// make 16 bytes, for the vector.
const QString GameKey = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString ApiKey = QStringLiteral("Sixteen byte key");
const QString Iv = QStringLiteral("00112233445566778899AABBCCDDEEFF");

// A complete, valid file; rows of the tests below replace or add single lines.
QByteArray validText(const QList<std::pair<QByteArray, QByteArray>> &replace = {})
{
    QByteArray text = "; comment\n"
                      "# another comment\n"
                      "[deployment]\n"
                      "serverAddress = 127.0.0.1:5252\n"
                      "IsAllowHttp = true\n"
                      "APIBaseURL = http://127.0.0.1:5252/api/method\n"
                      "PredefinedBaseUrl = http://127.0.0.1:5252/\n"
                      "TournamentApiUrl = https://tournament.example.invalid/api/method\n"
                      "IpEchoUrl = http://127.0.0.1:5252/ip\n"
                      "BrandName = \"  Ludo Dev  \"\n"
                      "GameServerKey = " + GameKey.toUtf8() + "\n"
                      "APIKey = " + ApiKey.toUtf8() + "\n"
                      "CipherIV = " + Iv.toUtf8() + "\n"
                      "GuestAccountNumber = 9000000000\n"
                      "GuestEmail = guest@example.invalid\n"
                      "[server]\n"
                      "port = 5252\n"
                      "KeepAliveTimeout = 12.5\n"
                      "DisconnectTimeout = 30\n"
                      "MessageBufferSize = 50\n";
    // An empty first part appends a line, which lands in [server] because that section is last.
    // Otherwise each occurrence of the first part is replaced, and an empty second part deletes
    // it. The pairs apply in order, each to the result of the one before; a first part that does
    // not occur changes nothing.
    for (const auto &[from, to] : replace) {
        if (from.isEmpty())
            text += to + '\n';
        else
            text.replace(from, to);
    }
    return text;
}

QString joined(const QStringList &lines) { return lines.join(QLatin1Char('\n')); }

} // namespace

class TestServerConfig : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsEveryKey()
    {
        const LoadResult r = SettingsFile::parse(validText(), QStringLiteral("test.ini"));
        QVERIFY2(r.ok(), qPrintable(joined(r.errors)));
        // The text gives no warnings as it stands, so the tests that count warnings see only those
        // they cause.
        QVERIFY2(r.warnings.isEmpty(), qPrintable(joined(r.warnings)));
        const auto &d = r.settings.deployment;
        QCOMPARE(d.serverAddress, QStringLiteral("127.0.0.1:5252"));
        QVERIFY(d.IsAllowHttp);
        QCOMPARE(d.TournamentApiUrl, QStringLiteral("https://tournament.example.invalid/api/method"));
        QCOMPARE(d.BrandName, QStringLiteral("  Ludo Dev  ")); // quotes keep the spaces
        QCOMPARE(d.GameServerKey, GameKey);
        // The setting itself stays hexadecimal text; initVector() decodes it to the 16 bytes.
        QCOMPARE(d.initVector(), QByteArray::fromHex(Iv.toLatin1()));
        QCOMPARE(d.initVector().size(), 16);
        QCOMPARE(d.GuestAccountNumber, QStringLiteral("9000000000"));
        const auto &s = r.settings.server;
        QCOMPARE(s.port, 5252);
        QCOMPARE(s.KeepAliveTimeout, 12.5);
        QCOMPARE(s.MessageBufferSize, 50);
        // validText() leaves this key out on purpose: a missing optional key takes its default and
        // is not an error.
        QCOMPARE(s.ConnectionTimeout, 110.0); // absent: the default
    }

    void refusesBadValues_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QString>("error");
        // The whole line is replaced and not just the value, so each row states the key it breaks.
        const QByteArray gameLine = "GameServerKey = " + GameKey.toUtf8();
        QTest::newRow("key of 15 bytes") << gameLine << QByteArray("GameServerKey = fifteen-bytes!!")
                                         << "GameServerKey must encode to 16, 24 or 32 bytes in UTF-8 (it encodes to 15 bytes)";
        // Sixteen characters, but é takes two bytes: keys are measured in bytes.
        QTest::newRow("key of 16 characters, 17 bytes")
            << gameLine << QByteArray("GameServerKey = \xc3\xa9" "bcdefghijklmnop") << "it encodes to 17 bytes";
        // The line break belongs to the part that is removed, so the line disappears entirely.
        QTest::newRow("no APIKey") << QByteArray("APIKey = Sixteen byte key\n") << QByteArray()
                                   << "APIKey is missing or empty";
        QTest::newRow("vector of 31 digits") << Iv.toUtf8() << Iv.toUtf8().chopped(1)
                                             << "CipherIV must be 32 hexadecimal digits (16 bytes), it has 31 characters";
        // Exactly 32 characters, the last one a g, so the length is right and only the digit check
        // can refuse it.
        QTest::newRow("vector that is not hexadecimal") << Iv.toUtf8() << QByteArray("0011223344556677889900112233445g")
                                                        << "CipherIV must be 32 hexadecimal digits";
        QTest::newRow("flag that is no flag") << QByteArray("IsAllowHttp = true") << QByteArray("IsAllowHttp = sometimes")
                                              << "IsAllowHttp expects true or false";
        // The first part stops before the port, so the result is still a complete address apart
        // from the scheme. With IsAllowHttp the address must be bare, and without it the scheme is
        // required, as the next row shows.
        QTest::newRow("scheme with IsAllowHttp") << QByteArray("serverAddress = 127.0.0.1")
                                                 << QByteArray("serverAddress = http://127.0.0.1")
                                                 << "serverAddress must not carry a scheme";
        QTest::newRow("no scheme without IsAllowHttp") << QByteArray("IsAllowHttp = true")
                                                       << QByteArray("IsAllowHttp = false")
                                                       << "serverAddress must start with http:// or https://";
        // Every service address follows the https rule of the game server's.
        QTest::newRow("plain http service address without IsAllowHttp")
            << QByteArray("IsAllowHttp = true") << QByteArray("IsAllowHttp = false")
            << "APIBaseURL must use https:// when IsAllowHttp is false";
        // This row makes the same change as the two before it but looks for another error. One
        // flag makes several addresses invalid at once, and the parser has to report them all
        // instead of stopping at the first.
        QTest::newRow("IP echo over plain http without IsAllowHttp")
            << QByteArray("IsAllowHttp = true") << QByteArray("IsAllowHttp = false")
            << "IpEchoUrl must use https:// when IsAllowHttp is false";
        QTest::newRow("service address without a scheme") << QByteArray("IpEchoUrl = http://127.0.0.1:5252/ip")
                                                          << QByteArray("IpEchoUrl = 127.0.0.1/ip")
                                                          << "IpEchoUrl must be an absolute http:// or https:// address";
        QTest::newRow("service address of another scheme")
            << QByteArray("TournamentApiUrl = https://tournament.example.invalid/api/method")
            << QByteArray("TournamentApiUrl = ftp://tournament.example.invalid/api/method")
            << "TournamentApiUrl must be an absolute http:// or https:// address";
        QTest::newRow("port out of range") << QByteArray("port = 5252") << QByteArray("port = 70000")
                                           << "port must be between 0 and 65535";
        // The number after the file name is the line of port in validText(). Adding or removing a
        // line above it there changes the 17.
        QTest::newRow("port that is no number") << QByteArray("port = 5252") << QByteArray("port = 52x")
                                                << "test.ini:17: port expects a whole number";
        QTest::newRow("disconnect timeout of 0") << QByteArray("DisconnectTimeout = 30")
                                                 << QByteArray("DisconnectTimeout = 0")
                                                 << "DisconnectTimeout must be a positive number of seconds";
        // Appended at the end, the line falls into [server], where port has already been set.
        QTest::newRow("key given twice") << QByteArray() << QByteArray("port = 1") << "port is given twice";
        QTest::newRow("key before any section") << QByteArray("; comment\n") << QByteArray("port = 1\n")
                                                << "test.ini:1: port stands before any section";
        QTest::newRow("line without =") << QByteArray("[server]\n") << QByteArray("[server]\njust words\n")
                                        << "expected key = value";
        QTest::newRow("unclosed section") << QByteArray("[server]") << QByteArray("[server")
                                          << "a section header must end with ]";
    }
    // Looks for the row's text anywhere among the errors, since one change may cause several. The
    // check on key values also covers the malformed key from the first row, not only the valid
    // constants.
    void refusesBadValues()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(QString, error);
        const LoadResult r = SettingsFile::parse(validText({{from, to}}), QStringLiteral("test.ini"));
        QVERIFY(!r.ok());
        QVERIFY2(joined(r.errors).contains(error), qPrintable(joined(r.errors)));
        // Messages name keys, never what a key or the vector holds.
        for (const QString &secret : {GameKey, ApiKey, Iv, QStringLiteral("fifteen-bytes!!")})
            QVERIFY2(!joined(r.errors).contains(secret), qPrintable(joined(r.errors)));
    }

    // Unknown names are warnings, so the file still loads. There are two and not three: the key
    // inside the unknown section gets no warning of its own.
    void warnsOfUnknownNames()
    {
        const LoadResult r = SettingsFile::parse(
            validText({{QByteArray(), "GameServerkey = typo"}, {QByteArray(), "[extras]\nanything = goes"}}),
            QStringLiteral("test.ini"));
        QVERIFY2(r.ok(), qPrintable(joined(r.errors)));
        QCOMPARE(r.warnings.size(), 2);
        QVERIFY(r.warnings[0].contains(QLatin1String("unknown key GameServerkey")));
        QVERIFY(r.warnings[1].contains(QLatin1String("unknown section [extras]")));
    }

    // The example is complete and honest: every key is known, and it cannot be used as it stands.
    void exampleHoldsNoUsableSecrets()
    {
        // [hub] is ludo-server's own section.
        const LoadResult r = SettingsFile::load(QStringLiteral(LUDO_SOURCE_DIR "/config/example.ini"), {QStringLiteral("hub")});
        // The permissions of the checked-out file depend on the machine, so a warning about them
        // is allowed, but no other.
        for (const QString &w : r.warnings)
            QVERIFY2(w.contains(QLatin1String("can be read by other users")), qPrintable(w));
        // Exactly these three values have to be filled in, and the errors come in the order of the
        // checks below. The remaining settings are read in spite of the errors, which is why the
        // port and address can be compared afterwards.
        QCOMPARE(r.errors.size(), 3);
        QVERIFY(r.errors[0].contains(QLatin1String("GameServerKey must encode")));
        QVERIFY(r.errors[1].contains(QLatin1String("APIKey must encode")));
        QVERIFY(r.errors[2].contains(QLatin1String("CipherIV must be 32 hexadecimal digits")));
        QCOMPARE(r.settings.server.port, 5252);
        QCOMPARE(r.settings.deployment.serverAddress, QStringLiteral("127.0.0.1:5252"));
    }

    void privateSettingsScript()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The folder nested does not exist yet, so the script has to create it.
        const QString file = dir.filePath(QStringLiteral("nested/private.ini"));
        // Gives the script's exit code, or -1 if it did not start, crashed or took longer than 20
        // seconds. As -1 is not 0 either, it also satisfies a check that merely asks for a
        // non-zero code.
        const auto run = [&file](const QStringList &extra) {
            QProcess p;
            p.start(QStringLiteral("bash"),
                    QStringList{QStringLiteral(LUDO_SOURCE_DIR "/config/make-private-settings"), file} + extra);
            if (!p.waitForFinished(20000))
                return -1;
            return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        };
        QCOMPARE(run({QStringLiteral("--port"), QStringLiteral("6123")}), 0);
        const LoadResult first = SettingsFile::load(file);
        QVERIFY2(first.ok(), qPrintable(joined(first.errors)));
        QVERIFY2(first.warnings.isEmpty(), qPrintable(joined(first.warnings)));
        // Takes the owner's read and write bits away and expects nothing to remain: no access for
        // the group or others, and no execute bit.
        QCOMPARE(QFile::permissions(file) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser |
                                              QFileDevice::ReadOwner | QFileDevice::WriteOwner),
                 QFileDevice::Permissions());
        // The port has to appear in both places, since the server listens on one and the client
        // connects to the other.
        QCOMPARE(first.settings.server.port, 6123);
        QCOMPARE(first.settings.deployment.serverAddress, QStringLiteral("127.0.0.1:6123"));
        QCOMPARE(first.settings.deployment.GameServerKey.size(), 32);
        QVERIFY(first.settings.deployment.GameServerKey != first.settings.deployment.APIKey);

        // An existing file is kept; --force makes fresh keys.
        QCOMPARE(run({}), 0);
        QCOMPARE(SettingsFile::load(file).settings, first.settings);
        QCOMPARE(run({QStringLiteral("--force")}), 0);
        const LoadResult second = SettingsFile::load(file);
        QVERIFY(second.ok());
        QVERIFY(second.settings.deployment.GameServerKey != first.settings.deployment.GameServerKey);
        QVERIFY(second.settings.deployment.CipherIV != first.settings.deployment.CipherIV);
        // Without --port, a port of its own that nothing listens on, client and server alike.
        const int port = second.settings.server.port;
        // The port is chosen by the script, so only its range can be checked: 20000 is the lowest
        // allowed and 59999 the highest.
        QVERIFY2(port >= 20000 && port < 60000, qPrintable(QString::number(port)));
        QCOMPARE(second.settings.deployment.serverAddress, QStringLiteral("127.0.0.1:%1").arg(port));
        QTcpSocket probe;
        probe.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
        // A connection that succeeded would mean another program already uses the port.
        QVERIFY(!probe.waitForConnected(2000));

        // The file exists by now, and a run without arguments on it returned 0, so a non-zero code
        // here is due to the port.
        QVERIFY(run({QStringLiteral("--port"), QStringLiteral("0")}) != 0);
    }

    void loadReportsFileProblems()
    {
        QTemporaryDir dir;
        const LoadResult missing = SettingsFile::load(dir.filePath(QStringLiteral("absent.ini")));
        QVERIFY(!missing.ok());
        // The message names the file, so the user can tell which path was tried.
        QVERIFY(missing.errors.first().contains(QLatin1String("absent.ini: cannot be read")));

        const QString path = dir.filePath(QStringLiteral("open.ini"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(validText());
        // Closing writes out the buffered text; load() opens the file by its path and would
        // otherwise find it incomplete.
        f.close();
        // Set explicitly because the permissions of a new file depend on the umask of whoever runs
        // the test.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
        const LoadResult open = SettingsFile::load(path);
        // Being readable by others is worth a warning but does not stop the file from being used.
        // It is the only warning, as the text itself causes none.
        QVERIFY(open.ok());
        QCOMPARE(open.warnings.size(), 1);
        QVERIFY(open.warnings.first().contains(QLatin1String("can be read by other users")));
    }
};

QTEST_GUILESS_MAIN(TestServerConfig)
#include "tst_server_config.moc"
