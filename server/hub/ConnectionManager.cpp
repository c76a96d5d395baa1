/*
 * Keeps each hub client's state alive across changes of transport. negotiate creates a Connection
 * with a token and a place in the pending pool, and attachStreaming, connectPolling or poll later
 * takes it out of that pool. Outgoing messages enter through enqueue, which numbers and buffers
 * them, then sends at once on a streaming transport or has answerPoll answer a held poll. Incoming
 * frames come through received or send and meet in runInvocation, which asks the sink. detach
 * starts the disconnect timer, attach stops it, and forget ends the connection; timer callbacks
 * carry an id and look it up again, since the connection may be gone by then.
 */
#include "hub/ConnectionManager.h"

#include "platform/json/Json.h"
#include "platform/Log.h"

#include <QRandomGenerator>
#include <QUuid>

#include <cmath>

namespace ludo::server {

namespace {

QString newToken()
{
    // Standard Base64 on purpose: clients must URL-encode the token, and '+', '/' and '=' show at
    // once when one does not.
    QByteArray bytes(24, Qt::Uninitialized);
    // generate() fills whole 32-bit words, so the buffer length has to stay a multiple of four: 24
    // bytes make six words and encode to 32 characters.
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(bytes.data()),
                                         reinterpret_cast<quint32 *>(bytes.data() + bytes.size()));
    return QString::fromLatin1(bytes.toBase64());
}

// 110 becomes "110.0" and 0.5 stays "0.5". The 1e15 limit keeps the cast to qint64 in range, and
// 17 significant digits are enough for a double to be read back unchanged.
QByteArray jsonNumber(double value)
{
    // Whole seconds still read as numbers with a fraction, as the protocol's own servers write them.
    if (value == std::floor(value) && std::abs(value) < 1e15)
        return QByteArray::number(qint64(value)) + ".0";
    return QByteArray::number(value, 'g', 17);
}

ConnectionManager::Reply failure(int status, const QString &text)
{
    ConnectionManager::Reply reply;
    reply.status = status;
    reply.body = text.toUtf8();
    reply.json = false;
    return reply;
}

} // namespace

void ConnectionManager::TransportDeleter::operator()(Transport *t) const
{
    // A transport is often dropped from inside one of its own signals.
    if (t)
        t->deleteLater();
}

ConnectionManager::ConnectionManager(Scheduler &scheduler, Options options, QObject *parent)
    : QObject(parent), m_scheduler(scheduler), m_options(std::move(options)),
      m_keepAlives(scheduler, [this](const std::vector<QString> &ids) { keepAlivesDue(ids); })
{
}

// Closes every transport without going through forget, so the sink hears nothing of these
// connections. Signals are disconnected before close(), because a closed signal would otherwise
// call transportClosed and change connections while this loop walks them.
ConnectionManager::~ConnectionManager()
{
    for (auto &[id, c] : m_connections) {
        cancelTimers(*c);
        if (c->transport) {
            QObject::disconnect(c->transport.get(), nullptr, this, nullptr);
            c->transport->close();
        }
    }
}

// Goes from token to id to connection. The pointer is good only until forget runs for that
// connection, so callers must not use it after anything that may forget it.
ConnectionManager::Connection *ConnectionManager::byToken(const QString &token)
{
    const auto id = m_tokens.constFind(token);
    if (id == m_tokens.constEnd())
        return nullptr;
    const auto it = m_connections.find(*id);
    return it == m_connections.end() ? nullptr : it->second.get();
}

const ConnectionManager::Connection *ConnectionManager::byToken(const QString &token) const
{
    // The cast is sound because the non-const overload only looks things up and changes nothing.
    return const_cast<ConnectionManager *>(this)->byToken(token);
}

bool ConnectionManager::hasTransport(const QString &connectionId) const
{
    const auto it = m_connections.find(connectionId);
    return it != m_connections.end() && it->second->transport;
}

// An unknown id also gives 0, the same as a connection without messages; hasConnection tells the
// two apart.
quint64 ConnectionManager::lastMessageId(const QString &connectionId) const
{
    const auto it = m_connections.find(connectionId);
    return it == m_connections.end() ? 0 : it->second->lastId;
}

int ConnectionManager::bufferedCount(const QString &connectionId) const
{
    const auto it = m_connections.find(connectionId);
    return it == m_connections.end() ? 0 : int(it->second->buffer.size());
}

