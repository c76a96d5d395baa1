#pragma once

#include "game/pieces/DiceController.h"
#include "game/pieces/Pawn.h"
#include "game/table/GameWinDialogController.h"
#include "game/table/LGameController.h"
#include "game/table/LocalTable.h"
#include "game/table/LPlayerController.h"
#include "platform/Scheduler.h"

#include <QList>

#include <functional>

namespace ludo::test {

// Plays a local table the way a person does: taps the die when the current seat waits for a roll
// and an offered pawn when it waits for a choice, advancing the manual clock in small steps.
struct GameTableDriver
{
    LGameController &table;
    Scheduler &clock;
    // Which offered pawn a person taps; the first one by default.
    std::function<int(const QList<int> &offered)> choose = [](const QList<int> &offered) { return offered.first(); };
    int dieTaps = 0;
    int pawnTaps = 0;

    // Runs until the standings are out or maxSeconds of virtual time have passed.
    bool playToEnd(double maxSeconds = 4 * 3600, double step = 0.05)
    {
        const double end = clock.now() + maxSeconds;
        while (!table.isGameOver() && clock.now() < end) {
            if (table.awaitingRoll()) {
                if (table.tapDice())
                    ++dieTaps;
            } else if (table.awaitingPawn()) {
                LPlayerController *seat = table.GetPlayer(table.currentTurnUserId(), table.currentTurnPos());
                QList<int> offered;
                for (Pawn *pawn : seat->Pawns()) {
                    if (pawn->IsEnable())
                        offered.append(pawn->ID());
                }
                if (!offered.isEmpty() && table.tapPawn(seat->Position(), choose(offered)))
                    ++pawnTaps;
            }
            clock.advance(step);
        }
        return table.isGameOver();
    }
};

inline TableInfoModel localTable(GameType type, int players, PinColor color = PinColor::red)
{
    return buildLocalTable(type, players, color, QStringLiteral("me")).table;
}

inline QList<LPlayerData> localSeats(GameType type, int players)
{
    return buildLocalTable(type, players, PinColor::red, QStringLiteral("me")).players;
}

} // namespace ludo::test
