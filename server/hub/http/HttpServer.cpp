/*
 * Accepts sockets on an I/O loop and turns each into a session, with one thread running each loop.
 * The order is listen, start, stop: listen binds, start posts the first accept and launches the
 * threads, and each accept then arranges the next. State lives in a shared block that pending
 * handlers keep alive, so it can outlast the server object until the loops are destroyed.
 */
#include "hub/http/ServerInternals.h"

#include "platform/Log.h"

#include <sys/resource.h>

namespace ludo::server::http {

void HttpServer::Shared::log(QString line)
{
    queue.post([line = std::move(line)] { LUDO_LOG(line); });
}

namespace {

void acceptNext(const std::shared_ptr<HttpServer::Shared> &shared)
{
    if (shared->stopped)
        return;
    shared->acceptor->async_accept(*shared->contexts.front(), [shared](beast::error_code ec, tcp::socket socket) {
        if (ec == asio::error::operation_aborted || shared->stopped)
            return;
        if (ec) {
            // Out of file descriptors, most likely: the sockets already open are served meanwhile.
            shared->log(QStringLiteral("http::accept failed: %1").arg(QString::fromStdString(ec.message())));
            // The handler holds its own timer, which would otherwise be destroyed and cancelled on
            // return. The 100 ms pause keeps a lasting failure from spinning the loop.
            auto timer = std::make_shared<asio::steady_timer>(shared->acceptor->get_executor(),
                                                              std::chrono::milliseconds(100));
            timer->async_wait([shared, timer](beast::error_code) { acceptNext(shared); });
            return;
        }
        // At the limit the socket is accepted and closed at once, so clients do not pile up in the
        // backlog.
        if (shared->sockets.load() >= shared->limits.maxSockets) {
            beast::error_code ignored;
            socket.close(ignored);
        } else {
            startHttpSession(std::move(socket), SocketSlot(shared));
        }
        acceptNext(shared);
    });
}

} // namespace

HttpServer::HttpServer(const HttpRouter &router, Limits limits)
    : m_limits(limits), m_shared(std::make_shared<Shared>(router, limits))
{
    // A raw pointer, because the queue belongs to the shared state and a shared_ptr here would
    // keep that state alive forever.
    m_shared->queue.setAfterBatch([shared = m_shared.get()] { shared->flushOutboxes(); });
    // At least one loop, since accepting uses the first.
    const int threads = std::max(1, m_limits.ioThreads);
    for (int i = 0; i < threads; ++i) {
        m_shared->contexts.push_back(std::make_unique<asio::io_context>(1));
        m_shared->outboxes.push_back(std::make_unique<Outbox>(*m_shared->contexts.back()));
        // Without a guard, run() would return as soon as its loop had no work.
        m_shared->guards.push_back(asio::make_work_guard(*m_shared->contexts.back()));
    }
}

HttpServer::~HttpServer()
{
    stop();
    // The handlers still queued hold the sessions, and the sessions the shared state: destroying the
    // loops now ends that circle.
    m_shared->acceptor.reset();
    // Outboxes refer to their loops, so they go first.
    m_shared->outboxes.clear();
    m_shared->contexts.clear();
}

MainQueue &HttpServer::mainQueue()
{
    return m_shared->queue;
}

int HttpServer::openSockets() const
{
    return m_shared->sockets.load();
}

quint16 HttpServer::listen(const QHostAddress &address, quint16 port, QString *error)
{
    try {
        const tcp::endpoint endpoint(asio::ip::make_address(address.toString().toStdString()), port);
        // Kept local until every step succeeds; a failure leaves the shared acceptor as it was.
        auto acceptor = std::make_unique<tcp::acceptor>(*m_shared->contexts.front());
        acceptor->open(endpoint.protocol());
        acceptor->set_option(asio::socket_base::reuse_address(true));
        acceptor->bind(endpoint);
        acceptor->listen(asio::socket_base::max_listen_connections);
        // Read back because port 0 lets the system choose.
        const quint16 bound = acceptor->local_endpoint().port();
        m_shared->acceptor = std::move(acceptor);
        return bound;
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromStdString(e.what());
        return 0;
    }
}

void HttpServer::start()
{
    if (!m_shared->acceptor || !m_shared->threads.empty())
        return;
    asio::post(*m_shared->contexts.front(), [shared = m_shared] { acceptNext(shared); });
    for (auto &context : m_shared->contexts)
        m_shared->threads.emplace_back([c = context.get()] { c->run(); });
}

void HttpServer::stop()
{
    // Only the first call does the work; the destructor may call again.
    if (m_shared->stopped.exchange(true))
        return;
    if (m_shared->acceptor) {
        asio::post(m_shared->acceptor->get_executor(), [shared = m_shared] {
            beast::error_code ignored;
            shared->acceptor->close(ignored);
        });
    }
    for (auto &context : m_shared->contexts)
        context->stop();
    // Joining means this must not run on an I/O thread.
    for (std::thread &t : m_shared->threads)
        t.join();
    m_shared->threads.clear();
    m_shared->guards.clear();
}

qint64 HttpServer::raiseOpenFileLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 1024;
    // With soft 1024 and hard 4096 the result is 4096, or still 1024 if raising fails.
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    // Unlimited is reported as 1048576, as the raw value would not fit a qint64.
    return limit.rlim_cur == RLIM_INFINITY ? qint64(1) << 20 : qint64(limit.rlim_cur);
}

} // namespace ludo::server::http
