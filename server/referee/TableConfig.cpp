/*
 * Turns a table's kind, mode and money into the rules it plays by, and those rules into the record
 * a player receives. forVariant starts from the struct's defaults and overrides what the mode
 * needs; the other methods only read the finished config, so changing its mode afterwards leaves
 * the old mode's limits in place. Money is held in whole paise and becomes rupees only in
 * tableInfo.
 */
#include "referee/TableConfig.h"

#include <QtMath>

#include <algorithm>

namespace ludo::server {

TableConfig TableConfig::forVariant(GameType type, GameMode mode, int maxPlayer, qint64 betPaise, qint64 prizePaise)
{
    TableConfig c;
    c.type = type;
    c.mode = mode;
    // Tournament tables have one seat, whatever size the caller asks for.
    c.maxPlayer = mode == GameMode::TOURNAMENT ? 1 : maxPlayer;
    c.betPaise = betPaise;
    c.prizePaise = prizePaise;
    c.plugin = pluginFor(mode, c.plugin);
    switch (mode) {
    case GameMode::DICE_TURBO:
        c.selectTime = 8;
        c.autoDiceRollEnabled = false;
        break;
    case GameMode::TURBO:
        c.autoDiceRollEnabled = false;
        c.evenOddEnabled = false;
        break;
    case GameMode::TOURNAMENT:
        c.maxTurnSkip = 0;
        c.evenOddEnabled = false;
        c.autoDiceRollEnabled = false;
        break;
    default:
        break;
    }
    c.maxTurnSkip = std::clamp(c.maxTurnSkip, 0, 5);
    return c;
}

bool TableConfig::hasPoints() const
{
    return mode == GameMode::TURBO || mode == GameMode::CLASSICFIXTIME || mode == GameMode::TOURNAMENT;
}

bool TableConfig::evenOddAllowed() const
{
    const bool variant = mode == GameMode::CLASSIC || mode == GameMode::QUICK || mode == GameMode::TWOGOTI ||
                         mode == GameMode::CLASSICFIXTIME;
    return evenOddEnabled && variant && betPaise > 0;
}

qint64 TableConfig::evenOddCostPaise() const
{
    // A tenth of the entry in whole rupees, at least one rupee.
    const qint64 tenth = qRound64(double(betPaise) / 1000.0) * 100;
    // An entry of 2500 paise gives 2.5, which rounds to 3 and costs 300 paise; an entry of 400
    // gives 0.4, which rounds to 0 and is raised to 100.
    return std::max<qint64>(100, tenth);
}

bool TableConfig::capturedGoHome() const
{
    return mode == GameMode::CLASSIC || mode == GameMode::TWOGOTI || mode == GameMode::DICE_TURBO;
}

TableInfoModel TableConfig::tableInfo(PinColor pinColor, bool started, bool searching) const
{
    TableInfoModel info;
    info.LobbyName = lobbyName;
    info.RoomName = roomName;
    info.gameType = type == GameType::PRIVATE ? GameType::PRIVATE : GameType::ONLINE;
    info.gameMode = mode;
    info.MaxPlayer = maxPlayer;
    info.BetAmount = double(betPaise) / 100.0;
    info.WinAmount = double(prizePaise) / 100.0;
    info.Plugin = plugin;
    info.PluginUrl = pluginUrl;
    info.TId = tournamentId;
    info.pinColor = pinColor;
    info.IsJoinRoom = false;
    info.MaxTurnSkip = maxTurnSkip;
    info.IsEnablePinIndex = false;
    info.IsEvenOddEnable = evenOddAllowed();
    // The cost is a multiple of 100 paise, so this division loses nothing. Tables without even/odd
    // report zero for both cost and count.
    info.EvenOddCost = evenOddAllowed() ? int(evenOddCostPaise() / 100) : 0;
    info.EvenOddCount = evenOddAllowed() ? evenOddChances : 0;
    info.IsEnableAutoDiceRoll = autoDiceRollEnabled && !isTurbo();
    info.PlayerTTL = playerTtl;
    info.RoomTTL = roomTtl;
    info.IsSearchingEnable = !started && searching;
    info.IsNewJoiner = true;
    info.TableCharge.clear();
    info.IsClassicMode = false;
    return info;
}

} // namespace ludo::server
