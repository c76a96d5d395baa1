#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace ludo::server {

class Database;
class WalletStore;

// The entries of tournaments: one row per paid entry, its fee on the ledger under the entry's
// reference in the same transaction, and its score once the game is over. An entry is open until
// its game ends (done) or it is given back (refunded); only done entries count on the board.
class TournamentStore
{
public:
    struct Entry
    {
        qint64 id = 0;
        QString reference; // the ledger rows of its fee carry this
    };
    struct Leader
    {
        QString userId;
        QString name;
        QString picUrl;
        int score = 0;
    };
    struct Limits
    {
        qint64 feePaise = 0;
        int entriesPerUser = 1; // entries a user may buy, refunded ones not counted
        int totalEntries = 0;   // of everyone together
    };
    static constexpr const char *FeeKind = "tournament_entry";
    static constexpr const char *RefundKind = "tournament_refund";

    TournamentStore(Database &database, WalletStore &wallet) : m_database(database), m_wallet(wallet) {}

    // Checks the limits and debits the fee in one transaction with the entry's row; nullopt and
    // *error (a text for the player) when an entry is not to be had or the balance is short.
    std::optional<Entry> enter(const QString &tournamentId, const QString &userId, const Limits &limits,
                               QString *error = nullptr);
    // Gives an open entry's fee back to the wallets it came from and closes it; false when the
    // entry is not open (played, or refunded already).
    bool refund(qint64 entryId, QString *error = nullptr);
    // Stores an open entry's score and closes it; false when it is closed already.
    bool finish(qint64 entryId, int score);

    // Entries still open: bought, not yet played to the end nor refunded.
    QList<qint64> openEntries() const;
    int entriesOf(const QString &tournamentId, const QString &userId) const; // refunded ones not counted
    int entriesOfAll(const QString &tournamentId) const;
    std::optional<int> scoreOf(qint64 entryId) const; // done entries only
    // The best score of a done entry, the earlier of equal ones.
    std::optional<Leader> leader(const QString &tournamentId) const;

private:
    Database &m_database;
    WalletStore &m_wallet;
};

} // namespace ludo::server
