/*
 * Gives a benchmark two plain value records, one nested in the other, that can be read and written
 * by field name through Qt's meta-object system. Each field appears twice, as a Q_PROPERTY with
 * MEMBER and as the public variable behind it, and the two must stay in step. The defaults make a
 * new record fully initialised, and the generated equality lets a caller check that a record
 * survives a round trip.
 */
#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>

// Field-for-field copies of the session profile and the lobby layout, so that the codec is measured
// on a realistic nested record without the benchmark depending on the application library.
namespace ludo::bench {
// Gives the namespace a meta-object of its own, which Q_ENUM_NS below needs.
Q_NAMESPACE

enum class UserType : qint32 { Guest = 0, Registered = 1 };
// Makes the key names available to QMetaEnum, so a value can be turned into text such as
// "Registered" and back.
Q_ENUM_NS(UserType)

struct LobbyGames
{
    // A gadget has a meta-object without being a QObject, so the record stays copyable. A field
    // left out of the property list is invisible to code that walks the meta-object.
    Q_GADGET
    Q_PROPERTY(qint32 Classic MEMBER Classic)
    Q_PROPERTY(qint32 Turbo MEMBER Turbo)
    Q_PROPERTY(qint32 Private MEMBER Private)
    Q_PROPERTY(qint32 Offline MEMBER Offline)
    Q_PROPERTY(qint32 ClassicFixTime MEMBER ClassicFixTime)
    Q_PROPERTY(qint32 Tournament MEMBER Tournament)
    Q_PROPERTY(qint32 SholoGuti MEMBER SholoGuti)
    Q_PROPERTY(bool IsClassicActive MEMBER IsClassicActive)
    Q_PROPERTY(bool IsTurboActive MEMBER IsTurboActive)
    Q_PROPERTY(bool IsPrivateActive MEMBER IsPrivateActive)
    Q_PROPERTY(bool IsOfflineActive MEMBER IsOfflineActive)
    Q_PROPERTY(bool IsClassicFixTimeActive MEMBER IsClassicFixTimeActive)
    Q_PROPERTY(bool IsTournamentActive MEMBER IsTournamentActive)
    Q_PROPERTY(bool IsSholoGutiActive MEMBER IsSholoGutiActive)
    Q_PROPERTY(bool IsTwoGoti MEMBER IsTwoGoti)
    Q_PROPERTY(bool IsOneGoti MEMBER IsOneGoti)
    Q_PROPERTY(qint32 OneGoti MEMBER OneGoti)
    Q_PROPERTY(qint32 TwoGoti MEMBER TwoGoti)
public:
    qint32 Classic = 0;
    qint32 Turbo = 0;
    qint32 Private = 0;
    qint32 Offline = 0;
    qint32 ClassicFixTime = 0;
    qint32 Tournament = 0;
    qint32 SholoGuti = 0;
    bool IsClassicActive = false;
    bool IsTurboActive = false;
    bool IsPrivateActive = false;
    bool IsOfflineActive = false;
    bool IsClassicFixTimeActive = false;
    bool IsTournamentActive = false;
    bool IsSholoGutiActive = false;
    bool IsTwoGoti = false;
    bool IsOneGoti = false;
    // These two numbers come after the flags, which matters when the record is filled by position.
    qint32 OneGoti = 0;
    qint32 TwoGoti = 0;
    // Compares all fields, so a newly added one is included without further work.
    bool operator==(const LobbyGames &) const = default;
};

struct UserProfileModel
{
    Q_GADGET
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
    Q_PROPERTY(ludo::bench::UserType userType MEMBER userType)
    Q_PROPERTY(QString RefferCode MEMBER RefferCode)
    Q_PROPERTY(bool IsActive MEMBER IsActive)
    Q_PROPERTY(bool IsClaimedBonus MEMBER IsClaimedBonus)
    Q_PROPERTY(ludo::bench::LobbyGames LobbyGames MEMBER LobbyGames)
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
    // Compared exactly by operator==, so a round trip has to bring back the same double.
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
    // The type is written with its namespace because the member has the same name, which hides the
    // type inside this struct.
    ludo::bench::LobbyGames LobbyGames;
    // Uses the equality of LobbyGames for the nested record.
    bool operator==(const UserProfileModel &) const = default;
};

} // namespace ludo::bench
