// A WebSocket on its I/O thread, and the channel the main thread holds of it. Messages the main
// thread sends wait in the channel's queue, bounded in bytes and count, until the socket takes
// them; a client that does not read is dropped when its queue is full rather than held in memory.

#include "hub/http/ServerInternals.h"

#include <deque>
#include <mutex>

namespace ludo::server::http {

// The meeting point of the two threads: send() and close() fill the queue under m_mutex, and the
// session empties it on its I/O thread. The session owns the channel while the channel holds it
// weakly, so the main thread may keep its end after the socket is gone.
class WsChannel final : public WebSocketChannel, public std::enable_shared_from_this<WsChannel>
{
public:
    WsChannel(asio::any_io_executor executor, std::shared_ptr<HttpServer::Shared> shared, int context)
        : m_executor(std::move(executor)), m_shared(std::move(shared)), m_context(context)
    {
    }

    bool send(const QByteArray &text) override;
    void close(quint16 code, const QByteArray &reason) override;

    // I/O thread.
    void attach(const std::shared_ptr<WsSession> &session);
    std::optional<QByteArray> front();
    void popFront();
    std::optional<std::pair<quint16, QByteArray>> closeRequest();
    void markClosed();
    void deliver(QByteArray text);
    void deliverClosed();
    // I/O thread: whether the main thread holds as much of this socket's input as it may.
    bool inboundFull() const
    {
        return m_inboundMessages.load() >= m_shared->limits.maxInboundMessages ||
               m_inboundBytes.load() >= m_shared->limits.maxInboundBytes;
    }
    HttpServer::Shared &shared() { return *m_shared; }
    std::shared_ptr<WsSession> sessionOf();

private:
    void kick(); // with m_mutex held

    asio::any_io_executor m_executor;
    std::shared_ptr<HttpServer::Shared> m_shared;
    int m_context;
    std::mutex m_mutex;
    std::deque<QByteArray> m_queue;
    qint64 m_queuedBytes = 0;
    // Weak, because the session already owns the channel and a strong pointer back would keep both
    // alive.
    std::weak_ptr<WsSession> m_session;
    bool m_attached = false;
    // Set while the session is due to look at the queue or is working through it; a new message
    // then just joins the queue without another wake-up.
    bool m_writing = false;
    bool m_closed = false;
    std::optional<std::pair<quint16, QByteArray>> m_closeRequest;
    bool m_closedReported = false; // I/O thread
    std::atomic<int> m_inboundMessages{0};
    std::atomic<qint64> m_inboundBytes{0};
};

// Runs on the I/O thread of its channel. Pending operations keep it alive, and its reading and
// writing go on independently until either fails or a close is asked for, after which finish()
// tells the channel.
class WsSession : public std::enable_shared_from_this<WsSession>
{
public:
    WsSession(beast::tcp_stream stream, SocketSlot slot, std::shared_ptr<WsChannel> channel)
        : m_ws(std::move(stream)), m_slot(std::move(slot)), m_channel(std::move(channel))
    {
    }

    void accept(bhttp::request<bhttp::string_body> request)
    {
        const auto &limits = m_channel->shared().limits;
        websocket::stream_base::timeout timeout{};
        timeout.handshake_timeout = std::chrono::seconds(5);
        // With no idle timeout and no pings, a quiet client stays connected for as long as its
        // socket does.
        timeout.idle_timeout = websocket::stream_base::none();
        timeout.keep_alive_pings = false;
        m_ws.set_option(timeout);
        // A larger message makes the read fail with message_too_big, which read() logs before it
        // ends the session.
        m_ws.read_message_max(std::size_t(limits.maxWebSocketMessageBytes));
        m_ws.auto_fragment(false);
        // The WebSocket layer has its own timeouts, and a deadline left on the TCP stream would
        // interfere with them.
        beast::get_lowest_layer(m_ws).expires_never();
        // Zero or less leaves the system's own buffer size in place.
        if (limits.socketSendBufferBytes > 0) {
            beast::error_code ignored;
            beast::get_lowest_layer(m_ws).socket().set_option(
                asio::socket_base::send_buffer_size(limits.socketSendBufferBytes), ignored);
        }
        m_ws.async_accept(request, [self = shared_from_this()](beast::error_code ec) {
            // A failed handshake also ends in finish(), since the main thread already holds the
            // channel and has to hear that it closed.
            if (ec)
                return self->finish();
            // Set before writeNext(), which does nothing on a session that is not open. That call
            // sends what the main thread queued before the socket arrived.
            self->m_open = true;
            self->m_channel->attach(self);
            self->read();
            self->writeNext();
        });
    }

