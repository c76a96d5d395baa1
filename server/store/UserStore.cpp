/*
 * Creates users, hands out their tokens and checks them, on top of the SQL database. A token
 * leaves this code once, as the return value of createUser or issueToken; the user_tokens table
 * receives only its hash, so verifyToken hashes what a client presents and looks for that row. A
 * user may hold several tokens at a time, since issueToken adds a row and removes none. The
 * lookups answer a failed query the same way as a missing row.
 */
#include "store/UserStore.h"

#include "store/Database.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace ludo::server {

namespace {

QString newToken()
{
    // The buffer may start uninitialised because the generator fills all of it, as eight 32-bit
    // words. The size must therefore stay a multiple of four. Unpadded Base64 turns the 32 bytes
    // into 43 characters.
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(bytes.data()),
                                         reinterpret_cast<quint32 *>(bytes.data() + bytes.size()));
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Tokens carry 256 random bits, so a plain SHA-256 is enough: there is nothing to guess.
QByteArray tokenHash(const QString &token)
{
    return QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256);
}

// Returns the reason a name is refused, or an empty string when it is usable; createUser tests
// just for that emptiness.
QString nameProblem(const QString &name)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("the user name is empty");
    if (name.size() > UserStore::MaxNameLength)
        return QStringLiteral("the user name is longer than %1 characters").arg(UserStore::MaxNameLength);
    // Format characters are invisible ones such as zero-width joiners and direction overrides,
    // with which two different names could look the same.
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return QStringLiteral("the user name contains control characters");
    }
    return {};
}

} // namespace

UserStore::UserStore(Database &database) : m_database(database) {}

std::optional<UserStore::Credentials> UserStore::createUser(const QString &name, QString *error)
{
    const QString problem = nameProblem(name);
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        return std::nullopt;
    }
    QSqlDatabase db = m_database.db();
    if (!db.transaction()) {
        if (error)
            *error = db.lastError().text();
        return std::nullopt;
    }
    Credentials credentials{QUuid::createUuid().toString(QUuid::WithoutBraces), newToken()};
    const qint64 now = QDateTime::currentSecsSinceEpoch();

    QSqlQuery user(db);
    user.prepare(QStringLiteral("INSERT INTO users (UserId, Name, CreatedAt) VALUES (?, ?, ?)"));
    user.addBindValue(credentials.UserId);
    user.addBindValue(name.trimmed());
    user.addBindValue(now);
    QSqlQuery token(db);
    token.prepare(QStringLiteral("INSERT INTO user_tokens (TokenHash, UserId, CreatedAt) VALUES (?, ?, ?)"));
    token.addBindValue(tokenHash(credentials.UserToken));
    token.addBindValue(credentials.UserId);
    token.addBindValue(now);
    // The order matters: the token's row names the user's row, so it is inserted second, and the
    // short-circuit skips it when the first insert fails. Both become visible with the commit, so
    // no user is left without a first token.
    if (!user.exec() || !token.exec() || !db.commit()) {
        if (error)
            *error = user.lastError().isValid() ? user.lastError().text() : token.lastError().text();
        db.rollback();
        return std::nullopt;
    }
    return credentials;
}

std::optional<QString> UserStore::issueToken(const QString &userId, QString *error)
{
    if (!userExists(userId)) {
        if (error)
            *error = QStringLiteral("no such user");
        return std::nullopt;
    }
    const QString value = newToken();
    QSqlQuery query(m_database.db());
    query.prepare(QStringLiteral("INSERT INTO user_tokens (TokenHash, UserId, CreatedAt) VALUES (?, ?, ?)"));
    query.addBindValue(tokenHash(value));
    query.addBindValue(userId);
    query.addBindValue(QDateTime::currentSecsSinceEpoch());
    if (!query.exec()) {
        if (error)
            *error = query.lastError().text();
        return std::nullopt;
    }
    return value;
}

bool UserStore::verifyToken(const QString &userId, const QString &token) const
{
    if (userId.isEmpty() || token.isEmpty())
        return false;
    QSqlQuery query(m_database.db());
    // Both columns must match, so a valid token presented with another user's id is refused.
    query.prepare(QStringLiteral("SELECT 1 FROM user_tokens WHERE TokenHash = ? AND UserId = ?"));
    query.addBindValue(tokenHash(token));
    query.addBindValue(userId);
    return query.exec() && query.next();
}

bool UserStore::userExists(const QString &userId) const { return userName(userId).has_value(); }

std::optional<QString> UserStore::userName(const QString &userId) const
{
    if (userId.isEmpty())
        return std::nullopt;
    QSqlQuery query(m_database.db());
    query.prepare(QStringLiteral("SELECT Name FROM users WHERE UserId = ?"));
    query.addBindValue(userId);
    if (!query.exec() || !query.next())
        return std::nullopt;
    return query.value(0).toString();
}

} // namespace ludo::server
