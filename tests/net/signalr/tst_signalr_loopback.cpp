/*
 * Runs a HubConnection over real loopback sockets against a small hub server, from negotiation
 * through a call and a lost socket to the closing abort. The server takes plain HTTP and WebSocket
 * upgrades on one port, peeks at the request head to tell them apart, and records what arrives for
 * the test to compare. Socket traffic needs the event loop, so the test waits with QTRY macros,
 * while the hub's own delays run on a manual clock. The message ids in the server's scripted
 * frames let the test follow the cursor from the call into the reconnect.
 */
#include "net/signalr/HubConnection.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketServer>

using namespace ludo;
using namespace ludo::signalr;

namespace {

// A tiny hub server on loopback: HTTP for negotiate/start/abort, and the WebSocket upgrade on the
// same port, handed to a QWebSocketServer before anything of the request is consumed.
class LoopbackHub : public QObject
{
    Q_OBJECT
public:
    struct HttpRequest
    {
        QByteArray verb;
        QByteArray target; // path and query exactly as sent
    };

    LoopbackHub()
    {
        connect(&m_tcp, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting sockets, hence the loop. A
            // request may also arrive in pieces, so serve() can run more than once for the same
            // socket.
            while (QTcpSocket *socket = m_tcp.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        });
        // m_ws never listens itself; it gets its sockets from serve() and reports here once the
        // handshake is done.
        connect(&m_ws, &QWebSocketServer::newConnection, this, [this] {
            while (QWebSocket *socket = m_ws.nextPendingConnection())
                accept(socket);
        });
    }

    // Port 0 lets the system pick a free port, so port() is useful only after this has succeeded.
    bool listen() { return m_tcp.listen(QHostAddress::LocalHost, 0); }
    quint16 port() const { return m_tcp.serverPort(); }
    // abort() cuts the connection without a closing handshake, so the client sees a loss and not
    // an orderly close.
    void dropSocket()
    {
        if (m_socket)
            m_socket->abort();
    }

