/*
 * Keeps two small tables of overrides: lobby_layouts, keyed by user, and operator_texts, keyed by
 * a text name. Writes are upserts, so a key holds one row whose latest value wins, stamped with
 * the time the caller passes. Reads give nullopt both when no row exists and when the query fails,
 * and the caller cannot tell these apart. A layout passes through the JSON codec in both
 * directions, while a text is stored as given.
 */
#include "store/OperatorStore.h"

#include "store/Database.h"

#include "platform/json/Json.h"

#include <QSqlError>
#include <QSqlQuery>

namespace ludo::server {

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

OperatorStore::OperatorStore(Database &database) : m_database(database) {}

std::optional<LobbyGames> OperatorStore::lobbyGames(const QString &userId) const
{
    if (userId.isEmpty())
        return std::nullopt;
    QSqlQuery q(m_database.db());
    q.prepare(QStringLiteral("SELECT Layout FROM lobby_layouts WHERE UserId = ?"));
    q.addBindValue(userId);
    if (!q.exec() || !q.next())
        return std::nullopt;
    // Written by setLobbyGames through the codec; a row that no longer reads keeps the default.
    return json::read<LobbyGames>(q.value(0).toString().toUtf8());
}

bool OperatorStore::setLobbyGames(const QString &userId, const LobbyGames &layout, qint64 now, QString *error)
{
    // The user is looked up first so that an unknown id gets a plain message instead of a database
    // error. A lookup that itself fails is reported as an unknown user too.
    QSqlQuery user(m_database.db());
    user.prepare(QStringLiteral("SELECT 1 FROM users WHERE UserId = ?"));
    user.addBindValue(userId);
    if (userId.isEmpty() || !user.exec() || !user.next()) {
        setError(error, QStringLiteral("Unknown user"));
        return false;
    }
    QSqlQuery q(m_database.db());
    q.prepare(QStringLiteral("INSERT INTO lobby_layouts (UserId, Layout, UpdatedAt) VALUES (?, ?, ?)"
                             " ON CONFLICT (UserId) DO UPDATE SET Layout = excluded.Layout, UpdatedAt = excluded.UpdatedAt"));
    q.addBindValue(userId);
    q.addBindValue(QString::fromUtf8(json::write(layout)));
    q.addBindValue(now);
    if (!q.exec()) {
        setError(error, q.lastError().text());
        return false;
    }
    return true;
}

bool OperatorStore::clearLobbyGames(const QString &userId, bool *removed, QString *error)
{
    QSqlQuery q(m_database.db());
    q.prepare(QStringLiteral("DELETE FROM lobby_layouts WHERE UserId = ?"));
    q.addBindValue(userId);
    if (!q.exec()) {
        setError(error, q.lastError().text());
        return false;
    }
    // Deleting no row is still a success; removed tells a cleared layout from one that was never
    // there. It is left untouched when the delete fails.
    if (removed)
        *removed = q.numRowsAffected() > 0;
    return true;
}

std::optional<QString> OperatorStore::text(const QString &key) const
{
    QSqlQuery q(m_database.db());
    q.prepare(QStringLiteral("SELECT Text FROM operator_texts WHERE Key = ?"));
    q.addBindValue(key);
    if (!q.exec() || !q.next())
        return std::nullopt;
    return q.value(0).toString();
}

bool OperatorStore::setText(const QString &key, const QString &text, qint64 now, QString *error)
{
    QSqlQuery q(m_database.db());
    q.prepare(QStringLiteral("INSERT INTO operator_texts (Key, Text, UpdatedAt) VALUES (?, ?, ?)"
                             " ON CONFLICT (Key) DO UPDATE SET Text = excluded.Text, UpdatedAt = excluded.UpdatedAt"));
    q.addBindValue(key);
    q.addBindValue(text);
    q.addBindValue(now);
    if (!q.exec()) {
        setError(error, q.lastError().text());
        return false;
    }
    return true;
}

// Also returns true when nothing was stored under key, since a DELETE that matches no row is no
// error.
bool OperatorStore::clearText(const QString &key, QString *error)
{
    QSqlQuery q(m_database.db());
    q.prepare(QStringLiteral("DELETE FROM operator_texts WHERE Key = ?"));
    q.addBindValue(key);
    if (!q.exec()) {
        setError(error, q.lastError().text());
        return false;
    }
    return true;
}

} // namespace ludo::server
