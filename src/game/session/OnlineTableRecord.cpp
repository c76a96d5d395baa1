/*
 * Builds the record a table is opened with from a lobby choice, a tournament's data or a table
 * just played. Online replays pass the same checks as lobby choices and can yield nothing, while a
 * tournament's values are copied as given.
 */
#include "game/session/OnlineTableRecord.h"

#include <QMetaEnum>

#include <cmath>

namespace ludo {

namespace {

// Up to 15 significant digits without trailing zeros: 500.0 gives 500, 2.50 gives 2.5.
QString plainNumber(double value) { return QString::number(value, 'g', 15); }

template <class E> QString nameOf(E value)
{
    return QString::fromLatin1(QMetaEnum::fromType<E>().valueToKey(int(value)));
}

} // namespace

std::optional<TableInfoModel> onlineTableRecord(GameMode variant, double bet, int players, PinColor color)
{
    // NaN fails every ordering comparison, so bet < 0 alone would let it through into the names.
    if (variant == GameMode::TOURNAMENT || players < 2 || players > 4 || !std::isfinite(bet) || bet < 0)
        return std::nullopt;
    TableInfoModel table;
    table.gameType = GameType::ONLINE;
    table.gameMode = variant;
    table.pinColor = color;
    table.MaxPlayer = players;
    table.BetAmount = bet;
    const QString type = nameOf(table.gameType);
    const QString mode = nameOf(variant);
    // TURBO for 2 players at 500 gives lobby ONLINE_TURBO_2_500 and room ONLINE_TURBO_500; the
    // room name leaves out the player count.
    table.LobbyName = QStringLiteral("%1_%2_%3_%4").arg(type, mode, QString::number(players), plainNumber(bet));
    table.RoomName = QStringLiteral("%1_%2_%3").arg(type, mode, plainNumber(bet));
    table.IsSearchingEnable = true;
    table.Plugin = pluginFor(variant, table.Plugin);
    return table;
}

TableInfoModel tournamentTableRecord(const CurrentGameDataModel &game)
{
    TableInfoModel table;
    table.gameType = GameType::ONLINE;
    table.IsJoinRoom = true;
    table.gameMode = game.gameMode;
    table.pinColor = PinColor::red;
    table.MaxPlayer = game.MaxPlayer;
    table.BetAmount = game.Bet;
    table.RoomId = game.RoomId;
    table.LobbyId = game.LobbyId;
    table.RoomName = game.RoomName;
    table.LobbyName = game.LobbyName;
    table.IsSearchingEnable = game.IsSearchingEnable;
    table.PluginUrl = game.PluginUrl;
    table.TId = game.TId;
    table.Plugin = pluginFor(game.gameMode, table.Plugin);
    return table;
}

std::optional<TableInfoModel> playAgainRecord(const TableInfoModel &played)
{
    if (isLocalGame(played.gameType))
        return played;
    // A table tied to a given room, lobby or tournament cannot be rebuilt from mode, bet and
    // players alone.
    if (played.gameType != GameType::ONLINE || played.IsJoinRoom || !played.TId.isEmpty() ||
        !played.RoomId.isEmpty() || !played.LobbyId.isEmpty())
        return std::nullopt;
    return onlineTableRecord(played.gameMode, played.BetAmount, played.MaxPlayer, played.pinColor);
}

std::optional<GameMode> onlineVariantNamed(const QString &name)
{
    bool ok = false;
    // Case and surrounding spaces do not matter: turbo matches TURBO.
    const int value = QMetaEnum::fromType<GameMode>().keyToValue(name.trimmed().toUpper().toLatin1().constData(), &ok);
    if (!ok || GameMode(value) == GameMode::TOURNAMENT)
        return std::nullopt;
    return GameMode(value);
}

} // namespace ludo
