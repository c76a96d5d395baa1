#pragma once

#include <QObject>

// The hub's vocabulary, shared by the client and the development backend. Numbers and member names
// are both on the wire (names in envelopes, numbers where a peer sends them), so neither may change.
namespace ludo::hub {
Q_NAMESPACE

// Which router of the receiving side gets an envelope.
enum class RequestType : qint32 { RPC = 0, EVENT = 1, API = 2, GLOBAL = 3 };
Q_ENUM_NS(RequestType)

// Join kinds, sent as the decimal text under "Method" of a join request.
enum class Methods : qint32 { JoinOrCreateRoom = 1, JoinRandomRoom = 2, JoinRoom = 3, ReJoinRoom = 4, SwitchRoom = 5 };
Q_ENUM_NS(Methods)

enum class GameJoinMode : qint32 { RandomJoin = 0, Join = 1, CreateAndJoin = 2 };
Q_ENUM_NS(GameJoinMode)

// The one hub; its member name is the hub name.
enum class Hubs : qint32 { Event = 0 };
Q_ENUM_NS(Hubs)

enum class InternetState : qint32 { Connect = 0, Disconnect = 1 };
Q_ENUM_NS(InternetState)

} // namespace ludo::hub

namespace ludo {
using hub::GameJoinMode;
using hub::Hubs;
using hub::InternetState;
using hub::Methods;
using hub::RequestType;
} // namespace ludo
