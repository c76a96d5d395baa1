#include "RulesOnlySimulation.h"

#include "ComputerOpponent.h"
#include "LocalGame.h"
#include "Rng.h"
#include "Rules.h"

#include <chrono>

namespace ludo::sim {

using namespace ludo::rules;

SimulationResult runRulesOnly(const SimulationOptions &options)
{
    SimulationResult result;
    SeededRng rng(options.seed);

    BoardState seated;
    for (int seat : seatsInPlay(options.players)) {
        seated.seats[seat].isPlayer = true;
        seated.seats[seat].homePosition = seat;
    }

    const auto started = std::chrono::steady_clock::now();
    for (qint64 game = 0; game < options.games; ++game) {
        LocalGame local(seated, options.players, rng);
        int turns = 0;
        while (turns < options.turnCap) {
            const LocalGame::Turn turn = local.getPlayerTurn();
            if (turn.gameOver)
                break;
            ++turns;
            ++result.rolls;
            result.sixes += turn.diceNumber == 6 ? 1 : 0;
            const LocalGame::Roll roll = local.onPlayerDiceRolled(turn.diceNumber);
            const int pawn = local.chooseComputerPawn(roll);
            if (pawn >= 0)
                local.onPawnClick(pawn);
        }
        ++result.games;
        result.turns += turns;
        if (local.isOver()) {
            ++result.gamesWithWinner;
            ++result.winsBySeat[local.standings().first().seat];
        }
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return result;
}

} // namespace ludo::sim