qint64 ConnectionManager::bufferedBytes(const QString &connectionId) const
{
    const auto it = m_connections.find(connectionId);
    return it == m_connections.end() ? 0 : it->second->bufferBytes;
}

QString ConnectionManager::peerOf(const QString &connectionId) const
{
    const auto it = m_connections.find(connectionId);
    return it == m_connections.end() ? QString() : it->second->peer;
}

// Refuses bad input first, then makes room, then creates the connection, so a request with an
// unsupported protocol or an unknown hub pushes nobody out of the pending pool.
ConnectionManager::Reply ConnectionManager::negotiate(const QString &clientProtocol, const QString &connectionData,
                                                      const QString &peer)
{
    // A client that names no version is one of the oldest; answer in kind.
    const QString protocol = clientProtocol.isEmpty() ? QStringLiteral("1.2") : clientProtocol;
    if (!protocol::isSupportedProtocol(protocol))
        return failure(400, QStringLiteral("The client protocol version %1 is not supported.").arg(protocol.left(16)));
    // An empty connectionData skips the hub check altogether. Otherwise each hub named must match
    // a configured one, ignoring case, so "event" matches "Event".
    if (!connectionData.isEmpty()) {
        const auto hubs = protocol::parseConnectionData(connectionData);
        if (!hubs)
            return failure(400, QStringLiteral("connectionData is not a list of hubs."));
        for (const QString &hub : *hubs) {
            const bool known = std::any_of(m_options.hubs.cbegin(), m_options.hubs.cend(), [&hub](const QString &h) {
                return h.compare(hub, Qt::CaseInsensitive) == 0;
            });
            if (!known)
                return failure(400, QStringLiteral("'%1' Hub could not be resolved.").arg(hub.left(64)));
        }
    }
    // Pending connections count in connectionCount() too, so forgetting one lowers both numbers.
    // With maxConnections 1000, 990 connected and 10 pending, one eviction leaves 999 and the
    // newcomer fits. With 1000 connected and none pending the loop stops, and the check further
    // down answers 503.
    if (m_options.maxPendingConnections > 0) {
        // Tokens nobody has used yet are the cheapest thing to give up: a flood of negotiations
        // pushes out its own oldest, never a connected client, and a real client still gets one.
        while (!m_pendingOrder.empty() && (pendingCount() >= m_options.maxPendingConnections ||
                                           (connectionCount() >= m_options.maxConnections && pendingCount() > 0))) {
            // A copy, because pop_front destroys the string in the queue before forget uses it.
            const QString oldest = m_pendingOrder.front();
            m_pendingOrder.pop_front();
            if (m_pending.contains(oldest))
                forget(oldest, "pushed out of the pending pool by newer negotiations");
        }
    }
    // Clears ids at the front that have already left the pool. It runs even when
    // maxPendingConnections is 0 and the loop above is skipped.
    while (!m_pendingOrder.empty() && !m_pending.contains(m_pendingOrder.front()))
        m_pendingOrder.pop_front();
    if (connectionCount() >= m_options.maxConnections)
        return failure(503, QStringLiteral("The server holds as many connections as it may."));

    auto c = std::make_unique<Connection>();
    c->id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    c->token = newToken();
    c->protocol = protocol;
    c->peer = peer;
    // The reference stays valid after c is moved into the map, since the map takes over the
    // pointer and the Connection itself does not move.
    Connection &ref = *c;
    // The bucket starts full, so a new client may use its whole burst at once.
    ref.tokens = m_options.invocationBurst;
    ref.tokensAt = m_scheduler.now();
    m_tokens.insert(c->token, c->id);
    m_pending.insert(c->id);
    m_pendingOrder.push_back(c->id);
    m_connections.emplace(c->id, std::move(c));
    // Started before any transport exists, so a client that negotiates and never connects is
    // forgotten when the timer runs out.
    armDisconnect(ref);

    QByteArray body = "{\"Url\":" + json::quoted(m_options.appRelativeUrl);
    body += ",\"ConnectionToken\":" + json::quoted(ref.token);
    body += ",\"ConnectionId\":" + json::quoted(ref.id);
    // With keep-alive switched off the client is sent null rather than 0.0.
    body += ",\"KeepAliveTimeout\":" + (m_options.keepAliveTimeout > 0 ? jsonNumber(m_options.keepAliveTimeout) : "null");
    body += ",\"DisconnectTimeout\":" + jsonNumber(m_options.disconnectTimeout);
    body += ",\"ConnectionTimeout\":" + jsonNumber(m_options.connectionTimeout);
    body += ",\"TryWebSockets\":true";
    body += ",\"ProtocolVersion\":" + json::quoted(protocol);
    body += ",\"TransportConnectTimeout\":" + jsonNumber(m_options.transportConnectTimeout);
    body += ",\"LongPollDelay\":" + jsonNumber(m_options.longPollDelay);
    body += '}';
    LUDO_LOG(QStringLiteral("hub::negotiate::%1::protocol %2").arg(ref.id, protocol));
    Reply reply;
    reply.body = body;
    return reply;
}

