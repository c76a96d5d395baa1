#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace ludo::server {

class Database;

// The dice records of finished games, kept for good: a player may check a game long after it, and
// after the server has restarted. Written once per hand, when the game is over; never before, so
// nothing here tells the outcome of a running game.
class FairStore
{
public:
    explicit FairStore(Database &database) : m_database(database) {}

    // false, with *error, when it cannot be written; a hand written twice keeps its first record.
    bool put(const QString &handId, const QByteArray &json, QString *error = nullptr);
    std::optional<QByteArray> get(const QString &handId) const;

private:
    Database &m_database;
};

} // namespace ludo::server
