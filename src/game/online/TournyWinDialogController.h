#pragma once

#include "records/EventRecords.h"

#include <QObject>
#include <QString>

namespace ludo {

// The end of a tournament game: the player's score, the tournament's best and the entries left,
// with "Play Again" while entries are left and the way back to the lobby. The figures are the
// server's (TOURNY_GAME_END); the dialog only shows them and reports the taps.
class TournyWinDialogController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool visible READ isVisible NOTIFY changed)
    Q_PROPERTY(int yourScore READ yourScore NOTIFY changed)
    Q_PROPERTY(int topScore READ topScore NOTIFY changed)
    Q_PROPERTY(int entryLeft READ entryLeft NOTIFY changed)
    Q_PROPERTY(QString entryLeftText READ entryLeftText NOTIFY changed)
    Q_PROPERTY(bool canPlayAgain READ canPlayAgain NOTIFY changed)
    Q_PROPERTY(bool isTopScore READ isTopScore NOTIFY changed)

public:
    explicit TournyWinDialogController(QObject *parent = nullptr);

    bool isVisible() const { return m_visible; }
    int yourScore() const { return m_data.YourScore; }
    int topScore() const { return m_data.TopScore; }
    int entryLeft() const { return m_data.EntryLeft; }
    QString entryLeftText() const;
    bool canPlayAgain() const { return m_visible && m_data.EntryLeft > 0; }
    // The player's score is the tournament's best.
    bool isTopScore() const { return m_data.YourScore > 0 && m_data.YourScore >= m_data.TopScore; }

    // TOURNY_GAME_END: shows the result (again on a resync, without a second sound).
    void InitDialog(const TournyGameEndData &data);
    void hide();

    // Taps: each hides the dialog and asks once.
    Q_INVOKABLE void tapPlayAgain();
    Q_INVOKABLE void tapBackToLobby();

Q_SIGNALS:
    void changed();
    void opened(); // shown afresh: the win sound
    void playAgainRequested();
    void backToLobbyRequested();

private:
    bool m_visible = false;
    bool m_answered = false;
    TournyGameEndData m_data;
};

} // namespace ludo