// An empty messageId passes, as the client then claims no position. Otherwise the cursor must
// reach at least droppedThrough: if messages up to 5 were trimmed, a client at 5 can go on with 6,
// but one at 4 would miss 5 and is refused.
bool ConnectionManager::cursorUsable(const Connection &c, const QString &messageId, QString *error) const
{
    if (messageId.isEmpty())
        return true;
    const auto cursor = protocol::parseMessageId(messageId);
    if (!cursor) {
        if (error)
            *error = QStringLiteral("messageId is not one this server gave");
        return false;
    }
    if (std::min(*cursor, c.lastId) < c.droppedThrough) {
        if (error)
            *error = QStringLiteral("messages after messageId are no longer kept; start a new connection");
        return false;
    }
    return true;
}

// Returns the position from which messagesAfter should replay. Without a messageId that is
// droppedThrough, which lies before everything still buffered, so the whole buffer is sent.
std::optional<quint64> ConnectionManager::acknowledge(Connection &c, const QString &messageId, QString *error)
{
    if (!cursorUsable(c, messageId, error))
        return std::nullopt;
    if (messageId.isEmpty())
        return c.droppedThrough;
    quint64 cursor = *protocol::parseMessageId(messageId);
    // A cursor past the newest message is lowered to lastId. Kept as it was, it would hide the
    // next messages: at 9 with lastId 7, messages 8 and 9 would count as seen.
    if (cursor > c.lastId) {
        LUDO_LOG(QStringLiteral("hub::%1::messageId %2 is ahead of the last message %3").arg(c.id).arg(cursor).arg(c.lastId));
        cursor = c.lastId;
    }
    while (!c.buffer.empty() && c.buffer.front().id <= cursor)
        c.buffer.pop_front();
    return cursor;
}

QList<QByteArray> ConnectionManager::messagesAfter(const Connection &c, quint64 cursor) const
{
    QList<QByteArray> out;
    for (const Buffered &b : c.buffer) {
        if (b.id > cursor)
            out.append(b.message);
    }
    return out;
}

bool ConnectionManager::canAttach(const QString &token, bool reconnect, const QString &messageId, QString *error) const
{
    const Connection *c = byToken(token);
    if (!c) {
        if (error)
            *error = QStringLiteral("unknown or expired connection");
        return false;
    }
    // A first connect needs only a known token; the cursor matters only for a reconnect. Nothing
    // is dropped or forgotten here, unlike in attachStreaming.
    return !reconnect || cursorUsable(*c, messageId, error);
}

bool ConnectionManager::attachStreaming(const QString &token, bool reconnect, const QString &messageId,
                                        std::unique_ptr<Transport> &transport, QString *error)
{
    Connection *c = byToken(token);
    if (!c) {
        if (error)
            *error = QStringLiteral("unknown or expired connection");
        return false;
    }
    // A first connect ignores messageId and starts from droppedThrough, so messages queued between
    // negotiate and connect are delivered with the first frame.
    std::optional<quint64> cursor = c->droppedThrough;
    if (reconnect) {
        cursor = acknowledge(*c, messageId, error);
        if (!cursor) {
            // The client cannot be brought up to date; it has to start over with negotiate.
            forget(c->id, "messages lost before a reconnect");
            return false;
        }
    }
    const QString id = c->id;
    attach(*c, std::move(transport));
    const QList<QByteArray> pending = messagesAfter(*c, *cursor);
    // A first connect is sent an initialising response even with nothing to replay. A reconnect
    // gets a frame only when messages are waiting; otherwise just its keep-alive clock starts,
    // which sendStreaming does in the other cases.
    if (!reconnect)
        sendStreaming(*c, protocol::persistentResponse(c->lastId, pending, true));
    else if (!pending.isEmpty())
        sendStreaming(*c, protocol::persistentResponse(c->lastId, pending));
    else
        armKeepAlive(*c);
    LUDO_LOG(QStringLiteral("hub::%1::%2 over webSockets, %3 messages replayed")
                 .arg(id, reconnect ? QStringLiteral("reconnected") : QStringLiteral("connected"))
                 .arg(reconnect ? pending.size() : 0));
    return true;
}

