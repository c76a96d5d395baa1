/*
 * Holds accounts, the welcome bonus, device sessions, one-time codes, throttle counters, push
 * tokens and PIN hashes. Times come from the caller in milliseconds and are divided by 1000 where
 * users.CreatedAt and the ledger take seconds. createUser, verifyMobile and claimWelcomeBonus each
 * open a transaction and share grantWelcomeBonus, which opens none and relies on theirs. Session
 * secrets and codes are returned in plain form when issued; the tables keep a SHA-256 hash or a
 * keyed MAC, which the checks recompute from what is presented.
 */
#include "store/SignInStore.h"

#include "store/Database.h"
#include "store/ProfileStore.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace ludo::server {

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// The generator writes whole 32-bit words, so count must be a multiple of 4. The callers ask for
// 32 and 16 bytes, which are 8 and 4 words.
QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(bytes.data()),
                                         reinterpret_cast<quint32 *>(bytes.data() + bytes.size()));
    return bytes;
}

// 256 random bits: a plain SHA-256 of it is enough, there is nothing to guess.
QByteArray tokenHash(const QString &token) { return QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256); }

// Compares code MACs and PIN keys. After the length test it visits every byte, so the place of the
// first difference does not show in the time taken.
bool equalInConstantTime(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// These names are stored in users.Kind and read back by kindOf; changing one would make existing
// rows read as another kind.
QString kindName(SignInStore::Kind kind)
{
    switch (kind) {
    case SignInStore::Kind::Google: return QStringLiteral("google");
    case SignInStore::Kind::Guest: return QStringLiteral("guest");
    case SignInStore::Kind::Mobile: break;
    }
    return QStringLiteral("mobile");
}

// Any name other than the two tested, an empty one included, reads as Mobile.
SignInStore::Kind kindOf(const QString &name)
{
    if (name == QLatin1String("google"))
        return SignInStore::Kind::Google;
    if (name == QLatin1String("guest"))
        return SignInStore::Kind::Guest;
    return SignInStore::Kind::Mobile;
}

// Empty text becomes a typed SQL NULL. NULL equals nothing in SQL, so a missing device id in
// grantWelcomeBonus does not match earlier claims that had none either.
QVariant nullable(const QString &text) { return text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text); }

} // namespace

SignInStore::SignInStore(Database &database, QByteArray otpKey) : m_database(database), m_otpKey(std::move(otpKey)) {}

SignInStore::~SignInStore() { m_otpKey.fill('\0'); }

// ---- accounts

std::optional<SignInStore::Account> SignInStore::accountWhere(const QString &condition, const QString &value) const
{
    // Accounts without a number store '' in MobNo, so an empty value must not reach the query as
    // something to match.
    if (value.isEmpty())
        return std::nullopt;
    QSqlQuery q(m_database.db());
    // The condition becomes part of the SQL text, so it has to be a constant with exactly one
    // placeholder; what the caller looks for is bound to it.
    q.prepare(QStringLiteral("SELECT UserId, Kind, IsActive, MobNo, MobileVerified FROM users WHERE ") + condition);
    q.addBindValue(value);
    if (!q.exec() || !q.next())
        return std::nullopt;
    Account a;
    a.userId = q.value(0).toString();
    a.kind = kindOf(q.value(1).toString());
    a.active = q.value(2).toBool();
    a.mobNo = q.value(3).toString();
    a.mobileVerified = q.value(4).toBool();
    return a;
}

std::optional<SignInStore::Account> SignInStore::account(const QString &userId) const
{
    return accountWhere(QStringLiteral("UserId = ?"), userId);
}

// An unverified number may stand on several accounts. Only the verified one counts as its owner,
// and verifyMobile keeps that to one account.
std::optional<SignInStore::Account> SignInStore::byVerifiedMobile(const QString &mobNo) const
{
    return accountWhere(QStringLiteral("MobNo = ? AND MobileVerified = 1"), mobNo);
}

std::optional<SignInStore::Account> SignInStore::byGoogleSub(const QString &sub) const
{
    return accountWhere(QStringLiteral("GoogleSub = ?"), sub);
}

std::optional<SignInStore::Account> SignInStore::byGuestDevice(const QString &deviceId) const
{
    return accountWhere(QStringLiteral("GuestDevice = ?"), deviceId);
}

