/*
 * Gives colours as text and applies values to objects either at once or through a tween. The
 * motion helpers share one rule: without animation, or with no duration, the end value is written
 * before the call returns.
 */
#include "game/pieces/Motion.h"

#include "platform/Scheduler.h"
#include "platform/Tween.h"

#include <array>

namespace ludo {

QString colorHex(PinColor color)
{
    static const std::array<QString, 4> texts = [] {
        std::array<QString, 4> out;
        // The mask keeps the low 24 bits and the padding keeps six digits, so 0xFF00A0FF would
        // become "#00A0FF".
        for (int i = 0; i < 4; ++i)
            out[i] = QStringLiteral("#%1").arg(colorOf(PinColor(i)) & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper();
        return out;
    }();
    const int index = int(color);
    return index >= 0 && index < 4 ? texts[index] : QStringLiteral("#000000");
}

namespace motion {

void set(QObject *target, const char *property, const QVariant &value, double duration, bool animated)
{
    if (!animated || duration <= 0) {
        target->setProperty(property, value);
        return;
    }
    Tween::to(target, property, value, duration).start();
}

void value(QObject *key, double seconds, double from, double to, std::function<void(double)> setter, bool animated)
{
    // Done even without animation, so that an older tween cannot overwrite the end value. It stops
    // every tween of the key.
    Tween::killTweensOf(key);
    if (!animated || seconds <= 0) {
        setter(to);
        return;
    }
    Tween::custom(key, seconds, [from, to, setter = std::move(setter)](double t) { setter(from + (to - from) * t); })
        .start();
}

void move(QObject *target, const char *property, const QVariant &value, double duration, bool animated,
          std::function<void()> done)
{
    if (animated && duration > 0) {
        Tween::to(target, property, value, duration).onComplete(std::move(done)).start();
        return;
    }
    target->setProperty(property, value);
    if (!done)
        return;
    // Here `done` runs before move returns, so the caller's state must be ready.
    if (duration <= 0) {
        done();
        return;
    }
    // The value has already jumped, but `done` still waits the full duration, keeping the timing
    // of an animated move.
    Scheduler::Instance()->after(duration, std::move(done), target);
}

} // namespace motion
} // namespace ludo
