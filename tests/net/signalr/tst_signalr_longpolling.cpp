/*
 * Drives the long-polling transport through a fake HTTP client and a manual clock, first on its
 * own and then underneath a whole HubConnection. A test opens the transport, answers the
 * outstanding request by its action name and checks what that answer sets off: signals, delivered
 * frames and the next request. Replies come from answer() and the passing of time from advance(),
 * so the order of those two calls is the scenario. The cursor is kept outside the transport and
 * fetched through a callback, which lets a test change it between polls.
 */
#include "Fakes.h"
#include "net/signalr/HubConnection.h"
#include "net/signalr/LongPollingTransport.h"

#include <QSignalSpy>
#include <QTest>

using namespace ludo;
using namespace ludo::signalr;
using namespace ludo::signalr::test;

namespace {

// Members are built from top to bottom: the transport is given pointers to the clock and the HTTP
// client, and the spies need a finished transport. Keep this order when adding members;
// destruction runs in reverse.
struct Rig
{
    Scheduler clock{Scheduler::Driver::Manual};
    FakeHttpClient http;
    LongPollingTransport transport{&http, &clock};
    Cursor cursor;
    QList<QByteArray> frames;
    QSignalSpy opened{&transport, &Transport::opened};
    QSignalSpy failed{&transport, &Transport::failed};

    Rig()
    {
        // The lambda holds a pointer to this Rig, so a Rig has to stay where it was built.
        QObject::connect(&transport, &Transport::frameReceived, &transport,
                         [this](const QByteArray &frame) { frames.append(frame); });
    }

    // The cursor is handed over as a callback that reads the member when called, so changes made
    // after open() still count. The token contains characters that need percent-encoding in a
    // query. The 110.0 has to agree with the timeout row of failures(), which computes its
    // deadline from the same number.
    TransportSession session(bool reconnect = false)
    {
        UrlBuilder urls(QStringLiteral("http://game.test//signalr"), {QStringLiteral("Event")});
        urls.setConnectionToken(QStringLiteral("tok+/="));
        return TransportSession{urls, reconnect, [this] { return cursor; }, 110.0, 0.0};
    }

    // Counts requests that are neither answered nor aborted, leaving out sends. An outstanding
    // connect or reconnect therefore counts as well as a poll.
    int openPolls() const
    {
        int n = 0;
        for (const auto &request : http.requests())
            n += !request.answered && !request.aborted && request.action() != QLatin1String("send");
        return n;
    }
};

} // namespace

