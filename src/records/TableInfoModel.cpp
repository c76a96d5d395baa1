/*
 * Chooses the name of the server plugin for a game mode, or hands back the caller's current one.
 */
#include "records/TableInfoModel.h"

namespace ludo {

QString pluginFor(GameMode mode, const QString &current)
{
    switch (mode) {
    case GameMode::CLASSIC:
    case GameMode::QUICK:
    case GameMode::TWOGOTI:
    case GameMode::TURBO:
        return QStringLiteral("LudoPlugin");
    case GameMode::CLASSICFIXTIME:
        return QStringLiteral("LudoPluginTimer");
    case GameMode::TOURNAMENT:
        return QStringLiteral("LudoTournament");
    // Leaves the switch to return current, as does a value outside the enumeration. Having no
    // default label lets compilers warn when a new mode is not handled.
    case GameMode::DICE_TURBO:
        break;
    }
    return current;
}

} // namespace ludo
