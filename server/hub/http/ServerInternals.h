#pragma once

// The Beast side of HttpServer, shared by its sessions; included by hub/http's own sources only.

#include "hub/http/HttpServer.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ludo::server::http {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
namespace websocket = boost::beast::websocket;
using tcp = asio::ip::tcp;

class WsSession;

// Sockets of one I/O thread that the main thread gave something to write. The thread is woken
// once for a batch (a wake-up is a system call on its epoll), not once per message.
class Outbox
{
public:
    explicit Outbox(asio::io_context &io) : m_io(io) {}
    // later: the caller flushes (at the end of the main thread's batch).
    void add(std::weak_ptr<WsSession> session, bool later);
    void flush();

private:
    void drain();

    asio::io_context &m_io;
    std::mutex m_mutex;
    std::vector<std::weak_ptr<WsSession>> m_pending;
    bool m_posted = false;
};

struct HttpServer::Shared
{
    Shared(const HttpRouter &r, const Limits &l) : router(r), limits(l) {}

    const HttpRouter &router;
    const Limits limits;
    MainQueue queue;
    std::vector<std::unique_ptr<asio::io_context>> contexts;
    std::vector<std::unique_ptr<Outbox>> outboxes; // one per context
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> guards;
    std::vector<std::thread> threads;
    std::unique_ptr<tcp::acceptor> acceptor;
    std::atomic<int> sockets{0};
    std::atomic<bool> stopped{false};
    std::atomic<unsigned> nextWebSocket{0};

    // Plain HTTP is served by the first thread, so that requests reach the main thread in the
    // order their bytes arrived (a client's concurrent sends of one connection stay in order);
    // WebSockets, the long-lived load, are spread over the others.
    int webSocketContext()
    {
        if (contexts.size() < 2)
            return 0;
        return 1 + int(nextWebSocket++ % unsigned(contexts.size() - 1));
    }

    void flushOutboxes()
    {
        for (auto &outbox : outboxes)
            outbox->flush();
    }

    // A diagnostic line from an I/O thread, written by the main thread (the log is not shared).
    void log(QString line);
};

// Counts an open client socket for as long as it lives, through the hand-over from HTTP to
// WebSocket.
class SocketSlot
{
public:
    explicit SocketSlot(std::shared_ptr<HttpServer::Shared> shared) : m_shared(std::move(shared))
    {
        ++m_shared->sockets;
    }
    SocketSlot(SocketSlot &&) = default;
    SocketSlot &operator=(SocketSlot &&) = default;
    ~SocketSlot()
    {
        if (m_shared)
            --m_shared->sockets;
    }
    HttpServer::Shared &shared() const { return *m_shared; }
    const std::shared_ptr<HttpServer::Shared> &pointer() const { return m_shared; }

private:
    std::shared_ptr<HttpServer::Shared> m_shared;
};

// Starts the HTTP exchange on a freshly accepted socket (on the first I/O thread).
void startHttpSession(tcp::socket socket, SocketSlot slot);

// A WebSocket in two steps: the main thread gets its end at once (and may queue messages on it),
// the I/O thread then takes over the socket of the accepted handshake request.
class WsChannel;
std::shared_ptr<WsChannel> newWebSocketChannel(asio::any_io_executor executor,
                                               std::shared_ptr<HttpServer::Shared> shared, int context);
std::shared_ptr<WebSocketChannel> mainEndOf(const std::shared_ptr<WsChannel> &channel);
void startWebSocket(beast::tcp_stream stream, bhttp::request<bhttp::string_body> request, SocketSlot slot,
                    std::shared_ptr<WsChannel> channel);

inline std::chrono::milliseconds millis(double seconds)
{
    return std::chrono::milliseconds(qint64(seconds * 1000));
}

} // namespace ludo::server::http
