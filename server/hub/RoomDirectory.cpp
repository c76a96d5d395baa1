/*
 * Keeps the rooms, the lobbies that group them and the seats of their members, all in memory. A
 * join finds or creates a room and passes through enter, which takes the seat first and only then
 * leaves the user's previous room. Departures, whether asked for or caused by a lost connection,
 * go through removeMember and then checkEmpty, which removes an empty room or starts its timer.
 * Two indexes, from user to current room and from user to the empty room left waiting, must change
 * together with the rooms. Signals are emitted midway, and rooms can vanish during these calls, so
 * code here looks them up again by id.
 */
#include "hub/RoomDirectory.h"

#include "platform/Log.h"

#include <QUuid>

#include <algorithm>

namespace ludo::server {

namespace {

// Lobby ids are derived from the name, so that a lobby keeps its id across restarts.
const QUuid LobbyNamespace = QUuid::fromString(QLatin1String("{7d3c52a4-0f2b-4e51-9a39-4b1f6f3c8e21}"));

int clamp(int value, int low, int high) { return std::clamp(value, low, high); }

// Only a blank name falls back to the default. Any other is kept untrimmed, so "a" and " a" are
// two lobbies with different ids.
QString lobbyNameOf(const QString &lobbyName)
{
    return lobbyName.trimmed().isEmpty() ? QString::fromLatin1(RoomDirectory::DefaultLobbyName) : lobbyName;
}

// The table record a creator sent, as text; a number or a flag is kept as its text, anything nested
// is no record and is dropped.
QString tableInfoOf(const RoomOptions &options)
{
    const QVariant value = options.CustomRoomProperties.value(QLatin1String(RoomDirectory::TableInfoKey));
    switch (value.metaType().id()) {
    case QMetaType::QString:
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Bool: return value.toString();
    // No record was sent at all, which is normal and not worth a log line.
    case QMetaType::UnknownType: return {};
    default:
        LUDO_LOG(QStringLiteral("rooms::the table record is not a text and is dropped"));
        return {};
    }
}

// Counts UTF-16 units at two bytes each, so five letters make 10; spare capacity and headers are
// not included.
qint64 bytesOf(const QString &text) { return qint64(text.size()) * qint64(sizeof(QChar)); }

} // namespace

// The pointer leads into the member vector and is good only until a member is added or removed.
// Null means that the user has no seat.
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

// The timer callbacks capture this, so none may be left to fire once the directory is gone.
RoomDirectory::~RoomDirectory()
{
    for (auto &[id, room] : m_rooms) {
        m_scheduler.cancel(room->emptyTimer);
        for (Member &m : room->members)
            m_scheduler.cancel(m.ttlTimer);
    }
}

// A version 5 UUID is a hash of namespace and name: the same name gives the same id without
// anything being stored, and a blank name gives the default lobby's.
QString RoomDirectory::lobbyId(const QString &lobbyName) const
{
    return QUuid::createUuidV5(LobbyNamespace, lobbyNameOf(lobbyName)).toString(QUuid::WithoutBraces);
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

// Walks the lobby's rooms in the order they were created and compares names exactly, case
// included. JoinOrCreateRoom asks here before creating, which keeps given names unique within a
// lobby.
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

// Answers with the reason for a refusal, or nullopt when the room may be made. It runs before
// createRoom so that a refused request leaves neither a room nor a lobby behind.
std::optional<QString> RoomDirectory::refuseToCreate(const QString &lobbyName, const JoinRequest &request) const
{
    if (lobbyName.size() > MaxNameLength)
        return QStringLiteral("The lobby name is too long");
    if (request.roomName.size() > MaxNameLength)
        return QStringLiteral("The room name is too long");
    if (request.plugin.size() > MaxNameLength)
        return QStringLiteral("The plugin name is too long");
    // The policy sees the name after the default is filled in, so a blank lobby is judged as the
    // default one. Without a policy every name passes.
    if (m_lobbyPolicy && !m_lobbyPolicy(lobbyNameOf(lobbyName)))
        return QStringLiteral("Unknown lobby");
    // Measured in UTF-8 bytes, unlike the names above, which are measured in UTF-16 units: 100
    // letters "é" count as 200 here.
    if (tableInfoOf(request.options).toUtf8().size() > MaxTableInfoBytes)
        return QStringLiteral("The table record is too large");
    return std::nullopt;
}

RoomDirectory::Room &RoomDirectory::createRoom(const QString &lobbyName, const QString &name, const JoinRequest &request)
{
    const QString normalized = lobbyNameOf(lobbyName);
    const QString lobby = lobbyId(normalized);
    auto room = std::make_unique<Room>();
    // A requested id is honoured only while no room has it; otherwise a fresh one is drawn. With a
    // taken id the emplace below would store nothing, and the returned reference would point to a
    // destroyed room.
    room->id = !request.newRoomId.isEmpty() && !findRoom(request.newRoomId) ? request.newRoomId
                                                                             : QUuid::createUuid().toString(QUuid::WithoutBraces);
    room->name = name.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : name;
    room->lobbyId = lobby;
    room->plugin = request.plugin;
    room->isPublic = request.isPublic;
    const RoomOptions &o = request.options;
    // Zero or less means "not given" and takes the default; anything else is forced into 1 to
    // MaxPlayersLimit.
    room->maxPlayers = o.MaxPlayers <= 0 ? DefaultMaxPlayers : clamp(o.MaxPlayers, 1, MaxPlayersLimit);
    room->playerTtl = clamp(o.PlayerTtl, 0, TtlLimit);
    room->emptyRoomTtl = clamp(o.EmptyRoomTtl, 0, TtlLimit);
    room->tableInfo = tableInfoOf(o);
    // The room lives on the heap, so this reference stays good after the pointer has moved into
    // the map.
    Room &ref = *room;
    m_lobbies.try_emplace(lobby, Lobby{lobby, normalized, {}}).first->second.roomIds.append(room->id);
    m_rooms.emplace(room->id, std::move(room));
    LUDO_LOG(QStringLiteral("rooms::created %1 (%2) in lobby %3, %4 seats").arg(ref.id, ref.name, lobby).arg(ref.maxPlayers));
    return ref;
}

// Seats the user, or says why not, and is the one way into a room for every join method. A member
// who returns skips the open and full checks, since the seat is already theirs. With mustBeMember,
// nobody else gets in. Until the checks have passed nothing is changed.
RoomDirectory::JoinOutcome RoomDirectory::enter(Room &room, const QString &userId, const QString &connectionId,
                                                bool mustBeMember)
{
    JoinOutcome outcome;
    outcome.lobbyId = room.lobbyId;
    outcome.roomId = room.id;
    auto it = std::find_if(room.members.begin(), room.members.end(), [&](const Member &m) { return m.userId == userId; });
    if (it != room.members.end()) {
        // Stops the countdown on the held seat; the new connection replaces whichever one the seat
        // had.
        m_scheduler.cancel(it->ttlTimer);
        it->ttlTimer = 0;
        it->connectionId = connectionId;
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
        // Seats held for members who are away count too: with 4 seats, 3 active members and 1
        // away, a newcomer is refused.
        if (int(room.members.size()) >= room.maxPlayers) {
            outcome.message = QStringLiteral("The room is full");
            return outcome;
        }
        room.members.push_back(Member{userId, connectionId, 0});
    }
    m_scheduler.cancel(room.emptyTimer);
    room.emptyTimer = 0;
    // The room is no longer waiting empty, so its entry has to go before the previous room is left
    // below. Say a user emptied A, sat in B and now returns to A: leaving B may empty it, and
    // checkEmpty would then remove A as the older waiting room, with the user in it.
    if (!room.emptiedBy.isEmpty()) {
        if (m_waitingRoomOf.value(room.emptiedBy) == room.id)
            m_waitingRoomOf.remove(room.emptiedBy);
        room.emptiedBy.clear();
    }
    // One room per user: the one sat in before is left, as a leave would, once this one has taken
    // the user (a refused join changes nothing).
    const QString roomId = room.id;
    // Read before the index is overwritten. Leaving the previous room clears the user's index
    // entry, so the insert for the new room has to come after it.
    const QString previous = m_roomOfUser.value(userId);
    if (!previous.isEmpty() && previous != roomId && leave(userId, previous)) {
        LUDO_LOG(QStringLiteral("rooms::%1 left %2 for %3").arg(userId, previous, roomId));
        outcome.left = previous;
    }
    m_roomOfUser.insert(userId, roomId);
    outcome.ok = true;
    outcome.message = outcome.returned ? QStringLiteral("Rejoined") : QStringLiteral("Joined");
    Q_EMIT memberJoined(roomId, userId, outcome.returned);
    return outcome;
}

// Finds or creates the room that the request's method asks for, then lets enter decide about the
// seat. Failures come back as an outcome with a message and ok unset, and a failed search leaves
// the user's present room alone.
RoomDirectory::JoinOutcome RoomDirectory::join(const QString &userId, const QString &connectionId,
                                               const JoinRequest &request)
{
    const auto failed = [](const QString &message) {
        JoinOutcome outcome;
        outcome.message = message;
        return outcome;
    };
    // An empty plugin on either side fits any other; only two different names clash.
    const auto pluginDiffers = [&request](const Room &room) {
        return !request.plugin.isEmpty() && !room.plugin.isEmpty() && request.plugin != room.plugin;
    };
    // A known room, named by id or else by lobby and name. Looking makes nothing.
    const auto target = [this, &request]() -> Room * {
        // An id wins over a name. If a lobby id comes with it and the room is in another lobby,
        // the room counts as not found.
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

    switch (request.method) {
    case Methods::JoinOrCreateRoom: {
        const QString lobby = lobbyId(request.lobbyName);
        if (!request.roomName.isEmpty()) {
            if (Room *existing = findByName(lobby, request.roomName)) {
                if (pluginDiffers(*existing))
                    return failed(QStringLiteral("The room runs another plugin"));
                return enter(*existing, userId, connectionId, false);
            }
        }
        // Reached with no room name, or with one that the lobby does not have yet. An unnamed
        // request therefore always makes a new room, which createRoom names with a UUID.
        if (const auto refusal = refuseToCreate(request.lobbyName, request))
            return failed(*refusal);
        Room &created = createRoom(request.lobbyName, request.roomName, request);
        JoinOutcome outcome = enter(created, userId, connectionId, false);
        outcome.created = outcome.ok;
        return outcome;
    }
    case Methods::JoinRandomRoom: {
        // A room where the user already sits beats a free seat, so the search goes on after the
        // first free room is found. If A has room and the user sits in B, A is noted but B is
        // entered.
        Room *mine = nullptr;
        Room *free = nullptr;
        const auto lobby = m_lobbies.find(lobbyId(request.lobbyName));
        if (lobby != m_lobbies.end()) {
            for (const QString &id : lobby->second.roomIds) {
                Room *r = findRoom(id);
                // Stricter than pluginDiffers: an empty plugin here matches only rooms without
                // one. Closed rooms are passed over even for their own members.
                if (!r || !r->isPublic || !r->isOpen || r->plugin != request.plugin)
                    continue;
                if (r->member(userId)) {
                    mine = r;
                    break;
                }
                if (!free && int(r->members.size()) < r->maxPlayers)
                    free = r;
            }
        }
        // Entered after the search: entering may leave (and remove) a room of this very lobby.
        if (mine)
            return enter(*mine, userId, connectionId, true);
        if (!free)
            return failed(QStringLiteral("No open room with a free seat in this lobby"));
        return enter(*free, userId, connectionId, false);
    }
    case Methods::JoinRoom: {
        if (request.roomId.isEmpty() && request.roomName.isEmpty())
            return failed(QStringLiteral("Name the room to join"));
        Room *r = target();
        if (!r)
            return failed(QStringLiteral("Room not found"));
        if (pluginDiffers(*r))
            return failed(QStringLiteral("The room runs another plugin"));
        return enter(*r, userId, connectionId, false);
    }
    case Methods::ReJoinRoom: {
        // Coming back needs the room's id; a name alone is answered with "Room not found".
        Room *r = request.roomId.isEmpty() ? nullptr : target();
        if (!r)
            return failed(QStringLiteral("Room not found"));
        return enter(*r, userId, connectionId, true);
    }
    case Methods::SwitchRoom: {
        if (request.roomId.isEmpty() && request.roomName.isEmpty())
            return failed(QStringLiteral("Name the room to switch to"));
        Room *r = target();
        if (!r)
            return failed(QStringLiteral("Room not found"));
        // Entering leaves the room sat in before only once the seat is taken.
        return enter(*r, userId, connectionId, false);
    }
    }
    return failed(QStringLiteral("Unknown join method"));
}

// Gives up the seat at once, with no time to return, and reports false if there was none. The room
// may be gone when this returns, because checkEmpty removes an empty one that has no waiting time.
bool RoomDirectory::leave(const QString &userId, const QString &roomId)
{
    Room *r = findRoom(roomId);
    if (!r || !r->member(userId))
        return false;
    removeMember(*r, userId);
    checkEmpty(*r, userId);
    return true;
}

// Erases the seat but leaves the room standing even when empty, so callers follow up with
// checkEmpty. userId must not refer to the member's own string, which the erase destroys before
// the signal uses it.
void RoomDirectory::removeMember(Room &room, const QString &userId)
{
    auto it = std::find_if(room.members.begin(), room.members.end(), [&](const Member &m) { return m.userId == userId; });
    if (it == room.members.end())
        return;
    m_scheduler.cancel(it->ttlTimer);
    room.members.erase(it);
    // The index may already name another room, and that entry must survive.
    if (m_roomOfUser.value(userId) == room.id)
        m_roomOfUser.remove(userId);
    Q_EMIT memberLeft(room.id, userId);
}

// Handles every seat held by the lost connection. A room with a playerTtl keeps the seat and
// starts its countdown; one without frees it immediately.
void RoomDirectory::connectionLost(const QString &connectionId)
{
    // Ids are gathered first because emptied rooms are removed further down, which would break a
    // walk over the map.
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
        // Names are collected in the loop and acted on after it: removing a member would
        // invalidate the iteration, and slots of the signals may call back into the directory.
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
            // Captures ids instead of pointers, since the room or the member may be gone by then.
            // A member who is active again keeps the seat.
            m.ttlTimer = m_scheduler.after(room->playerTtl, [this, roomId, userId] {
                Room *r = findRoom(roomId);
                if (!r)
                    return;
                const Member *member = r->member(userId);
                if (!member || member->active())
                    return;
                LUDO_LOG(QStringLiteral("rooms::%1::seat of %2 expired").arg(roomId, userId));
                removeMember(*r, userId);
                checkEmpty(*r, userId);
            });
            away << userId;
        }
        for (const QString &userId : gone) {
            if (Room *r = findRoom(roomId))
                removeMember(*r, userId);
        }
        for (const QString &userId : away)
            Q_EMIT memberAway(roomId, userId);
        // Looked up once more because the signals just emitted may have led to the room's removal.
        // If nobody lost a seat no name is passed, and the held seats normally stop checkEmpty at
        // once.
        if ((room = findRoom(roomId)))
            checkEmpty(*room, gone.isEmpty() ? QString() : gone.last());
    }
}

// Decides what becomes of a room after a departure. A timer already running is left alone, so a
// second call does not extend the wait. The room may be destroyed here, so callers must not touch
// the reference afterwards.
void RoomDirectory::checkEmpty(Room &room, const QString &lastOut)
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
    if (!lastOut.isEmpty()) {
        // Each user leaves at most one empty room waiting behind: the one emptied last. Otherwise
        // joining and leaving fresh rooms would keep one for every request until its time is up.
        const QString older = m_waitingRoomOf.value(lastOut);
        if (!older.isEmpty() && older != id)
            removeRoom(older);
        m_waitingRoomOf.insert(lastOut, id);
        room.emptiedBy = lastOut;
    }
    // Entering the room cancels this timer; the check for members inside is the second guard
    // before removal.
    room.emptyTimer = m_scheduler.after(room.emptyRoomTtl, [this, id] {
        Room *r = findRoom(id);
        if (!r)
            return;
        r->emptyTimer = 0;
        if (r->members.empty())
            removeRoom(id);
    });
}

