#pragma once

#include "hub/ConnectionManager.h"
#include "hub/EnvelopeHandlers.h"
#include "hub/RoomDirectory.h"

#include "platform/json/Json.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace ludo::server {

class UserStore;

// The hub "Event": its seven server methods, each taking one payload encrypted with the hub key,
// and every answer sent back as an encrypted client-method call. It binds a connection to the
// user it proves to be, runs the room operations, relays room broadcasts and hands envelopes to
// the registered handlers.
class EventHub : public QObject, public InvocationSink
{
    Q_OBJECT
public:
    struct Keys
    {
        QString gameServerKey;
        QByteArray initVector;
    };

    EventHub(ConnectionManager &connections, UserStore &users, RoomDirectory &rooms, Keys keys,
             QObject *parent = nullptr);
    ~EventHub() override;

    EnvelopeHandlers &handlers() { return m_handlers; }
    RoomDirectory &rooms() { return m_rooms; }

    InvocationSink::Outcome invoke(const QString &connectionId, const protocol::Invocation &invocation) override;
    void connectionRemoved(const QString &connectionId) override;

    // The user a connection acts as; empty before ConnectUser succeeded.
    QString userOf(const QString &connectionId) const { return m_users.value(connectionId); }
    QStringList connectionsOf(const QString &userId) const;
    QString peerOf(const QString &connectionId) const { return m_connections.peerOf(connectionId); }

    // A sign-in on the connection makes it that user, whoever it was before; false for an unknown
    // connection. deviceId: the device the sign-in named.
    bool bind(const QString &connectionId, const QString &userId, const QString &deviceId = {});
    // The device a bound connection named when it proved its user (sign-in or ConnectUser); empty
    // when it named none.
    QString deviceOf(const QString &connectionId) const { return m_devices.value(connectionId); }
    // No connection acts as the user any more; the connections it had.
    QStringList unbindUser(const QString &userId);
    // Whether the connection ever acted as a user (a fresh one has not).
    bool everBound(const QString &connectionId) const { return m_everBound.contains(connectionId); }

    // Whether ConnectUser's token proves the user on that device. Without one, the store's
    // operator tokens are asked.
    // peer: the socket's address (never the Actor's IpAddress), for throttling guesses.
    using SessionCheck = std::function<bool(const QString &userId, const QString &deviceId, const QString &token,
                                            const QString &peer)>;
    void setSessionCheck(SessionCheck check) { m_sessionCheck = std::move(check); }

    static inline const QString SessionExpired = QStringLiteral("Session expired. Please login again.");

    // Calls a client method with json encrypted as its one argument. false when the connection is
    // not known or the text cannot be encrypted.
    bool call(const QString &connectionId, const QString &method, const QByteArray &json);
    template <class T> bool callWith(const QString &connectionId, const QString &method, const T &record)
    {
        return call(connectionId, method, json::write(record));
    }
    // An envelope to one connection as "EventResponse" (or "GlobalEventResponse").
    bool respond(const QString &connectionId, const BaseDataModel &envelope);
    bool respondGlobal(const QString &connectionId, const BaseDataModel &envelope);
    // The same call to every connection of a user, or of a room's active members; the count reached.
    int callUser(const QString &userId, const QString &method, const QByteArray &json);
    int callRoom(const QString &roomId, const QString &method, const QByteArray &json);

    // The largest broadcast taken, as the JSON text of its BroadcastDataModel less the room's ids.
    static constexpr int DefaultMaxBroadcastBytes = 4 * 1024;
    static constexpr int BroadcastEnvelopeBytes = 512; // the ids, the method and the keys around Data
    void setMaxBroadcastBytes(int bytes) { m_maxBroadcastBytes = bytes; }

    // The table rooms' say over joins: a refusal text, or nothing with the request possibly
    // rewritten (a waiting room found for a join-or-create, a private code resolved).
    using JoinGate = std::function<std::optional<QString>(const QString &userId, RoomDirectory::JoinRequest &request)>;
    void setJoinGate(JoinGate gate) { m_joinGate = std::move(gate); }
    // The table rooms' say over broadcasts: given the record as sent and as the hub would relay it
    // (sender rewritten), the record to relay, or nothing to drop it. Without a filter chat and
    // emoji pass with only their sender rewritten.
    using BroadcastFilter = std::function<std::optional<QJsonObject>(const QString &userId, const QString &roomId,
                                                                     const QString &method, const QJsonObject &data,
                                                                     const QJsonObject &relayed)>;
    void setBroadcastFilter(BroadcastFilter filter) { m_broadcastFilter = std::move(filter); }

Q_SIGNALS:
    void userConnected(const QString &connectionId, const QString &userId);
    // After the OnRoomJoined answer went out.
    void roomJoined(const QString &connectionId, const QString &userId, const QString &roomId, bool rejoin);

private:
    enum class Method { ConnectUser, JoinRoom, ReJoinRoom, LeaveRoom, PublicBroadcast, OnRequestEvent, OnGlobalEvent };

    void connectUser(const QString &connectionId, const QJsonObject &payload);
    void joinRoom(const QString &connectionId, const QJsonObject &payload, bool rejoinOnly);
    void leaveRoom(const QString &connectionId, const QJsonObject &payload);
    void publicBroadcast(const QString &connectionId, const QJsonObject &payload);
    void envelope(const QString &connectionId, const QJsonObject &payload, bool global);
    QByteArray sealedCall(const QString &method, const QByteArray &json) const;
    int callEach(const QStringList &connectionIds, const QString &method, const QByteArray &json);

    ConnectionManager &m_connections;
    UserStore &m_store;
    RoomDirectory &m_rooms;
    Keys m_keys;
    EnvelopeHandlers m_handlers;
    QHash<QString, QString> m_users; // connection id -> user id
    QHash<QString, QString> m_devices; // connection id -> the device it proved its user on
    QSet<QString> m_everBound;
    int m_maxBroadcastBytes = DefaultMaxBroadcastBytes;
    JoinGate m_joinGate;
    BroadcastFilter m_broadcastFilter;
    SessionCheck m_sessionCheck;
};

} // namespace ludo::server
