/*
 * Checks the money ledger, the conversion of rupees to paise, the profile migration and the device
 * reports against real databases in temporary directories. Most tests share the database, stores
 * and two users that init() builds afresh for each data row; the migration test opens its own
 * database twice, first with an old schema and then with the current one. The ledger cases are
 * tables of posts applied in order, after which both the balances and the number of stored rows
 * must match, so a refused post that left something behind would be noticed.
 */
#include "store/Database.h"
#include "store/ProfileStore.h"
#include "store/UserStore.h"
#include "store/WalletStore.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

using namespace ludo::server;
using Wallet = WalletStore::Wallet;

// Lets these types travel as test data columns, which are stored as variants. The declarations
// stand at global scope, ahead of the first use.
Q_DECLARE_METATYPE(WalletStore::Entry)
Q_DECLARE_METATYPE(WalletStore::Balance)

namespace {

// Returns -1 when the query fails, so a missing table cannot pass for an empty one. A table name
// cannot be bound as a parameter, so it is joined into the text; callers pass fixed names only.
qint64 rowCount(Database &db, const QString &table)
{
    QSqlQuery q(db.db());
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table) && q.next() ? q.value(0).toLongLong() : -1;
}

} // namespace

class TestServerLedger : public QObject
{
    Q_OBJECT

    QTemporaryDir *dir = nullptr;
    std::unique_ptr<Database> db;
    std::unique_ptr<UserStore> users;
    std::unique_ptr<WalletStore> wallet;
    QString asha, ravi;

private Q_SLOTS:
    void init()
    {
        // A new directory for each row means each one starts with an empty ledger.
        dir = new QTemporaryDir;
        QString error;
        db = Database::open(dir->path(), &error);
        QVERIFY2(db, qPrintable(error));
        users = std::make_unique<UserStore>(*db);
        wallet = std::make_unique<WalletStore>(*db);
        asha = users->createUser(QStringLiteral("Asha"))->UserId;
        ravi = users->createUser(QStringLiteral("Ravi"))->UserId;
    }
    void cleanup()
    {
        // The stores go before the database they were built over, and the database is closed
        // before its directory is deleted.
        wallet.reset();
        users.reset();
        db.reset();
        delete dir;
    }

