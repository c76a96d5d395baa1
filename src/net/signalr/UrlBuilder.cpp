/*
 * Builds the address of each request from a base URL, the hub list, the connection token and a
 * cursor. The constructor normalises the base and serialises the hubs once; the request methods
 * choose an action and its query, and make() encodes and joins them. The constructor does not
 * reject a bad base, so validate() has to be called for that; it returns an empty string when it
 * finds no problem.
 */
#include "net/signalr/UrlBuilder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace ludo::signalr {

UrlBuilder::UrlBuilder(const QString &baseUrl, const QStringList &hubNames) : m_base(baseUrl.trimmed())
{
    while (m_base.endsWith(QLatin1Char('/')) && !m_base.endsWith(QLatin1String("://")))
        m_base.chop(1);
    QJsonArray hubs;
    // Hub names are sent in lower case: Chat gives [{"name":"chat"}].
    for (const QString &name : hubNames)
        hubs.append(QJsonObject{{QStringLiteral("name"), name.toLower()}});
    m_connectionData = QString::fromUtf8(QJsonDocument(hubs).toJson(QJsonDocument::Compact));
}

QString UrlBuilder::connectionUrl(const QString &address, bool allowHttp)
{
    // Without allowHttp no scheme is added, so the address must bring its own to pass validate().
    const QString trimmed = address.trimmed();
    return (allowHttp ? QStringLiteral("http://") : QString()) + trimmed + QStringLiteral("//signalr");
}

QString UrlBuilder::transportName(TransportKind kind)
{
    switch (kind) {
    case TransportKind::WebSockets: return QStringLiteral("webSockets");
    case TransportKind::LongPolling: return QStringLiteral("longPolling");
    }
    return {};
}

QString UrlBuilder::validate() const
{
    const QUrl url(m_base, QUrl::StrictMode);
    if (!url.isValid())
        return QStringLiteral("the connection URL is malformed");
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return QStringLiteral("the connection URL needs an http or https scheme");
    if (url.host().isEmpty())
        return QStringLiteral("the connection URL has no host");
    if (url.hasQuery() || url.hasFragment())
        return QStringLiteral("the connection URL must not carry a query or fragment");
    return {};
}

QUrl UrlBuilder::make(const char *action, const Query &query, bool webSocket) const
{
    QString text = m_base + QLatin1Char('/') + QLatin1String(action);
    if (webSocket) {
        if (text.startsWith(QLatin1String("https:"), Qt::CaseInsensitive))
            text = QStringLiteral("wss:") + text.mid(6);
        else if (text.startsWith(QLatin1String("http:"), Qt::CaseInsensitive))
            text = QStringLiteral("ws:") + text.mid(5);
    }
    QString encoded;
    for (const auto &[key, value] : query) {
        if (!encoded.isEmpty())
            encoded += QLatin1Char('&');
        // Encoding the value keeps characters such as + and & from being read as query syntax:
        // "a+b" becomes "a%2Bb".
        encoded += QLatin1String(key) + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value));
    }
    QUrl url(text, QUrl::StrictMode);
    // ping() passes an empty query, and this test leaves its URL without a question mark.
    if (!encoded.isEmpty())
        url.setQuery(encoded, QUrl::StrictMode);
    return url;
}

UrlBuilder::Query UrlBuilder::transportQuery(TransportKind kind) const
{
    return {{"transport", transportName(kind)},
            {"clientProtocol", QString::fromLatin1(ClientProtocol)},
            {"connectionToken", m_token},
            {"connectionData", m_connectionData}};
}

QUrl UrlBuilder::negotiate() const
{
    // No token is sent here: the answer to this request is what delivers it.
    return make("negotiate", {{"clientProtocol", QString::fromLatin1(ClientProtocol)}, {"connectionData", m_connectionData}});
}

QUrl UrlBuilder::connect(TransportKind kind) const
{
    return make("connect", transportQuery(kind), kind == TransportKind::WebSockets);
}

QUrl UrlBuilder::reconnect(TransportKind kind, const Cursor &cursor) const
{
    Query query = transportQuery(kind);
    // An empty cursor part is left out rather than sent as an empty value.
    if (!cursor.messageId.isEmpty())
        query.append({"messageId", cursor.messageId});
    if (!cursor.groupsToken.isEmpty())
        query.append({"groupsToken", cursor.groupsToken});
    return make("reconnect", query, kind == TransportKind::WebSockets);
}

QUrl UrlBuilder::start(TransportKind kind) const { return make("start", transportQuery(kind)); }

QUrl UrlBuilder::poll(const Cursor &cursor) const
{
    Query query = transportQuery(TransportKind::LongPolling);
    if (!cursor.messageId.isEmpty())
        query.append({"messageId", cursor.messageId});
    if (!cursor.groupsToken.isEmpty())
        query.append({"groupsToken", cursor.groupsToken});
    return make("poll", query);
}

QUrl UrlBuilder::send(TransportKind kind) const { return make("send", transportQuery(kind)); }

QUrl UrlBuilder::abort(TransportKind kind) const { return make("abort", transportQuery(kind)); }

QUrl UrlBuilder::ping() const { return make("ping", {}); }

} // namespace ludo::signalr
