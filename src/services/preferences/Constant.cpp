/*
 * Gives the run-time flags the same values as their initializers in the header; the two lists must
 * change together.
 */
#include "services/preferences/Constant.h"

namespace ludo {

void Constant::resetRunFlags()
{
    IsKycOnDeposit = true;
    IsLobbyConnectionInitialized = false;
    IsFun = true;
    IsFromPlaystore = true;
    IsNewUserClassic = false;
    IsNewUserTurbo = false;
    IsNewUserTimer = false;
    IsNewUserTournament = false;
    IsShowNotice = true;
}

} // namespace ludo
