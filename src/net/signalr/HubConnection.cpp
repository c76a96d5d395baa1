/*
 * Drives one hub connection as a state machine fed by HTTP answers, transport signals and
 * scheduler timers. open() negotiates, onNegotiated() picks the transports, startTransport()
 * attaches one, its initialisation message triggers sendStart(), and onStarted() enters Connected
 * and releases the buffered calls. From then on onFrame() routes client calls to handlers and
 * results to pending invocations, while a silent or failed transport leads to beginReconnect().
 * Slots and callbacks may close or reopen the connection at nearly any step, so code that has just
 * run one compares its saved attempt number with m_attempt before it goes on. Errors that cannot
 * be retried end in shutDown().
 */
#include "net/signalr/HubConnection.h"

#include "platform/json/Json.h"
#include "platform/Log.h"

#include <utility>

namespace ludo::signalr {

namespace {

const QString NotConnected = QStringLiteral("the connection is not connected");
const QString ClosedBeforeResult =
    QStringLiteral("Connection was disconnected before invocation result was received.");
const QString ReconnectingBeforeResult =
    QStringLiteral("Connection started reconnecting before invocation result was received.");
const QByteArray FormContentType = QByteArrayLiteral("application/x-www-form-urlencoded; charset=UTF-8");

// Guards against a timer that would fire again at the same instant forever when the float
// difference is a rounding error.
constexpr double Epsilon = 1e-9;
constexpr double MinimumRecheck = 0.001;

void log(const QString &text) { LUDO_LOG(Log::timed("HubConnection", text)); }

// For responses that are not ok(). The error is empty when the exchange worked but the status was
// outside 200 to 299, so the number has to serve as the reason, as in "status 304".
QString failureText(const HttpResponse &response)
{
    if (!response.error.isEmpty())
        return response.error;
    return QStringLiteral("status %1").arg(response.status);
}

} // namespace

HubConnection::HubConnection(const QString &url, const QStringList &hubNames, Dependencies dependencies,
                             QObject *parent)
    : QObject(parent), m_hubNames(hubNames), m_urls(url, hubNames)
{
    // Objects passed in stay with the caller and must outlive the connection, whose destructor
    // still uses the scheduler and the HTTP client. Both are settled before the transports because
    // the default factory is built from them.
    m_scheduler = dependencies.scheduler ? dependencies.scheduler : Scheduler::Instance();
    if (dependencies.http) {
        m_http = dependencies.http;
    } else {
        m_ownHttp = std::make_unique<NetworkHttpClient>(dependencies.network);
        m_http = m_ownHttp.get();
    }
    if (dependencies.transports) {
        m_transports = dependencies.transports;
    } else {
        m_ownTransports = std::make_unique<DefaultTransportFactory>(m_http, m_scheduler);
        m_transports = m_ownTransports.get();
    }
}

HubConnection::~HubConnection()
{
    // Unlike shutDown(), this posts no abort to the server and leaves pending invocations without
    // a callback.
    ++m_attempt;
    cancelTimers();
    if (m_request)
        m_http->abort(m_request);
    m_request = 0;
    dropTransport();
    // Transports still waiting for deleteLater hold requests of the HTTP client, which goes
    // before the QObject base would delete them.
    qDeleteAll(findChildren<Transport *>(Qt::FindDirectChildrenOnly));
}

std::optional<TransportKind> HubConnection::transportKind() const { return m_kind; }

void HubConnection::setState(ConnectionState state)
{
    if (state == m_state)
        return;
    const ConnectionState old = m_state;
    // The new state is stored before the signal, so slots that read state() see it. A slot may
    // also call open() or close() here, which is why callers check m_attempt after this returns.
    m_state = state;
    Q_EMIT stateChanged(old, state);
}

void HubConnection::open()
{
    if (m_state != ConnectionState::Initial && m_state != ConnectionState::Closed)
        return;
    // From here on, answers and timers that saved an earlier number are ignored.
    const quint64 attempt = ++m_attempt;
    // Token, cursor and transport choice belong to one server connection and are cleared for the
    // new one. Client handlers, hub state and the invocation counter carry over.
    m_negotiation = {};
    m_urls.setConnectionToken({});
    m_cursor = {};
    m_kind.reset();
    m_buffer.clear();
    m_order.clear();
    m_transportIndex = -1;
    setState(ConnectionState::Negotiating);
    // A slot of stateChanged closed the connection, so this start must not send its request.
    if (attempt != m_attempt)
        return;
    const QString invalid = m_urls.validate();
    if (!invalid.isEmpty()) {
        shutDown(false, invalid);
        return;
    }
    log(QStringLiteral("negotiating"));
    // The HTTP client never runs a callback inside get(), so m_request holds the id before the
    // lambda clears it.
    m_request = m_http->get(m_urls.negotiate(), [this, attempt](const HttpResponse &response) {
        if (attempt != m_attempt)
            return;
        m_request = 0;
        onNegotiated(attempt, response);
    });
    armRequestTimeout(m_requestTimeout, QStringLiteral("negotiate"));
}

void HubConnection::close()
{
    if (m_state == ConnectionState::Closed)
        return;
    if (m_state == ConnectionState::Initial) {
        // Never opened: still report the close, since callers wait for it.
        ++m_attempt;
        setState(ConnectionState::Closed);
        Q_EMIT closed();
        return;
    }
    shutDown(true, QString());
}

void HubConnection::reconnect()
{
    switch (m_state) {
    case ConnectionState::Initial:
    case ConnectionState::Closed: open(); return;
    case ConnectionState::Connected: beginReconnect(QStringLiteral("a reconnect was asked for")); return;
    default: return;
    }
}

// One timer serves both negotiate and start, because start is sent only after negotiate has been
// answered.
void HubConnection::armRequestTimeout(double seconds, const QString &what)
{
    m_scheduler->cancel(m_requestTimer);
    const quint64 attempt = m_attempt;
    m_requestTimer = m_scheduler->after(seconds, [this, attempt, what]() {
        m_requestTimer = 0;
        if (attempt != m_attempt)
            return;
        if (m_request)
            m_http->abort(m_request);
        m_request = 0;
        // After a negotiate timeout this posts no abort despite the true, since no transport kind
        // or token is known yet. After a start timeout both are known and the server is told.
        shutDown(true, what + QStringLiteral(" was not answered in time"));
    }, this);
}

void HubConnection::onNegotiated(quint64 attempt, const HttpResponse &response)
{
    m_scheduler->cancel(m_requestTimer);
    m_requestTimer = 0;
    if (!response.ok()) {
        shutDown(false, QStringLiteral("negotiate failed: ") + failureText(response));
        return;
    }
    QString error;
    auto negotiation = parseNegotiate(response.body, &error);
    if (!negotiation) {
        shutDown(false, error);
        return;
    }
    // The version must match exactly as text; neither an older nor a newer one is accepted.
    if (negotiation->ProtocolVersion != QLatin1String(UrlBuilder::ClientProtocol)) {
        shutDown(false, QStringLiteral("the server speaks protocol %1, this client speaks %2")
                            .arg(negotiation->ProtocolVersion, QLatin1String(UrlBuilder::ClientProtocol)));
        return;
    }
    m_negotiation = *negotiation;
    m_urls.setConnectionToken(m_negotiation.ConnectionToken);
    // Keeps the kinds that both the negotiate answer and setTransports() permit. startTransport()
    // walks this list by index.
    for (TransportKind kind : TransportFactory::order(m_negotiation.TryWebSockets)) {
        if (m_allowedTransports.contains(kind))
            m_order.append(kind);
    }
    if (m_order.isEmpty()) {
        shutDown(true, QStringLiteral("no allowed transport is offered by the server"));
        return;
    }
    setState(ConnectionState::Connecting);
    if (attempt != m_attempt)
        return;
    startTransport(0);
}

Transport *HubConnection::attach(TransportKind kind)
{
    // There is at most one current transport. The old one goes first, and each lambda below
    // compares its own transport with m_transport, so a replaced one can no longer affect the
    // state.
    dropTransport();
    Transport *transport = m_transports->create(kind, this);
    if (!transport)
        return nullptr;
    m_transport = transport;
    m_kind = kind;
    connect(transport, &Transport::opened, this, [this, transport]() {
        if (transport == m_transport)
            onTransportOpened();
    });
    connect(transport, &Transport::frameReceived, this, [this, transport](const QByteArray &frame) {
        if (transport == m_transport)
            onFrame(frame);
    });
    connect(transport, &Transport::failed, this, [this, transport](const QString &reason) {
        if (transport == m_transport)
            onTransportFailed(reason);
    });
    return transport;
}

void HubConnection::startTransport(int index)
{
    m_transportIndex = index;
    const TransportKind kind = m_order.at(index);
    log(QStringLiteral("connecting with ") + UrlBuilder::transportName(kind));
    Transport *transport = attach(kind);
    if (!transport) {
        onTransportFailed(QStringLiteral("no transport of that kind"));
        return;
    }
    m_awaitingInit = true;
    m_scheduler->cancel(m_transportTimer);
    // This limit runs until the initialisation message arrives, not just until the transport
    // opens. The flag and the timer are set before open(), so anything reported from inside open()
    // already finds them.
    m_transportTimer = m_scheduler->after(m_negotiation.TransportConnectTimeout, [this, transport]() {
        m_transportTimer = 0;
        if (transport == m_transport)
            onTransportFailed(QStringLiteral("no initialisation message in time"));
    }, this);
    transport->open(session(false));
}

TransportSession HubConnection::session(bool reconnect) const
{
    TransportSession session;
    session.urls = m_urls;
    session.reconnect = reconnect;
    // The cursor is handed over as a function, so the transport reads the position current at the
    // time of each request rather than the one at opening.
    session.cursor = [this]() { return m_cursor; };
    session.connectionTimeout = m_negotiation.ConnectionTimeout;
    session.longPollDelay = m_negotiation.LongPollDelay;
    return session;
}

void HubConnection::onTransportOpened()
{
    // While reconnecting, an open transport is enough. On a first connect it is not: the
    // initialisation message and the start request still have to follow.
    if (m_state == ConnectionState::Reconnecting)
        finishReconnect();
}

void HubConnection::onTransportFailed(const QString &reason)
{
    m_scheduler->cancel(m_transportTimer);
    m_transportTimer = 0;
    switch (m_state) {
    case ConnectionState::Connecting:
        // Falling back is possible only before the initialisation message. With two kinds in
        // m_order, a failure at index 0 gives 1 < 2 and starts the second; a failure at index 1
        // gives 2 < 2 and closes the connection. Once start is under way, a failure closes it as
        // well.
        if (m_awaitingInit && m_transportIndex + 1 < m_order.size()) {
            log(QStringLiteral("transport failed (%1), trying the next one").arg(reason));
            startTransport(m_transportIndex + 1);
        } else {
            shutDown(true, QStringLiteral("could not connect: ") + reason);
        }
        return;
    case ConnectionState::Connected: beginReconnect(reason); return;
    case ConnectionState::Reconnecting:
        log(QStringLiteral("reconnect attempt failed: ") + reason);
        dropTransport();
        m_scheduler->cancel(m_reconnectTimer);
        // m_disconnectTimer is left running, so these retries end when it fires, however many have
        // failed.
        m_reconnectTimer = m_scheduler->after(m_reconnectDelay, [this]() {
            m_reconnectTimer = 0;
            attemptReconnect();
        }, this);
        return;
    default: dropTransport(); return;
    }
}

void HubConnection::onFrame(const QByteArray &frame)
{
    // Any frame counts as a sign of life, even one that cannot be parsed. Clearing the flag lets a
    // later silence be reported as slow again.
    m_lastHeard = m_scheduler->now();
    m_slowReported = false;
    const quint64 attempt = m_attempt;
    if (m_state == ConnectionState::Reconnecting) {
        // Anything arriving on the new transport proves it works.
        finishReconnect();
        if (attempt != m_attempt)
            return;
    }
    const ServerMessage message = parseServerMessage(frame);
    switch (message.kind) {
    case ServerMessage::Kind::Invalid:
        log(QStringLiteral("dropped a frame of %1 bytes: %2").arg(frame.size()).arg(message.error));
        return;
    case ServerMessage::Kind::KeepAlive:
    case ServerMessage::Kind::Progress: return;
    case ServerMessage::Kind::Result: handleResult(message); return;
    case ServerMessage::Kind::Persistent: handlePersistent(message); return;
    }
}

void HubConnection::handlePersistent(const ServerMessage &message)
{
    const quint64 attempt = m_attempt;
    // The server has already ended the connection, so no abort is posted, and the empty text means
    // that closed() comes without error().
    if (message.disconnect) {
        log(QStringLiteral("the server ended the connection"));
        shutDown(false, QString());
        return;
    }
    // The cursor moves before the handlers run, so a reconnect started by one of them resumes
    // after this message. A field the message lacks leaves the old value in place.
    if (message.groupsToken)
        m_cursor.groupsToken = *message.groupsToken;
    if (message.messageId)
        m_cursor.messageId = *message.messageId;
    // The message carries milliseconds and the transport takes seconds: 1500 becomes 1.5.
    if (message.longPollDelayMs && m_transport)
        m_transport->setLongPollDelay(*message.longPollDelayMs / 1000.0);
    if (message.droppedMessages > 0)
        log(QStringLiteral("dropped %1 entries that are not client-method calls").arg(message.droppedMessages));

    // Calls that arrive while still Connecting wait in m_buffer until onStarted() delivers them.
    for (const ClientInvocation &invocation : message.messages) {
        if (m_state == ConnectionState::Connected)
            dispatch(invocation);
        else
            m_buffer.append(invocation);
        if (attempt != m_attempt)
            return; // a handler closed the connection
    }

    // Comes after the loop, so calls in the initialisation message itself are buffered before
    // start is sent. Clearing the flag keeps a second such message from sending start again.
    if (message.initialized && m_awaitingInit && m_state == ConnectionState::Connecting) {
        m_awaitingInit = false;
        m_scheduler->cancel(m_transportTimer);
        m_transportTimer = 0;
        sendStart();
        return;
    }
    if (message.shouldReconnect && m_state == ConnectionState::Connected)
        beginReconnect(QStringLiteral("the server asked for a reconnect"));
}

void HubConnection::handleResult(const ServerMessage &message)
{
    bool numeric = false;
    // The id arrives as text. One that is not a number is treated like an unknown id and dropped.
    const qint64 id = message.invocationId.toLongLong(&numeric);
    auto it = numeric ? m_pending.find(id) : m_pending.end();
    if (it == m_pending.end()) {
        log(QStringLiteral("dropped the result of unknown invocation %1").arg(message.invocationId));
        return;
    }
    // Taken out of the map before the callback runs, because the callback may invoke again or
    // close the connection, and both change m_pending.
    PendingInvocation pending = std::move(it->second);
    m_pending.erase(it);
    // Merged key by key, before the callback, so hubState() is up to date inside it. With {a:1,
    // b:2} stored, a message carrying {b:3} leaves {a:1, b:3}.
    if (!message.state.isEmpty()) {
        QJsonObject &state = m_hubState[pending.hub];
        for (auto key = message.state.begin(); key != message.state.end(); ++key)
            state.insert(key.key(), key.value());
    }
    if (!pending.done)
        return;
    InvocationResult result;
    result.ok = !message.failed;
    result.value = message.result;
    result.error = message.errorText;
    result.hubError = message.hubException;
    result.errorData = message.errorData;
    pending.done(result);
}

void HubConnection::dispatch(const ClientInvocation &invocation)
{
    const QString hub = invocation.hub.toLower();
    // The state is merged even when no handler is registered for the call, since later invocations
    // on this hub send it back.
    if (!invocation.state.isEmpty()) {
        QJsonObject &state = m_hubState[hub];
        for (auto key = invocation.state.begin(); key != invocation.state.end(); ++key)
            state.insert(key.key(), key.value());
    }
    const auto hubIt = m_handlers.constFind(hub);
    // The empty iterator stands in when the hub is unknown. The test below checks the hub first,
    // so it is never compared or read.
    const auto methodIt = hubIt == m_handlers.cend() ? QHash<QString, ClientMethod>::const_iterator()
                                                     : hubIt->constFind(invocation.method.toLower());
    if (hubIt == m_handlers.cend() || methodIt == hubIt->cend()) {
        log(QStringLiteral("no client method %1 on hub %2").arg(invocation.method, invocation.hub));
        return;
    }
    // A copy: the handler may remove itself.
    const ClientMethod handler = *methodIt;
    handler(invocation.arguments);
}

void HubConnection::sendStart()
{
    const quint64 attempt = m_attempt;
    // m_kind is set here: the initialisation message that leads to this call came through a
    // transport made by attach(), which sets it.
    m_request = m_http->get(m_urls.start(*m_kind), [this, attempt](const HttpResponse &response) {
        if (attempt != m_attempt)
            return;
        m_request = 0;
        onStarted(attempt, response);
    });
    armRequestTimeout(m_requestTimeout, QStringLiteral("start"));
}

void HubConnection::onStarted(quint64 attempt, const HttpResponse &response)
{
    m_scheduler->cancel(m_requestTimer);
    m_requestTimer = 0;
    if (!response.ok()) {
        shutDown(true, QStringLiteral("start failed: ") + failureText(response));
        return;
    }
    const auto answer = json::parseObject(response.body);
    // A success status alone is not enough; the body must be a JSON object whose Response is
    // "started".
    if (!answer || answer->value(QLatin1String("Response")).toString() != QLatin1String("started")) {
        shutDown(true, QStringLiteral("start was not acknowledged"));
        return;
    }
    log(QStringLiteral("connected with ") + UrlBuilder::transportName(*m_kind));
    // Set before the buffered calls go out, so their handlers can already use invoke().
    setState(ConnectionState::Connected);
    if (attempt != m_attempt)
        return;
    startKeepAliveWatch();
    // Calls that came while starting go to their handlers first, as the reference client does.
    const QList<ClientInvocation> buffered = std::exchange(m_buffer, {});
    for (const ClientInvocation &invocation : buffered) {
        dispatch(invocation);
        if (attempt != m_attempt || m_state != ConnectionState::Connected)
            return;
    }
    Q_EMIT connected();
}

void HubConnection::beginReconnect(const QString &reason)
{
    const quint64 attempt = m_attempt;
    log(QStringLiteral("reconnecting: ") + reason);
    // The transport and the keep-alive timer go before any signal, so slots find a connection that
    // refuses to send and no check fires in the meantime.
    dropTransport();
    m_scheduler->cancel(m_keepAliveTimer);
    m_keepAliveTimer = 0;
    setState(ConnectionState::Reconnecting);
    if (attempt != m_attempt)
        return;
    Q_EMIT reconnecting();
    if (attempt != m_attempt || m_state != ConnectionState::Reconnecting)
        return;
    failPending(ReconnectingBeforeResult);
    if (attempt != m_attempt || m_state != ConnectionState::Reconnecting)
        return;
    // The server keeps the connection for DisconnectTimeout after losing it; later a reconnect
    // cannot succeed, and the layer above must start over.
    m_scheduler->cancel(m_disconnectTimer);
    // Armed once per loss and not per attempt, so the limit counts from the loss. With a
    // DisconnectTimeout of 30 s and a delay of 2 s, the first attempt starts at 2 s and the last
    // must succeed before 30 s.
    m_disconnectTimer = m_scheduler->after(m_negotiation.DisconnectTimeout, [this]() {
        m_disconnectTimer = 0;
        shutDown(false, QStringLiteral("the connection could not be re-established in time"));
    }, this);
    m_scheduler->cancel(m_reconnectTimer);
    m_reconnectTimer = m_scheduler->after(m_reconnectDelay, [this]() {
        m_reconnectTimer = 0;
        attemptReconnect();
    }, this);
}

void HubConnection::attemptReconnect()
{
    if (m_state != ConnectionState::Reconnecting || !m_kind)
        return;
    // Reconnecting stays with the kind that was connected; m_order is not consulted again.
    Transport *transport = attach(*m_kind);
    if (!transport) {
        shutDown(false, QStringLiteral("no transport to reconnect with"));
        return;
    }
    m_scheduler->cancel(m_transportTimer);
    // When this runs out, onTransportFailed() drops the transport and schedules another attempt.
    m_transportTimer = m_scheduler->after(m_negotiation.TransportConnectTimeout, [this, transport]() {
        m_transportTimer = 0;
        if (transport == m_transport)
            onTransportFailed(QStringLiteral("the reconnect was not answered in time"));
    }, this);
    transport->open(session(true));
}

// Reached from the transport's opened signal or from its first frame, whichever comes first. The
// state is Connected afterwards, so the other one does not run it again.
void HubConnection::finishReconnect()
{
    const quint64 attempt = m_attempt;
    // Cancelled before any signal: a disconnect timer left running would later close the working
    // connection.
    for (Scheduler::Handle *timer : {&m_transportTimer, &m_disconnectTimer, &m_reconnectTimer}) {
        m_scheduler->cancel(*timer);
        *timer = 0;
    }
    log(QStringLiteral("reconnected"));
    setState(ConnectionState::Connected);
    if (attempt != m_attempt || m_state != ConnectionState::Connected)
        return;
    startKeepAliveWatch();
    Q_EMIT reconnected();
}

void HubConnection::startKeepAliveWatch()
{
    m_scheduler->cancel(m_keepAliveTimer);
    m_keepAliveTimer = 0;
    m_lastHeard = m_scheduler->now();
    m_slowReported = false;
    const auto timeout = m_negotiation.keepAliveSeconds();
    // Without a keep-alive timeout from negotiate, or on a transport that does not support it,
    // silence means nothing and is not watched.
    if (!timeout || !m_transport || !m_transport->supportsKeepAlive())
        return;
    // The first check falls where the slow warning is due: with a timeout of 30 s, after 20 s.
    m_keepAliveTimer = m_scheduler->after(*timeout * 2.0 / 3.0, [this]() { checkKeepAlive(); }, this);
}

void HubConnection::checkKeepAlive()
{
    m_keepAliveTimer = 0;
    const auto timeout = m_negotiation.keepAliveSeconds();
    if (m_state != ConnectionState::Connected || !timeout)
        return;
    const double elapsed = m_scheduler->now() - m_lastHeard;
    if (elapsed >= *timeout - Epsilon) {
        beginReconnect(QStringLiteral("nothing heard for %1 s").arg(*timeout));
        return;
    }
    const double warnAt = *timeout * 2.0 / 3.0;
    if (elapsed >= warnAt - Epsilon && !m_slowReported) {
        m_slowReported = true;
        const quint64 attempt = m_attempt;
        log(QStringLiteral("the connection is slow"));
        Q_EMIT connectionSlow();
        // The slot may have closed the connection or started another watch. The handle was zeroed
        // on entry, so a non-zero value means a new timer is already set, and going on would leave
        // two running.
        if (attempt != m_attempt || m_state != ConnectionState::Connected || m_keepAliveTimer)
            return;
    }
    // Waits exactly until the next limit would be reached. With a timeout of 30 s and a frame
    // heard 5 s ago, the next check is in 15 s, when the silence would be 20 s. Once the warning
    // is out at 20 s, the next check is in 10 s and reconnects if nothing has come.
    const double next = (m_slowReported ? *timeout : warnAt) - elapsed;
    m_keepAliveTimer = m_scheduler->after(std::max(next, MinimumRecheck), [this]() { checkKeepAlive(); }, this);
}

void HubConnection::shutDown(bool notifyServer, const QString &errorText)
{
    if (m_state == ConnectionState::Initial || m_state == ConnectionState::Closed)
        return;
    // Raised before anything is cancelled, so a callback that still gets through finds itself
    // outdated.
    ++m_attempt;
    cancelTimers();
    if (m_request)
        m_http->abort(m_request);
    m_request = 0;
    // The abort URL needs a transport kind and a connection token, so a connection that fails
    // earlier tells the server nothing. The answer is not waited for.
    if (notifyServer && m_kind && !m_urls.connectionToken().isEmpty())
        m_http->post(m_urls.abort(*m_kind), QByteArray(), FormContentType, {});
    dropTransport();
    m_awaitingInit = false;
    m_buffer.clear();
    auto pending = std::exchange(m_pending, {});

    if (!errorText.isEmpty()) {
        log(QStringLiteral("error: ") + errorText);
        // The state has not changed yet, so an open() called from a slot of error() does nothing.
        Q_EMIT error(errorText);
    }
    log(QStringLiteral("closed"));
    setState(ConnectionState::Closed);
    // Settled after the state change, so an invoke() made from one of these callbacks is rejected
    // instead of joining the connection being closed.
    for (auto &[id, invocation] : pending) {
        if (invocation.done)
            invocation.done(InvocationResult{false, QJsonValue(), ClosedBeforeResult, false, QJsonValue()});
    }
    Q_EMIT closed();
}

void HubConnection::failPending(const QString &why)
{
    // The map is emptied before the callbacks run, so they cannot change it during the loop and no
    // entry is settled twice.
    auto pending = std::exchange(m_pending, {});
    for (auto &[id, invocation] : pending) {
        if (invocation.done)
            invocation.done(InvocationResult{false, QJsonValue(), why, false, QJsonValue()});
    }
}

void HubConnection::dropTransport()
{
    m_scheduler->cancel(m_transportTimer);
    m_transportTimer = 0;
    if (!m_transport)
        return;
    Transport *transport = m_transport;
    // The pointer is cleared and the signals are cut before close(), so whatever close() reports
    // is not taken for a new failure. Deletion is deferred because this can run inside a signal of
    // that same transport.
    m_transport = nullptr;
    transport->disconnect(this);
    transport->close();
    transport->deleteLater();
}

void HubConnection::cancelTimers()
{
    for (Scheduler::Handle *timer :
         {&m_requestTimer, &m_transportTimer, &m_keepAliveTimer, &m_disconnectTimer, &m_reconnectTimer}) {
        m_scheduler->cancel(*timer);
        *timer = 0;
    }
}

void HubConnection::on(const QString &hub, const QString &method, ClientMethod handler)
{
    // An empty handler means unregistering, so dispatch() never finds one it cannot call.
    if (!handler) {
        off(hub, method);
        return;
    }
    m_handlers[hub.toLower()].insert(method.toLower(), std::move(handler));
}

void HubConnection::off(const QString &hub, const QString &method)
{
    auto it = m_handlers.find(hub.toLower());
    if (it == m_handlers.end())
        return;
    it->remove(method.toLower());
    if (it->isEmpty())
        m_handlers.erase(it);
}

void HubConnection::offAll() { m_handlers.clear(); }

qint64 HubConnection::invoke(const QString &hub, const QString &method, const QJsonArray &arguments,
                             ResultCallback done)
{
    auto reject = [this, &done](const QString &why) -> qint64 {
        log(QStringLiteral("invocation not sent: ") + why);
        // Copies done into the timer, since the reference is gone once invoke() returns. A
        // rejected call uses up no id.
        if (done)
            m_scheduler->after(0, [done, why]() { done(InvocationResult{false, QJsonValue(), why, false, QJsonValue()}); },
                               this);
        return -1;
    };
    bool known = false;
    for (const QString &name : m_hubNames)
        known = known || name.compare(hub, Qt::CaseInsensitive) == 0;
    if (!known)
        return reject(QStringLiteral("the connection was not made for hub ") + hub);
    if (m_state != ConnectionState::Connected || !m_transport)
        return reject(NotConnected);

    const QString hubKey = hub.toLower();
    const qint64 id = m_nextInvocationId++;
    // Registered before sending, so the entry is there when the send callback or the server's
    // result looks for it.
    m_pending.emplace(id, PendingInvocation{hubKey, std::move(done)});
    const QByteArray message = writeHubInvocation(hubKey, method, arguments, id, m_hubState.value(hubKey));
    const quint64 attempt = m_attempt;
    m_transport->send(message, [this, id, attempt](const QString &error) {
        // An empty error only means that the message went out. The entry then waits for
        // handleResult(), or for a reconnect or close to settle it.
        if (error.isEmpty())
            return;
        // Settled from the scheduler so that no callback runs inside invoke().
        m_scheduler->after(0, [this, id, attempt, error]() {
            if (attempt != m_attempt)
                return;
            auto it = m_pending.find(id);
            // The result or a reconnect may have settled the call since the failure was reported.
            // Finding the entry gone keeps done from running twice.
            if (it == m_pending.end())
                return;
            PendingInvocation pending = std::move(it->second);
            m_pending.erase(it);
            if (pending.done)
                pending.done(InvocationResult{false, QJsonValue(), QStringLiteral("not sent: ") + error, false,
                                              QJsonValue()});
        }, this);
    });
    return id;
}

} // namespace ludo::signalr
