/*
 * Trims and strictly parses an address, then admits it by host and scheme.
 */
#include "services/core/AllowedUrl.h"

namespace ludo {

std::optional<QUrl> allowedUrl(const QString &text, bool allowHttp)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QUrl url(trimmed, QUrl::StrictMode);
    // A relative address such as images/a.png parses as valid but has no host.
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https") || (allowHttp && scheme == QLatin1String("http")))
        return url;
    return std::nullopt;
}

} // namespace ludo
