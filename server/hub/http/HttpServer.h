#pragma once

#include "hub/http/HttpRouter.h"
#include "hub/http/MainQueue.h"

#include <QHostAddress>
#include <QString>

#include <atomic>
#include <memory>

namespace ludo::server::http {

// The backend's HTTP and WebSocket serving on Boost.Beast: a few I/O threads, each with its own
// epoll loop, own the sockets; the routes run on the main thread, which owns no socket and so
// wakes only for work. Requests are read within their limits before the main thread sees them:
// the request line and the headers against small limits (414, 431), the body against its route's
// limit, checked from Content-Length before any of it is read (413; a chunked body is cut at the
// limit). Each WebSocket has an outbound queue bounded in bytes and messages; a consumer that
// falls behind it is dropped.
class HttpServer
{
public:
    struct Limits
    {
        int ioThreads = 2;
        qint64 maxUrlBytes = 8 * 1024;     // the request line
        qint64 maxHeaderBytes = 16 * 1024; // the header fields together
        double headerSeconds = 10;         // to send a request's head, and the most a kept-alive socket idles
        double bodySeconds = 30;           // to send its body
        qint64 maxWebSocketMessageBytes = 1 << 20;
        qint64 maxOutboundBytes = 1 << 20; // queued for one WebSocket and not yet written
        int maxOutboundMessages = 1000;
        // Read from one WebSocket but not yet taken by the main thread: past either, the socket is
        // not read until the main thread catches up, and the client's own sending slows down.
        int maxInboundMessages = 64;
        qint64 maxInboundBytes = 1 << 20;
        // The kernel's send buffer of a WebSocket (0: the system's own sizing, which lets a client
        // that does not read hold megabytes there before the queue above sees anything).
        int socketSendBufferBytes = 256 * 1024;
        int maxSockets = 1000; // open client sockets; more are closed as they arrive
    };

    HttpServer(const HttpRouter &router, Limits limits);
    ~HttpServer();
    HttpServer(const HttpServer &) = delete;
    HttpServer &operator=(const HttpServer &) = delete;

    // Binds and listens; the port bound (0 on failure, with *error set). Clients wait in the backlog
    // until start(), so that the routes can be completed with the port known.
    quint16 listen(const QHostAddress &address, quint16 port, QString *error = nullptr);
    // Starts serving; the router is read unlocked from now on.
    void start();
    // Stops accepting and ends every socket; the I/O threads are joined. Posts made afterwards by
    // the main thread go nowhere.
    void stop();

    const Limits &limits() const { return m_limits; }
    int openSockets() const;
    MainQueue &mainQueue();

    // The soft limit of open files raised to the hard one; what it is afterwards.
    static qint64 raiseOpenFileLimit();

    struct Shared;

private:
    Limits m_limits;
    std::shared_ptr<Shared> m_shared;
};

} // namespace ludo::server::http
