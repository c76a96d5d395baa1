/*
 * Runs the waiting room of a private table and the ready button that follows it. A room record
 * fills the dialog and starts a repeating one-second timer, and everything that closes the dialog
 * goes through hide(), which also ends the timer and the leave question. Leaving and sharing are
 * only requested by signal. The ready button is a separate object with two flags, changed by the
 * server's records and not by the tap itself.
 */
#include "game/online/PrivateRoomInfoDialogController.h"

#include "services/preferences/PreferenceManager.h"

namespace ludo {

PrivateRoomInfoDialogController::PrivateRoomInfoDialogController(QObject *parent) : QObject(parent) {}

// The timer's callback uses this object, so it is cancelled before the members go.
PrivateRoomInfoDialogController::~PrivateRoomInfoDialogController()
{
    stopCountdown();
}

QString PrivateRoomInfoDialogController::leaveQuestionText()
{
    return QStringLiteral("The room will be closed if you leave. Leave anyway?");
}

void PrivateRoomInfoDialogController::applyPrivateGameInfo(const PrivateGameDataModel &data)
{
    // A second record while a room is shown must not leave two timers counting down the same
    // number.
    stopCountdown();
    m_info = data;
    Q_EMIT infoChanged();
    // A negative time counts as 0, so the first tick already ends the wait.
    m_seconds = qMax(0, data.ActionTime);
    Q_EMIT countdownChanged();
    Q_EMIT clockTicked();
    // Once a second down to 0; the time is up one second after 0 is shown.
    m_timer = Scheduler::Instance()->every(1.0, 1.0, [this] {
        // With an ActionTime of 2, the ticks show 1 and then 0, and the third one lands here.
        if (m_seconds <= 0) {
            stopCountdown();
            Q_EMIT timeUp();
            // A slot of timeUp may already have hidden the dialog; then no leave request is sent
            // from here.
            if (m_visible) {
                hide();
                Q_EMIT leaveRequested();
            }
            return;
        }
        --m_seconds;
        Q_EMIT countdownChanged();
        Q_EMIT clockTicked();
    }, this);
    // The dialog is announced last, when its texts and countdown are already set.
    if (!m_visible) {
        m_visible = true;
        Q_EMIT visibleChanged();
    }
}

void PrivateRoomInfoDialogController::applyReadyButtons(const QList<ReadyDataModel> &)
{
    hide();
}

void PrivateRoomInfoDialogController::applyGameStart()
{
    hide();
}

void PrivateRoomInfoDialogController::hide()
{
    // Runs even when the dialog is already hidden, so neither a timer nor a question outlives it.
    stopCountdown();
    setQuestion(false);
    if (m_visible) {
        m_visible = false;
        Q_EMIT visibleChanged();
    }
}

void PrivateRoomInfoDialogController::tapBack()
{
    if (m_visible)
        setQuestion(true);
}

void PrivateRoomInfoDialogController::answerLeave(bool yes)
{
    // The question is cleared before the leave request goes out, so a double tap on yes asks only
    // once.
    if (!m_question)
        return;
    setQuestion(false);
    if (!yes)
        return;
    // Hiding first also cancels the countdown, which could otherwise ask to leave a second time.
    hide();
    Q_EMIT leaveRequested();
}

QString PrivateRoomInfoDialogController::shareSubject(const QString &brandName)
{
    return QStringLiteral("Let's Play ") + brandName;
}

QString PrivateRoomInfoDialogController::shareText(const QString &website, const PrivateGameDataModel &info)
{
    return QStringLiteral("I want to play Corvessa with you!Please install from\n") + website +
           QStringLiteral("\nStart game and go to Private Mode and enter Room code: ") + info.RoomCode +
           QStringLiteral("\nGame Mode: ") + info.GameMode + QStringLiteral("\nMax Player: ") + info.MaxPlayer;
}

QString PrivateRoomInfoDialogController::shareSubject() const
{
    return shareSubject(PreferenceManager::GetContactUsData().BrandName);
}

QString PrivateRoomInfoDialogController::shareText() const
{
    return shareText(PreferenceManager::GetContactUsData().Website, m_info);
}

void PrivateRoomInfoDialogController::share()
{
    if (!m_visible || m_info.RoomCode.isEmpty())
        return;
    Q_EMIT shareRequested(shareSubject(), shareText());
}

void PrivateRoomInfoDialogController::stopCountdown()
{
    // A handle of 0 means no timer is running, so repeated calls do no harm. The scheduler itself
    // may be gone when this runs from the destructor.
    if (m_timer && Scheduler::Instance())
        Scheduler::Instance()->cancel(m_timer);
    m_timer = 0;
}

void PrivateRoomInfoDialogController::setQuestion(bool shown)
{
    if (m_question == shown)
        return;
    m_question = shown;
    Q_EMIT leaveQuestionChanged();
}

ReadyButtonController::ReadyButtonController(QObject *parent) : QObject(parent) {}

QString ReadyButtonController::text() const
{
    return m_ready ? QStringLiteral("Cancel To Play") : QStringLiteral("Press To Play Game!");
}

void ReadyButtonController::applyReadyButtons(const QList<ReadyDataModel> &list)
{
    // A list without the local player's record leaves the button as it was.
    for (const ReadyDataModel &record : list) {
        if (record.UserId == m_localUserId)
            set(!record.IsReady, false);
    }
}

void ReadyButtonController::applyReadyStatus(const ReadyDataModel &data)
{
    // Only the ready flag follows this record; a hidden button stays hidden.
    if (data.UserId == m_localUserId)
        set(m_visible, data.IsReady);
}

void ReadyButtonController::hide()
{
    set(false, false);
}

void ReadyButtonController::tap()
{
    // Asks only; the flag changes when applyReadyStatus() brings the answer.
    if (m_visible)
        Q_EMIT readyRequested(!m_ready);
}

void ReadyButtonController::set(bool visible, bool ready)
{
    // One signal serves all the button's properties, so it is sent only when at least one flag
    // differs.
    if (m_visible == visible && m_ready == ready)
        return;
    m_visible = visible;
    m_ready = ready;
    Q_EMIT changed();
}

} // namespace ludo
