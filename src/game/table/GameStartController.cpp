/*
 * Plays the start countdown as a chain of timed steps: Start resets the state, showNumber runs for
 * 3, 2 and 1, and showWords moves, holds and fades the words before finished is emitted. Each step
 * books the next through the Scheduler or a tween callback. m_generation ties the chain to one
 * run: Stop raises it, so a step booked earlier sees a different value and ends there.
 */
#include "game/table/GameStartController.h"

#include "platform/Scheduler.h"
#include "platform/Tween.h"

namespace ludo {

GameStartController::GameStartController(QObject *parent) : QObject(parent) {}

void GameStartController::setVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    Q_EMIT visibleChanged();
}

void GameStartController::setNumberStyle(double opacity, double scaleX, double scaleY)
{
    if (m_numberOpacity == opacity && m_scaleX == scaleX && m_scaleY == scaleY)
        return;
    m_numberOpacity = opacity;
    m_scaleX = scaleX;
    m_scaleY = scaleY;
    Q_EMIT numberStyleChanged();
}

void GameStartController::setWords(bool visible, double progress, double opacity)
{
    if (m_wordsVisible == visible && m_wordsProgress == progress && m_wordsOpacity == opacity)
        return;
    m_wordsVisible = visible;
    m_wordsProgress = progress;
    m_wordsOpacity = opacity;
    Q_EMIT wordsChanged();
}

// Without animation finished is emitted inside this call, so listeners must be connected before
// it.
void GameStartController::Start()
{
    Stop();
    if (!m_animated) {
        // Nothing waits on the countdown; a headless table skips the show.
        Q_EMIT finished();
        return;
    }
    setVisible(true);
    showNumber(3);
}

void GameStartController::Stop()
{
    ++m_generation;
    Tween::killTweensOf(this);
    if (m_number != 0) {
        m_number = 0;
        Q_EMIT numberChanged();
    }
    setNumberStyle(1, 1, 1);
    setWords(false, 0, 0);
    setVisible(false);
}

void GameStartController::showNumber(int number)
{
    m_number = number;
    Q_EMIT numberChanged();
    setNumberStyle(1, 1, 1);
    const quint64 generation = m_generation;
    // Shrinks over the whole step while the fade begins after the hold.
    Tween::custom(this, NumberStep, [this](double t) {
        // Both tweens write the same style, so each passes the other's current values through
        // unchanged.
        const double opacity = m_numberOpacity;
        setNumberStyle(opacity, 1 + (0.7 - 1) * t, 1 + (0.5 - 1) * t);
    }).start();
    Tween::custom(this, NumberFade, [this](double t) { setNumberStyle(1 + (0.2 - 1) * t, m_scaleX, m_scaleY); })
        .delay(NumberHold)
        .start();
    Scheduler::Instance()->after(
        NumberStep,
        [this, number, generation] {
            if (generation != m_generation)
                return;
            if (number > 1) {
                showNumber(number - 1);
                return;
            }
            // The last number fades from wherever its opacity stands, about 0.2, down to 0;
            // starting from 1 would make it flash.
            const double from = m_numberOpacity;
            Tween::custom(this, LastFade, [this, from](double t) { setNumberStyle(from * (1 - t), m_scaleX, m_scaleY); })
                .onComplete([this, generation] {
                    if (generation == m_generation)
                        showWords();
                })
                .start();
        },
        this);
}

void GameStartController::showWords()
{
    m_number = 0;
    Q_EMIT numberChanged();
    setWords(true, 0, 1);
    const quint64 generation = m_generation;
    Sequence(this)
        .append(Tween::custom(this, WordsMove, [this](double t) { setWords(true, t, 1); }).ease(QEasingCurve::OutQuad))
        .appendInterval(WordsHold)
        .append(Tween::custom(this, WordsFade, [this](double t) { setWords(true, 1, 1 - t); }))
        .appendCallback([this, generation] {
            if (generation != m_generation)
                return;
            // The end state is set before finished goes out, so a listener finds the countdown
            // already hidden.
            setWords(false, 1, 0);
            setVisible(false);
            Q_EMIT finished();
        })
        .start();
}

} // namespace ludo
