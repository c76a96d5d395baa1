#pragma once

#include "hub/HubProtocol.h"
#include "hub/KeepAliveWheel.h"
#include "hub/Transport.h"

#include "platform/Scheduler.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

namespace ludo::server {

// What the hub offers the connection manager: it runs invocations and hears of forgotten
// connections.
class InvocationSink
{
public:
    virtual ~InvocationSink() = default;

    struct Outcome
    {
        QString error;           // non-empty: answered as an error result
        bool raisedByHub = false;
        std::function<void()> then; // runs after the result has been handed to the transport
    };
    virtual Outcome invoke(const QString &connectionId, const protocol::Invocation &invocation) = 0;
    virtual void connectionRemoved(const QString &connectionId) = 0;
};

// The persistent connections of the hub, independent of HTTP: negotiation, transports, the
// per-connection message buffer with its ids, replay after a reconnect, keep-alive, and forgetting a
// connection that has had no transport for DisconnectTimeout. All timing runs on the scheduler.
//
// Everything a client can make it hold is bounded: connections (negotiated ones that never
// connect wait in a pool of their own, expire after PendingTimeout and give way, oldest first, to
// newer ones), the replay buffer of each (by count, bytes and age) and the rate of its invocations
// (a token bucket; a connection that keeps on past its burst is cut off).
class ConnectionManager : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        double keepAliveTimeout = 20.0; // 0: off
        double disconnectTimeout = 30.0;
        double connectionTimeout = 110.0;
        double transportConnectTimeout = 5.0;
        double longPollDelay = 0.0;
        int bufferSize = 1000;
        qint64 bufferBytes = 256 * 1024;
        double bufferAge = 120.0;
        int maxConnections = 1000;
        // Negotiated connections that never had a transport, kept apart: 0 counts them with the
        // rest (a full server refuses), otherwise the oldest of them goes when the pool is full.
        int maxPendingConnections = 0;
        double pendingTimeout = 0; // 0: DisconnectTimeout
        double invocationsPerSecond = 0; // 0: no limit
        int invocationBurst = 100;
        QString appRelativeUrl = QStringLiteral("/signalr");
        QStringList hubs = {QStringLiteral("Event")};
    };

    // An HTTP answer without HTTP: the endpoint writes it.
    struct Reply
    {
        int status = 200;
        QByteArray body;
        bool json = true;
        std::function<void()> then; // to run once the body has been written
    };

    ConnectionManager(Scheduler &scheduler, Options options, QObject *parent = nullptr);
    ~ConnectionManager() override;

    void setSink(InvocationSink *sink) { m_sink = sink; }
    const Options &options() const { return m_options; }

    // peer: the socket's address, for the throttles of the calls made before sign-in.
    Reply negotiate(const QString &clientProtocol, const QString &connectionData, const QString &peer = {});
    // The address the connection negotiated from; empty when unknown.
    QString peerOf(const QString &connectionId) const;
    // connect (messageId ignored) or reconnect of a streaming transport, which the manager takes
    // over. false and *error, with transport left to the caller, when the token is unknown or the
    // messages after messageId are no longer all kept (the connection is then forgotten).
    bool attachStreaming(const QString &token, bool reconnect, const QString &messageId,
                         std::unique_ptr<Transport> &transport, QString *error = nullptr);
    // What attachStreaming would say, for refusing a WebSocket upgrade before it happens.
    bool canAttach(const QString &token, bool reconnect, const QString &messageId, QString *error = nullptr) const;
    // Long polling's connect: the initialisation message at once.
    Reply connectPolling(const QString &token);
    // poll and long polling's reconnect: answered at once when messages after messageId exist,
    // otherwise held until one arrives or ConnectionTimeout passes. Refusals as attachStreaming's.
    bool poll(const QString &token, const QString &messageId, std::unique_ptr<Transport> &transport,
              QString *error = nullptr);
    Reply start(const QString &token);
    // A message sent over HTTP (long polling's send); the body of the reply is the hub result.
    Reply send(const QString &token, const QByteArray &message);
    Reply abort(const QString &token);
    static Reply ping();

    // The hub's side: queue a client-method call for a connection. false when it is not known.
    bool enqueue(const QString &connectionId, const QByteArray &message);
    bool hasConnection(const QString &connectionId) const { return m_connections.count(connectionId) > 0; }
    bool hasTransport(const QString &connectionId) const;
    int connectionCount() const { return int(m_connections.size()); }
    int pendingCount() const { return int(m_pending.size()); }
    // The newest message id of a connection (0 before the first message).
    quint64 lastMessageId(const QString &connectionId) const;
    int bufferedCount(const QString &connectionId) const;
    qint64 bufferedBytes(const QString &connectionId) const;

private:
    struct Buffered
    {
        quint64 id;
        QByteArray message;
        double at;
    };
    struct TransportDeleter
    {
        void operator()(Transport *t) const;
    };
    struct Connection
    {
        QString id;
        QString token;
        QString protocol;
        QString peer;
        quint64 lastId = 0;
        quint64 droppedThrough = 0; // messages up to this id fell out of the buffer
        std::deque<Buffered> buffer;
        qint64 bufferBytes = 0;
        std::unique_ptr<Transport, TransportDeleter> transport;
        quint64 pollCursor = 0; // what the held poll has already seen
        bool started = false;
        bool everAttached = false; // false: still in the pending pool
        bool inWheel = false;
        double quietSince = 0; // the last frame out, or the time the last keep-alive was due
        double tokens = 0;     // invocations it may still make now
        double tokensAt = 0;
        int refusedInARow = 0;
        Scheduler::Handle disconnectTimer = 0;
        Scheduler::Handle pollTimer = 0;
        Scheduler::Handle flushTimer = 0;
    };

    Connection *byToken(const QString &token);
    const Connection *byToken(const QString &token) const;
    // Checks a client's cursor and drops what it has acknowledged; nullopt when messages it has
    // not seen are gone.
    std::optional<quint64> acknowledge(Connection &c, const QString &messageId, QString *error);
    bool cursorUsable(const Connection &c, const QString &messageId, QString *error) const;
    QList<QByteArray> messagesAfter(const Connection &c, quint64 cursor) const;
    void attach(Connection &c, std::unique_ptr<Transport> transport);
    void detach(Connection &c, bool closeIt);
    void transportClosed(const QString &connectionId, Transport *transport);
    void sendStreaming(Connection &c, const QByteArray &frame);
    void answerPoll(Connection &c);
    void armKeepAlive(Connection &c);
    void keepAlivesDue(const std::vector<QString> &ids);
    void trimBuffer(Connection &c);
    bool takeToken(Connection &c);
    void leavePending(Connection &c);
    void armDisconnect(Connection &c);
    void cancelTimers(Connection &c);
    void forget(const QString &connectionId, const char *why);
    void received(const QString &connectionId, const QByteArray &frame);
    QByteArray runInvocation(const QString &connectionId, const QByteArray &frame, std::function<void()> *then);

    Scheduler &m_scheduler;
    Options m_options;
    InvocationSink *m_sink = nullptr;
    std::unordered_map<QString, std::unique_ptr<Connection>> m_connections; // by connection id
    QHash<QString, QString> m_tokens;                                      // token -> connection id
    std::deque<QString> m_pendingOrder; // negotiation order; ids that left the pool are skipped
    QSet<QString> m_pending;
    KeepAliveWheel m_keepAlives;
};

} // namespace ludo::server
