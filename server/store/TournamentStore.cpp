/*
 * Records tournament entries as rows of tournament_entries and moves their fees through the wallet
 * ledger. An entry starts as 'open' in enter and leaves that state once, to 'done' through finish
 * or to 'refunded' through refund. The entry's reference ties its row to the fee's ledger rows,
 * which is how refund finds what was paid. Both enter and refund hand their table change to
 * WalletStore::post as a callback, so that the money and the entry's state change together. The
 * remaining methods read counts, scores and the leader from the same table.
 */
#include "store/TournamentStore.h"

#include "store/Database.h"
#include "store/WalletStore.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace ludo::server {

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Binds values to the placeholders in list order and returns the first column of the first row. A
// failed query gives -1, which entriesOf and entriesOfAll turn into 0.
int countOf(QSqlDatabase db, const QString &sql, const QStringList &values)
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QString &v : values)
        q.addBindValue(v);
    if (!q.exec() || !q.next())
        return -1;
    return q.value(0).toInt();
}

// Refunded entries are left out, so a refund frees the place, while finished ones still count: a
// user with one 'done' and one 'refunded' entry has a count of 1.
const char *const CountOfUser =
    "SELECT COUNT(*) FROM tournament_entries WHERE TId = ? AND UserId = ? AND State <> 'refunded'";
const char *const CountOfAll = "SELECT COUNT(*) FROM tournament_entries WHERE TId = ? AND State <> 'refunded'";

} // namespace

std::optional<TournamentStore::Entry> TournamentStore::enter(const QString &tournamentId, const QString &userId,
                                                             const Limits &limits, QString *error)
{
    if (tournamentId.isEmpty() || userId.isEmpty() || limits.feePaise < 0) {
        setError(error, QStringLiteral("No such tournament"));
        return std::nullopt;
    }
    Entry entry;
    // The UUID gives each entry its own reference even when one user enters the same tournament
    // twice, so a refund picks up the fee rows of that entry alone.
    entry.reference = QStringLiteral("tournament:%1:%2").arg(tournamentId, QUuid::createUuid().toString(QUuid::WithoutBraces));
    QList<WalletStore::Entry> rows;
    // A free entry leaves rows empty but still goes through post, because the limit checks and the
    // insert live in its callback.
    if (limits.feePaise > 0) {
        const auto spent = m_wallet.spendRows(userId, limits.feePaise, QLatin1String(FeeKind), entry.reference);
        if (!spent) {
            setError(error, QStringLiteral("Not enough balance"));
            return std::nullopt;
        }
        rows = *spent;
    }
    // The limits are counted inside the transaction that takes the fee: nothing between the count
    // and the row can slip another entry in.
    const bool posted = m_wallet.post(rows, [&](QSqlDatabase &db, QString *why) {
        // Counted before the insert, hence >=: with entriesPerUser 2, counts of 0 and 1 pass and 2
        // is refused. A limit of 0 refuses even the first entry, unlike totalEntries below, where
        // 0 means no cap.
        if (countOf(db, QLatin1String(CountOfUser), {tournamentId, userId}) >= limits.entriesPerUser) {
            *why = QStringLiteral("No entries left");
            return false;
        }
        if (limits.totalEntries > 0 && countOf(db, QLatin1String(CountOfAll), {tournamentId}) >= limits.totalEntries) {
            *why = QStringLiteral("All entries are full");
            return false;
        }
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO tournament_entries (TId, UserId, Reference, State, CreatedAt)"
                                 " VALUES (?, ?, ?, 'open', ?)"));
        q.addBindValue(tournamentId);
        q.addBindValue(userId);
        q.addBindValue(entry.reference);
        q.addBindValue(QDateTime::currentSecsSinceEpoch());
        if (!q.exec()) {
            *why = q.lastError().text();
            return false;
        }
        // The id is known only after the insert; entry is captured by reference, so it reaches the
        // caller once post succeeds.
        entry.id = q.lastInsertId().toLongLong();
        return true;
    }, error);
    if (!posted) {
        // spendRows ran before post, so post can still refuse the fee with its own wording; this
        // gives callers the same text for both cases.
        if (error && error->contains(QLatin1String("insufficient balance")))
            *error = QStringLiteral("Not enough balance");
        return std::nullopt;
    }
    return entry;
}

