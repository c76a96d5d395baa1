#pragma once

#include "records/ContactModel.h"
#include "records/GiftModel.h"
#include "records/LobbyGames.h"
#include "rpc/TableSettings.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QStringList>

// The backend's own sections of the shared settings file, next to [deployment] and [server]:
// [contact] (the ContactModel keys), [startup] (what the start-up check answers), [lobby] (the
// LobbyGames keys), [wallet] (payout conditions), [info] (the notice and leaderboard rules), [gifts] (the gift
// catalogue), [admin] and [signin]. Every key has a development default,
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

// [gifts]: the catalogue the lobby fetches with giftlist. Catalogue holds the gifts separated by
// ";", each "Id | Name | Cost" with an optional "| Pic" (an address); without one the picture is
// the server's own /media/gift-<Id>.png, which it draws for the ids rose, cup and dice.
struct GiftSettings
{
    Q_GADGET
    Q_PROPERTY(QString Catalogue MEMBER Catalogue)

public:
    QString Catalogue = QStringLiteral("rose | Rose | 10; cup | Trophy | 50; dice | Golden Dice | 100");
    QString origin; // the server's own address once it listens (BackendSettings::resolve)

    static constexpr int MaxGifts = 20;
    static constexpr int MaxNameLength = 40;
    // The gifts in the catalogue's order (Cost as an amount in rupees, "10" or "12.5"); the
    // problems of a catalogue that does not read, each naming the gift's place, are appended.
    QList<GiftModel> gifts(QStringList *problems = nullptr) const;

    bool operator==(const GiftSettings &) const = default;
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

// The keys and the stand-ins of sign-in, read from the private [signin] section (and, for one
// release, from [admin] where earlier files have them, with a warning). The keys are private: the
// settings writer makes them with fresh random bytes; without them the server makes keys for its
// own run only.
inline constexpr const char *SignInSection = "signin";

struct SignInSettings
{
    Q_GADGET
    Q_PROPERTY(QString OtpKey MEMBER OtpKey)
    Q_PROPERTY(QString IdpKey MEMBER IdpKey)
    Q_PROPERTY(QString GoogleClientId MEMBER GoogleClientId)
    Q_PROPERTY(QString IdpAccounts MEMBER IdpAccounts)
    Q_PROPERTY(QString HouseReferralCode MEMBER HouseReferralCode)
    Q_PROPERTY(bool ReferralRequired MEMBER ReferralRequired)
    Q_PROPERTY(int PinHashRounds MEMBER PinHashRounds)

public:
    QString OtpKey; // 64 hexadecimal digits: the HMAC key of the one-time codes
    QString IdpKey; // 64 hexadecimal digits: the HS256 key of the development identity provider
    QString GoogleClientId = QStringLiteral("ludo-dev-web-client");
    // The accounts the development identity provider offers: "Name <email>", separated by commas.
    QString IdpAccounts = QStringLiteral("Asha Rao <asha@example.com>, Ravi Kumar <ravi@example.com>");
    // Registration asks for a referral code; this one belongs to the house (empty: none).
    QString HouseReferralCode = QStringLiteral("WELCOME");
    bool ReferralRequired = false;
    int PinHashRounds = 600000;

    // The keys' bytes; empty when the text is not 64 hexadecimal digits.
    static QByteArray keyBytes(const QString &hex);

    bool operator==(const SignInSettings &) const = default;
};

// [tournament]: the one tournament of the development server, with its money and limits, and the
// second port its tables are served on. An empty Id means no tournament.
struct TournamentSettings
{
    Q_GADGET
    Q_PROPERTY(QString Id MEMBER Id)
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(double EntryFee MEMBER EntryFee)
    Q_PROPERTY(double PrizePool MEMBER PrizePool)
    Q_PROPERTY(double FirstPrize MEMBER FirstPrize)
    Q_PROPERTY(qint32 MaxEntry MEMBER MaxEntry)
    Q_PROPERTY(qint32 TotalEntries MEMBER TotalEntries)
    Q_PROPERTY(QString StartTime MEMBER StartTime)
    Q_PROPERTY(QString EndTime MEMBER EndTime)
    Q_PROPERTY(qint32 Rolls MEMBER Rolls)
    Q_PROPERTY(qint32 Port MEMBER Port)

public:
    QString Id = QStringLiteral("T1");
    QString Name = QStringLiteral("Daily Tournament");
    double EntryFee = 0;    // rupees; free by default, so that the development user can play at once
    double PrizePool = 1000;
    double FirstPrize = 300;
    qint32 MaxEntry = 3;    // entries one user may buy
    qint32 TotalEntries = 1000;
    // ISO 8601 date-times (UTC when no offset is given); empty: open since ever, for ever.
    QString StartTime;
    QString EndTime;
    qint32 Rolls = 30; // the rolls of one game
    // The second port of this server, which serves the same hub; the tables' PluginUrl names it.
    // 0: no second port, the tables name the main one.
    qint32 Port = 0;

    bool enabled() const { return !Id.isEmpty(); }
    QStringList problems() const;

    bool operator==(const TournamentSettings &) const = default;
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
    GiftSettings gifts;
    AdminSettings admin;
    SignInSettings signin;
    TournamentSettings tournament;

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
Q_DECLARE_METATYPE(ludo::server::GiftSettings)
Q_DECLARE_METATYPE(ludo::server::AdminSettings)
Q_DECLARE_METATYPE(ludo::server::SignInSettings)
Q_DECLARE_METATYPE(ludo::server::TournamentSettings)