// Answers at once and holds no transport, so the disconnect timer runs until the client's first
// poll attaches one.
ConnectionManager::Reply ConnectionManager::connectPolling(const QString &token)
{
    Connection *c = byToken(token);
    if (!c)
        return failure(400, QStringLiteral("unknown or expired connection"));
    if (c->transport)
        detach(*c, true);
    // Has to come before armDisconnect, which uses the pending timeout as long as everAttached is
    // false.
    leavePending(*c);
    armDisconnect(*c);
    Reply reply;
    reply.body = protocol::persistentResponse(c->lastId, messagesAfter(*c, c->droppedThrough), true);
    LUDO_LOG(QStringLiteral("hub::%1::connected over longPolling").arg(c->id));
    return reply;
}

bool ConnectionManager::poll(const QString &token, const QString &messageId, std::unique_ptr<Transport> &transport,
                             QString *error)
{
    Connection *c = byToken(token);
    if (!c) {
        if (error)
            *error = QStringLiteral("unknown or expired connection");
        return false;
    }
    const auto cursor = acknowledge(*c, messageId, error);
    if (!cursor) {
        forget(c->id, "messages lost before a poll");
        return false;
    }
    attach(*c, std::move(transport));
    // Set only after attach, because attach may replace an older held poll, and detach answers
    // that one with the old pollCursor.
    c->pollCursor = *cursor;
    if (c->lastId > *cursor) {
        answerPoll(*c);
        return true;
    }
    const QString id = c->id;
    // Ends a poll that stayed quiet for ConnectionTimeout. detach cancels this timer when the poll
    // is answered or replaced, so it does not fire into a later one.
    c->pollTimer = m_scheduler.after(m_options.connectionTimeout, [this, id] {
        const auto it = m_connections.find(id);
        if (it != m_connections.end() && it->second->transport &&
            it->second->transport->kind() == Transport::Kind::Polling) {
            it->second->pollTimer = 0;
            answerPoll(*it->second);
        }
    });
    return true;
}

ConnectionManager::Reply ConnectionManager::start(const QString &token)
{
    Connection *c = byToken(token);
    if (!c)
        return failure(400, QStringLiteral("unknown or expired connection"));
    c->started = true;
    Reply reply;
    reply.body = QByteArrayLiteral("{\"Response\":\"started\"}");
    return reply;
}

ConnectionManager::Reply ConnectionManager::send(const QString &token, const QByteArray &message)
{
    Connection *c = byToken(token);
    if (!c)
        return failure(400, QStringLiteral("unknown or expired connection"));
    Reply reply;
    // An empty result means the message could not be parsed and carried no id to answer to, which
    // becomes a 400. Refused or failed invocations still give a normal reply with a hub error as
    // its body.
    reply.body = runInvocation(c->id, message, &reply.then);
    if (reply.body.isEmpty())
        return failure(400, QStringLiteral("the message is not a hub invocation"));
    return reply;
}

ConnectionManager::Reply ConnectionManager::abort(const QString &token)
{
    Connection *c = byToken(token);
    if (!c)
        return failure(400, QStringLiteral("unknown or expired connection"));
    forget(c->id, "aborted by the client");
    Reply reply;
    reply.json = false;
    return reply;
}

ConnectionManager::Reply ConnectionManager::ping()
{
    Reply reply;
    reply.body = QByteArrayLiteral("{\"Response\":\"pong\"}");
    return reply;
}

