#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHostAddress>
#include <QList>

#include <utility>

namespace ludo::server::http {

using HeaderList = QList<std::pair<QByteArray, QByteArray>>;

// One HTTP request as the routes see it, read whole (within its route's body limit) by an I/O
// thread before it is handed to the main thread.
struct HttpRequest
{
    enum class Method { Get, Post, Head, Put, Delete, Options, Other };

    Method method = Method::Get;
    QByteArray path;  // percent-decoded, leading slashes collapsed to one
    QByteArray query; // as sent, still percent-encoded, without the '?'
    HeaderList headers;
    QByteArray body;
    QHostAddress peer;
    bool webSocketUpgrade = false; // a WebSocket handshake waiting for its route's decision

    QByteArray header(QByteArrayView name) const
    {
        for (const auto &[key, value] : headers) {
            if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return {};
    }
};

struct HttpResponse
{
    int status = 200;
    QByteArray body;
    HeaderList headers; // Content-Length and Connection are the server's own
};

} // namespace ludo::server::http