// The user row and the bonus are written in one transaction, so a failed grant leaves no account
// behind. The new id is returned only after the commit.
std::optional<QString> SignInStore::createUser(const NewUser &user, qint64 now, QString *error)
{
    QSqlDatabase db = m_database.db();
    if (!db.transaction()) {
        setError(error, db.lastError().text());
        return std::nullopt;
    }
    const auto fail = [&](const QString &why) -> std::optional<QString> {
        db.rollback();
        setError(error, why);
        return std::nullopt;
    };
    const QString userId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QSqlQuery q(db);
    // The last three columns take fixed values, so twelve values are bound, in the order of the
    // first twelve columns.
    q.prepare(QStringLiteral("INSERT INTO users (UserId, Name, CreatedAt, Kind, MobNo, MobileVerified, Email, GoogleSub,"
                             " GuestDevice, PinHash, ReferredBy, LoginId, CountryId, StateId, PPic)"
                             " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '365', '0', '1')"));
    q.addBindValue(userId);
    q.addBindValue(user.uname);
    // Whole seconds here: a now of 5999 is stored as 5.
    q.addBindValue(now / 1000);
    q.addBindValue(kindName(user.kind));
    // A null QString would bind as NULL, so absent text is written as ''. The Google id, guest
    // device and PIN hash go through nullable instead and are NULL when absent.
    q.addBindValue(user.mobNo.isNull() ? QStringLiteral("") : user.mobNo);
    q.addBindValue(user.mobileVerified ? 1 : 0);
    q.addBindValue(user.email.isNull() ? QStringLiteral("") : user.email);
    q.addBindValue(nullable(user.googleSub));
    q.addBindValue(nullable(user.guestDevice));
    q.addBindValue(nullable(user.pinHash));
    q.addBindValue(user.referredBy.isNull() ? QStringLiteral("") : user.referredBy);
    q.addBindValue(user.loginId.isNull() ? QStringLiteral("") : user.loginId);
    if (!q.exec())
        return fail(q.lastError().text());

    // An account created without a verified number starts without the bonus; verifyMobile or
    // claimWelcomeBonus can grant it later.
    if (user.welcomeBonusPaise > 0 && user.mobileVerified) {
        QString why;
        // This tests whether the optional holds a value, not the bool inside. A held false means
        // the number or device had the bonus before, and the account is still created, just
        // without it.
        if (!grantWelcomeBonus(userId, user.mobNo, user.deviceId, user.welcomeBonusPaise, now, &why))
            return fail(why);
    }
    if (!db.commit())
        return fail(db.lastError().text());
    return userId;
}

// True means credited, false means someone matching had it before and nothing was written, and
// nullopt means a query failed. After nullopt the caller must roll back, because some of the three
// writes may already have run.
std::optional<bool> SignInStore::grantWelcomeBonus(const QString &userId, const QString &mobNo, const QString &deviceId,
                                                   qint64 amountPaise, qint64 now, QString *error)
{
    // Inside the caller's transaction. Once per user, number and device: any of them having had it
    // leaves this one without.
    QSqlDatabase db = m_database.db();
    QSqlQuery seen(db);
    // One match is enough: a new user with a new number on a device that was used for an earlier
    // claim gets nothing.
    seen.prepare(QStringLiteral("SELECT 1 FROM bonus_claims WHERE Kind = 'welcome' AND (UserId = ? OR MobNo = ? OR DeviceId = ?)"));
    seen.addBindValue(userId);
    seen.addBindValue(mobNo);
    seen.addBindValue(nullable(deviceId));
    if (!seen.exec()) {
        setError(error, seen.lastError().text());
        return std::nullopt;
    }
    if (seen.next())
        return false;
    QSqlQuery claim(db);
    claim.prepare(QStringLiteral("INSERT INTO bonus_claims (UserId, Kind, Amount, MobNo, DeviceId, ClaimedAt)"
                                 " VALUES (?, 'welcome', ?, ?, ?, ?)"));
    claim.addBindValue(userId);
    claim.addBindValue(amountPaise);
    claim.addBindValue(mobNo);
    claim.addBindValue(nullable(deviceId));
    claim.addBindValue(now);
    QSqlQuery credit(db);
    credit.prepare(QStringLiteral("INSERT INTO ledger (UserId, Wallet, Amount, Kind, Reference, CreatedAt)"
                                  " VALUES (?, 'bonus', ?, 'bonus', 'welcome', ?)"));
    credit.addBindValue(userId);
    credit.addBindValue(amountPaise);
    // The ledger takes seconds, while the claim row above keeps milliseconds.
    credit.addBindValue(now / 1000);
    QSqlQuery claimed(db);
    claimed.prepare(QStringLiteral("UPDATE users SET IsClaimedBonus = 1 WHERE UserId = ?"));
    claimed.addBindValue(userId);
    // The claim goes first, so if its uniqueness rule refuses it, the loop stops before any money
    // is entered in the ledger.
    for (QSqlQuery *q : {&claim, &credit, &claimed}) {
        if (!q->exec()) {
            setError(error, q->lastError().text());
            return std::nullopt;
        }
    }
    return true;
}

