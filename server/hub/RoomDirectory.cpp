#include "hub/RoomDirectory.h"

#include "platform/Log.h"

#include <QUuid>

#include <algorithm>

namespace ludo::server {

namespace {

// Lobby ids are derived from the name, so that a lobby keeps its id across restarts.
const QUuid LobbyNamespace = QUuid::fromString(QLatin1String("{7d3c52a4-0f2b-4e51-9a39-4b1f6f3c8e21}"));

int clamp(int value, int low, int high) { return std::clamp(value, low, high); }

// Property maps hold texts; a number or a flag is kept as its text, anything nested is dropped.
QMap<QString, QString> textMap(const QVariantMap &map)
{
    QMap<QString, QString> out;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        switch (it.value().metaType().id()) {
        case QMetaType::QString:
        case QMetaType::Double:
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Bool:
            out.insert(it.key(), it.value().toString());
            break;
        default:
            LUDO_LOG(QStringLiteral("rooms::property %1 is not a text and is dropped").arg(it.key().left(64)));
            break;
        }
    }
    return out;
}

} // namespace

const RoomDirectory::Member *RoomDirectory::Room::member(const QString &userId) const
{
    for (const Member &m : members) {
        if (m.userId == userId)
            return &m;
    }
    return nullptr;
}

int RoomDirectory::Room::activeCount() const
{
    return int(std::count_if(members.cbegin(), members.cend(), [](const Member &m) { return m.active(); }));
}

RoomDirectory::RoomDirectory(Scheduler &scheduler, QObject *parent) : QObject(parent), m_scheduler(scheduler) {}

RoomDirectory::~RoomDirectory()
{
    for (auto &[id, room] : m_rooms) {
        m_scheduler.cancel(room->emptyTimer);
        for (Member &m : room->members)
            m_scheduler.cancel(m.ttlTimer);
    }
}

QString RoomDirectory::lobbyId(const QString &lobbyName)
{
    const QString name = lobbyName.trimmed().isEmpty() ? QString::fromLatin1(DefaultLobbyName) : lobbyName;
    const auto found = m_lobbyIdsByName.constFind(name);
    if (found != m_lobbyIdsByName.constEnd())
        return *found;
    const QString id = QUuid::createUuidV5(LobbyNamespace, name).toString(QUuid::WithoutBraces);
    m_lobbyIdsByName.insert(name, id);
    m_lobbies.emplace(id, Lobby{id, name, {}});
    return id;
}

const RoomDirectory::Room *RoomDirectory::room(const QString &roomId) const
{
    const auto it = m_rooms.find(roomId);
    return it == m_rooms.end() ? nullptr : it->second.get();
}

RoomDirectory::Room *RoomDirectory::findRoom(const QString &roomId)
{
    const auto it = m_rooms.find(roomId);
    return it == m_rooms.end() ? nullptr : it->second.get();
}

const RoomDirectory::Lobby *RoomDirectory::lobby(const QString &lobbyId) const
{
    const auto it = m_lobbies.find(lobbyId);
    return it == m_lobbies.end() ? nullptr : &it->second;
}

RoomDirectory::Room *RoomDirectory::findByName(const QString &lobbyId, const QString &roomName)
{
    const auto it = m_lobbies.find(lobbyId);
    if (it == m_lobbies.end())
        return nullptr;
    for (const QString &id : it->second.roomIds) {
        Room *r = findRoom(id);
        if (r && r->name == roomName)
            return r;
    }
    return nullptr;
}

RoomDirectory::Room &RoomDirectory::createRoom(const QString &lobbyId, const QString &name, const JoinRequest &request)
{
    auto room = std::make_unique<Room>();
    room->id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    room->name = name.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : name;
    room->lobbyId = lobbyId;
    room->plugin = request.plugin;
    room->isPublic = request.isPublic;
    const RoomOptions &o = request.options;
    room->maxPlayers = o.MaxPlayers <= 0 ? DefaultMaxPlayers : clamp(o.MaxPlayers, 1, MaxPlayersLimit);
    room->playerTtl = clamp(o.PlayerTtl, 0, TtlLimit);
    room->emptyRoomTtl = clamp(o.EmptyRoomTtl, 0, TtlLimit);
    room->customProperties = textMap(o.CustomRoomProperties);
    Room &ref = *room;
    m_lobbies[lobbyId].roomIds.append(room->id);
    m_rooms.emplace(room->id, std::move(room));
    LUDO_LOG(QStringLiteral("rooms::created %1 (%2) in lobby %3, %4 seats").arg(ref.id, ref.name, lobbyId).arg(ref.maxPlayers));
    return ref;
}