    // Sends one message and calls itself again from the completion, until the queue is empty.
    // Beast allows one write at a time, so a call during a write returns at once and the
    // completion picks up what was added.
    void writeNext()
    {
        if (!m_open || m_writeInFlight)
            return;
        if (const auto next = m_channel->front()) {
            // The write needs its bytes to stay put, while another thread may clear the queue
            // under it; this copy keeps them.
            m_current = *next;
            m_writeInFlight = true;
            m_ws.text(true);
            m_ws.async_write(asio::buffer(m_current.constData(), std::size_t(m_current.size())),
                             [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                 self->m_writeInFlight = false;
                                 self->m_current.clear();
                                 if (ec)
                                     return self->finish();
                                 // Removed after the write and not before, so a message in flight
                                 // still counts towards the outbound bounds.
                                 self->m_channel->popFront();
                                 self->writeNext();
                             });
            return;
        }
        // Reached once front() has nothing more, which is how a close comes after the messages
        // queued before it.
        if (const auto request = m_channel->closeRequest()) {
            m_open = false;
            websocket::close_reason reason(
                websocket::close_code(request->first),
                beast::string_view(request->second.constData(), std::size_t(request->second.size())));
            // Gives the client five seconds to answer the closing handshake; finish() runs whether
            // it does or not.
            beast::get_lowest_layer(m_ws).expires_after(std::chrono::seconds(5));
            m_ws.async_close(reason, [self = shared_from_this()](beast::error_code) { self->finish(); });
        }
    }

    // The main thread took enough of the input for reading to go on.
    void resume()
    {
        if (!m_paused)
            return;
        m_paused = false;
        // Moving the pointer out ends the session's hold on itself, while the local copy keeps it
        // alive to the end of this call. If it is no longer open, no read starts and it may be
        // destroyed here.
        auto self = std::move(m_pausedSelf);
        if (m_open)
            read();
    }

    // The queue overflowed: no closing handshake, since the client is not reading anyway.
    void drop()
    {
        // Closing the socket makes pending reads and writes fail, and their handlers call finish()
        // again; that is harmless because the closing is reported once.
        m_open = false;
        beast::error_code ignored;
        beast::get_lowest_layer(m_ws).socket().close(ignored);
        finish();
    }

private:
    void read()
    {
        m_ws.async_read(m_buffer, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) {
                if (ec == websocket::error::message_too_big)
                    self->m_channel->shared().log(
                        QStringLiteral("http::a WebSocket message over %1 bytes; closed")
                            .arg(self->m_channel->shared().limits.maxWebSocketMessageBytes));
                return self->finish();
            }
            // The bytes are copied out before consume() gives the buffer back for the next
            // message.
            const auto data = self->m_buffer.cdata();
            QByteArray text(static_cast<const char *>(data.data()), qsizetype(data.size()));
            self->m_buffer.consume(self->m_buffer.size());
            if (self->m_ws.got_text())
                self->m_channel->deliver(std::move(text));
            else
                self->m_channel->shared().log(
                    QStringLiteral("hub::dropped a binary WebSocket message of %1 bytes").arg(text.size()));
            // While no read is pending the client's data piles up in the socket buffers, so TCP
            // slows the sender instead of the main thread's queue growing.
            if (self->m_channel->inboundFull()) {
                // No read is pending now, and nothing else holds the session until it resumes.
                self->m_paused = true;
                self->m_pausedSelf = self;
            } else {
                self->read();
            }
        });
    }

    // May run several times, for instance when a read and a write both fail. The channel is marked
    // closed first, so send() already returns false when onClosed runs.
    void finish()
    {
        m_open = false;
        m_channel->markClosed();
        m_channel->deliverClosed();
    }

    websocket::stream<beast::tcp_stream> m_ws;
    SocketSlot m_slot;
    std::shared_ptr<WsChannel> m_channel;
    beast::flat_buffer m_buffer;
    // The message being written; it must not change until that write completes.
    QByteArray m_current;
    bool m_open = false;
    bool m_writeInFlight = false;
    bool m_paused = false;
    std::shared_ptr<WsSession> m_pausedSelf;
};

