#pragma once

#include <QObject>
#include <QVariant>

#include <functional>

#include "records/Vocabulary.h"

#include <QString>

namespace ludo {

// The screen colour of a pawn colour as "#RRGGBB" (shared texts: trails are tinted on every step).
QString colorHex(PinColor color);

// How the pieces move. Animated pieces tween on the scheduler; headless pieces (the simulator)
// jump to the end of every visual change at once and keep only the delays that behaviour waits
// on, so a game takes the same virtual time either way but registers no frame observers.
namespace motion {

// Tweens property to value in duration seconds, or sets it at once when not animated. A
// duration of 0 always sets at once.
void set(QObject *target, const char *property, const QVariant &value, double duration, bool animated);
// Drives a value that is not a plain property from `from` to `to` through setter: a tween on key
// (so killing key's tweens stops it), or one call at once when not animated or seconds is 0.
void value(QObject *key, double seconds, double from, double to, std::function<void(double)> setter, bool animated);
// Like set, but calls done after duration seconds in both modes (the end of a move is behaviour).
void move(QObject *target, const char *property, const QVariant &value, double duration, bool animated,
          std::function<void()> done);

} // namespace motion
} // namespace ludo
