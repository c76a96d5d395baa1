#pragma once

#include "records/Vocabulary.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QVariantList>

namespace ludo {

class Cell;

// One home corner: the path its pawns walk (57 cells, 0 = start cell, 56 = win box), the four
// yard slots, its colour, and the corner displays the table drives (blinking background, name,
// winner panel with rank).
class HomePanel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int cornerId READ Id CONSTANT)                                  // corner number 0..3
    Q_PROPERTY(ludo::PinColor homeColor READ homeColor NOTIFY colorChanged)    // colour given to the corner
    Q_PROPERTY(QString colorHex READ colorHex NOTIFY colorChanged)             // that colour as "#RRGGBB" (tints the yard slots)
    Q_PROPERTY(QVariantList slotPositions READ slotPositions NOTIFY slotsChanged) // yard slot centres (QPointF, world units), by pawn id
    Q_PROPERTY(QVariantList slotGridPositions READ slotGridPositions CONSTANT) // yard slot centres in grid units
    Q_PROPERTY(bool blinking READ isBlinking NOTIFY blinkingChanged)           // the corner is blinking (its turn)
    Q_PROPERTY(double backgroundOpacity READ backgroundOpacity NOTIFY backgroundOpacityChanged) // blink background opacity (0 = transparent)
    Q_PROPERTY(QString playerName READ playerName NOTIFY playerNameChanged)    // name shown at the corner
    Q_PROPERTY(double nameRotation READ nameRotation NOTIFY nameRotationChanged) // name turn in degrees (180 faces across the device)
    Q_PROPERTY(bool winnerVisible READ winnerVisible NOTIFY winnerChanged)     // winner panel shown
    Q_PROPERTY(int rank READ rank NOTIFY winnerChanged)                        // rank image shown (0 none)
    Q_PROPERTY(QString rankText READ rankText NOTIFY winnerChanged)            // the rank written: "1st", "2nd", ...
    Q_PROPERTY(bool crownVisible READ crownVisible NOTIFY winnerChanged)       // crown (rank 1 only)

public:
    static constexpr double BlinkFrom = 0.5;
    static constexpr double BlinkPeriod = 0.7;
    // The fade moves in steps of 1/BlinkSteps: a glow over a whole yard repaints everything under
    // it, and eight steps per fade look as smooth as one per frame at a third of the repaints.
    static constexpr int BlinkSteps = 16;

    HomePanel(int id, QList<Cell *> path, QList<QPointF> slotGrid, QObject *parent = nullptr);

    int Id() const { return m_id; }
    PinColor homeColor() const { return m_color; }
    QString colorHex() const;
    QVariantList slotPositions() const;
    QVariantList slotGridPositions() const;
    bool isBlinking() const { return m_blinking; }
    double backgroundOpacity() const { return m_backgroundOpacity; }
    QString playerName() const { return m_playerName; }
    double nameRotation() const { return m_nameRotation; }
    bool winnerVisible() const { return m_winnerVisible; }
    int rank() const { return m_rank; }
    QString rankText() const;
    bool crownVisible() const { return m_winnerVisible && m_rank == 1; }

    void setAnimated(bool animated) { m_animated = animated; }

    // The path; an empty one logs a warning and gives an empty list.
    QList<Cell *> GetPath() const;
    Cell *cellAt(int index) const;
    // Yard slot of pawn `pawnIndex` in world units; nothing (false) when there are no slots.
    bool GetPawnPosition(int pawnIndex, QPointF *out) const;
    QPointF slotPosition(int pawnIndex) const;
    void setSlotPositions(QList<QPointF> world);
    void ResetPath();
    void SetColor(PinColor color);

    void setPlayerName(const QString &name);
    void setNameRotation(double degrees);
    // 50 % opacity fading to transparent over 0.7 s, over and over, until stopped.
    void StartBlink();
    void StopBlink();
    void SetWinner(int rank);
    void HideWinner();

Q_SIGNALS:
    void colorChanged();
    void slotsChanged();
    void blinkingChanged();
    void backgroundOpacityChanged();
    void playerNameChanged();
    void nameRotationChanged();
    void winnerChanged();

private:
    void setBackgroundOpacity(double opacity);

    int m_id;
    QList<Cell *> m_path;
    QList<QPointF> m_slotGrid;
    QList<QPointF> m_slots;
    PinColor m_color = PinColor::red;
    bool m_blinking = false;
    double m_backgroundOpacity = 0;
    QString m_playerName;
    double m_nameRotation = 0;
    bool m_winnerVisible = false;
    int m_rank = 0;
    bool m_animated = true;
    QObject *m_blinkKey = nullptr;
};

} // namespace ludo
