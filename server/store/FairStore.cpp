/*
 * Files one JSON record per hand under its id and returns it as bytes, without parsing it.
 */
#include "store/FairStore.h"

#include "store/Database.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

namespace ludo::server {

bool FairStore::put(const QString &handId, const QByteArray &json, QString *error)
{
    QSqlQuery q(m_database.db());
    // A second put for the same hand changes nothing yet still returns true, so success does not
    // prove that this json is the stored one.
    q.prepare(QStringLiteral("INSERT OR IGNORE INTO fair_hands (HandId, Record, FinishedAt) VALUES (?, ?, ?)"));
    q.addBindValue(handId);
    q.addBindValue(json);
    q.addBindValue(QDateTime::currentSecsSinceEpoch());
    if (q.exec())
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

std::optional<QByteArray> FairStore::get(const QString &handId) const
{
    QSqlQuery q(m_database.db());
    q.prepare(QStringLiteral("SELECT Record FROM fair_hands WHERE HandId = ?"));
    q.addBindValue(handId);
    if (!q.exec() || !q.next())
        return std::nullopt;
    return q.value(0).toByteArray();
}

} // namespace ludo::server
