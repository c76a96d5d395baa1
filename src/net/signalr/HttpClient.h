#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <utility>

class QNetworkAccessManager;
class QNetworkReply;

namespace ludo::signalr {

struct HttpResponse
{
    int status = 0;    // HTTP status, 0 when no answer came
    QByteArray body;
    QString error;     // empty when the exchange itself worked
    bool ok() const { return error.isEmpty() && status >= 200 && status < 300; }
};

// The HTTP requests of the protocol (negotiate, start, abort, ping and the long-polling traffic),
// behind an interface so tests answer them without a network.
class HttpClient
{
public:
    using RequestId = quint64; // 0 is never a request
    using Callback = std::function<void(const HttpResponse &)>;

    virtual ~HttpClient() = default;
    virtual RequestId get(const QUrl &url, Callback done) = 0;
    virtual RequestId post(const QUrl &url, const QByteArray &body, const QByteArray &contentType, Callback done) = 0;
    // The same with header fields of the caller's own (an Authorization, say); a client without
    // header support sends the post without them.
    using Headers = QList<std::pair<QByteArray, QByteArray>>;
    virtual RequestId postWithHeaders(const QUrl &url, const QByteArray &body, const QByteArray &contentType,
                                      const Headers &headers, Callback done)
    {
        Q_UNUSED(headers);
        return post(url, body, contentType, std::move(done));
    }
    // Callbacks run later, from the event loop, never inside get() or post(). The callback of an
    // aborted request never runs.
    virtual void abort(RequestId id) = 0;
};

// Qt Network's form. The access manager is borrowed when given, otherwise owned. Answers are
// never served from a cache (negotiate must reach the server every time), and a body larger
// than MaxBodyBytes ends the request: the server is outside input.
class NetworkHttpClient : public QObject, public HttpClient
{
    Q_OBJECT
public:
    static constexpr qint64 MaxBodyBytes = 16 * 1024 * 1024;

    explicit NetworkHttpClient(QNetworkAccessManager *network = nullptr, QObject *parent = nullptr);
    ~NetworkHttpClient() override;

    RequestId get(const QUrl &url, Callback done) override;
    RequestId post(const QUrl &url, const QByteArray &body, const QByteArray &contentType, Callback done) override;
    RequestId postWithHeaders(const QUrl &url, const QByteArray &body, const QByteArray &contentType,
                              const Headers &headers, Callback done) override;
    void abort(RequestId id) override;

    QNetworkAccessManager *network() const { return m_network; }

private:
    RequestId track(QNetworkReply *reply, Callback done);

    QNetworkAccessManager *m_network = nullptr;
    RequestId m_nextId = 1;
    QHash<RequestId, QPointer<QNetworkReply>> m_replies;
};

} // namespace ludo::signalr
