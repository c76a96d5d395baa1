#pragma once

#include "records/WalletRecords.h"
#include "rpc/BackendSettings.h"

#include "records/UserProfileModel.h"

#include <QJsonObject>

#include <optional>

namespace ludo::server {

class OperatorStore;
class ProfileStore;
class ResultStore;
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

    // With these, the profile's lobby layout is the user's own where the operator stored one, and
    // its statistics are counted from the results of finished games.
    void setLayouts(OperatorStore *layouts) { m_layouts = layouts; }
    void setResults(ResultStore *results) { m_results = results; }
    const LobbyGames &defaultLobbyGames() const { return m_lobby; }
    LobbyGames lobbyGamesOf(const QString &userId) const;

    // A layout from the operator's JSON object: the keys given (each a LobbyGames key in its exact
    // spelling, positions as whole numbers from 0 to 99, the rest true or false) over base. nullopt
    // and *problem, naming the key, for anything else.
    static std::optional<LobbyGames> lobbyGamesFrom(const QJsonObject &given, const LobbyGames &base, QString *problem);

private:
    ProfileStore &m_profiles;
    WalletStore &m_wallet;
    LobbyGames m_lobby;
    WalletSettings m_payout;
    OperatorStore *m_layouts = nullptr;
    ResultStore *m_results = nullptr;
};

} // namespace ludo::server
