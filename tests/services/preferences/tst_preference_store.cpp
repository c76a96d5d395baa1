/*
 * Checks PreferenceStore and the cipher under it at the level of files: values go in through a
 * store and are then examined through a reopened store, through QSettings or as raw bytes. Tests
 * damage entries, key files and permissions on purpose and expect the caller's default instead of
 * an error or clear text. The executable plays two parts: normally it runs the tests, but with
 * --writer it becomes the child process that the crash test starts and kills. Each test gets its
 * own temporary folder, and the log is cleared beforehand because some tests read it.
 */
#include "platform/keystore/QtKeychainService.h"
#include "services/preferences/EntryCipher.h"
#include "services/preferences/PreferenceStore.h"

#include "platform/Log.h"

#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace ludo;

namespace {

// Two entries that the store seals. Two are needed to show that a sealed value opens just under
// the name it was written for.
const QString Cred = QStringLiteral("pk_user_cred");
const QString Profile = QStringLiteral("pk_user_profile");

// Gives the permission bits, or mode_t(-1) when the file cannot be examined. That value equals
// none of the expected modes, so a missing file fails the comparison.
mode_t modeOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return mode_t(-1);
    // The mask strips the file type and leaves the bits for owner, group and others.
    return st.st_mode & 0777;
}

// An empty result can also mean that the file is missing, so a search for something that must be
// absent needs a non-empty check beside it.
QByteArray rawFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes straight into the INI file, past the store, the way a damaged disk or another program
// would.
void writeRaw(const QString &settingsPath, const QString &key, const QString &value)
{
    QSettings settings(settingsPath, QSettings::IniFormat);
    settings.setValue(key, value);
    // Brings the change to disk before a store is opened over the same file.
    settings.sync();
}

// Returns the value with the INI escaping undone, which rawFile() does not do; the sealed text can
// be taken apart from here.
QString readRaw(const QString &settingsPath, const QString &key)
{
    QSettings settings(settingsPath, QSettings::IniFormat);
    return settings.value(key).toString();
}

// The writer half of the crash test: rewrites a protected and a plain entry forever and reports
// every completed round on stdout until it is killed.
int runWriter(const QString &settingsPath, const QString &keyPath)
{
    PreferenceStore::Options options;
    options.settingsPath = settingsPath;
    options.keys.keyFilePath = keyPath;
    options.keys.keyService = nullptr;
    PreferenceStore store(options);
    // Makes each value large, so that a write takes long enough for the kill to have a fair chance
    // of landing inside one.
    const QString padding(200000, QLatin1Char('x'));
    for (int round = 1;; ++round) {
        // Round 7, for example, gives "round-7-" followed by 200000 x characters. The number and
        // the known length let the parent tell a whole value from a cut one.
        const QString value = QStringLiteral("round-%1-").arg(round) + padding;
        store.setString(Cred, value);
        store.setString(QStringLiteral("pk_game_data"), value);
        // Printed after both writes, so a number seen by the parent stands for a round that was
        // completed for both entries.
        std::printf("%d\n", round);
        // Output to a pipe is buffered; without the flush the parent would wait for lines still
        // held in this process.
        std::fflush(stdout);
    }
}

} // namespace