// Marks the number as the user's own and grants the bonus in the same transaction, so a failed
// grant also undoes the verification. Ok and WithBonus both mean the number is verified; they
// differ only in whether the bonus was credited now.
SignInStore::Verified SignInStore::verifyMobile(const QString &userId, const QString &mobNo, const QString &deviceId,
                                                qint64 welcomeBonusPaise, qint64 now, QString *error)
{
    QSqlDatabase db = m_database.db();
    if (userId.isEmpty() || mobNo.isEmpty() || !db.transaction()) {
        setError(error, userId.isEmpty() || mobNo.isEmpty() ? QStringLiteral("a user and a number") : db.lastError().text());
        return Verified::Failed;
    }
    const auto fail = [&](Verified outcome, const QString &why) {
        db.rollback();
        setError(error, why);
        return outcome;
    };
    // users_verified_mobile keeps one verified owner per number, also against a race.
    QSqlQuery owner(db);
    owner.prepare(QStringLiteral("SELECT UserId FROM users WHERE MobNo = ? AND MobileVerified = 1 AND UserId <> ?"));
    owner.addBindValue(mobNo);
    owner.addBindValue(userId);
    if (!owner.exec())
        return fail(Verified::Failed, owner.lastError().text());
    if (owner.next())
        return fail(Verified::TakenElsewhere, QStringLiteral("verified on another account"));
    // Ends the SELECT so that it is not still open on this connection while the transaction writes
    // and commits.
    owner.finish();
    QSqlQuery q(db);
    // Passes a user with no verified number, or one confirming the same number again. A user
    // verified with number A who asks for number B matches no row, so a verified number is not
    // replaced here.
    q.prepare(QStringLiteral("UPDATE users SET MobNo = ?, MobileVerified = 1 WHERE UserId = ? AND (MobileVerified = 0 OR MobNo = ?)"));
    q.addBindValue(mobNo);
    q.addBindValue(userId);
    q.addBindValue(mobNo);
    if (!q.exec()) {
        const QString why = q.lastError().text();
        // The check above can pass and another connection still verify the number first. The index
        // then refuses this update, and SQLite's message names the UNIQUE rule, which gives the
        // same outcome as the check.
        return fail(why.contains(QLatin1String("UNIQUE"), Qt::CaseInsensitive) ? Verified::TakenElsewhere : Verified::Failed, why);
    }
    // No row changed means either that the user holds another verified number or that there is no
    // such user; account tells the two apart.
    if (q.numRowsAffected() != 1)
        return fail(account(userId) ? Verified::HasAnother : Verified::Failed, QStringLiteral("another number is verified"));
    bool credited = false;
    if (welcomeBonusPaise > 0) {
        QString why;
        const auto granted = grantWelcomeBonus(userId, mobNo, deviceId, welcomeBonusPaise, now, &why);
        if (!granted)
            return fail(Verified::Failed, why);
        // False when the user, number or device had the bonus before, so verifying the same number
        // twice pays once and the second call ends in Ok.
        credited = *granted;
    }
    if (!db.commit())
        return fail(Verified::Failed, db.lastError().text());
    return credited ? Verified::WithBonus : Verified::Ok;
}

