/*
 * Exposes the connection manager over HTTP: each command is a route, and handle merges query and
 * form fields, calls the manager and writes its reply. Commands that keep a channel open build a
 * Transport instead, a WebSocket for streaming or a held request for long polling, and offer it to
 * the manager. A refused transport is used once more to tell the client why. The endpoint keeps no
 * state per connection; tokens and message ids are passed through to the manager.
 */
#include "hub/HubEndpoint.h"

#include "hub/http/HttpRouter.h"

#include "platform/Log.h"

#include <memory>

namespace ludo::server {

namespace {

// A dual-stack socket reports an IPv4 peer as an IPv4-mapped IPv6 address; unwrapping it gives one
// client the same text on either kind of socket.
QString peerText(const QHostAddress &peer)
{
    bool mapped = false;
    const QHostAddress v4(peer.toIPv4Address(&mapped));
    return (mapped ? v4 : peer).toString();
}

} // namespace

using http::HttpRequest;
using http::HttpResponder;

namespace {

const QByteArray JsonType = QByteArrayLiteral("application/json; charset=UTF-8");
const QByteArray TextType = QByteArrayLiteral("text/plain; charset=UTF-8");

void write(HttpResponder &responder, int status, const QByteArray &body, bool json)
{
    responder.write(status, body,
                    {{QByteArrayLiteral("Content-Type"), json ? JsonType : TextType},
                     {QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-cache, no-store")}});
}

// A WebSocket, the streaming transport.
class WebSocketTransport final : public Transport
{
public:
    explicit WebSocketTransport(std::shared_ptr<http::WebSocketChannel> channel)
        : Transport(Kind::Streaming), m_channel(std::move(channel))
    {
        // The callbacks hold a bare this, while the channel is shared and can outlive the
        // transport, so the destructor has to clear them.
        m_channel->onMessage = [this](const QByteArray &text) { Q_EMIT received(text); };
        m_channel->onClosed = [this] {
            // Cleared before the signal, so that a slot calling send does not write to the closed
            // channel.
            m_open = false;
            Q_EMIT closed();
        };
    }
    ~WebSocketTransport() override
    {
        m_channel->onMessage = nullptr;
        m_channel->onClosed = nullptr;
        // The channel closes after what is queued, so that a close reason reaches the client.
        if (m_open)
            m_channel->close(1000, {});
    }
    void send(const QByteArray &frame) override
    {
        if (m_open)
            m_channel->send(frame);
    }
    void close() override
    {
        m_open = false;
        m_channel->close(1000, {});
    }
    void refuse(const QString &why)
    {
        // With m_open false the destructor does not close a second time. Code 1008 is the
        // WebSocket code for a policy violation, where an ordinary close uses 1000.
        m_open = false;
        m_channel->close(1008, why.left(120).toUtf8());
    }

private:
    std::shared_ptr<http::WebSocketChannel> m_channel;
    bool m_open = true;
};

// One held long poll: answers once, later; the client may give up first.
class PollTransport final : public Transport
{
public:
    // One HTTP request takes one answer, so this transport is used up by its first send, close or
    // refuse, and the next frame needs a new poll.
    explicit PollTransport(HttpResponder &&responder) : Transport(Kind::Polling), m_responder(std::move(responder))
    {
        m_responder.onPeerGone([this] { Q_EMIT closed(); });
    }
    void send(const QByteArray &frame) override { write(m_responder, 200, frame, true); }
    void close() override { refuse(200, QByteArrayLiteral("{}"), true); }
    void refuse(int status, const QByteArray &body, bool json) { write(m_responder, status, body, json); }

private:
    HttpResponder m_responder;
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
        // Cut at the first equals sign: a=b=c gives the name a and the value b=c. A pair without
        // one becomes a name with an empty value.
        const qsizetype eq = pair.indexOf('=');
        QByteArray key = (eq < 0 ? pair : pair.first(eq)).toByteArray();
        QByteArray value = eq < 0 ? QByteArray() : pair.sliced(eq + 1).toByteArray();
        // Plus signs become spaces before percent-decoding: a%2Bb+c turns into a+b c, whereas the
        // other order would turn the encoded plus into a space too.
        key.replace('+', ' ');
        value.replace('+', ' ');
        const QString name = QString::fromUtf8(QByteArray::fromPercentEncoding(key));
        // The first occurrence wins, as it does for the query's own readers.
        if (!fields.contains(name))
            fields.insert(name, QString::fromUtf8(QByteArray::fromPercentEncoding(value)));
    }
    return fields;
}

void HubEndpoint::install(http::HttpRouter &router)
{
    const std::pair<const char *, Command> commands[] = {
        {"negotiate", Command::Negotiate}, {"connect", Command::Connect}, {"reconnect", Command::Reconnect},
        {"poll", Command::Poll},           {"send", Command::Send},       {"start", Command::Start},
        {"abort", Command::Abort},         {"ping", Command::Ping},
    };
    // Each command is registered under the configured prefix and at the root, so eight commands
    // make 16 routes. The handlers hold this, so the endpoint must exist as long as the router can
    // call them.
    for (const QString &prefix : {m_connections.options().appRelativeUrl, QString()}) {
        for (const auto &[name, command] : commands) {
            const Command c = command;
            const qint64 bodyLimit = c == Command::Send ? m_maxMessageBytes : http::HttpRouter::DefaultBodyBytes;
            router.route(prefix + QLatin1Char('/') + QLatin1String(name),
                         [this, c](const HttpRequest &request, HttpResponder &&responder) {
                             handle(c, request, std::move(responder));
                         },
                         bodyLimit);
        }
    }
}

void HubEndpoint::handle(Command command, const HttpRequest &request, HttpResponder &&responder)
{
    QHash<QString, QString> fields = decodeForm(request.query);
    const QByteArray contentType = request.header("content-type");
    if (request.method == HttpRequest::Method::Post &&
        contentType.startsWith(QByteArrayLiteral("application/x-www-form-urlencoded"))) {
        const QHash<QString, QString> form = decodeForm(request.body);
        // A form field replaces a query field of the same name, although within one source the
        // first occurrence wins.
        for (auto it = form.cbegin(); it != form.cend(); ++it)
            fields.insert(it.key(), it.value()); // long polling sends messageId and groupsToken here
    }
    const QString token = fields.value(QStringLiteral("connectionToken"));
    const QString transport = fields.value(QStringLiteral("transport"));
    const QString messageId = fields.value(QStringLiteral("messageId"));
    const bool webSockets = transport == QLatin1String("webSockets");
    const bool longPolling = transport == QLatin1String("longPolling");

    // The answer is written before the follow-up work runs. Both lambdas refer to responder, so
    // they must not be called once it has been moved into a transport.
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
                                             fields.value(QStringLiteral("connectionData")), peerText(request.peer)));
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
            if (!request.webSocketUpgrade)
                return refuse(400, QStringLiteral("webSockets needs a WebSocket upgrade"));
            return upgrade(command == Command::Reconnect, fields, std::move(responder));
        }
        if (!longPolling)
            return refuse(400, QStringLiteral("transport %1 is not supported").arg(transport.left(32)));
        // A long-polling connect goes through reply at once, while a long-polling reconnect falls
        // through and is held like a poll.
        if (command == Command::Connect)
            return reply(m_connections.connectPolling(token));
        [[fallthrough]];
    case Command::Poll: {
        if (!longPolling)
            return refuse(400, QStringLiteral("poll is for longPolling"));
        QString why;
        auto *poll = new PollTransport(std::move(responder));
        // The manager takes the transport by reference, and the raw pointer stays for the refusal,
        // which relies on a refusing call leaving the transport alive. An accepted poll stays open
        // with no answer written here.
        std::unique_ptr<Transport> held(poll);
        if (!m_connections.poll(token, messageId, held, &why)) {
            LUDO_LOG(QStringLiteral("hub::poll refused: %1").arg(why));
            poll->refuse(400, why.toUtf8(), false);
        }
        return;
    }
    }
}

void HubEndpoint::upgrade(bool reconnect, const QHash<QString, QString> &fields, HttpResponder &&responder)
{
    const QString token = fields.value(QStringLiteral("connectionToken"));
    const QString messageId = fields.value(QStringLiteral("messageId"));
    QString why;
    // Refused before the handshake, so that the client reads why in a plain HTTP answer.
    if (!m_connections.canAttach(token, reconnect, messageId, &why)) {
        LUDO_LOG(QStringLiteral("hub::WebSocket refused: %1").arg(why));
        return write(responder, 400, why.toUtf8(), false);
    }
    auto channel = responder.acceptWebSocket();
    if (!channel)
        return;
    auto *socket = new WebSocketTransport(std::move(channel));
    std::unique_ptr<Transport> transport(socket);
    // Attaching can still fail after the earlier test, and by then a plain HTTP answer is no
    // longer possible, so the reason travels in the close frame.
    if (!m_connections.attachStreaming(token, reconnect, messageId, transport, &why)) {
        LUDO_LOG(QStringLiteral("hub::WebSocket refused: %1").arg(why));
        socket->refuse(why);
    }
}

} // namespace ludo::server
