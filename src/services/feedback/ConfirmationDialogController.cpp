/*
 * Asks a question and runs at most one of two stored actions for each time it is shown. Show fills
 * in texts and actions before the panel appears; either button goes through finish, which takes
 * its action out, hides the dialog and then runs it.
 */
#include "services/feedback/ConfirmationDialogController.h"

#include "services/animation/AnimationController.h"

namespace ludo {

ConfirmationDialogController::ConfirmationDialogController(std::function<void()> clickSound, QObject *parent)
    : FeedbackDialog(std::move(clickSound), parent)
{
}

void ConfirmationDialogController::Show(const QString &DialogTitle, const QString &Message,
                                        const QString &BtnConfirmName, const QString &BtnCancelName,
                                        std::function<void()> OnConfirmClick, std::function<void()> OnCancelClick)
{
    setTitle(DialogTitle);
    setMessage(Message);
    if (m_confirmText != BtnConfirmName || m_cancelText != BtnCancelName) {
        m_confirmText = BtnConfirmName;
        m_cancelText = BtnCancelName;
        Q_EMIT buttonTextsChanged();
    }
    m_onConfirm = std::move(OnConfirmClick);
    m_onCancel = std::move(OnCancelClick);
    showNow();
    AnimationController::PopDialog(panel());
}

void ConfirmationDialogController::Hide()
{
    // Dropping both actions also releases what they captured, and neither can run for a later
    // question.
    m_onConfirm = nullptr;
    m_onCancel = nullptr;
    hideNow();
}

void ConfirmationDialogController::finish(std::function<void()> ConfirmationDialogController::*which)
{
    if (!isVisible())
        return;
    playClick();
    // The action is moved to a local because Hide clears both members. It runs last so that it may
    // call Show for a follow-up question without having the new actions wiped by this Hide.
    const std::function<void()> action = std::move(this->*which);
    Hide();
    if (action)
        action();
}

void ConfirmationDialogController::clickConfirm() { finish(&ConfirmationDialogController::m_onConfirm); }

void ConfirmationDialogController::clickCancel() { finish(&ConfirmationDialogController::m_onCancel); }

void ConfirmationDialogController::clickClose()
{
    if (!isVisible())
        return;
    playClick();
    Hide();
}

} // namespace ludo
