#pragma once

#include "hub/http/HttpMessage.h"
#include "hub/http/WebSocketChannel.h"

#include <functional>
#include <memory>

namespace ludo::server::http {

// What the I/O side of one request offers its responder; implemented by the server's sessions.
class HttpExchange
{
public:
    virtual ~HttpExchange() = default;
    // Any thread; the first answer wins.
    virtual void respond(HttpResponse response) = 0;
    // Any thread, for a WebSocket handshake: completes it and hands over the socket.
    virtual std::shared_ptr<WebSocketChannel> upgrade() = 0;

    // Main thread only: set by the responder, run when the peer goes away before the answer.
    std::function<void()> peerGone;
    bool answered = false; // main thread only
};

// The answer to one request, written now or later (a long poll is held until there is something to
// say). Main thread. Move-only; a responder that goes without answering answers 500, so that no
// client waits for nothing.
class HttpResponder
{
public:
    HttpResponder() = default;
    explicit HttpResponder(std::shared_ptr<HttpExchange> exchange) : m_exchange(std::move(exchange)) {}
    HttpResponder(HttpResponder &&) = default;
    HttpResponder &operator=(HttpResponder &&other) noexcept
    {
        if (this != &other) {
            abandon();
            m_exchange = std::move(other.m_exchange);
        }
        return *this;
    }
    HttpResponder(const HttpResponder &) = delete;
    HttpResponder &operator=(const HttpResponder &) = delete;
    ~HttpResponder() { abandon(); }

    bool isOpen() const { return m_exchange && !m_exchange->answered; }

    void write(int status, const QByteArray &body, const HeaderList &headers = {})
    {
        if (!isOpen())
            return;
        m_exchange->answered = true;
        m_exchange->peerGone = nullptr;
        m_exchange->respond({status, body, headers});
        m_exchange.reset();
    }

    // Runs on the main thread if the client leaves before the answer.
    void onPeerGone(std::function<void()> fn)
    {
        if (m_exchange)
            m_exchange->peerGone = std::move(fn);
    }

    // For a request with webSocketUpgrade set: completes the handshake.
    std::shared_ptr<WebSocketChannel> acceptWebSocket()
    {
        if (!isOpen())
            return nullptr;
        m_exchange->answered = true;
        m_exchange->peerGone = nullptr;
        auto channel = m_exchange->upgrade();
        m_exchange.reset();
        return channel;
    }

private:
    void abandon()
    {
        if (isOpen())
            write(500, QByteArrayLiteral("The server did not answer this request."),
                  {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("text/plain; charset=UTF-8")}});
        m_exchange.reset();
    }

    std::shared_ptr<HttpExchange> m_exchange;
};

} // namespace ludo::server::http
