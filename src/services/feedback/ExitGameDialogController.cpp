/*
 * Drives the exit question through open, closing and hidden. Confirming calls the quit hook
 * straight away, while cancelling sets the closing flag, plays the close animation and hides the
 * panel only when that reports its end.
 */
#include "services/feedback/ExitGameDialogController.h"

#include "services/animation/AnimationController.h"

#include <QPointer>

namespace ludo {

ExitGameDialogController::ExitGameDialogController(std::function<void()> clickSound, std::function<void()> quit,
                                                   QObject *parent)
    : FeedbackDialog(std::move(clickSound), parent), m_quit(std::move(quit))
{
    setTitle(QStringLiteral("Exit Game"));
    setMessage(QStringLiteral("Are you sure you want to exit the game?"));
}

QString ExitGameDialogController::confirmText() const { return QStringLiteral("Exit"); }

QString ExitGameDialogController::cancelText() const { return QStringLiteral("Stay"); }

void ExitGameDialogController::Open()
{
    // The panel is still visible while it closes, so visibility alone would turn a reopening away.
    if (isVisible() && !m_closing)
        return;
    // Clearing the flag lets clickCancel work again, as it ignores clicks while closing.
    setClosing(false);
    AnimationController::OpenAnimate(panel(), AnimationController::Pop, [this] { showNow(); });
}

void ExitGameDialogController::Hide()
{
    setClosing(false);
    hideNow();
}

void ExitGameDialogController::clickConfirm()
{
    if (!isVisible())
        return;
    playClick();
    if (m_quit)
        m_quit();
}

void ExitGameDialogController::clickCancel()
{
    if (!isVisible() || m_closing)
        return;
    playClick();
    setClosing(true);
    // The animation may outlast the dialog; the guarded pointer turns null then and the callback
    // does nothing.
    QPointer<ExitGameDialogController> guard(this);
    AnimationController::CloseAnimate(panel(), AnimationController::Pop, [guard] {
        if (guard)
            guard->Hide();
    });
}

void ExitGameDialogController::setClosing(bool closing)
{
    if (m_closing == closing)
        return;
    m_closing = closing;
    Q_EMIT closingChanged();
}

} // namespace ludo
