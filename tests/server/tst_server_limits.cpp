#include "RawHubSocket.h"
#include "support/HubClient.h"
#include "support/ServerProcess.h"

#include <QJsonArray>
#include <QTest>

using namespace ludo::testing;

// Every bound of the hub and of the HTTP serving under it, on real sockets against ludo-server
// with small limits: what is refused is refused before it costs memory, and everybody else is
// served on meanwhile.
class TestServerLimits : public QObject
{
    Q_OBJECT

    // Small limits everywhere, a generous rate: the memory bounds.
    ServerProcess roomy{
        {},
        "MaxMessageBytes = 65536\n[hub]\nMaxUrlBytes = 1024\nMaxHeaderBytes = 4096\nHeaderTimeout = 1\n"
        "OutboundBytes = 65536\nOutboundMessages = 64\nSocketSendBuffer = 16384\nInvocationsPerSecond = "
        "100000\nInvocationBurst = 100000\n"};
    // A low rate and a small cap: the limits on what one client may ask.
    ServerProcess strict{
        {},
        "[hub]\nInvocationsPerSecond = 5\nInvocationBurst = 10\nConnectionCap = 30\nPendingConnections = 8\n",
        true};
    QJsonObject asha, ravi, meera;

    bool responsive(ServerProcess &server)
    {
        return rawRequest(server.port(), get("/signalr/ping"), 5000).status == 200;
    }

private Q_SLOTS:
    void initTestCase()
    {
        asha = roomy.createUser(QStringLiteral("Asha"));
        ravi = roomy.createUser(QStringLiteral("Ravi"));
        meera = strict.createUser(QStringLiteral("Meera"));
        QVERIFY(!asha.isEmpty() && !ravi.isEmpty() && !meera.isEmpty());
        QVERIFY2(roomy.start(), roomy.errors().constData());
        QVERIFY2(strict.start(), strict.errors().constData());
    }

