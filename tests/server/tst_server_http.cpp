/*
 * Runs the server as a separate process and talks to it over HTTP and WebSocket on the loopback
 * port, checking status codes, reply bodies and exit codes. One process, started in initTestCase
 * and stopped in cleanupTestCase, serves the request tests, which sign in as the single user
 * created before it started. A session test first negotiates a token, puts it into the query of
 * its later requests, sends an encrypted invocation and decrypts the calls that come back. The
 * last two tests run short-lived processes of their own to check the command line and the settings
 * file.
 */
#include "support/ServerProcess.h"

#include "platform/cipher/Encrypt.h"

#include <QTest>
#include <QJsonArray>
#include <QSignalSpy>
#include <QUrl>
#include <QUuid>
#include <QWebSocket>

using ludo::Encrypt;
using namespace ludo::testing;

namespace {

// Percent-encoded once here because it is pasted straight into query strings, where raw quotes,
// braces and brackets do not belong.
const QByteArray Hubs = QUrl::toPercentEncoding(QStringLiteral("[{\"name\":\"event\"}]"));

// Text that is not a JSON object yields an empty object, so a bad reply shows up as an empty
// string in the comparison that follows.
QJsonObject jsonOf(const QByteArray &text) { return QJsonDocument::fromJson(text).object(); }

} // namespace

class TestServerHttp : public QObject
{
    Q_OBJECT

    ServerProcess server;
    // Filled in initTestCase and read by actor(), so that function works only after the user has
    // been created.
    QJsonObject user;

    // Gives an empty string when the reply carries no token. The prefix lets a caller choose
    // between the /signalr and //signalr forms.
    QString negotiate(const QByteArray &prefix = "/signalr")
    {
        const RawResponse r = rawRequest(server.port(), get(prefix + "/negotiate?clientProtocol=1.5&connectionData=" + Hubs));
        return jsonOf(r.body).value(QLatin1String("ConnectionToken")).toString();
    }

    QByteArray query(const QString &token, const QByteArray &transport)
    {
        // The token is percent-encoded because a character such as + or & in it would otherwise
        // change the meaning of the query.
        return "transport=" + transport + "&clientProtocol=1.5&connectionToken=" + QUrl::toPercentEncoding(token) +
               "&connectionData=" + Hubs;
    }

