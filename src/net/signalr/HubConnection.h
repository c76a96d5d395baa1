#pragma once

#include "net/signalr/ConnectionState.h"
#include "net/signalr/HttpClient.h"
#include "net/signalr/Protocol.h"
#include "net/signalr/Transport.h"
#include "net/signalr/TransportFactory.h"
#include "net/signalr/UrlBuilder.h"
#include "platform/Scheduler.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace ludo::signalr {

// The seams of a HubConnection. Anything left null is made by the connection: a NetworkHttpClient
// on network (or on an access manager of its own), the default transports, Scheduler::Instance().
struct HubConnectionDependencies
{
    Scheduler *scheduler = nullptr;
    QNetworkAccessManager *network = nullptr;
    HttpClient *http = nullptr;
    TransportFactory *transports = nullptr;
};

// A connection of the classic hub protocol (client protocol 1.5) to one server URL and a fixed set
// of hubs: negotiate, connect a transport, wait for the server's initialisation message, start;
// then client-method calls in, hub invocations out. A dead or dropped transport is reconnected
// with the cursor for as long as the server keeps the connection (DisconnectTimeout); after that
// the connection reports closed and the layer above starts over.
//
// Everything runs on the thread that owns it, and every delay is on the Scheduler.
class HubConnection : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ludo::signalr::ConnectionState state READ state NOTIFY stateChanged)

public:
    using Dependencies = HubConnectionDependencies;

    struct InvocationResult
    {
        bool ok = false;
        QJsonValue value;      // R
        QString error;         // E, or why no answer came
        bool hubError = false; // H: the hub method itself failed
        QJsonValue errorData;  // D
    };
    using ResultCallback = std::function<void(const InvocationResult &)>;
    using ClientMethod = std::function<void(const QJsonArray &arguments)>;

    // The reference client's default pause before each reconnect attempt.
    static constexpr double DefaultReconnectDelay = 2.0;
    // Limit for the negotiate and start requests.
    static constexpr double DefaultRequestTimeout = 30.0;

    HubConnection(const QString &url, const QStringList &hubNames, Dependencies dependencies = {},
                  QObject *parent = nullptr);
    // Dropping a connection closes its transport quietly: no signals, no callbacks.
    ~HubConnection() override;

    ConnectionState state() const { return m_state; }
    QString url() const { return m_urls.baseUrl(); }
    QStringList hubNames() const { return m_hubNames; }
    QString connectionId() const { return m_negotiation.ConnectionId; }
    Cursor cursor() const { return m_cursor; }
    std::optional<TransportKind> transportKind() const;
    const NegotiateResponse &negotiation() const { return m_negotiation; }

    // Transports the connection may use, in the order to try them (default: all, as negotiate allows).
    void setTransports(const QList<TransportKind> &kinds) { m_allowedTransports = kinds; }
    void setReconnectDelay(double seconds) { m_reconnectDelay = std::max(0.0, seconds); }
    void setRequestTimeout(double seconds) { m_requestTimeout = std::max(0.001, seconds); }

    // Starts from Initial or Closed; does nothing while a start, the connection or a reconnect is
    // under way.
    void open();
    // Ends the connection (telling the server with /abort) and reports closed.
    void close();
    // From Closed or Initial: open(). When connected: drop the transport and reconnect now.
    // Otherwise the connection is already on its way and nothing changes.
    void reconnect();

    // Client methods, matched by hub and method name without regard to case. One handler per name;
    // registering again replaces it.
    void on(const QString &hub, const QString &method, ClientMethod handler);
    void off(const QString &hub, const QString &method);
    void offAll();

    // Sends {"H":hub,"M":method,"A":arguments,"I":id} and returns the id (ids count up from 0 over
    // the life of the object), or -1 when it could not be sent; done is then called with the error,
    // from the scheduler, never inside invoke(). Pending results are settled with an error when
    // the connection starts reconnecting or closes.
    qint64 invoke(const QString &hub, const QString &method, const QJsonArray &arguments = {},
                  ResultCallback done = {});
    int pendingInvocations() const { return int(m_pending.size()); }

    // Drops the client-method calls received while the connection was still starting.
    void clearBuffer() { m_buffer.clear(); }

    // The state object the server keeps for a hub ("S" of client calls and results).
    QJsonObject hubState(const QString &hub) const { return m_hubState.value(hub.toLower()); }

Q_SIGNALS:
    void connected();
    void closed();
    void error(const QString &message);
    void reconnecting();
    void reconnected();
    void stateChanged(ludo::signalr::ConnectionState oldState, ludo::signalr::ConnectionState newState);
    // Nothing has been heard for two thirds of the keep-alive timeout.
    void connectionSlow();

private:
    void setState(ConnectionState state);
    void onNegotiated(quint64 attempt, const HttpResponse &response);
    void startTransport(int index);
    Transport *attach(TransportKind kind);
    void onTransportOpened();
    void onTransportFailed(const QString &reason);
    void onFrame(const QByteArray &frame);
    void handlePersistent(const ServerMessage &message);
    void handleResult(const ServerMessage &message);
    void dispatch(const ClientInvocation &invocation);
    void sendStart();
    void onStarted(quint64 attempt, const HttpResponse &response);
    void beginReconnect(const QString &reason);
    void attemptReconnect();
    void finishReconnect();
    void startKeepAliveWatch();
    void checkKeepAlive();
    // Closes from any live state; with notifyServer an /abort is posted, a non-empty error is
    // reported before the state changes.
    void shutDown(bool notifyServer, const QString &errorText);
    void failPending(const QString &why);
    void dropTransport();
    void cancelTimers();
    void armRequestTimeout(double seconds, const QString &what);
    TransportSession session(bool reconnect) const;

    Scheduler *m_scheduler = nullptr;
    std::unique_ptr<NetworkHttpClient> m_ownHttp;
    std::unique_ptr<TransportFactory> m_ownTransports;
    HttpClient *m_http = nullptr;
    TransportFactory *m_transports = nullptr;

    QStringList m_hubNames;
    UrlBuilder m_urls;
    NegotiateResponse m_negotiation;
    ConnectionState m_state = ConnectionState::Initial;
    quint64 m_attempt = 0; // bumped by every open and close; stale answers compare against it

    QList<TransportKind> m_allowedTransports{TransportKind::WebSockets, TransportKind::LongPolling};
    QList<TransportKind> m_order;
    int m_transportIndex = -1;
    QPointer<Transport> m_transport;
    std::optional<TransportKind> m_kind;
    bool m_awaitingInit = false;

    Cursor m_cursor;
    double m_lastHeard = 0;
    bool m_slowReported = false;

    double m_reconnectDelay = DefaultReconnectDelay;
    double m_requestTimeout = DefaultRequestTimeout;
    HttpClient::RequestId m_request = 0;
    Scheduler::Handle m_requestTimer = 0;
    Scheduler::Handle m_transportTimer = 0;
    Scheduler::Handle m_keepAliveTimer = 0;
    Scheduler::Handle m_disconnectTimer = 0;
    Scheduler::Handle m_reconnectTimer = 0;

    struct PendingInvocation
    {
        QString hub; // lower case: a result's "S" belongs to the hub that was called
        ResultCallback done;
    };
    qint64 m_nextInvocationId = 0;
    std::map<qint64, PendingInvocation> m_pending;
    QHash<QString, QHash<QString, ClientMethod>> m_handlers; // lower-case hub -> lower-case method
    QHash<QString, QJsonObject> m_hubState;
    QList<ClientInvocation> m_buffer;
};

} // namespace ludo::signalr