    // Each is sent without the body its head announces: an answer at all shows that the server
    // decided from the head, before reading a byte of the body.
    void refusesBeforeReading_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contains");
        const QByteArray post =
            "POST /signalr/send?transport=longPolling&connectionToken=x HTTP/1.1\r\nHost: 127.0.0.1\r\n"
            "Content-Type: application/x-www-form-urlencoded\r\n";
        QTest::newRow("send over its limit") << post + "Content-Length: 104857600\r\n\r\n"
                                             << 413 << QByteArray("too large");
        QTest::newRow("form over its limit")
            << QByteArray("POST //api/authorize HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                          "application/x-www-form-urlencoded\r\n"
                          "Content-Length: 10485760\r\n\r\n")
            << 413 << QByteArray("\"Status\":false");
        QTest::newRow("admin command over its limit")
            << QByteArray("POST /admin/push HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 1048576\r\n\r\n")
            << 413 << QByteArray();
        QByteArray chunked = post + "Transfer-Encoding: chunked\r\n\r\n";
        for (int i = 0; i < 40; ++i)
            chunked += "1000\r\n" + QByteArray(4096, 'x') + "\r\n"; // 160 KiB, and no end
        QTest::newRow("chunked body cut at the limit") << chunked << 413 << QByteArray("too large");
        QTest::newRow("request line over its limit")
            << get("/signalr/negotiate?clientProtocol=1.5&x=" + QByteArray(2000, 'a')) << 414
            << QByteArray("too long");
        QByteArray headers = "GET /signalr/ping HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        for (int i = 0; i < 8; ++i)
            headers += "X-Padding-" + QByteArray::number(i) + ": " + QByteArray(1000, 'h') + "\r\n";
        QTest::newRow("headers over their limit") << headers + "\r\n" << 431 << QByteArray("too large");
        QTest::newRow("request line longer than a whole head")
            << get("/signalr/negotiate?x=" + QByteArray(100000, 'a')) << 414 << QByteArray("too long");
        QTest::newRow("one header longer than a whole head")
            << QByteArray("GET /signalr/ping HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Big: " +
                          QByteArray(100000, 'h') + "\r\n\r\n")
            << 431 << QByteArray("too large");
        QTest::newRow("within every limit")
            << get("//signalr/ping?x=" + QByteArray(500, 'a')) << 200 << QByteArray("pong");
    }
    void refusesBeforeReading()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        QFETCH(QByteArray, contains);
        const RawResponse r = rawRequest(roomy.port(), request, 5000);
        QCOMPARE(r.status, status);
        QVERIFY2(r.body.contains(contains), r.body.constData());
        QVERIFY(responsive(roomy));
    }

    // A client that sends its head a byte at a time loses its socket after HeaderTimeout.
    void slowHeadIsCutOff()
    {
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), roomy.port());
        QVERIFY(socket.waitForConnected(5000));
        socket.write("GET /signalr/ping HTTP/1.1\r\nHost: 127.0.0.1\r\n");
        QVERIFY(socket.waitForBytesWritten(5000));
        QDeadlineTimer deadline(10000);
        while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
            socket.write("X");
            socket.waitForDisconnected(200);
        }
        QCOMPARE(socket.state(), QAbstractSocket::UnconnectedState);
        QVERIFY(responsive(roomy));
    }

    void handshakeWithoutKeyIsAnswered()
    {
        RawHubSocket raw(roomy.port(), roomy.key, roomy.iv);
        QVERIFY(!raw.handshake("/signalr/connect?transport=webSockets&connectionToken=x", 0, false));
        QVERIFY2(raw.head().startsWith("HTTP/1.1 400"), raw.head().constData());
    }

    // Clients must mask their frames; one that does not is closed with a protocol error.
    void unmaskedFrameCloses()
    {
        RawHubSocket raw(roomy.port(), roomy.key, roomy.iv);
        QVERIFY(raw.open());
        raw.sendText(raw.invocation(QStringLiteral("ConnectUser"), {}, 0), false);
        const auto frame = raw.nextFrame();
        QVERIFY(!frame || frame->startsWith("close:1002"));
        QVERIFY(raw.waitClosed(5000));
    }

    // A member that stops reading is dropped once its queue is full; its room is served on.
    void slowConsumerIsDropped()
    {
        RawHubSocket stalled(roomy.port(), roomy.key, roomy.iv);
        RawHubSocket talker(roomy.port(), roomy.key, roomy.iv);
        QVERIFY(stalled.open(4096) && stalled.signIn(asha));
        QVERIFY(talker.open() && talker.signIn(ravi));
        const QString roomId = stalled.join(QStringLiteral("slow"));
        QVERIFY(!roomId.isEmpty());
        QCOMPARE(talker.join(QStringLiteral("slow")), roomId);
        stalled.socket.setReadBufferSize(1); // and no more reading from here on

        const int count = 2000;
        const QJsonObject chat{{"RoomId", roomId},
                               {"LobbyId", ""},
                               {"Method", "ChatMessage"},
                               {"Data", QJsonObject{{"Message", QString(1000, QLatin1Char('m'))}}}};
        // The talker reads as it goes, as a client does; the stalled member reads nothing.
        int heard = 0;
        QByteArray log;
        for (int sent = 0; sent < count && heard >= sent - 40;) {
            for (int i = 0; i < 20; ++i, ++sent)
                talker.sendText(talker.invocation(QStringLiteral("PublicBroadcast"), chat, talker.nextId()));
            while (heard < sent) {
                const auto frame = talker.nextFrame(10000);
                if (!frame)
                    break;
                heard += int(frame->count("OnPublicBroadcast"));
            }
            QCoreApplication::processEvents(); // the server's log must not fill its pipe
            log += roomy.errors();
        }
        QCOMPARE(heard, count);
        QTRY_VERIFY_WITH_TIMEOUT((log += roomy.errors()).contains("behind; dropped"), 10000);
        QVERIFY(stalled.waitClosed(10000));
        QVERIFY(responsive(roomy));
    }

    // Past its rate a client's calls are refused with an answer, and a client that keeps on
    // regardless loses its socket.
    void floodingClientIsCutOff()
    {
        RawHubSocket raw(strict.port(), strict.key, strict.iv);
        QVERIFY(raw.open());
        const QByteArray wrong =
            raw.invocation(QStringLiteral("ConnectUser"), {{"UserId", "nobody"}, {"UserToken", "wrong"}}, 1);
        for (int i = 0; i < 100; ++i)
            raw.sendText(wrong);
        int refused = 0;
        while (const auto frame = raw.nextFrame(5000)) {
            refused += frame->contains("Too many calls") ? 1 : 0;
            if (frame->startsWith("close:"))
                break;
        }
        QVERIFY(refused >= 1);
        QVERIFY(raw.waitClosed(5000));
        QVERIFY(responsive(strict));
    }

    // Negotiations nobody connects give way to a real client, however many arrive.
    void realClientServedDuringNegotiationFlood()
    {
        int refused = 0;
        for (int i = 0; i < 200; ++i)
            refused +=
                rawRequest(strict.port(), get("/signalr/negotiate?clientProtocol=1.5")).status == 200 ? 0 : 1;
        QCOMPARE(refused, 0);
        HubClient client(strict.port(), strict.key, strict.iv);
        QVERIFY(client.open());
        QVERIFY(client.signIn(meera));
    }

    // The cap follows the open-file limit: sockets beyond it are closed as they come, and the
    // ones held go after HeaderTimeout, so the server serves again.
    void capFollowsTheOpenFileLimit()
    {
        ServerProcess small({}, "[hub]\nHeaderTimeout = 1\n");
        small.setOpenFileLimit(200);
        QVERIFY2(small.start(), small.errors().constData());
        QTRY_VERIFY_WITH_TIMEOUT(small.errors().contains("hub::up to 122 connections"), 5000);
        std::vector<std::unique_ptr<QTcpSocket>> idle;
        for (int i = 0; i < 300; ++i) {
            idle.push_back(std::make_unique<QTcpSocket>());
            idle.back()->connectToHost(QStringLiteral("127.0.0.1"), small.port());
        }
        for (auto &s : idle)
            s->waitForConnected(2000);
        QTRY_VERIFY_WITH_TIMEOUT(std::count_if(idle.cbegin(), idle.cend(),
                                               [](const auto &s) {
                                                   return s->state() == QAbstractSocket::UnconnectedState;
                                               }) >= 100,
                                 5000);
        QVERIFY(small.running());
        QTRY_VERIFY_WITH_TIMEOUT(responsive(small), 10000);
    }
};

QTEST_GUILESS_MAIN(TestServerLimits)
#include "tst_server_limits.moc"