bool WsChannel::send(const QByteArray &text)
{
    const std::lock_guard lock(m_mutex);
    // Nothing is taken after a close request, so the closing handshake cannot be put off by later
    // messages.
    if (m_closed || m_closeRequest)
        return false;
    const auto &limits = m_shared->limits;
    // With a limit of 3 messages, a third is accepted (2 + 1 is not over 3) and a fourth
    // overflows. The message being written is still among those counted.
    if (qint64(m_queue.size()) + 1 > limits.maxOutboundMessages ||
        m_queuedBytes + text.size() > limits.maxOutboundBytes) {
        // Set at once, so further sends fail without waiting for the I/O thread to drop the
        // socket.
        m_closed = true;
        m_shared->log(QStringLiteral("http::a WebSocket client fell %1 messages (%2 bytes) behind; dropped")
                          .arg(m_queue.size())
                          .arg(m_queuedBytes));
        m_queue.clear();
        m_queuedBytes = 0;
        // The socket belongs to the I/O thread, so the drop happens there; the weak pointer lets a
        // session that has ended meanwhile go.
        asio::post(m_executor, [session = m_session] {
            if (auto s = session.lock())
                s->drop();
        });
        return false;
    }
    m_queue.push_back(text);
    m_queuedBytes += text.size();
    kick();
    return true;
}

void WsChannel::close(quint16 code, const QByteArray &reason)
{
    const std::lock_guard lock(m_mutex);
    // The first close request stands, and later ones do not change its code or reason.
    if (m_closed || m_closeRequest)
        return;
    // Cut to 120 bytes because a WebSocket close frame has room for a reason of at most 123.
    m_closeRequest.emplace(code, reason.left(120));
    kick();
}

// Before attach() there is no session to wake, and the first writeNext() finds the queue anyway.
// During a main-thread batch the wake-up is left to Outbox::flush().
void WsChannel::kick()
{
    if (!m_attached || m_writing)
        return;
    m_writing = true;
    m_shared->outboxes[std::size_t(m_context)]->add(m_session, m_shared->queue.draining());
}

void Outbox::add(std::weak_ptr<WsSession> session, bool later)
{
    const std::lock_guard lock(m_mutex);
    m_pending.push_back(std::move(session));
    // If a drain is already posted it will find this session too, as it takes the list under the
    // same lock.
    if (m_posted || later)
        return;
    m_posted = true;
    asio::post(m_io, [this] { drain(); });
}

void Outbox::flush()
{
    const std::lock_guard lock(m_mutex);
    // Nothing waiting means no wake-up, so a batch that sent nothing costs this thread nothing.
    if (m_posted || m_pending.empty())
        return;
    m_posted = true;
    asio::post(m_io, [this] { drain(); });
}

void Outbox::drain()
{
    std::vector<std::weak_ptr<WsSession>> batch;
    {
        const std::lock_guard lock(m_mutex);
        // The list is taken and m_posted cleared under one lock, so a session added later posts a
        // new drain.
        batch.swap(m_pending);
        m_posted = false;
    }
    // Runs with the outbox unlocked: writeNext() takes the channel's mutex, while kick() takes the
    // outbox's mutex with the channel's held, and the opposite order here could deadlock.
    for (const auto &session : batch) {
        if (auto s = session.lock())
            s->writeNext();
    }
}

