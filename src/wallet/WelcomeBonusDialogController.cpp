/*
 * Shows the bonus amount with a claim button and runs the caller's action at most once per
 * opening. InitDialog() stores the action and slides the panel in; CloseClicked() drops the
 * action, while ClaimClicked() takes it out, starts the closing and then runs it. An empty
 * m_onClaimed therefore means that there is nothing left to claim.
 */
#include "wallet/WelcomeBonusDialogController.h"

#include "services/animation/AnimationController.h"
#include "services/animation/DialogPanel.h"
#include "services/feedback/ApplicationDialogManager.h"
#include "services/preferences/PreferenceManager.h"

#include <QPointer>

#include <utility>

namespace ludo {

WelcomeBonusDialogController::WelcomeBonusDialogController(Services services, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_panel(new DialogPanel(true, this))
{
    connect(m_panel, &DialogPanel::visibleChanged, this, &WelcomeBonusDialogController::visibleChanged);
}

bool WelcomeBonusDialogController::isVisible() const { return m_panel->isVisible(); }

QObject *WelcomeBonusDialogController::panelObject() const { return m_panel; }

// Fifteen significant digits hide binary rounding: 0.1 + 0.2 is written as 0.3. From 1e15 upwards
// the 'g' format changes to exponent form.
QString WelcomeBonusDialogController::amountText(double amount)
{
    // QString::number is the C locale's form whatever the process locale is: 10, 10.5, 1000.
    return QStringLiteral("Rs. ") + QString::number(amount, 'g', 15) + QStringLiteral("/-");
}

void WelcomeBonusDialogController::InitDialog(std::function<void()> OnResClaimed)
{
    m_onClaimed = std::move(OnResClaimed);
    const double amount = m_services.bonusAmount ? m_services.bonusAmount() : PreferenceManager::GetContactUsData().BonusAmt;
    const QString text = amountText(amount);
    if (text != m_amountText) {
        m_amountText = text;
        Q_EMIT amountTextChanged();
    }
    // The panel may be destroyed before the animation calls back; the QPointer then reads null.
    QPointer<DialogPanel> panel(m_panel);
    AnimationController::OpenAnimate(m_panel, AnimationController::LeftSlide, [panel] {
        if (!panel)
            return;
        panel->bringToFront();
        panel->setVisible(true);
    });
}

void WelcomeBonusDialogController::HideDialog()
{
    QPointer<DialogPanel> panel(m_panel);
    AnimationController::CloseAnimate(m_panel, AnimationController::LeftSlide, [panel] {
        if (panel)
            panel->setVisible(false);
    });
    // Done at once, without waiting for the slide to end.
    if (auto *dialogs = ApplicationDialogManager::Instance())
        dialogs->HideDataLoader();
}

void WelcomeBonusDialogController::click() const
{
    if (m_services.clickSound)
        m_services.clickSound();
}

void WelcomeBonusDialogController::CloseClicked()
{
    if (!isVisible())
        return;
    click();
    m_onClaimed = {};
    HideDialog();
}

void WelcomeBonusDialogController::ClaimClicked()
{
    // An opening with an empty action leaves the claim button without effect, and the dialog stays
    // up.
    if (!isVisible() || !m_onClaimed)
        return;
    click();
    // The closing starts first (it hides the data loader), so that a loader the action raises,
    // such as the claim's own, stays up; a second tap while the dialog slides out runs nothing.
    std::function<void()> action = std::exchange(m_onClaimed, {});
    HideDialog();
    // Runs last, with m_onClaimed already empty, so an action that calls InitDialog() again keeps
    // the new action it stores.
    action();
}

} // namespace ludo
