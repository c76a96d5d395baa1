#pragma once

#include "records/Vocabulary.h"

#include <QObject>
#include <QString>

#include <optional>

namespace ludo {

// A player's picture as the seats and the standings draw it: the picture itself when its address
// is one we may load, otherwise our own default avatar, a disc with the player's initials (a pawn
// when there is no name). The disc has the colour of the player's seat, so a face tells whose
// pawns are whose; one without a seat takes a colour of its own.
class Avatar : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString source READ source NOTIFY changed)         // picture address from the player record
    Q_PROPERTY(QString name READ name NOTIFY changed)             // the player's name
    Q_PROPERTY(QString picture READ picture NOTIFY changed)       // what the view loads; empty if it may not
    Q_PROPERTY(QString initials READ initials NOTIFY changed)     // "AB", "P3"; empty without a name
    Q_PROPERTY(QString background READ background NOTIFY changed) // disc colour: the seat's, else hashed
    Q_PROPERTY(QString ink READ ink NOTIFY changed)               // colour of the initials on the disc

public:
    explicit Avatar(QObject *parent = nullptr);

    QString source() const { return m_source; }
    QString name() const { return m_name; }
    QString picture() const { return mayLoad(m_source) ? m_source : QString(); }
    QString initials() const { return initialsOf(m_name); }
    QString background() const;
    QString ink() const;

    void setSource(const QString &source);
    void setName(const QString &name);
    // The avatar stands for the player of a seat in this colour.
    void setSeatColor(PinColor color);

    // The first letters of the first two words; a single word like "Player3" gives "P3".
    static QString initialsOf(const QString &name);
    // A hue hashed from the key (one saturation and lightness for all, dark enough for white
    // initials), so that players and the built-in pictures tell apart.
    static QString backgroundOf(const QString &key);
    // Web addresses and our own pictures only: a player record can carry any text.
    static bool mayLoad(const QString &address);

Q_SIGNALS:
    void changed();

private:
    QString m_source;
    QString m_name;
    std::optional<PinColor> m_seatColor;
};

} // namespace ludo
