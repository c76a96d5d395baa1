// A seat's online turn display: the roll phase, the pawn choice and the turbo choice, each timed by
// the seat's ring. The server decides what a phase that runs out costs; the seat only stops
// accepting the local user's input.
#include "game/table/LPlayerController.h"

#include "game/pieces/DiceController.h"
#include "game/table/TurnTimerController.h"
#include "platform/Log.h"

#include <utility>

namespace ludo {

QObject *LPlayerBaseController::ringObject() const { return m_ring; }

// Read straight from the ring, so the seat keeps no copy of the running state that could fall out
// of step.
bool LPlayerBaseController::timerVisible() const { return m_ring->running(); }

void LPlayerBaseController::SetTurboHandVisible(bool shown)
{
    // handChanged also notifies for the ordinary hand pointer, so an unchanged value returns
    // before it wakes those bindings.
    if (m_turboHandVisible == shown)
        return;
    m_turboHandVisible = shown;
    Q_EMIT handChanged();
}

// The timeout action is replaced before the ring starts, so a new phase cannot end with the action
// of the one before it. An empty onTimeOut is allowed; the log line is written either way.
void LPlayerBaseController::startRing(int actionTime, int remainingTime, std::function<void()> onTimeOut,
                                      const QString &timeOutLog)
{
    SetActionTimeLayerIsActive(true);
    m_ringTimeOut = [onTimeOut = std::move(onTimeOut), timeOutLog] {
        if (onTimeOut)
            onTimeOut();
        LUDO_LOG(timeOutLog);
    };
    m_ring->start(actionTime, remainingTime);
}

void LPlayerBaseController::SetTurn(int diceNumber, int actionTime, int remainingTime,
                                    std::function<void()> onTimeOut,
                                    std::function<void(const DiceRollData &)> onRollDice, bool allowToRoll)
{
    HideTurn();
    // Other seats get only the ring: their die is not armed and onRollDice is dropped.
    if (m_isMine) {
        setHand(true, 0);
        m_dice->Init(diceNumber, rollReport(std::move(onRollDice)), false, allowToRoll);
    }
    startRing(
        actionTime, remainingTime,
        [this, onTimeOut = std::move(onTimeOut)] {
            if (onTimeOut)
                onTimeOut();
            // Runs after onTimeOut, so the lock has the last word over anything that callback did
            // to the die. It applies to every seat, not just the local user's.
            m_dice->SetIsInteractable(false);
            setHand(false, 0);
        },
        QStringLiteral("Player Turn Time Out"));
}

void LPlayerBaseController::SetDiceTimer(int diceNumber, bool isNewJoiner, int actionTime, int remainingTime,
                                         std::function<void()> onTimeOut)
{
    HideTurn();
    if (isNewJoiner)
        m_dice->SetDiceSprite(diceNumber);
    startRing(actionTime, remainingTime, std::move(onTimeOut), QStringLiteral("Pawan Selection Time Out"));
}

void LPlayerBaseController::SetTurboDiceTimer(int diceNumber, int actionTime, int remainingTime,
                                              std::function<void()> onTimeOut)
{
    // Unlike SetDiceTimer there is no HideTurn here, so the turn display stays up; starting the
    // ring replaces a phase that is still running.
    m_dice->SetDiceSprite(diceNumber);
    startRing(actionTime, remainingTime, std::move(onTimeOut), QStringLiteral("Pawan Selection Time Out"));
}

} // namespace ludo
