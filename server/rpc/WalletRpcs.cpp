/*
 * Serves the gift list straight from the options and passes a bonus claim to the sign-in store,
 * which decides it. The handlers given to the dispatcher capture this object, so it must live as
 * long as they can be called.
 */
#include "rpc/WalletRpcs.h"

#include "rpc/AccountRpcs.h"
#include "rpc/RpcDispatcher.h"

#include "hub/EventHub.h"
#include "platform/Log.h"
#include "records/RpcNames.h"
#include "records/WalletRecords.h"
#include "store/SignInStore.h"
#include "store/WalletStore.h"

#include <QJsonArray>

namespace ludo::server {

WalletRpcs::WalletRpcs(SignInStore &store, AccountRpcs &accounts, EventHub *hub, Options options, Clock clock)
    : m_store(store), m_accounts(accounts), m_hub(hub), m_options(std::move(options)), m_clock(std::move(clock))
{
}

void WalletRpcs::registerWith(RpcDispatcher &dispatcher)
{
    dispatcher.add(RPC::GIFT_LIST, RpcDispatcher::Scope::User, [this](const RpcCall &) {
        QJsonArray list;
        for (const GiftModel &gift : m_options.gifts)
            list << json::toObject(gift);
        return RpcReply::ok(list);
    });
    dispatcher.add(RPC::CLAIM_WELCOME_BONUS, RpcDispatcher::Scope::ActiveUser,
                   [this](const RpcCall &call) { return claimWelcomeBonus(call); });
}

RpcReply WalletRpcs::claimWelcomeBonus(const RpcCall &call)
{
    // An offer that is switched off and an amount that does not convert to paise both leave this
    // empty, and the caller gets the same NotOffered answer.
    const auto amount = m_options.contact.IsBonusLive ? WalletStore::paiseFromRupees(m_options.contact.BonusAmt) : std::nullopt;
    if (!amount)
        return RpcReply::fail(NotOffered);
    // The once-per-device rule counts the device the connection proved its user on, where known.
    const QString deviceId = m_hub ? m_hub->deviceOf(call.connectionId) : QString();
    QString why;
    // Of these cases only Credited leaves the switch; the others return, so the callback and the
    // success reply below are not reached after a refusal.
    switch (m_store.claimWelcomeBonus(call.userId, deviceId, *amount, m_clock(), &why)) {
    case SignInStore::Claim::Credited: break;
    case SignInStore::Claim::AlreadyClaimed: return RpcReply::fail(AlreadyClaimed);
    case SignInStore::Claim::HadElsewhere: return RpcReply::fail(HadElsewhere);
    case SignInStore::Claim::NotVerified: return RpcReply::fail(VerifyFirst);
    case SignInStore::Claim::Failed:
        LUDO_LOG(QStringLiteral("wallet::welcome bonus not credited to %1: %2").arg(call.userId, why));
        return RpcReply::fail(ClaimFailed);
    }
    LUDO_LOG(QStringLiteral("wallet::welcome bonus of %1 paise credited to %2").arg(*amount).arg(call.userId));
    if (m_options.balanceChanged)
        m_options.balanceChanged(call.userId);
    // Read after the credit so that the reply shows the new total. If no balance can be read the
    // reply still says Claimed, with 0 coins, because the credit already stands.
    const auto balance = m_accounts.balance(call.userId);
    ClaimBonusModel answer;
    answer.Coins = balance ? balance->Coins : 0;
    return RpcReply::record(answer, Claimed);
}

} // namespace ludo::server