    // Each step is one post; a refused post changes nothing, not even its valid entries.
    void posts_data()
    {
        QTest::addColumn<QList<QList<WalletStore::Entry>>>("steps");
        // One flag for each post in steps, at the same index.
        QTest::addColumn<QList<bool>>("accepted");
        QTest::addColumn<WalletStore::Balance>("ashaAfter");
        QTest::addColumn<WalletStore::Balance>("raviAfter");
        QTest::addColumn<qint64>("rows");

        // Builds one entry, amounts in paise and negative for a debit. The users do not exist yet
        // when this table is built, so "A" and "R" stand in for Asha and Ravi until posts() puts
        // in the real ids.
        const auto e = [](const QString &who, Wallet w, qint64 amount, const char *kind = "test") {
            return WalletStore::Entry{who, w, amount, QLatin1String(kind), {}};
        };
        const QString a = QStringLiteral("A"), r = QStringLiteral("R");
        // Each entry becomes one ledger row, so two posts with three entries leave three rows.
        QTest::newRow("credits add up")
            << QList<QList<WalletStore::Entry>>{{e(a, Wallet::Deposit, 1000)}, {e(a, Wallet::Deposit, 250), e(a, Wallet::Bonus, 5)}}
            << QList<bool>{true, true} << WalletStore::Balance{1250, 0, 5} << WalletStore::Balance{} << qint64(3);
        // A debit may empty the wallet exactly; the next case shows that one paisa more is
        // refused.
        QTest::newRow("a debit within the wallet")
            << QList<QList<WalletStore::Entry>>{{e(a, Wallet::Deposit, 1000)}, {e(a, Wallet::Deposit, -1000)}}
            << QList<bool>{true, true} << WalletStore::Balance{} << WalletStore::Balance{} << qint64(2);
        QTest::newRow("a debit beyond the wallet is refused")
            << QList<QList<WalletStore::Entry>>{{e(a, Wallet::Deposit, 1000)}, {e(a, Wallet::Deposit, -1001)}}
            << QList<bool>{true, false} << WalletStore::Balance{1000, 0, 0} << WalletStore::Balance{} << qint64(1);
        QTest::newRow("another wallet's money does not cover a debit")
            << QList<QList<WalletStore::Entry>>{{e(a, Wallet::Win, 1000)}, {e(a, Wallet::Deposit, -1)}}
            << QList<bool>{true, false} << WalletStore::Balance{0, 1000, 0} << WalletStore::Balance{} << qint64(1);
        // The 500 paise taken from Asha are split into 450 for Ravi and 50 back to her Win wallet,
        // so the post sums to zero.
        QTest::newRow("a transfer, debit first, in one post")
            << QList<QList<WalletStore::Entry>>{{e(a, Wallet::Deposit, 500)},
                                                {e(a, Wallet::Deposit, -500), e(r, Wallet::Win, 450), e(a, Wallet::Win, 50)}}
            << QList<bool>{true, true} << WalletStore::Balance{0, 50, 0} << WalletStore::Balance{0, 450, 0} << qint64(4);
        // Asha could pay her 200, but Ravi has only 100. Her debit comes first in the list and
        // still must not stick: she keeps 500 and only the two opening rows remain.
        QTest::newRow("a stake that one player cannot cover refuses the whole game")
            << QList<QList<WalletStore::Entry>>{{e(a, Wallet::Deposit, 500), e(r, Wallet::Deposit, 100)},
                                                {e(a, Wallet::Deposit, -200), e(r, Wallet::Deposit, -200)}}
            << QList<bool>{true, false} << WalletStore::Balance{500, 0, 0} << WalletStore::Balance{100, 0, 0} << qint64(2);
        QTest::newRow("an unknown user refuses the post")
            << QList<QList<WalletStore::Entry>>{{e(a, Wallet::Deposit, 500), e(QStringLiteral("nobody"), Wallet::Deposit, 500)}}
            << QList<bool>{false} << WalletStore::Balance{} << WalletStore::Balance{} << qint64(0);
        // Four separate posts, each refused for its own reason; the last contains no entries at
        // all.
        QTest::newRow("zero, oversized and kind-less entries are refused")
            << QList<QList<WalletStore::Entry>>{{e(a, Wallet::Deposit, 0)},
                                                {e(a, Wallet::Deposit, WalletStore::MaxEntryAmount + 1)},
                                                {e(a, Wallet::Deposit, 100, "")},
                                                {}}
            << QList<bool>{false, false, false, false} << WalletStore::Balance{} << WalletStore::Balance{} << qint64(0);
    }
    void posts()
    {
        QFETCH(QList<QList<WalletStore::Entry>>, steps);
        QFETCH(QList<bool>, accepted);
        QFETCH(WalletStore::Balance, ashaAfter);
        QFETCH(WalletStore::Balance, raviAfter);
        QFETCH(qint64, rows);
        for (int i = 0; i < steps.size(); ++i) {
            QList<WalletStore::Entry> entries = steps[i];
            // Names other than the two placeholders, such as "nobody", pass through unchanged so
            // that they reach the store as unknown users.
            for (WalletStore::Entry &entry : entries)
                entry.userId = entry.userId == QLatin1String("A") ? asha : entry.userId == QLatin1String("R") ? ravi : entry.userId;
            QString why;
            QCOMPARE(wallet->post(entries, &why), accepted[i]);
            // A reason is given exactly when the post is refused.
            QCOMPARE(why.isEmpty(), accepted[i]);
        }
        QCOMPARE(*wallet->balance(asha), ashaAfter);
        QCOMPARE(*wallet->balance(ravi), raviAfter);
        QCOMPARE(rowCount(*db, QStringLiteral("ledger")), rows);
    }

    // An unknown user gives no value, unlike a known user without entries, whose balance is all
    // zeros.
    void unknownUserHasNoBalance() { QVERIFY(!wallet->balance(QStringLiteral("nobody"))); }

