/*
 * Turns an SMS code, a guest's device or a Google identity token into a user with an open session.
 * getOtp() issues the code that loginUser() or registerUser() consumes, and both end in signIn(),
 * which opens the session, binds the connection and returns the session secret in the profile. A
 * returning client sends that secret to loginUser() as its Pin. mobileVerification() adds a number
 * to an existing account in two calls, one to send a code and one to check it. Codes, sessions and
 * rate counters live in the store.
 */
#include "rpc/SignInRpcs.h"

#include "records/AccountRecords.h"
#include "records/LoginReqModel.h"
#include "records/RpcNames.h"
#include "records/RpcVocabulary.h"
#include "rpc/AccountRpcs.h"
#include "rpc/IdToken.h"
#include "rpc/InputRules.h"
#include "rpc/SmsOutbox.h"

#include "hub/EventHub.h"
#include "platform/json/Json.h"
#include "platform/Log.h"
#include "store/SignInStore.h"

#include <QMetaEnum>
#include <QRegularExpression>

#include <cmath>

namespace ludo::server {

namespace {

using InputRules::Input;
using Purpose = SignInStore::Purpose;

// Durations are in milliseconds, the unit of m_clock(): a Day is 24 * 60 * 60 * 1000 = 86,400,000.
constexpr qint64 Minute = 60 * 1000;
constexpr qint64 Hour = 60 * Minute;
constexpr qint64 Day = 24 * Hour;
constexpr int MaxDeviceId = 128;
constexpr int MaxPushToken = 4096;

// An id over 128 characters becomes empty and is not cut, so two long ids with the same beginning
// cannot end up as one device. The sign-in, registration and push token calls refuse an empty id.
QString deviceOf(const QString &text)
{
    const QString id = text.trimmed();
    return id.size() <= MaxDeviceId ? id : QString();
}

// A display name from a provider may hold anything: keep what the user-name rule allows.
QString usableName(const QString &given)
{
    QString name = given;
    name.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9_. ]")));
    // The cut to 20 can leave a space at the end, hence the second trim. "J@ne   Doe!" becomes
    // "Jne Doe"; a name left too short, or one holding a banned word, becomes "Player".
    name = name.simplified().left(20).trimmed();
    return InputRules::check(Input::UName, name).isEmpty() ? name : QStringLiteral("Player");
}

} // namespace

// hub may be null: then no connection is bound, no peer address is counted, and checkVerifyCode()
// knows no device and offers no bonus.
SignInRpcs::SignInRpcs(SignInStore &store, AccountRpcs &accounts, EventHub *hub, SmsSender &sms, Options options,
                       Clock clock)
    : m_store(store), m_accounts(accounts), m_hub(hub), m_sms(sms), m_options(std::move(options)),
      m_clock(std::move(clock))
{
}

void SignInRpcs::registerWith(RpcDispatcher &dispatcher)
{
    using Scope = RpcDispatcher::Scope;
    // These four are open to anyone because the caller has no user yet, so each limits its own
    // rate. The handlers capture this, so the object must live as long as the dispatcher answers
    // requests.
    dispatcher.add(RPC::GET_OTP, Scope::Anyone, [this](const RpcCall &call) { return getOtp(call); });
    dispatcher.add(RPC::LOGIN_USER, Scope::Anyone, [this](const RpcCall &call) { return loginUser(call); });
    dispatcher.add(RPC::REGISTER_USER, Scope::Anyone, [this](const RpcCall &call) { return registerUser(call); });
    dispatcher.add(RPC::VALIDATE_REFERRAL, Scope::Anyone, [this](const RpcCall &call) { return validateReferral(call); });
    // The last two act on call.userId, which the dispatcher has proved and found active by the
    // time they run.
    dispatcher.add(RPC::UPDATE_FCM_TOKEN, Scope::ActiveUser, [this](const RpcCall &call) { return updatePushToken(call); });
    dispatcher.add(RPC::MOBILE_VERIFICATION, Scope::ActiveUser,
                   [this](const RpcCall &call) { return mobileVerification(call); });
}

