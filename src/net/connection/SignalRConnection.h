#pragma once

#include "net/connection/Reachability.h"
#include "net/signalr/ConnectionState.h"
#include "net/signalr/HubConnection.h"
#include "platform/config/Settings.h"
#include "platform/Scheduler.h"
#include "records/Actor.h"
#include "records/BaseDataModel.h"
#include "records/BroadcastDataModel.h"
#include "records/LobbyInfo.h"
#include "records/NetVocabulary.h"
#include "records/RoomInfo.h"
#include "records/RoomOptions.h"

#include <QJsonValue>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace ludo::signalr {
class HttpClient;
class NetworkHttpClient;
class TransportFactory;
} // namespace ludo::signalr

namespace ludo::net {

// The seams of a SignalRConnection. Anything left null is made by the connection: the platform's
// reachability, Scheduler::Instance(), the protocol client's own HTTP client and transports, an
// HTTP client for the REST call.
struct SignalRConnectionDependencies
{
    Scheduler *scheduler = nullptr;
    Reachability *reachability = nullptr;
    QNetworkAccessManager *network = nullptr;
    signalr::HttpClient *http = nullptr;             // the hub's requests
    signalr::TransportFactory *transports = nullptr; // the hub's transports
    signalr::HttpClient *rest = nullptr;             // RaiseAPI's form posts
};

// The client's one real-time connection to the game backend: the hub "Event" of the classic hub
// protocol. It configures and opens the connection, keeps it alive (internet watch, reconnect
// schedule), sends every request as an encrypted envelope through one of a few hub methods and
// decrypts every incoming client-method call into its record. It knows nothing of the game: the
// server session derives from it, overrides the virtual operations and adds the routing.
//
// Main thread only; every delay runs on the Scheduler.
class SignalRConnection : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool IsOfflineMode READ IsOfflineMode WRITE SetIsOfflineMode NOTIFY isOfflineModeChanged)
    Q_PROPERTY(
        ludo::signalr::ConnectionState ConnectionState READ ConnectionState NOTIFY connectionStateChanged)
    Q_PROPERTY(QString ServerAddress READ ServerAddress WRITE SetServerAddress NOTIFY serverAddressChanged)
    Q_PROPERTY(QString GetServerAddress READ GetServerAddress NOTIFY serverAddressChanged)
    Q_PROPERTY(bool IsDisconnected READ IsDisconnected NOTIFY isDisconnectedChanged)
    Q_PROPERTY(bool IsDisconnectToInternet READ IsDisconnectToInternet NOTIFY isDisconnectToInternetChanged)
    Q_PROPERTY(QString configurationError READ configurationError NOTIFY configurationErrorChanged)

