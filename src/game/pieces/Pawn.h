#pragma once

#include "records/Vocabulary.h"

#include <QObject>
#include <QPointF>
#include <QString>

#include <functional>

namespace ludo {

class Cell;

// One of the sixteen tokens. It carries its game state as the rules last left it (owner, path
// index, cell, finished, safe) and its presentation (where it stands on screen, its scale, ring,
// pulse, index label), and walks cell by cell on the scheduler.
class Pawn : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int pawnId READ ID CONSTANT)                               // pawn number within its seat, 0..3
    Q_PROPERTY(int seat READ seat CONSTANT)                               // seat (corner list entry) the pawn belongs to, 0..3
    Q_PROPERTY(QString userId READ UserId NOTIFY userIdChanged)          // owner's user identifier
    Q_PROPERTY(int position READ Position NOTIFY positionChanged)        // path index: -1 at home, 56 in the win box
    Q_PROPERTY(int cellId READ CellId NOTIFY cellIdChanged)              // id of the cell stood on, -1 at home
    Q_PROPERTY(bool isWin READ IsWin NOTIFY isWinChanged)                // reached the win box
    Q_PROPERTY(bool isSafe READ IsSafe NOTIFY isSafeChanged)             // at home or on a safe cell
    Q_PROPERTY(int sortIndexOnCell READ SortIndexOnCell NOTIFY sortChanged)   // order of arrival on its cell (1-based)
    Q_PROPERTY(int sortIndexOnBoard READ SortIndexOnBoard NOTIFY sortChanged) // its cell's sortIndex
    Q_PROPERTY(int drawOrder READ drawOrder NOTIFY drawOrderChanged)     // z among the pawns on the board (higher in front)
    Q_PROPERTY(double restScale READ Scale NOTIFY restScaleChanged)      // resting scale from the cell layout (1 or 1.5/n)
    Q_PROPERTY(double scale READ displayScale NOTIFY displayScaleChanged) // scale drawn now (pulse, hop, stack)
    Q_PROPERTY(QPointF worldPosition READ worldPosition NOTIFY worldPositionChanged) // centre drawn now, board world units
    Q_PROPERTY(bool ringVisible READ IsEnableRotation NOTIFY offerChanged) // selection ring shown (and spinning)
    Q_PROPERTY(bool interactable READ IsInteractable NOTIFY offerChanged)  // a tap is accepted
    Q_PROPERTY(bool isEnable READ IsEnable NOTIFY offerChanged)            // offered for selection
    Q_PROPERTY(bool isScaling READ IsScaling NOTIFY offerChanged)          // pulsing (offered and on the board)
    Q_PROPERTY(bool active READ IsActive NOTIFY activeChanged)             // shown (once put home)
    Q_PROPERTY(bool showIndex READ showIndex NOTIFY showIndexChanged)      // index label (shows `position`) visible
    Q_PROPERTY(ludo::PinColor color READ color NOTIFY colorChanged)        // sprite colour
    Q_PROPERTY(QString colorHex READ colorHex NOTIFY colorChanged)         // sprite colour as "#RRGGBB"
    Q_PROPERTY(bool moving READ isMoving NOTIFY movingChanged)             // walking (a step is under way)

