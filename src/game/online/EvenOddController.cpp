/*
 * Runs the local player's even/odd panel: its visibility, the purchase question and the two
 * toggles. applyTable decides whether the table offers the power-up, and applyPlayer then shows
 * the panel, so the table must be applied first. A purchase goes from tapBuy through
 * confirmPurchase to purchaseRequested, and the count changes only when an answer reaches
 * applyEvenOdd. setStatus unlocks the toggles while chances are left, and lockToggles locks them
 * again.
 */
#include "game/online/EvenOddController.h"

#include "services/localization/LocalizationManager.h"

namespace ludo {

EvenOddController::EvenOddController(QObject *parent) : QObject(parent)
{
    // countText and confirmText are translated on each read, so their notify signals are sent
    // again to make bound views fetch the new language.
    LocalizationManager::OnLanguageChanged(this, [this] {
        Q_EMIT countChanged();
        Q_EMIT tableChanged();
    });
}

QString EvenOddController::countText() const { return LocalizationManager::Text(QStringLiteral("table.even_odd.left")).arg(m_count); }

QString EvenOddController::confirmText() const
{
    return LocalizationManager::Text(QStringLiteral("table.even_odd.cost"))
        .arg(m_cost)
        .arg(m_chances);
}

void EvenOddController::applyTable(const TableInfoModel &table)
{
    m_tableAllows = table.IsEvenOddEnable && (table.gameType == GameType::ONLINE || table.gameType == GameType::PRIVATE)
        && table.gameMode != GameMode::TURBO && table.gameMode != GameMode::TOURNAMENT;
    m_cost = table.EvenOddCost;
    m_chances = table.EvenOddCount;
    Q_EMIT tableChanged();
    // A table that allows even/odd does not show the panel yet; that waits for an active local
    // player in applyPlayer.
    if (!m_tableAllows)
        hide();
}

void EvenOddController::applyPlayer(const LPlayerData &player)
{
    if (player.UserId != m_localUserId || player.state != PlayerState::ACTIVE)
        return;
    m_canBuy = player.IsCanBuyEO;
    if (m_tableAllows && !m_visible) {
        m_visible = true;
        Q_EMIT visibleChanged();
    }
    setStatus(player.EOCount);
    Q_EMIT stateChanged();
}

void EvenOddController::applyEvenOdd(const EvenOddDataModel &data, bool purchase)
{
    if (data.UserId != m_localUserId)
        return;
    // Only a purchase answer updates the balance and the right to buy; a plain count update leaves
    // both as they were.
    if (purchase) {
        m_canBuy = data.IsCanBuyEO;
        m_coins = data.Coins;
        Q_EMIT toastRequested(QStringLiteral("Successfully subscribed!"));
    }
    setStatus(data.EOCount);
    Q_EMIT stateChanged();
}

void EvenOddController::lockToggles()
{
    if (m_count <= 0)
        return;
    setInteractable(false);
    // Goes through setToggles, not setEven or setOdd, so no evenOddChosen is emitted.
    setToggles(false, false);
}

void EvenOddController::hide()
{
    m_confirm = false;
    Q_EMIT confirmChanged();
    if (m_visible) {
        m_visible = false;
        Q_EMIT visibleChanged();
        // buyEnabled depends on m_visible but is notified by stateChanged.
        Q_EMIT stateChanged();
    }
}

void EvenOddController::tapBuy()
{
    if (!m_visible || m_count != 0)
        return;
    if (!m_canBuy) {
        Q_EMIT toastRequested(QStringLiteral("Out of Even-Odd Powerups!"));
        return;
    }
    // A balance equal to the price is enough: 100 coins buy at a cost of 100.
    if (m_coins < m_cost) {
        Q_EMIT toastRequested(QStringLiteral("Insufficient coin to subscribe Even-Odd powerups!"));
        return;
    }
    m_confirm = true;
    Q_EMIT confirmChanged();
}

void EvenOddController::confirmPurchase()
{
    // The question is cleared before the request goes out, so a second tap on confirm sends
    // nothing.
    if (!m_confirm)
        return;
    m_confirm = false;
    Q_EMIT confirmChanged();
    // The server charges its own price and answers with the new count and balance.
    Q_EMIT purchaseRequested();
}

void EvenOddController::cancelPurchase()
{
    if (!m_confirm)
        return;
    m_confirm = false;
    Q_EMIT confirmChanged();
}

void EvenOddController::setEven(bool on)
{
    if (!m_interactable || m_even == on)
        return;
    // With odd on, switching even on clears odd and sends EVEN; switching even off again leaves
    // neither on and sends ALL.
    setToggles(on, on ? false : m_odd);
    Q_EMIT evenOddChosen(m_even ? NumberChoice::EVEN : m_odd ? NumberChoice::ODD : NumberChoice::ALL);
}

void EvenOddController::setOdd(bool on)
{
    if (!m_interactable || m_odd == on)
        return;
    setToggles(on ? false : m_even, on);
    Q_EMIT evenOddChosen(m_even ? NumberChoice::EVEN : m_odd ? NumberChoice::ODD : NumberChoice::ALL);
}

// buyEnabled also depends on the count, but its stateChanged is left to the two callers, which
// emit it right after.
void EvenOddController::setStatus(int count)
{
    if (m_count != count) {
        m_count = count;
        Q_EMIT countChanged();
    }
    // With no chance left the toggles keep the state they had.
    if (m_count > 0)
        setInteractable(true);
}

void EvenOddController::setInteractable(bool on)
{
    if (m_interactable == on)
        return;
    m_interactable = on;
    Q_EMIT stateChanged();
}

void EvenOddController::setToggles(bool even, bool odd)
{
    if (m_even == even && m_odd == odd)
        return;
    m_even = even;
    m_odd = odd;
    Q_EMIT stateChanged();
}

} // namespace ludo
