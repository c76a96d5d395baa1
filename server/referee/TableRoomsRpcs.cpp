// The tables' RPCs: private codes, bet levels, and the game a user can go back to.
#include "referee/TableRooms.h"

#include "platform/json/Json.h"
#include "records/LobbyRecords.h"
#include "records/RpcNames.h"
#include "rpc/RoomIndex.h"
#include "rpc/RpcDispatcher.h"
#include "store/ResultStore.h"

#include <QJsonArray>

namespace ludo::server {

// Answers players' questions about the tables from live state: which game a user can return to,
// which stakes a lobby offers, and what a private code leads to. The answers are handed over as
// callbacks that capture this object, so it has to outlive their use by the index and the
// dispatcher. Current games, level counts and code look-ups read the referees in m_tables, while
// creating a code writes a record to m_codes. Look-ups and creations both spend tries from
// m_codeTries.
void TableRooms::attach(RoomIndex &index)
{
    // The return value says whether the tables decide the answer, and the optional says what it
    // is. True with the optional left unset means there is no game, which differs from false.
    index.setGameSource([this](const QString &userId, std::optional<CurrentGameDataModel> &game) {
        const QString roomId = m_rooms.roomOf(userId);
        const Table *table = tableOf(roomId);
        if (!table)
            return false; // a room without a table: the room's own record tells
        const Referee &r = *table->referee;
        const RoomDirectory::Room *room = m_rooms.room(roomId);
        // Being in the room is not enough: a member without a seat has no game to return to.
        if (!room || !r.isSeated(userId) || r.state() == Referee::State::Over || r.state() == Referee::State::Closed)
            return true; // nothing to go back to
        CurrentGameDataModel current;
        current.RoomId = roomId;
        current.RoomName = room->name;
        current.LobbyId = room->lobbyId;
        current.LobbyName = r.config().lobbyName;
        current.gameMode = r.config().mode;
        current.MaxPlayer = r.config().maxPlayer;
        // Dividing as double keeps the fraction: 2550 paise becomes 25.5.
        current.Bet = double(r.config().betPaise) / 100.0;
        current.IsSearchingEnable = !r.config().isPrivate() && !r.config().isTournament() &&
                                    r.state() == Referee::State::Waiting;
        // A tournament table is gone back to on its tournament's server.
        current.PluginUrl = r.config().pluginUrl;
        current.TId = r.config().tournamentId;
        game = current;
        return true;
    });
}

// ---- bet levels

bool TableRooms::isLocked(const QString &userId, const TableConfig &level) const
{
    const TableSettings &settings = m_catalog.settings();
    // The lock applies to online levels and is off when either setting is zero or less. LockedFrom
    // is in whole units and the stake in paise, so a setting of 50 locks stakes from 5000 paise
    // up.
    if (level.type != GameType::ONLINE || settings.LockedFrom <= 0 || settings.GamesToUnlock <= 0 ||
        level.betPaise < qRound64(settings.LockedFrom * 100))
        return false;
    // Without a result store the count is 0, so each level that reaches this point is locked.
    const int played = m_resultStore ? m_resultStore->gamesPlayed(userId) : 0;
    return played < settings.GamesToUnlock;
}

QList<OnlineGameBetResModel> TableRooms::betList(const QString &userId, const QString &lobbyKey) const
{
    QList<OnlineGameBetResModel> list;
    for (const TableConfig &level : m_catalog.betLevels(lobbyKey)) {
        // How many sit at this level's tables now.
        int playing = 0;
        for (const auto &[roomId, table] : m_tables) {
            const TableConfig &c = table->referee->config();
            // Tables are matched by type, mode, size and stake, not by lobby name. Two matching
            // tables with 4 and 3 seated give 7.
            if (c.type == level.type && c.mode == level.mode && c.maxPlayer == level.maxPlayer && c.betPaise == level.betPaise)
                playing += table->referee->seatedCount();
        }
        OnlineGameBetResModel entry;
        // One private key covers several stakes, so the amount is appended to keep the ids apart.
        // Other levels use their own lobby name.
        entry.BetId = level.type == GameType::PRIVATE ? QStringLiteral("%1_%2").arg(lobbyKey, LobbyCatalog::amountText(level.betPaise))
                                                      : level.lobbyName;
        entry.BetAmt = double(level.betPaise) / 100.0;
        entry.WinAmt = double(level.prizePaise) / 100.0;
        entry.OnlinePlayer = QString::number(playing);
        entry.IsLocked = isLocked(userId, level);
        list << entry;
    }
    return list;
}

// ---- private codes

QString TableRooms::newCode()
{
    for (;;) {
        // The upper bound is exclusive, so a code always has eight digits and no leading zero.
        const QString code = QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(10000000, 100000000));
        bool taken = m_codes.contains(code);
        // Live tables are checked as well as the records, because a table holds its own copy of
        // its code.
        for (const auto &[id, table] : m_tables)
            taken |= table->code == code;
        if (!taken)
            return code;
    }
}

