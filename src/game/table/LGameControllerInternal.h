#pragma once

// Shared by the source files of LGameController only: its log lines and sounds read the same
// whichever part of the table emits them.

#include "platform/Log.h"
#include "services/audio/AudioManager.h"

#include <QString>

namespace ludo::gametable {

inline QString timed(const QString &text) { return Log::timed("LGameController", text); }

inline void play(AUDIO id) { AudioManager::PlayIfLive(id); }

} // namespace ludo::gametable
