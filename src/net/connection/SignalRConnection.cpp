/*
 * Keeps one hub connection to the game server and carries encrypted calls over it, with a separate
 * HTTP path for API calls. Outgoing hub calls become JSON, are encrypted in send and invoked on
 * the current connection; incoming ones are decrypted, parsed into records and emitted as signals
 * or passed to handlers. Requests that need a connection wait in one queue, which is run on
 * connecting and failed on closing. A close starts a repeating reconnect schedule, held back by a
 * missing network or offline mode. activate comes first, since it sets the keys the calls use.
 */
#include "net/connection/SignalRConnection.h"

#include "net/connection/Tembrik.h"
#include "net/signalr/HttpClient.h"
#include "net/signalr/UrlBuilder.h"
#include "platform/cipher/Encrypt.h"
#include "platform/json/Json.h"
#include "platform/Log.h"
#include "records/NetworkConstant.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QUrl>

#include <utility>

namespace ludo::net {

namespace NC = NetworkConstant;
using State = signalr::ConnectionState;

namespace {

const QByteArray FormContentType = QByteArrayLiteral("application/x-www-form-urlencoded");

void log(const QString &text)
{
    LUDO_LOG(Log::timed("SignalRConnection", text));
}

QString number(int value)
{
    return QString::number(value);
}
QString flag(bool value)
{
    // Spelled with a capital, unlike JSON's true and false. The value travels as a quoted string,
    // so changing the spelling changes the protocol.
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// The same JSON with the token's characters replaced: the line proves which user connected without
// putting the proof of it into the log.
QString maskedActorJson(const Actor &actor)
{
    // Works on a copy, so ConnectUser still sends the real token. A null token stays null, which
    // keeps a missing token distinguishable in the log from a masked one.
    Actor shown = actor;
    if (!shown.UserToken.isNull())
        shown.UserToken = Log::mask(shown.UserToken);
    return QString::fromUtf8(json::write(shown));
}

// Turns a call's argument into the text that is decrypted: a string as it is, while the number 5
// becomes "[5]", because a JSON document needs an array or object around it.
QString argumentText(const QJsonValue &argument)
{
    if (argument.isString())
        return argument.toString();
    // Anything else cannot be a cipher text; its text form fails to decrypt and is reported as such.
    return QString::fromUtf8(QJsonDocument(QJsonArray{argument}).toJson(QJsonDocument::Compact));
}

} // namespace

// Copies the settings and picks the collaborators; no connection object is made here, that is left
// to ConfigureServer. The reachability watch and HTTP client are owned only when created here as
// fallbacks. The scheduler is not owned in either case and must outlive this object, whose
// destructor still cancels timers on it.
SignalRConnection::SignalRConnection(const config::DeploymentSettings &settings, Dependencies dependencies,
                                     QObject *parent)
    : QObject(parent), m_BrandName(settings.BrandName), m_serverAddress(settings.serverAddress),
      m_IsAllowHttp(settings.IsAllowHttp), m_APIBaseURL(settings.APIBaseURL), m_APIKey(settings.APIKey),
      m_GameServerKey(settings.GameServerKey), m_initVector(settings.initVector()),
      m_pluginHosts(settings.pluginHosts())
{
    m_scheduler = dependencies.scheduler ? dependencies.scheduler : Scheduler::Instance();
    if (dependencies.reachability) {
        m_reachability = dependencies.reachability;
    } else {
        m_ownReachability = createPlatformReachability();
        m_reachability = m_ownReachability.get();
    }
    if (dependencies.rest) {
        m_rest = dependencies.rest;
    } else {
        m_ownRest = std::make_unique<signalr::NetworkHttpClient>(dependencies.network);
        m_rest = m_ownRest.get();
    }
    m_hubDependencies.scheduler = m_scheduler;
    m_hubDependencies.network = dependencies.network;
    m_hubDependencies.http = dependencies.http;
    m_hubDependencies.transports = dependencies.transports;
}

SignalRConnection::~SignalRConnection()
{
    // The connection is a child and outlives this destructor body: no notification may reach the
    // half-destroyed object.
    if (m_signalR)
        unsubscribe(m_signalR);
    // Both timers run callbacks that capture this, so they have to end before the object does.
    m_scheduler->cancel(m_reconnectTimer);
    m_scheduler->cancel(m_internetTimer);
}

QString SignalRConnection::hubName()
{
    // The hub's name on the wire is the enum key's own spelling, so renaming Hubs::Event would
    // address another hub.
    return QString::fromLatin1(QMetaEnum::fromType<Hubs>().valueToKey(int(Hubs::Event)));
}

void SignalRConnection::notImplemented(const char *operation)
{
    qWarning().noquote()
        << QStringLiteral("SignalRConnection::%1 is not implemented").arg(QLatin1String(operation));
}

// --- properties ---

signalr::ConnectionState SignalRConnection::ConnectionState() const
{
    return m_signalR ? m_signalR->state() : State::Initial;
}

QString SignalRConnection::GetServerAddress() const
{
    // This is the address of the connection in use, which after SwitchServer can differ from the
    // configured one in m_serverAddress.
    return m_signalR ? m_signalR->url() : QString();
}

void SignalRConnection::SetServerAddress(const QString &address)
{
    LUDO_LOG(QStringLiteral("ServerAddress::::") + address);
    if (address == m_serverAddress)
        return;
    // Stores the address without touching the current connection, which keeps its own until
    // ConfigureServer builds the next one.
    m_serverAddress = address;
    Q_EMIT serverAddressChanged();
}

void SignalRConnection::SetIsOfflineMode(bool value)
{
    const bool changed = value != m_IsOfflineMode;
    // Set before the disconnect below, because OnStateChanged looks at this flag: were it still
    // false, the close would start the reconnect schedule again.
    m_IsOfflineMode = value;
    if (changed)
        Q_EMIT isOfflineModeChanged();
    if (value) {
        stopReconnectSchedule();
        stopInternetWatch();
        // OnClosed passes this text to the requests still waiting, so they learn the reason for
        // the close.
        m_lastError = QStringLiteral("offline mode");
        Disconnect([]() {});
    } else {
        checkInternet();
    }
}

void SignalRConnection::setDisconnected(bool value)
{
    if (value == m_isDisconnected)
        return;
    m_isDisconnected = value;
    Q_EMIT isDisconnectedChanged();
}

void SignalRConnection::setReconnectSchedule(double firstDelay, double period)
{
    // Both values are read when a schedule starts, so new ones count from the next start. A
    // negative delay becomes 0, and the period is at least 0.001 because a repeating timer with
    // period 0 would fire without pause.
    m_reconnectFirstDelay = std::max(0.0, firstDelay);
    m_reconnectPeriod = std::max(0.001, period);
}

void SignalRConnection::setInternetWatchSchedule(double firstDelay, double period)
{
    m_internetFirstDelay = std::max(0.0, firstDelay);
    m_internetPeriod = std::max(0.001, period);
}

bool SignalRConnection::isReconnectScheduled() const
{
    return m_reconnectTimer && m_scheduler->isActive(m_reconnectTimer);
}

// --- activation ---

void SignalRConnection::activate()
{
    // These values are shared state, read by the encryption calls further down. They are filled
    // before the checks, which read them back through GameServerKey() and APIKey(); in the other
    // order the checks would judge the previous keys.
    Tembrik::Constant::_BaseUrl = m_APIBaseURL.trimmed();
    Tembrik::Constant::_APIKey = m_APIKey.trimmed();
    Tembrik::Constant::_GameServerKey = m_GameServerKey.trimmed();
    Tembrik::Constant::_BrandName = m_BrandName.trimmed();

    // A key or vector that cannot work would make every message fail to encrypt, one log line at a
    // time; say it once, clearly, and open nothing.
    QStringList problems;
    if (const QString p = Encrypt::validateKey(Tembrik::Constant::GameServerKey()); !p.isEmpty())
        problems << QStringLiteral("GameServerKey: ") + p;
    if (const QString p = Encrypt::validateKey(Tembrik::Constant::APIKey()); !p.isEmpty())
        problems << QStringLiteral("APIKey: ") + p;
    if (const QString p = Encrypt::setInitVector(m_initVector); !p.isEmpty())
        problems << QStringLiteral("CipherIV: ") + p;
    const QString error = problems.join(QStringLiteral("; "));
    // The result replaces whatever was there, an error from refuseServerKeys included, so
    // activating again with good settings lets Connect through once more.
    if (error != m_configurationError) {
        m_configurationError = error;
        Q_EMIT configurationErrorChanged();
    }
    if (!error.isEmpty())
        qCritical().noquote() << QStringLiteral(
                                     "The payload cipher settings are unusable, the game server will not be "
                                     "contacted: ") +
                                     error;

    // Guarded by m_active because activate can run again: a second connection to the same signal
    // would call checkInternet twice per change. deactivate drops the connection and clears the
    // flag.
    if (!m_active && m_reachability)
        connect(m_reachability, &Reachability::reachabilityChanged, this, &SignalRConnection::checkInternet);
    m_active = true;
    // Runs even with unusable settings: it builds the connection object without opening it, and
    // Connect refuses while m_configurationError is set.
    ConfigureServer(ServerAddress(), {});
    checkInternet();
}

void SignalRConnection::deactivate()
{
    if (m_signalR)
        unsubscribe(m_signalR);
    if (m_reachability)
        disconnect(m_reachability, nullptr, this, nullptr);
    m_active = false;
    stopReconnectSchedule();
    stopInternetWatch();
}

// --- configuration ---

void SignalRConnection::ConfigureServer(const QString &address, Action action)
{
    // The protocol client's HTTP client never answers from a cache: a negotiate must reach the
    // server every time.
    const QString url = signalr::UrlBuilder::connectionUrl(address, m_IsAllowHttp);
    if (Connection *previous = m_signalR) {
        // Stopped rather than left running until it is deleted: a dropped connection must neither
        // keep reconnecting in the background nor hold its place on the server.
        unsubscribe(previous);
        // Already unsubscribed, so this close does not reach OnClosed: no reconnect schedule
        // starts for the old connection, and the waiting requests have to be failed by hand below.
        previous->close();
        // Deferred, because a server switch can arrive here from inside this connection's own
        // closed notification, where deleting it at once would destroy an object still running.
        previous->deleteLater();
        // What waited for that connection will not be sent on it.
        failPending(QStringLiteral("the server address changed"));
    }
    auto *connection = new Connection(url, {hubName()}, m_hubDependencies, this);
    connection->setTransports(m_transports);
    m_signalR = connection;
    subscribe(connection);
    Q_EMIT serverAddressChanged();
    Q_EMIT connectionStateChanged();
    // Runs while the new connection is still unopened; an action that wants it open has to call
    // Connect.
    if (action)
        action();
}

namespace {

// The host of a server address as the settings write it ("host:port" or a whole URL), lower case.
QString hostOf(const QString &address)
{
    const QString trimmed = address.trimmed();
    const QUrl url(trimmed.contains(QLatin1String("://")) ? trimmed : QStringLiteral("http://") + trimmed);
    return url.isValid() ? url.host().toLower() : QString();
}

} // namespace

bool SignalRConnection::IsAllowedServer(const QString &address) const
{
    // Compares host names and leaves port and scheme aside. The test for an empty host comes
    // first, or an unreadable address would equal an unreadable configured one.
    const QString host = hostOf(address);
    return !host.isEmpty() && (host == hostOf(ServerAddress()) || m_pluginHosts.contains(host));
}

void SignalRConnection::SwitchServer(const QString &address, Action action, bool isDefault)
{
    // The old connection closes first and the new one is built from the disconnect action, which
    // runs at once when there is nothing to close. With isDefault the address is read at that
    // moment, not at the call. m_serverAddress stays as it was, so a later default switch leads
    // back to it.
    Disconnect([this, address, action = std::move(action), isDefault]() {
        if (m_signalR)
            unsubscribe(m_signalR);
        ConfigureServer(isDefault ? ServerAddress() : address, action);
    });
}

void SignalRConnection::subscribe(Connection *connection)
{
    // Passing this as the context object ties these lambdas to it, so the single disconnect in
    // unsubscribe removes them together.
    connect(connection, &Connection::connected, this, [this, connection]() { OnConnected(connection); });
    connect(connection, &Connection::closed, this, [this, connection]() { OnClosed(connection); });
    connect(connection, &Connection::error, this,
            [this, connection](const QString &error) { OnError(connection, error); });
    connect(connection, &Connection::reconnecting, this,
            [this, connection]() { OnReconnecting(connection); });
    connect(connection, &Connection::reconnected, this, [this, connection]() { OnReconnected(connection); });
    connect(connection, &Connection::stateChanged, this, [this, connection](State oldState, State newState) {
        Q_EMIT connectionStateChanged();
        OnStateChanged(connection, oldState, newState);
    });

    // The first three calls are re-emitted as signals, the rest go to member handlers. A name
    // added here must also be added to the list in unsubscribe.
    registerClientMethod<BaseDataModel>(
        connection, NC::EventResponse,
        [this](const BaseDataModel &m, const QString &) { Q_EMIT EventResponse(m); });
    registerClientMethod<BaseDataModel>(
        connection, NC::GlobalEventResponse,
        [this](const BaseDataModel &m, const QString &) { Q_EMIT GlobalEventResponse(m); });
    registerClientMethod<BroadcastDataModel>(
        connection, NC::OnPublicBroadcast,
        [this](const BroadcastDataModel &m, const QString &) { Q_EMIT BroadcastResponse(m); });
    registerClientMethod<LobbyInfo>(connection, NC::OnConnectUser,
                                    [this](const LobbyInfo &m, const QString &) { OnUserConnected(m); });
    registerClientMethod<LobbyInfo>(connection, NC::OnConnectUserFailed,
                                    [this](const LobbyInfo &m, const QString &) { OnConnectUserFailed(m); });
    registerClientMethod<RoomInfo>(connection, NC::OnRoomJoined,
                                   [this](const RoomInfo &m, const QString &) { OnRoomJoined(m); });
    registerClientMethod<RoomInfo>(connection, NC::OnRoomJoinFailed,
                                   [this](const RoomInfo &m, const QString &) { OnRoomJoinFailed(m); });
    registerClientMethod<RoomInfo>(connection, NC::OnSwitchRoom,
                                   [this](const RoomInfo &m, const QString &) { OnSwitchRoom(m); });
    // The one handler here that uses the decrypted text, logging the payload as it arrived rather
    // than as the record reads it.
    registerClientMethod<RoomInfo>(connection, NC::OnLeaveRoom,
                                   [this](const RoomInfo &m, const QString &plain) {
                                       LUDO_LOG(QStringLiteral("OnLeaveRoom:::\n") + plain);
                                       OnLeaveRoom(m);
                                   });
}

void SignalRConnection::unsubscribe(Connection *connection)
{
    // This removes the signal connections alone. The hub handlers were added with on() and hold a
    // raw this, so they have to be taken off by name; one left behind could be called after this
    // object is gone.
    disconnect(connection, nullptr, this, nullptr);
    const QString hub = hubName();
    for (QLatin1StringView name :
         {NC::EventResponse, NC::GlobalEventResponse, NC::OnPublicBroadcast, NC::OnConnectUser,
          NC::OnConnectUserFailed, NC::OnRoomJoined, NC::OnRoomJoinFailed, NC::OnSwitchRoom, NC::OnLeaveRoom})
        connection->off(hub, QString(name));
}

// Puts the same steps in front of the hub handlers: decrypt the first argument, parse it as a JSON
// object, convert it to Record, call then. A failure to decrypt or parse is logged and drops the
// call, so a handler does not run on a broken payload. The name is copied into a QString because
// the lambda outlives this call.
template <class Record>
void SignalRConnection::registerClientMethod(Connection *connection, QLatin1StringView name,
                                             std::function<void(const Record &, const QString &)> then)
{
    const QString method(name);
    connection->on(hubName(), method, [this, method, then = std::move(then)](const QJsonArray &arguments) {
        const std::optional<QString> plain = decryptArgument(method, arguments);
        if (!plain)
            return;
        const std::optional<QJsonObject> object = json::parseObject(plain->toUtf8());
        if (!object) {
            log(method + QStringLiteral(": the payload is not a JSON object; dropped"));
            return;
        }
        then(json::fromObject<Record>(*object), *plain);
    });
}

std::optional<QString> SignalRConnection::decryptArgument(const QString &method, const QJsonArray &arguments) const
{
    if (arguments.isEmpty()) {
        log(method + QStringLiteral(": the call carries no payload; dropped"));
        return std::nullopt;
    }
    const QString cipher = argumentText(arguments.first());
    std::optional<QString> plain = Encrypt::ToDecrypt(cipher, Tembrik::Constant::GameServerKey());
    // One payload that does not open is dropped and the connection goes on; a server with other
    // keys is recognised by its refusal of ours (refuseServerKeys).
    if (!plain)
        log(method + QStringLiteral(": a payload of %1 characters could not be decrypted; dropped")
                         .arg(cipher.size()));
    return plain;
}

// A server that cannot read our payloads holds other keys: it is somebody else's (another
// installation's, another checkout's on the same machine). Nothing can be exchanged with it, so the
// connection closes and is not tried again until the settings change.
void SignalRConnection::refuseServerKeys()
{
    const QString error =
        QStringLiteral("The server at %1 does not use this installation's keys; check the settings file")
            .arg(ServerAddress());
    // Several calls may be refused before the close takes effect; the first sets the error and the
    // others stop here.
    if (m_configurationError == error)
        return;
    m_configurationError = error;
    qCritical().noquote() << error;
    Q_EMIT configurationErrorChanged();
    // The close below reports a Closed state, which can start the schedule again; reconnectTick
    // then finds the configuration error and ends it without an attempt.
    stopReconnectSchedule();
    m_lastError = error;
    Disconnect({});
}

// --- connection control ---

void SignalRConnection::Connect(Action onConnected, FailureAction onFailedToConnect)
{
    // Queued before the checks, so a refusal reaches this request through failPending together
    // with the older ones. Either action may therefore run before Connect returns.
    m_pending.push_back({std::move(onConnected), std::move(onFailedToConnect)});
    QString refusal;
    if (ServerAddress().isEmpty())
        refusal = QString(NC::ERROR_SERVER_ADDRESS_NOT_FOUND);
    else if (!m_configurationError.isEmpty())
        refusal = m_configurationError;
    if (!refusal.isEmpty()) {
        log(QStringLiteral("Connect refused: ") + refusal);
        // Nothing can be opened: whatever waits would wait for good.
        failPending(refusal);
        return;
    }
    if (!m_signalR)
        ConfigureServer(ServerAddress(), {});
    if (m_signalR->state() == State::Connected) {
        runPendingConnected();
        return;
    }
    // Does nothing while an opening or a reconnect is under way: the request waits for its end.
    m_lastError.clear();
    m_signalR->open();
}

void SignalRConnection::IsAlive(Action onConnected, FailureAction onFailedToConnect)
{
    const State state = ConnectionState();
    // A connection that was never opened is as good as closed: it goes through Connect's checks.
    if (!m_signalR || state == State::Closed || state == State::Initial) {
        Connect(std::move(onConnected), std::move(onFailedToConnect));
        return;
    }
    m_pending.push_back({std::move(onConnected), std::move(onFailedToConnect)});
    // Queued even when connected: requests that waited for the "connected" notification go first.
    if (state == State::Connected) {
        runPendingConnected();
        return;
    }
    m_signalR->reconnect();
}

void SignalRConnection::Disconnect(Action action)
{
    m_OnDisconnected = std::move(action);
    // With nothing to close, no closed notification would come, so the action runs now; otherwise
    // OnClosed runs it. In both places it is taken out of the member first, so an action that
    // calls Disconnect can store its own.
    if (!m_signalR || m_signalR->state() == State::Closed) {
        if (Action done = std::exchange(m_OnDisconnected, {}))
            done();
        return;
    }
    m_signalR->close();
}

void SignalRConnection::ClearBuffer()
{
    if (m_signalR)
        m_signalR->clearBuffer();
}

// --- notifications ---

void SignalRConnection::runPendingConnected()
{
    // One at a time from the front, each taken before it runs: an action may queue another request
    // or close the connection, and whatever still waits keeps its turn and runs once.
    QPointer<SignalRConnection> self(this);
    // self is tested first because an action may delete this object, and reading m_pending after
    // that would touch freed memory.
    while (self && !m_pending.empty() && ConnectionState() == State::Connected) {
        PendingRequest next = std::move(m_pending.front());
        m_pending.pop_front();
        if (next.onConnected)
            next.onConnected();
    }
}

void SignalRConnection::failPending(const QString &reason)
{
    // Taken first: a failure action that asks again waits for a later connection.
    std::deque<PendingRequest> failed = std::exchange(m_pending, {});
    for (PendingRequest &request : failed) {
        if (request.onFailedToConnect)
            request.onFailedToConnect(reason);
    }
}

void SignalRConnection::OnConnected(Connection *)
{
    setDisconnected(false);
    // An error from an earlier attempt must not be given as the reason for a later close.
    m_lastError.clear();
    runPendingConnected();
}

void SignalRConnection::OnClosed(Connection *)
{
    setDisconnected(true);
    // Nothing that waits can be sent on this connection any more: each request hears so once, and
    // the reconnect schedule (or its caller) tries again. Before the closed action, which may
    // already queue the requests of the next connection (a server switch).
    if (!m_pending.empty())
        failPending(m_lastError.isEmpty() ? QStringLiteral("the connection closed") : m_lastError);
    if (Action done = std::exchange(m_OnDisconnected, {}))
        done();
}

void SignalRConnection::OnError(Connection *, const QString &error)
{
    // Recovery follows from the state change that comes with the error; the text is what the
    // requests that wait are told if the connection closes.
    log(QStringLiteral("OnError:::") + error);
    m_lastError = error;
}

void SignalRConnection::OnReconnecting(Connection *)
{
    notImplemented("OnReconnecting");
}

void SignalRConnection::OnReconnected(Connection *)
{
    // Reached from the connection's own reconnected notification and from the request made by
    // reconnectTick. Directly connected listeners hear of it before the waiting requests run, so
    // what they send goes out first.
    Q_EMIT ReconnectedToServer();
    // A request that waited while the transport came back would otherwise wait for the next
    // request of its kind.
    runPendingConnected();
}

void SignalRConnection::OnStateChanged(Connection *connection, State oldState, State newState)
{
    // Offline mode closes the connection on purpose, so that close is neither announced through
    // ConnectionStateChanged nor followed by a reconnect.
    if (m_IsOfflineMode)
        return;
    Q_EMIT ConnectionStateChanged(connection, oldState, newState);
    // A close asked for through Disconnect starts the schedule as well; cancelReconnectSchedule
    // ends it. An attempt that leaves Closed stops the timer, which is why m_lastReconnectAttempt
    // is needed to keep the rhythm across attempts.
    if (newState == State::Closed)
        startReconnectSchedule();
    else
        stopReconnectSchedule();
    // The next loss then counts as a new one and begins with the first delay again.
    if (newState == State::Connected)
        m_lastReconnectAttempt.reset();
}

void SignalRConnection::OnUserConnected(const LobbyInfo &) {}
void SignalRConnection::OnConnectUserFailed(const LobbyInfo &) {}
void SignalRConnection::OnRoomJoined(const RoomInfo &)
{
    notImplemented("OnRoomJoined");
}
void SignalRConnection::OnRoomJoinFailed(const RoomInfo &)
{
    notImplemented("OnRoomJoinFailed");
}
void SignalRConnection::OnSwitchRoom(const RoomInfo &)
{
    notImplemented("OnSwitchRoom");
}
void SignalRConnection::OnLeaveRoom(const RoomInfo &)
{
    notImplemented("OnLeaveRoom");
}

// --- reconnect schedule ---

void SignalRConnection::startReconnectSchedule()
{
    if (isReconnectScheduled())
        return;
    double first = m_reconnectFirstDelay;
    // With a period of 5, an attempt made at 100 that closes at 102 gives 100 + 5 - 102 = 3, so
    // the next tick falls at 105. If it closes at 107 the result is -2, raised to 0, and the next
    // attempt follows at once.
    if (m_lastReconnectAttempt) {
        // This close ends one of the schedule's own attempts: keep its cadence.
        first = std::max(0.0, *m_lastReconnectAttempt + m_reconnectPeriod - m_scheduler->now());
        m_lastReconnectAttempt.reset();
    }
    m_reconnectTimer = m_scheduler->every(
        first, m_reconnectPeriod, [this]() { reconnectTick(); }, this);
}

void SignalRConnection::stopReconnectSchedule()
{
    // Leaves m_lastReconnectAttempt alone: an attempt's own opening stops the timer, and the close
    // that ends the attempt still needs that time.
    m_scheduler->cancel(m_reconnectTimer);
    m_reconnectTimer = 0;
}

void SignalRConnection::cancelReconnectSchedule()
{
    // Forgetting the last attempt makes the next schedule start with the first delay, as after a
    // fresh loss.
    stopReconnectSchedule();
    m_lastReconnectAttempt.reset();
}

void SignalRConnection::resumeReconnectSchedule()
{
    // Acts on a closed connection alone: one that was never opened reads as Initial and is left
    // for Connect to open.
    if (!m_IsOfflineMode && ConnectionState() == State::Closed)
        startReconnectSchedule();
}

void SignalRConnection::reconnectTick()
{
    // The timer keeps running without a network, so the first tick after the network returns makes
    // an attempt.
    if (m_IsDisconnectToInternet)
        return;
    if (!m_configurationError.isEmpty()) {
        stopReconnectSchedule();
        return;
    }
    LUDO_LOG(QStringLiteral("###############################OnCloseReconnect"));
    // The attempt queues behind whatever waits: those requests go out on it or fail with it, once.
    m_lastReconnectAttempt = m_scheduler->now();
    // The failure action is empty because the close of a failed attempt starts the schedule again
    // through OnStateChanged. Disconnect runs its action at once when the connection is closed
    // already.
    Disconnect([this]() { Connect([this]() { OnReconnected(m_signalR); }, [](const QString &) {}); });
}

// --- internet watch ---

void SignalRConnection::checkInternet()
{
    if (!m_active || m_IsOfflineMode || !m_reachability)
        return;
    const bool reachable = m_reachability->isReachable();
    // Reacts to changes alone: a repeated report of the same state matches neither branch.
    if (!reachable && !m_IsDisconnectToInternet) {
        m_IsDisconnectToInternet = true;
        Q_EMIT isDisconnectToInternetChanged();
        m_scheduler->cancel(m_internetTimer);
        // The loss is announced after the first delay and then repeatedly, so one shorter than
        // that delay passes without a Disconnect; the Connect announcement still comes on return.
        m_internetTimer = m_scheduler->every(
            m_internetFirstDelay, m_internetPeriod,
            [this]() { Q_EMIT InternetStateChange(InternetState::Disconnect); }, this);
    } else if (reachable && m_IsDisconnectToInternet) {
        m_IsDisconnectToInternet = false;
        Q_EMIT isDisconnectToInternetChanged();
        stopInternetWatch();
        Q_EMIT InternetStateChange(InternetState::Connect);
    }
}

void SignalRConnection::stopInternetWatch()
{
    m_scheduler->cancel(m_internetTimer);
    m_internetTimer = 0;
    if (m_IsDisconnectToInternet && m_IsOfflineMode) {
        // Offline mode does not watch: forget what was seen, it is looked at again on the way out.
        m_IsDisconnectToInternet = false;
        Q_EMIT isDisconnectToInternetChanged();
    }
}

// --- hub methods ---

bool SignalRConnection::refuseWhileOffline(QLatin1StringView hubMethod) const
{
    if (!m_IsOfflineMode)
        return false;
    log(QString(hubMethod) + QStringLiteral(" not sent: offline mode"));
    return true;
}

// The one way out for hub calls. Failures, from a missing connection to an error sent back by the
// server, end in the log, and the caller gets no result.
void SignalRConnection::send(QLatin1StringView hubMethod, const QByteArray &json)
{
    const QString method(hubMethod);
    if (!m_signalR) {
        log(method + QStringLiteral(" not sent: no connection is configured"));
        return;
    }
    const std::optional<QString> cipher =
        Encrypt::ToEncrypt(QString::fromUtf8(json), Tembrik::Constant::GameServerKey());
    if (!cipher) {
        log(method +
            QStringLiteral(" not sent: the payload could not be encrypted (check the cipher settings)"));
        return;
    }
    // The result can arrive after this object is gone, so the callback tests self instead of
    // capturing this.
    QPointer<SignalRConnection> self(this);
    m_signalR->invoke(hubName(), method, QJsonArray{*cipher},
                      [method, self](const Connection::InvocationResult &result) {
                          if (!result.ok)
                              log(method + QStringLiteral(" failed: ") + result.error);
                          if (!result.ok && result.error == NC::ERROR_PAYLOAD_NOT_DECRYPTED && self)
                              self->refuseServerKeys();
                      });
}

QByteArray SignalRConnection::writeFields(const Fields &fields)
{
    // Written by hand: the keys go out in the order given, which a QJsonObject would sort.
    QByteArray out("{");
    // A null value is written as null and an empty one as "": the fields a = "1" and b = QString()
    // give {"a":"1","b":null}. A size of 1 means just the brace is there, so the first field gets
    // no comma.
    for (const auto &[key, value] : fields) {
        if (out.size() > 1)
            out += ',';
        out += json::quoted(key) + ':' + (value.isNull() ? QByteArray("null") : json::quoted(value));
    }
    out += '}';
    return out;
}

void SignalRConnection::sendFields(QLatin1StringView hubMethod, const char *logPrefix, const Fields &fields)
{
    if (refuseWhileOffline(hubMethod))
        return;
    const QByteArray json = writeFields(fields);
    LUDO_LOG(QLatin1String(logPrefix) + QString::fromUtf8(json));
    send(hubMethod, json);
}

void SignalRConnection::RaiseEvent(const RoomInfo &roomInfo, const QString &method, const QJsonValue &data,
                                   qint32 actionCode, RequestType requestType)
{
    if (refuseWhileOffline(NC::OnRequestEvent))
        return;
    BaseDataModel envelope;
    envelope.Type = requestType;
    envelope.RoomId = roomInfo.RoomId;
    envelope.LobbyId = roomInfo.LobbyId;
    envelope.Method = method;
    envelope.Data = data;
    envelope.ActionCode = actionCode;
    send(NC::OnRequestEvent, json::write(envelope));
}

void SignalRConnection::RaiseGlobalEvent(const RoomInfo &roomInfo, const QString &method,
                                         const QJsonValue &data, qint32 actionCode, RequestType requestType)
{
    if (refuseWhileOffline(NC::OnRequestGlobalEvent))
        return;
    // The envelope is filled like the one in RaiseEvent and the hub method is what differs, so a
    // field added to one has to be added to the other.
    BaseDataModel envelope;
    envelope.Type = requestType;
    envelope.RoomId = roomInfo.RoomId;
    envelope.LobbyId = roomInfo.LobbyId;
    envelope.Method = method;
    envelope.Data = data;
    envelope.ActionCode = actionCode;
    send(NC::OnRequestGlobalEvent, json::write(envelope));
}

void SignalRConnection::PublicBroadcast(const RoomInfo &roomInfo, const QString &method,
                                       const QJsonValue &data)
{
    if (refuseWhileOffline(NC::PublicBroadcast))
        return;
    BroadcastDataModel broadcast;
    broadcast.RoomId = roomInfo.RoomId;
    broadcast.LobbyId = roomInfo.LobbyId;
    broadcast.Method = method;
    broadcast.Data = data;
    const QByteArray json = json::write(broadcast);
    LUDO_LOG(QStringLiteral("PublicBroadcast:::\n") + QString::fromUtf8(json));
    send(NC::PublicBroadcast, json);
}

void SignalRConnection::ConnectUser(const Actor &actor)
{
    if (refuseWhileOffline(NC::ConnectUser))
        return;
    LUDO_LOG(QStringLiteral("ConnectUser:::\n") + maskedActorJson(actor));
    send(NC::ConnectUser, json::write(actor));
}

void SignalRConnection::JoinRandomRoom(const QString &lobbyName, const QString &roomName,
                                       const QString &pluginName, const RoomOptions &roomOptions,
                                       bool isPublicRoom)
{
    // Random join, join, join-or-create and switch share the JoinRoom hub method, and the Method
    // number tells the server which is meant. The room options are JSON inside a JSON string, so
    // the receiver has to parse twice.
    sendFields(NC::JoinRoom, "JoinRandomRoom:::\n",
               {{NC::Lobby, lobbyName},
                {NC::RoomName, roomName},
                {NC::PluginName, pluginName},
                {NC::IsPublicRoom, flag(isPublicRoom)},
                {NC::RoomOption, QString::fromUtf8(json::write(roomOptions))},
                {NC::Method, number(int(Methods::JoinRandomRoom))}});
}

void SignalRConnection::JoinRoom(const QString &lobbyId, const QString &roomId, const QString &pluginName,
                                 const QString &lobbyName, const QString &roomName,
                                 const RoomOptions &roomOptions)
{
    // Here the room is named by its ids as well, and IsPublicRoom is left out.
    sendFields(NC::JoinRoom, "JoinRoom:::\n",
               {{NC::Lobby, lobbyName},
                {NC::RoomName, roomName},
                {NC::LobbyId, lobbyId},
                {NC::RoomId, roomId},
                {NC::PluginName, pluginName},
                {NC::RoomOption, QString::fromUtf8(json::write(roomOptions))},
                {NC::Method, number(int(Methods::JoinRoom))}});
}

void SignalRConnection::JoinOrCreateRoom(const QString &lobbyName, const QString &roomName,
                                         const QString &pluginName, const RoomOptions &roomOptions,
                                         bool isPublicRoom)
{
    sendFields(NC::JoinRoom, "JoinOrCreateRoom:::\n",
               {{NC::Lobby, lobbyName},
                {NC::RoomName, roomName},
                {NC::PluginName, pluginName},
                {NC::IsPublicRoom, flag(isPublicRoom)},
                {NC::RoomOption, QString::fromUtf8(json::write(roomOptions))},
                {NC::Method, number(int(Methods::JoinOrCreateRoom))}});
}

void SignalRConnection::ReJoinRoom(const QString &lobbyId, const QString &roomId)
{
    sendFields(
        NC::RejoinRoom, "ReJoinRoom:::\n",
        {{NC::LobbyId, lobbyId}, {NC::RoomId, roomId}, {NC::Method, number(int(Methods::ReJoinRoom))}});
}

void SignalRConnection::SwitchRoom(const QString &lobbyId, const QString &roomId)
{
    sendFields(
        NC::JoinRoom, "SwitchRoom:::\n",
        {{NC::LobbyId, lobbyId}, {NC::RoomId, roomId}, {NC::Method, number(int(Methods::SwitchRoom))}});
}

void SignalRConnection::LeaveRoom(const QString &lobbyId, const QString &roomId)
{
    sendFields(NC::LeaveRoom, "LeaveRoom:::\n", {{NC::LobbyId, lobbyId}, {NC::RoomId, roomId}});
}

void SignalRConnection::LeaveRoom(const QString &lobbyId, const QString &roomId,
                                  const QMap<QString, QString> &playerProperties)
{
    // Sent as JSON text inside a string field, like the room options; with no properties the field
    // holds "{}".
    QJsonObject info;
    for (auto it = playerProperties.cbegin(); it != playerProperties.cend(); ++it)
        info.insert(it.key(), it.value());
    sendFields(NC::LeaveRoom, "LeaveRoom:::\n",
               {{NC::LobbyId, lobbyId},
                {NC::RoomId, roomId},
                {NC::PlayerInfo, QString::fromUtf8(QJsonDocument(info).toJson(QJsonDocument::Compact))}});
}

// --- REST ---

void SignalRConnection::RaiseAPI(const QString &method, const QJsonValue &data, const QString &apiUrl,
                                 qint32 actionCode)
{
    // An empty apiUrl falls back to the configured address. Nothing is returned to the caller:
    // success and failure alike end in an EventResponse, as long as this object lives.
    const QString url = (apiUrl.isEmpty() ? m_APIBaseURL : apiUrl).trimmed();
    BaseDataModel envelope;
    envelope.Method = method;
    envelope.Data = data;
    envelope.ActionCode = actionCode;
    const QByteArray plain = json::write(envelope);
    LUDO_LOG(QStringLiteral("RaiseApi--->Url:::") + url + QStringLiteral("::::Data:::\n") +
             QString::fromUtf8(plain));

    QPointer<SignalRConnection> self(this);
    // Marks the answer as API, whatever type it came with, so listeners of the shared
    // EventResponse signal can tell it from hub answers.
    const auto deliver = [self](BaseDataModel answer) {
        if (!self)
            return;
        answer.Type = RequestType::API;
        Q_EMIT self->EventResponse(answer);
    };
    // Shapes an error like a server answer: Status false, the text in Message, and the same Method
    // so the caller can match it to its request.
    const auto failure = [method](const QString &message) {
        BaseDataModel answer;
        answer.Method = method;
        answer.Status = false;
        answer.Message = message;
        return answer;
    };

    // The tournament calls carry the user's ids: only over https, or http where the installation
    // allows it.
    const QUrl target(url);
    const QString scheme = target.scheme().toLower();
    // An address such as "example.org/api" has neither scheme nor host for QUrl and is refused
    // here, before anything is encrypted or sent.
    if (!target.isValid() || target.host().isEmpty() ||
        !(scheme == QLatin1String("https") || (scheme == QLatin1String("http") && m_IsAllowHttp))) {
        LUDO_LOG(QStringLiteral("Error While Sending: the API address must use https"));
        m_scheduler->after(
            0, [deliver, failure]() { deliver(failure(QStringLiteral("the API address must use https"))); }, this);
        return;
    }

    const std::optional<QString> cipher =
        Encrypt::ToEncrypt(QString::fromUtf8(plain), Tembrik::Constant::APIKey());
    if (!cipher) {
        // Answered later, as a network answer would be.
        m_scheduler->after(
            0,
            [deliver, failure]() { deliver(failure(QStringLiteral("the request could not be encrypted"))); },
            this);
        return;
    }
    // Percent-encoding matters because '+', '&' and '=' in the cipher text would otherwise be read
    // as form syntax.
    const QByteArray body =
        QByteArray(NC::Data.data(), NC::Data.size()) + '=' + QUrl::toPercentEncoding(*cipher);
    signalr::HttpClient::Headers headers;
    // The token is asked for on each call, so a renewed one is used at once; an empty token sends
    // the request with no Authorization header.
    if (m_apiBearer) {
        if (const QString token = m_apiBearer(); !token.isEmpty())
            headers.append({QByteArrayLiteral("Authorization"), "Bearer " + token.toUtf8()});
    }
    m_rest->postWithHeaders(target, body, FormContentType, headers, [deliver, failure](const signalr::HttpResponse &response) {
        if (!response.ok()) {
            const QString error = response.error.isEmpty()
                                      ? QStringLiteral("HTTP status %1").arg(response.status)
                                      : response.error;
            LUDO_LOG(QStringLiteral("Error While Sending: ") + error);
            deliver(failure(error));
            return;
        }
        LUDO_LOG(QStringLiteral("API Response") + QString::fromUtf8(response.body));
        // The answer is wrapped like the request: an object whose Data string is encrypted with
        // the API key and holds the envelope. If the body is not an object, inner is null and
        // fails the string test below.
        const std::optional<QJsonObject> outer = json::parseObject(response.body);
        const QJsonValue inner = outer ? outer->value(QString(NC::Data)) : QJsonValue();
        if (!inner.isString()) {
            deliver(failure(QStringLiteral("the answer carries no Data")));
            return;
        }
        const std::optional<QString> decrypted =
            Encrypt::ToDecrypt(inner.toString(), Tembrik::Constant::APIKey());
        if (!decrypted) {
            deliver(failure(QStringLiteral("the answer could not be decrypted")));
            return;
        }
        const std::optional<BaseDataModel> answer = json::read<BaseDataModel>(decrypted->toUtf8());
        if (!answer) {
            deliver(failure(QStringLiteral("the answer is not an envelope")));
            return;
        }
        deliver(*answer);
    });
}

} // namespace ludo::net
