/*
 * Drives one number back and forth with an endlessly repeating tween. A real change to running or
 * to the shape ends in restart(), which kills the current tween and builds a new one from the
 * present settings if the loop may run. Each step reaches the view through setValue and
 * valueChanged.
 */
#include "game_ui/DecorativeLoop.h"

namespace ludo::game_ui {

DecorativeLoop::DecorativeLoop(QObject *parent) : QObject(parent) {}

DecorativeLoop::~DecorativeLoop()
{
    m_tween.kill();
}

void DecorativeLoop::componentComplete()
{
    m_complete = true;
    restart();
}

void DecorativeLoop::setRunning(bool running)
{
    if (m_running == running)
        return;
    m_running = running;
    Q_EMIT runningChanged();
    restart();
}

void DecorativeLoop::setFrom(double value)
{
    if (m_from == value)
        return;
    m_from = value;
    Q_EMIT shapeChanged();
    restart();
}

void DecorativeLoop::setTo(double value)
{
    if (m_to == value)
        return;
    m_to = value;
    Q_EMIT shapeChanged();
    restart();
}

void DecorativeLoop::setDuration(int ms)
{
    if (m_duration == ms)
        return;
    m_duration = ms;
    Q_EMIT shapeChanged();
    restart();
}

void DecorativeLoop::setEasing(int type)
{
    if (m_easing == type)
        return;
    m_easing = type;
    Q_EMIT shapeChanged();
    restart();
}

void DecorativeLoop::setValue(double value)
{
    if (m_value == value)
        return;
    m_value = value;
    Q_EMIT valueChanged();
}

void DecorativeLoop::restart()
{
    // Stopped, the value stays where it was, as a stopped QML animation leaves its property.
    m_tween.kill();
    // QML assigns properties one by one before componentComplete, so without the first test a
    // tween could start with half of its settings.
    if (!m_complete || !m_running)
        return;
    const double from = m_from, to = m_to;
    setValue(from);
    // A duration of 600 becomes 0.6 seconds; with from 0.25 and to 0.85, t = 0.5 gives 0.55. The
    // lambda holds copies of both ends, so a changed end needs a new tween.
    m_tween = Tween::custom(this, m_duration / 1000.0,
                            [this, from, to](double t) { setValue(from + (to - from) * t); })
                  .ease(QEasingCurve::Type(m_easing))
                  .loops(-1, Tween::LoopType::Yoyo)
                  .decorative();
    m_tween.start();
}

} // namespace ludo::game_ui
