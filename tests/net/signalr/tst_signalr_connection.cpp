/*
 * Drives a hub connection through its whole life on a manual clock, with the test playing the
 * server. Each test builds a Rig, which wires the hub to the fakes and records its signals, and
 * usually calls connect() to reach a started connection. From there it feeds in frames, drops the
 * transport or moves the clock, then checks the state, the signals, the requests made and the
 * transports created. Time passes only through advance(), so timeouts can be checked just before
 * and just after they fall due. The values in negotiateBody() set most of those timeouts, so
 * changing its defaults shifts the numbers used in the tests.
 */
#include "Fakes.h"
#include "net/signalr/HubConnection.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace ludo;
using namespace ludo::signalr;
using namespace ludo::signalr::test;

namespace {

// keepAlive goes in without quotes, so "20.0" becomes a number and "null" becomes a JSON null. The
// token holds +, / and = on purpose: these need percent-encoding in a query, and the tests check
// that it comes through intact. DisconnectTimeout is 30 s and TransportConnectTimeout is 5 s.
QByteArray negotiateBody(const QString &keepAlive = QStringLiteral("20.0"), bool tryWebSockets = true,
                         const QString &protocol = QStringLiteral("1.5"))
{
    return QStringLiteral(R"({"Url":"/signalr","ConnectionToken":"AQ+b/c==","ConnectionId":"c-1",)"
                          R"("KeepAliveTimeout":%1,"DisconnectTimeout":30.0,"ConnectionTimeout":110.0,)"
                          R"("TryWebSockets":%2,"ProtocolVersion":"%3","TransportConnectTimeout":5.0,"LongPollDelay":0.0})")
        .arg(keepAlive, tryWebSockets ? QStringLiteral("true") : QStringLiteral("false"), protocol)
        .toUtf8();
}

// C is the message id that becomes the hub's cursor, and S:1 at the top level marks the
// initialisation message. An S inside an entry of M is something else, namely hub state.
const QByteArray InitFrame = R"({"C":"d-1","S":1,"M":[]})";
const QByteArray Started = R"({"Response":"started"})";

QJsonObject sentObject(const QByteArray &frame) { return QJsonDocument::fromJson(frame).object(); }

// One connection on the manual clock, with the network replaced.
struct Rig
{
    Scheduler clock{Scheduler::Driver::Manual};
    FakeHttpClient http;
    FakeTransportFactory transports;
    // The double slash in the path is deliberate; the tests check that it survives in the URLs the
    // hub builds.
    HubConnection hub{QStringLiteral("http://game.test:5000//signalr"),
                      {QStringLiteral("Event")},
                      HubConnectionDependencies{&clock, nullptr, &http, &transports}};
    QList<std::pair<ConnectionState, ConnectionState>> changes;
    QSignalSpy connected{&hub, &HubConnection::connected};
    QSignalSpy closed{&hub, &HubConnection::closed};
    QSignalSpy errors{&hub, &HubConnection::error};
    QSignalSpy reconnecting{&hub, &HubConnection::reconnecting};
    QSignalSpy reconnected{&hub, &HubConnection::reconnected};

    Rig()
    {
        QObject::connect(&hub, &HubConnection::stateChanged, &hub,
                         [this](ConnectionState from, ConnectionState to) { changes.append({from, to}); });
    }

    FakeTransport *transport() const { return transports.last(); }

    // Negotiates and brings the first transport up to a started connection.
    FakeTransport *connect(const QByteArray &negotiate = negotiateBody())
    {
        hub.open();
        if (!http.answer(QStringLiteral("negotiate"), 200, negotiate))
            return nullptr;
        FakeTransport *t = transport();
        if (!t)
            return nullptr;
        t->serverOpens();
        t->serverSends(InitFrame);
        if (!http.answer(QStringLiteral("start"), 200, Started))
            return nullptr;
        return hub.state() == ConnectionState::Connected ? t : nullptr;
    }

    // Lists only the state entered by each change, as numbers. From the checks below, 2 is
    // Negotiating, 3 Connecting, 4 Connected and 5 Reconnecting; the initial state is not in the
    // list because nothing changes into it.
    QList<int> states() const
    {
        QList<int> list;
        for (const auto &change : changes)
            list.append(int(change.second));
        return list;
    }
};

HubConnection::InvocationResult noResult() { return {}; }

} // namespace