// Takes the room out of the map, both indexes and its lobby before announcing it, so slots find it
// gone. Members still seated would be dropped without a memberLeft. An unknown id does nothing.
void RoomDirectory::removeRoom(const QString &roomId)
{
    const auto it = m_rooms.find(roomId);
    if (it == m_rooms.end())
        return;
    // checkEmpty passes the room's own id by reference. Holding the room here until the end keeps
    // that text alive for the lookups, the log line and the signal.
    std::unique_ptr<Room> room = std::move(it->second);
    m_rooms.erase(it);
    m_scheduler.cancel(room->emptyTimer);
    for (Member &m : room->members) {
        m_scheduler.cancel(m.ttlTimer);
        if (m_roomOfUser.value(m.userId) == roomId)
            m_roomOfUser.remove(m.userId);
    }
    // Cleared only if the index still points to this room, as the user may have emptied a later
    // one since.
    if (!room->emptiedBy.isEmpty() && m_waitingRoomOf.value(room->emptiedBy) == roomId)
        m_waitingRoomOf.remove(room->emptiedBy);
    const auto lobby = m_lobbies.find(room->lobbyId);
    if (lobby != m_lobbies.end()) {
        lobby->second.roomIds.removeAll(roomId);
        // A lobby is its rooms: with the last one it goes too.
        if (lobby->second.roomIds.isEmpty())
            m_lobbies.erase(lobby);
    }
    LUDO_LOG(QStringLiteral("rooms::removed %1").arg(roomId));
    Q_EMIT roomRemoved(roomId);
}