RoomDirectory::JoinOutcome RoomDirectory::enter(Room &room, const QString &userId, const QString &connectionId,
                                                const QMap<QString, QString> &properties, bool mustBeMember)
{
    JoinOutcome outcome;
    outcome.lobbyId = room.lobbyId;
    outcome.roomId = room.id;
    auto it = std::find_if(room.members.begin(), room.members.end(), [&](const Member &m) { return m.userId == userId; });
    if (it != room.members.end()) {
        m_scheduler.cancel(it->ttlTimer);
        it->ttlTimer = 0;
        it->connectionId = connectionId;
        if (!properties.isEmpty())
            it->properties = properties;
        outcome.returned = true;
    } else {
        if (mustBeMember) {
            outcome.message = QStringLiteral("You are not a member of this room");
            return outcome;
        }
        if (!room.isOpen) {
            outcome.message = QStringLiteral("The room is closed");
            return outcome;
        }
        if (int(room.members.size()) >= room.maxPlayers) {
            outcome.message = QStringLiteral("The room is full");
            return outcome;
        }
        room.members.push_back(Member{userId, connectionId, properties, 0});
    }
    m_scheduler.cancel(room.emptyTimer);
    room.emptyTimer = 0;
    outcome.ok = true;
    outcome.message = outcome.returned ? QStringLiteral("Rejoined") : QStringLiteral("Joined");
    Q_EMIT memberJoined(room.id, userId, outcome.returned);
    return outcome;
}

RoomDirectory::JoinOutcome RoomDirectory::join(const QString &userId, const QString &connectionId,
                                               const JoinRequest &request)
{
    const auto failed = [](const QString &message) {
        JoinOutcome outcome;
        outcome.message = message;
        return outcome;
    };
    const auto pluginDiffers = [&request](const Room &room) {
        return !request.plugin.isEmpty() && !room.plugin.isEmpty() && request.plugin != room.plugin;
    };
    // A known room, named by id or else by lobby and name.
    const auto target = [this, &request]() -> Room * {
        if (!request.roomId.isEmpty()) {
            Room *r = findRoom(request.roomId);
            if (r && !request.lobbyId.isEmpty() && r->lobbyId != request.lobbyId)
                return nullptr;
            return r;
        }
        if (request.roomName.isEmpty())
            return nullptr;
        const QString lobby = request.lobbyId.isEmpty() ? lobbyId(request.lobbyName) : request.lobbyId;
        return findByName(lobby, request.roomName);
    };
    const QMap<QString, QString> properties = textMap(request.options.PlayerProperties);

    switch (request.method) {
    case Methods::JoinOrCreateRoom: {
        const QString lobby = lobbyId(request.lobbyName);
        if (!request.roomName.isEmpty()) {
            if (Room *existing = findByName(lobby, request.roomName)) {
                if (pluginDiffers(*existing))
                    return failed(QStringLiteral("The room runs another plugin"));
                return enter(*existing, userId, connectionId, properties, false);
            }
        }
        Room &created = createRoom(lobby, request.roomName, request);
        JoinOutcome outcome = enter(created, userId, connectionId, properties, false);
        outcome.created = outcome.ok;
        return outcome;
    }
    case Methods::JoinRandomRoom: {
        const QString lobby = lobbyId(request.lobbyName);
        Room *free = nullptr;
        for (const QString &id : m_lobbies[lobby].roomIds) {
            Room *r = findRoom(id);
            if (!r || !r->isPublic || !r->isOpen || r->plugin != request.plugin)
                continue;
            if (r->member(userId))
                return enter(*r, userId, connectionId, properties, true);
            if (!free && int(r->members.size()) < r->maxPlayers)
                free = r;
        }
        if (!free)
            return failed(QStringLiteral("No open room with a free seat in this lobby"));
        return enter(*free, userId, connectionId, properties, false);
    }
    case Methods::JoinRoom: {
        if (request.roomId.isEmpty() && request.roomName.isEmpty())
            return failed(QStringLiteral("Name the room to join"));
        Room *r = target();
        if (!r)
            return failed(QStringLiteral("Room not found"));
        if (pluginDiffers(*r))
            return failed(QStringLiteral("The room runs another plugin"));
        return enter(*r, userId, connectionId, properties, false);
    }
    case Methods::ReJoinRoom: {
        Room *r = request.roomId.isEmpty() ? nullptr : target();
        if (!r)
            return failed(QStringLiteral("Room not found"));
        return enter(*r, userId, connectionId, properties, true);
    }
    case Methods::SwitchRoom: {
        if (request.roomId.isEmpty() && request.roomName.isEmpty())
            return failed(QStringLiteral("Name the room to switch to"));
        Room *r = target();
        if (!r)
            return failed(QStringLiteral("Room not found"));
        // Check the seat before leaving anything, so that a refused switch changes nothing.
        if (!r->member(userId)) {
            if (!r->isOpen)
                return failed(QStringLiteral("The room is closed"));
            if (int(r->members.size()) >= r->maxPlayers)
                return failed(QStringLiteral("The room is full"));
        }
        const QString targetId = r->id;
        for (const QString &other : roomsOf(userId)) {
            if (other != targetId)
                leave(userId, other);
        }
        Room *still = findRoom(targetId);
        if (!still)
            return failed(QStringLiteral("Room not found"));
        return enter(*still, userId, connectionId, properties, false);
    }
    }
    return failed(QStringLiteral("Unknown join method"));
}

