#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QSqlDatabase;

namespace ludo::server {

class Database;

// Money as a ledger: every change is a row, a balance is a sum, and the rows of one change are
// written in one transaction that is refused whole when it would take any wallet below zero.
// Amounts are whole paise (one rupee is 100), so sums stay exact.
class WalletStore
{
public:
    enum class Wallet { Deposit, Win, Bonus };

    struct Entry
    {
        QString userId;
        Wallet wallet = Wallet::Deposit;
        qint64 amount = 0; // paise; credits positive, debits negative, never 0
        QString kind;      // what the change is ("deposit", "entry", "winning", "bonus", ...)
        QString reference; // the game, payment or request it belongs to
    };

    struct Balance
    {
        qint64 deposit = 0;
        qint64 win = 0;
        qint64 bonus = 0;
        qint64 total() const { return deposit + win + bonus; }
        bool operator==(const Balance &) const = default;
    };

    // The largest amount one entry may move: far beyond any stake, far below overflow.
    static constexpr qint64 MaxEntryAmount = qint64(1'000'000'000) * 100;

    explicit WalletStore(Database &database);

    // nullopt for an unknown user or a store failure.
    std::optional<Balance> balance(const QString &userId) const;
    // Applies every entry or none; false and *error when an entry is malformed, a user is unknown,
    // a wallet would go below zero or the store fails.
    bool post(const QList<Entry> &entries, QString *error = nullptr);
    // The same, with more of the caller's own statements in the same transaction (run after the
    // rows are written, before the balances are checked); their false, with *error, undoes it
    // all. Here the entries may be none.
    using AlsoInside = std::function<bool(QSqlDatabase &db, QString *error)>;
    bool post(const QList<Entry> &entries, const AlsoInside &alsoInside, QString *error = nullptr);
    // The debits that take amount out of the user's wallets: the deposit wallet first, then the
    // winnings, then the bonus. nullopt when the user holds less (or is unknown).
    std::optional<QList<Entry>> spendRows(const QString &userId, qint64 amount, const QString &kind,
                                          const QString &reference) const;
    bool credit(const QString &userId, Wallet wallet, qint64 amount, const QString &kind,
                const QString &reference = {}, QString *error = nullptr);
    // Sum of the credits of one kind (for example all winnings), in paise.
    qint64 creditedOfKind(const QString &userId, const QString &kind) const;
    int countOfKind(const QString &userId, const QString &kind) const;

    // Rupees from the wire to paise: nullopt for a value that is not finite, not positive, finer
    // than a paisa or larger than MaxEntryAmount.
    static std::optional<qint64> paiseFromRupees(double rupees);
    static double rupees(qint64 paise) { return double(paise) / 100.0; }
    static QString walletName(Wallet wallet);

private:
    Database &m_database;
};

} // namespace ludo::server