// Pays the bonus to an existing user on request. The checks run from the user's own earlier claim,
// to the verified number, to claims by the same number or device, and the first that fails decides
// the outcome.
SignInStore::Claim SignInStore::claimWelcomeBonus(const QString &userId, const QString &deviceId, qint64 amountPaise,
                                                  qint64 now, QString *error)
{
    QSqlDatabase db = m_database.db();
    if (userId.isEmpty() || amountPaise <= 0) {
        setError(error, QStringLiteral("a user and an amount"));
        return Claim::Failed;
    }
    // IMMEDIATE takes the write lock before the checks: a claim racing this one on another
    // connection waits for it and then finds the bonus claimed, instead of failing at its write.
    QSqlQuery begin(db);
    // Begun with a plain statement, so it is also ended with plain COMMIT and ROLLBACK statements.
    // Each return after fail is defined goes through one of them; a new one must as well, or the
    // write lock stays held.
    if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        setError(error, begin.lastError().text());
        return Claim::Failed;
    }
    const auto fail = [&](Claim outcome, const QString &why) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        setError(error, why);
        return outcome;
    };
    QSqlQuery user(db);
    // Either mark counts as claimed: the flag on the user or a welcome row in bonus_claims.
    user.prepare(QStringLiteral("SELECT MobNo, MobileVerified, IsClaimedBonus,"
                                " EXISTS (SELECT 1 FROM bonus_claims WHERE UserId = users.UserId AND Kind = 'welcome')"
                                " FROM users WHERE UserId = ?"));
    user.addBindValue(userId);
    if (!user.exec())
        return fail(Claim::Failed, user.lastError().text());
    if (!user.next())
        return fail(Claim::Failed, QStringLiteral("unknown user"));
    const QString mobNo = user.value(0).toString();
    const bool verified = user.value(1).toBool() && !mobNo.isEmpty();
    const bool claimed = user.value(2).toBool() || user.value(3).toBool();
    // The values are copied out above, so the SELECT can be closed before the transaction writes
    // or ends.
    user.finish();
    if (claimed)
        return fail(Claim::AlreadyClaimed, QStringLiteral("claimed before"));
    if (!verified)
        return fail(Claim::NotVerified, QStringLiteral("no verified number"));
    QString why;
    const auto granted = grantWelcomeBonus(userId, mobNo, deviceId, amountPaise, now, &why);
    if (!granted) {
        // The claim row's UNIQUE (UserId, Kind) stops a claim that raced this one past the check.
        const bool raced = why.contains(QLatin1String("UNIQUE"), Qt::CaseInsensitive);
        return fail(raced ? Claim::AlreadyClaimed : Claim::Failed, why);
    }
    // The user's own claim was ruled out above under the write lock, so false here comes from the
    // number or the device.
    if (!*granted)
        return fail(Claim::HadElsewhere, QStringLiteral("the number or the device had it"));
    QSqlQuery commit(db);
    if (!commit.exec(QStringLiteral("COMMIT")))
        return fail(Claim::Failed, commit.lastError().text());
    return Claim::Credited;
}

bool SignInStore::referralExists(const QString &code) const
{
    // Codes are compared in the form addHouseCode stores: " ab12 " is looked up as "AB12". A code
    // of blanks alone counts as absent.
    const QString canonical = code.trimmed().toUpper();
    if (canonical.isEmpty())
        return false;
    QSqlQuery q(m_database.db());
    // A code is good if an active user owns it or an active house code matches; one row from
    // either half is enough.
    q.prepare(QStringLiteral("SELECT 1 FROM users WHERE RefferCode = ? AND IsActive = 1"
                             " UNION ALL SELECT 1 FROM house_referral_codes WHERE Code = ? AND Active = 1"));
    q.addBindValue(canonical);
    q.addBindValue(canonical);
    return q.exec() && q.next();
}

// Adding a known code succeeds with added set to false and leaves its row as it is, so an inactive
// code is not made active again.
bool SignInStore::addHouseCode(const QString &code, QString *error, bool *added)
{
    QSqlQuery q(m_database.db());
    q.prepare(QStringLiteral("INSERT OR IGNORE INTO house_referral_codes (Code, Active) VALUES (?, 1)"));
    q.addBindValue(code.trimmed().toUpper());
    if (!q.exec()) {
        setError(error, q.lastError().text());
        return false;
    }
    if (added)
        *added = q.numRowsAffected() == 1;
    return true;
}

// ---- device sessions

std::optional<QString> SignInStore::openSession(const QString &userId, const QString &deviceId, qint64 now,
                                                QString *error)
{
    if (userId.isEmpty() || deviceId.isEmpty()) {
        setError(error, QStringLiteral("a session needs a user and a device"));
        return std::nullopt;
    }
    QSqlDatabase db = m_database.db();
    if (!db.transaction()) {
        setError(error, db.lastError().text());
        return std::nullopt;
    }
    // 32 random bytes give 43 characters in URL-safe base64 without padding. This text is what the
    // device keeps; only its hash is stored, so it cannot be read back later.
    const QString secret =
        QString::fromLatin1(randomBytes(32).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    QSqlQuery old(db);
    // Opening a session replaces the live one of the same user and device. Sessions on the user's
    // other devices go on.
    old.prepare(QStringLiteral("UPDATE sessions SET RevokedAt = ?, RevokeReason = 'replaced'"
                               " WHERE UserId = ? AND DeviceId = ? AND RevokedAt IS NULL"));
    old.addBindValue(now);
    old.addBindValue(userId);
    old.addBindValue(deviceId);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO sessions (UserId, DeviceId, TokenHash, CreatedAt, LastUsedAt, ExpiresAt)"
                             " VALUES (?, ?, ?, ?, ?, ?)"));
    q.addBindValue(userId);
    q.addBindValue(deviceId);
    q.addBindValue(tokenHash(secret));
    q.addBindValue(now);
    q.addBindValue(now);
    q.addBindValue(now + SessionLifetimeMs);
    // The conditions run left to right: the old session is revoked before the new row is inserted.
    // If a later step fails, the rollback brings the old session back, so the device is not left
    // without one.
    if (!old.exec() || !q.exec() || !db.commit()) {
        setError(error, q.lastError().isValid() ? q.lastError().text() : old.lastError().text());
        db.rollback();
        return std::nullopt;
    }
    return secret;
}

