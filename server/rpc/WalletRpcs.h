#pragma once

#include "records/ContactModel.h"
#include "records/GiftModel.h"

#include <QList>
#include <QString>

#include <functional>

namespace ludo::server {

class AccountRpcs;
class EventHub;
class RpcDispatcher;
struct RpcReply;
struct RpcCall;
class SignInStore;

// The wallet's small calls: the gift catalogue and the welcome bonus. The bonus is credited only
// to the proven user, only while the contact record offers it and only for a verified number,
// once per user, number and device, as one ledger row in the transaction that marks it claimed.
class WalletRpcs
{
public:
    using Clock = std::function<qint64()>; // milliseconds since the epoch

    struct Options
    {
        ContactModel contact;        // IsBonusLive and BonusAmt
        QList<GiftModel> gifts;      // addresses already resolved against the server's own
        std::function<void(const QString &userId)> balanceChanged; // after a credit's commit
    };

    WalletRpcs(SignInStore &store, AccountRpcs &accounts, EventHub *hub, Options options, Clock clock);

    void registerWith(RpcDispatcher &dispatcher);

    RpcReply claimWelcomeBonus(const RpcCall &call);

    static inline const QString VerifyFirst = QStringLiteral("Please verify your mobile no. to claim the welcome bonus.");
    static inline const QString NotOffered = QStringLiteral("The welcome bonus is not available right now.");
    static inline const QString AlreadyClaimed = QStringLiteral("You have already claimed the welcome bonus!");
    static inline const QString HadElsewhere =
        QStringLiteral("The welcome bonus was already given to this mobile no. or device.");
    static inline const QString ClaimFailed = QStringLiteral("The welcome bonus could not be credited. Please try again.");
    static inline const QString Claimed = QStringLiteral("Welcome bonus credited!");

private:
    SignInStore &m_store;
    AccountRpcs &m_accounts;
    EventHub *m_hub;
    Options m_options;
    Clock m_clock;
};

} // namespace ludo::server
