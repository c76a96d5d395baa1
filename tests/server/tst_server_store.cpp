/*
 * Exercises the database and the user store in-process, without a server: creating and reopening a
 * store, schema steps and their rollback, tokens and name rules. A test opens a Database on a
 * directory, builds a UserStore on it where users are needed, and reads the reason for a refusal
 * from the error string. Each one has its own temporary directory, so no state passes between
 * tests and their order does not matter.
 */
#include "store/Database.h"
#include "store/UserStore.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using ludo::server::Database;
using ludo::server::Migration;
using ludo::server::UserStore;

namespace {

// Asks SQLite's own catalogue over the connection of db. A query that fails reads the same as a
// table that is absent.
bool tableExists(const Database &db, const QString &name)
{
    QSqlQuery q(db.db());
    q.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"));
    q.addBindValue(name);
    return q.exec() && q.next();
}

// Joins the bytes of the files directly in dir instead of naming the database file, so that a
// journal or similar file beside it is searched too. Subdirectories are not entered.
QByteArray filesOf(const QString &dir)
{
    QByteArray all;
    for (const QString &name : QDir(dir).entryList(QDir::Files)) {
        QFile f(QDir(dir).filePath(name));
        if (f.open(QIODevice::ReadOnly))
            all += f.readAll();
    }
    return all;
}

} // namespace

class TestServerStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void createsAndKeepsTheStore()
    {
        QTemporaryDir tmp;
        // This subdirectory does not exist yet, so open() has to create it.
        const QString dir = tmp.filePath(QStringLiteral("data"));
        QString error;
        QString userId;
        {
            // The inner block destroys the store and the database, so the second open has to work
            // from what is on disk.
            auto db = Database::open(dir, &error);
            QVERIFY2(db, qPrintable(error));
            QCOMPARE(db->schemaVersion(), Database::migrations().last().version);
            QVERIFY(tableExists(*db, QStringLiteral("users")));
            // The mask keeps just the two read bits for group and others, and neither may be set.
            QCOMPARE(QFile::permissions(db->filePath()) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                     QFileDevice::Permissions());
            UserStore users(*db);
            auto created = users.createUser(QStringLiteral("Asha"), &error);
            QVERIFY2(created, qPrintable(error));
            userId = created->UserId;
        }
        // A second start finds the same schema and the same users; no step runs twice.
        auto again = Database::open(dir, &error);
        QVERIFY2(again, qPrintable(error));
        QCOMPARE(again->schemaVersion(), Database::migrations().last().version);
        QCOMPARE(UserStore(*again).userName(userId), std::optional<QString>(QStringLiteral("Asha")));
    }

    void refusesANewerSchema()
    {
        QTemporaryDir tmp;
        QString error;
        {
            auto db = Database::open(tmp.path(), &error);
            QVERIFY(db);
            QSqlQuery(db->db()).exec(QStringLiteral("PRAGMA user_version = 999"));
        }
        QVERIFY(!Database::open(tmp.path(), &error));
        QVERIFY2(error.contains(QLatin1String("newer than this server knows")), qPrintable(error));
    }

    // A failing step leaves nothing of itself behind, and the steps before it stay.
    void failedStepRollsBack()
    {
        QTemporaryDir tmp;
        const Migration first{1, QStringLiteral("one"), {QStringLiteral("CREATE TABLE a (x INTEGER)")}};
        // The first statement is valid and the second is cut short, so table b has been created by
        // the time the step fails and only a rollback removes it.
        const Migration broken{2, QStringLiteral("two"),
                               {QStringLiteral("CREATE TABLE b (x INTEGER)"), QStringLiteral("CREATE TABLE oops (")}};
        QString error;
        QVERIFY(!Database::open(tmp.path(), {first, broken}, &error));
        QVERIFY2(error.contains(QLatin1String("schema step 2 (two) failed")), qPrintable(error));

        // Opening with step 1 alone also shows that the version stayed at 1: a stored 2 would be
        // newer than the steps given.
        auto db = Database::open(tmp.path(), {first}, &error);
        QVERIFY2(db, qPrintable(error));
        QCOMPARE(db->schemaVersion(), 1);
        QVERIFY(tableExists(*db, QStringLiteral("a")));
        QVERIFY(!tableExists(*db, QStringLiteral("b")));
    }

    void tokensProveUsers()
    {
        QTemporaryDir tmp;
        QString error;
        auto db = Database::open(tmp.path(), &error);
        QVERIFY(db);
        UserStore users(*db);
        const auto asha = users.createUser(QStringLiteral("Asha"));
        const auto ravi = users.createUser(QStringLiteral("Ravi"));
        QVERIFY(asha && ravi);
        QVERIFY(asha->UserId != ravi->UserId);
        QVERIFY(asha->UserToken != ravi->UserToken);
        // At six bits a character, as in base64, 256 bits need 43 characters (42.67 rounded up).
        QVERIFY(asha->UserToken.size() >= 43); // 256 random bits

        QVERIFY(users.verifyToken(asha->UserId, asha->UserToken));
        QVERIFY(!users.verifyToken(asha->UserId, ravi->UserToken)); // someone else's token
        QVERIFY(!users.verifyToken(asha->UserId, asha->UserToken.chopped(1)));
        QVERIFY(!users.verifyToken(asha->UserId, QString()));
        QVERIFY(!users.verifyToken(QString(), asha->UserToken));
        QVERIFY(!users.verifyToken(QStringLiteral("' OR 1=1 --"), asha->UserToken));

        // Issuing a token adds one and revokes none: both the new and the first must verify
        // afterwards. An unknown user gets no token.
        const auto second = users.issueToken(asha->UserId);
        QVERIFY(second && *second != asha->UserToken);
        QVERIFY(users.verifyToken(asha->UserId, *second));
        QVERIFY(users.verifyToken(asha->UserId, asha->UserToken));
        QVERIFY(!users.issueToken(QStringLiteral("no-such-user")));

        // Only hashes reach the file.
        db.reset();
        const QByteArray bytes = filesOf(tmp.path());
        // The name must be found in plain bytes, which shows that the search reads the stored
        // data; otherwise the missing tokens would prove nothing.
        QVERIFY(bytes.contains("Asha"));
        for (const QString &token : {asha->UserToken, ravi->UserToken, *second})
            QVERIFY(!bytes.contains(token.toUtf8()));
    }

    void refusesUnusableNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << QString();
        QTest::newRow("spaces only") << QStringLiteral("   ");
        // One character past the limit, taken from the constant so that the row follows a change
        // of it.
        QTest::newRow("too long") << QString(UserStore::MaxNameLength + 1, QLatin1Char('n'));
        QTest::newRow("control character") << QStringLiteral("a\nb");
    }
    void refusesUnusableNames()
    {
        QFETCH(QString, name);
        QTemporaryDir tmp;
        auto db = Database::open(tmp.path(), nullptr);
        QVERIFY(db);
        QString error;
        QVERIFY(!UserStore(*db).createUser(name, &error));
        QVERIFY(!error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestServerStore)
#include "tst_server_store.moc"