// One UPDATE both checks and renews the session, leaving no gap in which it could be revoked
// between the two. Each successful check moves the expiry to a full lifetime from now; a session
// whose ExpiresAt equals now is already over.
bool SignInStore::checkSession(const QString &userId, const QString &deviceId, const QString &secret, qint64 now)
{
    if (userId.isEmpty() || deviceId.isEmpty() || secret.isEmpty())
        return false;
    QSqlQuery q(m_database.db());
    q.prepare(QStringLiteral("UPDATE sessions SET LastUsedAt = ?, ExpiresAt = ?"
                             " WHERE TokenHash = ? AND UserId = ? AND DeviceId = ? AND RevokedAt IS NULL AND ExpiresAt > ?"));
    q.addBindValue(now);
    q.addBindValue(now + SessionLifetimeMs);
    q.addBindValue(tokenHash(secret));
    q.addBindValue(userId);
    q.addBindValue(deviceId);
    q.addBindValue(now);
    return q.exec() && q.numRowsAffected() == 1;
}

// Looks among device sessions first and then in user_tokens. A token from the second table has no
// expiry test and yields an owner with a null device id.
std::optional<SignInStore::TokenOwner> SignInStore::ownerOfToken(const QString &secret, qint64 now)
{
    if (secret.isEmpty())
        return std::nullopt;
    const QByteArray hash = tokenHash(secret);
    QSqlQuery q(m_database.db());
    q.prepare(QStringLiteral("SELECT UserId, DeviceId FROM sessions WHERE TokenHash = ? AND RevokedAt IS NULL AND ExpiresAt > ?"));
    q.addBindValue(hash);
    q.addBindValue(now);
    if (q.exec() && q.next()) {
        TokenOwner owner{q.value(0).toString(), q.value(1).toString()};
        // Called for its effect: using the token renews the session's lifetime.
        checkSession(owner.userId, owner.deviceId, secret, now);
        return owner;
    }
    QSqlQuery dev(m_database.db());
    dev.prepare(QStringLiteral("SELECT UserId FROM user_tokens WHERE TokenHash = ?"));
    dev.addBindValue(hash);
    if (dev.exec() && dev.next())
        return TokenOwner{dev.value(0).toString(), QString()};
    return std::nullopt;
}

// Ends the user's sessions on all devices and returns how many rows changed. Sessions that had
// expired without being revoked are included, so the number can exceed what liveSessions reported.
// A failed query gives 0.
int SignInStore::revokeUser(const QString &userId, qint64 now, const QString &reason)
{
    // The operator's own tokens (--create-user) stay: they are the operator's, not a device's.
    QSqlQuery q(m_database.db());
    q.prepare(QStringLiteral("UPDATE sessions SET RevokedAt = ?, RevokeReason = ? WHERE UserId = ? AND RevokedAt IS NULL"));
    q.addBindValue(now);
    q.addBindValue(reason);
    q.addBindValue(userId);
    return q.exec() ? q.numRowsAffected() : 0;
}

int SignInStore::liveSessions(const QString &userId, qint64 now) const
{
    QSqlQuery q(m_database.db());
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM sessions WHERE UserId = ? AND RevokedAt IS NULL AND ExpiresAt > ?"));
    q.addBindValue(userId);
    q.addBindValue(now);
    return q.exec() && q.next() ? q.value(0).toInt() : 0;
}

// ---- one-time codes

QString SignInStore::purposeName(Purpose purpose)
{
    // The names are stored in otps and are part of each MAC. Renaming one would stop codes already
    // issued under it from being found or matched.
    switch (purpose) {
    case Purpose::Register: return QStringLiteral("register");
    case Purpose::VerifyMobile: return QStringLiteral("verify_mobile");
    case Purpose::Withdraw: return QStringLiteral("withdraw");
    case Purpose::Login: break;
    }
    return QStringLiteral("login");
}

// The fields are joined with '|', so a login code 0042 for number N with no user is signed as
// "login|N||0042". A null and an empty userId give the same text, and issueOtp and consumeOtp must
// pass equal values for the MACs to agree.
QByteArray SignInStore::codeMac(Purpose purpose, const QString &mobNo, const QString &userId, const QString &code) const
{
    // Bound to what it was sent for: a code for one purpose, number or user proves nothing else.
    const QByteArray message = (purposeName(purpose) + QLatin1Char('|') + mobNo + QLatin1Char('|') + userId +
                                QLatin1Char('|') + code)
                                   .toUtf8();
    return QMessageAuthenticationCode::hash(message, m_otpKey, QCryptographicHash::Sha256);
}