    void rupeesToPaise_data()
    {
        QTest::addColumn<double>("rupees");
        QTest::addColumn<qint64>("paise"); // -1: refused
        QTest::newRow("whole") << 10.0 << qint64(1000);
        QTest::newRow("paise") << 25.5 << qint64(2550);
        // In binary this sum is slightly more than 0.3; such tiny errors are absorbed and the
        // result is 30 paise.
        QTest::newRow("binary noise") << 0.1 + 0.2 << qint64(30);
        // 1234.5 paise is a real fraction rather than noise, so it is refused instead of rounded.
        QTest::newRow("finer than a paisa") << 12.345 << qint64(-1);
        QTest::newRow("zero") << 0.0 << qint64(-1);
        QTest::newRow("negative") << -5.0 << qint64(-1);
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << qint64(-1);
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << qint64(-1);
        QTest::newRow("beyond the limit") << 2e9 << qint64(-1);
    }
    void rupeesToPaise()
    {
        QFETCH(double, rupees);
        QFETCH(qint64, paise);
        const auto converted = WalletStore::paiseFromRupees(rupees);
        // A refusal comes back as an empty optional. Turning it into -1 cannot hide a valid
        // result, because no negative amount is accepted.
        QCOMPARE(converted.value_or(-1), paise);
    }

    // Users made before the profile columns existed get a Guid and a referral code of their own.
    void profileStepFillsExistingUsers()
    {
        QTemporaryDir tmp;
        QString error;
        QStringList before;
        {
            // Opening with only the first migration produces the schema from before the profile
            // columns. The enclosing block closes this database before it is opened again.
            auto old = Database::open(tmp.path(), Database::migrations().mid(0, 1), &error);
            QVERIFY2(old, qPrintable(error));
            UserStore oldUsers(*old);
            for (const char *name : {"One", "Two", "Three"})
                before << oldUsers.createUser(QLatin1String(name))->UserId;
        }
        // The same directory opened with the full list applies the remaining steps to the three
        // existing users.
        auto current = Database::open(tmp.path(), &error);
        QVERIFY2(current, qPrintable(error));
        QCOMPARE(current->schemaVersion(), Database::migrations().last().version);
        ProfileStore profiles(*current);
        UserStore newUsers(*current);
        // A user made under the current schema joins the list, so creation and migration have to
        // meet the same checks.
        before << newUsers.createUser(QStringLiteral("Four"))->UserId;

        // A random (version 4) UUID in lower case and without braces.
        static const QRegularExpression uuid(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
        QSet<QString> guids, codes;
        for (const QString &id : before) {
            const auto p = profiles.profile(id);
            QVERIFY(p);
            QVERIFY2(uuid.match(p->Guid).hasMatch(), qPrintable(p->Guid));
            QCOMPARE(p->RefferCode.size(), 10);
            QVERIFY(p->IsActive);
            guids << p->Guid;
            codes << p->RefferCode;
            QVERIFY(profiles.verifyGuid(id, p->Guid));
        }
        // Sets drop duplicates, so equal sizes mean that no two users share a Guid or a code.
        QCOMPARE(guids.size(), before.size());
        QCOMPARE(codes.size(), before.size());
        // A genuine Guid counts only for its owner, and an empty one matches nobody, not even an
        // unknown user.
        QVERIFY(!profiles.verifyGuid(before[0], profiles.guidOf(before[1])));
        QVERIFY(!profiles.verifyGuid(before[0], QString()));
        QVERIFY(!profiles.verifyGuid(QStringLiteral("nobody"), QString()));
    }

    void deviceReports()
    {
        ProfileStore profiles(*db);
        DeviceReport report;
        report.UserId = asha;
        report.DeviceModel = QStringLiteral("Pixel");
        report.Width = 1080;
        QVERIFY(profiles.recordDevice(report));
        // The same report is sent again for the same user with two fields changed, to show that it
        // overwrites the first instead of adding a row.
        report.DeviceModel = QStringLiteral("Tablet");
        report.Verified = true;
        QVERIFY(profiles.recordDevice(report));
        const auto kept = profiles.deviceReport(asha);
        QVERIFY(kept);
        QCOMPARE(kept->DeviceModel, QStringLiteral("Tablet")); // the latest replaces the one before
        QVERIFY(kept->Verified);
        QCOMPARE(rowCount(*db, QStringLiteral("device_reports")), qint64(1));
        // A report must belong to an existing user.
        report.UserId = QStringLiteral("nobody");
        QVERIFY(!profiles.recordDevice(report));
    }
};

QTEST_GUILESS_MAIN(TestServerLedger)
#include "tst_server_ledger.moc"
