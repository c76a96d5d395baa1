#pragma once

#include "referee/TableConfig.h"
#include "rpc/TableSettings.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace ludo::server {

// The lobbies that exist: one per variant, player count and bet level of the settings, named as the
// client names them ("ONLINE_CLASSIC_2_12.5"), and the private tables' lobby. Nothing else.
class LobbyCatalog
{
public:
    static constexpr const char *PrivateLobby = "PRIVATE";

    explicit LobbyCatalog(const TableSettings &settings);

    // The table of a lobby; nullopt for a name that is no lobby.
    std::optional<TableConfig> table(const QString &lobbyName) const;
    // A private table of the given size and entry, or nullopt when the settings do not offer it.
    std::optional<TableConfig> privateTable(GameMode mode, int players, qint64 betPaise) const;
    bool isLobby(const QString &lobbyName) const;
    // The solo table of a tournament entry, with the tables' timers: lobby "TOURNAMENT_<id>".
    TableConfig tournamentTable(const QString &tournamentId, qint64 feePaise, qint64 prizePoolPaise, int rolls) const;
    static QString tournamentLobby(const QString &tournamentId);
    // The bet levels of a lobby key ("ONLINE_CLASSIC_2", "PRIVATE_QUICK_4"), cheapest first.
    QList<TableConfig> betLevels(const QString &lobbyKey) const;
    QStringList lobbyNames() const { return m_tables.keys(); }
    const TableSettings &settings() const { return m_settings; }

    // "ONLINE_CLASSIC_2_12.5": the lobby key of a variant, size and entry.
    static QString lobbyName(GameType type, GameMode mode, int players, qint64 betPaise);
    static QString amountText(qint64 paise);

private:
    TableConfig configFor(GameType type, GameMode mode, int players, qint64 betPaise) const;

    TableSettings m_settings;
    QHash<QString, TableConfig> m_tables;
    QList<qint64> m_privateBets;
};

} // namespace ludo::server
