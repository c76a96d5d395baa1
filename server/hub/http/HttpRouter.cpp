/*
 * Looks a path up first in a hash of exact paths, then in a list of prefixes, both keyed by UTF-8
 * bytes. Nothing is locked, so the tables must be complete before other threads search them.
 */
#include "hub/http/HttpRouter.h"

namespace ludo::server::http {

void HttpRouter::route(const QString &path, Handler handler, qint64 maxBodyBytes,
                       std::optional<HttpResponse> tooLarge)
{
    if (!tooLarge)
        tooLarge = HttpResponse{
            413,
            QByteArrayLiteral("The request is too large."),
            {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("text/plain; charset=UTF-8")}}};
    m_routes.insert(path.toUtf8(), Route{std::move(handler), maxBodyBytes, std::move(*tooLarge)});
}

void HttpRouter::routeBelow(const QString &prefix, Handler handler, qint64 maxBodyBytes)
{
    const HttpResponse tooLarge{413,
                                QByteArrayLiteral("The request is too large."),
                                {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("text/plain; charset=UTF-8")}}};
    m_below.append({prefix.toUtf8(), Route{std::move(handler), maxBodyBytes, tooLarge}});
}

// The pointer leads into the tables and holds only until another route is added.
const HttpRouter::Route *HttpRouter::find(QByteArrayView path) const
{
    const auto it = m_routes.constFind(path.toByteArray());
    if (it != m_routes.constEnd())
        return &*it;
    // The first match in the order added wins, so a longer prefix must be added before a shorter
    // one covering it. The bare prefix does not match.
    for (const auto &[prefix, route] : m_below) {
        if (path.size() > prefix.size() && path.startsWith(prefix))
            return &route;
    }
    return nullptr;
}

QByteArray HttpRouter::normalisedPath(QByteArrayView target)
{
    // Cut before decoding, so that an encoded %3F stays part of the path.
    const qsizetype question = target.indexOf('?');
    QByteArray path =
        QByteArray::fromPercentEncoding((question < 0 ? target : target.first(question)).toByteArray());
    qsizetype slashes = 0;
    while (slashes < path.size() && path[slashes] == '/')
        ++slashes;
    // "//signalr" counts 2 slashes and loses one byte.
    if (slashes > 1)
        path.remove(0, slashes - 1);
    if (path.isEmpty())
        path = "/";
    return path;
}

} // namespace ludo::server::http
