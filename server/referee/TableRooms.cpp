/*
 * Ties the hub's rooms to the referees that run the games in them. A join first passes gate, which
 * rewrites the request and leaves the table's config in m_pending; memberJoined then builds the
 * table from it or seats the user at the one already there. Events from players go to the table's
 * referee after checks, and deliver carries the referee's answers back to active members. Leaving,
 * losing the connection and closing come in as signals, and tables are erased only from a
 * scheduled call, after the signal has returned. Finished games leave results and a dice record
 * that is served over HTTP.
 */
#include "referee/TableRooms.h"

#include "store/ResultStore.h"

#include "referee/ChatFilter.h"

#include "platform/Log.h"
#include "platform/json/Json.h"
#include "records/EventRecords.h"
#include "records/NetworkConstant.h"
#include "records/RpcNames.h"
#include "store/FairStore.h"
#include "store/ResultStore.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QUuid>

#include <chrono>

namespace ludo::server {

bool TableRooms::Bucket::take(double now, double rate, double burst)
{
    // A negative count starts the bucket full. Once in use the count can't fall below zero,
    // because a token is only taken when at least one is there.
    tokens = tokens < 0 ? burst : std::min(burst, tokens + (now - last) * rate);
    // The time moves on for a refused take too, since the tokens earned up to now have just been
    // added and would otherwise be counted twice.
    last = now;
    if (tokens < 1)
        return false;
    tokens -= 1;
    return true;
}

TableRooms::TableRooms(EventHub &hub, Scheduler &scheduler, LobbyCatalog catalog, TableBank *bank, ProfileLookup profileOf,
                       QObject *parent)
    : QObject(parent), m_hub(hub), m_rooms(hub.rooms()), m_scheduler(scheduler), m_catalog(std::move(catalog)),
      m_bank(bank), m_profileOf(std::move(profileOf))
{
    // The hooks below capture this, so the destructor has to take each of them back. A lobby is
    // accepted when the catalog knows it, when free rooms are on, or while a reservation names it.
    m_rooms.setLobbyPolicy([this](const QString &lobbyName) {
        if (m_catalog.isLobby(lobbyName) || m_catalog.settings().FreeRooms)
            return true;
        // A tournament's lobby exists for the rooms promised in it.
        for (const Reservation &r : std::as_const(m_reservations)) {
            if (r.config.lobbyName == lobbyName)
                return true;
        }
        return false;
    });
    m_hub.setJoinGate([this](const QString &userId, RoomDirectory::JoinRequest &request) { return gate(userId, request); });
    m_hub.setBroadcastFilter([this](const QString &userId, const QString &roomId, const QString &method,
                                    const QJsonObject &data, const QJsonObject &relayed) {
        return broadcast(userId, roomId, method, data, relayed);
    });
    m_hub.handlers().set(RequestType::EVENT,
                         [this](const EnvelopeContext &context, const BaseDataModel &envelope) { event(context, envelope); });
    connect(&m_rooms, &RoomDirectory::memberJoined, this, &TableRooms::memberJoined);
    connect(&m_rooms, &RoomDirectory::memberAway, this, &TableRooms::memberAway);
    connect(&m_rooms, &RoomDirectory::memberLeft, this, &TableRooms::memberLeft);
    connect(&m_rooms, &RoomDirectory::roomRemoved, this, &TableRooms::roomRemoved);
    connect(&m_hub, &EventHub::roomJoined, this, &TableRooms::roomJoined);
}

TableRooms::~TableRooms()
{
    // The hub and the room directory are only referenced here and can outlive this object, so
    // their callbacks are cleared first. Then no signal from the rooms can reach a half-destroyed
    // object.
    m_hub.handlers().remove(RequestType::EVENT);
    m_hub.setJoinGate({});
    m_hub.setBroadcastFilter({});
    m_rooms.setLobbyPolicy({});
    disconnect(&m_rooms, nullptr, this, nullptr);
    // The away and code timers are cancelled before the maps that hold their handles are
    // destroyed.
    for (const Scheduler::Handle h : std::as_const(m_away))
        m_scheduler.cancel(h);
    for (const PrivateCode &code : std::as_const(m_codes))
        m_scheduler.cancel(code.expiry);
}

Referee *TableRooms::referee(const QString &roomId) const
{
    const Table *table = tableOf(roomId);
    return table ? table->referee.get() : nullptr;
}

TableRooms::Table *TableRooms::tableOf(const QString &roomId) const
{
    const auto it = m_tables.find(roomId);
    return it == m_tables.end() ? nullptr : it->second.get();
}

bool TableRooms::isPlaying(const QString &userId) const
{
    // A user without a seat gives an empty room id, for which no table is found. A table still
    // waiting for opponents counts as playing; only Over and Closed do not.
    const Referee *r = referee(seatedRoomOf(userId));
    return r && r->state() != Referee::State::Over && r->state() != Referee::State::Closed;
}

// Makes a promise, not a room: the ids are chosen now, and the room and its table come into being
// when the user joins with this room id. Until then the reservation also keeps the tournament's
// lobby acceptable to the lobby policy.
TableRooms::TournamentRoom TableRooms::reserveTournamentRoom(const QString &userId, const TableConfig &config)
{
    TournamentRoom room;
    room.roomId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Online room names are GUIDs: the client tells the kind of a room by the length of its name.
    room.roomName = QUuid::createUuid().toString(QUuid::WithoutBraces);
    room.lobbyName = config.lobbyName;
    room.lobbyId = m_rooms.lobbyId(config.lobbyName);
    // The reservation keeps its own copy of the config with the new room name, so the caller's
    // config stays as it was.
    TableConfig promised = config;
    promised.roomName = room.roomName;
    m_reservations.insert(room.roomId, Reservation{userId, promised, room.roomName});
    return room;
}

QString TableRooms::reservedRoomOf(const QString &userId, const QString &tournamentId) const
{
    for (auto it = m_reservations.cbegin(); it != m_reservations.cend(); ++it) {
        if (it->userId == userId && it->config.tournamentId == tournamentId)
            return it.key();
    }
    return {};
}

std::optional<TableRooms::TournamentRoom> TableRooms::reservation(const QString &roomId) const
{
    const auto it = m_reservations.constFind(roomId);
    if (it == m_reservations.constEnd())
        return std::nullopt;
    return TournamentRoom{roomId, it->roomName, it->config.lobbyName, m_rooms.lobbyId(it->config.lobbyName)};
}

bool TableRooms::dropTournamentRoom(const QString &roomId)
{
    // Taken up: the referee exists (a join that failed after the gate leaves none, and the room
    // stays promised).
    if (referee(roomId))
        return false;
    // False also when there was no reservation under this id, so true means that a promise was
    // really withdrawn.
    return m_reservations.remove(roomId) > 0;
}

void TableRooms::setTournamentBoard(TournamentBoard *board)
{
    // Kept for tournament tables made later, which get it in memberJoined; the loop hands it to
    // those that already exist.
    m_tournamentBoard = board;
    for (const auto &[roomId, table] : m_tables) {
        if (table->referee->config().isTournament())
            table->referee->setTournamentBoard(board);
    }
}

void TableRooms::tournamentLeaderChanged(const QString &tournamentId, const TournyTopPlayerInfo &leader)
{
    for (const auto &[roomId, table] : m_tables) {
        if (table->referee->config().isTournament() && table->referee->config().tournamentId == tournamentId)
            table->referee->tournamentLeaderChanged(leader);
    }
}

QString TableRooms::seatedRoomOf(const QString &userId) const
{
    // Seats are not indexed by user, so this asks each referee in turn and returns the first
    // match. A finished table is still found while its referee reports the user as seated, which
    // is why callers that allow a next game check its state too.
    for (const auto &[roomId, table] : m_tables) {
        if (table->referee->isSeated(userId))
            return roomId;
    }
    return {};
}

// ---- joins

std::optional<QString> TableRooms::gate(const QString &userId, RoomDirectory::JoinRequest &request)
{
    // The gate answers nullopt to let the join go on, or the text of the refusal. It may change
    // the request on the way: method, room, lobby and options are what the hub then acts on,
    // whatever the client asked for.
    if (request.method == Methods::SwitchRoom)
        return QStringLiteral("Switching rooms is not supported");
    // Of what a join carries only the colour is read; everything else is the server's.
    std::optional<TableInfoModel> info;
    const QVariant record = request.options.CustomRoomProperties.value(QLatin1String(RoomDirectory::TableInfoKey));
    if (record.metaType().id() == QMetaType::QString)
        info = json::read<TableInfoModel>(record.toString().toUtf8());
    // Whatever player properties the client sent are dropped here, so none of them enter the room.
    request.options.PlayerProperties.clear();
    request.options.PlayerTtl = 3600; // the referee decides when a seat is given up
    // A room does not outlast its last member.
    request.options.EmptyRoomTtl = 0;
    if (m_catalog.settings().FreeRooms && !m_catalog.isLobby(request.lobbyName) && !referee(request.roomId))
        return std::nullopt; // a plain room of the hub, without a table
    const bool byMatch = request.method == Methods::JoinOrCreateRoom || request.method == Methods::JoinRandomRoom;
    // Kept per user until memberJoined builds the profile. Only the two matching methods carry a
    // colour choice; other joins, or a join without a readable record, get red.
    m_pinColor.insert(userId, byMatch && info ? info->pinColor : PinColor::red);

    switch (request.method) {
    case Methods::ReJoinRoom: {
        // A rejoin needs a seat that the referee still holds; being known to the room is not
        // enough.
        const Referee *r = referee(request.roomId);
        if (!r || !r->isSeated(userId))
            return QStringLiteral("You have no seat at this table");
        return std::nullopt;
    }
    case Methods::JoinRoom: {
        if (!request.roomId.isEmpty()) {
            const Referee *r = referee(request.roomId);
            if (r && r->isSeated(userId))
                return std::nullopt; // a resume, a new screen
            const auto promised = m_reservations.constFind(request.roomId);
            // A reservation counts only for the user it was made for and only while no table
            // exists under the id. Anyone else naming this room gets the same answer as for an
            // unknown one.
            if (!r && promised != m_reservations.constEnd() && promised->userId == userId) {
                if (isPlaying(userId))
                    return QStringLiteral("You are playing at another table");
                // The tournament table promised to this user is made now, under the promised id.
                request.method = Methods::JoinOrCreateRoom;
                // The promised id moves from roomId to newRoomId, because the room has to be
                // created under it rather than looked up.
                request.newRoomId = request.roomId;
                request.roomId.clear();
                request.lobbyName = promised->config.lobbyName;
                request.lobbyId = m_rooms.lobbyId(request.lobbyName);
                request.roomName = promised->roomName;
                request.plugin = promised->config.plugin;
                request.isPublic = false;
                request.options.MaxPlayers = 1;
                // memberJoined picks this config up by user id and makes the table from it. The
                // reservation stays until then, so a join that fails in between can be tried
                // again.
                m_pending.insert(userId, promised->config);
                return std::nullopt;
            }
            return QStringLiteral("Room not found");
        }
        if (request.lobbyName == QLatin1String(LobbyCatalog::PrivateLobby))
            return gateByCode(userId, request);
        return QStringLiteral("Room not found");
    }
    case Methods::JoinOrCreateRoom:
    case Methods::JoinRandomRoom:
        // Private tables are reached by code only, so a random match in their lobby is refused.
        if (request.lobbyName == QLatin1String(LobbyCatalog::PrivateLobby))
            return request.method == Methods::JoinRandomRoom ? std::optional<QString>(QStringLiteral("Unknown lobby"))
                                                             : gatePrivate(userId, request, info ? &*info : nullptr);
        return gateOnline(userId, request, info ? &*info : nullptr);
    case Methods::SwitchRoom: break;
    }
    return QStringLiteral("Unknown join method");
}

std::optional<QString> TableRooms::gateOnline(const QString &userId, RoomDirectory::JoinRequest &request,
                                              const TableInfoModel *info)
{
    // The config comes from the catalog by lobby name; the client's record is only compared with
    // it and never sets the stakes.
    const std::optional<TableConfig> config = m_catalog.table(request.lobbyName);
    if (!config)
        return QStringLiteral("Unknown lobby");
    // The record is in rupees, so it is rounded to paise before the names are compared: 0.29 * 100
    // is slightly below 29 as a double, and cutting it off would give 28. A join without a record
    // skips this check.
    if (info && LobbyCatalog::lobbyName(info->gameType, info->gameMode, info->MaxPlayer,
                                        qRound64(info->BetAmount * 100)) != request.lobbyName)
        return QStringLiteral("The table does not match its lobby");
    const QString seated = seatedRoomOf(userId);
    if (!seated.isEmpty()) {
        // The referee exists, as the room id was just read from m_tables.
        const Referee *r = referee(seated);
        // The foreground path joins again: the user's own waiting room comes back.
        if (r->state() == Referee::State::Waiting && r->config().lobbyName == request.lobbyName) {
            request.method = Methods::JoinRoom;
            request.roomId = seated;
            request.lobbyId = m_rooms.lobbyId(request.lobbyName);
            return std::nullopt;
        }
        // A table that is over or closed does not hold the user back, so the next game can start
        // before the old table is taken away.
        if (r->state() != Referee::State::Over && r->state() != Referee::State::Closed)
            return QStringLiteral("You are playing at another table");
    }
    if (isLocked(userId, *config))
        return QStringLiteral("Play More Games To Unlock!");
    // This only checks the balance and debits nothing. A paid table without a bank is refused, and
    // a user the bank does not know counts as having 0.
    if (config->betPaise > 0 && (!m_bank || m_bank->balance(userId).value_or(0) < config->betPaise))
        return QStringLiteral("Not enough balance");
    // Join a waiting room of the lobby with a free seat, oldest first, before making one.
    if (const RoomDirectory::Lobby *lobby = m_rooms.lobby(m_rooms.lobbyId(request.lobbyName))) {
        for (const QString &roomId : lobby->roomIds) {
            const Referee *r = referee(roomId);
            // Rooms without a table are passed over. The request then becomes a plain join of this
            // room, and no pending config is needed because the table is already there.
            if (r && r->hasFreeSeat()) {
                request.method = Methods::JoinRoom;
                request.roomId = roomId;
                request.lobbyId = lobby->id;
                return std::nullopt;
            }
        }
    }
    // A random match becomes a create as well. The fresh GUID as name keeps the request from
    // meeting an existing room, so a new one is made.
    request.method = Methods::JoinOrCreateRoom;
    request.roomName = QUuid::createUuid().toString(QUuid::WithoutBraces);
    request.plugin = config->plugin;
    request.options.MaxPlayers = config->maxPlayer;
    m_pending.insert(userId, *config);
    return std::nullopt;
}

std::optional<QString> TableRooms::gatePrivate(const QString &userId, RoomDirectory::JoinRequest &request,
                                               const TableInfoModel *info)
{
    // For private tables the room name in the request is the code. Only the user who owns the code
    // may open its table; friends come in through gateByCode.
    const auto it = m_codes.find(request.roomName);
    if (it == m_codes.end() || it->owner != userId)
        return QStringLiteral("No table with this code");
    // A used code opens no second table. It only leads the owner back to the seat at the table
    // made with it.
    if (it->used) {
        for (const auto &[roomId, table] : m_tables) {
            if (table->code == request.roomName && table->referee->isSeated(userId)) {
                request.method = Methods::JoinRoom;
                request.roomId = roomId;
                request.lobbyId = m_rooms.lobbyId(request.lobbyName);
                return std::nullopt;
            }
        }
        return QStringLiteral("No table with this code");
    }
    // The RPC always says "Classic": the variant is the creator's table record's, one of two.
    const GameMode mode = info && info->gameMode == GameMode::QUICK ? GameMode::QUICK : GameMode::CLASSIC;
    // The size and the bet are those stored with the code; from the client's record only the
    // variant is taken.
    std::optional<TableConfig> config = m_catalog.privateTable(mode, it->players, it->betPaise);
    if (!config)
        return QStringLiteral("No table with this code");
    // Stricter than the online gate: a seat at any table refuses here, whatever state that table
    // is in. The check comes before the code is marked as used, so a refused owner can try again
    // with it.
    if (!seatedRoomOf(userId).isEmpty())
        return QStringLiteral("You are playing at another table");
    config->roomCode = request.roomName;
    config->roomName = QStringLiteral("PRIVATE_%1").arg(request.roomName);
    // From here the code lives as long as its table, so its expiry timer is stopped and the handle
    // cleared. tableClosed or roomRemoved removes the entry in the end.
    it->used = true;
    m_scheduler.cancel(it->expiry);
    it->expiry = 0;
    request.options.MaxPlayers = config->maxPlayer;
    request.plugin = config->plugin;
    m_pending.insert(userId, *config);
    return std::nullopt;
}

std::optional<QString> TableRooms::gateByCode(const QString &userId, RoomDirectory::JoinRequest &request)
{
    // A short code is the only key to a private table: few tries per minute.
    const double now = m_scheduler.now();
    QList<double> &tries = m_codeTries[userId];
    // A sliding window: tries 60 or more seconds old are forgotten. With tries at 0, 20 and 50
    // seconds, one at 65 seconds finds two of them left.
    tries.erase(std::remove_if(tries.begin(), tries.end(), [now](double t) { return now - t >= 60; }), tries.end());
    if (tries.size() >= CodeTriesPerMinute)
        return QStringLiteral("Too many tries, please wait a minute");
    // Counted before the lookup, so right codes count like wrong ones. A try refused by the limit
    // is not added, so asking again too early does not lengthen the wait.
    tries << now;
    for (const auto &[roomId, table] : m_tables) {
        // Tables without a code are passed over, or an empty code in the request would match them.
        if (table->code != request.roomName || table->code.isEmpty())
            continue;
        const Referee &r = *table->referee;
        // A user who already has a seat here is let in before the checks on room, balance and
        // other tables, since all of those are meant for newcomers.
        if (r.isSeated(userId)) {
            request.roomId = roomId;
            request.lobbyId = m_rooms.room(roomId)->lobbyId;
            return std::nullopt;
        }
        if (!r.hasFreeSeat())
            return QStringLiteral("The table is full");
        if (r.config().betPaise > 0 && (!m_bank || m_bank->balance(userId).value_or(0) < r.config().betPaise))
            return QStringLiteral("Not enough balance");
        if (!seatedRoomOf(userId).isEmpty())
            return QStringLiteral("You are playing at another table");
        request.roomId = roomId;
        request.lobbyId = m_rooms.room(roomId)->lobbyId;
        return std::nullopt;
    }
    return QStringLiteral("No table with this code");
}

void TableRooms::keepResults(const Referee &referee)
{
    const TableConfig &config = referee.config();
    // Tournament games write no result rows; their scores are kept by the tournament's board.
    if (!m_resultStore || config.isTournament())
        return;
    const QString kind = config.isPrivate()      ? QStringLiteral("PRIVATE")
                         : config.maxPlayer == 2 ? QStringLiteral("TWO_PLAYER")
                                                 : QStringLiteral("FOUR_PLAYER");
    // One time for the whole game, so its rows agree with each other.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QList<GameResult> rows;
    for (const Referee::Standing &s : referee.standings())
        rows << GameResult{referee.handId(), s.userId, kind, QString::fromLatin1(QMetaEnum::fromType<GameMode>().valueToKey(int(config.mode))),
                           config.betPaise, s.rank, s.wonPaise, now};
    QString error;
    // A failed write is logged and not tried again; the end of the game goes on regardless.
    if (!rows.isEmpty() && !m_resultStore->put(rows, &error))
        LUDO_LOG(QStringLiteral("tables::%1::results not stored: %2").arg(referee.handId(), error));
}

void TableRooms::memberJoined(const QString &roomId, const QString &userId, bool returned)
{
    // The first member to arrive makes the table, later ones find it. Either way the code below
    // then handles the seat, so the creator is seated like anyone else.
    Table *table = tableOf(roomId);
    if (!table) {
        // The gate left the config under the user's id. Without one this is a plain room, and it
        // gets no table.
        const auto pending = m_pending.constFind(userId);
        if (pending == m_pending.constEnd()) {
            LUDO_LOG(QStringLiteral("tables::room %1 has no table").arg(roomId));
            return;
        }
        auto made = std::make_unique<Table>();
        made->output.rooms = this;
        made->output.roomId = roomId;
        made->code = pending->roomCode;
        made->referee = std::make_unique<Referee>(*pending, m_scheduler, made->output, m_dice, m_bank);
        // The signal comes from inside the referee, so tableClosed must not destroy it at once and
        // schedules that for later.
        connect(made->referee.get(), &Referee::closed, this, [this, roomId] { tableClosed(roomId); });
        Referee *referee = made->referee.get();
        // The plain pointer is enough here: the referee is the sender, so the connection ends when
        // it is destroyed. Capturing the unique_ptr's owner instead would not work, as made is
        // moved away below.
        connect(referee, &Referee::finished, this, [this, referee] {
            keepResults(*referee);
            const QString hand = referee->handId();
            const QJsonObject record = referee->fairRecord().toJson();
            QString error;
            // A stored record is done with. Only when there is no store, or the write fails, is
            // the record kept in memory for fairRecord to find.
            if (m_fairStore && m_fairStore->put(hand, QJsonDocument(record).toJson(QJsonDocument::Compact), &error))
                return;
            if (m_fairStore)
                LUDO_LOG(QStringLiteral("tables::%1::dice record not stored: %2").arg(hand, error));
            // Each hand stands in the order once, even if its record is replaced. A second entry
            // would make the trimming below remove a record too early.
            if (!m_fair.contains(hand))
                m_fairOrder << hand;
            m_fair.insert(hand, record);
            // The oldest hands go first, which bounds the memory to KeptFairRecords records.
            while (m_fairOrder.size() > KeptFairRecords)
                m_fair.remove(m_fairOrder.takeFirst());
        });
        if (pending->isTournament()) {
            referee->setTournamentBoard(m_tournamentBoard);
            // The promise is kept now: from here the referee's seat, not the reservation, decides
            // who may come back to this room.
            m_reservations.remove(roomId);
        }
        // pending points into this map, so the entry may only go after its last use above.
        m_pending.remove(userId);
        table = made.get();
        m_tables.emplace(roomId, std::move(made));
    }
    // The user is back, so the timer that would free the seat is stopped.
    if (const Scheduler::Handle h = m_away.take(userId))
        m_scheduler.cancel(h);
    Referee &r = *table->referee;
    // Someone who already has a seat is not seated again; the referee only learns that the
    // connection changed.
    if (returned || r.isSeated(userId))
        return r.connectionChanged(userId);
    Referee::Profile profile = m_profileOf ? m_profileOf(userId) : Referee::Profile{};
    // Set after the lookup, so these fields hold whatever the profile source filled in.
    profile.userId = userId;
    profile.isBot = false;
    profile.pinColor = m_pinColor.value(userId, PinColor::red);
    profile.searching = !r.config().isPrivate();
    const Referee::SeatOutcome outcome = r.seat(profile);
    if (outcome != Referee::SeatOutcome::Seated && outcome != Referee::SeatOutcome::Returned) {
        LUDO_LOG(QStringLiteral("tables::%1 not seated in %2 (%3)").arg(userId, roomId).arg(int(outcome)));
        // The user is in the room but has no seat, so they are taken out again. This waits for the
        // scheduler because the room is still announcing the join.
        m_scheduler.after(0, [this, userId, roomId] { m_rooms.leave(userId, roomId); }, this);
    }
}

void TableRooms::roomJoined(const QString &, const QString &userId, const QString &roomId, bool rejoin)
{
    // After the OnRoomJoined answer: the screen that came back sees the table as it is.
    if (Referee *r = referee(roomId); r && rejoin)
        r->rejoined(userId);
}

void TableRooms::memberAway(const QString &roomId, const QString &userId)
{
    Referee *r = referee(roomId);
    if (!r)
        return;
    r->connectionChanged(userId);
    // In a game the seat is kept and its turns time out; before the start the seat is freed.
    if (r->state() != Referee::State::Waiting && r->state() != Referee::State::Ready)
        return;
    // One timer per user: an earlier one is stopped before the new one is stored, or it would run
    // on without a handle to cancel it by.
    m_scheduler.cancel(m_away.take(userId));
    m_away.insert(userId, m_scheduler.after(m_catalog.settings().DisconnectTimeout, [this, roomId, userId] {
        // The entry goes first, because the leave below can lead to memberLeft, which would
        // otherwise cancel a timer that has already fired.
        m_away.remove(userId);
        const RoomDirectory::Room *room = m_rooms.room(roomId);
        const RoomDirectory::Member *member = room ? room->member(userId) : nullptr;
        // Looked up afresh, as the user may have left or come back during the wait; only a member
        // still without a connection loses the seat.
        if (member && !member->active())
            m_rooms.leave(userId, roomId);
    }, this));
}

void TableRooms::memberLeft(const QString &roomId, const QString &userId)
{
    // The timer is stopped for rooms without a table too; the referee is told only if there is
    // one.
    m_scheduler.cancel(m_away.take(userId));
    if (Referee *r = referee(roomId))
        r->leave(userId);
}

void TableRooms::tableClosed(const QString &roomId)
{
    // Everyone still in the room goes, and with the last the room; the table goes after that,
    // once its referee is off the stack.
    m_scheduler.after(0, [this, roomId] {
        if (const RoomDirectory::Room *room = m_rooms.room(roomId)) {
            // The ids are copied first, because each leave changes the member list that the loop
            // would be walking.
            QStringList members;
            for (const RoomDirectory::Member &m : room->members)
                members << m.userId;
            for (const QString &userId : std::as_const(members))
                m_rooms.leave(userId, roomId);
        }
        // Looked up again, since the leaves above may have changed the tables. The code has to be
        // read before the erase destroys the table that holds it.
        if (Table *table = tableOf(roomId); table && !table->code.isEmpty())
            m_codes.remove(table->code);
        m_tables.erase(roomId);
    }, this);
}

void TableRooms::roomRemoved(const QString &roomId)
{
    Referee *r = referee(roomId);
    if (!r)
        return;
    if (r->state() == Referee::State::Closed)
        return; // tableClosed takes it away
    // Nobody is left: a waiting table closes (a running one has closed its game already).
    m_scheduler.after(0, [this, roomId] {
        // The table may be gone by the time this runs, hence the second lookup. Erasing it
        // destroys the referee, which must not happen while one of its own calls led here.
        if (Table *table = tableOf(roomId)) {
            if (!table->code.isEmpty())
                m_codes.remove(table->code);
            m_tables.erase(roomId);
        }
    }, this);
}

// ---- table events and broadcasts

void TableRooms::event(const EnvelopeContext &context, const BaseDataModel &envelope)
{
    // Takes an event from a client to the referee of its room. Each check that fails logs a reason
    // and drops the event without an answer to the sender.
    Table *table = tableOf(envelope.RoomId);
    const RoomDirectory::Room *room = m_rooms.room(envelope.RoomId);
    const auto drop = [&](const char *why) {
        // The method is the client's own text, so only its first 16 characters reach the log.
        LUDO_LOG(QStringLiteral("tables::%1::event %2 dropped: %3")
                     .arg(context.connectionId, envelope.Method.left(16), QLatin1String(why)));
    };
    if (!table || !room)
        return drop("no table");
    // A missing lobby id is accepted; a given one has to be the lobby the room is in.
    if (!envelope.LobbyId.isEmpty() && envelope.LobbyId != room->lobbyId)
        return drop("another lobby");
    const std::optional<LEventCode> code = parseEventMethod(envelope.Method);
    if (!code)
        return drop("unknown code");
    QJsonValue data = envelope.Data;
    if (data.isString()) {
        // The payload may come as JSON text inside the envelope. Its length is checked before
        // parsing, so oversized text is never parsed.
        if (data.toString().size() > MaxEventBytes)
            return drop("too large");
        const auto parsed = json::parseObject(data.toString().toUtf8());
        // Text that does not parse to an object becomes null and is dropped by the next check.
        data = parsed ? QJsonValue(*parsed) : QJsonValue();
    }
    // Measured again as compact UTF-8, which covers payloads that came as objects and text whose
    // characters take more than one byte.
    if (!data.isObject() || QJsonDocument(data.toObject()).toJson(QJsonDocument::Compact).size() > MaxEventBytes)
        return drop("not a request record");
    // The sender is the user of the connection, not one named in the payload.
    table->referee->handle(context.userId, *code, data);
}

std::optional<QJsonObject> TableRooms::broadcast(const QString &userId, const QString &roomId, const QString &method,
                                                 const QJsonObject &data, const QJsonObject &relayed)
{
    // Answers the record to pass on to the room, or nothing when the message is refused.
    const Referee *r = referee(roomId);
    if (!r && m_catalog.settings().FreeRooms)
        return relayed; // a plain room of the hub, without a table
    if (!r || !r->isSeated(userId) || r->config().isTournament())
        return std::nullopt;
    // Three messages at once, then one per second for each user, with chat and emojis sharing the
    // bucket. The token is spent before the content is looked at, so a message refused below costs
    // one too.
    if (!m_chat[userId].take(m_scheduler.now(), 1, 3))
        return std::nullopt;
    if (method == RPC::CHAT_MESSAGE) {
        const QString text = plainChatText(data.value(QLatin1String("Message")).toString());
        if (text.isEmpty())
            return std::nullopt;
        // The record is built anew from the sender's id and the filtered text, so nothing else the
        // client put in its data is passed on.
        return json::toObject(ChatModel{userId, text});
    }
    if (method == RPC::SEND_EMOJI) {
        const QString target = data.value(QLatin1String("ToUserId")).toString();
        const std::optional<int> kind = emojiKind(data.value(QLatin1String("emojiType")));
        // An emoji needs a known kind and a target seated at the same table, whose position is
        // then looked up here rather than taken from the client.
        if (!kind || !r->isSeated(target))
            return std::nullopt;
        return json::toObject(EmojiDataModel{userId, target, r->posOf(target), Emoji(*kind)});
    }
    return std::nullopt;
}

void TableRooms::deliver(const QString &roomId, const QString &userId, LEventCode code, const QJsonValue &payload)
{
    const RoomDirectory::Room *room = m_rooms.room(roomId);
    const RoomDirectory::Member *member = room ? room->member(userId) : nullptr;
    // Events for an absent member are dropped, not queued. On return the referee's rejoined brings
    // the screen up to date.
    if (!member || !member->active())
        return;
    BaseDataModel envelope;
    envelope.Type = RequestType::EVENT;
    envelope.RoomId = roomId;
    envelope.LobbyId = room->lobbyId;
    envelope.Method = eventMethod(code);
    envelope.Data = payload;
    envelope.Status = true;
    if (!m_catalog.settings().StampEvents)
        return void(m_hub.respond(member->connectionId, envelope));
    // The time is taken before the envelope is written, so the bench sees all the server adds.
    const qint64 sentAt =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    // The stamp is added to the finished text: the closing brace is cut off and put back after the
    // new field, so {"A":1} becomes {"A":1,"K":5} for a key K and time 5. This relies on the
    // envelope having at least one field. The time is from the steady clock, so it only compares
    // with readings of the same clock.
    QByteArray text = json::write(envelope);
    text.chop(1);
    text += ",\"" + QByteArray(StampKey) + "\":" + QByteArray::number(sentAt) + '}';
    m_hub.call(member->connectionId, QString(NetworkConstant::EventResponse), text);
}

std::optional<QJsonObject> TableRooms::fairRecord(const QString &handId) const
{
    // Memory first, since it holds the records that did not reach the store, then the store
    // itself.
    const auto it = m_fair.constFind(handId);
    if (it != m_fair.constEnd())
        return *it;
    if (!m_fairStore)
        return std::nullopt;
    const std::optional<QByteArray> stored = m_fairStore->get(handId);
    if (!stored)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(*stored);
    // A stored text that is not a JSON object counts as no record.
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

void TableRooms::installFair(http::HttpRouter &router)
{
    router.routeBelow(QStringLiteral("/fair/"), [this](const http::HttpRequest &request, http::HttpResponder &&responder) {
        const http::HeaderList headers{{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json; charset=UTF-8")},
                                       {QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-cache, no-store")},
                                       {QByteArrayLiteral("X-Content-Type-Options"), QByteArrayLiteral("nosniff")}};
        // The hand id is whatever follows the prefix in the path.
        const QString handId = QString::fromUtf8(request.path.mid(int(qstrlen("/fair/"))));
        const std::optional<QJsonObject> record =
            request.method == http::HttpRequest::Method::Get ? fairRecord(handId) : std::nullopt;
        // Other methods than GET, unknown hands and games still running all get this same answer,
        // as a record is only kept once its game has finished.
        if (!record)
            return responder.write(404, QByteArrayLiteral("{\"Message\":\"No finished game with this hand id\"}"), headers);
        responder.write(200, QJsonDocument(*record).toJson(QJsonDocument::Compact), headers);
    }, 0);
}

} // namespace ludo::server
