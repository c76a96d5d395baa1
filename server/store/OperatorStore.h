#pragma once

#include "records/LobbyGames.h"

#include <QString>

#include <optional>

namespace ludo::server {

class Database;

// What the operator changes while the server runs, kept across restarts: a user's own layout of
// the lobby's play buttons (replacing the settings' default for that user) and the run-time texts
// that replace the settings' ones (the notice). Schema step 9.
class OperatorStore
{
public:
    explicit OperatorStore(Database &database);

    // The user's own layout; nullopt when the user has none (the default applies).
    std::optional<LobbyGames> lobbyGames(const QString &userId) const;
    // False and *error for an unknown user or a store failure.
    bool setLobbyGames(const QString &userId, const LobbyGames &layout, qint64 now, QString *error = nullptr);
    // removed: whether the user had a layout of its own.
    bool clearLobbyGames(const QString &userId, bool *removed = nullptr, QString *error = nullptr);

    static inline const QString NoticeKey = QStringLiteral("notice");
    // nullopt when the operator set nothing under key.
    std::optional<QString> text(const QString &key) const;
    bool setText(const QString &key, const QString &text, qint64 now, QString *error = nullptr);
    bool clearText(const QString &key, QString *error = nullptr);

private:
    Database &m_database;
};

} // namespace ludo::server
