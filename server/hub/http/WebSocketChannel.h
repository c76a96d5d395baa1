#pragma once

#include <QByteArray>

#include <functional>

namespace ludo::server::http {

// An accepted WebSocket as the main thread sees it. send() and close() may be called from any
// thread; the callbacks run on the main thread, and only until the main thread clears them.
class WebSocketChannel
{
public:
    virtual ~WebSocketChannel() = default;

    // Queues one text message. false when the socket is closed, or when the message would take its
    // outbound queue over its bounds: the consumer is too slow and its socket is dropped then.
    virtual bool send(const QByteArray &text) = 0;
    // A closing handshake with that code and reason, after what is already queued.
    virtual void close(quint16 code, const QByteArray &reason) = 0;

    std::function<void(const QByteArray &)> onMessage; // text messages only
    std::function<void()> onClosed;                    // once, whoever closed it
};

} // namespace ludo::server::http
