#pragma once

#include "records/ContactModel.h"
#include "rpc/BackendSettings.h"
#include "rpc/RpcDispatcher.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace ludo::server {

class AccountRpcs;
class EventHub;
class SignInStore;
class SmsSender;

// Signing in: one-time codes by SMS, login by code or device-session secret, registration by
// mobile number, Google identity or as a guest, the referral check and the push token. A sign-in
// opens a device session whose secret is answered as Pin and UserToken, and binds the connection
// it came on to the user. The calls made before sign-in are throttled per number, connection and
// address, with counters that outlive a restart.
class SignInRpcs
{
public:
    using Clock = std::function<qint64()>; // milliseconds since the epoch

    struct Options
    {
        SignInSettings signin;
        QByteArray idpKey;          // the identity provider's HS256 key
        QString guestNumber;        // the LoginId of a guest entry
        bool freePlay = false;      // guests are let in only in free-play mode
        ContactModel contact;       // the welcome bonus (IsBonusLive, BonusAmt) and the brand
        // After a commit that credited the user's wallet (the welcome bonus at mobile verification).
        std::function<void(const QString &userId)> balanceChanged;
        // After every sign-in on a hub connection (the lobby's banners are pushed then).
        std::function<void(const QString &userId)> signedIn;
    };

    SignInRpcs(SignInStore &store, AccountRpcs &accounts, EventHub *hub, SmsSender &sms, Options options, Clock clock);

    void registerWith(RpcDispatcher &dispatcher);

    // Texts the client shows as they are.
    static inline const QString OtpSent = QStringLiteral("OTP sent successfully!");
    static inline const QString NotRegistered = QStringLiteral("Mobile No. is not registered. Please register first!");
    static inline const QString AlreadyRegistered = QStringLiteral("Mobile No. already registered. Please login!");
    static inline const QString WaitText = QStringLiteral("Please wait %1 seconds before requesting a new OTP.");
    static inline const QString OtpExpired = QStringLiteral("OTP expired. Please request a new OTP.");
    static inline const QString GoogleFailed = QStringLiteral("Google sign-in could not be verified.");
    static inline const QString ReferralApplied = QStringLiteral("Referral code applied!");
    static inline const QString TooMany = QStringLiteral("Too many requests. Please try again later.");
    static inline const QString GuestsOff = QStringLiteral("Guest play is available in free-play mode only.");
    static inline const QString MobileVerified = QStringLiteral("Mobile No. verified.");
    static inline const QString LinkedElsewhere = QStringLiteral("This mobile no. is already linked to another account!");
    static inline const QString AlreadyVerified = QStringLiteral("This mobile no. is already verified!");
    static inline const QString HasVerifiedNumber = QStringLiteral("Your account already has a verified mobile no.!");
    static inline const QString GuestCannotVerify = QStringLiteral("Please register to verify a mobile no.");
    static inline const QString BadRequestType = QStringLiteral("Invalid request!");
    static inline const QString VerifyFailed = QStringLiteral("Mobile No. could not be verified. Please try again.");

    static constexpr const char *IdpIssuer = "ludo-dev-idp";
    static constexpr qint64 CooldownMs = 60 * 1000;
    static constexpr qint64 LoginCodeLifetimeMs = 5 * 60 * 1000;
    static constexpr qint64 VerifyCodeLifetimeMs = 10 * 60 * 1000;
    static constexpr int VerifyCodesPerUserHour = 10;
    static constexpr int MaxAttempts = 5;
    static constexpr int CodesPerHour = 5;
    static constexpr int CodesPerDay = 10;
    static constexpr int CodesPerConnectionHour = 10;
    static constexpr int CodesPerAddressHour = 30;
    static constexpr int ReferralChecksPerMinute = 10;
    static constexpr int SignInsPerConnectionMinute = 20;
    static constexpr int SignInsPerAddressMinute = 120;

private:
    RpcReply getOtp(const RpcCall &call);
    RpcReply loginUser(const RpcCall &call);
    RpcReply registerUser(const RpcCall &call);
    RpcReply validateReferral(const RpcCall &call);
    RpcReply updatePushToken(const RpcCall &call);
    RpcReply mobileVerification(const RpcCall &call);
    RpcReply sendVerifyCode(const RpcCall &call, const QString &mobile);
    RpcReply checkVerifyCode(const RpcCall &call, const QString &mobile, const QString &otp);

    // The per-number cooldown and caps every code obeys; a refusal text, or nothing.
    std::optional<QString> numberCapped(const QString &mobile, qint64 now) const;
    // The welcome bonus in paise while it is live, else 0.
    qint64 welcomeBonusPaise() const;

    // A refusal when the connection or its address has called too often.
    std::optional<QString> throttled(const RpcCall &call, const QString &what, int perConnection, int perAddress,
                                     qint64 windowMs);
    // Opens the session, stores the push token, binds the connection; the profile with the secret.
    RpcReply signIn(const RpcCall &call, const QString &userId, const QString &deviceId, const QString &pushToken);
    // Empty when the registration fields pass (referral: when given, or when one is required).
    QString registrationProblem(const QString &uname, const QString &pin, const QString &referral, bool referralNeeded) const;

    SignInStore &m_store;
    AccountRpcs &m_accounts;
    EventHub *m_hub;
    SmsSender &m_sms;
    Options m_options;
    Clock m_clock;
};

} // namespace ludo::server
