#pragma once

#include "Simulation.h"

namespace ludo::sim {

// Whole games straight through the rules, every seat a computer seat: no components, no scheduler.
SimulationResult runRulesOnly(const SimulationOptions &options);

} // namespace ludo::sim
