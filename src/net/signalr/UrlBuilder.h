#pragma once

#include "net/signalr/ConnectionState.h"

#include <QString>
#include <QStringList>
#include <QUrl>

namespace ludo::signalr {

// What the client has seen of the server's message stream; sent back on reconnect and poll so the
// server can replay what was missed.
struct Cursor
{
    QString messageId;   // "C"
    QString groupsToken; // "G"
    bool operator==(const Cursor &) const = default;
};

// The request URLs of one connection. The base address is used as written (a "//signalr" path
// stays double), every query value is percent-encoded in full (the connection token carries '+',
// '/' and '='), and the WebSocket URLs swap http/https for ws/wss.
class UrlBuilder
{
public:
    static constexpr auto ClientProtocol = "1.5";

    UrlBuilder() = default;
    UrlBuilder(const QString &baseUrl, const QStringList &hubNames);

    // "http://" + address + "//signalr" when plain HTTP is allowed, otherwise the address must
    // carry its own scheme: address + "//signalr".
    static QString connectionUrl(const QString &address, bool allowHttp);
    static QString transportName(TransportKind kind);

    // Empty when the base address is usable (absolute http or https URL with a host).
    QString validate() const;
    QString baseUrl() const { return m_base; }
    // The JSON array of hubs, names lower-cased as the reference client sends them.
    QString connectionData() const { return m_connectionData; }

    void setConnectionToken(const QString &token) { m_token = token; }
    QString connectionToken() const { return m_token; }

    QUrl negotiate() const;
    QUrl connect(TransportKind kind) const;
    QUrl reconnect(TransportKind kind, const Cursor &cursor) const;
    QUrl start(TransportKind kind) const;
    QUrl poll(const Cursor &cursor) const;
    QUrl send(TransportKind kind) const;
    QUrl abort(TransportKind kind) const;
    QUrl ping() const;

private:
    using Query = QList<std::pair<const char *, QString>>;
    QUrl make(const char *action, const Query &query, bool webSocket = false) const;
    Query transportQuery(TransportKind kind) const;

    QString m_base;
    QString m_connectionData;
    QString m_token;
};

} // namespace ludo::signalr