public:
    using TapHandler = std::function<void(Pawn *)>;

    static constexpr double PulseScale = 1.08;
    static constexpr double PulseHalfPeriod = 0.3;
    static constexpr double HopScale = 1.5;
    static constexpr double LayoutTime = 0.1;

    Pawn(int seat, int id, QObject *parent = nullptr);

    int ID() const { return m_id; }
    int seat() const { return m_seat; }
    QString UserId() const { return m_userId; }
    int Position() const { return m_position; }
    int CellId() const { return m_cellId; }
    bool IsWin() const { return m_isWin; }
    bool IsSafe() const { return m_isSafe; }
    int SortIndexOnCell() const { return m_sortIndexOnCell; }
    int SortIndexOnBoard() const { return m_sortIndexOnBoard; }
    int drawOrder() const { return m_drawOrder; }
    double Scale() const { return m_restScale; }
    double displayScale() const { return m_displayScale; }
    QPointF worldPosition() const { return m_worldPosition; }
    bool IsEnableRotation() const { return m_ring; }
    bool IsInteractable() const { return m_interactable; }
    bool IsRaycastEnable() const { return m_raycast; }
    bool IsEnable() const { return m_isEnable; }
    bool IsScaling() const { return m_isScaling; }
    bool IsActive() const { return m_active; }
    bool showIndex() const { return m_showIndex; }
    PinColor color() const { return m_color; }
    QString colorHex() const;
    bool isMoving() const { return m_moving; }

    void SetUserId(const QString &userId);
    void SetPosition(int position);
    void SetCellId(int cellId);
    void SetIsWin(bool isWin);
    void SetIsSafe(bool isSafe);
    void SetSortIndexOnCell(int index);
    void SetSortIndexOnBoard(int index);
    void SetScale(double scale);
    void setDrawOrder(int order);
    void SetActivePositionText(bool visible);
    void SetPawnIocn(PinColor color);
    void SetAsActive(bool active);
    void SetIsInteractable(bool on);
    void SetIsRaycastEnable(bool on);
    void SetIsEnableRotation(bool on);
    // Pulse between 1 and 1.08 while true (never for a pawn at home); false returns to `Scale`.
    void SetIsScaling(bool on);
    void setAnimated(bool animated) { m_animated = animated; }
    bool animated() const { return m_animated; }

    // Visual scale and place, changed at once or in `seconds`.
    void SetDefaultScale(double value, double seconds);
    void setWorldPosition(QPointF position);
    void MoveTo(QPointF target, double seconds, std::function<void()> done = {});

    // Offers the pawn; a tap then calls onClick(this).
    void SetAsEnable(TapHandler onClick);
    // Withdraws the offer.
    void Reset();
    // Back home: shown, not offered, safe, no cell, scale 1 at once.
    void SetAsDefault(bool isJump = false);
    // The same home state, hidden: the pawn of a seat that is not set up (yet).
    void SetAsHidden();
    // One step onto a cell in seconds, hopping (1 -> 1.5 -> 1) when asked; on arrival CellId and
    // SortIndexOnBoard come from the cell, then onArrive runs.
    void Move(Cell *target, double seconds, bool isTweenJump, std::function<void()> onArrive);
    // A plain straight step, used when walking back; nothing but the place changes.
    void Move(Cell *target, double seconds, std::function<void()> onArrive);
    // Stops every running motion of the pawn (the game table stops a walk-back before a new move).
    void stopMotion();

    // A tap from the view: runs the stored handler while the pawn is offered.
    Q_INVOKABLE void tap();

Q_SIGNALS:
    void userIdChanged();
    void positionChanged();
    void cellIdChanged();
    void isWinChanged();
    void isSafeChanged();
    void sortChanged();
    void drawOrderChanged();
    void restScaleChanged();
    void displayScaleChanged();
    void worldPositionChanged();
    void offerChanged();
    void activeChanged();
    void showIndexChanged();
    void colorChanged();
    void movingChanged();

private:
    void setDisplayScale(double scale);
    void setMoving(bool moving);
    void stopPulse();
    void putHome();

    int m_seat;
    int m_id;
    QString m_userId;
    int m_position = -1;
    int m_cellId = -1;
    bool m_isWin = false;
    bool m_isSafe = true;
    int m_sortIndexOnCell = 0;
    int m_sortIndexOnBoard = 0;
    int m_drawOrder = 0;
    double m_restScale = 1;
    double m_displayScale = 1;
    QPointF m_worldPosition;
    bool m_ring = false;
    bool m_interactable = false;
    bool m_raycast = false;
    bool m_isEnable = false;
    bool m_isScaling = false;
    // A pawn belongs to a seat that may stay empty: it is shown once the table puts it home.
    bool m_active = false;
    bool m_showIndex = false;
    PinColor m_color = PinColor::red;
    bool m_moving = false;
    bool m_animated = true;
    TapHandler m_onClick;
    QObject *m_pulseKey = nullptr; // tween target of every scale effect, so they stop together
    QObject *m_stepKey = nullptr;  // tween target of the walk
};

} // namespace ludo
