#pragma once

#include <QObject>
#include <QString>

// The client's sound identifiers. Screens name sounds by these values; the numbers are fixed.
namespace ludo::app {
Q_NAMESPACE

enum class AUDIO : qint32 {
    COLLECT_REWARD = 0,
    BUTTON_CLICK = 1,
    DIALOG_OPEN = 2,
    DICE_ROLL = 3,
    MOVE_PAWN = 4,
    OPEN_PAWN = 5,
    BITE_PAWN = 6,
    SAFE_PLACE = 7,
    PAWN_AT_WIN_BOX = 8,
    WIN_PLAYER = 9,
    WARNING = 10,
    TURN = 11,
    CLOCK_TICK = 12,
    GAME_START_BEEP = 13,
    LETS_PLAY = 14,
    SEARCHING_PLAYER = 15,
    COLLECT_BET = 16,
    BEEP = 17,
    BACKGROUND_MUSIC = 18,
    EXTRA_ROLL = 19
};
Q_ENUM_NS(AUDIO)

// Values 0..17 are the effects; the music has its own operations and EXTRA_ROLL has no sound.
constexpr int EffectCount = 18;
constexpr bool isEffect(AUDIO id) { return qint32(id) >= 0 && qint32(id) < EffectCount; }

// The clip behind a sound ("button_click"), empty for EXTRA_ROLL; clips are bundled as
// ":/sounds/<name>.wav".
QString clipName(AUDIO id);
QString clipResource(AUDIO id);

} // namespace ludo::app

namespace ludo {
using app::AUDIO;
}
