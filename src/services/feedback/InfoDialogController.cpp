/*
 * Fills a dialog with a text, an icon and one button, and holds the caller's action until the
 * button is clicked or the dialog is hidden. Show stores all of it before handing showNow to the
 * opening animation.
 */
#include "services/feedback/InfoDialogController.h"

#include "services/animation/AnimationController.h"

namespace ludo {

InfoDialogController::InfoDialogController(std::function<void()> clickSound, QObject *parent)
    : FeedbackDialog(std::move(clickSound), parent)
{
}

void InfoDialogController::Show(const QString &DialogTital, const QString &Message, const QString &ButtonAction,
                                std::function<void()> OnClickActionButton, const QString &Icon, bool IsShowOkBtn)
{
    if (m_buttonVisible != IsShowOkBtn) {
        m_buttonVisible = IsShowOkBtn;
        Q_EMIT buttonVisibleChanged();
    }
    if (m_buttonText != ButtonAction) {
        m_buttonText = ButtonAction;
        Q_EMIT buttonTextChanged();
    }
    setTitle(DialogTital);
    setMessage(Message);
    if (m_icon != Icon) {
        m_icon = Icon;
        Q_EMIT iconChanged();
    }
    m_action = std::move(OnClickActionButton);
    AnimationController::OpenAnimate(panel(), AnimationController::Pop, [this] { showNow(); });
}

void InfoDialogController::Hide()
{
    m_action = nullptr;
    hideNow();
}

void InfoDialogController::clickAction()
{
    if (!isVisible())
        return;
    playClick();
    // Taken out first because Hide clears m_action, and run last so that an action which calls
    // Show keeps the new dialog and its new action.
    const std::function<void()> action = std::move(m_action);
    Hide();
    if (action)
        action();
}

} // namespace ludo
