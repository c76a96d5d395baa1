#pragma once

#include <QString>

#include <optional>

namespace ludo::server {

class Database;

// Users of the development backend and the tokens that prove who a connection is. Tokens are
// random, shown once when issued, and kept only as SHA-256 hashes.
class UserStore
{
public:
    explicit UserStore(Database &database);

    struct Credentials
    {
        QString UserId;
        QString UserToken;
    };

    static constexpr int MaxNameLength = 64;

    // A new user with a first token; nullopt and *error for an unusable name or a store failure.
    std::optional<Credentials> createUser(const QString &name, QString *error = nullptr);
    // Another token for a known user (a later sign-in); nullopt when the user does not exist.
    std::optional<QString> issueToken(const QString &userId, QString *error = nullptr);
    bool verifyToken(const QString &userId, const QString &token) const;
    bool userExists(const QString &userId) const;
    std::optional<QString> userName(const QString &userId) const;

private:
    Database &m_database;
};

} // namespace ludo::server
