#pragma once

#include "records/Vocabulary.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>

namespace ludo {

namespace rules {
struct CellData;
}
class Pawn;

// One square of the board. A square crossed by several paths is one Cell, so pawns of different
// corners meet on it. Cells, corners and pawns keep their places on the screen whatever the local
// colour: only the board picture turns (LGameController::boardAngle), so that the local colour's
// painted corner lies under corner 0. `position` is in board world units (centre 0, x right, y up,
// one square 0.5 wide, the board spans -3.75..3.75); `gridPosition` is the same centre in grid
// units (column, row from the top-left, 0..15).
class Cell : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int cellId READ Id CONSTANT)                        // unique cell identifier (pawns record it as CellId)
    Q_PROPERTY(int homeId READ HomeId CONSTANT)                    // corner/arm the square is drawn with
    Q_PROPERTY(int sortIndex READ SortIndex CONSTANT)              // drawing key of pawns standing here
    Q_PROPERTY(ludo::CellType type READ Type CONSTANT)             // None, Door, Star, Arrow or WinBox
    Q_PROPERTY(ludo::Arrow arrow READ arrow CONSTANT)              // direction marker drawn on the cell
    Q_PROPERTY(bool isColored READ IsColored CONSTANT)             // drawn in its corner's colour
    Q_PROPERTY(bool isSafe READ IsSafe CONSTANT)                   // no capture happens here
    Q_PROPERTY(bool isVertical READ IsVertical CONSTANT)           // stacked pawns spread along y
    Q_PROPERTY(bool isSecondAdjusted READ IsSecondAdjusted CONSTANT) // vertical spread measured from 0
    Q_PROPERTY(QPointF gridPosition READ gridPosition CONSTANT)    // centre in grid units
    Q_PROPERTY(QPointF position READ position NOTIFY positionChanged) // centre in board world units
    Q_PROPERTY(int pawnCount READ PawnCount NOTIFY pawnListChanged) // pawns standing on the cell
    Q_PROPERTY(bool trailVisible READ trailVisible NOTIFY trailChanged) // the trail dot is shown
    Q_PROPERTY(QString trailColor READ trailColor NOTIFY trailChanged)  // trail dot colour "#RRGGBB" (mover's colour)
    Q_PROPERTY(bool effectPlaying READ effectPlaying NOTIFY effectChanged) // win-box particle effect runs

public:
    explicit Cell(const rules::CellData &data, QObject *parent = nullptr);

    int Id() const { return m_id; }
    int HomeId() const { return m_homeId; }
    int SortIndex() const { return m_sortIndex; }
    CellType Type() const { return m_type; }
    Arrow arrow() const { return m_arrow; }
    bool IsColored() const { return m_isColored; }
    bool IsSafe() const { return m_isSafe; }
    bool IsVertical() const { return m_isVertical; }
    bool IsSecondAdjusted() const { return m_isSecondAdjusted; }
    QPointF gridPosition() const { return m_grid; }
    QPointF position() const { return m_position; }
    bool trailVisible() const { return m_trailVisible; }
    QString trailColor() const { return m_trailColor; }
    bool effectPlaying() const { return m_effectPlaying; }

    // World position (the game table places the cells once).
    void setPosition(QPointF position);
    void setAnimated(bool animated) { m_animated = animated; }

    const QList<Pawn *> &PawnList() const { return m_pawns; }
    int PawnCount() const { return int(m_pawns.size()); }
    // Lists the pawn once (an entry with the same owner and id is replaced) and lays the stack out.
    void AddPinToTile(Pawn *pawn);
    // Unlists the pawn (when given) and lays out what is left.
    void RemovePinToTile(Pawn *pawn);
    // Unlists without a new layout.
    void RemovePin(Pawn *pawn);
    void Reset();
    // Spreads the pawns on the cell: one in the centre at scale 1, n along the cell's axis at 1.5/n.
    void SetPinPositions();
    // Shows the trail dot in the given colour (a pawn passed over the cell).
    void Blink(PinColor color);
    void HideTrail();
    void PlayEffect();

Q_SIGNALS:
    void positionChanged();
    void pawnListChanged();
    void trailChanged();
    void effectChanged();

private:
    int m_id;
    int m_homeId;
    int m_sortIndex;
    CellType m_type;
    Arrow m_arrow;
    bool m_isColored;
    bool m_isSafe;
    bool m_isVertical;
    bool m_isSecondAdjusted;
    QPointF m_grid;
    QPointF m_position;
    QList<Pawn *> m_pawns;
    bool m_trailVisible = false;
    QString m_trailColor;
    bool m_effectPlaying = false;
    bool m_animated = true;
};

} // namespace ludo
