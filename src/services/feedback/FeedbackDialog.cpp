/*
 * Keeps the texts and the panel for the dialogs built on it. Visibility is stored only in the
 * panel, whose signal is passed on as the dialog's own, so showNow and hideNow need not emit
 * anything themselves.
 */
#include "services/feedback/FeedbackDialog.h"

#include "platform/Tween.h"
#include "services/animation/DialogPanel.h"

namespace ludo {

FeedbackDialog::FeedbackDialog(std::function<void()> clickSound, QObject *parent)
    : QObject(parent), m_clickSound(std::move(clickSound)), m_panel(new DialogPanel(true, this))
{
    connect(m_panel, &DialogPanel::visibleChanged, this, &FeedbackDialog::visibleChanged);
}

QObject *FeedbackDialog::panelObject() const { return m_panel; }

bool FeedbackDialog::isVisible() const { return m_panel->isVisible(); }

void FeedbackDialog::playClick() const
{
    if (m_clickSound)
        m_clickSound();
}

void FeedbackDialog::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    Q_EMIT titleChanged();
}

void FeedbackDialog::setMessage(const QString &message)
{
    if (m_message == message)
        return;
    m_message = message;
    Q_EMIT messageChanged();
}

void FeedbackDialog::showNow()
{
    m_panel->bringToFront();
    m_panel->setVisible(true);
}

void FeedbackDialog::hideNow()
{
    // Tweens are stopped first so that none goes on changing the panel once it is hidden.
    Tween::killTweensOf(m_panel);
    m_panel->setVisible(false);
}

} // namespace ludo
