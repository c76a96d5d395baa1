#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace ludo {

// An address from the server, as far as a screen may open or load it: a strict parse, https (http
// only where the deployment allows it), a host; empty, relative and every other scheme
// (javascript:, file:, intent: and the like) refused.
std::optional<QUrl> allowedUrl(const QString &text, bool allowHttp);

} // namespace ludo
