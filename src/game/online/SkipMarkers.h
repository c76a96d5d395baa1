#pragma once

#include "records/EventRecords.h"

#include <QList>

namespace ludo {

class LPlayerController;

// TURN_SKIP on the seat of its player: markers 0 to TurnSkiped - 1 set and the ones above cleared,
// so the seat always shows the server's whole-game count (a resync may bring a lower one after a
// new seating). False when no seat holds the player.
bool applyTurnSkip(const QList<LPlayerController *> &seats, const TurnSkipDataModel &data);

} // namespace ludo