    QByteArray invocation(const QString &method, const QJsonObject &payload, int id)
    {
        // Uses the same key and iv with which callsIn decrypts, so requests and replies share one
        // cipher setup.
        const QString cipher =
            *Encrypt::ToEncrypt(QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact)), server.key, server.iv);
        // The id goes out as a JSON number here, yet the replies are compared with the text form:
        // 0 is sent and {"I":"0"} is expected back.
        return QJsonDocument(QJsonObject{{"H", "event"}, {"M", method}, {"A", QJsonArray{cipher}}, {"I", id}})
            .toJson(QJsonDocument::Compact);
    }

    QJsonObject actor() const
    {
        return {{"UserId", user.value(QLatin1String("UserId"))}, {"UserToken", user.value(QLatin1String("UserToken"))},
                {"IpAddress", ""}, {"Lat", 0}, {"Long", 0}, {"DeviceId", "tst"}};
    }

    // The client-method calls in a persistent response, with their arguments decrypted.
    QList<std::pair<QString, QJsonObject>> callsIn(const QByteArray &frame)
    {
        // A frame without an M list gives an empty result. A call whose argument does not decrypt
        // is still listed, with an empty object, so the number of calls stays right.
        QList<std::pair<QString, QJsonObject>> calls;
        for (const QJsonValue &m : jsonOf(frame).value(QLatin1String("M")).toArray()) {
            const QJsonObject call = m.toObject();
            const auto plain = Encrypt::ToDecrypt(call.value(QLatin1String("A")).toArray().first().toString(), server.key, server.iv);
            calls.append({call.value(QLatin1String("M")).toString(), plain ? jsonOf(plain->toUtf8()) : QJsonObject()});
        }
        return calls;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // This limit is what the "too large" row relies on: its body of 5005 bytes exceeds 4096.
        server.writeSettings("MaxMessageBytes = 4096\n");
        // The user is created before the server starts, and the token printed for it is the one
        // actor() later presents.
        user = server.createUser(QStringLiteral("Asha"));
        QVERIFY(!user.value(QLatin1String("UserToken")).toString().isEmpty());
        QVERIFY2(server.start(), server.errors().constData());
    }
    void cleanupTestCase()
    {
        // The process has to end before its exit code can be read, so stop() comes first.
        server.stop();
        QCOMPARE(server.exitCode(), 0); // SIGTERM ends it cleanly
    }

    // A request line beginning with // reaches the same handlers.
    void routesBothForms_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contains");
        QTest::newRow("negotiate //signalr") << get("//signalr/negotiate?clientProtocol=1.5&connectionData=" + Hubs) << 200
                                             << QByteArray("\"ProtocolVersion\":\"1.5\"");
        QTest::newRow("negotiate /signalr") << get("/signalr/negotiate?clientProtocol=2.1&connectionData=" + Hubs) << 200
                                            << QByteArray("\"ProtocolVersion\":\"2.1\"");
        QTest::newRow("ping //signalr") << get("//signalr/ping?_=123") << 200 << QByteArray("{\"Response\":\"pong\"}");
        QTest::newRow("ping /signalr") << get("/signalr/ping") << 200 << QByteArray("{\"Response\":\"pong\"}");
        // The token decodes to a+b, which no negotiate call handed out, so the request is well
        // formed but names no connection.
        QTest::newRow("start with an unknown token") << get("//signalr/start?transport=webSockets&connectionToken=a%2Bb")
                                                     << 400 << QByteArray("unknown or expired connection");
        QTest::newRow("unsupported version") << get("//signalr/negotiate?clientProtocol=0.9") << 400
                                             << QByteArray("not supported");
        // The token x is unknown as well, but the expected text shows that the missing data field
        // is what gets reported.
        QTest::newRow("send without data") << postForm("/signalr/send?transport=longPolling&connectionToken=x", "other=1")
                                           << 400 << QByteArray("no data");
        // There is no connectionToken in this request, and the expected answer is still 413 rather
        // than a complaint about the token.
        QTest::newRow("too large") << postForm("/signalr/send?transport=longPolling", "data=" + QByteArray(5000, 'x'))
                                   << 413 << QByteArray("too large");
        // An empty byte array is contained in every body, so this row checks the status alone.
        QTest::newRow("unknown path") << get("/signalr/elsewhere") << 404 << QByteArray();
        QTest::newRow("address echo") << get("/ip") << 200 << QByteArray("127.0.0.1");
    }
    void routesBothForms()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        QFETCH(QByteArray, contains);
        const RawResponse r = rawRequest(server.port(), request);
        QCOMPARE(r.status, status);
        QVERIFY2(r.body.contains(contains), r.body.constData());
    }

    void webSocketSession_data()
    {
        QTest::addColumn<QByteArray>("prefix");
        QTest::newRow("/signalr") << QByteArray("/signalr");
        QTest::newRow("//signalr") << QByteArray("//signalr");
    }
    void webSocketSession()
    {
        QFETCH(QByteArray, prefix);
        const QString token = negotiate(prefix);
        QVERIFY(!token.isEmpty());
        QWebSocket socket;
        // The spy is attached before open() so that the first frame cannot arrive unseen.
        QSignalSpy frames(&socket, &QWebSocket::textMessageReceived);
        socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(server.port()) + QString::fromLatin1(prefix) +
                         QStringLiteral("/connect?") + QString::fromLatin1(query(token, "webSockets"))));
        QTRY_COMPARE_WITH_TIMEOUT(frames.size(), 1, 10000);
        // The first frame is the initialisation message: cursor 0, the S flag and no calls.
        QCOMPARE(frames[0][0].toString(), QStringLiteral("{\"C\":\"0\",\"S\":1,\"M\":[]}"));
        // The start request travels over its own HTTP connection while the WebSocket stays open.
        const RawResponse started = rawRequest(server.port(), get(prefix + "/start?" + query(token, "webSockets")));
        QCOMPARE(started.body, QByteArray("{\"Response\":\"started\"}"));

        // Rubbish first: the connection stays and answers the next proper call.
        socket.sendTextMessage(QStringLiteral("not json at all"));
        // The length is given explicitly because the data begins with a zero byte, at which a
        // plain C string would end.
        socket.sendBinaryMessage(QByteArray("\x00\x01", 2));
        socket.sendTextMessage(QString::fromUtf8(invocation(QStringLiteral("ConnectUser"), actor(), 0)));
        // Three frames in all: the initialisation, the result of the invocation and the call it
        // caused. The two rubbish messages add none.
        QTRY_COMPARE_WITH_TIMEOUT(frames.size(), 3, 10000);
        QCOMPARE(frames[1][0].toString(), QStringLiteral("{\"I\":\"0\"}"));
        const auto calls = callsIn(frames[2][0].toString().toUtf8());
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].first, QStringLiteral("OnConnectUser"));
        QVERIFY(!calls[0].second.value(QLatin1String("LobbyId")).toString().isEmpty());
        // The cursor has moved from 0 to 1, since one message followed the initialisation.
        QCOMPARE(jsonOf(frames[2][0].toString().toUtf8()).value(QLatin1String("C")).toString(), QStringLiteral("1"));
        socket.close();
    }

    void webSocketWithUnknownTokenIsRefused()
    {
        QWebSocket socket;
        QSignalSpy connected(&socket, &QWebSocket::connected);
        QSignalSpy gone(&socket, &QWebSocket::disconnected);
        socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/signalr/connect?").arg(server.port()) +
                         QString::fromLatin1(query(QStringLiteral("forged"), "webSockets"))));
        // A refusal may show as a disconnect or as an error. The error value starts as
        // UnknownSocketError, so any other value means that the attempt has failed.
        QTRY_VERIFY_WITH_TIMEOUT(gone.size() > 0 || socket.error() != QAbstractSocket::UnknownSocketError, 10000);
        QCOMPARE(connected.size(), 0);
        // Refused in a plain answer, before any socket of the server's is read as a WebSocket.
        QTRY_VERIFY_WITH_TIMEOUT(server.errors().contains("hub::WebSocket refused: unknown or expired connection"), 5000);
        QVERIFY(!server.errors().contains("device not open"));
    }

    void longPollingSession()
    {
        // The requests below mix the // and / forms on one token, which shows that both forms
        // reach the same connection.
        const QString token = negotiate("//signalr");
        const QByteArray q = query(token, "longPolling");
        const RawResponse init = rawRequest(server.port(), postForm("//signalr/connect?" + q, ""));
        QCOMPARE(init.status, 200);
        QCOMPARE(init.body, QByteArray("{\"C\":\"0\",\"S\":1,\"M\":[]}"));

        const QByteArray call = invocation(QStringLiteral("ConnectUser"), actor(), 0);
        // The call is JSON inside a form field, so it is percent-encoded to keep its quotes and
        // any + or & from being read as form syntax.
        const RawResponse sent = rawRequest(server.port(), postForm("/signalr/send?" + q, "data=" + QUrl::toPercentEncoding(QString::fromUtf8(call))));
        QCOMPARE(sent.status, 200);
        QCOMPARE(sent.body, QByteArray("{\"I\":\"0\"}"));

        // The cursor travels in the form body, as the JavaScript client sends it.
        const RawResponse polled = rawRequest(server.port(), postForm("//signalr/poll?" + q, "messageId=0"));
        QCOMPARE(polled.status, 200);
        const auto calls = callsIn(polled.body);
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].first, QStringLiteral("OnConnectUser"));
        QCOMPARE(jsonOf(polled.body).value(QLatin1String("C")).toString(), QStringLiteral("1"));

        const RawResponse aborted = rawRequest(server.port(), postForm("/signalr/abort?" + q, ""));
        QCOMPARE(aborted.status, 200);
        // After the abort the token is no longer known, so a poll that would otherwise wait is
        // refused with 400.
        QCOMPARE(rawRequest(server.port(), postForm("/signalr/poll?" + q, "messageId=1")).status, 400);
    }

    // The client of a held poll goes away; a message for it later must not hurt the server.
    void heldPollWhoseClientLeft()
    {
        const QString token = negotiate();
        const QByteArray q = query(token, "longPolling");
        // Connecting leaves the cursor at 0, so the poll below with messageId=0 has nothing to
        // fetch and is held.
        rawRequest(server.port(), postForm("/signalr/connect?" + q, ""));
        {
            QTcpSocket socket;
            socket.connectToHost(QStringLiteral("127.0.0.1"), server.port());
            QVERIFY(socket.waitForConnected(5000));
            socket.write(postForm("/signalr/poll?" + q, "messageId=0"));
            QVERIFY(socket.waitForBytesWritten(5000));
            QTest::qWait(200); // wall clock only to let the request arrive before the socket goes
            // abort() drops the connection at once, without the orderly close that the server
            // could take for a normal end.
            socket.abort();
        }
        // Leaves the server time to notice the lost socket before a message is produced for it.
        QTest::qWait(200);
        const QByteArray call = invocation(QStringLiteral("ConnectUser"), actor(), 0);
        const RawResponse sent = rawRequest(server.port(), postForm("/signalr/send?" + q, "data=" + QUrl::toPercentEncoding(QString::fromUtf8(call))));
        QCOMPARE(sent.status, 200);
        QTest::qWait(200);
        QVERIFY(server.running());
        QCOMPARE(rawRequest(server.port(), get("/signalr/ping")).status, 200);
        // The message waits for the next poll.
        const RawResponse polled = rawRequest(server.port(), postForm("/signalr/poll?" + q, "messageId=0"));
        // value(0) returns an empty pair when the list is empty, so a lost message fails the
        // comparison instead of reading past the end.
        QCOMPARE(callsIn(polled.body).value(0).first, QStringLiteral("OnConnectUser"));
    }

    void createUserPrintsOneLine()
    {
        ServerProcess other;
        const auto run = other.runOnce({QStringLiteral("--create-user"), QStringLiteral("Ravi"), QStringLiteral("--quiet")});
        QCOMPARE(run.code, 0);
        QCOMPARE(run.out.count('\n'), 1);
        const QJsonObject line = jsonOf(run.out);
        // QJsonObject returns its keys sorted, so the comparison does not depend on the order in
        // which they were printed.
        QCOMPARE(line.keys(), QStringList({QStringLiteral("UserId"), QStringLiteral("UserToken")}));
        QVERIFY(!QUuid::fromString(line.value(QLatin1String("UserId")).toString()).isNull());
        QVERIFY(line.value(QLatin1String("UserToken")).toString().size() >= 43);
        // An empty name is refused with exit code 1, whereas the bad settings in the next test
        // give 2.
        QCOMPARE(other.runOnce({QStringLiteral("--create-user"), QString()}).code, 1);
    }

    void refusesBadSettings()
    {
        ServerProcess other;
        other.writeSettings("KeepAliveTimeout = -1\n");
        const auto run = other.runOnce({});
        QCOMPARE(run.code, 2);
        QVERIFY2(run.err.contains("KeepAliveTimeout must be 0 (off) or a positive number"), run.err.constData());
        QVERIFY(run.err.contains(other.settingsPath().toUtf8()));
        // The error names the setting and the path of the file but must not print the key stored
        // alongside.
        QVERIFY(!run.err.contains(other.key.toUtf8()));
        QVERIFY(run.out.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestServerHttp)
#include "tst_server_http.moc"