// The message is buffered whether or not a transport is there, so true means queued, not
// delivered. Ids start at 1 and rise by one, which leaves 0 free to mean that nothing has been
// seen.
bool ConnectionManager::enqueue(const QString &connectionId, const QByteArray &message)
{
    const auto it = m_connections.find(connectionId);
    if (it == m_connections.end())
        return false;
    Connection &c = *it->second;
    c.buffer.push_back({++c.lastId, message, m_scheduler.now()});
    c.bufferBytes += message.size();
    trimBuffer(c);
    if (!c.transport)
        return true;
    if (c.transport->kind() == Transport::Kind::Streaming) {
        sendStreaming(c, protocol::persistentResponse(c.lastId, {message}));
    } else if (!c.flushTimer) {
        // Messages raised by one request leave in one poll answer.
        c.flushTimer = m_scheduler.after(0, [this, connectionId] {
            const auto found = m_connections.find(connectionId);
            if (found == m_connections.end())
                return;
            Connection &conn = *found->second;
            conn.flushTimer = 0;
            if (conn.transport && conn.transport->kind() == Transport::Kind::Polling && conn.lastId > conn.pollCursor)
                answerPoll(conn);
        });
    }
    return true;
}

// Takes ownership of the transport and makes it the connection's only one. An old transport is
// detached first; that arms the disconnect timer, so the timer has to be cancelled after it, or it
// would keep running beside the new transport.
void ConnectionManager::attach(Connection &c, std::unique_ptr<Transport> transport)
{
    if (c.transport)
        detach(c, true);
    if (c.disconnectTimer) {
        m_scheduler.cancel(c.disconnectTimer);
        c.disconnectTimer = 0;
    }
    leavePending(c);
    Transport *t = transport.get();
    c.transport.reset(transport.release());
    const QString id = c.id;
    connect(t, &Transport::received, this, [this, id](const QByteArray &frame) { received(id, frame); });
    // The lambda passes t along so that transportClosed can tell this transport from one that has
    // since replaced it.
    connect(t, &Transport::closed, this, [this, id, t] { transportClosed(id, t); });
}

// Takes the transport away but keeps the connection and its buffer, so the client can return
// before the disconnect timer ends. closeIt is false when the transport has closed by itself or
// its poll was just answered.
void ConnectionManager::detach(Connection &c, bool closeIt)
{
    for (Scheduler::Handle *h : {&c.pollTimer, &c.flushTimer}) {
        m_scheduler.cancel(*h);
        *h = 0;
    }
    if (c.transport) {
        // Moved out and disconnected before close(), so that a closed signal cannot lead back into
        // detach for the same transport.
        auto transport = std::move(c.transport);
        QObject::disconnect(transport.get(), nullptr, this, nullptr);
        if (closeIt) {
            // A poll that a newer transport replaces is answered with nothing new, so that the
            // client's cursor stays where it was.
            if (transport->kind() == Transport::Kind::Polling)
                transport->send(protocol::persistentResponse(c.pollCursor, {}));
            transport->close();
        }
    }
    armDisconnect(c);
}

void ConnectionManager::transportClosed(const QString &connectionId, Transport *transport)
{
    const auto it = m_connections.find(connectionId);
    if (it == m_connections.end() || it->second->transport.get() != transport)
        return;
    LUDO_LOG(QStringLiteral("hub::%1::transport closed by the client").arg(connectionId));
    detach(*it->second, false);
}

void ConnectionManager::sendStreaming(Connection &c, const QByteArray &frame)
{
    c.transport->send(frame);
    armKeepAlive(c);
}

// Needs an attached polling transport. One answer uses it up: after the send it is detached, and
// the disconnect timer covers the gap until the next poll. On a timeout the message list is simply
// empty.
void ConnectionManager::answerPoll(Connection &c)
{
    std::optional<int> delay;
    // The option is in seconds and the response takes milliseconds, so 0.5 is sent as 500; at 0
    // the field is left unset.
    if (m_options.longPollDelay > 0)
        delay = int(std::lround(m_options.longPollDelay * 1000));
    const QByteArray body = protocol::persistentResponse(c.lastId, messagesAfter(c, c.pollCursor), false, delay);
    Transport *t = c.transport.get();
    t->send(body);
    detach(c, false);
}

// Each frame sent only moves quietSince; an entry already in the wheel stays where it is, and
// keepAlivesDue works out the real due time when it comes up. So there is at most one entry per
// connection and nothing to cancel on busy ones.
void ConnectionManager::armKeepAlive(Connection &c)
{
    c.quietSince = m_scheduler.now();
    if (c.inWheel || m_options.keepAliveTimeout <= 0 || !c.transport || c.transport->kind() != Transport::Kind::Streaming)
        return;
    c.inWheel = true;
    m_keepAlives.add(c.id, c.quietSince + m_options.keepAliveTimeout / 3.0);
}

