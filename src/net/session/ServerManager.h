#pragma once

#include "net/connection/SignalRConnection.h"

#include "records/TableInfoModel.h"

#include <QList>
#include <QMetaObject>

#include <functional>
#include <memory>

namespace ludo::net {

// The game's one hub connection. On top of the bare connection it gives the user feedback while
// (re)connecting, signs the user in on the game server, joins, rejoins, switches and leaves rooms
// with the game's table settings, moves between the default game server and a table's own server,
// and routes every decoded envelope to exactly one listener per kind: the RPC layer, the table event
// layer, the REST layer and its own handling of server-wide events.
//
// Every sending operation first makes sure the connection is alive (IsAlive). Each kind of request
// has one action slot: a new request replaces the previous request's action, and a slot keeps its
// action after it ran.
//
// Main thread only.
class ServerManager : public SignalRConnection
{
    Q_OBJECT
    Q_PROPERTY(bool IsSwitchingServer READ IsSwitchingServer NOTIFY isSwitchingServerChanged)

public:
    using EnvelopeListener = std::function<void(const BaseDataModel &)>;
    using BroadcastListener = std::function<void(const BroadcastDataModel &)>;
    // Rooms are shared objects: the room a join answered with is the very object ActiveRoom holds and
    // the table layer keeps, so clearing ActiveRoom's ids is seen by every holder. A null room means
    // that no room could be asked for (the connection could not be made).
    using RoomRef = std::shared_ptr<RoomInfo>;
    using RoomAction = std::function<void(const RoomRef &)>;

    explicit ServerManager(const config::DeploymentSettings &settings, Dependencies dependencies = {},
                           QObject *parent = nullptr);
    ~ServerManager() override;

    // The live instance, set on activation.
    static ServerManager *Instance();

    bool IsSwitchingServer() const { return m_IsSwitchingServer; }
    // The room the client is in; never null.
    RoomRef ActiveRoom() const { return m_ActiveRoom; }
    // Whether the device has a network at all.
    bool GetInternetStatus() const;
    // The tournament endpoint that replaces APIBaseURL once the contact data is stored, and the base
    // address of the start-up check and the device report.
    QString TournamentApiUrl() const { return m_TournamentApiUrl; }
    QString PredefinedBaseUrl() const { return m_PredefinedBaseUrl; }

    // --- activation ---
    void activate() override;
    void deactivate() override;

    // --- connection, with the user's feedback ---
    void Connect(Action OnConnected, FailureAction OnFailedToConnect);
    void Disconnect(Action OnDisconnected) override;
    // Moves the connection to the default server (IsDefault) or serverAddress and signs the stored
    // user in there. OnConnect runs once the user is signed in; FailedToConnect receives
    // "ConnectUser failed on GameServer!" on any failure (the server cannot be reached, the
    // connection is lost before the sign-in is answered, the user is refused), exactly one of the
    // two runs, and after a failure the reconnect schedule looks after the connection again.
    void SwitchServer(bool IsDefault, const QString &serverAddress, Action OnConnect,
                      FailureAction FailedToConnect);
    // Signs the user in on the game server with the stored token, the device id and public address.
    void ConnectUser(const QString &UserId, Action OnUserConnect, Action OnUserConnectToFailed);
    // The server's message with its latest refusal of ConnectUser (why the identity was refused).
    QString LastConnectUserRefusal() const { return m_lastConnectUserRefusal; }

    // --- sending; a request the connection cannot be made for is dropped and logged ---
    // To ActiveRoom, as it is when the connection is up.
    void RaiseEvent(const QString &method, const QJsonValue &data, qint32 actionCode,
                    RequestType requestType);
    void RaiseEvent(const RoomInfo &roomInfo, const QString &method, const QJsonValue &data,
                    RequestType requestType);
    void RaiseEvent(const RoomInfo &roomInfo, const QString &method, const QJsonValue &data,
                    qint32 actionCode, RequestType requestType) override;
    void RaiseGlobalEvent(const RoomInfo &roomInfo, const QString &method, const QJsonValue &data,
                          qint32 actionCode, RequestType requestType) override;
    void PublicBroadcast(const QString &method, const QJsonValue &data);

