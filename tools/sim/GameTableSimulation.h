#pragma once

#include "Simulation.h"

namespace ludo::sim {

// Whole games through the game table (LGameController with its seats, dice and pawns) on the manual
// scheduler, every seat a computer seat. The table runs headless: the same virtual timing as on
// screen, without per-frame visual updates.
SimulationResult runGameTable(const SimulationOptions &options);

} // namespace ludo::sim