// Reads the entry's fee rows, mirrors them with the sign turned, and posts them together with the
// change of state. An entry that is already done or refunded is refused.
bool TournamentStore::refund(qint64 entryId, QString *error)
{
    QSqlQuery find(m_database.db());
    find.prepare(QStringLiteral("SELECT Reference FROM tournament_entries WHERE Id = ? AND State = 'open'"));
    find.addBindValue(entryId);
    if (!find.exec() || !find.next()) {
        setError(error, QStringLiteral("the entry is not open"));
        return false;
    }
    const QString reference = find.value(0).toString();
    // Back into the very wallets the fee came out of.
    QSqlQuery paid(m_database.db());
    // The refund rows are posted under the same reference, so the filter on Kind is what keeps the
    // lookup to the fee itself.
    paid.prepare(QStringLiteral("SELECT UserId, Wallet, Amount FROM ledger WHERE Reference = ? AND Kind = ?"));
    paid.addBindValue(reference);
    paid.addBindValue(QLatin1String(FeeKind));
    if (!paid.exec()) {
        setError(error, paid.lastError().text());
        return false;
    }
    QList<WalletStore::Entry> rows;
    while (paid.next()) {
        const QString wallet = paid.value(1).toString();
        // Negating the amount reverses the fee row: -300 becomes a credit of 300. A fee split over
        // several wallets yields one row for each, and Deposit stands unless the name matches one
        // of the two below.
        WalletStore::Entry row{paid.value(0).toString(), WalletStore::Wallet::Deposit, -paid.value(2).toLongLong(),
                               QLatin1String(RefundKind), reference};
        if (wallet == WalletStore::walletName(WalletStore::Wallet::Win))
            row.wallet = WalletStore::Wallet::Win;
        else if (wallet == WalletStore::walletName(WalletStore::Wallet::Bonus))
            row.wallet = WalletStore::Wallet::Bonus;
        rows << row;
    }
    return m_wallet.post(rows, [entryId](QSqlDatabase &db, QString *why) {
        QSqlQuery q(db);
        // State is tested again here because the entry may have been finished or refunded since
        // the first lookup. No row changed means the callback returns false, so the same fee is
        // not credited twice.
        q.prepare(QStringLiteral("UPDATE tournament_entries SET State = 'refunded', FinishedAt = ?"
                                 " WHERE Id = ? AND State = 'open'"));
        q.addBindValue(QDateTime::currentSecsSinceEpoch());
        q.addBindValue(entryId);
        if (!q.exec() || q.numRowsAffected() != 1) {
            *why = QStringLiteral("the entry is not open");
            return false;
        }
        return true;
    }, error);
}

// Closes an open entry with its score, storing a negative score as 0. False means the query failed
// or the entry was not open, so a second call cannot overwrite the first score.
bool TournamentStore::finish(qint64 entryId, int score)
{
    QSqlQuery q(m_database.db());
    q.prepare(QStringLiteral("UPDATE tournament_entries SET State = 'done', Score = ?, FinishedAt = ?"
                             " WHERE Id = ? AND State = 'open'"));
    q.addBindValue(std::max(0, score));
    q.addBindValue(QDateTime::currentMSecsSinceEpoch());
    q.addBindValue(entryId);
    return q.exec() && q.numRowsAffected() == 1;
}

// Oldest id first. An empty list can also mean that the query failed.
QList<qint64> TournamentStore::openEntries() const
{
    QList<qint64> out;
    QSqlQuery q(m_database.db());
    if (!q.exec(QStringLiteral("SELECT Id FROM tournament_entries WHERE State = 'open' ORDER BY Id")))
        return out;
    while (q.next())
        out << q.value(0).toLongLong();
    return out;
}

int TournamentStore::entriesOf(const QString &tournamentId, const QString &userId) const
{
    return std::max(0, countOf(m_database.db(), QLatin1String(CountOfUser), {tournamentId, userId}));
}

int TournamentStore::entriesOfAll(const QString &tournamentId) const
{
    return std::max(0, countOf(m_database.db(), QLatin1String(CountOfAll), {tournamentId}));
}

// Empty for an entry that is open, refunded or unknown, and on a failed query, so a stored score
// of 0 stays distinct from no score.
std::optional<int> TournamentStore::scoreOf(qint64 entryId) const
{
    QSqlQuery q(m_database.db());
    q.prepare(QStringLiteral("SELECT Score FROM tournament_entries WHERE Id = ? AND State = 'done'"));
    q.addBindValue(entryId);
    if (!q.exec() || !q.next())
        return std::nullopt;
    return q.value(0).toInt();
}

std::optional<TournamentStore::Leader> TournamentStore::leader(const QString &tournamentId) const
{
    QSqlQuery q(m_database.db());
    // Ties on score go to the entry that finished first, then to the lower id: of two entries with
    // 40 points, the one with the smaller FinishedAt leads. The inner join passes over entries
    // whose user has no users row.
    q.prepare(QStringLiteral("SELECT e.UserId, u.Name, u.PPic, e.Score FROM tournament_entries e"
                             " JOIN users u ON u.UserId = e.UserId"
                             " WHERE e.TId = ? AND e.State = 'done'"
                             " ORDER BY e.Score DESC, e.FinishedAt ASC, e.Id ASC LIMIT 1"));
    q.addBindValue(tournamentId);
    if (!q.exec() || !q.next())
        return std::nullopt;
    return Leader{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toInt()};
}

} // namespace ludo::server
