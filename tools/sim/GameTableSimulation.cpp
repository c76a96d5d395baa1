#include "GameTableSimulation.h"

#include "game/table/LGameController.h"
#include "platform/Scheduler.h"
#include "rules/Rng.h"
#include "rules/Rules.h"

#include <chrono>

namespace ludo::sim {

namespace {

void play(const SimulationOptions &options, Scheduler &clock, SimulationResult &result)
{
    // The same dice source as the rules-only mode, so both modes play the same games.
    rules::SeededRng rng(options.seed);
    LGameController::Options tableOptions;
    tableOptions.animated = false;
    tableOptions.seed = options.seed;
    tableOptions.rng = &rng;
    LGameController table(tableOptions);

    TableInfoModel info;
    info.gameType = GameType::COMPUTER;
    info.gameMode = GameMode::CLASSIC;
    info.MaxPlayer = options.players;
    QList<LPlayerData> seats;
    for (int seat : rules::seatsInPlay(options.players)) {
        LPlayerData data;
        data.UserId = QStringLiteral("computer%1").arg(seat);
        data.Pos = seat;
        data.Name = QStringLiteral("Computer %1").arg(seat);
        data.IsBot = true;
        seats.append(data);
    }

    qint64 turns = 0;
    QObject::connect(&table, &LGameController::turnGiven, &table, [&](int, int diceNumber, bool) {
        if (turns >= options.turnCap)
            return;
        ++turns;
        ++result.rolls;
        result.sixes += diceNumber == 6 ? 1 : 0;
    });

    const auto started = std::chrono::steady_clock::now();
    for (qint64 game = 0; game < options.games; ++game) {
        turns = 0;
        table.OpenLocal(info, seats, QString());
        // A game still running after the turn cap is abandoned and counts as one without a winner.
        while (!table.isGameOver() && turns < options.turnCap) {
            if (clock.runUntilIdle(1.0) && !table.isGameOver())
                break; // nothing left to run: the table is stuck, which also counts as no winner
        }
        ++result.games;
        result.turns += turns;
        if (table.isGameOver()) {
            ++result.gamesWithWinner;
            const QList<LWinningDataModel> &standings = table.standings();
            if (!standings.isEmpty() && standings.first().Pos >= 0 && standings.first().Pos < 4)
                ++result.winsBySeat[standings.first().Pos];
        }
        table.Stop();
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

} // namespace

SimulationResult runGameTable(const SimulationOptions &options)
{
    SimulationResult result;
    // The simulator owns the clock while it plays; the table is gone before the clock is.
    Scheduler clock(Scheduler::Driver::Manual);
    Scheduler::setInstance(&clock);
    play(options, clock, result);
    Scheduler::setInstance(nullptr);
    return result;
}

} // namespace ludo::sim
