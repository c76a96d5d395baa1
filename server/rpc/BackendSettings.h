#pragma once

#include "records/ContactModel.h"
#include "records/LobbyGames.h"
#include "rpc/TableSettings.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QStringList>

// The backend's own sections of the shared settings file, next to [deployment] and [server]:
// [contact] (the ContactModel keys), [startup] (what the start-up check answers), [lobby] (the
// LobbyGames keys), [wallet] (payout conditions), [info] (the notice and leaderboard rules) and [admin]. Every key has a development default,
// so a file without these sections gives a working server. Texts may contain {origin}, replaced by
// the server's own address (http://127.0.0.1:PORT) once it listens.
namespace ludo::server {

struct StartupSettings
{
    Q_GADGET
    Q_PROPERTY(bool Maintenance MEMBER Maintenance)
    Q_PROPERTY(QString MaintenanceMsg MEMBER MaintenanceMsg)
    Q_PROPERTY(bool IsForefull MEMBER IsForefull)
    Q_PROPERTY(float MaintenanceAndroidVersion MEMBER MaintenanceAndroidVersion)
    Q_PROPERTY(float MaintenanceIosVersion MEMBER MaintenanceIosVersion)
    Q_PROPERTY(QString MaintenanceStart MEMBER MaintenanceStart)
    Q_PROPERTY(QString MaintenanceEnd MEMBER MaintenanceEnd)
    Q_PROPERTY(QString UpdatedAndroidAppVersion MEMBER UpdatedAndroidAppVersion)
    Q_PROPERTY(QString UpdatedIOSAppVersion MEMBER UpdatedIOSAppVersion)
    Q_PROPERTY(QString BlockVersion MEMBER BlockVersion)
    Q_PROPERTY(bool IsForcefulUpdate MEMBER IsForcefulUpdate)
    Q_PROPERTY(QString AndroidAppLink MEMBER AndroidAppLink)
    Q_PROPERTY(QString IOSAppLink MEMBER IOSAppLink)
    Q_PROPERTY(QString AndroidAppStoreLink MEMBER AndroidAppStoreLink)
    Q_PROPERTY(QString IOSAppStoreLink MEMBER IOSAppStoreLink)
    Q_PROPERTY(bool IsFun MEMBER IsFun)
    Q_PROPERTY(float ScaleRatio MEMBER ScaleRatio)
    Q_PROPERTY(bool IsKycOnDeposit MEMBER IsKycOnDeposit)
    Q_PROPERTY(QString BetNotice MEMBER BetNotice)

public:
    bool Maintenance = false;
    QString MaintenanceMsg = QStringLiteral("The game is under maintenance. Please come back soon.");
    bool IsForefull = true;
    float MaintenanceAndroidVersion = 0;
    float MaintenanceIosVersion = 0;
    QString MaintenanceStart; // ISO 8601 date-times, passed on as written
    QString MaintenanceEnd;
    // The release this server announces; clients of the same build are up to date.
    QString UpdatedAndroidAppVersion = announcedVersion();
    QString UpdatedIOSAppVersion = announcedVersion();
    QString BlockVersion;
    bool IsForcefulUpdate = false;
    QString AndroidAppLink;
    QString IOSAppLink;
    QString AndroidAppStoreLink = QStringLiteral("{origin}/pages/download");
    QString IOSAppStoreLink = QStringLiteral("{origin}/pages/download");
    // The development server has the wallet, so cash play is shown unless switched off here.
    bool IsFun = false;
    float ScaleRatio = 0;
    bool IsKycOnDeposit = true;
    QString BetNotice;

    // "major.minor" of this build: clients compare versions as one decimal number.
    static QString announcedVersion();

    bool operator==(const StartupSettings &) const = default;
};

struct WalletSettings
{
    Q_GADGET
    Q_PROPERTY(double MinWithdraw MEMBER MinWithdraw)
    Q_PROPERTY(double MaxWithdraw MEMBER MaxWithdraw)
    Q_PROPERTY(float WithdrawChargeBank MEMBER WithdrawChargeBank)
    Q_PROPERTY(bool IsBankFixed MEMBER IsBankFixed)
    Q_PROPERTY(float WithdrawChargeUpi MEMBER WithdrawChargeUpi)
    Q_PROPERTY(bool IsUpiFixed MEMBER IsUpiFixed)
    Q_PROPERTY(float TdsPercent MEMBER TdsPercent)
    Q_PROPERTY(float TdsFreeAmt MEMBER TdsFreeAmt)
    Q_PROPERTY(QString TdsQueryUrl MEMBER TdsQueryUrl)

public:
    double MinWithdraw = 100;
    double MaxWithdraw = 10000;
    float WithdrawChargeBank = 0;
    bool IsBankFixed = true;
    float WithdrawChargeUpi = 0;
    bool IsUpiFixed = true;
    float TdsPercent = 30;
    float TdsFreeAmt = 10000;
    QString TdsQueryUrl = QStringLiteral("{origin}/pages/tds");

    bool operator==(const WalletSettings &) const = default;
};

// [info]: the texts of the information screens. Empty keeps the server's own text.
struct InfoSettings
{
    Q_GADGET
    Q_PROPERTY(QString Notice MEMBER Notice)
    Q_PROPERTY(QString LeaderboardRules MEMBER LeaderboardRules)

public:
    QString Notice;
    QString LeaderboardRules;

    bool operator==(const InfoSettings &) const = default;
};

struct AdminSettings
{
    Q_GADGET
    Q_PROPERTY(QString AdminToken MEMBER AdminToken)

public:
    // Empty: the admin commands are off. Never logged.
    QString AdminToken;

    static constexpr int MinTokenLength = 16;
    bool enabled() const { return AdminToken.size() >= MinTokenLength; }

    bool operator==(const AdminSettings &) const = default;
};

struct BackendSettings
{
    BackendSettings();

    ContactModel contact;
    StartupSettings startup;
    LobbyGames lobby;
    TableSettings tables; // the online tables' keys of [lobby]
    WalletSettings wallet;
    InfoSettings info;
    AdminSettings admin;

    // Replaces {origin} in every text, and fills an empty contact BrandName with brand.
    void resolve(const QString &origin, const QString &brand);

    bool operator==(const BackendSettings &) const = default;
};

struct BackendSettingsResult
{
    BackendSettings settings;
    QStringList errors;
    QStringList warnings;
    bool ok() const { return errors.isEmpty(); }
};

class BackendSettingsFile
{
public:
    // The sections read here; the shared reader calls them unknown, which they are not.
    static QStringList sectionNames();

    // Messages name the origin, the line and the key, never a value.
    static BackendSettingsResult parse(const QByteArray &text, const QString &origin);
    static BackendSettingsResult load(const QString &path);
};

} // namespace ludo::server

Q_DECLARE_METATYPE(ludo::server::StartupSettings)
Q_DECLARE_METATYPE(ludo::server::WalletSettings)
Q_DECLARE_METATYPE(ludo::server::InfoSettings)
Q_DECLARE_METATYPE(ludo::server::AdminSettings)
