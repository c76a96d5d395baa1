#pragma once

#include <QtGlobal>

#include <array>

namespace ludo::sim {

struct SimulationOptions
{
    qint64 games = 1000;
    int players = 4;
    quint32 seed = 1;
    // A game still running after this many turns counts as a game without a winner.
    int turnCap = 10000;
};

struct SimulationResult
{
    qint64 games = 0;
    qint64 gamesWithWinner = 0;
    qint64 turns = 0;  // turns given, extra turns included
    qint64 rolls = 0;  // numbers drawn
    qint64 sixes = 0;
    double seconds = 0;
    std::array<qint64, 4> winsBySeat{}; // games in which the seat was ranked first

    double gamesPerSecond() const { return seconds > 0 ? games / seconds : 0; }
    double turnsPerGame() const { return games > 0 ? double(turns) / games : 0; }
    double sixShare() const { return rolls > 0 ? double(sixes) / rolls : 0; }
};

} // namespace ludo::sim
