/*
 * Reads a user's profile and Guid from the users table, switches the account's active flag, and
 * keeps one device report per user in device_reports. verifyGuid builds on guidOf, which turns
 * every failure into an empty string, so an empty value has to count as no match. Reads do not
 * tell a missing row from a failed query, while the writes return false and explain through error.
 */
#include "store/ProfileStore.h"

#include "store/Database.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

namespace ludo::server {

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Length first, then every byte: the time taken does not tell how much of a guess was right.
bool equalInConstantTime(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    // Differing bits are gathered with OR and the loop has no early exit, so diff ends at 0 only
    // when every pair of bytes is equal.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// A null QString binds as SQL NULL; the text columns hold '' for nothing.
QString text(const QString &value) { return value.isNull() ? QStringLiteral("") : value; }

} // namespace

ProfileStore::ProfileStore(Database &database) : m_database(database) {}

std::optional<StoredProfile> ProfileStore::profile(const QString &userId) const
{
    if (userId.isEmpty())
        return std::nullopt;
    QSqlQuery q(m_database.db());
    q.prepare(QStringLiteral("SELECT UserId, Guid, Name, LoginId, PPic, FullName, MobNo, Email, ReferredBy,"
                             " IsProfileLock, CountryId, StateId, IsKYC, RefferCode, IsActive, IsClaimedBonus,"
                             " GamesPlayed, GamesWon, TwoPWin, FourPWin, PvtTblWin, MobileVerified FROM users WHERE UserId = ?"));
    q.addBindValue(userId);
    if (!q.exec() || !q.next())
        return std::nullopt;
    StoredProfile p;
    // The index follows the SELECT list, so a column added or moved there needs the same change at
    // the same place here. Note the crossed names: value 2 is users.Name and goes to UName, value
    // 5 is FullName and goes to Name.
    int i = 0;
    p.UserId = q.value(i++).toString();
    p.Guid = q.value(i++).toString();
    p.UName = q.value(i++).toString();
    p.LoginId = q.value(i++).toString();
    p.PPic = q.value(i++).toString();
    p.Name = q.value(i++).toString();
    p.MobNo = q.value(i++).toString();
    p.Email = q.value(i++).toString();
    p.ReferredBy = q.value(i++).toString();
    p.IsProfileLock = q.value(i++).toBool();
    p.CountryId = q.value(i++).toString();
    p.StateId = q.value(i++).toString();
    p.IsKYC = q.value(i++).toBool();
    p.RefferCode = q.value(i++).toString();
    p.IsActive = q.value(i++).toBool();
    p.IsClaimedBonus = q.value(i++).toBool();
    p.GamesPlayed = q.value(i++).toInt();
    p.GamesWon = q.value(i++).toInt();
    p.TwoPWin = q.value(i++).toInt();
    p.FourPWin = q.value(i++).toInt();
    p.PvtTblWin = q.value(i++).toInt();
    p.MobileVerified = q.value(i++).toBool();
    return p;
}

QString ProfileStore::guidOf(const QString &userId) const
{
    if (userId.isEmpty())
        return {};
    QSqlQuery q(m_database.db());
    q.prepare(QStringLiteral("SELECT Guid FROM users WHERE UserId = ?"));
    q.addBindValue(userId);
    if (!q.exec() || !q.next())
        return {};
    return q.value(0).toString();
}

bool ProfileStore::verifyGuid(const QString &userId, const QString &guid) const
{
    if (guid.isEmpty())
        return false;
    // An unknown user, a failed query and a user without a Guid all give an empty string here, and
    // none of them may verify.
    const QString stored = guidOf(userId);
    return !stored.isEmpty() && equalInConstantTime(stored.toUtf8(), guid.toUtf8());
}

bool ProfileStore::setActive(const QString &userId, bool active, QString *error)
{
    QSqlQuery q(m_database.db());
    q.prepare(QStringLiteral("UPDATE users SET IsActive = ? WHERE UserId = ?"));
    q.addBindValue(active ? 1 : 0);
    q.addBindValue(userId);
    if (!q.exec()) {
        setError(error, q.lastError().text());
        return false;
    }
    // An UPDATE that matches no row is no SQL error, so the row count is what exposes an unknown
    // user. Setting the flag to the value it already has still counts as one row.
    if (q.numRowsAffected() != 1) {
        setError(error, QStringLiteral("no such user"));
        return false;
    }
    return true;
}

bool ProfileStore::recordDevice(const DeviceReport &report, QString *error)
{
    QSqlQuery q(m_database.db());
    // REPLACE drops the user's old row and inserts a new one. A column left out of this list would
    // therefore fall back to its default instead of keeping its earlier value.
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO device_reports (UserId, Installer, DeviceModel, DeviceName, Os,"
                             " Width, Height, AppVersion, Verified, ReceivedAt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(report.UserId);
    q.addBindValue(text(report.Installer));
    q.addBindValue(text(report.DeviceModel));
    q.addBindValue(text(report.DeviceName));
    q.addBindValue(text(report.Os));
    q.addBindValue(report.Width);
    q.addBindValue(report.Height);
    q.addBindValue(text(report.AppVersion));
    q.addBindValue(report.Verified ? 1 : 0);
    // The time of receipt comes from the server's clock, not from the report, and deviceReport
    // does not return it.
    q.addBindValue(QDateTime::currentSecsSinceEpoch());
    if (!q.exec()) {
        // The foreign key refuses an unknown user.
        setError(error, q.lastError().text());
        return false;
    }
    return true;
}

std::optional<DeviceReport> ProfileStore::deviceReport(const QString &userId) const
{
    QSqlQuery q(m_database.db());
    q.prepare(QStringLiteral("SELECT UserId, Installer, DeviceModel, DeviceName, Os, Width, Height, AppVersion, Verified"
                             " FROM device_reports WHERE UserId = ?"));
    q.addBindValue(userId);
    if (!q.exec() || !q.next())
        return std::nullopt;
    // These fixed positions must match the SELECT list above.
    DeviceReport r;
    r.UserId = q.value(0).toString();
    r.Installer = q.value(1).toString();
    r.DeviceModel = q.value(2).toString();
    r.DeviceName = q.value(3).toString();
    r.Os = q.value(4).toString();
    r.Width = q.value(5).toInt();
    r.Height = q.value(6).toInt();
    r.AppVersion = q.value(7).toString();
    r.Verified = q.value(8).toBool();
    return r;
}

} // namespace ludo::server
