#pragma once

#include <QObject>
#include <QPointF>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace ludo::game_ui {

// The static squares of the 15 x 15 cross as the board picture draws them: where each square sits on
// the grid and how it is marked, and the fixed colours of the picture's corners. The board data
// lives in the rules; this only reshapes it for the view. The picture is the one thing the view
// turns (by the table's board angle); cells, yards and pawns stay where the components put them.
class BoardGeometry : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int gridSize READ gridSize CONSTANT)
    Q_PROPERTY(qreal cellWorldSize READ cellWorldSize CONSTANT)
    Q_PROPERTY(QVariantList cells READ cells CONSTANT)
    Q_PROPERTY(int cellCount READ cellCount CONSTANT)
    Q_PROPERTY(QStringList pictureColors READ pictureColors CONSTANT)
public:
    explicit BoardGeometry(QObject *parent = nullptr);

    int gridSize() const;
    qreal cellWorldSize() const;
    int cellCount() const;
    // One map per square: id, row, column, homeId, type, arrow, isSafe, isColored.
    QVariantList cells() const { return m_cells; }

    // Centre of a square in grid units of the unturned board; (-1, -1) for an unknown id.
    Q_INVOKABLE QPointF cellCentre(int cellId) const;
    // Centre of a yard slot in grid units of the unturned board.
    Q_INVOKABLE QPointF homeSlot(int corner, int pawnId) const;
    // Top-left square of a corner's 6 x 6 yard in grid units: the screen corner the components keep
    // that corner at (corner 0 at the top-left, the others clockwise).
    Q_INVOKABLE QPointF yardOrigin(int corner) const;
    // The corner on which corner pictureCorner of the board picture lands once the picture is
    // turned by angleDegrees counter-clockwise; -1 off the quarter turns.
    Q_INVOKABLE int cornerUnder(int pictureCorner, qreal angleDegrees) const;
    // Clockwise quarter turns that bring the centre triangle drawn for the left arm to corner's own
    // win box, read from the board data.
    Q_INVOKABLE int centreTurns(int corner) const;
    // Colour names the unturned picture paints its corners 0..3 with: for each picture corner, the
    // colour whose board angle turns that corner under corner 0, the local player's.
    QStringList pictureColors() const { return m_pictureColors; }
    // Corner colours for a local colour when no game table supplies them.
    Q_INVOKABLE QVariantList colorOrder(int pinColor) const;
    // Screen colour of a pawn colour; transparent for anything else.
    Q_INVOKABLE QString colorName(int pinColor) const;

private:
    QVariantList m_cells;
    QStringList m_pictureColors;
};

} // namespace ludo::game_ui
