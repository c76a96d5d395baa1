#pragma once

#include "platform/services/Vibrator.h"

#include <functional>

namespace ludo {

// One pulse when the user has vibration switched on; the default switch is the stored setting.
// Returns whether a pulse was given.
bool vibrateIfEnabled(Vibrator &vibrator, const std::function<bool()> &enabled = {});

} // namespace ludo
