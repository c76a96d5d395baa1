/*
 * Keeps the latest tournament figures and announces every update through the one signal changed().
 * The apply methods store the numbers, with negative moves and scores raised to 0, and the text
 * getters build their strings on each read.
 */
#include "game/online/TournamentPanelController.h"

#include "services/localization/LocalizationManager.h"

#include "services/text/Extensions.h"

#include <algorithm>

namespace ludo {

TournamentPanelController::TournamentPanelController(QObject *parent) : QObject(parent)
{
    // No translated text is stored, so a signal is enough to make the readers fetch it in the new
    // language.
    LocalizationManager::OnLanguageChanged(this, [this] { Q_EMIT changed(); });
}

QString TournamentPanelController::prizeText() const
{
    // Before applyTable() has set a prize, the text is empty instead of a label without a number.
    return m_prize.isEmpty() ? QString() : LocalizationManager::Text(QStringLiteral("table.prize_rs")).arg(m_prize);
}

QString TournamentPanelController::highScoreHolderText() const
{
    return LocalizationManager::Text(QStringLiteral("table.tournament.high_score_by")).arg(Extensions::ToShortner(m_leader.Name, NameLength));
}

void TournamentPanelController::applyTable(const TableInfoModel &table)
{
    m_visible = table.gameMode == GameMode::TOURNAMENT;
    m_prize = QString::number(table.WinAmount, 'g', 15);
    Q_EMIT changed();
}

void TournamentPanelController::applyMoveLeft(const MoveLeftDataModel &moves)
{
    m_moveLeft = std::max(0, moves.MoveLeft);
    Q_EMIT changed();
}

void TournamentPanelController::applyPoints(const QList<PlayerPointsDataModel> &points)
{
    for (const PlayerPointsDataModel &entry : points) {
        // An unset local id must not match an entry whose id is empty as well.
        if (entry.UserId == m_localUserId && !m_localUserId.isEmpty()) {
            m_score = std::max(0, entry.Points);
            Q_EMIT changed();
        }
    }
}

void TournamentPanelController::applyHighScore(const TournyTopPlayerInfo &leader)
{
    m_leader = leader;
    m_leader.Score = std::max(0, leader.Score);
    Q_EMIT changed();
}

} // namespace ludo