    QList<HttpRequest> http;
    QList<QByteArray> upgrades; // request targets of the WebSocket upgrades, as sent
    QList<QJsonObject> received; // client frames

private:
    // Works on peeked data until a request is complete. Returning early leaves the bytes in the
    // socket, and the next readyRead looks at them again from the start.
    void serve(QTcpSocket *socket)
    {
        const QByteArray head = socket->peek(socket->bytesAvailable());
        const int end = head.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        if (head.toLower().contains("\r\nupgrade: websocket")) {
            // The second word of the request line: "GET //signalr/connect?x HTTP/1.1" gives
            // "//signalr/connect?x".
            upgrades.append(head.left(head.indexOf("\r\n")).split(' ').value(1));
            // Stop listening before the handover, or later WebSocket data would still trigger
            // serve(). The request has only been peeked at, so m_ws can read the whole handshake;
            // it also takes ownership of the socket.
            socket->disconnect(this);
            m_ws.handleConnection(socket);
            return;
        }
        int length = 0;
        // The name "content-length:" is 15 characters long, and trimmed() removes the \r left by
        // splitting at \n. Without this header the length stays 0.
        for (const QByteArray &line : head.left(end).split('\n')) {
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toInt();
        }
        // The 4 is the blank line that ends the head. With end at 200 and a body of 12 bytes, the
        // request is complete at 216.
        if (socket->bytesAvailable() < end + 4 + length)
            return;
        const QByteArray request = socket->read(end + 4 + length);
        const QList<QByteArray> first = request.left(request.indexOf("\r\n")).split(' ');
        if (first.size() < 2)
            return;
        http.append({first.at(0), first.at(1)});
        // Routing ignores the query and folds "//signalr/start" into "/signalr/start", while the
        // recorded target keeps the form that was sent.
        QByteArray path = first.at(1).left(first.at(1).indexOf('?'));
        if (path.startsWith("//"))
            path.remove(0, 1);
        QByteArray body;
        if (path == "/signalr/negotiate")
            body = R"({"Url":"/signalr","ConnectionToken":"tok+/==","ConnectionId":"c-1","KeepAliveTimeout":20.0,)"
                   R"("DisconnectTimeout":30.0,"ConnectionTimeout":110.0,"TryWebSockets":true,"ProtocolVersion":"1.5",)"
                   R"("TransportConnectTimeout":5.0,"LongPollDelay":0.0})";
        else if (path == "/signalr/start")
            body = R"({"Response":"started"})";
        // An empty body marks an unknown path and gives 404, except for abort, which is answered
        // with 200 and no content.
        socket->write("HTTP/1.1 " + QByteArray(body.isEmpty() && path != "/signalr/abort" ? "404 Not Found" : "200 OK")
                      + "\r\nContent-Type: application/json; charset=UTF-8\r\nContent-Length: "
                      + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        // Pending bytes are written before the socket closes, so the reply is not cut off.
        socket->disconnectFromHost();
    }

    // Takes over the socket and plays the server's side of the protocol. serve() recorded the
    // upgrade target before the handshake, so with a single client the last entry belongs to this
    // socket.
    void accept(QWebSocket *socket)
    {
        socket->setParent(this);
        m_socket = socket;
        // Not requestUrl(): it reads "//signalr" as a host name.
        const bool reconnect = upgrades.value(upgrades.size() - 1).contains("/reconnect?");
        // Answers a call with two frames: first its result, with the id turned into text, then a
        // client call that echoes the first argument and moves the cursor to d-2.
        connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString &text) {
            const QJsonObject call = QJsonDocument::fromJson(text.toUtf8()).object();
            received.append(call);
            const QString id = QString::number(call.value(QLatin1String("I")).toInteger());
            socket->sendTextMessage(QStringLiteral(R"({"I":"%1"})").arg(id));
            const QString echo = call.value(QLatin1String("A")).toArray().at(0).toString();
            socket->sendTextMessage(QStringLiteral(R"({"C":"d-2","M":[{"H":"Event","M":"EventResponse","A":["echo:%1"]}]})")
                                        .arg(echo));
        });
        // Only a fresh connection gets the frame with S set; a reconnect goes straight to the
        // messages.
        if (!reconnect)
            socket->sendTextMessage(QStringLiteral(R"({"C":"d-1","S":1,"M":[]})"));
        else // a reconnect: replay what came after the client's cursor
            socket->sendTextMessage(QStringLiteral(R"({"C":"d-3","M":[{"H":"Event","M":"EventResponse","A":["missed"]}]})"));
    }

    QTcpServer m_tcp;
    QWebSocketServer m_ws{QStringLiteral("loopback-hub"), QWebSocketServer::NonSecureMode};
    // Becomes null when the socket is deleted, which dropSocket() relies on.
    QPointer<QWebSocket> m_socket;
};

// Reads one decoded value from a recorded target: "%2B" comes back as "+", so tokens can be
// compared in their plain form.
QString query(const QByteArray &target, const char *key)
{
    return QUrlQuery(QString::fromLatin1(target.mid(target.indexOf('?') + 1)))
        .queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
}

} // namespace