public:
    using Action = std::function<void()>;
    using FailureAction = std::function<void(const QString &)>;
    using Connection = signalr::HubConnection;

    using Dependencies = SignalRConnectionDependencies;

    static constexpr double ReconnectFirstDelay = 1.0;
    static constexpr double ReconnectPeriod = 5.0;
    static constexpr double InternetWatchFirstDelay = 0.5;
    static constexpr double InternetWatchPeriod = 5.0;

    explicit SignalRConnection(const config::DeploymentSettings &settings, Dependencies dependencies = {},
                               QObject *parent = nullptr);
    ~SignalRConnection() override;

    // Configuration values of the installation.
    QString BrandName() const { return m_BrandName; }
    QString APIBaseURL() const { return m_APIBaseURL; }
    // The tournament calls move to another endpoint once the contact data is known.
    void SetAPIBaseURL(const QString &url) { m_APIBaseURL = url; }
    bool IsAllowHttp() const { return m_IsAllowHttp; }
    // Whether the hub connection may move to address: the configured server's host, or one of the
    // settings' plugin hosts. Addresses that come in server answers are checked with it.
    bool IsAllowedServer(const QString &address) const;

    bool IsOfflineMode() const { return m_IsOfflineMode; }
    void SetIsOfflineMode(bool value);
    signalr::ConnectionState ConnectionState() const;
    QString ServerAddress() const { return m_serverAddress.trimmed(); }
    QString GetServerAddress() const;
    void SetServerAddress(const QString &address);
    bool IsDisconnected() const { return m_isDisconnected; }
    bool IsDisconnectToInternet() const { return m_IsDisconnectToInternet; }
    // Empty when the cipher settings are usable; otherwise what is wrong (never a key or the vector).
    // A connection is not opened while it is set.
    QString configurationError() const { return m_configurationError; }

    // The current protocol connection, null before the first configuration.
    Connection *signalR() const { return m_signalR; }

    // Which transports new connections may use (default: all, WebSockets first).
    void setTransports(const QList<signalr::TransportKind> &kinds) { m_transports = kinds; }
    // For tests on the real clock: shorter waits than the product's 1 s / 5 s and 0.5 s / 5 s.
    void setReconnectSchedule(double firstDelay, double period);
    void setInternetWatchSchedule(double firstDelay, double period);
    bool isReconnectScheduled() const;

    // --- virtual operations, in slot order ---
    // Copies the configuration into Tembrik::Constant, checks the cipher settings and configures
    // the default server; from then on the internet is watched.
    virtual void activate();
    // Runs action once the connection is closed (at once when it already is).
    virtual void Disconnect(Action action);
    virtual void OnConnected(Connection *connection);
    virtual void OnClosed(Connection *connection);
    virtual void OnError(Connection *connection, const QString &error);
    virtual void OnReconnecting(Connection *connection);
    virtual void OnReconnected(Connection *connection);
    virtual void OnStateChanged(Connection *connection, signalr::ConnectionState oldState,
                                signalr::ConnectionState newState);
    virtual void ClearBuffer();
    virtual void RaiseEvent(const RoomInfo &roomInfo, const QString &method, const QJsonValue &data,
                            qint32 actionCode, RequestType requestType);
    virtual void RaiseGlobalEvent(const RoomInfo &roomInfo, const QString &method, const QJsonValue &data,
                                  qint32 actionCode, RequestType requestType);
    virtual void OnUserConnected(const LobbyInfo &lobbyInfo);
    virtual void OnConnectUserFailed(const LobbyInfo &lobbyInfo);
    virtual void OnRoomJoined(const RoomInfo &roomInfo);
    virtual void OnRoomJoinFailed(const RoomInfo &roomInfo);
    virtual void OnSwitchRoom(const RoomInfo &roomInfo);
    virtual void OnLeaveRoom(const RoomInfo &roomInfo);
    // The encrypted tournament call: posts the envelope to apiUrl (APIBaseURL when empty) and
    // raises EventResponse with the answer, typed API.
    // The session token RaiseAPI's posts carry as "Authorization: Bearer <token>" (none while empty).
    void setApiBearer(std::function<QString()> token) { m_apiBearer = std::move(token); }
    virtual void RaiseAPI(const QString &method, const QJsonValue &data, const QString &apiUrl,
                          qint32 actionCode);
    // Removes every subscription from the connection (hub notifications and client methods) and
    // stops the timers.
    virtual void deactivate();

    // --- connection control ---
    // Replaces the connection by a new, unopened one for address and runs action.
    void ConfigureServer(const QString &address, Action action);
    // Closes the connection, then configures the default server (isDefault) or address.
    void SwitchServer(const QString &address, Action action, bool isDefault);
    // Connect and IsAlive queue their two actions: every request waits in turn, and each one ends
    // exactly once, with onConnected when the connection is up (in the order they were asked for)
    // or with onFailedToConnect when it cannot be made (refused, or the connection closed before
    // it was up, with the reason).
    void Connect(Action onConnected, FailureAction onFailedToConnect);
    // The guard in front of every request: runs onConnected once the connection is up.
    void IsAlive(Action onConnected, FailureAction onFailedToConnect);
    // Requests waiting for the connection.
    int pendingRequests() const { return int(m_pending.size()); }

    // --- hub methods ---
    void PublicBroadcast(const RoomInfo &roomInfo, const QString &method, const QJsonValue &data);
    void ConnectUser(const Actor &actor);
    void JoinRandomRoom(const QString &lobbyName, const QString &roomName, const QString &pluginName,
                        const RoomOptions &roomOptions, bool isPublicRoom);
    void JoinRoom(const QString &lobbyId, const QString &roomId, const QString &pluginName,
                  const QString &lobbyName, const QString &roomName, const RoomOptions &roomOptions);
    void JoinOrCreateRoom(const QString &lobbyName, const QString &roomName, const QString &pluginName,
                          const RoomOptions &roomOptions, bool isPublicRoom);
    void ReJoinRoom(const QString &lobbyId, const QString &roomId);
    void SwitchRoom(const QString &lobbyId, const QString &roomId);
    void LeaveRoom(const QString &lobbyId, const QString &roomId);
    void LeaveRoom(const QString &lobbyId, const QString &roomId,
                   const QMap<QString, QString> &playerProperties);

    // The hub's name, after Hubs::Event.
    static QString hubName();

