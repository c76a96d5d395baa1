#pragma once

#include <QObject>

// The classic hub protocol client. It knows nothing of the game: the layers above give it a URL and
// hub names, register client methods and invoke server methods.
namespace ludo::signalr {
Q_NAMESPACE

// Numbered as the layers above test them: only Connected and Closed are acted on there.
enum class ConnectionState {
    Initial = 0,
    Authenticating = 1,
    Negotiating = 2,
    Connecting = 3,
    Connected = 4,
    Reconnecting = 5,
    Closed = 6,
};
Q_ENUM_NS(ConnectionState)

enum class TransportKind {
    WebSockets,
    LongPolling,
};
Q_ENUM_NS(TransportKind)

} // namespace ludo::signalr
