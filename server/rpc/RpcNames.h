#pragma once

#include <QLatin1StringView>

// The RPC names this server answers or pushes, spelled as the client sends and expects them.
namespace ludo::server::RpcNames {

inline constexpr QLatin1StringView GetContactUsData{"getcontactusdata"};
inline constexpr QLatin1StringView GetOnlinePlayers{"getonlineplayers"};
inline constexpr QLatin1StringView CurrentGame{"currentgame"};
inline constexpr QLatin1StringView GetProfile{"getprofile"};
inline constexpr QLatin1StringView GetUserCoinBalance{"getusercoinbalanceguid"};
// Sent by the server without a request.
inline constexpr QLatin1StringView Logout{"n_logout"};
inline constexpr QLatin1StringView BannerList{"banner_list"};

} // namespace ludo::server::RpcNames
