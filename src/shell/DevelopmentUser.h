#pragma once

#include <QString>

#include <optional>

namespace ludo {

// A user made for development by ludo-server --create-user, which prints it as one JSON line
// {"UserId": ..., "UserToken": ...}. ./run keeps it in var/ and signs the client in with it until the
// sign-in screens exist.
struct DevelopmentUser
{
    QString userId;
    QString token;
    QString name;

    // The user of that file; nothing, with why, when the file cannot be read or lacks a field.
    static std::optional<DevelopmentUser> read(const QString &path, QString *why);
};

} // namespace ludo
