/*
 * Gives the information screens their title, click sound and sliding panel. Opening and closing go
 * through AnimationController, and the panel's visibility is switched in the callbacks handed to
 * it. The panel is the source of truth for visibility: its signal is passed on as the dialog's
 * own.
 */
#include "info/InfoDialog.h"

#include "services/animation/AnimationController.h"
#include "services/animation/DialogPanel.h"
#include "services/feedback/ApplicationDialogManager.h"

#include <QPointer>

namespace ludo {

InfoDialog::InfoDialog(InfoServices services, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_panel(new DialogPanel(true, this))
{
    connect(m_panel, &DialogPanel::visibleChanged, this, &InfoDialog::visibleChanged);
}

QObject *InfoDialog::panelObject() const { return m_panel; }

bool InfoDialog::isVisible() const { return m_panel->isVisible(); }

void InfoDialog::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    Q_EMIT titleChanged();
}

void InfoDialog::playClick() const
{
    if (m_services.clickSound)
        m_services.clickSound();
}

void InfoDialog::openPanel()
{
    // The callback holds a QPointer because the panel, a child of this dialog, may be deleted
    // before it runs.
    QPointer<DialogPanel> panel(m_panel);
    AnimationController::OpenAnimate(m_panel, AnimationController::LeftSlide, [panel] {
        if (!panel)
            return;
        panel->bringToFront();
        panel->setVisible(true);
    });
}

void InfoDialog::closePanel()
{
    // Called before the animation is requested and whether or not the panel is visible, so an
    // override must cope with having nothing to stop.
    closing();
    QPointer<DialogPanel> panel(m_panel);
    AnimationController::CloseAnimate(m_panel, AnimationController::LeftSlide, [panel] {
        if (panel)
            panel->setVisible(false);
    });
}

void InfoDialog::HideDialog()
{
    // A hidden dialog makes no click sound and leaves the data loader alone.
    if (!isVisible())
        return;
    playClick();
    closePanel();
    if (auto *dialogs = ApplicationDialogManager::Instance())
        dialogs->HideDataLoader();
}

} // namespace ludo
