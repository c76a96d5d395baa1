/*
 * Turns the tables' charges and prizes into wallet rows. A charge has two steps: spendRows works
 * out the rows for each user, and post writes them together, so one player who is short stops the
 * charge for the whole table. Even/odd charges and settlements push new balances; chargeEntries
 * leaves that to its caller.
 */
#include "referee/WalletBank.h"

#include "platform/Log.h"
#include "store/WalletStore.h"

namespace ludo::server {

namespace {

// The rows that take amount out of the user's wallets in their order; false when they hold less.
bool debitRows(WalletStore &wallet, const QString &userId, qint64 amount, const QString &kind, const QString &handId,
               QList<WalletStore::Entry> &rows)
{
    const std::optional<QList<WalletStore::Entry>> spent = wallet.spendRows(userId, amount, kind, handId);
    if (!spent)
        return false;
    // Rows are added only on success; a user who is short leaves the list as it was.
    rows << *spent;
    return true;
}

} // namespace

WalletBank::WalletBank(WalletStore &wallet, BalancePush push) : m_wallet(wallet), m_push(std::move(push)) {}

// An empty result means the store has no balance for the user, which differs from a balance of 0.
std::optional<qint64> WalletBank::balance(const QString &userId) const
{
    const auto b = m_wallet.balance(userId);
    return b ? std::optional<qint64>(b->total()) : std::nullopt;
}

// Goes through all users even after one is short, so shortOf names everyone who cannot pay. It
// must be non-null and empty on entry, since any name in it counts as a refusal. False with
// shortOf still empty means that posting failed.
bool WalletBank::chargeEntries(const QString &handId, const QList<QString> &userIds, qint64 amount, QList<QString> *shortOf)
{
    QList<WalletStore::Entry> rows;
    for (const QString &userId : userIds) {
        if (!debitRows(m_wallet, userId, amount, QStringLiteral("entry"), handId, rows))
            shortOf->append(userId);
    }
    if (!shortOf->isEmpty())
        return false;
    QString error;
    // An empty player list has no rows to post and counts as charged.
    if (!rows.isEmpty() && !m_wallet.post(rows, &error)) {
        LUDO_LOG(QStringLiteral("tables::%1::entries not charged: %2").arg(handId, error));
        return false;
    }
    return true;
}

bool WalletBank::chargeEvenOdd(const QString &handId, const QString &userId, qint64 amount)
{
    QList<WalletStore::Entry> rows;
    if (!debitRows(m_wallet, userId, amount, QStringLiteral("evenodd"), handId, rows))
        return false;
    QString error;
    if (!m_wallet.post(rows, &error)) {
        LUDO_LOG(QStringLiteral("tables::%1::even/odd not charged: %2").arg(handId, error));
        return false;
    }
    if (m_push)
        m_push(userId);
    return true;
}

// Without a winner or a prize nothing is credited, yet the players still get their balances. A
// failed credit is logged and not reported to the caller.
void WalletBank::settle(const QString &handId, const QString &winnerId, qint64 prize, const QList<QString> &players)
{
    if (!winnerId.isEmpty() && prize > 0) {
        QString error;
        if (!m_wallet.credit(winnerId, WalletStore::Wallet::Win, prize, QStringLiteral("winning"), handId, &error))
            LUDO_LOG(QStringLiteral("tables::%1::prize not paid: %2").arg(handId, error));
    }
    if (m_push) {
        for (const QString &userId : players)
            m_push(userId);
    }
}

} // namespace ludo::server
