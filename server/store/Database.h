#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <memory>

namespace ludo::server {

// One schema step. Steps are applied in order, each in its own transaction, and the database
// remembers the last one it ran (SQLite's user_version), so a step never runs twice.
struct Migration
{
    int version = 0;
    QString description;
    QStringList statements;
};

// The backend's SQLite file. Opening creates it (and its folder) on first start and brings the
// schema up to date; a file made by a newer server is refused rather than guessed at.
class Database
{
public:
    static constexpr const char *FileName = "ludo-server.sqlite";

    // nullptr and *error when the folder or the file cannot be used or a migration fails.
    static std::unique_ptr<Database> open(const QString &dataDir, QString *error);
    // The same with a given list of steps (tests use it to check the runner itself).
    static std::unique_ptr<Database> open(const QString &dataDir, const QList<Migration> &steps, QString *error);
    ~Database();

    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    QSqlDatabase db() const { return QSqlDatabase::database(m_connectionName, false); }
    int schemaVersion() const;
    QString filePath() const { return m_filePath; }

    // The schema of this build, oldest step first.
    static const QList<Migration> &migrations();

private:
    Database(QString connectionName, QString filePath);
    bool migrate(const QList<Migration> &steps, QString *error);

    QString m_connectionName;
    QString m_filePath;
};

} // namespace ludo::server
