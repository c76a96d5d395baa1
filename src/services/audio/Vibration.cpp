/*
 * Gives a pulse if the switch allows it, preferring the caller's switch to the stored setting.
 */
#include "services/audio/Vibration.h"

#include "services/preferences/PreferenceManager.h"

namespace ludo {

bool vibrateIfEnabled(Vibrator &vibrator, const std::function<bool()> &enabled)
{
    const bool on = enabled ? enabled() : PreferenceManager::GetVibrationStatus();
    if (on)
        vibrator.vibrate();
    return on;
}

} // namespace ludo
