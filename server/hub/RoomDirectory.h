#pragma once

#include "platform/Scheduler.h"
#include "records/NetVocabulary.h"
#include "records/RoomOptions.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <memory>
#include <unordered_map>
#include <vector>

namespace ludo::server {

// Lobbies (by name) and their rooms, with the members of each room. A member is a user; while the
// user's connection is gone the seat is kept for the room's PlayerTtl, and a room without active
// members is kept for its EmptyRoomTtl (both in seconds, on the scheduler).
class RoomDirectory : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultMaxPlayers = 4;
    static constexpr int MaxPlayersLimit = 64;
    static constexpr int TtlLimit = 24 * 3600;
    static constexpr const char *DefaultLobbyName = "default";

    struct Member
    {
        QString userId;
        QString connectionId; // empty while the member is away
        QMap<QString, QString> properties;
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
        QMap<QString, QString> customProperties;
        std::vector<Member> members; // in the order they joined
        Scheduler::Handle emptyTimer = 0;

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
    };

    struct JoinOutcome
    {
        bool ok = false;
        QString message;
        QString lobbyId;
        QString roomId;
        bool created = false;
        bool returned = false; // the user was a member already
    };

    explicit RoomDirectory(Scheduler &scheduler, QObject *parent = nullptr);
    ~RoomDirectory() override;

    // The lobby of that name, made on first use; an empty name is the default lobby.
    QString lobbyId(const QString &lobbyName);
    QString defaultLobbyId() { return lobbyId(QString()); }

    JoinOutcome join(const QString &userId, const QString &connectionId, const JoinRequest &request);
    // Removes the user from the room; false when the user was no member of it.
    bool leave(const QString &userId, const QString &roomId);
    // Members bound to the connection go away; their seats wait PlayerTtl for them.
    void connectionLost(const QString &connectionId);
    // For the room logic that comes on top: a room stops taking new members once its game starts.
    bool setOpen(const QString &roomId, bool open);

    const Room *room(const QString &roomId) const;
    const Lobby *lobby(const QString &lobbyId) const;
    QStringList roomsOf(const QString &userId) const;
    // Connections of the room's active members.
    QStringList activeConnections(const QString &roomId) const;
    bool isActiveMember(const QString &roomId, const QString &userId, const QString &connectionId) const;
    int roomCount() const { return int(m_rooms.size()); }

Q_SIGNALS:
    void memberJoined(const QString &roomId, const QString &userId, bool returned);
    void memberAway(const QString &roomId, const QString &userId);
    void memberLeft(const QString &roomId, const QString &userId);
    void roomRemoved(const QString &roomId);

private:
    Room *findRoom(const QString &roomId);
    Room *findByName(const QString &lobbyId, const QString &roomName);
    Room &createRoom(const QString &lobbyId, const QString &name, const JoinRequest &request);
    JoinOutcome enter(Room &room, const QString &userId, const QString &connectionId,
                      const QMap<QString, QString> &properties, bool mustBeMember);
    void removeMember(Room &room, const QString &userId);
    void checkEmpty(Room &room);
    void removeRoom(const QString &roomId);

    Scheduler &m_scheduler;
    std::unordered_map<QString, std::unique_ptr<Room>> m_rooms;
    std::unordered_map<QString, Lobby> m_lobbies; // by id
    QMap<QString, QString> m_lobbyIdsByName;
};

} // namespace ludo::server