void ConnectionManager::keepAlivesDue(const std::vector<QString> &ids)
{
    const double now = m_scheduler.now();
    const double third = m_options.keepAliveTimeout / 3.0;
    for (const QString &id : ids) {
        const auto it = m_connections.find(id);
        if (it == m_connections.end())
            continue;
        Connection &c = *it->second;
        c.inWheel = false;
        trimBuffer(c);
        if (!c.transport || c.transport->kind() != Transport::Kind::Streaming)
            continue;
        // With a timeout of 20 a third is about 6.67. If a frame went out at 5, the entry coming
        // up at 6.67 finds the next keep-alive due at 11.67 and is only put back. The small
        // tolerance absorbs rounding in the sums.
        double due = c.quietSince + third;
        if (due <= now + 1e-9) {
            c.transport->send(protocol::keepAlive());
            // Counted from when it was due, not from the slot it went out in, so that slots do not
            // add up to a drift; a keep-alive long overdue starts the count afresh.
            c.quietSince = due + third < now ? now : due;
            due = c.quietSince + third;
        }
        c.inWheel = true;
        m_keepAlives.add(id, due);
    }
}

// Drops from the front, where the oldest messages are, until no limit is exceeded. droppedThrough
// follows each one dropped, which is how cursorUsable later knows that a client has fallen too far
// behind.
void ConnectionManager::trimBuffer(Connection &c)
{
    const double oldest = m_scheduler.now() - m_options.bufferAge;
    const auto over = [&] {
        if (c.buffer.empty())
            return false;
        // A bufferSize of 0 or less counts as 1, so a message just queued survives the count
        // limit.
        if (c.buffer.size() > size_t(std::max(1, m_options.bufferSize)))
            return true;
        // The newest message stays whatever its size: it is the one the client has not had yet.
        if (c.buffer.size() > 1 && m_options.bufferBytes > 0 && c.bufferBytes > m_options.bufferBytes)
            return true;
        return m_options.bufferAge > 0 && c.buffer.front().at < oldest;
    };
    while (over()) {
        c.droppedThrough = c.buffer.front().id;
        c.bufferBytes -= c.buffer.front().message.size();
        c.buffer.pop_front();
    }
}

bool ConnectionManager::takeToken(Connection &c)
{
    if (m_options.invocationsPerSecond <= 0)
        return true;
    const double now = m_scheduler.now();
    // Refills for the time passed, up to the burst. At 10 a second an empty bucket holds 2.5 after
    // 0.25 s, enough for two calls, and the remaining 0.5 carries over. tokensAt moves on a
    // refusal too, so no stretch of time is counted twice.
    c.tokens = std::min(double(m_options.invocationBurst), c.tokens + (now - c.tokensAt) * m_options.invocationsPerSecond);
    c.tokensAt = now;
    if (c.tokens < 1.0) {
        ++c.refusedInARow;
        return false;
    }
    c.tokens -= 1.0;
    c.refusedInARow = 0;
    return true;
}

// Acts only on the first call for a connection; later ones return at once, so a connection never
// goes back to the pending pool.
void ConnectionManager::leavePending(Connection &c)
{
    if (c.everAttached)
        return;
    c.everAttached = true;
    m_pending.remove(c.id);
    // The order list keeps the id until it reaches the front; compact it now and then so that a
    // steady stream of connecting clients does not grow it.
    if (m_pendingOrder.size() > 2 * size_t(m_pending.size()) + 64) {
        std::deque<QString> kept;
        for (const QString &id : m_pendingOrder) {
            if (m_pending.contains(id))
                kept.push_back(id);
        }
        m_pendingOrder.swap(kept);
    }
}

void ConnectionManager::armDisconnect(Connection &c)
{
    // Cancelling first means a connection has one disconnect timer at most, and calling this again
    // restarts the full wait.
    m_scheduler.cancel(c.disconnectTimer);
    const QString id = c.id;
    const double timeout = !c.everAttached && m_options.pendingTimeout > 0 ? m_options.pendingTimeout
                                                                         : m_options.disconnectTimeout;
    c.disconnectTimer = m_scheduler.after(timeout, [this, id] {
        const auto it = m_connections.find(id);
        if (it == m_connections.end())
            return;
        it->second->disconnectTimer = 0;
        if (!it->second->transport)
            forget(id, "no transport for DisconnectTimeout");
    });
}

