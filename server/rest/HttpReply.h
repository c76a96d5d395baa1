/*
 * Gives handlers one way to send a body with headers that forbid caching and content sniffing,
 * JSON unless told otherwise, and one way to read the peer's address.
 */
#pragma once

#include "hub/http/HttpMessage.h"
#include "hub/http/HttpResponder.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHostAddress>

namespace ludo::server::http {

inline const QByteArray JsonType = QByteArrayLiteral("application/json; charset=UTF-8");
inline const QByteArray HtmlType = QByteArrayLiteral("text/html; charset=UTF-8");

inline void write(HttpResponder &responder, int status, const QByteArray &body, const QByteArray &type = JsonType)
{
    responder.write(status, body,
                    {{QByteArrayLiteral("Content-Type"), type},
                     {QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-cache, no-store")},
                     {QByteArrayLiteral("X-Content-Type-Options"), QByteArrayLiteral("nosniff")}});
}

// The peer as an IPv4 address when it is one in IPv6 clothing (::ffff:127.0.0.1).
inline QHostAddress peerOf(const HttpRequest &request)
{
    bool mapped = false;
    const QHostAddress v4(request.peer.toIPv4Address(&mapped));
    return mapped ? v4 : request.peer;
}

} // namespace ludo::server::http