std::optional<QString> SignInStore::issueOtp(Purpose purpose, const QString &mobNo, const QString &userId, int digits,
                                             qint64 lifetimeMs, qint64 now, QString *error)
{
    if ((digits != 4 && digits != 6) || mobNo.isEmpty()) {
        setError(error, QStringLiteral("a code has 4 or 6 digits and a number"));
        return std::nullopt;
    }
    // The bound is exclusive, so 4 digits cover 0 to 9999 and 6 digits 0 to 999999. The number is
    // padded with zeros to its full width: 42 becomes "0042".
    const quint32 bound = digits == 4 ? 10000 : 1000000;
    const QString code = QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(bound), digits, 10, QLatin1Char('0'));
    QSqlDatabase db = m_database.db();
    if (!db.transaction()) {
        setError(error, db.lastError().text());
        return std::nullopt;
    }
    QSqlQuery old(db);
    // consumeOtp reads a single live row, so the earlier code for the same number, purpose and
    // user is retired before a new one is added. ifnull lets rows stored without a user match the
    // ''.
    old.prepare(QStringLiteral("UPDATE otps SET State = 'superseded'"
                               " WHERE MobNo = ? AND Purpose = ? AND ifnull(UserId, '') = ? AND State = 'live'"));
    old.addBindValue(mobNo);
    old.addBindValue(purposeName(purpose));
    // A null QString would bind as NULL, and a comparison with NULL matches no row, so the old
    // code would stay live.
    old.addBindValue(userId.isNull() ? QStringLiteral("") : userId);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO otps (Purpose, MobNo, UserId, CodeMac, Digits, CreatedAt, ExpiresAt)"
                             " VALUES (?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(purposeName(purpose));
    q.addBindValue(mobNo);
    q.addBindValue(nullable(userId));
    q.addBindValue(codeMac(purpose, mobNo, userId, code));
    q.addBindValue(digits);
    q.addBindValue(now);
    q.addBindValue(now + lifetimeMs);
    // Retiring the old code and adding the new one succeed or fail together; after a failure the
    // earlier code is still usable.
    if (!old.exec() || !q.exec() || !db.commit()) {
        setError(error, q.lastError().isValid() ? q.lastError().text() : old.lastError().text());
        db.rollback();
        return std::nullopt;
    }
    return code;
}

SignInStore::OtpCheck SignInStore::consumeOtp(Purpose purpose, const QString &mobNo, const QString &userId,
                                              const QString &code, int maxAttempts, qint64 now)
{
    // Finds the live code, then tests its expiry, then the code itself. A code leaves the live
    // state by being used, expiring, running out of attempts or being superseded, and after that
    // the answer is None.
    QSqlDatabase db = m_database.db();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT Id, CodeMac, ExpiresAt, Attempts FROM otps"
                             " WHERE MobNo = ? AND Purpose = ? AND ifnull(UserId, '') = ? AND State = 'live'"));
    q.addBindValue(mobNo);
    q.addBindValue(purposeName(purpose));
    q.addBindValue(userId.isNull() ? QStringLiteral("") : userId);
    if (!q.exec() || !q.next())
        return OtpCheck::None;
    const qint64 id = q.value(0).toLongLong();
    const QByteArray mac = q.value(1).toByteArray();
    const qint64 expiresAt = q.value(2).toLongLong();
    const int attempts = q.value(3).toInt();
    q.finish();
    // The State = 'live' condition makes the change happen once. If two calls present the right
    // code together, one updates the row and gets Ok; the other changes nothing and gets None.
    const auto setState = [&](const char *state, int attemptsAfter) {
        QSqlQuery u(db);
        u.prepare(QStringLiteral("UPDATE otps SET State = ?, Attempts = ? WHERE Id = ? AND State = 'live'"));
        u.addBindValue(QLatin1String(state));
        u.addBindValue(attemptsAfter);
        u.addBindValue(id);
        return u.exec() && u.numRowsAffected() == 1;
    };
    // Tested before the code, so a right code presented at exactly expiresAt is Expired and does
    // not count as an attempt.
    if (now >= expiresAt) {
        setState("expired", attempts);
        return OtpCheck::Expired;
    }
    if (equalInConstantTime(mac, codeMac(purpose, mobNo, userId, code)))
        return setState("used", attempts) ? OtpCheck::Ok : OtpCheck::None;
    const int after = attempts + 1;
    // With maxAttempts 3, the first two wrong codes leave the row live with 1 and 2 attempts and
    // the third makes it exhausted. That third call still answers Wrong; a fourth finds no live
    // code and answers None, even with the right code.
    setState(after >= maxAttempts ? "exhausted" : "live", after);
    return OtpCheck::Wrong;
}

