#pragma once

#include "referee/TableOutput.h"

#include <functional>

namespace ludo::server {

class WalletStore;

// The tables' money on the ledger: every change is a set of rows under the game's hand id,
// written in one transaction. Entries and even/odd chances come out of the deposit wallet first,
// then the winnings, then the bonus; a prize goes to the winnings. After a settlement each player
// is told the new balance, unasked.
class WalletBank final : public TableBank
{
public:
    using BalancePush = std::function<void(const QString &userId)>;

    WalletBank(WalletStore &wallet, BalancePush push);

    std::optional<qint64> balance(const QString &userId) const override;
    bool chargeEntries(const QString &handId, const QList<QString> &userIds, qint64 amount, QList<QString> *shortOf) override;
    bool chargeEvenOdd(const QString &handId, const QString &userId, qint64 amount) override;
    void settle(const QString &handId, const QString &winnerId, qint64 prize, const QList<QString> &players) override;

private:

    WalletStore &m_wallet;
    BalancePush m_push;
};

} // namespace ludo::server
