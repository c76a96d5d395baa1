/*
 * Posts form fields to a service address and turns the reply into an envelope or an error text.
 * post() and postMultipart() differ only in the body and content type they build; both end in
 * send(), which checks the address, adds the token and reads the reply. A refused address fails
 * inside the call itself, while the other results come through the HTTP client's callback. If the
 * FormPost is destroyed before that, neither callback runs.
 */
#include "net/rest/FormPost.h"

#include "net/signalr/HttpClient.h"
#include "platform/json/Json.h"
#include "platform/Log.h"

#include <QPointer>
#include <QUuid>

namespace ludo::net {

FormPost::FormPost(QNetworkAccessManager *network, QObject *parent)
    : QObject(parent), m_http(std::make_unique<signalr::NetworkHttpClient>(network))
{
}

// Defined here because the header only forward-declares NetworkHttpClient, and unique_ptr needs
// the complete type to delete it.
FormPost::~FormPost() = default;

QByteArray FormPost::formBody(const Fields &fields)
{
    QByteArray body;
    for (const auto &[key, value] : fields) {
        // Percent encoding also covers & and = inside keys and values, so only the ones added here
        // separate: (a, 1) and (b, x y) give a=1&b=x%20y.
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    return body;
}

QByteArray FormPost::multipartBody(const Fields &fields, const QByteArray &boundary)
{
    QByteArray body;
    for (const auto &[key, value] : fields) {
        // A quote or line break in a name would end the header early.
        QByteArray name = key.toUtf8();
        name.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
        // The empty line ends the part's header. The value follows unescaped, so the boundary must
        // not occur in it.
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" +
                value.toUtf8() + "\r\n";
    }
    body += "--" + boundary + "--\r\n";
    return body;
}

std::optional<RpcResponseModel> FormPost::readResponse(QByteArrayView body)
{
    return json::read<RpcResponseModel>(body);
}

QString FormPost::refusal(const QUrl &url) const
{
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("no service address");
    const QString scheme = url.scheme().toLower();
    // Other schemes, such as ftp, are refused even where http is allowed.
    if (scheme == QLatin1String("https") || (scheme == QLatin1String("http") && m_allowHttp))
        return {};
    return QStringLiteral("the service address must use https");
}

void FormPost::post(const QString &url, const Fields &fields, Answer answer, Failure failure)
{
    send(url, formBody(fields), QByteArrayLiteral("application/x-www-form-urlencoded"), std::move(answer),
         std::move(failure));
}

void FormPost::postMultipart(const QString &url, const Fields &fields, Answer answer, Failure failure)
{
    // multipartBody() does not search the values for the boundary; a fresh UUID for each post
    // makes a clash practically impossible. With 5 + 32 = 37 characters it stays below the limit
    // of 70 for a boundary.
    const QByteArray boundary = "ludo-" + QUuid::createUuid().toByteArray(QUuid::Id128);
    send(url, multipartBody(fields, boundary), "multipart/form-data; boundary=" + boundary, std::move(answer),
         std::move(failure));
}

void FormPost::send(const QString &url, const QByteArray &body, const QByteArray &contentType, Answer answer,
                    Failure failure)
{
    const QUrl target(url);
    // Checked before the token is fetched, so a refused address never receives it.
    if (const QString why = refusal(target); !why.isEmpty()) {
        LUDO_LOG(QStringLiteral("On Failure") + why);
        if (failure)
            failure(why);
        return;
    }
    signalr::NetworkHttpClient::Headers headers;
    if (m_bearer) {
        // Asked for at each post, so a changed token counts from the next call on.
        if (const QString token = m_bearer(); !token.isEmpty())
            headers.append({QByteArrayLiteral("Authorization"), "Bearer " + token.toUtf8()});
    }
    QPointer<FormPost> self(this);
    m_http->postWithHeaders(target, body, contentType, headers,
                 [self, answer = std::move(answer),
                  failure = std::move(failure)](const signalr::HttpResponse &response) {
                     if (!self)
                         return;
                     if (!response.ok()) {
                         // The client's own error text comes first; without one the status is
                         // reported, as in "HTTP status 404".
                         const QString error = response.error.isEmpty()
                                                   ? QStringLiteral("HTTP status %1").arg(response.status)
                                                   : response.error;
                         LUDO_LOG(QStringLiteral("On Failure") + error);
                         if (failure)
                             failure(error);
                         return;
                     }
                     LUDO_LOG(QStringLiteral("Response") + QString::fromUtf8(response.body));
                     const std::optional<RpcResponseModel> envelope = readResponse(response.body);
                     if (!envelope) {
                         // A failure like any other: the caller takes its loader down and says so.
                         LUDO_LOG(QStringLiteral("Response::not an answer envelope"));
                         if (failure)
                             failure(QStringLiteral("not an answer envelope"));
                         return;
                     }
                     if (answer)
                         answer(*envelope);
                 });
}

} // namespace ludo::net
