/*
 * Gives the table set-up dialogs one panel to open and close, and a way to reach sounds, toasts,
 * loaders and texts. An opening sets m_open at once and leaves showing the panel to the
 * animation's callback; a closing clears it at once and hides the panel the same way, so isOpen()
 * and isVisible() can differ meanwhile. Toasts and loaders go to the injected service, else to the
 * global instance, and are dropped where neither exists.
 */
#include "tables/TableDialog.h"

#include "services/animation/AnimationController.h"
#include "services/animation/DialogPanel.h"
#include "services/core/ApplicationManager.h"
#include "services/feedback/ApplicationDialogManager.h"
#include "services/localization/LocalizationManager.h"

#include <QPointer>

namespace ludo {

TableDialog::TableDialog(TableServices services, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_panel(new DialogPanel(true, this))
{
    connect(m_panel, &DialogPanel::visibleChanged, this, &TableDialog::visibleChanged);
}

QObject *TableDialog::panelObject() const { return m_panel; }

bool TableDialog::isVisible() const { return m_panel->isVisible(); }

QString TableDialog::text(const QString &key, const QString &english)
{
    const LocalizationManager *manager = LocalizationManager::Instance();
    if (!manager)
        return english;
    const QString found = manager->text(key);
    return found == LocalizationManager::Undefined ? english : found;
}

void TableDialog::openPanel()
{
    m_open = true;
    // The callback may run after the dialog and its child panel are gone; the QPointer then reads
    // null and nothing is touched.
    QPointer<DialogPanel> panel(m_panel);
    AnimationController::OpenAnimate(m_panel, AnimationController::Pop, [panel] {
        if (!panel)
            return;
        panel->bringToFront();
        panel->setVisible(true);
    });
}

void TableDialog::closePanel()
{
    m_open = false;
    // Runs after m_open is cleared and before the animation starts, so an override already sees
    // isOpen() as false.
    closing();
    QPointer<DialogPanel> panel(m_panel);
    AnimationController::CloseAnimate(m_panel, AnimationController::Pop, [panel] {
        if (panel)
            panel->setVisible(false);
    });
}

void TableDialog::HideDialog()
{
    // Either condition is enough: a panel whose opening callback has not run yet is open but not
    // visible.
    if (m_open || isVisible())
        closePanel();
}

void TableDialog::playClick() const
{
    if (m_services.clickSound)
        m_services.clickSound();
}

void TableDialog::toast(const QString &message) const
{
    ApplicationManager *application = m_services.application ? m_services.application : ApplicationManager::Instance();
    if (application)
        application->ShowToast(message, true);
}

void TableDialog::showLoader(const QString &message) const
{
    ApplicationDialogManager *dialogs = m_services.dialogs ? m_services.dialogs : ApplicationDialogManager::Instance();
    if (dialogs)
        dialogs->ShowLoader(message);
}

void TableDialog::hideDataLoader() const
{
    ApplicationDialogManager *dialogs = m_services.dialogs ? m_services.dialogs : ApplicationDialogManager::Instance();
    if (dialogs)
        dialogs->HideDataLoader();
}

} // namespace ludo