// Counts one request against the connection and then against the peer address, and gives the
// refusal text when either is over its limit. The key starts with what, so calls that pass the
// same word share an allowance: getOtp() and sendVerifyCode() use "otp", loginUser() and
// registerUser() use "signin".
std::optional<QString> SignInRpcs::throttled(const RpcCall &call, const QString &what, int perConnection,
                                             int perAddress, qint64 windowMs)
{
    const qint64 now = m_clock();
    // Requests without a connection id share the one "http" counter.
    const QString connection = call.connectionId.isEmpty() ? QStringLiteral("http") : call.connectionId;
    if (!m_store.hit(what + QStringLiteral(":conn:") + connection, windowMs, perConnection, now).allowed)
        return TooMany;
    const QString peer = m_hub ? m_hub->peerOf(call.connectionId) : QString();
    // With no hub or no known address this second limit is skipped and the connection's counter
    // stands alone.
    if (!peer.isEmpty() && !m_store.hit(what + QStringLiteral(":addr:") + peer, windowMs, perAddress, now).allowed)
        return TooMany;
    return std::nullopt;
}

// Gives the first problem found, in the order name, PIN, referral code, or an empty text when the
// form passes. A blank referral code passes unless one is needed, but a code that was given must
// be valid even when it was optional.
QString SignInRpcs::registrationProblem(const QString &uname, const QString &pin, const QString &referral,
                                        bool referralNeeded) const
{
    if (const QString p = InputRules::check(Input::UName, uname); !p.isEmpty())
        return p;
    if (const QString p = InputRules::check(Input::Pin, pin); !p.isEmpty())
        return p;
    if (!referral.trimmed().isEmpty() || referralNeeded) {
        // The shape is tested first, so a malformed code does not reach the store.
        if (!InputRules::check(Input::Referral, referral).isEmpty() || !m_store.referralExists(referral))
            return InputRules::BadReferral;
    }
    return {};
}

// Limits codes by number, whichever connection asks: a pause between two codes, then a count over
// the last hour and the last day. It reads what the store has recorded and adds nothing itself.
std::optional<QString> SignInRpcs::numberCapped(const QString &mobile, qint64 now) const
{
    if (const auto last = m_store.lastOtpAt(mobile); last && now - *last < CooldownMs) {
        // Rounds up to whole seconds: 1,200 ms left gives (1200 + 999) / 1000 = 2, and 1 ms left
        // gives 1, so the text does not tell the user to wait 0 seconds.
        const qint64 wait = (CooldownMs - (now - *last) + 999) / 1000;
        return WaitText.arg(wait);
    }
    if (m_store.otpsSince(mobile, now - Hour) >= CodesPerHour || m_store.otpsSince(mobile, now - Day) >= CodesPerDay)
        return TooMany;
    return std::nullopt;
}

qint64 SignInRpcs::welcomeBonusPaise() const
{
    // Rupees become paise by rounding, because 0.29 * 100.0 falls just below 29 in floating point
    // and truncation would lose a paisa.
    return m_options.contact.IsBonusLive && m_options.contact.BonusAmt > 0 ? std::llround(m_options.contact.BonusAmt * 100.0)
                                                                           : 0;
}

