#pragma once

#include "platform/Scheduler.h"
#include "records/NetVocabulary.h"
#include "records/RoomOptions.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace ludo::server {

// Lobbies (by name) and their rooms, with the members of each room. A member is a user; while the
// user's connection is gone the seat is kept for the room's PlayerTtl, and a room without members
// is kept for its EmptyRoomTtl (both in seconds, on the scheduler).
//
// What a client can make the server hold is bounded by the users, not by the requests: a user
// sits in at most one room (joining another leaves the first, as a leave would), leaves at most one
// empty room waiting behind (the one it emptied last), a lobby exists only while it has rooms, and
// of the properties a join carries only the room's table record is kept, within MaxTableInfoBytes.
// The players' own properties are neither kept nor passed on.
class RoomDirectory : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultMaxPlayers = 4;
    static constexpr int MaxPlayersLimit = 64;
    static constexpr int TtlLimit = 24 * 3600;
    static constexpr const char *DefaultLobbyName = "default";
    // The room property the lobby reads (RoomIndex), and the only one kept.
    static constexpr const char *TableInfoKey = "TableInfo";
    // A table record is a few hundred bytes; this leaves room for growth and none for payloads.
    static constexpr int MaxTableInfoBytes = 4 * 1024;
    // Lobby, room and plugin names are short codes.
    static constexpr int MaxNameLength = 128;

    // Which lobby names rooms may be made in; rooms are looked for in any. Free-form until lobbies
    // come from the configuration.
    using LobbyPolicy = std::function<bool(const QString &lobbyName)>;

    struct Member
    {
        QString userId;
        QString connectionId; // empty while the member is away
        Scheduler::Handle ttlTimer = 0;
        bool active() const { return !connectionId.isEmpty(); }
    };

    struct Room
    {
        QString id;
        QString name;
        QString lobbyId;
        QString plugin;
        bool isPublic = true;
        bool isOpen = true; // closed rooms take back their members only
        int maxPlayers = DefaultMaxPlayers;
        int playerTtl = 0;
        int emptyRoomTtl = 0;
        QString tableInfo; // the creator's table record (JSON text), empty when it sent none
        std::vector<Member> members; // in the order they joined
        Scheduler::Handle emptyTimer = 0;
        QString emptiedBy; // while the room waits empty: the member who left it last

        const Member *member(const QString &userId) const;
        int activeCount() const;
    };

    struct Lobby
    {
        QString id;
        QString name;
        QStringList roomIds; // oldest first
    };

    struct JoinRequest
    {
        Methods method = Methods::JoinOrCreateRoom;
        QString lobbyName;
        QString lobbyId;
        QString roomName;
        QString roomId;
        QString plugin;
        bool isPublic = true;
        RoomOptions options;
        // The id a room made by this join takes, promised before it existed (a tournament's
        // table); empty, or one in use: a fresh one. Set by the server's own gate, never by a client.
        QString newRoomId;
    };

    struct JoinOutcome
    {
        bool ok = false;
        QString message;
        QString lobbyId;
        QString roomId;
        bool created = false;
        bool returned = false; // the user was a member already
        QString left;          // the room the user sat in before, now left
    };

    explicit RoomDirectory(Scheduler &scheduler, QObject *parent = nullptr);
    ~RoomDirectory() override;

    // Null (the default) allows any name.
    void setLobbyPolicy(LobbyPolicy policy) { m_lobbyPolicy = std::move(policy); }

    // The id of the lobby of that name, whether or not it has rooms now (an empty name is the
    // default lobby). Derived from the name, so that a lobby keeps its id across restarts.
    QString lobbyId(const QString &lobbyName) const;
    QString defaultLobbyId() const { return lobbyId(QString()); }

    JoinOutcome join(const QString &userId, const QString &connectionId, const JoinRequest &request);
    // Removes the user from the room; false when the user was no member of it.
    bool leave(const QString &userId, const QString &roomId);
    // Members bound to the connection go away; their seats wait PlayerTtl for them.
    void connectionLost(const QString &connectionId);
    // For the room logic that comes on top: a room stops taking new members once its game starts.
    bool setOpen(const QString &roomId, bool open);

    const Room *room(const QString &roomId) const;
    // Null when the lobby has no room.
    const Lobby *lobby(const QString &lobbyId) const;
    // The room the user sits in (or is away from); empty when none.
    QString roomOf(const QString &userId) const { return m_roomOfUser.value(userId); }
    QStringList roomsOf(const QString &userId) const;
    // Connections of the room's active members.
    QStringList activeConnections(const QString &roomId) const;
    bool isActiveMember(const QString &roomId, const QString &userId, const QString &connectionId) const;
    int roomCount() const { return int(m_rooms.size()); }
    int lobbyCount() const { return int(m_lobbies.size()); }
    int memberCount() const { return int(m_roomOfUser.size()); }
    // The bytes of request text the rooms hold: names, plugins and table records.
    qint64 storedTextBytes() const;

Q_SIGNALS:
    void memberJoined(const QString &roomId, const QString &userId, bool returned);
    void memberAway(const QString &roomId, const QString &userId);
    void memberLeft(const QString &roomId, const QString &userId);
    void roomRemoved(const QString &roomId);

private:
    Room *findRoom(const QString &roomId);
    Room *findByName(const QString &lobbyId, const QString &roomName);
    std::optional<QString> refuseToCreate(const QString &lobbyName, const JoinRequest &request) const;
    Room &createRoom(const QString &lobbyName, const QString &name, const JoinRequest &request);
    JoinOutcome enter(Room &room, const QString &userId, const QString &connectionId, bool mustBeMember);
    void removeMember(Room &room, const QString &userId);
    void checkEmpty(Room &room, const QString &lastOut);
    void removeRoom(const QString &roomId);

    Scheduler &m_scheduler;
    LobbyPolicy m_lobbyPolicy;
    std::unordered_map<QString, std::unique_ptr<Room>> m_rooms;
    std::unordered_map<QString, Lobby> m_lobbies; // by id, only while they have rooms
    QHash<QString, QString> m_roomOfUser;         // user id -> the one room
    QHash<QString, QString> m_waitingRoomOf;      // user id -> the empty room it left waiting
};

} // namespace ludo::server
