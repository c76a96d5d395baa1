#pragma once

#include "records/EventRecords.h"
#include "records/LGameRecords.h"
#include "records/TableInfoModel.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

namespace ludo {

// The score panel of one seat on the points variants: points and mover label.
class SeatScore : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int position READ position CONSTANT)               // seat number 0..3
    Q_PROPERTY(bool visible READ isVisible NOTIFY changed)        // the panel is shown
    Q_PROPERTY(int points READ points NOTIFY changed)             // points shown last
    Q_PROPERTY(QString text READ text NOTIFY changed)             // "{0}"
    Q_PROPERTY(QString moverText READ moverText NOTIFY changed)   // "1st Mover" ...

public:
    SeatScore(int position, QObject *parent) : QObject(parent), m_position(position) {}

    int position() const { return m_position; }
    bool isVisible() const { return m_visible; }
    int points() const { return m_points; }
    QString text() const { return QString::number(m_points); }
    QString moverText() const { return m_mover; }

    void setPanel(bool visible, const QString &mover);
    void setPoints(int points);

Q_SIGNALS:
    void changed();

private:
    int m_position;
    bool m_visible = false;
    int m_points = 0;
    QString m_mover;
};

// A "+n" or "-n" that grows out of a seat's score and fades: a gain in the first colour, a loss in
// the second.
class ScoreEffect : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int position READ position CONSTANT)       // seat number
    Q_PROPERTY(QString text READ text CONSTANT)           // "+15", "-5"
    Q_PROPERTY(bool gain READ gain CONSTANT)              // gain colour, else loss colour
    Q_PROPERTY(double scale READ scale NOTIFY changed)    // 0.5 to 1.3
    Q_PROPERTY(double rise READ rise NOTIFY changed)      // layout units risen, to 190
    Q_PROPERTY(double opacity READ opacity NOTIFY changed)

public:
    ScoreEffect(int position, int difference, bool gain, QObject *parent);

    int position() const { return m_position; }
    QString text() const { return m_text; }
    bool gain() const { return m_gain; }
    double scale() const { return m_scale; }
    double rise() const { return m_rise; }
    double opacity() const { return m_opacity; }

    void setLook(double scale, double rise, double opacity);

Q_SIGNALS:
    void changed();

private:
    int m_position;
    QString m_text;
    bool m_gain;
    double m_scale = 0.5;
    double m_rise = 0;
    double m_opacity = 1;
};

// A badge that plays at a seat and goes: the win-box badge of the points variants (a pawn reached
// the win box; the badge grows, then shrinks into the mover's corner) or the extra-roll effect (it
// grows, rises and fades).
class SeatBadge : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int position READ position CONSTANT)       // seat number
    Q_PROPERTY(bool winBox READ winBox CONSTANT)          // the win-box badge, else the extra roll
    Q_PROPERTY(double scale READ scale NOTIFY changed)
    Q_PROPERTY(double rise READ rise NOTIFY changed)      // extra roll: layout units risen, to 190
    Q_PROPERTY(double toCorner READ toCorner NOTIFY changed) // win box: way to the corner, 0..1
    Q_PROPERTY(double opacity READ opacity NOTIFY changed)

public:
    SeatBadge(int position, bool winBox, QObject *parent)
        : QObject(parent), m_position(position), m_winBox(winBox) {}

    int position() const { return m_position; }
    bool winBox() const { return m_winBox; }
    double scale() const { return m_scale; }
    double rise() const { return m_rise; }
    double toCorner() const { return m_toCorner; }
    double opacity() const { return m_opacity; }

    void setLook(double scale, double rise, double toCorner, double opacity);

Q_SIGNALS:
    void changed();

private:
    int m_position;
    bool m_winBox;
    double m_scale = 0.5;
    double m_rise = 0;
    double m_toCorner = 0;
    double m_opacity = 1;
};

// Points per seat on the points variants (turbo and timer tables), with the effects of each change
// and the mover labels that tell the turn order.
class ScoreBoardController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool visible READ isVisible NOTIFY visibleChanged)          // a points variant
    Q_PROPERTY(QList<QObject *> seats READ seats CONSTANT)                 // SeatScore by seat number
    Q_PROPERTY(QList<QObject *> effects READ effects NOTIFY effectsChanged) // ScoreEffects playing
    Q_PROPERTY(QList<QObject *> badges READ badges NOTIFY badgesChanged)    // SeatBadges playing

public:
    static constexpr double EffectRise = 190;

    explicit ScoreBoardController(QObject *parent = nullptr);

    // "1st Mover" ... by seat number for a table of maxPlayer seats; empty for seats not played.
    static QString moverText(int maxPlayer, int pos);
    // Whether a variant keeps points.
    static bool hasPoints(GameMode mode);

    bool isVisible() const { return m_visible; }
    QList<QObject *> seats() const;
    SeatScore *seat(int pos) const;
    QList<QObject *> effects() const;
    QList<QObject *> badges() const;

    // TABLE_INFO: the variant and the number of seats.
    void applyTable(const TableInfoModel &table);
    // SET_PLAYER_DATA: each seated player's panel with its mover label.
    void applyPlayers(const QList<LPlayerData> &players);
    // STANDUP_RESPONSE: the seat's panel goes.
    void applyStandUp(const PlayerInfoModel &data);
    // SET_PLAYER_POINTS: the points of every seat; each change plays its effect unless the
    // application has just come back from the background (that flag is cleared afterwards).
    void applyPoints(const QList<PlayerPointsDataModel> &points);
    void setReturnedFromBackground(bool on) { m_fromBackground = on; }
    // A pawn of the seat at pos reached the win box (points variants only).
    void playWinBoxBadge(int pos);
    // The seat at pos has an extra turn.
    void playExtraRoll(int pos);

Q_SIGNALS:
    void visibleChanged();
    void effectsChanged();
    void badgesChanged();

private:
    void playEffect(int pos, int difference, bool gain);
    SeatBadge *addBadge(int pos, bool winBox);
    void removeBadge(SeatBadge *badge);

    bool m_visible = false;
    int m_maxPlayer = 4;
    bool m_fromBackground = false;
    QList<SeatScore *> m_seats;
    QHash<QString, int> m_positionOf; // seated user -> seat number
    QList<ScoreEffect *> m_effects;
    QList<SeatBadge *> m_badges;
};

} // namespace ludo