    // --- rooms ---
    // Random join or create-and-join by table settings; the mode Join sends nothing (a known room
    // is joined by ids).
    void JoinGame(const TableInfoModel &TableInfo, GameJoinMode gameJoinMode, RoomAction OnJoinedRoom,
                  RoomAction OnJoinedRoomFailed, bool IsPublicRoom);
    void JoinGame(const QString &LobbyId, const QString &RoomId, const QString &LobbyName,
                  const QString &RoomName, const QString &PluginName, bool IsNewJoiner,
                  RoomAction OnJoinedRoom, RoomAction OnJoinedRoomFailed);
    void ReJoinRoom(const RoomInfo &roomInfo, RoomAction OnJoinedRoom, RoomAction OnJoinedRoomFailed);
    void SwitchRoom(const QString &LobbyId, const QString &RoomId, RoomAction OnSwitchRoomResponse);
    void LeaveRoom(const QString &LobbyId, const QString &RoomId, RoomAction OnLeaveRoomResponse);
    // Leaves ActiveRoom, with its ids as they are when the connection is up.
    void LeaveRoom(RoomAction OnLeaveRoomResponse);

    // --- the one listener per kind ---
    void AttachRpc(EnvelopeListener listener) { m_RpcResponse = std::move(listener); }
    void AttachEvent(EnvelopeListener listener) { m_EventResponse = std::move(listener); }
    void AttachPublicBroadcast(BroadcastListener listener) { m_BroadcastResponse = std::move(listener); }
    void AttachApi(EnvelopeListener listener) { m_APIResponse = std::move(listener); }
    void DetachRpc() { m_RpcResponse = nullptr; }
    // The table layer goes with both of its listeners.
    void DetachEvent()
    {
        m_EventResponse = nullptr;
        m_BroadcastResponse = nullptr;
    }
    void DetachPublicBroadcast() { m_BroadcastResponse = nullptr; }
    bool hasRpcListener() const { return bool(m_RpcResponse); }
    bool hasApiListener() const { return bool(m_APIResponse); }

    // --- notifications of the connection ---
    void OnConnected(Connection *connection) override;
    void OnClosed(Connection *connection) override;
    void OnError(Connection *connection, const QString &error) override;
    void OnReconnecting(Connection *connection) override;
    void OnReconnected(Connection *connection) override;
    void OnStateChanged(Connection *connection, signalr::ConnectionState oldState,
                        signalr::ConnectionState newState) override;
    void OnUserConnected(const LobbyInfo &lobbyInfo) override;
    void OnConnectUserFailed(const LobbyInfo &lobbyInfo) override;
    void OnRoomJoined(const RoomInfo &roomInfo) override;
    void OnRoomJoinFailed(const RoomInfo &roomInfo) override;
    void OnSwitchRoom(const RoomInfo &roomInfo) override;
    void OnLeaveRoom(const RoomInfo &roomInfo) override;

Q_SIGNALS:
    void isSwitchingServerChanged();

private:
    void setSwitchingServer(bool value);
    void whenAlive(const char *what, Action send, Action failed = {});
    RoomOptions roomOptions(bool IsNewJoiner) const;

    void onInternetStateChange(InternetState state);
    void routeEnvelope(const BaseDataModel &envelope);
    void routeBroadcast(const BroadcastDataModel &broadcast);
    void onGlobalEvent(const BaseDataModel &envelope);

    static void showLoader(const QString &message);
    static void showToast(const QString &message);

    Reachability *m_reachability = nullptr;
    QString m_TournamentApiUrl;
    QString m_PredefinedBaseUrl;
    QList<QMetaObject::Connection> m_subscriptions;

    bool m_IsSwitchingServer = false;
    quint64 m_switchAttempt = 0; // the latest switch; an older one that fails leaves the state alone
    Action m_switchLost;         // fails the switch that waits for its sign-in answer
    Action m_OnUserConnect;
    Action m_OnUserConnectToFailed;
    QString m_lastConnectUserRefusal;
    EnvelopeListener m_RpcResponse;
    EnvelopeListener m_EventResponse;
    BroadcastListener m_BroadcastResponse;
    EnvelopeListener m_APIResponse;
    RoomAction m_OnJoinedRoom;
    RoomAction m_OnJoinedRoomFailed;
    RoomRef m_ActiveRoom = std::make_shared<RoomInfo>();
    RoomAction m_OnLeaveRoomResponse;
    RoomAction m_OnSwitchRoomResponse;
};

} // namespace ludo::net
