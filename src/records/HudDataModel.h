#pragma once

#include <QMetaType>
#include <QString>

namespace ludo {

// The player's figures shown to the other players of a room; a copy of the profile's statistics.
struct HudDataModel
{
    Q_GADGET
    Q_PROPERTY(QString Earnings MEMBER Earnings)
    Q_PROPERTY(QString GWon MEMBER GWon)
    Q_PROPERTY(QString WinR MEMBER WinR)
    Q_PROPERTY(QString TwoPWin MEMBER TwoPWin)
    Q_PROPERTY(QString FourPWin MEMBER FourPWin)
    Q_PROPERTY(QString PvtTblWin MEMBER PvtTblWin)

public:
    QString Earnings;
    QString GWon;
    QString WinR;
    QString TwoPWin;
    QString FourPWin;
    QString PvtTblWin;

    bool operator==(const HudDataModel &) const = default;
};

} // namespace ludo

Q_DECLARE_METATYPE(ludo::HudDataModel)