std::optional<SignInStore::Purpose> SignInStore::livePurpose(const QString &mobNo, qint64 now) const
{
    QSqlQuery q(m_database.db());
    // Considers just the two purposes used for signing in, so a pending withdrawal or number check
    // does not show up here. Id settles codes created in the same millisecond.
    q.prepare(QStringLiteral("SELECT Purpose FROM otps WHERE MobNo = ? AND State = 'live' AND ExpiresAt > ?"
                             " AND Purpose IN ('login', 'register') ORDER BY CreatedAt DESC, Id DESC LIMIT 1"));
    q.addBindValue(mobNo);
    q.addBindValue(now);
    if (!q.exec() || !q.next())
        return std::nullopt;
    return q.value(0).toString() == QLatin1String("register") ? Purpose::Register : Purpose::Login;
}

std::optional<qint64> SignInStore::lastOtpAt(const QString &mobNo) const
{
    QSqlQuery q(m_database.db());
    q.prepare(QStringLiteral("SELECT MAX(CreatedAt) FROM otps WHERE MobNo = ?"));
    q.addBindValue(mobNo);
    // MAX over no rows still returns one row, holding NULL, so a number that never had a code is
    // recognised by the null value rather than by a missing row.
    if (!q.exec() || !q.next() || q.value(0).isNull())
        return std::nullopt;
    return q.value(0).toLongLong();
}

// Counts codes of every purpose and state, superseded and used ones too, so asking again does not
// lower the count. A code created exactly at since is left out.
int SignInStore::otpsSince(const QString &mobNo, qint64 since) const
{
    QSqlQuery q(m_database.db());
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM otps WHERE MobNo = ? AND CreatedAt > ?"));
    q.addBindValue(mobNo);
    q.addBindValue(since);
    return q.exec() && q.next() ? q.value(0).toInt() : 0;
}

// ---- throttle

SignInStore::Hit SignInStore::hit(const QString &key, qint64 windowMs, int max, qint64 now)
{
    // Counts hits per key in a fixed window that opens with the first hit. With max 3 and a window
    // of 60000, hits at 0, 10 and 20 pass, and one at 30 is refused with a wait of 0 + 60000 - 30
    // = 59970. From 60000 on a new window begins.
    QSqlDatabase db = m_database.db();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT WindowStart, Count FROM throttle WHERE Key = ?"));
    q.addBindValue(key);
    qint64 start = now;
    int count = 0;
    if (q.exec() && q.next()) {
        start = q.value(0).toLongLong();
        count = q.value(1).toInt();
        // A start later than now means the clock went back. The window is restarted then, as
        // otherwise the key could stay blocked until the clock caught up.
        if (now - start >= windowMs || now < start) {
            start = now;
            count = 0;
        }
    }
    q.finish();
    // Refused hits are not written, so trying again does not lengthen the wait.
    if (count >= max)
        return {false, start + windowMs - now};
    QSqlQuery u(db);
    u.prepare(QStringLiteral("INSERT INTO throttle (Key, WindowStart, Count) VALUES (?, ?, ?)"
                             " ON CONFLICT (Key) DO UPDATE SET WindowStart = excluded.WindowStart, Count = excluded.Count"));
    u.addBindValue(key);
    u.addBindValue(start);
    u.addBindValue(count + 1);
    u.exec();
    return {true, 0};
}

// Asks whether the next hit would be refused, without counting one. It has to use the same window
// rules as hit; a window that is over or starts in the future counts as free, as does a key with
// no row.
bool SignInStore::exhausted(const QString &key, qint64 windowMs, int max, qint64 now) const
{
    QSqlQuery q(m_database.db());
    q.prepare(QStringLiteral("SELECT WindowStart, Count FROM throttle WHERE Key = ?"));
    q.addBindValue(key);
    if (!q.exec() || !q.next())
        return false;
    const qint64 start = q.value(0).toLongLong();
    return now >= start && now - start < windowMs && q.value(1).toInt() >= max;
}

// ---- devices

