#include "game/online/TournamentPanelController.h"

#include "services/text/Extensions.h"

#include <algorithm>

namespace ludo {

TournamentPanelController::TournamentPanelController(QObject *parent) : QObject(parent) {}

QString TournamentPanelController::highScoreHolderText() const
{
    return QStringLiteral("New High Score by ") + Extensions::ToShortner(m_leader.Name, NameLength);
}

void TournamentPanelController::applyTable(const TableInfoModel &table)
{
    m_visible = table.gameMode == GameMode::TOURNAMENT;
    m_prize = QStringLiteral("Rs. ") + QString::number(table.WinAmount, 'g', 15);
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
