/*
 * Reveals a number through a short tumbling animation and then reports it through the rolled
 * signal and a handler. Init arms the die; tap leads to OnClickDiceButton, then Roll, then a chain
 * of timed rollStep calls. The frame number is -1 at rest and decides whether the tumbling or the
 * real face is drawn. The end of a roll reports the stored dice number, so that must be set before
 * the roll ends.
 */
#include "game/pieces/DiceController.h"

#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Scheduler.h"
#include "services/audio/AudioManager.h"

namespace ludo {

DiceController::DiceController(QObject *parent) : QObject(parent) {}

int DiceController::shownFace() const
{
    return m_rollFrame >= 0 ? TumbleFaces[std::size_t(m_rollFrame) % TumbleFaces.size()] : m_face;
}

// The factor 47 scatters the angles within -45..44: frames 0, 1 and 2 give -45, 2 and -41.
double DiceController::rollTilt() const
{
    return m_rollFrame >= 0 ? (m_rollFrame * 47) % 90 - 45 : 0;
}

void DiceController::setFace(int face)
{
    if (m_face == face)
        return;
    // While the die tumbles the new face stays hidden, so the drawn face is compared before and
    // after to signal only a visible change.
    const int shown = shownFace();
    m_face = face;
    Q_EMIT faceChanged();
    if (shownFace() != shown)
        Q_EMIT shownFaceChanged();
}

void DiceController::setRollFrame(int frame)
{
    if (m_rollFrame == frame)
        return;
    const int shown = shownFace();
    m_rollFrame = frame;
    Q_EMIT rollFrameChanged();
    if (shownFace() != shown)
        Q_EMIT shownFaceChanged();
}

void DiceController::setScale(double scale)
{
    if (m_scale == scale)
        return;
    m_scale = scale;
    Q_EMIT scaleChanged();
}

void DiceController::SetIsInteractable(bool on)
{
    if (m_interactable == on)
        return;
    m_interactable = on;
    Q_EMIT interactableChanged();
}

void DiceController::SetDiceNumber(int number)
{
    if (m_diceNumber == number)
        return;
    m_diceNumber = number;
    Q_EMIT diceNumberChanged();
}

void DiceController::Init(int diceNumber, RollHandler onClickDice, bool isBotPlayer, bool isAllowToRoll)
{
    LUDO_LOG(QStringLiteral("Init Dice::::diceNumber:: %1").arg(diceNumber));
    m_allowToRoll = isAllowToRoll;
    // This blocks only tap(); a computer player's roll calls OnClickDiceButton directly.
    SetIsInteractable(!isBotPlayer);
    m_onClickDice = std::move(onClickDice);
    SetDiceNumber(diceNumber);
}

void DiceController::OnClickDiceButton()
{
    if (!m_allowToRoll) {
        if (m_onClickDice) {
            // The handler may call Init and replace m_onClickDice while it runs; the copy keeps
            // the running one alive.
            auto report = m_onClickDice;
            Q_EMIT rolled(m_diceNumber);
            report(m_diceNumber);
        }
        return;
    }
    int number = m_diceNumber;
    if (number == 0) {
        const int index = m_random ? m_random->range(0, int(Numbers.size())) : 0;
        number = Numbers[index];
        // The drawn number is stored because the end of the roll reports m_diceNumber, not the
        // number passed to Roll.
        SetDiceNumber(number);
    }
    Roll(number, m_onClickDice);
}

void DiceController::tap()
{
    if (!m_interactable)
        return;
    OnClickDiceButton();
}

void DiceController::Roll(int number, RollHandler onDiceRolled)
{
    // A roll still running is dropped together with its handler, so only the new one reports.
    StopRoll();
    LUDO_LOG(QStringLiteral("Roll Dice::::diceNumber:: %1").arg(number));
    AudioManager::PlayIfLive(AUDIO::DICE_ROLL);
    SetIsInteractable(false);
    if (!m_animated) {
        // Headless: the same length, without the frames.
        setRollFrame(0);
        m_rollTimer = Scheduler::Instance()->after(
            RollDuration,
            [this, number, done = std::move(onDiceRolled)] {
                // Cleared before the handler runs, since the handler may start another roll and
                // its timer must not be wiped.
                m_rollTimer = 0;
                setRollFrame(-1);
                setFace(number);
                Q_EMIT rolled(m_diceNumber);
                if (done)
                    done(m_diceNumber);
            },
            this);
        return;
    }
    rollStep(0, 1.0, false, number, std::move(onDiceRolled));
}

void DiceController::rollStep(int frame, double scale, bool turned, int number, RollHandler done)
{
    if (frame >= RollFrames) {
        m_rollTimer = 0;
        setRollFrame(-1);
        setScale(1.0);
        setFace(number);
        // The report carries the die's own number, which callers showing another player's roll
        // do not rely on.
        Q_EMIT rolled(m_diceNumber);
        if (done)
            done(m_diceNumber);
        return;
    }
    setRollFrame(frame);
    // Frames 0 to 6 grow the scale to 1 + 7/13, about 1.54; frames 7 to 13 bring it back to 1. The
    // turned flag keeps it shrinking once it is below 1.5 again.
    if (scale <= 1.5 && !turned) {
        scale += 1.0 / 13.0;
    } else {
        turned = true;
        scale -= 1.0 / 13.0;
    }
    setScale(scale);
    m_rollTimer = Scheduler::Instance()->after(
        FrameTime,
        [this, frame, scale, turned, number, done = std::move(done)]() mutable {
            rollStep(frame + 1, scale, turned, number, std::move(done));
        },
        this);
}

// The face, the stored number and the interactable flag stay as they are, so a die stopped in
// mid-roll takes no tap until it is enabled again.
void DiceController::StopRoll()
{
    if (m_rollTimer) {
        Scheduler::Instance()->cancel(m_rollTimer);
        m_rollTimer = 0;
    }
    if (m_rollFrame >= 0) {
        setRollFrame(-1);
        setScale(1.0);
    }
}

void DiceController::Reset(bool isDefaultImage)
{
    SetDiceNumber(0);
    SetIsInteractable(false);
    if (isDefaultImage)
        setFace(0);
}

// Shows a still face with no number armed and taps off; Reset comes first because it puts the face
// back to 0.
void DiceController::SetDiceSprite(int diceNumber)
{
    Reset(true);
    setFace(diceNumber);
}

} // namespace ludo
