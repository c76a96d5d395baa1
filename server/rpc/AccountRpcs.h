#pragma once

#include "records/WalletRecords.h"
#include "rpc/BackendSettings.h"

#include "records/UserProfileModel.h"

#include <optional>

namespace ludo::server {

class ProfileStore;
class RpcDispatcher;
class WalletStore;

// The signed-in user's own records: the profile and the coin balance, read from the store.
class AccountRpcs
{
public:
    AccountRpcs(ProfileStore &profiles, WalletStore &wallet, LobbyGames lobby, WalletSettings payout);

    void registerWith(RpcDispatcher &dispatcher);

    // nullopt for an unknown user.
    std::optional<UserProfileModel> profile(const QString &userId) const;
    std::optional<UserCoinBalanceResModel> balance(const QString &userId) const;

    // Money as display text: whole rupees without decimals, otherwise two.
    static QString moneyText(qint64 paise);

private:
    ProfileStore &m_profiles;
    WalletStore &m_wallet;
    LobbyGames m_lobby;
    WalletSettings m_payout;
};

} // namespace ludo::server
