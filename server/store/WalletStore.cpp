/*
 * Keeps money as signed ledger rows and derives balances by summing them. Writes go through the
 * post overload that takes a callback: it inserts the rows, runs the caller's statements and
 * checks the touched wallets in one transaction, while credit and the plain post only narrow its
 * input. spendRows writes nothing; it plans debits for a caller to hand to post, whose own check
 * decides if the balance has moved in between.
 */
#include "store/WalletStore.h"

#include "store/Database.h"

#include <QDateTime>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace ludo::server {

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// A null QString binds as SQL NULL; the text columns hold '' for nothing.
QString text(const QString &value) { return value.isNull() ? QStringLiteral("") : value; }

} // namespace

WalletStore::WalletStore(Database &database) : m_database(database) {}

QString WalletStore::walletName(Wallet wallet)
{
    // These names are the values stored in the Wallet column, and balance compares against them.
    // Renaming one would leave the rows already written out of its sums.
    switch (wallet) {
    case Wallet::Deposit: return QStringLiteral("deposit");
    case Wallet::Win: return QStringLiteral("win");
    case Wallet::Bonus: return QStringLiteral("bonus");
    }
    return {};
}

std::optional<qint64> WalletStore::paiseFromRupees(double rupees)
{
    // The finiteness test is needed because NaN makes both comparisons false and would slip past
    // them. The upper bound is tested while the value is still a double, since converting one that
    // is out of range to qint64 is undefined.
    if (!std::isfinite(rupees) || rupees <= 0 || rupees * 100 > double(MaxEntryAmount))
        return std::nullopt;
    const double paise = rupees * 100;
    // 12.34 gives about 1234 paise, within the tolerance of its rounded value, and returns 1234.
    // 12.345 gives about 1234.5, half a paisa away from any whole number, and returns nullopt.
    const double whole = std::round(paise);
    // 12.345 is not an amount of money; 0.1 + 0.2 style noise is.
    if (std::abs(paise - whole) > 1e-6 * std::max(1.0, whole))
        return std::nullopt;
    return qint64(whole);
}

std::optional<WalletStore::Balance> WalletStore::balance(const QString &userId) const
{
    // The users table is asked first to tell an unknown user, who gets nullopt, from a known one
    // without ledger rows, who gets a balance of zeros.
    QSqlQuery user(m_database.db());
    user.prepare(QStringLiteral("SELECT 1 FROM users WHERE UserId = ?"));
    user.addBindValue(userId);
    if (userId.isEmpty() || !user.exec() || !user.next())
        return std::nullopt;
    QSqlQuery q(m_database.db());
    q.prepare(QStringLiteral("SELECT Wallet, SUM(Amount) FROM ledger WHERE UserId = ? GROUP BY Wallet"));
    q.addBindValue(userId);
    if (!q.exec())
        return std::nullopt;
    // A wallet without rows yields no group in the result and keeps its initial 0.
    Balance b;
    while (q.next()) {
        const QString wallet = q.value(0).toString();
        const qint64 sum = q.value(1).toLongLong();
        if (wallet == walletName(Wallet::Deposit))
            b.deposit = sum;
        else if (wallet == walletName(Wallet::Win))
            b.win = sum;
        else if (wallet == walletName(Wallet::Bonus))
            b.bonus = sum;
    }
    return b;
}

bool WalletStore::post(const QList<Entry> &entries, QString *error)
{
    // An empty list is refused only in this overload; the other one accepts it, because its
    // callback may be the whole change.
    if (entries.isEmpty()) {
        setError(error, QStringLiteral("nothing to post"));
        return false;
    }
    return post(entries, AlsoInside{}, error);
}

// Takes what it can from each wallet in turn. With 300 in deposit, 500 in win and 200 in bonus, an
// amount of 600 gives two rows, -300 from deposit and -300 from win. An amount of 0 gives an empty
// list, not nullopt.
std::optional<QList<WalletStore::Entry>> WalletStore::spendRows(const QString &userId, qint64 amount,
                                                                const QString &kind, const QString &reference) const
{
    const std::optional<Balance> held = balance(userId);
    if (!held || amount < 0 || held->total() < amount)
        return std::nullopt;
    QList<Entry> rows;
    qint64 left = amount;
    const std::pair<Wallet, qint64> sources[] = {{Wallet::Deposit, held->deposit}, {Wallet::Win, held->win},
                                                 {Wallet::Bonus, held->bonus}};
    for (const auto &[wallet, inIt] : sources) {
        const qint64 take = std::min(left, inIt);
        // A wallet that contributes nothing gets no row, as post refuses entries of zero.
        if (take > 0)
            rows << Entry{userId, wallet, -take, kind, reference};
        left -= take;
    }
    if (left != 0)
        return std::nullopt;
    return rows;
}