// A closed room refuses newcomers in enter, while its members can still come back. Returns false
// for an unknown room.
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
    const QString roomId = roomOf(userId);
    return roomId.isEmpty() ? QStringList() : QStringList{roomId};
}

// Members who are away have no connection to send to and are skipped. Two members sharing one
// connection yield it once, so a message is not sent twice.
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

// The connection has to be the one now holding the seat: after a rejoin from a new connection, the
// old one no longer passes.
bool RoomDirectory::isActiveMember(const QString &roomId, const QString &userId, const QString &connectionId) const
{
    const Room *r = room(roomId);
    const Member *m = r ? r->member(userId) : nullptr;
    return m && m->active() && m->connectionId == connectionId;
}

// Adds up the text of rooms, members, lobbies and both indexes by walking them all, so the cost
// grows with their number. Text kept in several places counts in each: a room id of 36 characters
// adds 72 bytes for the room and another 72 in its lobby's list.
qint64 RoomDirectory::storedTextBytes() const
{
    qint64 bytes = 0;
    for (const auto &[id, room] : m_rooms) {
        bytes += bytesOf(room->id) + bytesOf(room->name) + bytesOf(room->lobbyId) + bytesOf(room->plugin) +
                 bytesOf(room->tableInfo) + bytesOf(room->emptiedBy);
        for (const Member &m : room->members)
            bytes += bytesOf(m.userId) + bytesOf(m.connectionId);
    }
    for (const auto &[id, lobby] : m_lobbies) {
        bytes += bytesOf(lobby.id) + bytesOf(lobby.name);
        for (const QString &roomId : lobby.roomIds)
            bytes += bytesOf(roomId);
    }
    for (auto it = m_roomOfUser.cbegin(); it != m_roomOfUser.cend(); ++it)
        bytes += bytesOf(it.key()) + bytesOf(it.value());
    for (auto it = m_waitingRoomOf.cbegin(); it != m_waitingRoomOf.cend(); ++it)
        bytes += bytesOf(it.key()) + bytesOf(it.value());
    return bytes;
}

} // namespace ludo::server