void ConnectionManager::cancelTimers(Connection &c)
{
    for (Scheduler::Handle *h : {&c.disconnectTimer, &c.pollTimer, &c.flushTimer}) {
        m_scheduler.cancel(*h);
        *h = 0;
    }
}

// The single way out for a connection while the manager runs. The maps are cleared before the
// transport is closed and the sink is told, so a lookup made from connectionRemoved no longer
// finds it.
void ConnectionManager::forget(const QString &connectionId, const char *why)
{
    const auto it = m_connections.find(connectionId);
    if (it == m_connections.end())
        return;
    // Callers such as poll and abort pass the id stored in this very Connection. Holding the
    // object here until the end keeps that reference valid for the log line and the sink.
    std::unique_ptr<Connection> c = std::move(it->second);
    m_connections.erase(it);
    m_tokens.remove(c->token);
    m_pending.remove(connectionId);
    cancelTimers(*c);
    if (c->transport) {
        auto transport = std::move(c->transport);
        QObject::disconnect(transport.get(), nullptr, this, nullptr);
        if (transport->kind() == Transport::Kind::Polling)
            transport->send(protocol::persistentResponse(c->pollCursor, {}));
        transport->close();
    }
    LUDO_LOG(QStringLiteral("hub::%1::forgotten: %2").arg(connectionId, QLatin1String(why)));
    if (m_sink)
        m_sink->connectionRemoved(connectionId);
}

QByteArray ConnectionManager::runInvocation(const QString &connectionId, const QByteArray &frame,
                                            std::function<void()> *then)
{
    QString error;
    QString id;
    const auto invocation = protocol::parseInvocation(frame, &error, &id);
    if (!invocation) {
        LUDO_LOG(QStringLiteral("hub::%1::dropped a message of %2 bytes: %3").arg(connectionId).arg(frame.size()).arg(error));
        // With an id the client waits for this invocation to settle; tell it why it will not run.
        return id.isEmpty() ? QByteArray() : protocol::hubError(id, error, false);
    }
    const auto it = m_connections.find(connectionId);
    if (it != m_connections.end() && !takeToken(*it->second)) {
        // Only the first refusal of a run is logged, so a flood of calls does not flood the log.
        if (it->second->refusedInARow == 1)
            LUDO_LOG(QStringLiteral("hub::%1::over %2 invocations a second; refusing").arg(connectionId).arg(m_options.invocationsPerSecond));
        return protocol::hubError(invocation->id, QStringLiteral("Too many calls; slow down."), false);
    }
    if (!m_sink)
        return protocol::hubError(invocation->id, QStringLiteral("The hub is not available."), false);
    // The sink may change or forget connections during this call, so the iterator from above is
    // not used after it.
    InvocationSink::Outcome outcome = m_sink->invoke(connectionId, *invocation);
    if (then)
        *then = std::move(outcome.then);
    if (!outcome.error.isEmpty())
        return protocol::hubError(invocation->id, outcome.error, outcome.raisedByHub);
    return protocol::hubResult(invocation->id);
}

void ConnectionManager::received(const QString &connectionId, const QByteArray &frame)
{
    std::function<void()> then;
    const QByteArray result = runInvocation(connectionId, frame, &then);
    // Looked up only after the invocation, which may have removed the connection or replaced its
    // transport.
    const auto it = m_connections.find(connectionId);
    // With a burst of 100 the transport is closed at the 101st refusal in a row; one accepted call
    // sets the count back to 0. The connection itself remains and may reconnect until its
    // disconnect timer ends.
    if (it != m_connections.end() && it->second->refusedInARow > std::max(1, m_options.invocationBurst)) {
        // Refusing costs too; a client that keeps on regardless loses its transport.
        LUDO_LOG(QStringLiteral("hub::%1::kept on calling past its limit; transport closed").arg(connectionId));
        it->second->refusedInARow = 0;
        detach(*it->second, true);
        return;
    }
    // The result is sent before then runs, so whatever then enqueues reaches the client after it.
    // then runs even if the connection is gone and the result went nowhere.
    if (!result.isEmpty() && it != m_connections.end() && it->second->transport &&
        it->second->transport->kind() == Transport::Kind::Streaming)
        sendStreaming(*it->second, result);
    if (then)
        then();
}

} // namespace ludo::server
