/*
 * Holds the result of a tournament game while its dialog is open and turns the first tap into one
 * request. InitDialog() fills and shows it, and a new result accepts a tap again.
 */
#include "game/online/TournyWinDialogController.h"

#include "services/localization/LocalizationManager.h"

#include <algorithm>
#include <utility>

namespace ludo {

TournyWinDialogController::TournyWinDialogController(QObject *parent) : QObject(parent)
{
    LocalizationManager::OnLanguageChanged(this, [this] { Q_EMIT changed(); });
}

QString TournyWinDialogController::entryLeftText() const
{
    return LocalizationManager::Text(QStringLiteral("table.tournament.entry_left")).arg(std::max(0, m_data.EntryLeft));
}

void TournyWinDialogController::InitDialog(const TournyGameEndData &data)
{
    // Read before m_visible is set, so a repeat on an open dialog updates the figures without
    // opened().
    const bool fresh = !m_visible;
    m_data = data;
    m_data.EntryLeft = std::max(0, data.EntryLeft);
    m_visible = true;
    m_answered = false;
    Q_EMIT changed();
    if (fresh)
        Q_EMIT opened();
}

void TournyWinDialogController::hide()
{
    if (!m_visible)
        return;
    m_visible = false;
    Q_EMIT changed();
}

void TournyWinDialogController::tapPlayAgain()
{
    // canPlayAgain() is tested first, so a refused tap does not set m_answered and the way to the
    // lobby still works.
    if (!canPlayAgain() || std::exchange(m_answered, true))
        return;
    hide();
    Q_EMIT playAgainRequested();
}

void TournyWinDialogController::tapBackToLobby()
{
    if (!m_visible || std::exchange(m_answered, true))
        return;
    hide();
    Q_EMIT backToLobbyRequested();
}

} // namespace ludo
