/*
 * Puts the game's session rules on top of the SignalR connection: user messages, server switches,
 * sign-in, rooms and the routing of incoming envelopes. Requests pass through whenAlive() to the
 * base class; the answers come back in overrides such as OnRoomJoined(), which keep m_ActiveRoom
 * current and run the stored action. One action is kept per kind of request, so a newer request
 * replaces the older one's. Envelopes are routed only between activate() and deactivate(), and
 * Instance() is null until the first activation. During a server switch, m_IsSwitchingServer and
 * m_switchAttempt decide what is reported and which switch owns the shared state.
 */
#include "net/session/ServerManager.h"

#include "net/session/DeviceIdentity.h"
#include "records/GlobalEventCode.h"
#include "records/NetworkConstant.h"
#include "records/PlayerAppScreen.h"

#include "platform/json/Json.h"
#include "platform/Log.h"
#include "services/core/ApplicationManager.h"
#include "services/core/DeviceManager.h"
#include "services/core/SceneManager.h"
#include "services/feedback/ApplicationDialogManager.h"
#include "services/preferences/Constant.h"
#include "services/preferences/PreferenceManager.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QPointer>

#include <memory>
#include <utility>

namespace ludo::net {

using State = signalr::ConnectionState;

namespace {

// Set by activate() and cleared only by the destructor of the object it points to, so that
// destroying an older manager leaves a newer one in place.
ServerManager *g_instance = nullptr;

constexpr const char *ClassName = "ServerManager";

QString className()
{
    return QLatin1String(ClassName);
}

void log(const QString &text)
{
    LUDO_LOG(text);
}

QString stateName(State state)
{
    // A value outside the enumeration has no key; the null pointer becomes a null string and the
    // log line is still written.
    return QString::fromLatin1(QMetaEnum::fromType<State>().valueToKey(int(state)));
}

// Besides the log, this spelling goes to the server as the new-joiner property of a room, so it is
// part of the exchanged data.
QString flag(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// Data carries a record either as a JSON object or as the JSON text of one.
std::optional<QJsonObject> dataObject(const QJsonValue &data)
{
    if (data.isObject())
        return data.toObject();
    if (data.isString())
        return json::parseObject(data.toString().toUtf8());
    // Null, numbers, booleans and arrays hold no record. The caller must treat this like text that
    // does not parse.
    return std::nullopt;
}

// The profile as the other players of a room get it: who sits there, under which name and
// picture. Everything else (contact data, login, figures, the PIN and the per-user identifier)
// stays on the device; the room needs none of it.
QString roomProfileJson()
{
    // Without a stored profile a default one is used, so the three keys below are present in any
    // case.
    const UserProfileModel profile = PreferenceManager::GetUserProfile().value_or(UserProfileModel{});
    // The platform's form: an absent text is written as an empty one.
    const auto text = [](const QString &value) { return value.isNull() ? QStringLiteral("") : value; };
    const QJsonObject shown{{QStringLiteral("UserId"), text(profile.UserId)},
                            {QStringLiteral("UName"), text(profile.UName)},
                            {QStringLiteral("PPic"), text(profile.PPic)}};
    return QString::fromUtf8(QJsonDocument(shown).toJson(QJsonDocument::Compact));
}

} // namespace

// Only takes in the settings; signals, the contact hook and the instance pointer wait for
// activate(). Addresses are trimmed here, so one made of spaces counts as empty later. The bearer
// is handed over as a function, which reads the token that is stored at the moment it is called.
ServerManager::ServerManager(const config::DeploymentSettings &settings, Dependencies dependencies,
                             QObject *parent)
    : SignalRConnection(settings, dependencies, parent), m_reachability(dependencies.reachability),
      m_TournamentApiUrl(settings.TournamentApiUrl.trimmed()),
      m_PredefinedBaseUrl(settings.PredefinedBaseUrl.trimmed())
{
    // The tournament calls act for the signed-in user's session, as the service calls do.
    setApiBearer([] { return PreferenceManager::GetUserToken(); });
}

ServerManager::~ServerManager()
{
    for (const QMetaObject::Connection &c : std::as_const(m_subscriptions))
        disconnect(c);
    // The contact hook is shared by the whole program. If another manager has been activated
    // since, the hook is that one's and must stay.
    if (g_instance == this) {
        g_instance = nullptr;
        PreferenceManager::setContactStoredHook({});
    }
}

ServerManager *ServerManager::Instance()
{
    return g_instance;
}

bool ServerManager::GetInternetStatus() const
{
    // The connection's own watch mirrors the platform when no reachability was handed in.
    return m_reachability ? m_reachability->isReachable() : !IsDisconnectToInternet();
}

// The signal follows real changes only, and comes after the field is set, so a slot that reads the
// property gets the new value.
void ServerManager::setSwitchingServer(bool value)
{
    if (value == m_IsSwitchingServer)
        return;
    m_IsSwitchingServer = value;
    Q_EMIT isSwitchingServerChanged();
}

// Does nothing while there is no dialog manager, so the connection code can run without a user
// interface. showToast() treats a missing application manager the same way.
void ServerManager::showLoader(const QString &message)
{
    if (ApplicationDialogManager *dialogs = ApplicationDialogManager::Instance())
        dialogs->ShowLoader(message);
}

void ServerManager::showToast(const QString &message)
{
    if (ApplicationManager *application = ApplicationManager::Instance())
        application->ShowToast(message, true);
}

// --- activation ---

void ServerManager::activate()
{
    // Set first, so that code reached from the base class's activation already finds this object
    // through Instance().
    g_instance = this;
    // Scene changes never take down the tree this session hangs in.
    QObject *root = this;
    // Climbs to the topmost parent; a manager without a parent marks itself.
    while (root->parent())
        root = root->parent();
    root->setProperty("persistentRoot", true);

    SignalRConnection::activate();

    // A repeated activate() must not add to the earlier subscriptions, or each envelope would be
    // routed twice.
    for (const QMetaObject::Connection &c : std::as_const(m_subscriptions))
        disconnect(c);
    m_subscriptions = {
        connect(this, &SignalRConnection::InternetStateChange, this, &ServerManager::onInternetStateChange),
        connect(this, &SignalRConnection::EventResponse, this, &ServerManager::routeEnvelope),
        connect(this, &SignalRConnection::BroadcastResponse, this, &ServerManager::routeBroadcast),
        connect(this, &SignalRConnection::GlobalEventResponse, this, &ServerManager::onGlobalEvent),
    };

    // From the first stored contact record on, the tournament calls go to their own endpoint.
    QPointer<ServerManager> self(this);
    // The hook can outlive this object between two instances, hence the guard. Without a
    // configured tournament address the base address of the API calls is left as it is.
    PreferenceManager::setContactStoredHook([self](const ContactModel &) {
        if (self && !self->m_TournamentApiUrl.isEmpty())
            self->SetAPIBaseURL(self->m_TournamentApiUrl);
    });
}

// Stops the routing but gives up neither the instance pointer nor the contact hook. activate()
// sets the subscriptions up again.
void ServerManager::deactivate()
{
    // Only this layer's own subscriptions go; the hub's client methods stay registered.
    for (const QMetaObject::Connection &c : std::as_const(m_subscriptions))
        disconnect(c);
    m_subscriptions.clear();
}

void ServerManager::onInternetStateChange(InternetState state)
{
    // A lost network is news only while a server is in use and no switch is under way. Other
    // states of the network are not reported here.
    if (state != InternetState::Disconnect || IsOfflineMode() || m_IsSwitchingServer)
        return;
    showLoader(Constant::MESSAGE_CONNECTING_TO_SERVER);
    showToast(Constant::MESSAGE_INTERNET_CONNECTION_ERROR);
}

// --- connection ---

void ServerManager::Connect(Action OnConnected, FailureAction OnFailedToConnect)
{
    log(QStringLiteral("%1:::Connecting::State::%2::::%3")
            .arg(className(), stateName(ConnectionState()), GetServerAddress()));
    // With a network the base class connects. Without one the user gets a dialog whose button
    // calls this method again with the same two actions, so the check is repeated at each press
    // until the network is back.
    if (GetInternetStatus()) {
        showLoader(Constant::MESSAGE_CONNECTING_TO_SERVER);
        SignalRConnection::Connect(std::move(OnConnected), std::move(OnFailedToConnect));
        return;
    }
    ApplicationDialogManager *dialogs = ApplicationDialogManager::Instance();
    if (!dialogs)
        return;
    // The dialog can be answered long after this call. Its action therefore holds copies of both
    // callbacks, which must not be moved away before, and checks that the manager still exists.
    QPointer<ServerManager> self(this);
    dialogs->ShowInfoDialog(
        QStringLiteral("Tips"), Constant::MESSAGE_INTERNET_CONNECTION_ERROR, QStringLiteral("Reconnect"),
        [self, OnConnected, OnFailedToConnect]() {
            if (self)
                self->Connect(OnConnected, OnFailedToConnect);
        },
        DeviceIdentity::GetNetworkIcon());
}

void ServerManager::Disconnect(Action OnDisconnected)
{
    log(className() + QStringLiteral("::Raise a request for Disconnect to server"));
    SignalRConnection::Disconnect(std::move(OnDisconnected));
}

// Moves the session to another server in three steps: new address, Connect(), then ConnectUser()
// with the stored user id. OnConnect means signed in, not merely connected. At most one of the two
// actions runs, and only once. With IsDefault the host check is skipped and the argument is not
// what the log names.
void ServerManager::SwitchServer(bool IsDefault, const QString &serverAddress, Action OnConnect,
                                 FailureAction FailedToConnect)
{
    if (!IsDefault && !IsAllowedServer(serverAddress)) {
        // A server answer may name any host; the connection, with the user's token, goes only to
        // the hosts this installation names.
        log(Log::timed(ClassName, QStringLiteral("SwitchServer::refused, not an allowed host::%1").arg(serverAddress)));
        if (FailedToConnect)
            FailedToConnect(QString(NetworkConstant::ERROR_SERVER_ADDRESS_NOT_FOUND));
        return;
    }
    // Numbers this switch. If switch 1 is still open when switch 2 starts, the field holds 2: a
    // late failure of 1 still calls its own FailedToConnect, but leaves the switching flag,
    // m_switchLost and the reconnect schedule to 2.
    const quint64 attempt = ++m_switchAttempt;
    // While this is set, OnClosed() shows no toast and OnStateChanged() does not pass changes to
    // the base class. OnConnected() clears it, or failed() below.
    setSwitchingServer(true);
    // The old connection's attempts would close the new one while it opens.
    cancelReconnectSchedule();
    log(QStringLiteral("IsDefault::::%1  SwitchServer::::%2")
            .arg(flag(IsDefault), IsDefault ? ServerAddress() : serverAddress));
    QPointer<ServerManager> self(this);
    // A switch ends once: signed in, or failed for whichever reason comes first. A failed switch
    // gives the connection back to the reconnect schedule, unless a newer switch has taken over.
    const auto settled = std::make_shared<bool>(false);
    // Both lambdas and their copies share settled. std::exchange sets it and returns the old
    // value: the first outcome gets false and goes on, a later one gets true and stops.
    const auto failed = [self, attempt, settled, FailedToConnect](const QString &why) {
        if (std::exchange(*settled, true))
            return;
        log(Log::timed(ClassName, why));
        if (self && self->m_switchAttempt == attempt) {
            self->m_switchLost = nullptr;
            self->setSwitchingServer(false);
            self->resumeReconnectSchedule();
        }
        if (FailedToConnect)
            FailedToConnect(Constant::MESSAGE_CONNET_USER_FAILED);
    };
    const auto signedIn = [self, attempt, settled, OnConnect]() {
        if (std::exchange(*settled, true))
            return;
        // Signed in: a close from now on is an ordinary disconnect and must no longer count as a
        // failure of this switch.
        if (self && self->m_switchAttempt == attempt)
            self->m_switchLost = nullptr;
        if (OnConnect)
            OnConnect();
    };
    // The steps are nested because each one starts in the callback of the one before. The manager
    // can be destroyed between any two of them, so self is checked anew each time.
    SignalRConnection::SwitchServer(
        serverAddress,
        [self, failed, signedIn]() {
            if (!self)
                return;
            self->Connect(
                [self, failed, signedIn]() {
                    if (!self)
                        return;
                    // Connected, not yet signed in: a close before the answer is a failure too.
                    self->m_switchLost = [failed]() {
                        failed(QStringLiteral("Connection lost while signing in"));
                    };
                    // Read after the connection is up and not when the switch began, so a profile
                    // stored in between is the one that signs in.
                    const QString userId =
                        PreferenceManager::GetUserProfile().value_or(UserProfileModel{}).UserId;
                    self->ConnectUser(userId, signedIn,
                                      [failed]() { failed(QStringLiteral("Connect User Failed")); });
                },
                [failed](const QString &) { failed(QStringLiteral("Failed to connect server")); });
        },
        IsDefault);
}

// Keeps the two actions and sends the user's identity; the answer arrives in OnUserConnected() or
// OnConnectUserFailed(). A second call before that answer replaces the first pair. The actions are
// not cleared after use, so a repeated answer runs them again; SwitchServer() absorbs that with
// its settled flag.
void ServerManager::ConnectUser(const QString &UserId, Action OnUserConnect, Action OnUserConnectToFailed)
{
    m_OnUserConnect = std::move(OnUserConnect);
    m_OnUserConnectToFailed = std::move(OnUserConnectToFailed);
    Actor actor;
    actor.UserId = UserId;
    actor.UserToken = PreferenceManager::GetUserToken();
    const DeviceManager *device = DeviceManager::Instance();
    // A missing device manager does not stop the sign-in; the address is then a null string.
    actor.IpAddress = device ? device->IpAddress() : QString();
    actor.DeviceId = DeviceIdentity::GetDeviceId();
    actor.Lat = 0;
    actor.Long = 0;
    SignalRConnection::ConnectUser(actor);
}

void ServerManager::OnUserConnected(const LobbyInfo &lobbyInfo)
{
    if (m_OnUserConnect)
        m_OnUserConnect();
    log(className() + QStringLiteral("::OnUserConnected:::::") + QString::fromUtf8(json::write(lobbyInfo)));
}

void ServerManager::OnConnectUserFailed(const LobbyInfo &lobbyInfo)
{
    // Kept before the action runs, so that the action can already read the server's reason.
    m_lastConnectUserRefusal = lobbyInfo.Msg;
    if (m_OnUserConnectToFailed)
        m_OnUserConnectToFailed();
    log(className() + QStringLiteral("::OnConnectUserFailed:::::") +
        QString::fromUtf8(json::write(lobbyInfo)));
}

// --- notifications ---

void ServerManager::OnConnected(Connection *connection)
{
    log(QStringLiteral("%1::OnConnected:::%2").arg(className(), GetServerAddress()));
    // The switch flag ends with the connection, not with the sign-in. A close between the two
    // shows the toast again, and m_switchLost reports it to the switch.
    setSwitchingServer(false);
    SignalRConnection::OnConnected(connection);
}

void ServerManager::OnClosed(Connection *connection)
{
    // Only the first close after a connect is news; a switch closes on purpose.
    if (!IsDisconnected() && !IsOfflineMode() && !m_IsSwitchingServer)
        showToast(Constant::MESSAGE_DISCONNECTED_FROM_SERVER);
    // Comes after the toast test, which asks for the state from before this close.
    SignalRConnection::OnClosed(connection);
    // Set only between connecting and the sign-in answer of a switch, otherwise empty. It is taken
    // out before the call because failed() clears the field itself, and the caller's action may
    // start a new switch that stores its own.
    if (Action lost = std::exchange(m_switchLost, {}))
        lost();
}

void ServerManager::OnError(Connection *connection, const QString &error)
{
    SignalRConnection::OnError(connection, error);
}

void ServerManager::OnReconnecting(Connection *) {}

void ServerManager::OnReconnected(Connection *connection)
{
    log(QStringLiteral("%1::Reconnected:::%2").arg(className(), GetServerAddress()));
    SignalRConnection::OnReconnected(connection);
}

void ServerManager::OnStateChanged(Connection *connection, State oldState, State newState)
{
    log(QStringLiteral("%1::State Changed %2 -> %3")
            .arg(className(), stateName(oldState), stateName(newState)));
    // During a switch the base class does not hear of state changes. The loader below is shown all
    // the same, for every state but Connected.
    if (!m_IsSwitchingServer)
        SignalRConnection::OnStateChanged(connection, oldState, newState);
    // Hidden by whoever receives the later success.
    if (newState != State::Connected && !IsOfflineMode())
        showLoader(Constant::MESSAGE_CONNECTING_TO_SERVER);
}

// --- sending ---

void ServerManager::whenAlive(const char *what, Action send, Action failed)
{
    // A successful check runs send. A failed one logs the name of the call and runs failed if
    // there is one; the base class's error text is not passed on. Either may run later than this
    // call, so the callers capture a QPointer and copies instead of relying on this object.
    IsAlive(std::move(send), [what, failed = std::move(failed)](const QString &) {
        log(className() + QStringLiteral("::Failed to connect server") +
            (what ? QStringLiteral("::") + QLatin1String(what) : QString()));
        if (failed)
            failed();
    });
}

// Goes to the room that is active when the check succeeds, not the one at the time of the call,
// because m_ActiveRoom is read inside the action. For a fixed room there are the overloads with a
// RoomInfo, which capture a copy.
void ServerManager::RaiseEvent(const QString &method, const QJsonValue &data, qint32 actionCode,
                               RequestType requestType)
{
    QPointer<ServerManager> self(this);
    whenAlive("RaiseEvent", [self, method, data, actionCode, requestType]() {
        if (self)
            self->SignalRConnection::RaiseEvent(*self->m_ActiveRoom, method, data, actionCode, requestType);
    });
}

// Forwards with action code 0, for events that carry none.
void ServerManager::RaiseEvent(const RoomInfo &roomInfo, const QString &method, const QJsonValue &data,
                               RequestType requestType)
{
    RaiseEvent(roomInfo, method, data, 0, requestType);
}

void ServerManager::RaiseEvent(const RoomInfo &roomInfo, const QString &method, const QJsonValue &data,
                               qint32 actionCode, RequestType requestType)
{
    QPointer<ServerManager> self(this);
    whenAlive("RaiseEvent", [self, roomInfo, method, data, actionCode, requestType]() {
        if (self)
            self->SignalRConnection::RaiseEvent(roomInfo, method, data, actionCode, requestType);
    });
}

void ServerManager::RaiseGlobalEvent(const RoomInfo &roomInfo, const QString &method, const QJsonValue &data,
                                     qint32 actionCode, RequestType requestType)
{
    // Logged before the connection check, so the line shows that an event was raised and not that
    // it was sent.
    log(QStringLiteral("RaiseGlobalEvent::[%1]:%2:Data::").arg(method, json::textOf(data)));
    QPointer<ServerManager> self(this);
    whenAlive("RaiseGlobalEvent", [self, roomInfo, method, data, actionCode, requestType]() {
        if (self)
            self->SignalRConnection::RaiseGlobalEvent(roomInfo, method, data, actionCode, requestType);
    });
}

void ServerManager::PublicBroadcast(const QString &method, const QJsonValue &data)
{
    // As in RaiseEvent() without a room, the active room is looked up at the moment of sending.
    QPointer<ServerManager> self(this);
    whenAlive("PublicBroadcast", [self, method, data]() {
        if (self)
            self->SignalRConnection::PublicBroadcast(*self->m_ActiveRoom, method, data);
    });
}

// --- routing ---

void ServerManager::routeEnvelope(const BaseDataModel &envelope)
{
    // One handler per type; an envelope whose handler is not set is dropped silently. The handlers
    // receive the envelope unread, so judging its Status is up to them.
    switch (envelope.Type) {
    case RequestType::API:
        if (m_APIResponse)
            m_APIResponse(envelope);
        return;
    case RequestType::EVENT:
        // A table event of another room is none of this table's business (null and empty ids match).
        if (envelope.RoomId != m_ActiveRoom->RoomId)
            return;
        if (m_EventResponse)
            m_EventResponse(envelope);
        return;
    case RequestType::RPC:
        // The RPC layer logs and drops the answers it cannot use; nothing is thrown through here.
        if (m_RpcResponse)
            m_RpcResponse(envelope);
        return;
    case RequestType::GLOBAL:
        // Global events have a signal of their own, which activate() connects to onGlobalEvent().
        return;
    }
}

void ServerManager::routeBroadcast(const BroadcastDataModel &broadcast)
{
    // Passed on without comparing rooms, unlike the table events above.
    if (m_BroadcastResponse)
        m_BroadcastResponse(broadcast);
}

// Acts on a single code, PLAYER_SCREEN: the record is completed with the scene shown here and sent
// back to the room it names. Other codes are only logged. The code comes as decimal text in
// Method, so "12" is read as 12, while "abc" is logged and dropped.
void ServerManager::onGlobalEvent(const BaseDataModel &envelope)
{
    if (envelope.Method.isEmpty()) {
        log(QStringLiteral("Something went wrong please check RPC response data"));
        return;
    }
    bool ok = false;
    const int code = envelope.Method.toInt(&ok);
    if (!ok) {
        // Text from the server that is no code at all is cut to 32 characters, so a long one
        // cannot flood the log.
        log(QStringLiteral("OnGlobalEventResponse::not a code::") + envelope.Method.left(32));
        return;
    }
    const char *name = QMetaEnum::fromType<GlobalEventCode>().valueToKey(code);
    // A number the enumeration does not know has no name; it is logged with empty brackets and its
    // figures.
    log(QStringLiteral("OnGlobalEventResponse::[%1]:%2:Data::")
            .arg(QLatin1String(name ? name : ""), QString::number(code)) +
        QStringLiteral("\n") + json::textOf(envelope.Data));
    if (code != int(GlobalEventCode::PLAYER_SCREEN))
        return;

    const std::optional<QJsonObject> object = dataObject(envelope.Data);
    if (!object) {
        log(QStringLiteral("OnGlobalEventResponse::PLAYER_SCREEN without a record"));
        return;
    }
    PlayerAppScreen screen = json::fromObject<PlayerAppScreen>(*object);
    const SceneManager *scenes = SceneManager::Instance();
    // Replaces whatever scene the record came with; without a scene manager it is empty and the
    // answer still goes out.
    screen.AppScreen = scenes ? scenes->activeScene() : QString();
    // Both ids are needed to address the answer, which goes to the room named in the record and
    // not to the active one.
    if (screen.LobbyId.isEmpty() || screen.RoomId.isEmpty())
        return;
    RoomInfo room;
    room.LobbyId = screen.LobbyId;
    room.RoomId = screen.RoomId;
    RaiseGlobalEvent(room, QString::number(int(GlobalEventCode::PLAYER_SCREEN)), json::toObject(screen), 0,
                     RequestType::GLOBAL);
}

// --- rooms ---

RoomOptions ServerManager::roomOptions(bool IsNewJoiner) const
{
    // The part all joins have in common. Profile and HUD data are read anew for each join and
    // packed as JSON text, since the properties hold strings.
    RoomOptions options;
    options.PlayerProperties = {
        {Constant::KEY_USER_PHOTON_PROFILE, roomProfileJson()},
        {Constant::KEY_USER_HUD_DATA,
         QString::fromUtf8(json::write(PreferenceManager::GetHudData(), json::Mode::Platform))},
        {Constant::KEY_IS_NEW_JOINER, flag(IsNewJoiner)},
    };
    return options;
}

// Joins by table description. CreateAndJoin asks for the room by lobby and room name; the random
// variant gives the lobby only and passes a null room name. The answer comes in OnRoomJoined() or
// OnRoomJoinFailed().
void ServerManager::JoinGame(const TableInfoModel &TableInfo, GameJoinMode gameJoinMode,
                             RoomAction OnJoinedRoom, RoomAction OnJoinedRoomFailed, bool IsPublicRoom)
{
    // The three ways to join share this pair of actions. It is replaced at once, before the
    // connection is checked, so an answer to an earlier join still on its way runs the new pair.
    m_OnJoinedRoom = std::move(OnJoinedRoom);
    m_OnJoinedRoomFailed = std::move(OnJoinedRoomFailed);
    const QString lobbyName = TableInfo.LobbyName.isNull() ? QStringLiteral("") : TableInfo.LobbyName;
    const QString roomName = TableInfo.RoomName.isNull() ? QStringLiteral("") : TableInfo.RoomName;

    // Adds the table's own limits to the common player data. The whole table record travels along
    // as JSON text under "TableInfo".
    RoomOptions options = roomOptions(TableInfo.IsNewJoiner);
    options.PlayerTtl = TableInfo.PlayerTTL;
    options.EmptyRoomTtl = TableInfo.RoomTTL;
    options.MaxPlayers = TableInfo.MaxPlayer;
    options.CustomRoomProperties = {
        {QStringLiteral("TableInfo"), QString::fromUtf8(json::write(TableInfo, json::Mode::Platform))}};

    if (gameJoinMode == GameJoinMode::Join)
        return;
    const QString plugin = TableInfo.Plugin;
    QPointer<ServerManager> self(this);
    whenAlive("JoinGame", [self, gameJoinMode, lobbyName, roomName, plugin, options, IsPublicRoom]() {
        if (!self)
            return;
        // The JSON text serves the log; the join calls take the options themselves.
        const QString optionsJson = QString::fromUtf8(json::write(options));
        if (gameJoinMode == GameJoinMode::CreateAndJoin) {
            log(className() + QStringLiteral("::JoinOrCreateRoom:::Plugin::") + plugin +
                QStringLiteral(":::Lobby::") + lobbyName + QStringLiteral(":::RoomName:::") + roomName +
                QStringLiteral("::\nRoomOptions:::\n") + optionsJson);
            self->JoinOrCreateRoom(lobbyName, roomName, plugin, options, IsPublicRoom);
        } else {
            log(className() + QStringLiteral("::JoinRandomRoom:::Plugin::") + plugin +
                QStringLiteral(":::Lobby::") + lobbyName + QStringLiteral(":::\nRoomOptions:::\n") +
                optionsJson);
            self->JoinRandomRoom(lobbyName, QString(), plugin, options, IsPublicRoom);
        }
    });
}

// Joins one known room by its ids. Only the player data goes along; player limits, lifetimes and
// the table record are not set here.
void ServerManager::JoinGame(const QString &LobbyId, const QString &RoomId, const QString &LobbyName,
                             const QString &RoomName, const QString &PluginName, bool IsNewJoiner,
                             RoomAction OnJoinedRoom, RoomAction OnJoinedRoomFailed)
{
    m_OnJoinedRoom = std::move(OnJoinedRoom);
    m_OnJoinedRoomFailed = std::move(OnJoinedRoomFailed);
    // Built before the connection check, so the room gets the profile and HUD data as they were at
    // the time of the call.
    const RoomOptions options = roomOptions(IsNewJoiner);
    QPointer<ServerManager> self(this);
    whenAlive("JoinGame", [self, LobbyId, RoomId, LobbyName, RoomName, PluginName, options]() {
        if (self)
            self->JoinRoom(LobbyId, RoomId, PluginName, LobbyName, RoomName, options);
    });
}

// Of the requests here, this one alone also reports a failed connection check to its caller:
// OnJoinedRoomFailed then gets a null pointer. A refusal by the server passes a RoomInfo instead,
// so the action has to handle both.
void ServerManager::ReJoinRoom(const RoomInfo &roomInfo, RoomAction OnJoinedRoom,
                               RoomAction OnJoinedRoomFailed)
{
    m_OnJoinedRoom = std::move(OnJoinedRoom);
    m_OnJoinedRoomFailed = std::move(OnJoinedRoomFailed);
    QPointer<ServerManager> self(this);
    const QString lobbyId = roomInfo.LobbyId;
    const QString roomId = roomInfo.RoomId;
    whenAlive(
        "ReJoinRoom",
        [self, lobbyId, roomId]() {
            if (!self)
                return;
            // Shown once the connection is known to be alive, directly before the request.
            showLoader(Constant::MESSAGE_SYNCHRONIZING_GAME);
            self->SignalRConnection::ReJoinRoom(lobbyId, roomId);
        },
        [self]() {
            if (self && self->m_OnJoinedRoomFailed)
                self->m_OnJoinedRoomFailed(nullptr);
        });
}

void ServerManager::SwitchRoom(const QString &LobbyId, const QString &RoomId, RoomAction OnSwitchRoomResponse)
{
    log(className() + QStringLiteral("::Raise a SwitchRoom Request::::LobbyId:::") + LobbyId +
        QStringLiteral(":::RoomId:::") + RoomId);
    // Run by OnSwitchRoom() when the server answers. A failed connection check only writes a log
    // line.
    m_OnSwitchRoomResponse = std::move(OnSwitchRoomResponse);
    QPointer<ServerManager> self(this);
    whenAlive("SwitchRoom", [self, LobbyId, RoomId]() {
        if (self)
            self->SignalRConnection::SwitchRoom(LobbyId, RoomId);
    });
}

// Leaves the room named by the caller, which need not be the active one. The ids are copied into
// the action, and the profile is the one stored at the time of the call.
void ServerManager::LeaveRoom(const QString &LobbyId, const QString &RoomId, RoomAction OnLeaveRoomResponse)
{
    log(className() + QStringLiteral("::Raise a Leave Request::::LobbyId:::") + LobbyId +
        QStringLiteral(":::RoomId:::") + RoomId);
    m_OnLeaveRoomResponse = std::move(OnLeaveRoomResponse);
    const QMap<QString, QString> properties{{Constant::KEY_USER_PHOTON_PROFILE, roomProfileJson()}};
    QPointer<ServerManager> self(this);
    whenAlive("LeaveRoom", [self, LobbyId, RoomId, properties]() {
        if (self)
            self->SignalRConnection::LeaveRoom(LobbyId, RoomId, properties);
    });
}

// Leaves the active room. The log names the ids at the time of the call, while the request reads
// them when it is sent.
void ServerManager::LeaveRoom(RoomAction OnLeaveRoomResponse)
{
    log(className() + QStringLiteral("::Raise a Leave Request::::LobbyId:::") + m_ActiveRoom->LobbyId +
        QStringLiteral(":::RoomId:::") + m_ActiveRoom->RoomId);
    m_OnLeaveRoomResponse = std::move(OnLeaveRoomResponse);
    const QMap<QString, QString> properties{{Constant::KEY_USER_PHOTON_PROFILE, roomProfileJson()}};
    QPointer<ServerManager> self(this);
    whenAlive("LeaveRoom", [self, properties]() {
        if (self)
            self->SignalRConnection::LeaveRoom(self->m_ActiveRoom->LobbyId, self->m_ActiveRoom->RoomId,
                                               properties);
    });
}

void ServerManager::OnRoomJoined(const RoomInfo &roomInfo)
{
    log(className() + QStringLiteral("::OnRoomJoined::::\n") + QString::fromUtf8(json::write(roomInfo)));
    // A new object and not an update in place: whoever still holds the previous RoomInfo keeps it
    // unchanged. The action below gets the shared object itself, so ids cleared later show through
    // the caller's pointer too.
    m_ActiveRoom = std::make_shared<RoomInfo>(roomInfo);
    if (m_OnJoinedRoom)
        m_OnJoinedRoom(m_ActiveRoom);
}

void ServerManager::OnRoomJoinFailed(const RoomInfo &roomInfo)
{
    // With the ids gone, a table event for room "r7" no longer matches and routeEnvelope() drops
    // it. They are cleared before the action runs, which may already start another join.
    m_ActiveRoom->LobbyId = QString();
    m_ActiveRoom->RoomId = QString();
    log(className() + QStringLiteral("::OnRoomJoinFailed::::\n") + QString::fromUtf8(json::write(roomInfo)));
    // Gets a copy of the answer, because the ids in m_ActiveRoom are empty by now.
    if (m_OnJoinedRoomFailed)
        m_OnJoinedRoomFailed(std::make_shared<RoomInfo>(roomInfo));
}

void ServerManager::OnSwitchRoom(const RoomInfo &roomInfo)
{
    // The answer ends the stay in the old room. No room is active until OnRoomJoined() stores the
    // next one; the action learns of the server's room from its own copy.
    m_ActiveRoom->LobbyId = QString();
    m_ActiveRoom->RoomId = QString();
    log(className() + QStringLiteral("::OnSwitchRoom::::\n") + QString::fromUtf8(json::write(roomInfo)));
    if (m_OnSwitchRoomResponse)
        m_OnSwitchRoomResponse(std::make_shared<RoomInfo>(roomInfo));
}

void ServerManager::OnLeaveRoom(const RoomInfo &roomInfo)
{
    log(className() + QStringLiteral("::OnLeaveRoom::::\n") + QString::fromUtf8(json::write(roomInfo)));
    // Must come before the action: that action may join the next table, and clearing afterwards
    // would wipe the ids of the new room.
    m_ActiveRoom->LobbyId = QString();
    m_ActiveRoom->RoomId = QString();
    // The waiting action runs once: every leave is answered, so a second leave sent before the
    // first answer came would otherwise run the latest caller's action twice (and open its next
    // table twice, the second time over the first).
    if (RoomAction action = std::exchange(m_OnLeaveRoomResponse, {}))
        action(std::make_shared<RoomInfo>(roomInfo));
}

} // namespace ludo::net