// Works out what the code is for, checks that the number's account state fits that purpose, and
// then issues and sends the code. The checks run from cheap to lasting: a code is stored and an
// SMS sent only after everything else has passed.
RpcReply SignInRpcs::getOtp(const RpcCall &call)
{
    const auto request = json::fromObject<OtpReqModel>(call.data);
    const QString mobile = InputRules::canonical(Input::Mobile, request.MobNo);
    if (const QString p = InputRules::check(Input::Mobile, mobile); !p.isEmpty())
        return RpcReply::fail(p);
    // Comes after the shape check, so a mistyped number does not use up the allowance.
    if (const auto refusal = throttled(call, QStringLiteral("otp"), CodesPerConnectionHour, CodesPerAddressHour, Hour))
        return RpcReply::fail(*refusal);
    const qint64 now = m_clock();

    Purpose purpose = Purpose::Login;
    bool resend = false; // a new code for a request already made: only the number is repeated
    // An explicit type decides. Without one, a code still live for the number sets the purpose;
    // failing that, a user name means registration and its absence means login. A first request
    // with UName "Asha" and no type is therefore a registration, and a repeat with the number
    // alone counts as its resend.
    if (request.OTPType == QLatin1String("Login")) {
        purpose = Purpose::Login;
    } else if (request.OTPType == QLatin1String("Reg")) {
        purpose = Purpose::Register;
        resend = true;
    } else if (const auto live = m_store.livePurpose(mobile, now)) {
        purpose = *live;
        resend = request.UName.trimmed().isEmpty();
    } else if (!request.UName.trimmed().isEmpty()) {
        purpose = Purpose::Register;
    }

    QString userId;
    // Login needs an account with this verified number and registration needs there to be none, so
    // each branch refuses what the other accepts.
    const auto account = m_store.byVerifiedMobile(mobile);
    if (purpose == Purpose::Login) {
        if (!account)
            return RpcReply::fail(NotRegistered);
        if (!account->active)
            return RpcReply::fail(RpcDispatcher::Inactive);
        userId = account->userId;
    } else {
        if (account)
            return RpcReply::fail(AlreadyRegistered);
        // Every field is checked here: a refused registration later would cost the user the form.
        // A resend repeats the number (with type "Reg" also the name and PIN) only.
        const bool needReferral = m_options.signin.ReferralRequired && !resend;
        // A resend with a blank name skips the form. One that does carry a name is checked again,
        // but a missing referral code is let through, since registerUser() asks for it once more.
        if (!resend || !request.UName.trimmed().isEmpty()) {
            if (const QString p = registrationProblem(request.UName, request.PIN, request.ReferralCode, needReferral);
                !p.isEmpty())
                return RpcReply::fail(p);
        }
    }

    if (const auto refusal = numberCapped(mobile, now))
        return RpcReply::fail(*refusal);

    QString why;
    // The code belongs to this purpose, number and user id, and consumeOtp() must be given the
    // same three. For a registration the id is empty, as it is in registerUser(). Its length of 4
    // has to agree with Input::Otp4, which both consumers use.
    const auto code = m_store.issueOtp(purpose, mobile, userId, 4, LoginCodeLifetimeMs, now, &why);
    if (!code) {
        // The store's reason goes to the log, while the client gets the general refusal.
        LUDO_LOG(QStringLiteral("signin::no code for a number: %1").arg(why));
        return RpcReply::fail(TooMany);
    }
    const QString brand = m_options.contact.BrandName.isEmpty() ? QStringLiteral("Ludo") : m_options.contact.BrandName;
    const QString what = purpose == Purpose::Login ? QStringLiteral("login") : QStringLiteral("registration");
    m_sms.send(mobile, SignInStore::purposeName(purpose),
               QStringLiteral("%1: your one-time password for %2 is %3").arg(brand, what, *code));
    // The code goes by SMS only, never in an answer.
    return RpcReply::ok(QJsonObject{{QStringLiteral("Otp"), QJsonValue::Null}, {QStringLiteral("MobileNo"), mobile}},
                        OtpSent);
}

// Last step of each successful login or registration. It proves nothing itself: the caller must
// already have established who the user is and that the account is active.
RpcReply SignInRpcs::signIn(const RpcCall &call, const QString &userId, const QString &deviceId,
                            const QString &pushToken)
{
    const qint64 now = m_clock();
    QString why;
    const auto secret = m_store.openSession(userId, deviceId, now, &why);
    auto profile = m_accounts.profile(userId);
    // Both the session and the profile are needed, as the answer is the profile with the secret
    // filled in.
    if (!secret || !profile) {
        LUDO_LOG(QStringLiteral("signin::no session for %1: %2").arg(userId, why));
        return RpcReply::fail(EventHub::SessionExpired);
    }
    // A sign-in without a push token keeps the one the device gave before.
    const QString token = pushToken.trimmed();
    // A token that is too long is passed over and the sign-in goes on, unlike in
    // updatePushToken(), which refuses it.
    if (!token.isEmpty() && token.size() <= MaxPushToken)
        m_store.setPushToken(userId, deviceId, token, now);
    // Binding makes later requests on this connection count as the user's. A caller over HTTP has
    // no connection to bind and gets the secret alone.
    if (m_hub && !call.connectionId.isEmpty())
        m_hub->bind(call.connectionId, userId, deviceId);
    const auto account = m_store.account(userId);
    // Both fields carry the session secret and not the PIN chosen at registration. The client must
    // send it back as Pin with the same device id, because checkSession() is asked about the two
    // together.
    profile->Pin = *secret;
    profile->UserToken = *secret;
    profile->IsMobileVerified = account && account->mobileVerified;
    if (account && account->kind == SignInStore::Kind::Guest)
        profile->userType = UserProfileModel::UserType::Guest;
    // Called after bind(), so what it sends to the user's connections can reach this one, and
    // before the answer is returned.
    if (m_options.signedIn && !call.connectionId.isEmpty())
        m_options.signedIn(userId);
    return RpcReply::record(*profile);
}

