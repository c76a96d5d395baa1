/*
 * Keeps a list of room ids from the directory's join and removal signals and answers the lobby's
 * questions by looking each room up again. Only ids are stored, so counts and names come fresh
 * from the directory at every call. onlinePlayers() and currentGame() both read a room's mode
 * through tableInfo(), which parses the JSON text kept with the room.
 */
#include "rpc/RoomIndex.h"

#include "hub/RoomDirectory.h"
#include "platform/json/Json.h"

namespace ludo::server {

RoomIndex::RoomIndex(RoomDirectory &rooms, QObject *parent) : QObject(parent), m_rooms(rooms)
{
    connect(&rooms, &RoomDirectory::memberJoined, this, [this](const QString &roomId) {
        // A room can be joined more than once but must be listed once, or its players would be
        // counted twice.
        if (!m_roomIds.contains(roomId))
            m_roomIds.append(roomId);
    });
    connect(&rooms, &RoomDirectory::roomRemoved, this, [this](const QString &roomId) { m_roomIds.removeAll(roomId); });
}

std::optional<TableInfoModel> RoomIndex::tableInfo(const QString &roomId) const
{
    const RoomDirectory::Room *room = m_rooms.room(roomId);
    if (!room || room->tableInfo.isEmpty())
        return std::nullopt;
    return json::read<TableInfoModel>(room->tableInfo.toUtf8());
}

OnlinePlayers RoomIndex::onlinePlayers() const
{
    int classic = 0, oneGoti = 0, timer = 0, turbo = 0, tournament = 0;
    for (const QString &roomId : m_roomIds) {
        const RoomDirectory::Room *room = m_rooms.room(roomId);
        const auto table = tableInfo(roomId);
        if (!room || !table)
            continue;
        const int players = room->activeCount();
        switch (table->gameMode) {
        // Some modes share a count: three active players at a CLASSIC table and two at a TWOGOTI
        // one give Classic "5".
        case GameMode::CLASSIC:
        case GameMode::TWOGOTI: classic += players; break;
        case GameMode::QUICK: oneGoti += players; break;
        case GameMode::CLASSICFIXTIME: timer += players; break;
        case GameMode::TURBO:
        case GameMode::DICE_TURBO: turbo += players; break;
        case GameMode::TOURNAMENT: tournament += players; break;
        }
    }
    OnlinePlayers counts;
    counts.Classic = QString::number(classic);
    counts.OneGoti = QString::number(oneGoti);
    counts.Timer = QString::number(timer);
    counts.Turbo = QString::number(turbo);
    counts.Tournament = QString::number(tournament);
    return counts;
}

std::optional<CurrentGameDataModel> RoomIndex::currentGame(const QString &userId) const
{
    // A true answer is final even when it leaves game empty, which means there is nothing to
    // resume; false falls through to the room's record.
    if (std::optional<CurrentGameDataModel> game; m_gameSource && m_gameSource(userId, game))
        return game;
    // A user sits in one room at most: the one to go back to.
    const RoomDirectory::Room *chosen = m_rooms.room(m_rooms.roomOf(userId));
    if (!chosen)
        return std::nullopt;
    CurrentGameDataModel game;
    game.RoomId = chosen->id;
    game.RoomName = chosen->name;
    game.LobbyId = chosen->lobbyId;
    if (const RoomDirectory::Lobby *lobby = m_rooms.lobby(chosen->lobbyId))
        game.LobbyName = lobby->name;
    game.MaxPlayer = chosen->maxPlayers;
    // Without a readable record the room is still returned, with these fields at their defaults.
    if (const auto table = tableInfo(chosen->id)) {
        game.gameMode = table->gameMode;
        game.Bet = table->BetAmount;
        game.IsSearchingEnable = table->IsSearchingEnable;
        game.PluginUrl = table->PluginUrl;
        game.TId = table->TId;
    }
    return game;
}

} // namespace ludo::server
