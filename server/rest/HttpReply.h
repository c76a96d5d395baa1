#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>

namespace ludo::server::http {

inline const QByteArray JsonType = QByteArrayLiteral("application/json; charset=UTF-8");
inline const QByteArray HtmlType = QByteArrayLiteral("text/html; charset=UTF-8");

inline void write(QHttpServerResponder &responder, int status, const QByteArray &body, const QByteArray &type = JsonType)
{
    responder.write(body,
                    {{QByteArrayLiteral("Content-Type"), type},
                     {QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-cache, no-store")},
                     {QByteArrayLiteral("X-Content-Type-Options"), QByteArrayLiteral("nosniff")}},
                    QHttpServerResponder::StatusCode(status));
}

inline QByteArray header(const QHttpServerRequest &request, QByteArrayView name)
{
    for (const auto &[key, value] : request.headers()) {
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// The peer as an IPv4 address when it is one in IPv6 clothing (::ffff:127.0.0.1).
inline QHostAddress peerOf(const QHttpServerRequest &request)
{
    const QHostAddress address = request.remoteAddress();
    bool mapped = false;
    const QHostAddress v4(address.toIPv4Address(&mapped));
    return mapped ? v4 : address;
}

} // namespace ludo::server::http