bool SignInStore::setPushToken(const QString &userId, const QString &deviceId, const QString &token, qint64 now,
                               QString *error)
{
    QSqlDatabase db = m_database.db();
    if (!db.transaction()) {
        setError(error, db.lastError().text());
        return false;
    }
    QSqlQuery release(db);
    // A push token belongs to one user and device at a time. Taking it from other rows keeps
    // messages for a former user of the device from reaching the new one.
    release.prepare(QStringLiteral("UPDATE devices SET FcmToken = NULL WHERE FcmToken = ? AND NOT (UserId = ? AND DeviceId = ?)"));
    release.addBindValue(token);
    release.addBindValue(userId);
    release.addBindValue(deviceId);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO devices (UserId, DeviceId, FcmToken, UpdatedAt) VALUES (?, ?, ?, ?)"
                             " ON CONFLICT (UserId, DeviceId) DO UPDATE SET FcmToken = excluded.FcmToken,"
                             " UpdatedAt = excluded.UpdatedAt"));
    q.addBindValue(userId);
    q.addBindValue(deviceId);
    q.addBindValue(nullable(token));
    q.addBindValue(now);
    // An empty token skips the release and is stored as NULL, which clears the device's token.
    // Otherwise the release and the upsert are committed together, so the token is not lost if the
    // second write fails.
    if ((!token.isEmpty() && !release.exec()) || !q.exec() || !db.commit()) {
        setError(error, q.lastError().isValid() ? q.lastError().text() : release.lastError().text());
        db.rollback();
        return false;
    }
    return true;
}

std::optional<QString> SignInStore::pushToken(const QString &userId, const QString &deviceId) const
{
    QSqlQuery q(m_database.db());
    q.prepare(QStringLiteral("SELECT FcmToken FROM devices WHERE UserId = ? AND DeviceId = ?"));
    q.addBindValue(userId);
    q.addBindValue(deviceId);
    if (!q.exec() || !q.next())
        return std::nullopt;
    // A device row can exist without a token, for instance when just a report was recorded. The
    // result then holds an empty string, so callers have to test for that as well as for nullopt.
    return q.value(0).toString();
}

// Shares the devices row with setPushToken: each upsert names only its own columns, so a report
// leaves the token alone and a token leaves the report alone. Unlike recordDevice in ProfileStore,
// this keeps a report per device rather than one per user, and it does not store Verified.
bool SignInStore::recordDeviceReport(const QString &deviceId, const DeviceReport &report, qint64 now, QString *error)
{
    QSqlQuery q(m_database.db());
    q.prepare(QStringLiteral("INSERT INTO devices (UserId, DeviceId, Installer, DeviceModel, DeviceName, Os, Width, Height,"
                             " AppVersion, UpdatedAt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
                             " ON CONFLICT (UserId, DeviceId) DO UPDATE SET Installer = excluded.Installer,"
                             " DeviceModel = excluded.DeviceModel, DeviceName = excluded.DeviceName, Os = excluded.Os,"
                             " Width = excluded.Width, Height = excluded.Height, AppVersion = excluded.AppVersion,"
                             " UpdatedAt = excluded.UpdatedAt"));
    const auto text = [](const QString &value) { return value.isNull() ? QStringLiteral("") : value; };
    q.addBindValue(report.UserId);
    q.addBindValue(deviceId);
    q.addBindValue(text(report.Installer));
    q.addBindValue(text(report.DeviceModel));
    q.addBindValue(text(report.DeviceName));
    q.addBindValue(text(report.Os));
    q.addBindValue(report.Width);
    q.addBindValue(report.Height);
    q.addBindValue(text(report.AppVersion));
    q.addBindValue(now);
    if (!q.exec()) {
        setError(error, q.lastError().text());
        return false;
    }
    return true;
}

// A fresh salt is drawn on each call, so the same PIN gives different text every time. Stored
// values can therefore be compared only through checkPin, not with each other.
QString SignInStore::hashPin(const QString &pin, int rounds)
{
    const QByteArray salt = randomBytes(16);
    const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, pin.toUtf8(), salt, rounds, 32);
    // The rounds and the salt travel with the key, so PINs hashed earlier can still be checked
    // after the caller picks another number of rounds. Base64 contains no '$', which keeps the
    // four parts easy to split.
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(rounds)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(key.toBase64()));
}

bool SignInStore::checkPin(const QString &pin, const QString &stored)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    // Text that is not four parts under this scheme name is refused, which covers an account with
    // no PIN: an empty string splits into a single part.
    if (parts.size() != 4 || parts[0] != QLatin1String("pbkdf2-sha256"))
        return false;
    bool ok = false;
    const int rounds = parts[1].toInt(&ok);
    // The rounds come from stored text, so a value that is not a positive number is refused before
    // any key is derived.
    if (!ok || rounds <= 0)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray key = QByteArray::fromBase64(parts[3].toLatin1());
    return equalInConstantTime(
        key, QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, pin.toUtf8(), salt, rounds, key.size()));
}

} // namespace ludo::server
