/*
 * Turns encrypted client invocations into sign-ins, room operations, broadcasts and envelope
 * dispatch, and sends answers back as encrypted calls. On the way in, invoke validates, decrypts
 * and parses the argument, then returns a closure that runs the matching private method. On the
 * way out, the call methods meet in callEach, which encrypts once and queues per connection. The
 * shared state is the map from connection to user: bind and connectUser fill it, and the room,
 * broadcast and envelope paths take the caller's identity from it, not the payload.
 */
#include "hub/EventHub.h"

#include "platform/cipher/Encrypt.h"
#include "platform/Log.h"
#include "records/Actor.h"
#include "records/BroadcastDataModel.h"
#include "records/EventRecords.h"
#include "records/LobbyInfo.h"
#include "records/NetworkConstant.h"
#include "records/RoomInfo.h"
#include "records/RoomOptions.h"
#include "records/RpcNames.h"
#include "store/UserStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaEnum>

#include <optional>

namespace ludo::server {

namespace NC = NetworkConstant;

namespace {

// A request whose values are all texts; a stray number or boolean is read as its text.
QString textOf(const QJsonObject &payload, QLatin1StringView key)
{
    // A number 5 comes back as "5" and true as "true". Null, an object, an array or a missing key
    // gives an empty string, so callers cannot tell a missing key from an empty text.
    const QJsonValue value = payload.value(key);
    if (value.isString())
        return value.toString();
    if (value.isDouble() || value.isBool())
        return value.toVariant().toString();
    return {};
}

// What a room broadcast may carry: the table's chat and emoji records, each naming its sender. The
// record is rebuilt with the sender the connection proved, so that whatever the caller wrote there
// (any spelling of the key, a JSON text, something nested) is not passed on; nullopt for anything
// that is not one of them.
std::optional<QJsonObject> relayedData(const QString &method, const QJsonValue &data, const QString &sender)
{
    std::optional<QJsonObject> object;
    if (data.isObject())
        object = data.toObject();
    else if (data.isString())
        object = json::parseObject(data.toString().toUtf8());
    if (!object)
        return std::nullopt;
    if (method == RPC::CHAT_MESSAGE) {
        ChatModel chat = json::fromObject<ChatModel>(*object);
        chat.UserId = sender;
        return json::toObject(chat);
    }
    if (method == RPC::SEND_EMOJI) {
        EmojiDataModel emoji = json::fromObject<EmojiDataModel>(*object);
        emoji.FromUserId = sender;
        return json::toObject(emoji);
    }
    return std::nullopt;
}

// True and TRUE give true, False gives false, and a text such as 1 or yes gives nullopt, which
// joinRoom refuses. A JSON boolean works too, because textOf has turned it into text first.
std::optional<bool> flagOf(const QString &text)
{
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

} // namespace

EventHub::EventHub(ConnectionManager &connections, UserStore &users, RoomDirectory &rooms, Keys keys, QObject *parent)
    : QObject(parent), m_connections(connections), m_store(users), m_rooms(rooms), m_keys(std::move(keys))
{
    m_connections.setSink(this);
}

EventHub::~EventHub()
{
    // The connection manager was handed this object and has to outlive it; the sink is withdrawn
    // before the members it would use are torn down.
    m_connections.setSink(nullptr);
    m_keys.gameServerKey.fill(QLatin1Char('\0'));
    m_keys.initVector.fill('\0');
}

// Nothing is carried out here: a failed check returns an error, and a request that passes returns
// its work in outcome.then. A wrong hub, method or argument shape leaves raisedByHub at its
// default, while an oversized broadcast, a failed decryption or a payload that is no object sets
// it.
InvocationSink::Outcome EventHub::invoke(const QString &connectionId, const protocol::Invocation &invocation)
{
    Outcome outcome;
    if (invocation.hub.compare(NC::HubName, Qt::CaseInsensitive) != 0) {
        outcome.error = QStringLiteral("'%1' Hub could not be resolved.").arg(invocation.hub.left(64));
        return outcome;
    }
    static const std::pair<QLatin1StringView, Method> methods[] = {
        {NC::ConnectUser, Method::ConnectUser},         {NC::JoinRoom, Method::JoinRoom},
        {NC::RejoinRoom, Method::ReJoinRoom},           {NC::LeaveRoom, Method::LeaveRoom},
        {NC::PublicBroadcast, Method::PublicBroadcast}, {NC::OnRequestEvent, Method::OnRequestEvent},
        {NC::OnRequestGlobalEvent, Method::OnGlobalEvent},
    };
    std::optional<Method> method;
    for (const auto &[name, value] : methods) {
        if (invocation.method.compare(name, Qt::CaseInsensitive) == 0)
            method = value;
    }
    if (!method) {
        LUDO_LOG(QStringLiteral("hub::%1::unknown method %2").arg(connectionId, invocation.method.left(64)));
        outcome.error = QStringLiteral("'%1' method could not be resolved.").arg(invocation.method.left(64));
        return outcome;
    }
    if (invocation.arguments.size() != 1 || !invocation.arguments.first().isString()) {
        outcome.error = QStringLiteral("%1 takes one argument, the encrypted payload.").arg(invocation.method);
        return outcome;
    }
    const QString argument = invocation.arguments.first().toString();
    // Broadcasts go to every member of a room: their size is checked on the cipher text already,
    // before anything is decrypted (Base64 is four characters for three bytes).
    if (*method == Method::PublicBroadcast && argument.size() > (m_maxBroadcastBytes + BroadcastEnvelopeBytes) / 3 * 4 + 4) {
        // With the default limit the bound is (4096 + 512) / 3 * 4 + 4 = 6148 characters, so an
        // argument of 6149 ends here. The last 4 leave room for one more Base64 group.
        LUDO_LOG(QStringLiteral("hub::%1::broadcast of %2 characters refused").arg(connectionId).arg(argument.size()));
        outcome.error = QStringLiteral("A broadcast may carry at most %1 bytes.").arg(m_maxBroadcastBytes);
        outcome.raisedByHub = true;
        return outcome;
    }
    const auto plain = Encrypt::ToDecrypt(argument, m_keys.gameServerKey, m_keys.initVector);
    if (!plain) {
        LUDO_LOG(QStringLiteral("hub::%1::%2::payload does not decrypt").arg(connectionId, invocation.method));
        outcome.error = QString(NC::ERROR_PAYLOAD_NOT_DECRYPTED);
        outcome.raisedByHub = true;
        return outcome;
    }
    const auto payload = json::parseObject(plain->toUtf8());
    if (!payload) {
        LUDO_LOG(QStringLiteral("hub::%1::%2::payload is not a JSON object").arg(connectionId, invocation.method));
        outcome.error = QStringLiteral("The payload is not a JSON object.");
        outcome.raisedByHub = true;
        return outcome;
    }
    // The closure runs after this call has returned, so it holds its own copies of the connection
    // id, the method and the parsed object. The hub is held by pointer and must still exist then.
    outcome.then = [this, connectionId, m = *method, object = *payload] {
        switch (m) {
        case Method::ConnectUser: return connectUser(connectionId, object);
        case Method::JoinRoom: return joinRoom(connectionId, object, false);
        case Method::ReJoinRoom: return joinRoom(connectionId, object, true);
        case Method::LeaveRoom: return leaveRoom(connectionId, object);
        case Method::PublicBroadcast: return publicBroadcast(connectionId, object);
        case Method::OnRequestEvent: return envelope(connectionId, object, false);
        case Method::OnGlobalEvent: return envelope(connectionId, object, true);
        }
    };
    return outcome;
}

void EventHub::connectionRemoved(const QString &connectionId)
{
    // The hub forgets the user before the rooms are told, so code reached from connectionLost
    // finds no user on this connection. The everBound mark goes here as well, whereas unbindUser
    // keeps it.
    m_users.remove(connectionId);
    m_devices.remove(connectionId);
    m_everBound.remove(connectionId);
    m_rooms.connectionLost(connectionId);
}

// Walks the whole map, since it is keyed by connection, so the cost grows with the number of bound
// connections. One user can have several, in the arbitrary order of the hash.
QStringList EventHub::connectionsOf(const QString &userId) const
{
    QStringList out;
    for (auto it = m_users.cbegin(); it != m_users.cend(); ++it) {
        if (it.value() == userId)
            out << it.key();
    }
    return out;
}

// An empty result stands for a failed encryption and makes callEach report 0. The JSON text is
// what gets encrypted; the hub and method names are passed on as they are.
QByteArray EventHub::sealedCall(const QString &method, const QByteArray &json) const
{
    const auto cipher = Encrypt::ToEncrypt(QString::fromUtf8(json), m_keys.gameServerKey, m_keys.initVector);
    if (!cipher) {
        LUDO_LOG(QStringLiteral("hub::%1::cannot encrypt the answer").arg(method));
        return {};
    }
    return protocol::clientCall(QString(NC::HubName), method, QJsonArray{*cipher});
}

// Counts the connections that took the message into their queue, not the clients that received it:
// with three ids of which enqueue rejects one, the result is 2.
int EventHub::callEach(const QStringList &connectionIds, const QString &method, const QByteArray &json)
{
    if (connectionIds.isEmpty())
        return 0;
    // The vector is fixed, so every member would get the same cipher text: it is made once, and
    // the one message is shared by every member's queue and replay buffer.
    const QByteArray message = sealedCall(method, json);
    if (message.isEmpty())
        return 0;
    int reached = 0;
    for (const QString &connectionId : connectionIds)
        reached += m_connections.enqueue(connectionId, message) ? 1 : 0;
    return reached;
}

bool EventHub::call(const QString &connectionId, const QString &method, const QByteArray &json)
{
    if (!m_connections.hasConnection(connectionId))
        return false;
    return callEach({connectionId}, method, json) == 1;
}

bool EventHub::respond(const QString &connectionId, const BaseDataModel &envelope)
{
    return callWith(connectionId, QString(NC::EventResponse), envelope);
}

bool EventHub::respondGlobal(const QString &connectionId, const BaseDataModel &envelope)
{
    return callWith(connectionId, QString(NC::GlobalEventResponse), envelope);
}

int EventHub::callUser(const QString &userId, const QString &method, const QByteArray &json)
{
    return callEach(connectionsOf(userId), method, json);
}

int EventHub::callRoom(const QString &roomId, const QString &method, const QByteArray &json)
{
    return callEach(m_rooms.activeConnections(roomId), method, json);
}

// No token is checked here, so the caller must have proved the user beforehand. An empty id or an
// unknown connection returns false and changes nothing.
bool EventHub::bind(const QString &connectionId, const QString &userId, const QString &deviceId)
{
    if (connectionId.isEmpty() || userId.isEmpty() || !m_connections.hasConnection(connectionId))
        return false;
    // A change of user is reported to the rooms as a lost connection before the new user is
    // entered: going from u1 to u2 calls connectionLost, while binding u1 again skips it and just
    // replaces the device.
    const QString before = m_users.value(connectionId);
    if (!before.isEmpty() && before != userId)
        m_rooms.connectionLost(connectionId);
    m_users.insert(connectionId, userId);
    m_devices.insert(connectionId, deviceId);
    m_everBound.insert(connectionId);
    LUDO_LOG(QStringLiteral("hub::%1::signed in as %2").arg(connectionId, userId));
    // Emitted once the maps are filled, so that a slot asking userOf or deviceOf sees the new
    // user.
    Q_EMIT userConnected(connectionId, userId);
    return true;
}

QStringList EventHub::unbindUser(const QString &userId)
{
    // This is a separate list, so removing from m_users inside the loop does not disturb it. The
    // connections are not closed here and can sign in again.
    const QStringList connections = connectionsOf(userId);
    for (const QString &connectionId : connections) {
        m_users.remove(connectionId);
        m_devices.remove(connectionId);
        m_rooms.connectionLost(connectionId);
    }
    return connections;
}

// Can be called repeatedly: a connection already bound to the same user passes without a token
// check and is announced through userConnected again, so slots have to cope with a repeat.
void EventHub::connectUser(const QString &connectionId, const QJsonObject &payload)
{
    const auto actor = json::fromObject<Actor>(payload);
    LobbyInfo answer;
    const QString bound = m_users.value(connectionId);
    if (!bound.isEmpty() && bound != actor.UserId) {
        // A connection stays the user it proved to be; another user signs in on it with loginuser.
        LUDO_LOG(QStringLiteral("hub::%1::ConnectUser as %2 refused: signed in as another user").arg(connectionId, actor.UserId.left(64)));
        answer.Msg = SessionExpired;
        callWith(connectionId, QString(NC::OnConnectUserFailed), answer);
        return;
    }
    // A connection a sign-in bound is that user already; any other needs a live token of the
    // user on the device it names.
    const bool proven = (!bound.isEmpty() && bound == actor.UserId) ||
                        (m_sessionCheck ? m_sessionCheck(actor.UserId, actor.DeviceId, actor.UserToken, peerOf(connectionId))
                                        : m_store.verifyToken(actor.UserId, actor.UserToken));
    // A refusal here concerns an unbound connection: one bound to another user has returned above,
    // and one bound to this user is proven. An installed session check replaces the store's token
    // check; the two are not combined.
    if (!proven) {
        LUDO_LOG(QStringLiteral("hub::%1::ConnectUser as %2 refused").arg(connectionId, actor.UserId.left(64)));
        answer.Msg = SessionExpired;
        callWith(connectionId, QString(NC::OnConnectUserFailed), answer);
        return;
    }
    m_users.insert(connectionId, actor.UserId);
    // A connection bound by its sign-in keeps the device that sign-in named.
    if (bound.isEmpty())
        m_devices.insert(connectionId, actor.DeviceId.left(128));
    m_everBound.insert(connectionId);
    LUDO_LOG(QStringLiteral("hub::%1::ConnectUser as %2").arg(connectionId, actor.UserId));
    answer.Msg = QStringLiteral("User connected");
    answer.LobbyId = m_rooms.defaultLobbyId();
    callWith(connectionId, QString(NC::OnConnectUser), answer);
    // Comes after the answer, so that whatever a directly connected slot sends to this connection
    // is queued behind OnConnectUser.
    Q_EMIT userConnected(connectionId, actor.UserId);
}

void EventHub::joinRoom(const QString &connectionId, const QJsonObject &payload, bool rejoinOnly)
{
    RoomDirectory::JoinRequest request;
    request.lobbyName = textOf(payload, NC::Lobby);
    request.lobbyId = textOf(payload, NC::LobbyId);
    request.roomName = textOf(payload, NC::RoomName);
    request.roomId = textOf(payload, NC::RoomId);
    request.plugin = textOf(payload, NC::PluginName);

    // Filled with the ids as requested, so a refused join names what the caller asked for even if
    // the gate has rewritten the request.
    RoomInfo failed;
    failed.LobbyId = request.lobbyId;
    failed.RoomId = request.roomId;
    // The record is captured by reference, so ids cleared further down are missing from later
    // refusals too. The default answer method serves the one refusal made before the join method
    // is known.
    const auto refuse = [&](const QString &why, const QString &answerMethod = QString(NC::OnRoomJoinFailed)) {
        LUDO_LOG(QStringLiteral("hub::%1::join refused: %2").arg(connectionId, why));
        failed.Msg = why;
        callWith(connectionId, answerMethod, failed);
    };

    const QString methodText = textOf(payload, NC::Method);
    bool numeric = false;
    const int code = methodText.toInt(&numeric);
    // RejoinRoom takes a missing code or the rejoin code. JoinRoom needs a number from
    // JoinOrCreateRoom to SwitchRoom, and numeric is tested because toInt yields 0 for unreadable
    // text. The whole range is accepted, so an enumerator added between its ends becomes reachable
    // for clients.
    if (rejoinOnly && (methodText.isEmpty() || code == int(Methods::ReJoinRoom))) {
        request.method = Methods::ReJoinRoom;
    } else if (!rejoinOnly && numeric && code >= int(Methods::JoinOrCreateRoom) &&
               code <= int(Methods::SwitchRoom)) {
        request.method = Methods(code);
    } else {
        return refuse(QStringLiteral("Unknown join method"));
    }
    const QString switchAnswer = QString(NC::OnSwitchRoom);
    const bool switching = request.method == Methods::SwitchRoom;
    // A switch reports success and failure under the same client method, so the content has to
    // tell them apart: a refusal carries empty lobby and room ids.
    const QString failureAnswer = switching ? switchAnswer : QString(NC::OnRoomJoinFailed);
    if (switching) {
        // A refused switch names no room: the caller stays where it was.
        failed.LobbyId.clear();
        failed.RoomId.clear();
    }

    // Looked up after the join method is settled, so that a refused switch is answered as a
    // switch.
    const QString userId = m_users.value(connectionId);
    if (userId.isEmpty())
        return refuse(QStringLiteral("Connect the user first"), failureAnswer);

    const QString flag = textOf(payload, NC::IsPublicRoom);
    if (!flag.isEmpty()) {
        const auto isPublic = flagOf(flag);
        if (!isPublic)
            return refuse(QStringLiteral("IsPublicRoom must be True or False"), failureAnswer);
        request.isPublic = *isPublic;
    }
    // The options travel as JSON text inside the payload. For a nested object textOf gives an
    // empty string, which counts here as no options.
    const QString options = textOf(payload, NC::RoomOption);
    if (!options.isEmpty()) {
        const auto parsed = json::read<RoomOptions>(options.toUtf8());
        if (!parsed)
            return refuse(QStringLiteral("roomOptions is not a JSON object"), failureAnswer);
        request.options = *parsed;
    }

    // The gate runs last before the join, with a bound user and parsed options, and gets the
    // request by reference: join then works with whatever the gate has changed in it.
    if (m_joinGate) {
        if (const std::optional<QString> refusal = m_joinGate(userId, request))
            return refuse(*refusal, failureAnswer);
    }
    const RoomDirectory::JoinOutcome outcome = m_rooms.join(userId, connectionId, request);
    if (!outcome.ok)
        return refuse(outcome.message, failureAnswer);
    RoomInfo joined;
    joined.Msg = outcome.message;
    joined.LobbyId = outcome.lobbyId;
    joined.RoomId = outcome.roomId;
    LUDO_LOG(QStringLiteral("hub::%1::%2 room %3 as %4").arg(connectionId, outcome.message, outcome.roomId, userId) +
             (outcome.left.isEmpty() ? QString() : QStringLiteral(", left room %1").arg(outcome.left)));
    callWith(connectionId, switching ? switchAnswer : QString(NC::OnRoomJoined), joined);
    // Sent after the answer, and not for a switch, which ends with its OnSwitchRoom call.
    if (!switching)
        Q_EMIT roomJoined(connectionId, userId, outcome.roomId, request.method == Methods::ReJoinRoom);
}

void EventHub::leaveRoom(const QString &connectionId, const QJsonObject &payload)
{
    RoomInfo answer;
    answer.LobbyId = textOf(payload, NC::LobbyId);
    answer.RoomId = textOf(payload, NC::RoomId);
    const QString userId = m_users.value(connectionId);
    if (userId.isEmpty()) {
        answer.Msg = QStringLiteral("Connect the user first");
    } else {
        // The pointer is null for an unknown room; the lobby test then passes and leave decides.
        // With a known room, a LobbyId that is given but differs keeps leave from being called,
        // while an empty one is accepted.
        const RoomDirectory::Room *room = m_rooms.room(answer.RoomId);
        const bool lobbyMatches = !room || answer.LobbyId.isEmpty() || room->lobbyId == answer.LobbyId;
        if (lobbyMatches && m_rooms.leave(userId, answer.RoomId)) {
            answer.Msg = QStringLiteral("Left");
            LUDO_LOG(QStringLiteral("hub::%1::%2 left room %3").arg(connectionId, userId, answer.RoomId));
        } else {
            answer.Msg = QStringLiteral("Not a member of this room");
        }
    }
    // Leaving is answered either way: the caller wants to be out, and it is.
    callWith(connectionId, QString(NC::OnLeaveRoom), answer);
}

// A dropped message gets a log line and no answer to the caller. Membership is tested first, for
// this very connection and not just for its user.
void EventHub::publicBroadcast(const QString &connectionId, const QJsonObject &payload)
{
    BroadcastDataModel message = json::fromObject<BroadcastDataModel>(payload);
    const QString userId = m_users.value(connectionId);
    if (userId.isEmpty() || !m_rooms.isActiveMember(message.RoomId, userId, connectionId)) {
        LUDO_LOG(QStringLiteral("hub::%1::broadcast to room %2 dropped: not a member").arg(connectionId, message.RoomId.left(64)));
        return;
    }
    // Dereferenced below without a null test, which relies on isActiveMember having accepted the
    // same room id.
    const RoomDirectory::Room *room = m_rooms.room(message.RoomId);
    if (!message.LobbyId.isEmpty() && message.LobbyId != room->lobbyId) {
        LUDO_LOG(QStringLiteral("hub::%1::broadcast dropped: room %2 is not in lobby %3").arg(connectionId, message.RoomId, message.LobbyId.left(64)));
        return;
    }
    // Chat and emoji name their sender: always the user this connection proved to be.
    std::optional<QJsonObject> data = relayedData(message.Method, message.Data, userId);
    // The filter gets the record twice, as sent and as rebuilt. Since data is set, Data was an
    // object or a text that parsed to one, so the same reading is repeated here. A filter that
    // returns nullopt ends in the same drop as an unknown method.
    if (data && m_broadcastFilter) {
        std::optional<QJsonObject> raw = message.Data.isObject() ? message.Data.toObject()
                                                                 : json::parseObject(message.Data.toString().toUtf8());
        data = raw ? m_broadcastFilter(userId, message.RoomId, message.Method, *raw, *data) : std::nullopt;
    }
    if (!data) {
        LUDO_LOG(QStringLiteral("hub::%1::broadcast %2 dropped: not a chat or emoji record").arg(connectionId, message.Method.left(64)));
        return;
    }
    // Members receive Data as an object even when it came in as text, and the room's lobby id even
    // when the caller left it empty.
    message.Data = *data;
    message.LobbyId = room->lobbyId;
    const int reached = callRoom(message.RoomId, QString(NC::OnPublicBroadcast), json::write(message));
    LUDO_LOG(QStringLiteral("hub::%1::broadcast %2 to %3 members").arg(connectionId, message.Method.left(64)).arg(reached));
}

void EventHub::envelope(const QString &connectionId, const QJsonObject &payload, bool global)
{
    const BaseDataModel request = json::fromObject<BaseDataModel>(payload);
    const EnvelopeContext context{*this, connectionId, m_users.value(connectionId), global};
    // EVENT is the one type that needs active membership in the room. Other types are dispatched
    // even with an empty userId, so their handlers have to test for that themselves.
    if (request.Type == RequestType::EVENT &&
        (context.userId.isEmpty() || !m_rooms.isActiveMember(request.RoomId, context.userId, connectionId))) {
        LUDO_LOG(QStringLiteral("hub::%1::table event %2 for room %3 dropped: not a member")
                     .arg(connectionId, request.Method.left(64), request.RoomId.left(64)));
        return;
    }
    // True means that a handler was found and has run, not that it succeeded or answered; the
    // reply to an RPC is then up to that handler.
    if (m_handlers.dispatch(context, request))
        return;
    LUDO_LOG(QStringLiteral("hub::%1::no handler for %2 %3")
                 .arg(connectionId, QString::fromLatin1(QMetaEnum::fromType<RequestType>().valueToKey(int(request.Type))),
                      request.Method.left(64)));
    if (request.Type == RequestType::RPC || request.Type == RequestType::API) {
        // A caller of an RPC waits for its answer; tell it there will be none.
        BaseDataModel answer;
        // The ids, the method and the action code are copied back so that the caller can match the
        // refusal to its request.
        answer.Type = request.Type;
        answer.RoomId = request.RoomId;
        answer.LobbyId = request.LobbyId;
        answer.Method = request.Method;
        answer.ActionCode = request.ActionCode;
        answer.Status = false;
        answer.Message = QStringLiteral("This request is not supported by the server");
        respond(connectionId, answer);
    }
}

} // namespace ludo::server