bool RoomDirectory::leave(const QString &userId, const QString &roomId)
{
    Room *r = findRoom(roomId);
    if (!r || !r->member(userId))
        return false;
    removeMember(*r, userId);
    checkEmpty(*r);
    return true;
}

void RoomDirectory::removeMember(Room &room, const QString &userId)
{
    auto it = std::find_if(room.members.begin(), room.members.end(), [&](const Member &m) { return m.userId == userId; });
    if (it == room.members.end())
        return;
    m_scheduler.cancel(it->ttlTimer);
    room.members.erase(it);
    Q_EMIT memberLeft(room.id, userId);
}

void RoomDirectory::connectionLost(const QString &connectionId)
{
    QStringList touched;
    for (auto &[id, room] : m_rooms) {
        for (Member &m : room->members) {
            if (m.connectionId == connectionId)
                touched << id;
        }
    }
    touched.removeDuplicates();
    for (const QString &roomId : touched) {
        Room *room = findRoom(roomId);
        if (!room)
            continue;
        QStringList gone;
        QStringList away;
        for (Member &m : room->members) {
            if (m.connectionId != connectionId)
                continue;
            m.connectionId.clear();
            if (room->playerTtl <= 0) {
                gone << m.userId;
                continue;
            }
            const QString userId = m.userId;
            m.ttlTimer = m_scheduler.after(room->playerTtl, [this, roomId, userId] {
                Room *r = findRoom(roomId);
                if (!r)
                    return;
                const Member *member = r->member(userId);
                if (!member || member->active())
                    return;
                LUDO_LOG(QStringLiteral("rooms::%1::seat of %2 expired").arg(roomId, userId));
                removeMember(*r, userId);
                checkEmpty(*r);
            });
            away << userId;
        }
        for (const QString &userId : gone) {
            if (Room *r = findRoom(roomId))
                removeMember(*r, userId);
        }
        for (const QString &userId : away)
            Q_EMIT memberAway(roomId, userId);
        if ((room = findRoom(roomId)))
            checkEmpty(*room);
    }
}

void RoomDirectory::checkEmpty(Room &room)
{
    // Seats held for members who are away keep the room; the empty-room time starts once the last
    // of them has gone.
    if (!room.members.empty() || room.emptyTimer)
        return;
    if (room.emptyRoomTtl <= 0) {
        removeRoom(room.id);
        return;
    }
    const QString id = room.id;
    room.emptyTimer = m_scheduler.after(room.emptyRoomTtl, [this, id] {
        Room *r = findRoom(id);
        if (!r)
            return;
        r->emptyTimer = 0;
        if (r->members.empty())
            removeRoom(id);
    });
}

void RoomDirectory::removeRoom(const QString &roomId)
{
    const auto it = m_rooms.find(roomId);
    if (it == m_rooms.end())
        return;
    std::unique_ptr<Room> room = std::move(it->second);
    m_rooms.erase(it);
    m_scheduler.cancel(room->emptyTimer);
    for (Member &m : room->members)
        m_scheduler.cancel(m.ttlTimer);
    const auto lobby = m_lobbies.find(room->lobbyId);
    if (lobby != m_lobbies.end())
        lobby->second.roomIds.removeAll(roomId);
    LUDO_LOG(QStringLiteral("rooms::removed %1").arg(roomId));
    Q_EMIT roomRemoved(roomId);
}

bool RoomDirectory::setOpen(const QString &roomId, bool open)
{
    Room *r = findRoom(roomId);
    if (!r)
        return false;
    r->isOpen = open;
    return true;
}

QStringList RoomDirectory::roomsOf(const QString &userId) const
{
    QStringList out;
    for (const auto &[id, room] : m_rooms) {
        if (room->member(userId))
            out << id;
    }
    return out;
}

QStringList RoomDirectory::activeConnections(const QString &roomId) const
{
    QStringList out;
    if (const Room *r = room(roomId)) {
        for (const Member &m : r->members) {
            if (m.active() && !out.contains(m.connectionId))
                out << m.connectionId;
        }
    }
    return out;
}

bool RoomDirectory::isActiveMember(const QString &roomId, const QString &userId, const QString &connectionId) const
{
    const Room *r = room(roomId);
    const Member *m = r ? r->member(userId) : nullptr;
    return m && m->active() && m->connectionId == connectionId;
}

} // namespace ludo::server