// Finds the account first and then asks for proof. A mobile number leads to the account that
// verified it; otherwise LoginId selects the device's guest account or a Google one. The proof is
// a one-time code or the secret of an earlier session.
RpcReply SignInRpcs::loginUser(const RpcCall &call)
{
    const auto request = json::fromObject<LoginReqModel>(call.data);
    // Counted before anything is looked up, so attempts that fail use the allowance too.
    if (const auto refusal = throttled(call, QStringLiteral("signin"), SignInsPerConnectionMinute,
                                       SignInsPerAddressMinute, Minute))
        return RpcReply::fail(*refusal);
    const qint64 now = m_clock();
    const QString deviceId = deviceOf(request.DeviceId);
    const QString mobile = InputRules::canonical(Input::Mobile, request.MobNo);
    const QString pin = request.Pin.trimmed();

    std::optional<SignInStore::Account> account;
    if (!mobile.isEmpty()) {
        if (const QString p = InputRules::check(Input::Mobile, mobile); !p.isEmpty())
            return RpcReply::fail(p);
        account = m_store.byVerifiedMobile(mobile);
        if (!account)
            return RpcReply::fail(NotRegistered);
    } else {
        const QString loginId = request.LoginId.trimmed();
        // The test for an empty LoginId keeps a blank one from matching a guest number that is not
        // set.
        if (!loginId.isEmpty() && loginId == m_options.guestNumber)
            account = m_store.byGuestDevice(deviceId);
        else
            account = m_store.byGoogleSub(loginId);
    }
    // A missing device and an unknown guest or Google account get the same answer; an unknown
    // number was answered above.
    if (deviceId.isEmpty() || !account)
        return RpcReply::fail(EventHub::SessionExpired);

    // With a number, a Pin of "0427" is consumed as a login code and anything else is checked as a
    // session secret. Without a number the Pin is always taken as a secret, so guest and Google
    // sign-ins here do not use codes.
    if (!mobile.isEmpty() && InputRules::check(Input::Otp4, pin).isEmpty()) {
        // A four-digit Pin is a login code; a session secret never looks like one.
        switch (m_store.consumeOtp(Purpose::Login, mobile, account->userId, pin, MaxAttempts, now)) {
        case SignInStore::OtpCheck::Ok: break;
        case SignInStore::OtpCheck::Wrong: return RpcReply::fail(InputRules::BadOtp);
        // A code that ran out and one that does not exist get the same text, which differs from
        // the one for a wrong code.
        case SignInStore::OtpCheck::Expired:
        case SignInStore::OtpCheck::None: return RpcReply::fail(OtpExpired);
        }
    } else if (!m_store.checkSession(account->userId, deviceId, pin, now)) {
        return RpcReply::fail(EventHub::SessionExpired);
    }
    if (!account->active) {
        // An inactive account also has its sessions revoked, in addition to this sign-in being
        // refused.
        m_store.revokeUser(account->userId, now, QStringLiteral("inactive"));
        return RpcReply::fail(RpcDispatcher::Inactive);
    }
    return signIn(call, account->userId, deviceId, request.DeviceToken);
}