class TestHubConnection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsInProtocolOrder()
    {
        Rig rig;
        rig.hub.open();
        QCOMPARE(rig.hub.state(), ConnectionState::Negotiating);
        // The pointer leads into the client's request list, so it is used up before the answer
        // below can lead to further requests.
        const auto *negotiate = rig.http.open(QStringLiteral("negotiate"));
        QVERIFY(negotiate);
        QVERIFY(negotiate->url.toEncoded().startsWith("http://game.test:5000//signalr/negotiate?clientProtocol=1.5&"));
        QVERIFY(rig.http.answer(QStringLiteral("negotiate"), 200, negotiateBody()));

        QCOMPARE(rig.hub.state(), ConnectionState::Connecting);
        FakeTransport *t = rig.transport();
        QVERIFY(t);
        QCOMPARE(t->kind(), TransportKind::WebSockets);
        QVERIFY(!t->session.reconnect);
        // The token arrives decoded from the JSON; encoding it is left to the URLs built from it.
        QCOMPARE(t->session.urls.connectionToken(), QStringLiteral("AQ+b/c=="));

        // Open is not enough: start waits for the initialisation message.
        t->serverOpens();
        QCOMPARE(rig.http.count(QStringLiteral("start")), 0);
        t->serverSends(InitFrame);
        const auto *start = rig.http.open(QStringLiteral("start"));
        QVERIFY(start);
        QCOMPARE(start->query(QStringLiteral("transport")), QStringLiteral("webSockets"));
        QCOMPARE(start->query(QStringLiteral("connectionToken")), QStringLiteral("AQ+b/c=="));
        // Sending start does not make the connection usable: until its answer arrives there is no
        // connected signal, and invoke() returns -1 instead of an id.
        QCOMPARE(rig.hub.state(), ConnectionState::Connecting);
        QCOMPARE(rig.connected.count(), 0);
        QCOMPARE(rig.hub.invoke(QStringLiteral("Event"), QStringLiteral("Early")), -1);

        QVERIFY(rig.http.answer(QStringLiteral("start"), 200, Started));
        QCOMPARE(rig.hub.state(), ConnectionState::Connected);
        QCOMPARE(rig.connected.count(), 1);
        QCOMPARE(rig.states(), (QList<int>{2, 3, 4}));
        // The cursor comes from the initialisation message, the connection id from the negotiate
        // answer.
        QCOMPARE(rig.hub.cursor().messageId, QStringLiteral("d-1"));
        QCOMPARE(rig.hub.connectionId(), QStringLiteral("c-1"));
    }

    // A status of 0 means that the step is never answered and the request timeout has to end it.
    // errorMentions is text the error must contain. abortPosted is false for failed negotiations,
    // which never yield a token to abort with, and true once the transport was up.
    void failedStartsReportClosed_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("errorMentions");
        QTest::addColumn<bool>("abortPosted");
        QTest::newRow("negotiate answers 500") << "negotiate" << 500 << QByteArray() << "500" << false;
        QTest::newRow("negotiate answers garbage") << "negotiate" << 200 << QByteArray("<html>") << "JSON" << false;
        // Both an older and a newer protocol than 1.5 are refused, although the answer is
        // otherwise valid.
        QTest::newRow("server speaks 1.4") << "negotiate" << 200 << negotiateBody("20.0", true, "1.4") << "1.4" << false;
        QTest::newRow("server speaks 2.1") << "negotiate" << 200 << negotiateBody("20.0", true, "2.1") << "2.1" << false;
        QTest::newRow("negotiate never answers") << "negotiate" << 0 << QByteArray() << "negotiate" << false;
        QTest::newRow("start answers 403") << "start" << 403 << QByteArray() << "403" << true;
        QTest::newRow("start answers something else") << "start" << 200 << QByteArray(R"({"Response":"nope"})")
                                                      << "start" << true;
        QTest::newRow("start never answers") << "start" << 0 << QByteArray() << "start" << true;
    }
    void failedStartsReportClosed()
    {
        QFETCH(QString, step);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, errorMentions);
        QFETCH(bool, abortPosted);
        Rig rig;
        rig.hub.open();
        // To fail at start, the connection must first get through negotiation and the
        // initialisation message, or there is no start request to answer.
        if (step == QLatin1String("start")) {
            QVERIFY(rig.http.answer(QStringLiteral("negotiate"), 200, negotiateBody()));
            rig.transport()->serverOpens();
            rig.transport()->serverSends(InitFrame);
        }
        if (status)
            QVERIFY(rig.http.answer(step, status, body));
        else
            rig.clock.advance(HubConnection::DefaultRequestTimeout);

        QCOMPARE(rig.hub.state(), ConnectionState::Closed);
        QCOMPARE(rig.closed.count(), 1);
        QCOMPARE(rig.connected.count(), 0);
        // Exactly one error per failure: the timeout, the closed transport and the abort must not
        // each report their own.
        QCOMPARE(rig.errors.count(), 1);
        const QString error = rig.errors.first().first().toString();
        QVERIFY2(error.contains(errorMentions), qPrintable(error));
        QVERIFY2(!error.contains(QLatin1String("AQ+b")), "errors must not quote the connection token");
        QCOMPARE(rig.http.count(QStringLiteral("abort")) == 1, abortPosted);
        // A failed negotiation leaves no transport at all, hence the null check; one that was made
        // must have been closed.
        QVERIFY(!rig.transport() || rig.transport()->closed);
        QCOMPARE(rig.states().last(), int(ConnectionState::Closed));
        // Nothing left ticking: a closed connection stays closed.
        rig.clock.advance(600);
        QCOMPARE(rig.closed.count(), 1);
    }

    void refusesUnusableUrl()
    {
        Scheduler clock(Scheduler::Driver::Manual);
        FakeHttpClient http;
        FakeTransportFactory transports;
        HubConnection hub(QStringLiteral("game.test:5000//signalr"), {QStringLiteral("Event")},
                          HubConnectionDependencies{&clock, nullptr, &http, &transports});
        QSignalSpy closed(&hub, &HubConnection::closed);
        hub.open();
        QCOMPARE(hub.state(), ConnectionState::Closed);
        QCOMPARE(closed.count(), 1);
        QVERIFY(http.requests().isEmpty());
    }

    // Two ways for the WebSocket to fail before it is initialised: it drops without ever opening,
    // or it opens and then stays silent. Both must lead to long polling.
    void fallsBackToLongPolling_data()
    {
        QTest::addColumn<bool>("dropBeforeInit");
        QTest::newRow("WebSocket drops before the initialisation message") << true;
        QTest::newRow("no initialisation message within TransportConnectTimeout") << false;
    }
    void fallsBackToLongPolling()
    {
        QFETCH(bool, dropBeforeInit);
        Rig rig;
        rig.hub.open();
        QVERIFY(rig.http.answer(QStringLiteral("negotiate"), 200, negotiateBody()));
        FakeTransport *ws = rig.transport();
        QCOMPARE(ws->kind(), TransportKind::WebSockets);
        if (dropBeforeInit) {
            ws->drop();
        } else {
            ws->serverOpens();
            rig.clock.advance(4.9);
            // At 4.9 s of the 5 s TransportConnectTimeout the hub still waits; the next 0.1 s
            // makes it give up on the WebSocket.
            QCOMPARE(rig.transports.made.size(), 1);
            rig.clock.advance(0.1);
        }
        QCOMPARE(rig.transports.made.size(), 2);
        // Reads the first transport after the hub has replaced it, so the hub must not delete it
        // on the spot. Other tests read closed in the same way.
        QVERIFY(ws->closed);
        FakeTransport *lp = rig.transport();
        QCOMPARE(lp->kind(), TransportKind::LongPolling);
        // The switch happens within Connecting, so a listener sees neither a close nor an error
        // state on the way.
        QCOMPARE(rig.hub.state(), ConnectionState::Connecting);
        lp->serverOpens();
        lp->serverSends(InitFrame);
        // The start request must name the transport now in use, not the one tried first.
        QCOMPARE(rig.http.open(QStringLiteral("start"))->query(QStringLiteral("transport")), QStringLiteral("longPolling"));
        QVERIFY(rig.http.answer(QStringLiteral("start"), 200, Started));
        QCOMPARE(rig.hub.state(), ConnectionState::Connected);
        QCOMPARE(rig.hub.transportKind(), std::optional<TransportKind>(TransportKind::LongPolling));
        // A stale timeout of the first transport does not touch the second.
        rig.clock.advance(10);
        QCOMPARE(rig.hub.state(), ConnectionState::Connected);
    }

    // With TryWebSockets false the first transport is already long polling, so nothing is left to
    // fall back to and the 5 s timeout ends the attempt. An abort is posted even though start was
    // never sent, since the negotiated token is known by then.
    void initTimeoutWithoutFallbackCloses()
    {
        Rig rig;
        rig.hub.open();
        QVERIFY(rig.http.answer(QStringLiteral("negotiate"), 200, negotiateBody("20.0", false)));
        QCOMPARE(rig.transports.made.size(), 1);
        QCOMPARE(rig.transport()->kind(), TransportKind::LongPolling);
        rig.transport()->serverOpens();
        rig.clock.advance(5.0);
        QCOMPARE(rig.hub.state(), ConnectionState::Closed);
        QCOMPARE(rig.errors.count(), 1);
        QCOMPARE(rig.http.count(QStringLiteral("start")), 0);
        QCOMPARE(rig.http.count(QStringLiteral("abort")), 1);
    }

    // Uses the KeepAliveTimeout of 20 s from the default negotiate body. The slow warning is due
    // after two thirds of it, about 13.3 s without a frame, and the reconnect after the full 20 s.
    void keepAliveTimeoutReconnects()
    {
        Rig rig;
        FakeTransport *t = rig.connect();
        QVERIFY(t);
        QSignalSpy slow(&rig.hub, &HubConnection::connectionSlow);

        // Keep-alives every few seconds keep the connection up however long it lasts.
        for (int i = 0; i < 10; ++i) {
            // Ten gaps of 6.6 s add up to 66 s, far beyond the timeout, but each frame restarts
            // the watch. An empty object is enough for that.
            rig.clock.advance(6.6);
            t->serverSends("{}");
        }
        QCOMPARE(rig.hub.state(), ConnectionState::Connected);
        QCOMPARE(slow.count(), 0);

        // Then silence: a warning at two thirds, reconnecting at the full 20 s.
        rig.clock.advance(13.4);
        // 13.4 s of silence is just past 13.3 s. The later steps bring it to 19.9 s, still
        // connected, and then to 20 s.
        QCOMPARE(slow.count(), 1);
        QCOMPARE(rig.hub.state(), ConnectionState::Connected);
        rig.clock.advance(6.5);
        QCOMPARE(rig.hub.state(), ConnectionState::Connected);
        rig.clock.advance(0.1);
        QCOMPARE(rig.hub.state(), ConnectionState::Reconnecting);
        QCOMPARE(rig.reconnecting.count(), 1);
        QVERIFY(t->closed);
    }

    // A null KeepAliveTimeout turns the watch off, so an hour without a frame must not count as a
    // lost connection.
    void noKeepAliveWatchWhenServerSendsNone()
    {
        Rig rig;
        QVERIFY(rig.connect(negotiateBody(QStringLiteral("null"))));
        rig.clock.advance(3600);
        QCOMPARE(rig.hub.state(), ConnectionState::Connected);
    }

    void reconnectSendsCursorWithinDisconnectTimeout()
    {
        Rig rig;
        FakeTransport *first = rig.connect();
        QVERIFY(first);
        // C and G replace the cursor's message id and groups token. Both values hold characters
        // that have to be escaped in the reconnect URL.
        first->serverSends(R"({"C":"d-7,A|2","G":"g+/=","M":[]})");
        QCOMPARE(rig.hub.cursor(), (Cursor{QStringLiteral("d-7,A|2"), QStringLiteral("g+/=")}));

        first->drop(QStringLiteral("network gone"));
        QCOMPARE(rig.hub.state(), ConnectionState::Reconnecting);
        QCOMPARE(rig.reconnecting.count(), 1);
        // The drop changes the state at once, but the new transport is only made after the
        // reconnect delay.
        QCOMPARE(rig.transports.made.size(), 1);

        rig.clock.advance(HubConnection::DefaultReconnectDelay);
        QCOMPARE(rig.transports.made.size(), 2);
        FakeTransport *second = rig.transport();
        QCOMPARE(second->kind(), TransportKind::WebSockets);
        QVERIFY(second->session.reconnect);
        // The test builds the URL from what the hub passed in the session, as a real transport
        // would. The cursor is asked for through a call, here after the drop, and must hold the
        // last values received.
        const QUrl url = second->session.urls.reconnect(second->kind(), second->session.cursor());
        QVERIFY2(url.toEncoded().startsWith("ws://game.test:5000//signalr/reconnect?transport=webSockets&"),
                 url.toEncoded().constData());
        // The comma becomes %2C and the bar %7C; in the groups token +, / and = become %2B, %2F
        // and %3D. A bare + is often read as a space by servers.
        QVERIFY(url.toEncoded().contains("&messageId=d-7%2CA%7C2&groupsToken=g%2B%2F%3D"));
        // Reconnecting keeps the negotiated token, so no second negotiate is made.
        QCOMPARE(rig.http.count(QStringLiteral("negotiate")), 1);

        // Opening alone completes a reconnect. Unlike a first start it needs no initialisation
        // message and no start request.
        second->serverOpens();
        QCOMPARE(rig.hub.state(), ConnectionState::Connected);
        QCOMPARE(rig.reconnected.count(), 1);
        QCOMPARE(rig.connected.count(), 1); // a reconnect is not a new connection
        QCOMPARE(rig.states(), (QList<int>{2, 3, 4, 5, 4}));

        // The replayed messages move the cursor on; the reconnect window went with the success.
        second->serverSends(R"({"C":"d-8","M":[]})");
        QCOMPARE(rig.hub.cursor().messageId, QStringLiteral("d-8"));
        // Twelve steps of 5 s make 60 s, twice the 30 s DisconnectTimeout. If the window were
        // still running, the hub would close here; the frames only keep the keep-alive watch
        // quiet.
        for (int i = 0; i < 12; ++i) {
            rig.clock.advance(5);
            second->serverSends("{}");
        }
        QCOMPARE(rig.hub.state(), ConnectionState::Connected);
        QCOMPARE(rig.closed.count(), 0);
    }

    // Refused attempts end at once because the test drops them. Hanging ones are left alone, so
    // the hub has to give up on each by itself before it can try again.
    void failedReconnectsCloseAfterDisconnectTimeout_data()
    {
        QTest::addColumn<bool>("attemptsHang");
        QTest::newRow("attempts are refused") << false;
        QTest::newRow("attempts are never answered") << true;
    }
    void failedReconnectsCloseAfterDisconnectTimeout()
    {
        QFETCH(bool, attemptsHang);
        Rig rig;
        QVERIFY(rig.connect());
        rig.transport()->drop();

        // Each attempt fails; retries keep coming until the server's window has passed.
        double elapsed = 0;
        int attempts = 0;
        // Moves in steps of 0.1 s up to 29.9 s after the drop, just short of the 30 s window. The
        // 1e-9 absorbs the rounding of the added steps, which could otherwise cause one step too
        // many.
        while (elapsed < 29.9 - 1e-9) {
            const int before = int(rig.transports.made.size());
            rig.clock.advance(0.1);
            elapsed += 0.1;
            // A longer list means the hub has made a new attempt. The count is used rather than
            // the pointer because it still grows if an older transport has been deleted.
            if (int(rig.transports.made.size()) > before) {
                ++attempts;
                QVERIFY(rig.transport()->session.reconnect);
                if (!attemptsHang)
                    rig.transport()->drop(QStringLiteral("refused"));
            }
        }
        QCOMPARE(rig.hub.state(), ConnectionState::Reconnecting);
        // Hanging attempts take up more of the window, so fewer of them fit: at least 4, against
        // 10 when each is refused at once.
        QVERIFY2(attempts >= (attemptsHang ? 4 : 10), qPrintable(QString::number(attempts)));
        QCOMPARE(rig.closed.count(), 0);

        // Completes the 30 s. The extra microsecond makes up for rounding in the many small steps.
        rig.clock.advance(0.1 + 1e-6);
        QCOMPARE(rig.hub.state(), ConnectionState::Closed);
        QCOMPARE(rig.closed.count(), 1);
        // The failed attempts stay silent; only giving up for good reports an error.
        QCOMPARE(rig.errors.count(), 1);
        QCOMPARE(rig.http.count(QStringLiteral("negotiate")), 1); // a fresh start is up to the layer above
        // The closed hub must make no further attempt, however long the clock runs.
        const int made = int(rig.transports.made.size());
        rig.clock.advance(60);
        QCOMPARE(int(rig.transports.made.size()), made);

        // The layer above opens again: a fresh negotiate, not a reconnect.
        rig.hub.open();
        QCOMPARE(rig.http.count(QStringLiteral("negotiate")), 2);
        // A new connection must not resume from the old message id, so open() starts with an empty
        // cursor.
        QCOMPARE(rig.hub.cursor(), Cursor{});
    }

    // T and D are commands at the top level of a frame. No row expects an abort: with D:1 the
    // server has ended the connection itself, and with T:1 the connection is to be resumed.
    void serverCommands_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<ConnectionState>("state");
        QTest::addColumn<int>("aborts");
        QTest::newRow("T:1 asks for a reconnect") << QByteArray(R"({"T":1,"M":[]})") << ConnectionState::Reconnecting << 0;
        QTest::newRow("D:1 ends the connection") << QByteArray(R"({"D":1,"M":[]})") << ConnectionState::Closed << 0;
        QTest::newRow("keep-alive changes nothing") << QByteArray("{}") << ConnectionState::Connected << 0;
    }
    void serverCommands()
    {
        QFETCH(QByteArray, frame);
        QFETCH(ConnectionState, state);
        QFETCH(int, aborts);
        Rig rig;
        FakeTransport *t = rig.connect();
        QVERIFY(t);
        t->serverSends(frame);
        QCOMPARE(rig.hub.state(), state);
        QCOMPARE(rig.http.count(QStringLiteral("abort")), aborts);
        // Both commands make the hub close the current transport; a keep-alive leaves it alone.
        QCOMPARE(t->closed, state != ConnectionState::Connected);
        // Doing what the server asks is not a failure, so no error is reported even when the
        // connection ends.
        QCOMPARE(rig.errors.count(), 0);
        if (state == ConnectionState::Reconnecting) {
            // A reconnect asked for by the server waits for the same delay as one after a drop.
            rig.clock.advance(HubConnection::DefaultReconnectDelay);
            QVERIFY(rig.transport() != t);
            QVERIFY(rig.transport()->session.reconnect);
        }
    }

    void invocationsCountUpAndSettle()
    {
        Rig rig;
        FakeTransport *t = rig.connect();
        QVERIFY(t);
        QMap<qint64, HubConnection::InvocationResult> results;
        // Captures slot by value, so each callback files its result under its own number; a
        // reference would dangle once the loop moves on.
        auto record = [&results](qint64 slot) {
            return [&results, slot](const HubConnection::InvocationResult &r) { results.insert(slot, r); };
        };
        for (qint64 slot = 0; slot < 4; ++slot) {
            const qint64 id = rig.hub.invoke(QStringLiteral("EVENT"), QStringLiteral("OnRequestEvent"),
                                             {QStringLiteral("payload-%1").arg(slot)}, record(slot));
            // Ids start at 0 and rise by one, so they match the slots here.
            QCOMPARE(id, slot);
        }
        QCOMPARE(t->sent.size(), 4);
        const QJsonObject first = sentObject(t->sent.at(0));
        // The hub name is sent in lower case, "EVENT" as "event", while the method name keeps its
        // spelling.
        QCOMPARE(first.value(QLatin1String("H")).toString(), QStringLiteral("event"));
        QCOMPARE(first.value(QLatin1String("M")).toString(), QStringLiteral("OnRequestEvent"));
        QCOMPARE(first.value(QLatin1String("A")).toArray(), QJsonArray{QStringLiteral("payload-0")});
        QCOMPARE(sentObject(t->sent.at(3)).value(QLatin1String("I")).toInteger(), 3);

        // Answers in any order, ids as text or number; strangers are dropped.
        t->serverSends(R"({"I":"2","R":42})");
        // E is the error text, H marks it as raised by the hub method, and D carries extra data.
        // The id is the number 0 here, where the answer before it used the text "2".
        t->serverSends(R"({"I":0,"E":"boom","H":true,"D":{"code":7}})");
        t->serverSends(R"({"I":"99","R":1})");
        t->serverSends(R"({"I":"P|1","R":{"I":"1","D":50}})");
        // Checked before the lookups because QMap's operator[] would insert an empty result for a
        // missing slot.
        QCOMPARE(results.size(), 2);
        QVERIFY(results[2].ok);
        QCOMPARE(results[2].value.toInt(), 42);
        QVERIFY(!results[0].ok);
        QCOMPARE(results[0].error, QStringLiteral("boom"));
        QVERIFY(results[0].hubError);
        QCOMPARE(results[0].errorData.toObject().value(QLatin1String("code")).toInt(), 7);
        QCOMPARE(rig.hub.pendingInvocations(), 2);

        // A second answer for the same id is ignored.
        t->serverSends(R"({"I":"2","R":43})");
        QCOMPARE(results[2].value.toInt(), 42);

        // Closing settles whatever is still pending.
        rig.hub.close();
        QCOMPARE(results.size(), 4);
        QVERIFY(!results[1].ok && !results[1].error.isEmpty());
        QVERIFY(!results[3].ok && !results[3].error.isEmpty());
        QCOMPARE(rig.hub.pendingInvocations(), 0);
    }

    // A dropped connection fails its pending calls at once rather than after the reconnect, as
    // their answers may be lost. The id counter carries on, so a late answer to call 0 cannot be
    // taken for that of a new call.
    void reconnectSettlesPendingAndIdsContinue()
    {
        Rig rig;
        FakeTransport *t = rig.connect();
        QVERIFY(t);
        HubConnection::InvocationResult result = noResult();
        bool settled = false;
        QCOMPARE(rig.hub.invoke(QStringLiteral("Event"), QStringLiteral("A"), {}, [&](const auto &r) {
            settled = true;
            result = r;
        }), 0);
        t->drop();
        QVERIFY(settled);
        QVERIFY(!result.ok);
        rig.clock.advance(HubConnection::DefaultReconnectDelay);
        rig.transport()->serverOpens();
        QCOMPARE(rig.hub.state(), ConnectionState::Connected);
        QCOMPARE(rig.hub.invoke(QStringLiteral("Event"), QStringLiteral("B")), 1);
        QCOMPARE(sentObject(rig.transport()->sent.last()).value(QLatin1String("I")).toInteger(), 1);
    }

    // Three refusals at different points: before a connection exists, for a hub name that was not
    // given to the constructor, and by the transport itself.
    void refusedInvocationsFailLater_data()
    {
        QTest::addColumn<QString>("hub");
        QTest::addColumn<bool>("connect");
        QTest::addColumn<QString>("sendError");
        QTest::newRow("not connected") << "Event" << false << QString();
        QTest::newRow("hub this connection was not made for") << "Chat" << true << QString();
        QTest::newRow("transport refuses the message") << "Event" << true << QStringLiteral("socket gone");
    }
    void refusedInvocationsFailLater()
    {
        QFETCH(QString, hub);
        QFETCH(bool, connect);
        QFETCH(QString, sendError);
        Rig rig;
        if (connect) {
            QVERIFY(rig.connect());
            rig.transport()->sendError = sendError;
        }
        int calls = 0;
        HubConnection::InvocationResult result;
        rig.hub.invoke(hub, QStringLiteral("M"), {}, [&](const auto &r) {
            ++calls;
            result = r;
        });
        // The fake transport reports its error inside send(), so the hub has to put the callback
        // off itself. Callers can then rely on invoke() returning before their callback runs.
        QCOMPARE(calls, 0); // never inside invoke()
        // Moves no time but runs what is already due, which is how the delayed callback gets its
        // turn.
        rig.clock.advance(0);
        QCOMPARE(calls, 1);
        QVERIFY(!result.ok);
        QVERIFY(!result.error.isEmpty());
        QCOMPARE(rig.hub.pendingInvocations(), 0);
    }

    // Hub and method names are compared without regard to case, both when registering and when a
    // call comes in.
    void clientMethodsMatchWithoutCase()
    {
        Rig rig;
        QStringList calls;
        rig.hub.on(QStringLiteral("Event"), QStringLiteral("EventResponse"), [&](const QJsonArray &args) {
            calls.append(QStringLiteral("EventResponse:") + args.at(0).toString());
        });
        rig.hub.on(QStringLiteral("event"), QStringLiteral("OnLeaveRoom"), [&](const QJsonArray &args) {
            calls.append(QStringLiteral("OnLeaveRoom:") + args.at(0).toString());
        });
        FakeTransport *t = rig.connect();
        QVERIFY(t);
        // Five calls in one frame, handled in order. The first three match a handler despite their
        // spelling; the unregistered method and the unknown hub are skipped without disturbing the
        // rest.
        t->serverSends(R"({"C":"d-2","M":[{"H":"Event","M":"EventResponse","A":["a"]},)"
                       R"({"H":"EVENT","M":"eventresponse","A":["b"]},{"H":"Event","M":"onleaveroom","A":["c"]},)"
                       R"({"H":"Event","M":"Unregistered","A":["d"]},{"H":"Other","M":"EventResponse","A":["e"]}]})");
        QCOMPARE(calls, (QStringList{"EventResponse:a", "EventResponse:b", "OnLeaveRoom:c"}));

        rig.hub.off(QStringLiteral("EVENT"), QStringLiteral("eventRESPONSE"));
        t->serverSends(R"({"C":"d-3","M":[{"H":"Event","M":"EventResponse","A":["f"]}]})");
        QCOMPARE(calls.size(), 3);
        // The frame still moves the cursor although no handler is left for its call. Otherwise a
        // reconnect would ask for it again.
        QCOMPARE(rig.hub.cursor().messageId, QStringLiteral("d-3"));
    }

    // Calls that arrive between the initialisation message and the answer to start are held back.
    // They are handed over just before connected, unless clearBuffer() has dropped them.
    void callsDuringStartComeBeforeConnected_data()
    {
        QTest::addColumn<bool>("clear");
        QTest::newRow("delivered") << false;
        QTest::newRow("buffer cleared") << true;
    }
    void callsDuringStartComeBeforeConnected()
    {
        QFETCH(bool, clear);
        Rig rig;
        QStringList order;
        rig.hub.on(QStringLiteral("Event"), QStringLiteral("GlobalEventResponse"),
                   [&](const QJsonArray &args) { order.append(args.at(0).toString()); });
        QObject::connect(&rig.hub, &HubConnection::connected, &rig.hub, [&] { order.append(QStringLiteral("connected")); });
        rig.hub.open();
        QVERIFY(rig.http.answer(QStringLiteral("negotiate"), 200, negotiateBody()));
        // The initialisation message alone triggers the start request here; the transport never
        // reports that it is open.
        rig.transport()->serverSends(InitFrame);
        rig.transport()->serverSends(R"({"C":"d-2","M":[{"H":"Event","M":"GlobalEventResponse","A":["early"]}]})");
        QVERIFY(order.isEmpty());
        if (clear)
            rig.hub.clearBuffer();
        QVERIFY(rig.http.answer(QStringLiteral("start"), 200, Started));
        QCOMPARE(order, clear ? QStringList{QStringLiteral("connected")} : (QStringList{QStringLiteral("early"), QStringLiteral("connected")}));
    }

    // S inside a call holds state for that hub. The hub connection stores it, finds it by name
    // without regard to case and sends it back with the next invocation on that hub.
    void hubStateIsKeptAndSent()
    {
        Rig rig;
        rig.hub.on(QStringLiteral("Event"), QStringLiteral("X"), [](const QJsonArray &) {});
        FakeTransport *t = rig.connect();
        QVERIFY(t);
        t->serverSends(R"({"C":"d-2","M":[{"H":"Event","M":"X","A":[],"S":{"room":"r1"}}]})");
        QCOMPARE(rig.hub.hubState(QStringLiteral("EVENT")).value(QLatin1String("room")).toString(), QStringLiteral("r1"));
        rig.hub.invoke(QStringLiteral("Event"), QStringLiteral("Y"));
        QCOMPARE(sentObject(t->sent.last()).value(QLatin1String("S")).toObject().value(QLatin1String("room")).toString(),
                 QStringLiteral("r1"));
    }

    // Frames that cannot be used must not end the connection, change the cursor or stop later
    // frames from being handled.
    void badFramesAreDropped()
    {
        Rig rig;
        int calls = 0;
        rig.hub.on(QStringLiteral("Event"), QStringLiteral("EventResponse"), [&](const QJsonArray &) { ++calls; });
        FakeTransport *t = rig.connect();
        QVERIFY(t);
        // One entry has a C but an M that is not an array: the whole frame is dropped, so the
        // cursor stays at d-1. The run of 5000 braces tries very deep nesting. The last entry
        // gives its length because the zero byte would otherwise end the string.
        const QList<QByteArray> garbage{"", "not json", "[]", "null", "42", R"({"C":"1","M":{"H":"Event"}})",
                                        R"({"Z":1})", R"({"I":{}})", QByteArray(5000, '{'), QByteArray("\xff\xfe\x00", 3)};
        for (const QByteArray &frame : garbage)
            t->serverSends(frame);
        QCOMPARE(rig.hub.state(), ConnectionState::Connected);
        QCOMPARE(rig.hub.cursor().messageId, QStringLiteral("d-1"));
        t->serverSends(R"({"C":"d-2","M":[{"H":"Event","M":"EventResponse","A":[]}]})");
        QCOMPARE(calls, 1);
    }

    // Closing on request is not an error: it reports closed once and tells the server through an
    // abort that carries the token.
    void closeAndReopen()
    {
        Rig rig;
        FakeTransport *t = rig.connect();
        QVERIFY(t);
        rig.hub.close();
        QCOMPARE(rig.hub.state(), ConnectionState::Closed);
        QCOMPARE(rig.closed.count(), 1);
        QCOMPARE(rig.errors.count(), 0);
        QVERIFY(t->closed);
        const auto *abort = rig.http.last(QStringLiteral("abort"));
        QVERIFY(abort);
        QCOMPARE(abort->verb, QByteArray("POST"));
        QCOMPARE(abort->query(QStringLiteral("connectionToken")), QStringLiteral("AQ+b/c=="));
        // Closing again while closed adds no signal, unlike the first close of a hub that was
        // never opened.
        rig.hub.close();
        QCOMPARE(rig.closed.count(), 1);

        QVERIFY(rig.connect());
        // The spies count over the whole life of the hub, so the second connection brings both
        // totals to 2.
        QCOMPARE(rig.connected.count(), 2);
        QCOMPARE(rig.http.count(QStringLiteral("negotiate")), 2);
    }

    void controlInEveryState()
    {
        Rig rig;
        // Closing a connection that was never opened still reports closed: callers wait for it.
        rig.hub.close();
        QCOMPARE(rig.closed.count(), 1);
        QCOMPARE(rig.hub.state(), ConnectionState::Closed);

        // reconnect() from closed opens; while negotiating it changes nothing.
        rig.hub.reconnect();
        QCOMPARE(rig.hub.state(), ConnectionState::Negotiating);
        rig.hub.reconnect();
        rig.hub.open();
        // Neither the second reconnect() nor open() starts another request while the first is
        // still waiting.
        QCOMPARE(rig.http.count(QStringLiteral("negotiate")), 1);

        // Closing while negotiating drops the request; its late answer changes nothing.
        rig.hub.close();
        QCOMPARE(rig.hub.state(), ConnectionState::Closed);
        // Without the abort, connect() below would answer this old request first, because answer()
        // takes the oldest one still open.
        QVERIFY(rig.http.requests().first().aborted);

        // reconnect() while connected drops the transport and reconnects at once.
        FakeTransport *t = rig.connect();
        QVERIFY(t);
        rig.hub.reconnect();
        QCOMPARE(rig.hub.state(), ConnectionState::Reconnecting);
        QVERIFY(t->closed);
    }

    // Handlers may call back into the hub while it is still working through a frame or a close. It
    // has to notice the new state before going on.
    void closeFromHandlersIsSafe()
    {
        Rig rig;
        int after = 0;
        rig.hub.on(QStringLiteral("Event"), QStringLiteral("Stop"), [&](const QJsonArray &) { rig.hub.close(); });
        rig.hub.on(QStringLiteral("Event"), QStringLiteral("After"), [&](const QJsonArray &) { ++after; });
        FakeTransport *t = rig.connect();
        QVERIFY(t);
        // The first call closes the hub, so the second call and the T:1 of the same frame must be
        // ignored. Acting on T:1 would leave the hub in Reconnecting.
        t->serverSends(R"({"C":"d-2","T":1,"M":[{"H":"Event","M":"Stop","A":[]},{"H":"Event","M":"After","A":[]}]})");
        QCOMPARE(rig.hub.state(), ConnectionState::Closed);
        QCOMPARE(after, 0);
        QCOMPARE(rig.closed.count(), 1);

        // Reopening from the closed notification, as the session layer does.
        QObject::connect(&rig.hub, &HubConnection::closed, &rig.hub, [&] { rig.hub.open(); });
        QVERIFY(rig.connect());
        // D:1 closes the hub, and the closed handler opens it again before serverSends() returns.
        // The rest of the close must not undo that, so the hub ends up in Negotiating.
        rig.transport()->serverSends(R"({"D":1,"M":[]})");
        QCOMPARE(rig.hub.state(), ConnectionState::Negotiating);
        // One negotiate for each connect() and one for the reopening from the handler.
        QCOMPARE(rig.http.count(QStringLiteral("negotiate")), 3);
    }
};

// Runs with a core application only, so no display is needed. The moc include after it is required
// because the test class is declared in a source file.
QTEST_GUILESS_MAIN(TestHubConnection)
#include "tst_signalr_connection.moc"
