#include "rpc/AccountRpcs.h"

#include "records/RpcNames.h"
#include "rpc/RpcDispatcher.h"

#include "store/ProfileStore.h"
#include "store/WalletStore.h"

#include <cmath>

namespace ludo::server {

namespace {

// Ledger kinds the records sum up.
const QString DepositKind = QStringLiteral("deposit");
const QString WinningKind = QStringLiteral("winning");

} // namespace

AccountRpcs::AccountRpcs(ProfileStore &profiles, WalletStore &wallet, LobbyGames lobby, WalletSettings payout)
    : m_profiles(profiles), m_wallet(wallet), m_lobby(lobby), m_payout(std::move(payout))
{
}

QString AccountRpcs::moneyText(qint64 paise)
{
    if (paise % 100 == 0)
        return QString::number(paise / 100);
    return QString::number(double(paise) / 100.0, 'f', 2);
}

void AccountRpcs::registerWith(RpcDispatcher &dispatcher)
{
    dispatcher.add(RPC::GET_PROFILE, RpcDispatcher::Scope::User, [this](const RpcCall &call) {
        const auto p = profile(call.userId);
        if (!p)
            return RpcReply::fail(QStringLiteral("Unknown user"));
        // A closed account is still answered with its record: the client ends the session on it.
        return RpcReply::record(*p, p->IsActive ? QString() : QStringLiteral("Your account has been deactivated. Please contact support."));
    });
    dispatcher.add(RPC::GET_USER_COIN_BALANCE, RpcDispatcher::Scope::ActiveUser, [this](const RpcCall &call) {
        const auto b = balance(call.userId);
        return b ? RpcReply::record(*b) : RpcReply::fail(QStringLiteral("Unknown user"));
    });
}

std::optional<UserProfileModel> AccountRpcs::profile(const QString &userId) const
{
    const auto stored = m_profiles.profile(userId);
    const auto money = m_wallet.balance(userId);
    if (!stored || !money)
        return std::nullopt;
    UserProfileModel p;
    p.Guid = stored->Guid;
    p.LoginId = stored->LoginId;
    // The PIN is never sent back: whoever needs to prove it types it.
    p.PPic = stored->PPic;
    p.UName = stored->UName;
    p.UserId = stored->UserId;
    p.Name = stored->Name;
    p.MobNo = stored->MobNo;
    p.Email = stored->Email;
    p.ReferredBy = stored->ReferredBy;
    p.IsProfileLock = stored->IsProfileLock;
    p.CountryId = stored->CountryId;
    p.StateId = stored->StateId;
    p.Earnings = moneyText(m_wallet.creditedOfKind(userId, WinningKind));
    p.Coins = WalletStore::rupees(money->total());
    p.GWon = QString::number(stored->GamesWon);
    p.WinR = stored->GamesPlayed > 0
                 ? QString::number(std::lround(100.0 * stored->GamesWon / stored->GamesPlayed))
                 : QStringLiteral("0");
    p.TwoPWin = QString::number(stored->TwoPWin);
    p.FourPWin = QString::number(stored->FourPWin);
    p.PvtTblWin = QString::number(stored->PvtTblWin);
    p.IsKYC = stored->IsKYC;
    p.userType = UserProfileModel::UserType::Registered;
    p.RefferCode = stored->RefferCode;
    p.IsActive = stored->IsActive;
    p.IsClaimedBonus = stored->IsClaimedBonus;
    p.LobbyGames = m_lobby;
    // The stored number whether proved or not; whether it was travels on its own.
    p.IsMobileVerified = stored->MobileVerified;
    return p;
}

std::optional<UserCoinBalanceResModel> AccountRpcs::balance(const QString &userId) const
{
    const auto stored = m_profiles.profile(userId);
    const auto money = m_wallet.balance(userId);
    if (!stored || !money)
        return std::nullopt;
    UserCoinBalanceResModel b;
    b.UserId = userId;
    b.Coins = WalletStore::rupees(money->total());
    b.DepositeCoin = WalletStore::rupees(money->deposit);
    b.WinCoin = WalletStore::rupees(money->win);
    b.BonusCoin = WalletStore::rupees(money->bonus);
    b.MaxWithdraw = m_payout.MaxWithdraw;
    b.MinWithdraw = m_payout.MinWithdraw;
    b.Tds = m_payout.TdsPercent;
    b.WithdrawChargeBank = m_payout.WithdrawChargeBank;
    b.IsBankFixed = m_payout.IsBankFixed;
    b.WithdrawChargeUpi = m_payout.WithdrawChargeUpi;
    b.IsUpiFixed = m_payout.IsUpiFixed;
    b.IsMobileVerified = stored->MobileVerified;
    b.PaymentCount = m_wallet.countOfKind(userId, DepositKind);
    b.CoinsPurchased = WalletStore::rupees(m_wallet.creditedOfKind(userId, DepositKind));
    b.TdsFreeAmt = m_payout.TdsFreeAmt;
    b.TdsQueryUrl = m_payout.TdsQueryUrl;
    b.TdsPercent = m_payout.TdsPercent;
    return b;
}

} // namespace ludo::server