Q_SIGNALS:
    // Class-wide notifications of the connection.
    void EventResponse(const ludo::BaseDataModel &response);
    void BroadcastResponse(const ludo::BroadcastDataModel &response);
    void GlobalEventResponse(const ludo::BaseDataModel &response);
    void InternetStateChange(ludo::InternetState state);
    void ReconnectedToServer();
    void ConnectionStateChanged(ludo::signalr::HubConnection *connection,
                                ludo::signalr::ConnectionState oldState,
                                ludo::signalr::ConnectionState newState);

    // Property notifications.
    void isOfflineModeChanged();
    void connectionStateChanged();
    void serverAddressChanged();
    void isDisconnectedChanged();
    void isDisconnectToInternetChanged();
    void configurationErrorChanged();

protected:
    // A base operation the subclass is meant to replace was reached.
    static void notImplemented(const char *operation);

    // For a subclass that holds back the state handling for a while (a server switch): stops the
    // schedule and forgets its cadence, and later picks it up again when the connection is closed.
    void cancelReconnectSchedule();
    void resumeReconnectSchedule();

private:
    using Fields = QList<std::pair<QString, QString>>;

    void subscribe(Connection *connection);
    void unsubscribe(Connection *connection);
    template <class Record>
    void registerClientMethod(Connection *connection, QLatin1StringView name,
                              std::function<void(const Record &, const QString &)> then);
    std::optional<QString> decryptArgument(const QString &method, const QJsonArray &arguments) const;
    void refuseServerKeys();

    void send(QLatin1StringView hubMethod, const QByteArray &json);
    void sendFields(QLatin1StringView hubMethod, const char *logPrefix, const Fields &fields);
    static QByteArray writeFields(const Fields &fields);
    bool refuseWhileOffline(QLatin1StringView hubMethod) const;

    void setDisconnected(bool value);
    void startReconnectSchedule();
    void stopReconnectSchedule();
    void reconnectTick();
    void checkInternet();
    void stopInternetWatch();
    void runPendingConnected();
    void failPending(const QString &reason);

    Scheduler *m_scheduler = nullptr;
    std::unique_ptr<Reachability> m_ownReachability;
    Reachability *m_reachability = nullptr;
    std::unique_ptr<signalr::NetworkHttpClient> m_ownRest;
    signalr::HttpClient *m_rest = nullptr;
    std::function<QString()> m_apiBearer;
    signalr::HubConnectionDependencies m_hubDependencies;
    QList<signalr::TransportKind> m_transports{signalr::TransportKind::WebSockets,
                                               signalr::TransportKind::LongPolling};

    // Configuration of the installation.
    QString m_BrandName;
    QString m_serverAddress;
    bool m_IsAllowHttp = false;
    QString m_APIBaseURL;
    QString m_APIKey;
    QString m_GameServerKey;
    QByteArray m_initVector;
    QStringList m_pluginHosts;
    QString m_configurationError;

    // Run time.
    QPointer<Connection> m_signalR;
    bool m_active = false;
    bool m_IsOfflineMode = false;
    bool m_IsDisconnectToInternet = false;
    bool m_isDisconnected = false;
    struct PendingRequest
    {
        Action onConnected;
        FailureAction onFailedToConnect;
    };
    std::deque<PendingRequest> m_pending; // oldest first
    QString m_lastError;                  // why the connection last failed, for the failure actions
    Action m_OnDisconnected;

    double m_reconnectFirstDelay = ReconnectFirstDelay;
    double m_reconnectPeriod = ReconnectPeriod;
    Scheduler::Handle m_reconnectTimer = 0;
    // When the last scheduled attempt started: an attempt that ends closed again keeps the 5 s
    // cadence instead of starting over with the 1 s wait.
    std::optional<double> m_lastReconnectAttempt;

    double m_internetFirstDelay = InternetWatchFirstDelay;
    double m_internetPeriod = InternetWatchPeriod;
    Scheduler::Handle m_internetTimer = 0;
};

} // namespace ludo::net