class TestLongPolling : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The reply to connect does two jobs: it opens the transport and is itself the first frame,
    // passed on with its bytes unchanged.
    void connectThenPollWithTheLatestCursor()
    {
        Rig rig;
        rig.transport.open(rig.session());
        const auto *connect = rig.http.open(QStringLiteral("connect"));
        QVERIFY(connect);
        QCOMPARE(connect->verb, QByteArray("POST"));
        QCOMPARE(connect->query(QStringLiteral("transport")), QStringLiteral("longPolling"));
        QVERIFY(connect->url.toEncoded().startsWith("http://game.test//signalr/connect?"));
        QCOMPARE(rig.opened.count(), 0);

        QVERIFY(rig.http.answer(QStringLiteral("connect"), 200, R"({"C":"d-1","S":1,"M":[]})"));
        QCOMPARE(rig.opened.count(), 1);
        QCOMPARE(rig.frames, QList<QByteArray>{R"({"C":"d-1","S":1,"M":[]})"});

        // The next poll goes out at once; each carries what the connection has seen by then.
        QCOMPARE(rig.openPolls(), 1);
        // A poll is already in flight with the older cursor, so this change can only show in the
        // one after it. The reply below says d-3, yet that next poll must carry d-2: the transport
        // asks the callback and does not take the id from the body.
        rig.cursor = {QStringLiteral("d-2"), QStringLiteral("g/2")};
        QVERIFY(rig.http.answer(QStringLiteral("poll"), 200, R"({"C":"d-3","M":[]})"));
        const auto *poll = rig.http.open(QStringLiteral("poll"));
        QVERIFY(poll);
        QCOMPARE(poll->query(QStringLiteral("messageId")), QStringLiteral("d-2"));
        QCOMPARE(poll->query(QStringLiteral("groupsToken")), QStringLiteral("g/2"));
        // Still one opened signal after a poll reply, but two frames: the connect body and the
        // poll body.
        QCOMPARE(rig.opened.count(), 1);
        QCOMPARE(rig.frames.size(), 2);
    }

    // The delay runs from the answer to the next poll. With 0.5 set, nothing may go out at 0.49,
    // and the further 0.01 reaches the limit exactly.
    void longPollDelaySpacesPolls()
    {
        Rig rig;
        rig.transport.open(rig.session());
        rig.transport.setLongPollDelay(0.5);
        QVERIFY(rig.http.answer(QStringLiteral("connect"), 200, R"({"C":"d-1","S":1,"M":[]})"));
        QCOMPARE(rig.http.count(QStringLiteral("poll")), 0);
        rig.clock.advance(0.49);
        QCOMPARE(rig.http.count(QStringLiteral("poll")), 0);
        rig.clock.advance(0.01);
        QCOMPARE(rig.http.count(QStringLiteral("poll")), 1);
    }

    void sendPostsFormAndDeliversTheResult()
    {
        Rig rig;
        rig.transport.open(rig.session());
        QVERIFY(rig.http.answer(QStringLiteral("connect"), 200, R"({"C":"d-1","S":1,"M":[]})"));
        // Starts as a non-empty text because success is reported as an empty error: "unset" left
        // over would mean the callback never ran.
        QString sendError = QStringLiteral("unset");
        rig.transport.send(R"({"H":"event","M":"M","A":["a+b&c=d"],"I":0})",
                           [&](const QString &error) { sendError = error; });
        const auto *send = rig.http.open(QStringLiteral("send"));
        QVERIFY(send);
        QCOMPARE(send->verb, QByteArray("POST"));
        QVERIFY(send->contentType.startsWith("application/x-www-form-urlencoded"));
        QVERIFY(send->body.startsWith("data="));
        // mid(5) skips "data=", leaving just the encoded value.
        QCOMPARE(QUrl::fromPercentEncoding(send->body.mid(5)),
                 QStringLiteral(R"({"H":"event","M":"M","A":["a+b&c=d"],"I":0})"));
        // The payload holds both characters on purpose. In a form body a bare & would end the
        // field and a bare + would be read as a space, so both must arrive percent-encoded.
        QVERIFY(!send->body.contains('&') && !send->body.contains('+'));

        QVERIFY(rig.http.answer(QStringLiteral("send"), 200, R"({"I":"0"})"));
        QCOMPARE(sendError, QString());
        // The reply body of a send comes out through frameReceived, the same way as poll replies,
        // so the receiver needs one path for results.
        QCOMPARE(rig.frames.last(), QByteArray(R"({"I":"0"})"));

        // sendError is empty at this point, so a non-empty value afterwards proves that this
        // second callback ran with a failure.
        rig.transport.send("{}", [&](const QString &error) { sendError = error; });
        QVERIFY(rig.http.answer(QStringLiteral("send"), 500, {}, QStringLiteral("server error")));
        QVERIFY(!sendError.isEmpty());
        QCOMPARE(rig.failed.count(), 0); // a failed send is the invocation's failure, not the transport's
    }

    void failures_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("poll answered with an error") << "error";
        QTest::newRow("poll held past ConnectionTimeout") << "timeout";
    }
    // Both rows must end in the same state: one failed signal, no request left open and no further
    // poll.
    void failures()
    {
        QFETCH(QString, how);
        Rig rig;
        rig.transport.open(rig.session());
        QVERIFY(rig.http.answer(QStringLiteral("connect"), 200, R"({"C":"d-1","S":1,"M":[]})"));
        // Leaves a send unanswered beside the poll, to check below that it is ended too. It has no
        // callback to report to.
        rig.transport.send("{}", {});
        if (how == QLatin1String("error")) {
            // Status 0 with an error text stands for a request that got no HTTP response at all.
            QVERIFY(rig.http.answer(QStringLiteral("poll"), 0, {}, QStringLiteral("connection refused")));
        } else {
            // The poll went out when connect was answered and the clock has not moved since, so
            // its deadline is 110.0 + PollMargin from here. The first step stops 0.01 short of it,
            // the second lands on it.
            rig.clock.advance(110.0 + LongPollingTransport::PollMargin - 0.01);
            QCOMPARE(rig.failed.count(), 0);
            rig.clock.advance(0.01);
        }
        QCOMPARE(rig.failed.count(), 1);
        QCOMPARE(rig.openPolls(), 0);
        QVERIFY(!rig.http.open(QStringLiteral("send"))); // outstanding sends go with it
        // A long wait shows that the transport neither fails twice nor polls again by itself;
        // recovery is up to its owner.
        rig.clock.advance(600);
        QCOMPARE(rig.failed.count(), 1);
        QCOMPARE(rig.http.count(QStringLiteral("poll")), 1);
    }

    // A server may hold a reconnect request until it has something to send, so the transport
    // cannot wait for the reply to call itself open. It reports opened once ReconnectGrace has
    // passed without a failure.
    void reconnectCountsAsOpenAfterGrace()
    {
        Rig rig;
        rig.cursor = {QStringLiteral("d-9"), QString()};
        rig.transport.open(rig.session(true));
        const auto *reconnect = rig.http.open(QStringLiteral("reconnect"));
        QVERIFY(reconnect);
        QCOMPARE(reconnect->query(QStringLiteral("messageId")), QStringLiteral("d-9"));
        rig.clock.advance(LongPollingTransport::ReconnectGrace - 0.01);
        QCOMPARE(rig.opened.count(), 0);
        rig.clock.advance(0.01);
        QCOMPARE(rig.opened.count(), 1);
        // The late reply still delivers its frame but must not signal opened a second time.
        QVERIFY(rig.http.answer(QStringLiteral("reconnect"), 200, R"({"C":"d-10","M":[]})"));
        QCOMPARE(rig.opened.count(), 1);
        QCOMPARE(rig.frames.size(), 1);
    }

    // Closing on purpose is not a failure: the open poll goes away and no timer may raise failed
    // later. A send after close() reports its error through the callback at once, without the
    // clock moving.
    void closeStopsEverything()
    {
        Rig rig;
        rig.transport.open(rig.session());
        QVERIFY(rig.http.answer(QStringLiteral("connect"), 200, R"({"C":"d-1","S":1,"M":[]})"));
        rig.transport.close();
        QCOMPARE(rig.openPolls(), 0);
        rig.clock.advance(600);
        QCOMPARE(rig.failed.count(), 0);
        QString error;
        rig.transport.send("{}", [&](const QString &e) { error = e; });
        QVERIFY(!error.isEmpty());
    }

    // The whole client over long polling, the network replaced by the fake HTTP client only.
    void hubConnectionOverLongPolling()
    {
        Scheduler clock(Scheduler::Driver::Manual);
        FakeHttpClient http;
        HubConnection hub(QStringLiteral("http://game.test//signalr"), {QStringLiteral("Event")},
                          HubConnectionDependencies{&clock, nullptr, &http, nullptr});
        QStringList calls;
        hub.on(QStringLiteral("Event"), QStringLiteral("EventResponse"),
               [&](const QJsonArray &args) { calls.append(args.at(0).toString()); });
        hub.open();
        // TryWebSockets is false, which steers the hub to long polling. The next two answers are
        // needed in this order: connect brings the frame with S set, and only then is there a
        // start request to answer.
        QVERIFY(http.answer(QStringLiteral("negotiate"), 200,
                            R"({"ConnectionToken":"t+1","ConnectionId":"c","KeepAliveTimeout":null,"DisconnectTimeout":30,)"
                            R"("ConnectionTimeout":110,"TryWebSockets":false,"ProtocolVersion":"1.5","TransportConnectTimeout":5})"));
        QVERIFY(http.answer(QStringLiteral("connect"), 200, R"({"C":"d-1","S":1,"M":[]})"));
        QVERIFY(http.answer(QStringLiteral("start"), 200, R"({"Response":"started"})"));
        QCOMPARE(hub.state(), ConnectionState::Connected);

        std::optional<HubConnection::InvocationResult> result;
        // Invocation ids start at 0, and the reply to the send below names that id to complete the
        // call.
        QCOMPARE(hub.invoke(QStringLiteral("Event"), QStringLiteral("OnRequestEvent"), {QStringLiteral("x")},
                            [&](const auto &r) { result = r; }),
                 0);
        QVERIFY(http.answer(QStringLiteral("send"), 200, R"({"I":"0","R":null})"));
        QVERIFY(result && result->ok);

        QVERIFY(http.answer(QStringLiteral("poll"), 200,
                            R"({"C":"d-2","G":"g","M":[{"H":"Event","M":"EventResponse","A":["hello"]}]})"));
        QCOMPARE(calls, QStringList{QStringLiteral("hello")});
        // The poll that follows already carries d-2, so the hub has to take in a frame's cursor
        // before the transport sends its next request.
        QCOMPARE(http.open(QStringLiteral("poll"))->query(QStringLiteral("messageId")), QStringLiteral("d-2"));

        // A failed poll is a dropped transport: reconnect with the cursor.
        QVERIFY(http.answer(QStringLiteral("poll"), 0, {}, QStringLiteral("network gone")));
        QCOMPARE(hub.state(), ConnectionState::Reconnecting);
        // The reconnect request is held back for this delay, so it can be looked up only after the
        // clock has moved.
        clock.advance(HubConnection::DefaultReconnectDelay);
        const auto *reconnect = http.open(QStringLiteral("reconnect"));
        QVERIFY(reconnect);
        QCOMPARE(reconnect->query(QStringLiteral("messageId")), QStringLiteral("d-2"));
        QCOMPARE(reconnect->query(QStringLiteral("groupsToken")), QStringLiteral("g"));
        QVERIFY(http.answer(QStringLiteral("reconnect"), 200, R"({"C":"d-3","M":[]})"));
        QCOMPARE(hub.state(), ConnectionState::Connected);

        hub.close();
        QCOMPARE(http.count(QStringLiteral("abort")), 1);
        QCOMPARE(http.last(QStringLiteral("abort"))->query(QStringLiteral("transport")), QStringLiteral("longPolling"));
    }
};

QTEST_GUILESS_MAIN(TestLongPolling)
#include "tst_signalr_longpolling.moc"
