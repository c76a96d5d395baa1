#pragma once

#include "records/LobbyGames.h"

#include <QMetaType>
#include <QString>

namespace ludo {

// The signed-in user's profile: the session record most screens read. Kept encrypted at rest
// because it carries the device-session secret (Pin) and the session token.
struct UserProfileModel
{
    Q_GADGET
public:
    enum class UserType : qint32 { Guest = 0, Registered = 1 };
    Q_ENUM(UserType)

    Q_PROPERTY(QString Guid MEMBER Guid)
    Q_PROPERTY(QString LoginId MEMBER LoginId)
    Q_PROPERTY(QString Pin MEMBER Pin)
    Q_PROPERTY(QString PPic MEMBER PPic)
    Q_PROPERTY(QString UName MEMBER UName)
    Q_PROPERTY(QString UserId MEMBER UserId)
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(QString MobNo MEMBER MobNo)
    Q_PROPERTY(QString Email MEMBER Email)
    Q_PROPERTY(QString ReferredBy MEMBER ReferredBy)
    Q_PROPERTY(bool IsProfileLock MEMBER IsProfileLock)
    Q_PROPERTY(QString CountryId MEMBER CountryId)
    Q_PROPERTY(QString StateId MEMBER StateId)
    Q_PROPERTY(QString Earnings MEMBER Earnings)
    Q_PROPERTY(double Coins MEMBER Coins)
    Q_PROPERTY(QString GWon MEMBER GWon)
    Q_PROPERTY(QString WinR MEMBER WinR)
    Q_PROPERTY(QString TwoPWin MEMBER TwoPWin)
    Q_PROPERTY(QString FourPWin MEMBER FourPWin)
    Q_PROPERTY(QString PvtTblWin MEMBER PvtTblWin)
    Q_PROPERTY(bool IsKYC MEMBER IsKYC)
    Q_PROPERTY(ludo::UserProfileModel::UserType userType MEMBER userType)
    Q_PROPERTY(QString RefferCode MEMBER RefferCode)
    Q_PROPERTY(bool IsActive MEMBER IsActive)
    Q_PROPERTY(bool IsClaimedBonus MEMBER IsClaimedBonus)
    Q_PROPERTY(ludo::LobbyGames LobbyGames MEMBER LobbyGames)
    Q_PROPERTY(QString UserToken MEMBER UserToken)
    Q_PROPERTY(bool IsMobileVerified MEMBER IsMobileVerified)

public:
    QString Guid;
    QString LoginId;
    QString Pin;
    QString PPic;
    QString UName;
    QString UserId;
    QString Name;
    QString MobNo;
    QString Email;
    QString ReferredBy;
    bool IsProfileLock = false;
    QString CountryId;
    QString StateId;
    QString Earnings;
    double Coins = 0;
    QString GWon;
    QString WinR;
    QString TwoPWin;
    QString FourPWin;
    QString PvtTblWin;
    bool IsKYC = false;
    UserType userType = UserType::Guest;
    QString RefferCode;
    bool IsActive = false;
    bool IsClaimedBonus = false;
    ludo::LobbyGames LobbyGames;
    // The session token the server issues at sign-in; sent again in ConnectUser on every new
    // connection. Empty in every other answer.
    QString UserToken;
    // MobNo is the account's number whether or not it was verified; this says which.
    bool IsMobileVerified = false;

    bool operator==(const UserProfileModel &) const = default;
};

} // namespace ludo

Q_DECLARE_METATYPE(ludo::UserProfileModel)
