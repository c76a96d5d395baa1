/*
 * Seats the players once, plays that same starting board out the requested number of times with
 * computer turns, and sums the turns, sixes and first places into one result with the time taken.
 */
#include "RulesOnlySimulation.h"

#include "rules/LocalGame.h"
#include "rules/Rng.h"
#include "rules/Rules.h"

#include <chrono>

namespace ludo::sim {

using namespace ludo::rules;

SimulationResult runRulesOnly(const SimulationOptions &options)
{
    SimulationResult result;
    // Seeded once before the loop, not per game.
    SeededRng rng(options.seed);

    BoardState seated;
    for (int seat : seatsInPlay(options.players)) {
        seated.seats[seat].isPlayer = true;
        seated.seats[seat].homePosition = seat;
    }

    const auto started = std::chrono::steady_clock::now();
    for (qint64 game = 0; game < options.games; ++game) {
        LocalGame local(seated, options.players, rng);
        const LocalGame::ComputerTurns played = local.playComputerTurns(options.turnCap);
        ++result.games;
        result.turns += played.turns;
        result.rolls += played.turns; // one number drawn per turn
        result.sixes += played.sixes;
        // A game stopped by the turn cap still adds its turns and sixes but no win, so
        // gamesWithWinner falls below games and ludo-sim exits with 1.
        if (local.isOver()) {
            ++result.gamesWithWinner;
            ++result.winsBySeat[local.standings().first().seat];
        }
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return result;
}

} // namespace ludo::sim
