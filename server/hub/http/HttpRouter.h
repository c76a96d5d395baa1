#pragma once

#include "hub/http/HttpMessage.h"
#include "hub/http/HttpResponder.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace ludo::server::http {

// Exact paths to handlers, filled before the server listens and only read after (by the I/O
// threads too). Each route has its own body limit: the server refuses a larger body before reading
// it. Handlers run on the main thread.
class HttpRouter
{
public:
    using Handler = std::function<void(const HttpRequest &, HttpResponder &&)>;

    struct Route
    {
        Handler handler;
        qint64 maxBodyBytes = 0;
        HttpResponse tooLarge; // the answer to a body over the limit
    };

    static constexpr qint64 DefaultBodyBytes = 64 * 1024;

    // A path added again replaces its handler.
    void route(const QString &path, Handler handler, qint64 maxBodyBytes = DefaultBodyBytes,
               std::optional<HttpResponse> tooLarge = std::nullopt);
    // Every path below prefix (which ends in '/') that has no exact route of its own.
    void routeBelow(const QString &prefix, Handler handler, qint64 maxBodyBytes = DefaultBodyBytes);
    const Route *find(QByteArrayView path) const;
    int size() const { return int(m_routes.size()); }

    // The path a handler is looked up by: percent-decoded, and leading slashes collapsed to one,
    // because clients put the hub's //signalr (and //api/...) behind a base address on purpose.
    static QByteArray normalisedPath(QByteArrayView target);

private:
    QHash<QByteArray, Route> m_routes;
    QList<std::pair<QByteArray, Route>> m_below; // by prefix
};

} // namespace ludo::server::http