class TestLoopback : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void webSocketsAndNegotiateOverRealSockets()
    {
        // Declared before the hub, so the server outlives it.
        LoopbackHub server;
        QVERIFY(server.listen());
        // Timeouts stay on a clock that only moves when told to; the sockets are real.
        Scheduler clock(Scheduler::Driver::Manual);
        HubConnection hub(UrlBuilder::connectionUrl(QStringLiteral("127.0.0.1:%1").arg(server.port()), true),
                          {QStringLiteral("Event")}, HubConnectionDependencies{&clock, nullptr, nullptr, nullptr});
        QStringList calls;
        hub.on(QStringLiteral("Event"), QStringLiteral("EventResponse"),
               [&](const QJsonArray &args) { calls.append(args.at(0).toString()); });
        QSignalSpy reconnected(&hub, &HubConnection::reconnected);
        QSignalSpy errors(&hub, &HubConnection::error);

        hub.open();
        // The 10000 is real time in milliseconds for the sockets; the hub's own timeouts cannot
        // expire here because nothing advances the clock.
        QTRY_COMPARE_WITH_TIMEOUT(hub.state(), ConnectionState::Connected, 10000);
        QCOMPARE(errors.count(), 0);
        QCOMPARE(hub.transportKind(), std::optional<TransportKind>(TransportKind::WebSockets));

        // The query is encoded in full. Qt Network normalises the path of plain HTTP requests
        // ("//signalr" arrives as "/signalr"), while the WebSocket upgrade keeps the double slash:
        // a server has to route both forms.
        QCOMPARE(server.http.first().verb, QByteArray("GET"));
        const QByteArray negotiate = server.http.first().target;
        QVERIFY2(negotiate == "//signalr/negotiate?clientProtocol=1.5&connectionData=%5B%7B%22name%22%3A%22event%22%7D%5D"
                     || negotiate == "/signalr/negotiate?clientProtocol=1.5&connectionData=%5B%7B%22name%22%3A%22event%22%7D%5D",
                 negotiate.constData());
        QCOMPARE(server.upgrades.size(), 1);
        QVERIFY2(server.upgrades.first().startsWith("//signalr/connect?transport=webSockets&clientProtocol=1.5&"),
                 server.upgrades.first().constData());
        QCOMPARE(query(server.upgrades.first(), "connectionToken"), QStringLiteral("tok+/=="));
        // start is the last plain HTTP request before the hub counts as connected; the WebSocket
        // upgrade is recorded in its own list.
        QVERIFY(server.http.last().target.contains("/signalr/start?transport=webSockets&"));

        std::optional<HubConnection::InvocationResult> result;
        QCOMPARE(hub.invoke(QStringLiteral("Event"), QStringLiteral("OnRequestEvent"), {QStringLiteral("hello")},
                            [&](const auto &r) { result = r; }),
                 0);
        // The result frame is sent ahead of the echo, so the call to the handler needs its own
        // wait.
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 10000);
        QVERIFY(result->ok);
        QTRY_COMPARE_WITH_TIMEOUT(calls, QStringList{QStringLiteral("echo:hello")}, 10000);
        QCOMPARE(server.received.first().value(QLatin1String("H")).toString(), QStringLiteral("event"));
        QCOMPARE(hub.cursor().messageId, QStringLiteral("d-2"));

        // The server loses the socket: reconnect with the cursor and receive what was missed.
        server.dropSocket();
        QTRY_COMPARE_WITH_TIMEOUT(hub.state(), ConnectionState::Reconnecting, 10000);
        // Releases the delayed reconnect attempt; the attempt itself then needs real time on the
        // sockets.
        clock.advance(HubConnection::DefaultReconnectDelay);
        QTRY_COMPARE_WITH_TIMEOUT(reconnected.count(), 1, 10000);
        QCOMPARE(server.upgrades.size(), 2);
        QVERIFY2(server.upgrades.last().startsWith("//signalr/reconnect?transport=webSockets&"),
                 server.upgrades.last().constData());
        QCOMPARE(query(server.upgrades.last(), "messageId"), QStringLiteral("d-2"));
        QCOMPARE(query(server.upgrades.last(), "connectionToken"), QStringLiteral("tok+/=="));
        // Two calls in total: the echo from before the loss and the one replayed after it.
        QTRY_COMPARE_WITH_TIMEOUT(calls.size(), 2, 10000);
        QCOMPARE(calls.last(), QStringLiteral("missed"));

        hub.close();
        QCOMPARE(hub.state(), ConnectionState::Closed);
        // The state changes at once, but the abort request still has to travel, so the hub must
        // stay alive while the event loop delivers it.
        QTRY_VERIFY_WITH_TIMEOUT(server.http.last().target.contains("/signalr/abort?"), 10000);
        QCOMPARE(server.http.last().verb, QByteArray("POST"));
    }
};

QTEST_GUILESS_MAIN(TestLoopback)
#include "tst_signalr_loopback.moc"
