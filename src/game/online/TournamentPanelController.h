#pragma once

#include "records/EventRecords.h"
#include "records/TableInfoModel.h"

#include <QObject>
#include <QString>

namespace ludo {

// The score feed of a tournament table above the board: the prize pool, the rolls left of the
// game's budget, the player's score and the tournament's best score with who holds it. Shown on tournament tables
// only; every figure is the server's.
class TournamentPanelController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool visible READ isVisible NOTIFY changed)
    Q_PROPERTY(QString prizeText READ prizeText NOTIFY changed)       // "Rs. {0}"
    Q_PROPERTY(int moveLeft READ moveLeft NOTIFY changed)
    Q_PROPERTY(int yourScore READ yourScore NOTIFY changed)
    Q_PROPERTY(int highScore READ highScore NOTIFY changed)
    Q_PROPERTY(QString highScoreHolderText READ highScoreHolderText NOTIFY changed) // "New High Score by {0}"

public:
    static constexpr int NameLength = 10;

    explicit TournamentPanelController(QObject *parent = nullptr);

    void setLocalUserId(const QString &userId) { m_localUserId = userId; }

    bool isVisible() const { return m_visible; }
    QString prizeText() const; // "Rs. 500" in the current language
    int moveLeft() const { return m_moveLeft; }
    int yourScore() const { return m_score; }
    int highScore() const { return m_leader.Score; }
    QString highScoreHolderText() const;

    // The table's record: shown on TOURNAMENT tables, with WinAmount as the prize pool.
    void applyTable(const TableInfoModel &table);
    // SET_TOTAL_GAME_MOVE.
    void applyMoveLeft(const MoveLeftDataModel &moves);
    // SET_PLAYER_POINTS: the local player's entry.
    void applyPoints(const QList<PlayerPointsDataModel> &points);
    // SET_TOURNY_HIGH_SCORE_DATA.
    void applyHighScore(const TournyTopPlayerInfo &leader);

Q_SIGNALS:
    void changed();

private:
    bool m_visible = false;
    QString m_prize; // the prize pool's number
    int m_moveLeft = 0;
    int m_score = 0;
    QString m_localUserId;
    TournyTopPlayerInfo m_leader;
};

} // namespace ludo
