/*
 * Picks which transports to try and creates them. order() gives the sequence of kinds, and
 * create() builds one new object per call.
 */
#include "net/signalr/TransportFactory.h"

#include "net/signalr/LongPollingTransport.h"
#include "net/signalr/WebSocketTransport.h"

namespace ludo::signalr {

QList<TransportKind> TransportFactory::order(bool tryWebSockets)
{
    if (tryWebSockets)
        return {TransportKind::WebSockets, TransportKind::LongPolling};
    return {TransportKind::LongPolling};
}

Transport *DefaultTransportFactory::create(TransportKind kind, QObject *parent)
{
    switch (kind) {
    case TransportKind::WebSockets: return new WebSocketTransport(parent);
    case TransportKind::LongPolling: return new LongPollingTransport(m_http, m_scheduler, parent);
    }
    // Reached only when kind holds a value outside the two cases.
    return nullptr;
}

} // namespace ludo::signalr