// Creates a mobile, guest or Google account, tested in that order, and signs it in. A guest device
// or Google identity that already has an account is signed in to that one, while a number already
// taken is refused. The branches only fill in user; the store is written once, at the end.
RpcReply SignInRpcs::registerUser(const RpcCall &call)
{
    const auto request = json::fromObject<RegisterReqModel>(call.data);
    if (const auto refusal = throttled(call, QStringLiteral("signin"), SignInsPerConnectionMinute,
                                       SignInsPerAddressMinute, Minute))
        return RpcReply::fail(*refusal);
    const qint64 now = m_clock();
    const QString deviceId = deviceOf(request.DeviceId);
    // Each kind needs a device, because a session is opened for a user on a device.
    if (deviceId.isEmpty())
        return RpcReply::fail(EventHub::SessionExpired);
    const QString mobile = InputRules::canonical(Input::Mobile, request.MobNo);
    const QString otp = request.Otp.trimmed();
    const QString loginId = request.LoginId.trimmed();

    // The kind comes from what the request carries, never from RegisterType.
    SignInStore::NewUser user;
    user.deviceId = deviceId;
    // Both fields are needed: a number without a code falls through to the guest and Google
    // branches.
    if (!mobile.isEmpty() && !otp.isEmpty()) {
        if (const QString p = InputRules::check(Input::Mobile, mobile); !p.isEmpty())
            return RpcReply::fail(p);
        if (m_store.byVerifiedMobile(mobile))
            return RpcReply::fail(AlreadyRegistered);
        // The form is checked before the code is consumed, so a mistake in a name, PIN or referral
        // code does not cost the user an attempt. Here the referral rule applies in full, also to
        // what a resend was let off.
        if (const QString p = registrationProblem(request.UName, request.PIN, request.ReferralCode,
                                                  m_options.signin.ReferralRequired);
            !p.isEmpty())
            return RpcReply::fail(p);
        if (const QString p = InputRules::check(Input::Otp4, otp); !p.isEmpty())
            return RpcReply::fail(p);
        // The empty user id matches the one getOtp() stored with a registration code.
        switch (m_store.consumeOtp(Purpose::Register, mobile, QString(), otp, MaxAttempts, now)) {
        case SignInStore::OtpCheck::Ok: break;
        case SignInStore::OtpCheck::Wrong: return RpcReply::fail(InputRules::BadOtp);
        case SignInStore::OtpCheck::Expired:
        case SignInStore::OtpCheck::None: return RpcReply::fail(OtpExpired);
        }
        user.kind = SignInStore::Kind::Mobile;
        user.uname = InputRules::canonical(Input::UName, request.UName);
        user.mobNo = mobile;
        user.loginId = mobile;
        user.mobileVerified = true;
        const QString pin = request.PIN.trimmed();
        // A PIN is optional, and what is kept of it is a hash and not its text.
        if (!pin.isEmpty())
            user.pinHash = SignInStore::hashPin(pin, m_options.signin.PinHashRounds);
        // Stored in canonical form, so " ab12cd " becomes "AB12CD".
        if (!request.ReferralCode.trimmed().isEmpty())
            user.referredBy = InputRules::canonical(Input::Referral, request.ReferralCode);
        // Set in this branch alone, where a number has been proved. A Google account can receive
        // the bonus later through checkVerifyCode().
        user.welcomeBonusPaise = welcomeBonusPaise();
    } else if (!loginId.isEmpty() && loginId == m_options.guestNumber) {
        // Guests are let in only under free play. The test also stands before the lookup, so an
        // existing guest cannot come back through here once it is off.
        if (!m_options.freePlay)
            return RpcReply::fail(GuestsOff);
        // One guest account per device: the device's own comes back.
        if (const auto known = m_store.byGuestDevice(deviceId)) {
            if (!known->active)
                return RpcReply::fail(RpcDispatcher::Inactive);
            return signIn(call, known->userId, deviceId, request.DeviceToken);
        }
        user.kind = SignInStore::Kind::Guest;
        user.uname = QStringLiteral("Guest");
        user.guestDevice = deviceId;
        user.loginId = loginId;
    } else {
        IdToken::Problem problem = IdToken::Problem::None;
        // The token must name the expected issuer and client id. Its times are in seconds, hence
        // now / 1000.
        const auto claims = IdToken::verify(request.IdToken, m_options.idpKey,
                                            {QLatin1String(IdpIssuer), m_options.signin.GoogleClientId, now / 1000},
                                            &problem);
        const QString sub = claims ? claims->value(QLatin1String("sub")).toString() : QString();
        // A verified token is not enough: its sub must also equal the LoginId sent, so the request
        // and the token speak of the same person.
        if (!claims || sub.isEmpty() || sub != loginId) {
            // Logs 9 for a token that verified but whose sub was empty or differed from LoginId,
            // and the Problem's own number otherwise.
            LUDO_LOG(QStringLiteral("signin::Google sign-in refused (%1)").arg(claims ? 9 : int(problem)));
            return RpcReply::fail(GoogleFailed);
        }
        // A known sub is signed in to its account, so registering twice does not make a second
        // one.
        if (const auto known = m_store.byGoogleSub(sub)) {
            if (!known->active)
                return RpcReply::fail(RpcDispatcher::Inactive);
            return signIn(call, known->userId, deviceId, request.DeviceToken);
        }
        user.kind = SignInStore::Kind::Google;
        user.googleSub = sub;
        user.loginId = sub;
        // Taken from the verified claims and not from the request, and cut to 254 characters.
        user.email = claims->value(QLatin1String("email")).toString().left(254);
        // The name the user typed goes before the provider's. Either passes through usableName(),
        // so a name that cannot be used does not stop the registration.
        user.uname = usableName(request.UName.trimmed().isEmpty() ? claims->value(QLatin1String("name")).toString()
                                                                  : request.UName);
    }

    QString why;
    // The earlier lookups do not reserve anything, so the store can still refuse here.
    const auto created = m_store.createUser(user, now, &why);
    if (!created) {
        LUDO_LOG(QStringLiteral("signin::registration not stored: %1").arg(why));
        // A number verified meanwhile by another registration is the one likely cause.
        return RpcReply::fail(user.kind == SignInStore::Kind::Mobile ? AlreadyRegistered : EventHub::SessionExpired);
    }
    return signIn(call, *created, deviceId, request.DeviceToken);
}

