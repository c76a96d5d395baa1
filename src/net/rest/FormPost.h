#pragma once

#include "records/RpcResponseModel.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QNetworkAccessManager;

namespace ludo::signalr {
class NetworkHttpClient;
}

namespace ludo::net {

// The plain service calls: a form (or a multipart form) posted to a service address and answered
// with the JSON envelope RpcResponseModel. Addresses come from the server's contact record, so
// only https is accepted, and http only where the installation allows it.
class FormPost : public QObject
{
    Q_OBJECT
public:
    // In the order they go out.
    using Fields = QList<std::pair<QString, QString>>;
    using Answer = std::function<void(const RpcResponseModel &)>;
    using Failure = std::function<void(const QString &)>;

    // The access manager is borrowed when given, otherwise owned.
    explicit FormPost(QNetworkAccessManager *network = nullptr, QObject *parent = nullptr);
    ~FormPost() override;

    void setAllowHttp(bool allow) { m_allowHttp = allow; }
    // The session token each post carries as "Authorization: Bearer <token>" (none while empty):
    // the server acts for the token's user, not for the ids in the form.
    void setBearer(std::function<QString()> token) { m_bearer = std::move(token); }
    bool allowHttp() const { return m_allowHttp; }

    // answer runs only for a valid envelope; failure (if any) receives the transport error, or
    // "not an answer envelope" for a body that is none, so every call ends in one of the two.
    void post(const QString &url, const Fields &fields, Answer answer, Failure failure);
    void postMultipart(const QString &url, const Fields &fields, Answer answer, Failure failure);

    static QByteArray formBody(const Fields &fields);
    static QByteArray multipartBody(const Fields &fields, const QByteArray &boundary);
    static std::optional<RpcResponseModel> readResponse(QByteArrayView body);
    // Empty when url may be posted to; otherwise why not.
    QString refusal(const QUrl &url) const;

private:
    void send(const QString &url, const QByteArray &body, const QByteArray &contentType, Answer answer,
              Failure failure);

    std::unique_ptr<signalr::NetworkHttpClient> m_http;
    bool m_allowHttp = false;
    std::function<QString()> m_bearer;
};

} // namespace ludo::net