// Qt Test calls init() and cleanup() around each test function and each table row, so files
// damaged by one case cannot affect the next.
class PreferenceStoreTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;

    // The data folder is not made by init(), so the store has to create it itself.
    QString settingsPath() const { return m_dir->filePath(QStringLiteral("data/preferences.ini")); }
    QString keyPath(const QString &name = QStringLiteral("data/preferences.key")) const
    {
        return m_dir->filePath(name);
    }

    // Another key path can be given to open the same settings file with a different key.
    PreferenceStore::Options options(const QString &key = {}) const
    {
        PreferenceStore::Options o;
        o.settingsPath = settingsPath();
        o.keys.keyFilePath = key.isEmpty() ? keyPath() : key;
        // Leaves the key file as the source of the key, which is why sealed values here begin with
        // "file:".
        o.keys.keyService = nullptr;
        return o;
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        Log::setEnabled(true);
        // Drops lines of earlier tests, so a search through the recent log sees what this test
        // caused.
        Log::clearRecent();
    }

    void cleanup()
    {
        Log::setEnabled(false);
        m_dir.reset();
    }

    void textSurvivesReopen_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // Commas, semicolons, quotes, equals signs and backslashes all have a meaning in an INI
        // file and must be escaped on the way out and back.
        const QString json = QStringLiteral("{\"a\":\"x,y;z\",\"b\":[1,2],\"c\":\"quote \\\" and = # ; \\\\ end\"}");
        // QSettings itself uses a leading @ to mark special values, so this text must not be taken
        // for one. The newline, the trailing space and the non-Latin characters are further things
        // a text format can lose.
        const QString awkward = QStringLiteral("@Invalid() leading at, \n newline,  trailing space ") +
                                QString::fromUtf8("\u0928\u092e\u0938\u094d\u0924\u0947 \u20b9");
        QTest::newRow("plain json") << QStringLiteral("pk_game_data") << json;
        QTest::newRow("plain awkward") << QStringLiteral("Banner_Data") << awkward;
        QTest::newRow("protected json") << Profile << json;
        QTest::newRow("protected awkward") << Cred << awkward;
        // Empty but present: reading must give the empty text and not the caller's default.
        QTest::newRow("plain empty") << QStringLiteral("pk_tourney_id") << QString(QLatin1String(""));
        QTest::newRow("protected empty") << Cred << QString(QLatin1String(""));
    }

    // Reads the value twice, first from the store that wrote it and then, after that store is
    // destroyed, from a new one.
    void textSurvivesReopen()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        {
            PreferenceStore store(options());
            store.setString(key, value);
            QCOMPARE(store.getString(key, QStringLiteral("default")), value);
        }
        PreferenceStore reopened(options());
        QCOMPARE(reopened.getString(key, QStringLiteral("default")), value);
    }

    void numbersAndDefaults()
    {
        {
            PreferenceStore store(options());
            QCOMPARE(store.getString(QStringLiteral("missing")), QString());
            QCOMPARE(store.getString(QStringLiteral("missing"), QStringLiteral("false")), QStringLiteral("false"));
            QCOMPARE(store.getInt(QStringLiteral("missing")), 0);
            QCOMPARE(store.getFloat(QStringLiteral("missing")), 0.0f);

            // The lowest int. It is written as a subtraction because 2147483648 does not fit an
            // int and so cannot simply be negated.
            store.setInt(QStringLiteral("i"), -2147483647 - 1);
            // 0.1 has no exact binary form, so the stored form must keep enough digits to give the
            // same float again.
            store.setFloat(QStringLiteral("f"), 0.1f);
            store.setString(QStringLiteral("text"), QStringLiteral("not a number"));
            // A null text clears to the empty text, it does not remove the entry.
            store.setString(QStringLiteral("cleared"), QStringLiteral("something"));
            store.setString(QStringLiteral("cleared"), QString());
        }
        PreferenceStore store(options());
        QCOMPARE(store.getInt(QStringLiteral("i")), -2147483647 - 1);
        QCOMPARE(store.getFloat(QStringLiteral("f")), 0.1f);
        // An entry that exists but does not hold a number reads as 0, the same as a missing one.
        QCOMPARE(store.getInt(QStringLiteral("text")), 0);
        QCOMPARE(store.getFloat(QStringLiteral("text")), 0.0f);
        QVERIFY(store.contains(QStringLiteral("cleared")));
        // Getting "default" here would mean that the entry had been removed.
        QCOMPARE(store.getString(QStringLiteral("cleared"), QStringLiteral("default")), QString());

        store.remove(QStringLiteral("i"));
        QVERIFY(!store.contains(QStringLiteral("i")));
        store.clear();
        QVERIFY(!store.contains(QStringLiteral("f")));
        QVERIFY(!store.contains(QStringLiteral("text")));
    }

    void batchedWritesReachTheFileWhenTheLastBatchCloses()
    {
        // The file itself, not another QSettings: those share what this process has not written.
        auto onDisk = [this](const char *entry) { return rawFile(settingsPath()).contains(entry); };
        // A write outside a batch is expected in the file as soon as the call returns, which the
        // first check confirms before batches come into play.
        PreferenceStore store(options());
        store.setInt(QStringLiteral("before"), 1);
        QVERIFY(onDisk("before=1"));
        {
            const PreferenceStore::Batch outer(&store);
            store.setInt(QStringLiteral("a"), 2);
            {
                // Closing this inner batch must not write yet, since the outer one is still open.
                const PreferenceStore::Batch inner(&store);
                store.setString(QStringLiteral("b"), QStringLiteral("three"));
            }
            // Read back at once, but not on disk while a batch is still open.
            QCOMPARE(store.getInt(QStringLiteral("a")), 2);
            QVERIFY(!onDisk("a=2"));
            QVERIFY(!onDisk("b=three"));
        }
        // The end of the outer scope writes what both batches collected.
        QVERIFY(onDisk("a=2"));
        QVERIFY(onDisk("b=three"));
        // Without an open batch every write is on disk at once again.
        store.setInt(QStringLiteral("after"), 4);
        QVERIFY(onDisk("after=4"));
    }

    void protectedEntriesAreNotInTheClear()
    {
        const QString secret = QStringLiteral("PIN-739164-Zorblax");
        {
            PreferenceStore store(options());
            store.setString(Cred, secret);
            store.setString(Profile, secret);
            store.setString(QStringLiteral("pk_user_token"), secret);
            store.setString(QStringLiteral("pk_fcm_token"), secret);
            store.setString(QStringLiteral("pk_game_data"), QStringLiteral("visible"));
        }
        const QByteArray raw = rawFile(settingsPath());
        QVERIFY(!raw.isEmpty());
        QVERIFY2(!raw.contains("739164"), raw.constData());
        QVERIFY(!raw.contains("Zorblax"));
        // Confirms that an unprotected value can be found in these bytes, so the searches above
        // would have found the secret had it been there.
        QVERIFY(raw.contains("visible"));
        // Two writes of one value must not give the same sealed text (fresh nonce per write).
        QVERIFY(readRaw(settingsPath(), Cred).startsWith(QLatin1String("file:v1:")));
        QVERIFY(readRaw(settingsPath(), Cred) != readRaw(settingsPath(), Profile));
        QCOMPARE(modeOf(settingsPath()), mode_t(0600));
        // The secret must not leak through log messages either.
        for (const QString &line : Log::recent())
            QVERIFY2(!line.contains(QLatin1String("739164")), qPrintable(line));
    }

    // Each row is a way in which the stored credentials entry can go wrong. Damage 0 uses the
    // replacement text; the other codes leave that column empty and derive the value from what was
    // really sealed.
    void damagedEntriesReadAsAbsent_data()
    {
        QTest::addColumn<int>("damage");
        QTest::addColumn<QString>("replacement");
        // damage: 0 = replace the whole entry; 1, 2, 3 = flip a bit of the sealed nonce,
        // ciphertext or tag; 4 = the other entry's sealed value; 5, 6 = claim another key source
        QTest::newRow("garbage") << 0 << QStringLiteral("garbage");
        QTest::newRow("clear json") << 0 << QStringLiteral("{\"Pin\":\"1234\"}");
        QTest::newRow("prefix only") << 0 << QStringLiteral("file:v1:");
        QTest::newRow("not base64") << 0 << QStringLiteral("file:v1:!!!*not base64*!!!");
        // Valid base64, but it decodes to 20 bytes, which leaves 8 after the 12 bytes of the
        // nonce.
        QTest::newRow("too short") << 0
                                   << QStringLiteral("file:v1:") + QString::fromLatin1(QByteArray(20, 'a').toBase64());
        QTest::newRow("unknown version") << 0 << QStringLiteral("file:v9:AAAA");
        QTest::newRow("nonce flipped") << 1 << QString();
        QTest::newRow("ciphertext flipped") << 2 << QString();
        QTest::newRow("tag flipped") << 3 << QString();
        QTest::newRow("moved from another entry") << 4 << QString();
        QTest::newRow("key service claimed, none in use") << 5 << QString();
        QTest::newRow("unknown key source") << 6 << QString();
    }

    void damagedEntriesReadAsAbsent()
    {
        QFETCH(int, damage);
        QFETCH(QString, replacement);
        {
            // Writes two sealed entries: one to damage, the other as a source for the swap and as
            // proof that its neighbour is unaffected.
            PreferenceStore store(options());
            store.setString(Cred, QStringLiteral("the credentials record"));
            store.setString(Profile, QStringLiteral("the profile record"));
        }
        const QString filePrefix = QStringLiteral("file:v1:");
        const QString sealed = readRaw(settingsPath(), Cred);
        QVERIFY(sealed.startsWith(filePrefix));
        QString value = replacement;
        if (damage >= 1 && damage <= 3) {
            QByteArray blob = QByteArray::fromBase64(sealed.mid(filePrefix.size()).toLatin1());
            // The blob is a 12-byte nonce, the ciphertext and a closing tag. Byte 5 lies in the
            // nonce, byte 16 is the fifth byte of the ciphertext, and the third byte from the end
            // lies in the tag.
            const qsizetype at = damage == 1 ? 5 : damage == 2 ? 12 + 4 : blob.size() - 3;
            // One flipped bit is enough: the value must be refused, not opened as slightly
            // different text.
            blob[at] = char(blob[at] ^ 0x01);
            value = filePrefix + QString::fromLatin1(blob.toBase64());
        } else if (damage == 4) {
            // This value is intact and sealed with the right key, yet it belongs to another name,
            // so it must not open here.
            value = readRaw(settingsPath(), Profile);
        } else if (damage == 5) {
            // mid(5) cuts off "file:" and keeps the rest, giving "keychain:v1:" and the same data.
            // The named source must be respected, not replaced by the key at hand.
            value = QStringLiteral("keychain:") + sealed.mid(5);
        } else if (damage == 6) {
            value = QStringLiteral("disk:") + sealed.mid(5);
        }
        writeRaw(settingsPath(), Cred, value);

        PreferenceStore store(options());
        QCOMPARE(store.getString(Cred, QStringLiteral("absent")), QStringLiteral("absent"));
        // Damage to one entry must not cost the other.
        QCOMPARE(store.getString(Profile), QStringLiteral("the profile record"));
        // The failure has to leave a log line naming the entry, since the caller sees no more than
        // its default value.
        QVERIFY(std::any_of(Log::recent().cbegin(), Log::recent().cend(),
                            [](const QString &line) { return line.contains(QLatin1String("pk_user_cred")); }));
        // The entry can be written again afterwards.
        store.setString(Cred, QStringLiteral("new"));
        QCOMPARE(store.getString(Cred), QStringLiteral("new"));
    }

    void keyFileIsCreatedPrivate()
    {
        // Even with a permissive umask the key file never exists with wider access.
        const mode_t previous = ::umask(0);
        {
            // With the umask at 0 the system removes no permission bits, so the modes checked
            // below are those the store asked for.
            PreferenceStore store(options());
            store.setString(Cred, QStringLiteral("x"));
        }
        ::umask(previous);
        QCOMPARE(modeOf(keyPath()), mode_t(0600));
        // 32 bytes is the length that SecretKey::fromBytes() accepts; cipherRoundTripAndBinding()
        // checks that 31 are refused.
        QCOMPARE(QFileInfo(keyPath()).size(), qint64(32));
        QCOMPARE(modeOf(QFileInfo(keyPath()).absolutePath()), mode_t(0700));
        QCOMPARE(modeOf(settingsPath()), mode_t(0600));
        // No temporary key file is left behind.
        QCOMPARE(QDir(QFileInfo(keyPath()).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    void keyDecidesWhatOpens()
    {
        {
            PreferenceStore store(options());
            store.setString(Profile, QStringLiteral("kept"));
        }
        {
            PreferenceStore sameKey(options());
            QCOMPARE(sameKey.getString(Profile), QStringLiteral("kept"));
        }
        // The same settings file with a key path where nothing exists, so the stored value cannot
        // be opened.
        PreferenceStore otherKey(options(keyPath(QStringLiteral("other/preferences.key"))));
        QCOMPARE(otherKey.getString(Profile, QStringLiteral("absent")), QStringLiteral("absent"));
        // Reading never makes up a key.
        QVERIFY(!QFile::exists(keyPath(QStringLiteral("other/preferences.key"))));
    }

    void damagedKeyFileIsReplaced()
    {
        {
            PreferenceStore store(options());
            store.setString(Profile, QStringLiteral("old"));
        }
        {
            QFile key(keyPath());
            QVERIFY(key.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // Five bytes cannot be a key of 32.
            key.write("short");
        }
        PreferenceStore store(options());
        // The old value is lost for good, because the key that sealed it was overwritten; it reads
        // as absent.
        QCOMPARE(store.getString(Profile, QStringLiteral("absent")), QStringLiteral("absent"));
        // This write needs a key, so the unusable file is replaced by a new one of full length and
        // private mode.
        store.setString(Profile, QStringLiteral("new"));
        QCOMPARE(QFileInfo(keyPath()).size(), qint64(32));
        QCOMPARE(modeOf(keyPath()), mode_t(0600));
        PreferenceStore reopened(options());
        QCOMPARE(reopened.getString(Profile), QStringLiteral("new"));
    }

    void wideKeyFileIsNarrowed()
    {
        {
            PreferenceStore store(options());
            store.setString(Profile, QStringLiteral("value"));
        }
        // 0644 lets group and others read the key.
        QVERIFY(::chmod(QFile::encodeName(keyPath()).constData(), 0644) == 0);
        PreferenceStore store(options());
        // The key is still used and not replaced, otherwise the value would no longer open.
        // Reading alone is enough to narrow the mode to 0600.
        QCOMPARE(store.getString(Profile), QStringLiteral("value"));
        QCOMPARE(modeOf(keyPath()), mode_t(0600));
    }

    void withoutKeyNothingIsWrittenInTheClear()
    {
        // The key file's place is taken by a folder: no key can be had.
        QVERIFY(QDir().mkpath(keyPath()));
        PreferenceStore store(options());
        store.setString(Cred, QStringLiteral("SECRET-55821"));
        // The protected write was dropped instead of being stored unsealed; entries without
        // protection go on working.
        QCOMPARE(store.getString(Cred, QStringLiteral("absent")), QStringLiteral("absent"));
        store.setString(QStringLiteral("pk_game_data"), QStringLiteral("plain still works"));
        QCOMPARE(store.getString(QStringLiteral("pk_game_data")), QStringLiteral("plain still works"));
        QVERIFY(!rawFile(settingsPath()).contains("55821"));
    }

    // Runs a second process that writes without pause, kills it at an arbitrary moment and checks
    // that both entries hold a whole value from a completed write.
    void killedWriterLeavesACompleteValue()
    {
        QProcess writer;
        // Starts this same executable; main() sees --writer and calls runWriter() instead of the
        // tests.
        writer.setProgram(QCoreApplication::applicationFilePath());
        writer.setArguments({QStringLiteral("--writer"), settingsPath(), keyPath()});
        writer.start();
        QVERIFY(writer.waitForStarted());
        int lastRound = 0;
        // Waits for fifteen finished rounds, so that the kill hits a writer replacing existing
        // values and not one creating the files.
        while (lastRound < 15) {
            // Half a minute without output counts as a failure, so a stuck child cannot hang the
            // test.
            QVERIFY(writer.waitForReadyRead(30000));
            while (writer.canReadLine())
                lastRound = qMax(lastRound, writer.readLine().trimmed().toInt());
        }
        // The child gets no chance to finish or tidy up.
        writer.kill();
        // The process must be gone before the files are opened, or it could still be writing.
        QVERIFY(writer.waitForFinished());

        PreferenceStore store(options());
        for (const QString &key : {Cred, QStringLiteral("pk_game_data")}) {
            const QString value = store.getString(key);
            QVERIFY2(value.startsWith(QLatin1String("round-")), qPrintable(key));
            // The length must be the prefix plus the padding. For "round-15-" the search from
            // position 6 finds the second dash at 8, so 200000 + 8 + 1 characters are expected.
            QCOMPARE(value.size(), 200000 + value.indexOf(QLatin1Char('-'), 6) + 1);
            // The number between the dashes may be higher than the last one reported, as the
            // writer went on until the kill, but a lower one would mean a completed write was
            // lost.
            QVERIFY(value.section(QLatin1Char('-'), 1, 1).toInt() >= lastRound);
        }
    }

    void unreachableKeyServiceFallsBackToTheKeyFile()
    {
        // No session bus to be found: the key service fails and the key file takes over, in
        // this run and in the next. (No earlier test of this process asks the key service.)
        for (const char *name : {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"})
            qunsetenv(name);
        PreferenceStore::Options withKeychain = options();
        withKeychain.keys.keyService = &QtKeychainService::instance();
        // A service name of its own keeps this test apart from entries stored under other names.
        withKeychain.keys.keychainService = QStringLiteral("ludo-test");
        {
            PreferenceStore store(withKeychain);
            store.setString(Cred, QStringLiteral("kept"));
            QCOMPARE(store.getString(Cred), QStringLiteral("kept"));
        }
        // The prefix records which source supplied the key; "file:" shows that the fallback was
        // used.
        QVERIFY(readRaw(settingsPath(), Cred).startsWith(QLatin1String("file:v1:")));
        QVERIFY(QFile::exists(keyPath()));
        // The next run asks the key service again, fails again and must find the same key in the
        // file.
        PreferenceStore reopened(withKeychain);
        QCOMPARE(reopened.getString(Cred), QStringLiteral("kept"));
    }

    void cipherRoundTripAndBinding()
    {
        auto key = SecretKey::random();
        auto other = SecretKey::random();
        QVERIFY(key && other);
        const QString plain = QStringLiteral("{\"Pin\":\"4242\"}");
        const QString sealed = entry_cipher::seal(*key, plain, Cred);
        QCOMPARE(entry_cipher::open(*key, sealed, Cred), std::optional<QString>(plain));
        // The right key with the wrong entry name must fail, and so must the right name with
        // another key below.
        QCOMPARE(entry_cipher::open(*key, sealed, Profile), std::nullopt);
        QCOMPARE(entry_cipher::open(*other, sealed, Cred), std::nullopt);
        // An empty text is a valid content: opening it gives an empty string, which differs from
        // the "none" of a failure.
        QCOMPARE(entry_cipher::open(*key, entry_cipher::seal(*key, QString(), Cred), Cred),
                 std::optional<QString>(QString()));
        QVERIFY(!SecretKey::fromBytes(QByteArray(31, 'k')));
        QVERIFY(SecretKey::fromBytes(QByteArray(32, 'k')));
    }
};

// Written out instead of using a Qt Test macro, because the arguments have to be looked at before
// the test runner gets them.
int main(int argc, char **argv)
{
    // Four arguments are the program name, --writer and the two paths, in the order in which the
    // crash test passes them.
    if (argc == 4 && qstrcmp(argv[1], "--writer") == 0) {
        QCoreApplication app(argc, argv);
        return runWriter(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    // Needed for the tests too: the crash test asks the application object for the path of this
    // executable.
    QCoreApplication app(argc, argv);
    PreferenceStoreTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_preference_store.moc"
