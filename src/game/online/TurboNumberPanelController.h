#pragma once

#include "records/EventRecords.h"

#include <QList>
#include <QObject>
#include <QString>

namespace ludo {

// One number of the local player's turbo list as the panel shows it.
class TurboNumber : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int index READ index CONSTANT)                     // place in the list, 0..19
    Q_PROPERTY(int number READ number NOTIFY changed)             // 1..6, 0 before the list arrives
    Q_PROPERTY(bool active READ active NOTIFY changed)            // still to be played
    Q_PROPERTY(bool skip READ skip NOTIFY changed)                // lost to a missed or impossible turn
    Q_PROPERTY(bool current READ current NOTIFY changed)          // the number of this turn (it blinks)

public:
    TurboNumber(int index, QObject *parent) : QObject(parent), m_index(index) {}

    int index() const { return m_index; }
    int number() const { return m_number; }
    bool active() const { return m_active; }
    bool skip() const { return m_skip; }
    bool current() const { return m_current; }

    void set(int number, bool active, bool skip);
    void setCurrent(bool current);

Q_SIGNALS:
    void changed();

private:
    int m_index;
    int m_number = 0;
    bool m_active = false;
    bool m_skip = false;
    bool m_current = false;
};

// The turbo number panel: the 20 numbers the local player will move by, in order, the one of the
// current turn blinking, and the moves left. Only the local player's own list is shown (the lists
// are private); other players' turbo turns only stop the blinking.
class TurboNumberPanelController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool visible READ isVisible NOTIFY visibleChanged)          // a turbo table: the panel is shown
    Q_PROPERTY(QList<QObject *> numbers READ numbers CONSTANT)             // 20 TurboNumbers by index
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentChanged)  // blinking entry, -1 none
    Q_PROPERTY(int moveLeft READ moveLeft NOTIFY moveLeftChanged)          // moves left
    Q_PROPERTY(QString moveLeftText READ moveLeftText NOTIFY moveLeftChanged) // "{0}"

public:
    static constexpr int Count = 20;

    explicit TurboNumberPanelController(QObject *parent = nullptr);

    void setLocalUserId(const QString &userId) { m_localUserId = userId; }
    void setVisible(bool visible);

    bool isVisible() const { return m_visible; }
    QList<QObject *> numbers() const;
    TurboNumber *numberAt(int index) const;
    int currentIndex() const { return m_current; }
    int moveLeft() const { return m_moveLeft; }
    QString moveLeftText() const { return QString::number(m_moveLeft); }

    // SET_NUMBER_LIST: the local player's list (another player's is ignored). Entries outside
    // 0..19 are ignored; an entry the list leaves out is kept as it was.
    void applyNumberList(const DiceNumbersDataModel &data);
    // SET_PLAYER_TURN_TURBO: the local player's entry at Index blinks; an extra turn (Index below 0)
    // or another player's turn blinks none.
    void applyTurboTurn(const TurboTurnDataModel &data);
    // SET_TOTAL_GAME_MOVE.
    void applyMoveLeft(const MoveLeftDataModel &data);
    // SET_TURBO_SKIPED_NUMBER: these entries are lost.
    void applySkippedNumbers(const QList<int> &indices);
    // After the local player's move: the blinking entry is spent.
    void markCurrentSpent();

Q_SIGNALS:
    void visibleChanged();
    void currentChanged();
    void moveLeftChanged();
    // An extra turn (Index below 0) for the seat at pos: the seat plays its extra-roll effect.
    void extraTurn(int pos);

private:
    void setCurrent(int index);

    QString m_localUserId;
    bool m_visible = false;
    QList<TurboNumber *> m_numbers;
    int m_current = -1;
    int m_moveLeft = 0;
};

} // namespace ludo