void WsChannel::attach(const std::shared_ptr<WsSession> &session)
{
    const std::lock_guard lock(m_mutex);
    m_session = session;
    m_attached = true;
    m_writing = true; // the session writes right after attaching
}

std::optional<QByteArray> WsChannel::front()
{
    const std::lock_guard lock(m_mutex);
    // m_writing is cleared under the lock that saw the queue empty, so a message added next kicks
    // the session again. With a close request waiting it stays set, as writeNext() fetches that
    // request straight away.
    if (m_queue.empty() || m_closed) {
        if (!m_closeRequest)
            m_writing = false;
        return std::nullopt;
    }
    return m_queue.front();
}

void WsChannel::popFront()
{
    const std::lock_guard lock(m_mutex);
    // The queue may have been emptied during the write, by an overflow in send() or by
    // markClosed().
    if (m_queue.empty())
        return;
    m_queuedBytes -= m_queue.front().size();
    m_queue.pop_front();
}

std::optional<std::pair<quint16, QByteArray>> WsChannel::closeRequest()
{
    const std::lock_guard lock(m_mutex);
    if (!m_closeRequest || m_closed)
        return std::nullopt;
    // Handing out the request closes the channel, so a second call returns nothing and the
    // handshake starts once.
    m_closed = true;
    return m_closeRequest;
}

void WsChannel::markClosed()
{
    const std::lock_guard lock(m_mutex);
    m_closed = true;
    // Frees the unsent messages now, since the main thread may hold the channel much longer.
    m_queue.clear();
    m_queuedBytes = 0;
}

void WsChannel::deliver(QByteArray text)
{
    // Counted before posting, so the main thread cannot subtract a message that has not been added
    // yet.
    ++m_inboundMessages;
    m_inboundBytes += text.size();
    m_shared->queue.post([self = shared_from_this(), text = std::move(text)] {
        // Empty once the channel has reported its closing or the main thread has cleared it; the
        // message is then discarded but still taken off the counts.
        if (self->onMessage)
            self->onMessage(text);
        const bool wasFull = self->inboundFull();
        --self->m_inboundMessages;
        self->m_inboundBytes -= text.size();
        if (wasFull && !self->inboundFull()) {
            asio::post(self->m_executor, [session = self->sessionOf()] {
                if (session)
                    session->resume();
            });
        }
    });
}

std::shared_ptr<WsSession> WsChannel::sessionOf()
{
    const std::lock_guard lock(m_mutex);
    return m_session.lock();
}

void WsChannel::deliverClosed()
{
    if (m_closedReported)
        return;
    m_closedReported = true;
    // Goes through the same queue as the messages, so onClosed runs after those delivered before
    // it.
    m_shared->queue.post([self = shared_from_this()] {
        // Taken out before the call, so it cannot run twice, and clearing onMessage releases
        // whatever that callback captured.
        if (auto closed = std::move(self->onClosed)) {
            self->onMessage = nullptr;
            closed();
        }
    });
}

std::shared_ptr<WsChannel> newWebSocketChannel(asio::any_io_executor executor,
                                               std::shared_ptr<HttpServer::Shared> shared, int context)
{
    return std::make_shared<WsChannel>(std::move(executor), std::move(shared), context);
}

// The conversion to the base class lives here because WsChannel is only declared, not defined, for
// the HTTP session.
std::shared_ptr<WebSocketChannel> mainEndOf(const std::shared_ptr<WsChannel> &channel)
{
    return channel;
}

// The session must be owned by a shared_ptr before accept() runs, and from then on its pending
// operations keep it alive.
void startWebSocket(beast::tcp_stream stream, bhttp::request<bhttp::string_body> request, SocketSlot slot,
                    std::shared_ptr<WsChannel> channel)
{
    std::make_shared<WsSession>(std::move(stream), std::move(slot), std::move(channel))
        ->accept(std::move(request));
}

} // namespace ludo::server::http
