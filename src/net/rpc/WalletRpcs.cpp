// The wallet's RPCs: balance, shop and UPI payment, withdrawal, the welcome bonus and gifts.
#include "net/rpc/RpcController.h"

#include "net/rpc/RpcShared.h"
#include "platform/json/Json.h"
#include "services/preferences/Constant.h"
#include "services/preferences/PreferenceManager.h"

namespace ludo::net {

using rpc::read;
using rpc::storedProfile;

// --- requests ---

void RpcController::GetShopPlan(const StringMap &data, Answer<ShopDataModel> OnResponse)
{
    // The callback goes along with the request; send() is given the RPC name, under which an
    // answer handler can find it again, as onUserCoinBalance() does.
    send(RPC::GET_SHOP_PLAN_NEW, mapData(data), std::move(OnResponse));
}

void RpcController::GetUPITransactionID(const StringMap &data, Answer<UPITransInfo> OnResponse)
{
    send(RPC::UPI_TRANS_INFO, mapData(data), std::move(OnResponse));
}

// Takes no action from the caller. The outcome shows through onClaimWelcomeBonus(): new coins and
// a signal, or a toast with the server's refusal.
void RpcController::ClaimWelcomeBonus()
{
    send(RPC::CLAIM_WELCOME_BONUS, userData());
}

void RpcController::GetUserCoinBalance(Answer<UserCoinBalanceResModel> OnResponse)
{
    // Marks the next balance answer as asked for, so that onUserCoinBalance() does not take it for
    // a server push. It is set before sending, and also when OnResponse is empty.
    m_isCalled = true;
    send(RPC::GET_USER_COIN_BALANCE, userData(), std::move(OnResponse));
}

void RpcController::GetWithdrawOtp(Answer<OtpResModel> OnResponse)
{
    send(RPC::GET_WITHDRAW_OTP, QJsonObject{{Constant::USER_ID, storedProfile().UserId}},
         std::move(OnResponse));
}

void RpcController::WithdrawAmount(WithdrawAmountReqModel request)
{
    // The request is taken by value so that its guid can be replaced here; whatever the caller put
    // there is overwritten by the stored one.
    request.Guid = storedProfile().Guid;
    send(RPC::WITHDRAW_AMOUNT, json::toObject(request));
}

void RpcController::GetGiftList(const StringMap &data)
{
    send(RPC::GIFT_LIST, mapData(data));
}

void RpcController::WithdrawGift(const StringMap &data)
{
    send(RPC::WITHDRAWAL_REQUEST, mapData(data));
}

void RpcController::GetWithdrawHistory(Answer<QList<WithdrawHistoryModel>> OnResponse)
{
    send(RPC::WITHDRAW_HISTORY, QJsonObject{{Constant::USER_ID, storedProfile().UserId}},
         std::move(OnResponse));
}

void RpcController::CancelWithdraw(const WithdrawHistoryModel &entry, Answer<WithdrawHistoryModel> OnResponse)
{
    // The numeric id travels as text: entry 17 is sent as "17".
    const QJsonObject data{{Constant::USER_ID, storedProfile().UserId},
                           {Constant::ID, QString::number(entry.Id)}};
    send(RPC::CANCEL_WITHDRAW, data, std::move(OnResponse));
}

// --- answers ---

void RpcController::onWithdrawAmount(const QString &, const BaseDataModel &r)
{
    if (!r.Status) {
        toast(r.Message);
        return;
    }
    const std::optional<WithdrawAmountResModel> result = read<WithdrawAmountResModel>(r);
    // read() has already logged Data it could not use, and the stored coins stay as they are.
    // Absent Data does not end here: it reads as a default record.
    if (!result)
        return;
    // Stored before the signals, so that a slot reading the balance gets the new one.
    storeCoins(result->Coins);
    Q_EMIT EventWithdrawAmount();
    Q_EMIT EventWithdrawRequestResponse(result->Coins);
}

// Emits the same EventWithdrawAmount as a withdrawal, without EventWithdrawRequestResponse; a slot
// on the first must expect both causes.
void RpcController::onClaimWelcomeBonus(const QString &, const BaseDataModel &r)
{
    if (!r.Status) {
        toast(r.Message);
        return;
    }
    const std::optional<ClaimBonusModel> bonus = read<ClaimBonusModel>(r);
    if (!bonus)
        return;
    storeCoins(bonus->Coins);
    Q_EMIT EventWithdrawAmount();
}

void RpcController::onGiftList(const QString &, const BaseDataModel &r)
{
    if (!r.Status) {
        toast(r.Message);
        return;
    }
    // Kept as text and not parsed here. A refusal returns earlier and leaves the stored list
    // alone.
    PreferenceManager::SetGiftList(ResponseData::text(r.Data));
}

void RpcController::onUpiTransInfo(const QString &rpcName, const BaseDataModel &r)
{
    if (!r.Status) {
        // The payment panel waits for an answer either way.
        reply(rpcName, UPITransInfo{});
        toast(r.Message);
        return;
    }
    if (const std::optional<UPITransInfo> info = read<UPITransInfo>(r))
        reply(rpcName, *info);
}

// The server's message is shown on refusal and on success, there after the coins are stored and
// the event is out. A success with unreadable Data ends without it.
void RpcController::onWithdrawalRequest(const QString &, const BaseDataModel &r)
{
    if (r.Status) {
        const std::optional<UserCoinBalanceResModel> balance = read<UserCoinBalanceResModel>(r);
        if (!balance)
            return;
        storeCoins(balance->Coins);
        Q_EMIT EventDelegateClaimGiftRes(*balance);
    }
    toast(r.Message);
}

void RpcController::onUserCoinBalance(const QString &rpcName, const BaseDataModel &r)
{
    if (!r.Status) {
        toast(r.Message);
        return;
    }
    const std::optional<UserCoinBalanceResModel> balance = read<UserCoinBalanceResModel>(r);
    if (!balance)
        return;
    storeCoins(balance->Coins);
    if (m_isCalled) {
        // Reset before the callback runs: a callback that asks for the balance again sets the mark
        // anew, and a later reset would wipe it.
        m_isCalled = false;
        // A caller that passed no action only wanted the stored balance.
        if (const Answer<UserCoinBalanceResModel> callback =
                m_pending.get<Answer<UserCoinBalanceResModel>>(rpcName))
            callback(*balance);
        return;
    }
    // Pushed by the server, for example after a purchase.
    Q_EMIT EventUpdateCoinAfterPurchase();
}

} // namespace ludo::net
