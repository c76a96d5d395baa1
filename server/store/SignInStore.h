#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace ludo::server {

class Database;
struct DeviceReport;

// What signing in needs from the store: the accounts by the way they sign in, device sessions,
// one-time codes, the throttle counters of the calls made before sign-in, the devices and their
// push tokens. Every time is milliseconds since the epoch and comes from the caller, so tests
// run it on a clock of their own.
class SignInStore
{
public:
    // otpKey: the server's key for the codes' HMAC (never stored in the database).
    SignInStore(Database &database, QByteArray otpKey);
    ~SignInStore();

    SignInStore(const SignInStore &) = delete;
    SignInStore &operator=(const SignInStore &) = delete;

    // ---- accounts
    enum class Kind { Mobile, Google, Guest };
    struct Account
    {
        QString userId;
        Kind kind = Kind::Mobile;
        bool active = true;
        QString mobNo;
        bool mobileVerified = false;
    };
    std::optional<Account> account(const QString &userId) const;
    std::optional<Account> byVerifiedMobile(const QString &mobNo) const;
    std::optional<Account> byGoogleSub(const QString &sub) const;
    std::optional<Account> byGuestDevice(const QString &deviceId) const;

    struct NewUser
    {
        Kind kind = Kind::Mobile;
        QString uname;
        QString loginId; // what the user signs in with: the number, the Google subject or the guest number
        QString mobNo;
        bool mobileVerified = false;
        QString email;
        QString googleSub;
        QString guestDevice;
        QString pinHash;
        QString referredBy; // a referral code, already checked
        QString deviceId;   // for the once-per-device rule of the welcome bonus
        qint64 welcomeBonusPaise = 0; // 0: none
    };
    // The user row, its wallet's first entry and the welcome bonus claim in one transaction. The
    // bonus is left out (and the user still made) when the number or the device already had it.
    std::optional<QString> createUser(const NewUser &user, qint64 now, QString *error = nullptr);

    // A number proved by a code becomes the user's verified MobNo, in one transaction with the
    // welcome bonus when welcomeBonusPaise > 0 and neither the user, the number nor the device had
    // it. TakenElsewhere: another account has the number verified; HasAnother: the user has
    // another number verified already (it is not replaced).
    enum class Verified { Ok, WithBonus, TakenElsewhere, HasAnother, Failed };
    Verified verifyMobile(const QString &userId, const QString &mobNo, const QString &deviceId, qint64 welcomeBonusPaise,
                          qint64 now, QString *error = nullptr);

    // The welcome bonus asked for by the user: credited to the bonus wallet as one ledger row, in
    // one transaction with the user's claim and IsClaimedBonus, only for a verified number, once
    // per user and once per number and device (a device unknown here is not counted).
    // AlreadyClaimed: the user had it (also from a claim that won a race); HadElsewhere: the number
    // or the device had it on another account.
    enum class Claim { Credited, AlreadyClaimed, HadElsewhere, NotVerified, Failed };
    Claim claimWelcomeBonus(const QString &userId, const QString &deviceId, qint64 amountPaise, qint64 now,
                            QString *error = nullptr);

    // An active user's code or an active house code; code as typed is trimmed and upper-cased.
    bool referralExists(const QString &code) const;
    // added: whether the code is new to the store (false when it was there already).
    bool addHouseCode(const QString &code, QString *error = nullptr, bool *added = nullptr);

    // ---- device sessions
    static constexpr qint64 SessionLifetimeMs = qint64(30) * 24 * 3600 * 1000;
    // A new secret for (user, device); the device's earlier sessions of that user are revoked.
    std::optional<QString> openSession(const QString &userId, const QString &deviceId, qint64 now,
                                       QString *error = nullptr);
    // Whether secret is a live session of user on device; a hit slides its expiry.
    bool checkSession(const QString &userId, const QString &deviceId, const QString &secret, qint64 now);
    struct TokenOwner
    {
        QString userId;
        QString deviceId; // empty for an operator's token (--create-user), which names no device
    };
    // Who a bearer token belongs to: a live session, or an operator's token.
    std::optional<TokenOwner> ownerOfToken(const QString &secret, qint64 now);
    // Revokes every device session of the user; the number revoked.
    int revokeUser(const QString &userId, qint64 now, const QString &reason);
    int liveSessions(const QString &userId, qint64 now) const;

    // ---- one-time codes
    enum class Purpose { Login, Register, VerifyMobile, Withdraw };
    static QString purposeName(Purpose purpose);
    // A fresh code (CSPRNG) of digits 4 or 6, superseding the live one of the same (number,
    // purpose, user). The code is returned once and kept only as an HMAC.
    std::optional<QString> issueOtp(Purpose purpose, const QString &mobNo, const QString &userId, int digits,
                                    qint64 lifetimeMs, qint64 now, QString *error = nullptr);
    enum class OtpCheck { Ok, Wrong, Expired, None };
    // Checks code against the live one: a match uses it up; a miss costs an attempt and the miss
    // that reaches maxAttempts uses it up too; a code past its time turns expired.
    OtpCheck consumeOtp(Purpose purpose, const QString &mobNo, const QString &userId, const QString &code,
                        int maxAttempts, qint64 now);
    std::optional<Purpose> livePurpose(const QString &mobNo, qint64 now) const;
    // The newest code sent to the number (any purpose); nullopt when none.
    std::optional<qint64> lastOtpAt(const QString &mobNo) const;
    int otpsSince(const QString &mobNo, qint64 since) const;

    // ---- throttle
    struct Hit
    {
        bool allowed = true;
        qint64 retryAfterMs = 0;
    };
    // Counts one call against key in a fixed window of windowMs; refused beyond max.
    Hit hit(const QString &key, qint64 windowMs, int max, qint64 now);
    // Whether key has reached max in its window, without counting a call.
    bool exhausted(const QString &key, qint64 windowMs, int max, qint64 now) const;

    // ---- devices
    // Stores the push token on (user, device); a row of another user holding it lets it go.
    bool setPushToken(const QString &userId, const QString &deviceId, const QString &token, qint64 now,
                      QString *error = nullptr);
    std::optional<QString> pushToken(const QString &userId, const QString &deviceId) const;
    // The device's own report on its (user, device) row; the push token stays as it was.
    bool recordDeviceReport(const QString &deviceId, const DeviceReport &report, qint64 now, QString *error = nullptr);

    // PBKDF2-SHA256 with a random salt; the text holds the rounds and the salt.
    static QString hashPin(const QString &pin, int rounds);
    static bool checkPin(const QString &pin, const QString &stored);

private:
    // The welcome bonus claim, its ledger credit and IsClaimedBonus, inside the caller's
    // transaction: true when credited, false when the user, number or device had it, nullopt on
    // a failure (the caller rolls back).
    std::optional<bool> grantWelcomeBonus(const QString &userId, const QString &mobNo, const QString &deviceId,
                                          qint64 amountPaise, qint64 now, QString *error);
    QByteArray codeMac(Purpose purpose, const QString &mobNo, const QString &userId, const QString &code) const;
    std::optional<Account> accountWhere(const QString &condition, const QString &value) const;

    Database &m_database;
    QByteArray m_otpKey;
};

} // namespace ludo::server
