/*
 * Runs HTTP requests on a Qt access manager and hands each outcome to its callback as one
 * HttpResponse. The get and post calls build a request with shared cache settings and end in
 * track(), which numbers the reply, watches its size and listens for its end. The table of live
 * replies decides whether a callback may still run: completion, abort() and the destructor take
 * the entry out first, so an aborted request stays silent.
 */
#include "net/signalr/HttpClient.h"

#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace ludo::signalr {

namespace {
QNetworkRequest request(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setRawHeader("Accept", "application/json, text/plain, */*");
    return request;
}
} // namespace

NetworkHttpClient::NetworkHttpClient(QNetworkAccessManager *network, QObject *parent)
    : QObject(parent), m_network(network ? network : new QNetworkAccessManager(this))
{
}

NetworkHttpClient::~NetworkHttpClient()
{
    const auto replies = m_replies;
    m_replies.clear();
    for (const QPointer<QNetworkReply> &reply : replies) {
        if (reply) {
            // QNetworkReply::abort() emits finished() at once, so the connections to this object
            // are cut first; otherwise callbacks would run during destruction.
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
        }
    }
}

HttpClient::RequestId NetworkHttpClient::get(const QUrl &url, Callback done)
{
    return track(m_network->get(request(url)), std::move(done));
}

HttpClient::RequestId NetworkHttpClient::post(const QUrl &url, const QByteArray &body, const QByteArray &contentType,
                                             Callback done)
{
    return postWithHeaders(url, body, contentType, {}, std::move(done));
}

HttpClient::RequestId NetworkHttpClient::postWithHeaders(const QUrl &url, const QByteArray &body,
                                                        const QByteArray &contentType, const Headers &headers,
                                                        Callback done)
{
    QNetworkRequest r = request(url);
    if (!contentType.isEmpty())
        r.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    // setRawHeader() replaces a field of the same name, so a caller's Accept wins over the default
    // one.
    for (const auto &[name, value] : headers)
        r.setRawHeader(name, value);
    return track(m_network->post(r, body), std::move(done));
}

void NetworkHttpClient::abort(RequestId id)
{
    // An id that is unknown, finished or already aborted gives a null pointer here, so a late
    // abort does nothing.
    QPointer<QNetworkReply> reply = m_replies.take(id);
    if (!reply)
        return;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

HttpClient::RequestId NetworkHttpClient::track(QNetworkReply *reply, Callback done)
{
    const RequestId id = m_nextId++;
    m_replies.insert(id, reply);
    // Shared by both lambdas below, which outlive this call.
    auto tooLarge = std::make_shared<bool>(false);
    connect(reply, &QNetworkReply::downloadProgress, this, [reply, tooLarge](qint64 received, qint64) {
        // A body of exactly 16777216 bytes passes, one more byte ends it. The flag is set before
        // abort() because abort() runs the finished handler straight away.
        if (received > MaxBodyBytes && !*tooLarge) {
            *tooLarge = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, id, reply, tooLarge, done = std::move(done)]() {
        if (!m_replies.remove(id))
            return;
        reply->deleteLater();
        HttpResponse response;
        response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Tested before reply->error(), since our own abort() leaves a cancel error there that
        // would hide the real reason.
        if (*tooLarge)
            response.error = QStringLiteral("the answer was larger than %1 bytes").arg(MaxBodyBytes);
        else if (reply->error() != QNetworkReply::NoError)
            // Not errorString(): it quotes the URL, and the URL carries the connection token.
            response.error = QStringLiteral("HTTP request failed: %1%2")
                                 .arg(QLatin1String(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(
                                     reply->error())))
                                 .arg(response.status ? QStringLiteral(" (status %1)").arg(response.status) : QString());
        else
            response.body = reply->readAll();
        if (done)
            done(response);
    });
    return id;
}

} // namespace ludo::signalr
