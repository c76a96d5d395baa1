#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace ludo::server {

// What a chat line may be when it reaches the other screens: plain text of 1 to MaxLength
// characters, no control characters, no markup (the angle brackets and the ampersand go).
QString plainChatText(const QString &message);
inline constexpr int MaxChatLength = 200;

// An emoji kind as the record names it, by name or by its number 0 to 9; nullopt for anything else.
std::optional<int> emojiKind(const QJsonValue &value);

} // namespace ludo::server
