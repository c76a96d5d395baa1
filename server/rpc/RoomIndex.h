#pragma once

#include "records/CurrentGameDataModel.h" // shared with the client (ludo_net_records)
#include "records/LobbyRecords.h"

#include "records/TableInfoModel.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

namespace ludo::server {

class RoomDirectory;

// What the lobby asks about the hub's rooms: how many players are online in each mode, and which
// room a user can go back to. The directory does not list its rooms, so the index follows them
// through its signals from the start.
class RoomIndex : public QObject
{
    Q_OBJECT
public:
    // The key under which a joining client puts its table record in the room's properties (the
    // directory keeps that one property).
    static constexpr const char *TableInfoKey = "TableInfo";

    explicit RoomIndex(RoomDirectory &rooms, QObject *parent = nullptr);

    QStringList roomIds() const { return m_roomIds; }
    // Active members of the rooms of each mode; rooms without a readable table record count nowhere.
    OnlinePlayers onlinePlayers() const;
    // The room the user is still a member of (present or away); nullopt when none.
    std::optional<CurrentGameDataModel> currentGame(const QString &userId) const;

    // Who knows the user's game better than the room's record: the tables, which know whether a
    // game is still to be played. It returns false for a room it does not run.
    using GameSource = std::function<bool(const QString &userId, std::optional<CurrentGameDataModel> &game)>;
    void setGameSource(GameSource source) { m_gameSource = std::move(source); }

    // The table record a room was made with; nullopt when it has none or it is not JSON.
    std::optional<TableInfoModel> tableInfo(const QString &roomId) const;

private:
    RoomDirectory &m_rooms;
    QStringList m_roomIds; // oldest first
    GameSource m_gameSource;
};

} // namespace ludo::server