// Tells whether a code could be used and records nothing; the client sends it again when it
// registers. The rate is counted under "ref:" by connection alone, without an address limit, and
// HTTP callers share one counter.
RpcReply SignInRpcs::validateReferral(const RpcCall &call)
{
    const qint64 now = m_clock();
    const QString connection = call.connectionId.isEmpty() ? QStringLiteral("http") : call.connectionId;
    if (!m_store.hit(QStringLiteral("ref:") + connection, Minute, ReferralChecksPerMinute, now).allowed)
        return RpcReply::fail(TooMany);
    const QString code = call.data.value(QLatin1String("ReferralCode")).toString();
    if (!InputRules::check(Input::Referral, code).isEmpty() || !m_store.referralExists(code))
        return RpcReply::fail(InputRules::BadReferral);
    return RpcReply::ok({}, ReferralApplied);
}

// Replaces the push token of one of the caller's devices between sign-ins. An empty token is
// passed on to the store, whereas signIn() leaves the old one in place when it gets none.
RpcReply SignInRpcs::updatePushToken(const RpcCall &call)
{
    const QString deviceId = deviceOf(call.data.value(QLatin1String("DeviceId")).toString());
    const QString token = call.data.value(QLatin1String("DeviceToken")).toString().trimmed();
    if (deviceId.isEmpty() || token.size() > MaxPushToken)
        return RpcReply::fail(RpcDispatcher::Unauthorised);
    // A store that does not take the token leads to the same refusal as a bad device id.
    if (!m_store.setPushToken(call.userId, deviceId, token, m_clock()))
        return RpcReply::fail(RpcDispatcher::Unauthorised);
    return RpcReply::ok({}, QStringLiteral("Device token updated"));
}

// Does the checks that both steps share, then hands over by request type. The number is sent with
// both calls and checked each time.
RpcReply SignInRpcs::mobileVerification(const RpcCall &call)
{
    // The dispatcher has refused a UserId or Guid that is not the caller's.
    const auto account = m_store.account(call.userId);
    if (!account)
        return RpcReply::fail(EventHub::SessionExpired);
    // A guest's account is its device's; a number proved on it would sign anyone with that
    // number in to it.
    if (account->kind == SignInStore::Kind::Guest)
        return RpcReply::fail(GuestCannotVerify);
    const QString mobile = InputRules::canonical(Input::Mobile, call.data.value(QLatin1String("MobileNo")).toString());
    if (const QString p = InputRules::check(Input::Mobile, mobile); !p.isEmpty())
        return RpcReply::fail(p);
    const QString type = call.data.value(QLatin1String("VerificationReqType")).toString();
    // The type travels as the enumerator's name, read here from Qt's meta-object data, so renaming
    // an enumerator would change what clients have to send. The comparison is case-sensitive, and
    // a missing type ends in BadRequestType.
    const QMetaEnum types = QMetaEnum::fromType<REQUEST_TYPE>();
    if (type == QLatin1String(types.valueToKey(int(REQUEST_TYPE::GET_OTP))))
        return sendVerifyCode(call, mobile);
    if (type == QLatin1String(types.valueToKey(int(REQUEST_TYPE::VERIFY_MOBILE))))
        return checkVerifyCode(call, mobile, call.data.value(QLatin1String("Otp")).toString().trimmed());
    return RpcReply::fail(BadRequestType);
}

