/*
 * Builds the signed-in user's profile and coin balance and offers both as calls on the dispatcher.
 * The handlers hand the caller's user id to profile or balance, which join the stored user with
 * the wallet and return nullopt if either is missing. The lobby layout and the game statistics
 * come from optional stores when these are set, otherwise from the default layout and the user's
 * own counters.
 */
#include "rpc/AccountRpcs.h"

#include "records/RpcNames.h"
#include "rpc/RpcDispatcher.h"

#include "platform/json/Json.h"
#include "store/OperatorStore.h"
#include "store/ProfileStore.h"
#include "store/ResultStore.h"
#include "store/WalletStore.h"

#include <QMetaProperty>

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

// Takes the amount in paise, 100 to the rupee: 1000 gives 10 and 1050 gives 10.50.
QString AccountRpcs::moneyText(qint64 paise)
{
    if (paise % 100 == 0)
        return QString::number(paise / 100);
    return QString::number(double(paise) / 100.0, 'f', 2);
}

void AccountRpcs::registerWith(RpcDispatcher &dispatcher)
{
    // Scope::User rather than ActiveUser, so that a deactivated user still reaches this handler.
    // Both handlers capture this, so the object must outlive the dispatcher's use of them.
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

// The user's own layout replaces the default as a whole; the two are not merged here.
LobbyGames AccountRpcs::lobbyGamesOf(const QString &userId) const
{
    if (m_layouts) {
        if (const auto own = m_layouts->lobbyGames(userId))
            return *own;
    }
    return m_lobby;
}

// Works on a JSON copy of base, so base stays untouched and keys not given keep its values. The
// first bad key ends the work, and problem must point to a string.
std::optional<LobbyGames> AccountRpcs::lobbyGamesFrom(const QJsonObject &given, const LobbyGames &base, QString *problem)
{
    const QMetaObject &meta = LobbyGames::staticMetaObject;
    QJsonObject merged = json::toObject(base);
    for (auto it = given.constBegin(); it != given.constEnd(); ++it) {
        // indexOfProperty gives -1 for an unknown name, which is below propertyOffset; properties
        // inherited from a base gadget would fall below it too.
        const int index = meta.indexOfProperty(it.key().toUtf8().constData());
        if (index < meta.propertyOffset()) {
            *problem = QStringLiteral("LobbyGames has no key %1").arg(it.key().left(64));
            return std::nullopt;
        }
        if (meta.property(index).metaType().id() == QMetaType::Bool) {
            if (!it.value().isBool()) {
                *problem = QStringLiteral("%1 must be true or false").arg(it.key());
                return std::nullopt;
            }
        } else {
            // A value that is not a number becomes -1 and fails the range check. So 7 passes,
            // while 7.5, 100 and the text "7" are refused.
            const double n = it.value().toDouble(-1);
            if (!it.value().isDouble() || n < 0 || n > 99 || n != std::floor(n)) {
                *problem = QStringLiteral("%1 must be a whole number from 0 to 99").arg(it.key());
                return std::nullopt;
            }
        }
        merged.insert(it.key(), it.value());
    }
    return json::fromObject<LobbyGames>(merged);
}

std::optional<UserProfileModel> AccountRpcs::profile(const QString &userId) const
{
    const auto stored = m_profiles.profile(userId);
    const auto money = m_wallet.balance(userId);
    // Both stores must know the user, otherwise no half-filled record is built.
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
    // The statistics are counted from the finished games' results (the users' counter columns
    // stay for stores without them).
    GameStats stats{stored->GamesPlayed, stored->GamesWon, stored->TwoPWin, stored->FourPWin, stored->PvtTblWin};
    // Result counts replace all five counters together, so the two sources are not mixed.
    if (m_results)
        stats = m_results->statsOf(userId);
    p.GWon = QString::number(stats.won);
    // A whole percentage: 2 wins in 3 games give 66.67, rounded to 67. The test for zero games
    // avoids a division by zero, and 100.0 keeps the division from dropping fractions.
    p.WinR = stats.played > 0 ? QString::number(std::lround(100.0 * stats.won / stats.played)) : QStringLiteral("0");
    p.TwoPWin = QString::number(stats.twoPlayerWins);
    p.FourPWin = QString::number(stats.fourPlayerWins);
    p.PvtTblWin = QString::number(stats.privateWins);
    p.IsKYC = stored->IsKYC;
    p.userType = UserProfileModel::UserType::Registered;
    p.RefferCode = stored->RefferCode;
    p.IsActive = stored->IsActive;
    p.IsClaimedBonus = stored->IsClaimedBonus;
    p.LobbyGames = lobbyGamesOf(userId);
    // The stored number whether proved or not; whether it was travels on its own.
    p.IsMobileVerified = stored->MobileVerified;
    return p;
}

// Uses the same lookup rule as profile. The amounts are the user's own, while limits, charges and
// Tds values come from m_payout and are the same for each user.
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
    // The same setting as Tds above, sent under both names.
    b.TdsPercent = m_payout.TdsPercent;
    return b;
}

} // namespace ludo::server
