#include "hub/HubEndpoint.h"

#include "platform/Log.h"
#include "platform/Scheduler.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpSocket>
#include <QUrl>
#include <QWebSocket>

#include <memory>

namespace ludo::server {

namespace {

const QByteArray JsonType = QByteArrayLiteral("application/json; charset=UTF-8");
const QByteArray TextType = QByteArrayLiteral("text/plain; charset=UTF-8");

void write(QHttpServerResponder &responder, int status, const QByteArray &body, bool json)
{
    responder.write(body,
                    {{QByteArrayLiteral("Content-Type"), json ? JsonType : TextType},
                     {QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-cache, no-store")}},
                    QHttpServerResponder::StatusCode(status));
}

QByteArray header(const QHttpServerRequest &request, QByteArrayView name)
{
    for (const auto &[key, value] : request.headers()) {
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// A WebSocket, the streaming transport.
class WebSocketTransport final : public Transport
{
public:
    explicit WebSocketTransport(std::unique_ptr<QWebSocket> socket)
        : Transport(Kind::Streaming), m_socket(std::move(socket))
    {
        m_socket->setParent(nullptr);
        connect(m_socket.get(), &QWebSocket::textMessageReceived, this,
                [this](const QString &text) { Q_EMIT received(text.toUtf8()); });
        connect(m_socket.get(), &QWebSocket::binaryMessageReceived, this, [](const QByteArray &data) {
            LUDO_LOG(QStringLiteral("hub::dropped a binary WebSocket message of %1 bytes").arg(data.size()));
        });
        connect(m_socket.get(), &QWebSocket::disconnected, this, [this] { Q_EMIT closed(); });
    }
    ~WebSocketTransport() override
    {
        // Let a closing handshake finish (and a close reason reach the client) before the socket goes.
        QWebSocket *socket = m_socket.release();
        socket->disconnect(this);
        if (socket->state() == QAbstractSocket::UnconnectedState) {
            socket->deleteLater();
            return;
        }
        QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        if (socket->state() == QAbstractSocket::ConnectedState)
            socket->close();
        Scheduler::Instance()->after(5.0, [socket] { socket->abort(); }, socket);
    }
    void send(const QByteArray &frame) override
    {
        if (m_socket->state() == QAbstractSocket::ConnectedState)
            m_socket->sendTextMessage(QString::fromUtf8(frame));
    }
    void close() override { m_socket->close(); }
    void refuse(const QString &why) { m_socket->close(QWebSocketProtocol::CloseCodePolicyViolated, why.left(120)); }

private:
    std::unique_ptr<QWebSocket> m_socket;
};

// One held long poll: answers once, later. The socket is watched, because the client may give
// up first and the server deletes the socket once it has gone.
class PollTransport final : public Transport
{
public:
    explicit PollTransport(QHttpServerResponder &&responder)
        : Transport(Kind::Polling), m_responder(std::make_unique<QHttpServerResponder>(std::move(responder))),
          m_socket(m_responder->socket())
    {
        if (m_socket)
            connect(m_socket, &QTcpSocket::disconnected, this, [this] {
                m_responder.reset();
                Q_EMIT closed();
            });
    }
    void send(const QByteArray &frame) override
    {
        if (!m_responder || !m_socket)
            return;
        write(*m_responder, 200, frame, true);
        m_responder.reset();
    }
    void close() override { refuse(200, QByteArrayLiteral("{}"), true); }
    void refuse(int status, const QByteArray &body, bool json)
    {
        if (m_responder && m_socket)
            write(*m_responder, status, body, json);
        m_responder.reset();
    }

private:
    std::unique_ptr<QHttpServerResponder> m_responder;
    QPointer<QTcpSocket> m_socket;
};

} // namespace

HubEndpoint::HubEndpoint(ConnectionManager &connections, int maxMessageBytes, QObject *parent)
    : QObject(parent), m_connections(connections), m_maxMessageBytes(maxMessageBytes)
{
}

QHash<QString, QString> HubEndpoint::decodeForm(QByteArrayView text)
{
    QHash<QString, QString> fields;
    for (QByteArrayView pair : QByteArray(text.toByteArray()).split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype eq = pair.indexOf('=');
        QByteArray key = (eq < 0 ? pair : pair.first(eq)).toByteArray();
        QByteArray value = eq < 0 ? QByteArray() : pair.sliced(eq + 1).toByteArray();
        key.replace('+', ' ');
        value.replace('+', ' ');
        const QString name = QString::fromUtf8(QByteArray::fromPercentEncoding(key));
        // The first occurrence wins, as it does for the query's own readers.
        if (!fields.contains(name))
            fields.insert(name, QString::fromUtf8(QByteArray::fromPercentEncoding(value)));
    }
    return fields;
}

void HubEndpoint::install(QHttpServer &server)
{
    m_server = &server;
    const std::pair<const char *, Command> commands[] = {
        {"negotiate", Command::Negotiate}, {"connect", Command::Connect}, {"reconnect", Command::Reconnect},
        {"poll", Command::Poll},           {"send", Command::Send},       {"start", Command::Start},
        {"abort", Command::Abort},         {"ping", Command::Ping},
    };
    for (const QString &prefix : {m_connections.options().appRelativeUrl, QString()}) {
        for (const auto &[name, command] : commands) {
            const Command c = command;
            server.route(prefix + QLatin1Char('/') + QLatin1String(name),
                         [this, c](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
                             handle(c, request, std::move(responder));
                         });
        }
    }
    connect(&server, &QHttpServer::newWebSocketConnection, this, &HubEndpoint::takeWebSockets);
}

void HubEndpoint::handle(Command command, const QHttpServerRequest &request, QHttpServerResponder &&responder)
{
    const QByteArray body = request.body();
    if (body.size() > m_maxMessageBytes)
        return write(responder, 413, QByteArrayLiteral("The request is too large."), false);

    QHash<QString, QString> fields = decodeForm(request.url().query(QUrl::FullyEncoded).toUtf8());
    const QByteArray contentType = header(request, "content-type");
    if (request.method() == QHttpServerRequest::Method::Post &&
        contentType.startsWith(QByteArrayLiteral("application/x-www-form-urlencoded"))) {
        const QHash<QString, QString> form = decodeForm(body);
        for (auto it = form.cbegin(); it != form.cend(); ++it)
            fields.insert(it.key(), it.value()); // long polling sends messageId and groupsToken here
    }
    const QString token = fields.value(QStringLiteral("connectionToken"));
    const QString transport = fields.value(QStringLiteral("transport"));
    const QString messageId = fields.value(QStringLiteral("messageId"));
    const bool webSockets = transport == QLatin1String("webSockets");
    const bool longPolling = transport == QLatin1String("longPolling");

    const auto reply = [&responder](const ConnectionManager::Reply &r) {
        write(responder, r.status, r.body, r.json);
        if (r.then)
            r.then();
    };
    const auto refuse = [&responder](int status, const QString &why) {
        LUDO_LOG(QStringLiteral("hub::request refused (%1): %2").arg(status).arg(why));
        write(responder, status, why.toUtf8(), false);
    };

    switch (command) {
    case Command::Negotiate:
        return reply(m_connections.negotiate(fields.value(QStringLiteral("clientProtocol")),
                                             fields.value(QStringLiteral("connectionData"))));
    case Command::Ping:
        return reply(ConnectionManager::ping());
    case Command::Start:
        return reply(m_connections.start(token));
    case Command::Abort:
        return reply(m_connections.abort(token));
    case Command::Send: {
        if (!fields.contains(QStringLiteral("data")))
            return refuse(400, QStringLiteral("send carries no data"));
        return reply(m_connections.send(token, fields.value(QStringLiteral("data")).toUtf8()));
    }
    case Command::Connect:
    case Command::Reconnect:
        if (webSockets) {
            if (header(request, "upgrade").compare("websocket", Qt::CaseInsensitive) != 0)
                return refuse(400, QStringLiteral("webSockets needs a WebSocket upgrade"));
            QString why;
            if (!m_connections.canAttach(token, command == Command::Reconnect, messageId, &why))
                return refuse(400, why);
            // Writing nothing lets the server complete the upgrade; takeWebSockets() goes on.
            return;
        }
        if (!longPolling)
            return refuse(400, QStringLiteral("transport %1 is not supported").arg(transport.left(32)));
        if (command == Command::Connect)
            return reply(m_connections.connectPolling(token));
        [[fallthrough]];
    case Command::Poll: {
        if (!longPolling)
            return refuse(400, QStringLiteral("poll is for longPolling"));
        QString why;
        auto *poll = new PollTransport(std::move(responder));
        std::unique_ptr<Transport> held(poll);
        if (!m_connections.poll(token, messageId, held, &why)) {
            LUDO_LOG(QStringLiteral("hub::poll refused: %1").arg(why));
            poll->refuse(400, why.toUtf8(), false);
        }
        return;
    }
    }
}

void HubEndpoint::takeWebSockets()
{
    while (m_server && m_server->hasPendingWebSocketConnections()) {
        std::unique_ptr<QWebSocket> socket = m_server->nextPendingWebSocketConnection();
        if (!socket)
            continue;
        socket->setMaxAllowedIncomingMessageSize(quint64(m_maxMessageBytes));
        const QUrl url = socket->requestUrl();
        const QString command = url.path().section(QLatin1Char('/'), -1);
        const QHash<QString, QString> fields = decodeForm(url.query(QUrl::FullyEncoded).toUtf8());
        const bool reconnect = command == QLatin1String("reconnect");
        if (!reconnect && command != QLatin1String("connect")) {
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("not a hub endpoint"));
            socket.release()->deleteLater();
            continue;
        }
        QString why;
        std::unique_ptr<Transport> transport = std::make_unique<WebSocketTransport>(std::move(socket));
        if (!m_connections.attachStreaming(fields.value(QStringLiteral("connectionToken")), reconnect,
                                           fields.value(QStringLiteral("messageId")), transport, &why)) {
            // Between the upgrade and now the connection may have gone (it was checked before).
            LUDO_LOG(QStringLiteral("hub::WebSocket refused: %1").arg(why));
            static_cast<WebSocketTransport *>(transport.get())->refuse(why);
        }
    }
}

} // namespace ludo::server
