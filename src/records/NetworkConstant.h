#pragma once

#include <QLatin1StringView>

// The wire names of the hub: request keys, hub methods and client methods. Both ends use these, so a
// name is spelled once.
namespace ludo::NetworkConstant {

// Keys of the join, rejoin, switch and leave requests (a map of text to text).
inline constexpr QLatin1StringView Lobby{"lobby"};
inline constexpr QLatin1StringView Method{"Method"};
inline constexpr QLatin1StringView RoomName{"roomName"};
inline constexpr QLatin1StringView RoomOption{"roomOptions"};
inline constexpr QLatin1StringView PluginName{"Plugin"};
inline constexpr QLatin1StringView IsPublicRoom{"IsPublicRoom"};
inline constexpr QLatin1StringView RoomId{"RoomId"};
inline constexpr QLatin1StringView LobbyId{"LobbyId"};
inline constexpr QLatin1StringView PlayerInfo{"PlayerInfo"};
// Form field of the encrypted REST calls.
inline constexpr QLatin1StringView Data{"Data"};

// Hub methods (client to server).
inline constexpr QLatin1StringView OnRequestEvent{"OnRequestEvent"};
inline constexpr QLatin1StringView OnRequestGlobalEvent{"OnGlobalEvent"};
inline constexpr QLatin1StringView ConnectUser{"ConnectUser"};
inline constexpr QLatin1StringView JoinRoom{"JoinRoom"};
inline constexpr QLatin1StringView RejoinRoom{"ReJoinRoom"};
inline constexpr QLatin1StringView LeaveRoom{"LeaveRoom"};
inline constexpr QLatin1StringView PublicBroadcast{"PublicBroadcast"};

// Client methods (server to client).
inline constexpr QLatin1StringView EventResponse{"EventResponse"};
inline constexpr QLatin1StringView GlobalEventResponse{"GlobalEventResponse"};
inline constexpr QLatin1StringView OnPublicBroadcast{"OnPublicBroadcast"};
inline constexpr QLatin1StringView OnConnectUser{"OnConnectUser"};
inline constexpr QLatin1StringView OnConnectUserFailed{"OnConnectUserFailed"};
inline constexpr QLatin1StringView OnRoomJoined{"OnRoomJoined"};
inline constexpr QLatin1StringView OnRoomJoinFailed{"OnRoomJoinFailed"};
inline constexpr QLatin1StringView OnSwitchRoom{"OnSwitchRoom"};
inline constexpr QLatin1StringView OnLeaveRoom{"OnLeaveRoom"};

// The hub's name as the server declares it.
inline constexpr QLatin1StringView HubName{"Event"};

// The hub's error result for a payload it cannot decrypt: the caller holds other keys.
inline constexpr QLatin1StringView ERROR_PAYLOAD_NOT_DECRYPTED{"The payload could not be decrypted."};

inline constexpr QLatin1StringView ERROR_SERVER_ADDRESS_NOT_FOUND{"Invalid server address!"};

} // namespace ludo::NetworkConstant
