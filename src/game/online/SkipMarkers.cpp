/*
 * Shows a player's skipped turns as markers on the seat found by user id.
 */
#include "game/online/SkipMarkers.h"

#include "game/table/LPlayerController.h"

namespace ludo {

bool applyTurnSkip(const QList<LPlayerController *> &seats, const TurnSkipDataModel &data)
{
    for (LPlayerController *seat : seats) {
        if (!seat || seat->UserId().isEmpty() || seat->UserId() != data.UserId)
            continue;
        seat->ResetSkipTurnOption();
        // The count is capped at MaxSkipMarkers; 0 or less leaves the markers just reset.
        for (int i = 0; i < qMin(data.TurnSkiped, int(LPlayerBaseController::MaxSkipMarkers)); ++i)
            seat->SetSkipTurn(i);
        return true;
    }
    return false;
}

} // namespace ludo
