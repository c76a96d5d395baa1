#pragma once

#include <QString>

#include <optional>

namespace ludo::server {

class Database;

// The profile columns of a user, as stored. The wire record is built from it by the RPC layer.
struct StoredProfile
{
    QString UserId;
    QString Guid;
    QString UName; // users.Name, the display name
    QString LoginId;
    QString PPic;
    QString Name; // the full name
    QString MobNo;
    QString Email;
    QString ReferredBy;
    bool IsProfileLock = false;
    QString CountryId;
    QString StateId;
    bool IsKYC = false;
    QString RefferCode;
    bool IsActive = true;
    bool IsClaimedBonus = false;
    int GamesPlayed = 0;
    int GamesWon = 0;
    int TwoPWin = 0;
    int FourPWin = 0;
    int PvtTblWin = 0;
    bool MobileVerified = false; // MobNo was proved by a code
};

// What a device says about itself. Verified records whether the sender proved the user (its
// bearer token does; reports are taken only with one now).
struct DeviceReport
{
    QString UserId;
    QString Installer;
    QString DeviceModel;
    QString DeviceName;
    QString Os;
    int Width = 0;
    int Height = 0;
    QString AppVersion;
    bool Verified = false;
};

class ProfileStore
{
public:
    explicit ProfileStore(Database &database);

    std::optional<StoredProfile> profile(const QString &userId) const;
    // Empty when the user does not exist.
    QString guidOf(const QString &userId) const;
    // Whether guid is that user's, compared in constant time; false for empty values.
    bool verifyGuid(const QString &userId, const QString &guid) const;
    bool setActive(const QString &userId, bool active, QString *error = nullptr);
    // The latest report per user replaces the one before; false for an unknown user.
    bool recordDevice(const DeviceReport &report, QString *error = nullptr);
    std::optional<DeviceReport> deviceReport(const QString &userId) const;

private:
    Database &m_database;
};

} // namespace ludo::server