bool WalletStore::post(const QList<Entry> &entries, const AlsoInside &alsoInside, QString *error)
{
    // All entries are validated before the transaction opens, so a malformed one needs no
    // rollback.
    for (const Entry &e : entries) {
        if (e.userId.isEmpty() || e.kind.isEmpty()) {
            setError(error, QStringLiteral("an entry needs a user and a kind"));
            return false;
        }
        if (e.amount == 0 || e.amount > MaxEntryAmount || e.amount < -MaxEntryAmount) {
            setError(error, QStringLiteral("an entry moves an amount that is zero or out of range"));
            return false;
        }
    }
    QSqlDatabase db = m_database.db();
    if (!db.transaction()) {
        setError(error, db.lastError().text());
        return false;
    }
    // Every failure after the transaction has begun leaves through this lambda, so the rows
    // already inserted and the callback's own changes are undone together.
    const auto fail = [&](const QString &why) {
        db.rollback();
        setError(error, why);
        return false;
    };
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QHash<QString, QString> touched; // "user/wallet" -> user, the wallets to check afterwards
    for (const Entry &e : entries) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO ledger (UserId, Wallet, Amount, Kind, Reference, CreatedAt)"
                                 " VALUES (?, ?, ?, ?, ?, ?)"));
        q.addBindValue(e.userId);
        q.addBindValue(walletName(e.wallet));
        q.addBindValue(e.amount);
        q.addBindValue(e.kind);
        q.addBindValue(text(e.reference));
        q.addBindValue(now);
        if (!q.exec())
            return fail(q.lastError().text()); // an unknown user fails the foreign key
        // Several entries on the same wallet share one key, so that wallet is summed once.
        touched.insert(e.userId + QLatin1Char('/') + walletName(e.wallet), e.userId);
    }
    if (alsoInside) {
        // The callback runs on the same connection and inside this transaction, so it must leave
        // commit and rollback to this method.
        QString why;
        if (!alsoInside(db, &why))
            return fail(why);
    }
    // Checked inside the transaction, after all rows: a transfer may debit and credit in any order.
    for (auto it = touched.cbegin(); it != touched.cend(); ++it) {
        // The sum sees the rows just inserted. With 400 in deposit, a change of -500 on deposit
        // and +500 on win brings deposit to -100, and both rows are undone.
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT COALESCE(SUM(Amount), 0) FROM ledger WHERE UserId = ? AND Wallet = ?"));
        q.addBindValue(it.value());
        // Taking the part after the last slash keeps the split right even for a user id that
        // contains slashes, as the wallet names have none.
        q.addBindValue(it.key().section(QLatin1Char('/'), -1));
        if (!q.exec() || !q.next())
            return fail(q.lastError().text());
        if (q.value(0).toLongLong() < 0)
            return fail(QStringLiteral("insufficient balance"));
    }
    if (!db.commit())
        return fail(db.lastError().text());
    return true;
}

bool WalletStore::credit(const QString &userId, Wallet wallet, qint64 amount, const QString &kind,
                         const QString &reference, QString *error)
{
    if (amount <= 0) {
        setError(error, QStringLiteral("a credit must be positive"));
        return false;
    }
    return post({Entry{userId, wallet, amount, kind, reference}}, error);
}

qint64 WalletStore::creditedOfKind(const QString &userId, const QString &kind) const
{
    QSqlQuery q(m_database.db());
    // The sign condition leaves out debits of the same kind. A failed query reads as 0, just like
    // a user without such credits.
    q.prepare(QStringLiteral("SELECT COALESCE(SUM(Amount), 0) FROM ledger WHERE UserId = ? AND Kind = ? AND Amount > 0"));
    q.addBindValue(userId);
    q.addBindValue(kind);
    if (!q.exec() || !q.next())
        return 0;
    return q.value(0).toLongLong();
}

// Counts ledger rows, not changes: a spend that spendRows split over two wallets counts twice.
int WalletStore::countOfKind(const QString &userId, const QString &kind) const
{
    QSqlQuery q(m_database.db());
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM ledger WHERE UserId = ? AND Kind = ?"));
    q.addBindValue(userId);
    q.addBindValue(kind);
    if (!q.exec() || !q.next())
        return 0;
    return q.value(0).toInt();
}

} // namespace ludo::server