void TableRooms::registerWith(RpcDispatcher &dispatcher)
{
    dispatcher.add(RPC::GET_ONLINE_BETLIST, RpcDispatcher::Scope::ActiveUser, [this](const RpcCall &call) {
        const QString key = call.data.value(QLatin1String("Lobby")).toString().left(64);
        QJsonArray list;
        for (const OnlineGameBetResModel &entry : betList(call.userId, key))
            list << json::toObject(entry);
        if (list.isEmpty())
            return RpcReply::fail(QStringLiteral("There are no tables of this kind"));
        return RpcReply::ok(list);
    });
    dispatcher.add(RPC::GET_PRIVATE_GAME_INFO, RpcDispatcher::Scope::ActiveUser, [this](const RpcCall &call) {
        // A look-up is a try at a code like a join by code: they share the per-minute limit.
        const double now = m_scheduler.now();
        QList<double> &tries = m_codeTries[call.userId];
        // Tries leave the window after 60 seconds. A refused call is not recorded, so it does not
        // prolong the wait: after ten tries at seconds 0 to 9, the next is accepted at second 60.
        tries.erase(std::remove_if(tries.begin(), tries.end(), [now](double t) { return now - t >= 60; }), tries.end());
        if (tries.size() >= CodeTriesPerMinute)
            return RpcReply::fail(QStringLiteral("Too many tries, please wait a minute"));
        tries << now;
        const QString code = call.data.value(QLatin1String("TblId")).toString().trimmed().left(16);
        for (const auto &[roomId, table] : m_tables) {
            // The empty check matters because tables that are not private have no code, and a
            // blank request would match them.
            if (code.isEmpty() || table->code != code)
                continue;
            const Referee &r = *table->referee;
            // A finished table is treated as not found, so the search ends and the replies after
            // the loop apply.
            if (r.state() == Referee::State::Over || r.state() == Referee::State::Closed)
                break;
            if (!r.hasFreeSeat())
                return RpcReply::fail(QStringLiteral("The table is full"));
            // What the creator's room really is: its variant, size and stake.
            const TableConfig &c = r.config();
            PvtTblInfoModel info;
            info.UserId = m_codes.value(code).owner;
            info.BetAmount = LobbyCatalog::amountText(c.betPaise);
            info.Players = QString::number(c.maxPlayer);
            info.TblId = code;
            info.Game = QStringLiteral("Ludo");
            info.GameMode = c.mode == GameMode::QUICK ? QStringLiteral("One Goti") : QStringLiteral("Classic");
            info.WinAmt = LobbyCatalog::amountText(c.prizePaise);
            return RpcReply::record(info);
        }
        // The code was issued but no room has used it yet, so the caller may try again later.
        if (!code.isEmpty() && m_codes.contains(code) && !m_codes.value(code).used)
            return RpcReply::fail(QStringLiteral("The table is not open yet"));
        return RpcReply::fail(QStringLiteral("No table with this code"));
    });
    dispatcher.add(RPC::CREATE_PVT_TABLE, RpcDispatcher::Scope::ActiveUser, [this](const RpcCall &call) {
        const auto request = json::fromObject<CreatePvtTblReqModel>(call.data);
        const double now = m_scheduler.now();
        QList<double> &tries = m_codeTries[call.userId];
        tries.erase(std::remove_if(tries.begin(), tries.end(), [now](double t) { return now - t >= 60; }), tries.end());
        // This is the same list the look-ups use: six look-ups and four creations within a minute
        // exhaust the limit. The try is recorded before the request is checked, so a rejected
        // table kind or balance also costs one.
        if (tries.size() >= CodeTriesPerMinute)
            return RpcReply::fail(QStringLiteral("Too many tries, please wait a minute"));
        tries << now;
        // Rounding is needed because a decimal amount may not be exact in binary: 0.29 * 100 comes
        // out just under 29 and would truncate to 28.
        const qint64 bet = qRound64(request.BetAmount * 100);
        if (!m_catalog.privateTable(GameMode::CLASSIC, request.Players, bet))
            return RpcReply::fail(QStringLiteral("There is no private table of this kind"));
        // A free table needs no bank. For a stake, a missing bank or an unknown balance counts as
        // not enough. The balance is only compared here, nothing is taken.
        if (bet > 0 && (!m_bank || m_bank->balance(call.userId).value_or(0) < bet))
            return RpcReply::fail(QStringLiteral("Not enough balance"));
        // One unused code per user: a new one replaces it.
        for (auto it = m_codes.begin(); it != m_codes.end();) {
            if (it->owner == call.userId && !it->used) {
                // The timer is cancelled while the record still holds its handle. Left running, it
                // could remove a later record that happened to draw the same code.
                m_scheduler.cancel(it->expiry);
                it = m_codes.erase(it);
            } else {
                ++it;
            }
        }
        const QString code = newCode();
        PrivateCode record{call.userId, bet, request.Players, false, 0};
        // The callback captures the code and looks the record up again, since a reference into the
        // hash could be invalid by then. A used record is kept, and removing a code that is
        // already gone does nothing.
        record.expiry = m_scheduler.after(CodeLifetime, [this, code] {
            if (m_codes.value(code).used == false)
                m_codes.remove(code);
        }, this);
        // The hash stores a copy, so the record goes in only after its expiry handle is set.
        // Otherwise replacing the code could not cancel the timer.
        m_codes.insert(code, record);
        return RpcReply::record(CreatePvtTblResModel{code});
    });
}

} // namespace ludo::server
