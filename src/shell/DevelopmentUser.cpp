/*
 * Reads a development user from a JSON file and returns it only when both the id and the token are
 * non-empty strings. On failure the reason goes into why, which must therefore point to a string.
 */
#include "shell/DevelopmentUser.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace ludo {

std::optional<DevelopmentUser> DevelopmentUser::read(const QString &path, QString *why)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("cannot read the development user in %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    // Reads at most 65536 bytes. Text that doesn't parse gives an empty object, so it ends in the
    // missing-field branch below.
    const QJsonObject object = QJsonDocument::fromJson(file.read(64 * 1024)).object();
    DevelopmentUser user;
    user.userId = object.value(QStringLiteral("UserId")).toString();
    user.token = object.value(QStringLiteral("UserToken")).toString();
    user.name = object.value(QStringLiteral("Name")).toString(QStringLiteral("Player"));
    if (user.userId.isEmpty() || user.token.isEmpty()) {
        *why = QStringLiteral("%1 holds no UserId and UserToken (write it with ludo-server --create-user NAME)").arg(path);
        return std::nullopt;
    }
    return user;
}

} // namespace ludo