// Sends a six-digit code to a number that no account has verified yet, for a caller whose account
// has none. The limits by connection, address, number and user all have to pass before a code is
// issued.
RpcReply SignInRpcs::sendVerifyCode(const RpcCall &call, const QString &mobile)
{
    if (const auto refusal = throttled(call, QStringLiteral("otp"), CodesPerConnectionHour, CodesPerAddressHour, Hour))
        return RpcReply::fail(*refusal);
    // The number's owner decides the text: the caller is told it is already verified, another user
    // that it is linked elsewhere.
    if (const auto owner = m_store.byVerifiedMobile(mobile))
        return RpcReply::fail(owner->userId == call.userId ? AlreadyVerified : LinkedElsewhere);
    // The verified number is how the account signs in: a session alone does not move it elsewhere.
    if (const auto account = m_store.account(call.userId); account && account->mobileVerified)
        return RpcReply::fail(HasVerifiedNumber);
    const qint64 now = m_clock();
    if (const auto refusal = numberCapped(mobile, now))
        return RpcReply::fail(*refusal);
    // A user asking codes for number after number is stopped too, whatever the connection.
    if (!m_store.hit(QStringLiteral("otp:user:") + call.userId, Hour, VerifyCodesPerUserHour, now).allowed)
        return RpcReply::fail(TooMany);
    QString why;
    // Tied to the caller's id, so a code requested by one user does not serve another. The length
    // of 6 must agree with Input::Otp6 in checkVerifyCode().
    const auto code = m_store.issueOtp(Purpose::VerifyMobile, mobile, call.userId, 6, VerifyCodeLifetimeMs, now, &why);
    if (!code) {
        LUDO_LOG(QStringLiteral("signin::no code for a number: %1").arg(why));
        return RpcReply::fail(TooMany);
    }
    const QString brand = m_options.contact.BrandName.isEmpty() ? QStringLiteral("Ludo") : m_options.contact.BrandName;
    m_sms.send(mobile, SignInStore::purposeName(Purpose::VerifyMobile),
               QStringLiteral("%1: your one-time password for mobile verification is %2").arg(brand, *code));
    return RpcReply::ok({}, OtpSent);
}

// Consumes the code and then has the store attach the number to the account, with the welcome
// bonus if one is due.
RpcReply SignInRpcs::checkVerifyCode(const RpcCall &call, const QString &mobile, const QString &otp)
{
    // A code of the wrong shape is refused before consumeOtp(), so it does not count as one of the
    // MaxAttempts.
    if (const QString p = InputRules::check(Input::Otp6, otp); !p.isEmpty())
        return RpcReply::fail(p);
    const qint64 now = m_clock();
    // Purpose, number and user id must be the ones sendVerifyCode() issued the code for.
    switch (m_store.consumeOtp(Purpose::VerifyMobile, mobile, call.userId, otp, MaxAttempts, now)) {
    case SignInStore::OtpCheck::Ok: break;
    case SignInStore::OtpCheck::Wrong: return RpcReply::fail(InputRules::BadOtp);
    case SignInStore::OtpCheck::Expired:
    case SignInStore::OtpCheck::None: return RpcReply::fail(OtpExpired);
    }
    // Whose the number is was checked before the code went out; verifyMobile checks it again in
    // its transaction, against a verification that came in meanwhile.
    // The once-per-device rule of the bonus needs the device the connection proved its user on.
    const QString deviceId = m_hub ? m_hub->deviceOf(call.connectionId) : QString();
    // Without a device the verification still goes ahead, with a bonus of 0.
    const qint64 bonus = deviceId.isEmpty() ? 0 : welcomeBonusPaise();
    QString why;
    // The amount is an offer: the store decides whether it is paid and says so with WithBonus.
    switch (m_store.verifyMobile(call.userId, mobile, deviceId, bonus, now, &why)) {
    case SignInStore::Verified::Ok: break;
    case SignInStore::Verified::WithBonus:
        // Called only when a bonus was paid, since a plain Ok leaves the balance as it was.
        if (m_options.balanceChanged)
            m_options.balanceChanged(call.userId);
        break;
    case SignInStore::Verified::TakenElsewhere: return RpcReply::fail(LinkedElsewhere);
    case SignInStore::Verified::HasAnother: return RpcReply::fail(HasVerifiedNumber);
    // The reason is logged with the user id, and the client gets a general text.
    case SignInStore::Verified::Failed:
        LUDO_LOG(QStringLiteral("signin::mobile not verified for %1: %2").arg(call.userId, why));
        return RpcReply::fail(VerifyFailed);
    }
    return RpcReply::ok({}, MobileVerified);
}

} // namespace ludo::server
