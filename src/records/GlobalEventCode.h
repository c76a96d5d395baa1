#pragma once

#include <QObject>

// Codes of the server-wide events that travel through "OnGlobalEvent" / "GlobalEventResponse", sent
// as the decimal text of the envelope's Method.
namespace ludo::session {
Q_NAMESPACE

enum class GlobalEventCode : qint32 { PLAYER_SCREEN = 200, PLAYER_SCREEN_UPDATE = 2001 };
Q_ENUM_NS(GlobalEventCode)

} // namespace ludo::session

namespace ludo {
using session::GlobalEventCode;
}
