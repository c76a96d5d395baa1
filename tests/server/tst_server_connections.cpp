/*
 * Exercises the connection manager through negotiation, streaming, long polling, reconnects,
 * invocations and limits, plus invocation parsing and form decoding. A test negotiates a
 * connection to get a token and an id, attaches a fake transport with the token, then enqueues
 * messages by id and compares the exact bytes that were written. Calls from the client run the
 * other way, through the manager into a recording sink that the test inspects. Time is a manual
 * scheduler, so timeouts and deferred writes happen only when a test advances it. Manager, sink
 * and clock are rebuilt for each test, and options must be set before a connection is opened.
 */
#include "hub/ConnectionManager.h"
#include "hub/HubEndpoint.h"
#include "hub/HubProtocol.h"
#include "support/FakeTransport.h"

#include "platform/Scheduler.h"

#include <QTest>

using ludo::Scheduler;
using ludo::server::ConnectionManager;
using ludo::server::InvocationSink;
using namespace ludo::server;

namespace {

// Stands in for the hub: it records what the manager passes on and answers with whatever error and
// follow-up the test has set beforehand.
class RecordingSink : public InvocationSink
{
public:
    // Connection id first, then the parsed call, in order of arrival; calls the manager refuses
    // never get here, so the size counts the accepted ones.
    QList<std::pair<QString, protocol::Invocation>> invocations;
    QStringList removed;
    // Empty means success. Any other text is returned as an error raised by the hub, which adds
    // "H":true to the reply.
    QString error;
    // Optional work to run after the result has been written; while it is empty the outcome
    // carries no follow-up.
    std::function<void(const QString &)> then;

    Outcome invoke(const QString &connectionId, const protocol::Invocation &invocation) override
    {
        invocations.append({connectionId, invocation});
        Outcome outcome;
        outcome.error = error;
        outcome.raisedByHub = !error.isEmpty();
        // The closure reads the member when it runs, not when it is made, so a test must not clear
        // it between the invocation and the follow-up: calling an empty std::function throws.
        if (then)
            outcome.then = [this, connectionId] { then(connectionId); };
        return outcome;
    }
    void connectionRemoved(const QString &connectionId) override { removed << connectionId; }
};

// Hub names are matched without regard to case, so this lower-case name also fits the "Event" used
// in the messages below.
const QString EventHubData = QStringLiteral("[{\"name\":\"event\"}]");

// message(1) is {"H":"Event","M":"Note","A":["1"]}. The number is payload only; the manager counts
// message ids itself, from 1 for each connection, so tests enqueue 1, 2, 3 in order to keep the
// two equal.
QByteArray message(int n) { return "{\"H\":\"Event\",\"M\":\"Note\",\"A\":[\"" + QByteArray::number(n) + "\"]}"; }

// {"C":"last","M":[message(first)..message(last)]}
QByteArray batch(int first, int last)
{
    QList<QByteArray> messages;
    for (int n = first; n <= last; ++n)
        messages << message(n);
    // The cursor is the id of the last message in the frame: batch(3, 5) carries three messages
    // and "C":"5", which the client sends back to say how far it has read.
    return protocol::persistentResponse(quint64(last), messages);
}

} // namespace

// Qt Test runs init() before and cleanup() after each test function, and once per row where a slot
// ending in _data supplies rows. No connection or recorded call carries over from one row to the
// next.
class TestServerConnections : public QObject
{
    Q_OBJECT

    Scheduler *clock = nullptr;
    // Owned here; the manager gets only a plain pointer, so the sink has to outlive it.
    RecordingSink *sink = nullptr;
    ConnectionManager *manager = nullptr;

    // Replaces the manager, and with it every connection opened so far. Tests that need other
    // options call this first, then open connections.
    void make(ConnectionManager::Options options = {})
    {
        // On the first call of a test this is null, which delete accepts; on a second call it
        // frees the manager that init() made.
        delete manager;
        manager = new ConnectionManager(*clock, options);
        manager->setSink(sink);
    }
    // A negotiated connection; its token and id.
    std::pair<QString, QString> open()
    {
        const auto reply = manager->negotiate(QStringLiteral("1.5"), EventHubData);
        return {tokenOf(reply), idOf(reply)};
    }

private Q_SLOTS:
    // The clock and the sink must exist before make(), which hands both to the new manager.
    void init()
    {
        clock = new Scheduler(Scheduler::Driver::Manual);
        sink = new RecordingSink;
        make();
    }
    void cleanup()
    {
        // The manager goes first because it refers to both the sink and the clock.
        delete manager;
        // The next init() calls make(), which deletes this pointer again; without the reset that
        // would be a double delete. The sink and clock are simply overwritten by init().
        manager = nullptr;
        delete sink;
        delete clock;
    }

    // Rows with status 400 leave "answered" empty, since the test stops before it reads the
    // version.
    void negotiate_data()
    {
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<QString>("hubs");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("answered");
        QTest::newRow("our client") << "1.5" << EventHubData << 200 << "1.5";
        QTest::newRow("the JavaScript client, hub in any case") << "2.1" << "[{\"name\":\"EVENT\"}]" << 200 << "2.1";
        QTest::newRow("no version: the oldest") << "" << EventHubData << 200 << "1.2";
        QTest::newRow("no hubs named") << "1.5" << "" << 200 << "1.5";
        QTest::newRow("a version from the future") << "3.0" << EventHubData << 400 << "";
        QTest::newRow("a hub that is not there") << "1.5" << "[{\"name\":\"chat\"}]" << 400 << "";
        QTest::newRow("hubs that are no list") << "1.5" << "{\"name\":\"event\"}" << 400 << "";
    }
    void negotiate()
    {
        QFETCH(QString, protocol);
        QFETCH(QString, hubs);
        QFETCH(int, status);
        QFETCH(QString, answered);
        const auto reply = manager->negotiate(protocol, hubs);
        QCOMPARE(reply.status, status);
        // A refused negotiation must leave no connection behind, and its body is not the JSON read
        // below.
        if (status != 200) {
            QCOMPARE(manager->connectionCount(), 0);
            return;
        }
        const QJsonObject o = objectOf(reply.body);
        QCOMPARE(o.value(QLatin1String("ProtocolVersion")).toString(), answered);
        QCOMPARE(o.value(QLatin1String("Url")).toString(), QStringLiteral("/signalr"));
        QVERIFY(!o.value(QLatin1String("ConnectionToken")).toString().isEmpty());
        QVERIFY(manager->hasConnection(o.value(QLatin1String("ConnectionId")).toString()));
        // These defaults, in seconds, are what the timing tests below rest on: keep-alives every
        // 20 / 3, a lost connection kept for 30, a held poll answered after 110.
        QCOMPARE(o.value(QLatin1String("KeepAliveTimeout")).toDouble(), 20.0);
        QCOMPARE(o.value(QLatin1String("DisconnectTimeout")).toDouble(), 30.0);
        QCOMPARE(o.value(QLatin1String("ConnectionTimeout")).toDouble(), 110.0);
        QCOMPARE(o.value(QLatin1String("TransportConnectTimeout")).toDouble(), 5.0);
        QCOMPARE(o.value(QLatin1String("TryWebSockets")).toBool(), true);
        QVERIFY(o.value(QLatin1String("LongPollDelay")).isDouble());
    }

    // The limit counts connections without a transport too: two negotiated ones fill it, the third
    // gets 503, and aborting one frees its place at once.
    void limitsConnections()
    {
        ConnectionManager::Options options;
        options.maxConnections = 2;
        make(options);
        QCOMPARE(manager->negotiate(QStringLiteral("1.5"), EventHubData).status, 200);
        const auto [token, id] = open();
        QCOMPARE(manager->negotiate(QStringLiteral("1.5"), EventHubData).status, 503);
        QCOMPARE(manager->abort(token).status, 200);
        QCOMPARE(manager->negotiate(QStringLiteral("1.5"), EventHubData).status, 200);
    }

    // A stream opens with a frame marked "S":1 at cursor 0. After that each message is written
    // immediately in a frame of its own, without the clock moving, unlike a poll, which gathers
    // them.
    void streamingCarriesIdsInOrder()
    {
        const auto [token, id] = open();
        const Attached a = attachStreaming(*manager, token);
        QVERIFY(a.ok);
        QVERIFY(manager->enqueue(id, message(1)));
        QVERIFY(manager->enqueue(id, message(2)));
        QCOMPARE(a.transport->sent,
                 QByteArrayList({"{\"C\":\"0\",\"S\":1,\"M\":[]}", batch(1, 1), batch(2, 2)}));
        QCOMPARE(manager->lastMessageId(id), quint64(2));
        // An unknown connection id is reported by the return value, so the caller can tell that
        // nothing was queued.
        QVERIFY(!manager->enqueue(QStringLiteral("nobody"), message(3)));
    }

    // A keep-alive goes out after a third of KeepAliveTimeout without anything else.
    void keepAliveAfterQuiet()
    {
        const auto [token, id] = open();
        const Attached a = attachStreaming(*manager, token);
        const auto keepAlives = [&a] { return a.transport->sent.count("{}"); };
        const double third = 20.0 / 3.0;
        // A third is about 6.67 s. The checks sit just before and just after it, at 6.62 s and
        // 6.72 s.
        clock->advance(third - 0.05);
        QCOMPARE(keepAlives(), 0);
        clock->advance(0.1);
        QCOMPARE(keepAlives(), 1);
        clock->advance(3.0);
        manager->enqueue(id, message(1)); // traffic: the quiet starts again
        // The message went out at about 9.72 s, so the next keep-alive is due near 16.38 s. Had
        // traffic not restarted the wait, one would have gone out near 13.33 s and the count here
        // would be 2.
        clock->advance(third - 0.05);
        QCOMPARE(keepAlives(), 1);
        clock->advance(0.1);
        QCOMPARE(keepAlives(), 2);
        // Three more full periods pass, so three are added to the two already sent.
        clock->advance(third * 3 + 0.01);
        QCOMPARE(keepAlives(), 5);
    }

    // A timeout of zero turns keep-alives off. The client is told so with a JSON null rather than
    // 0, and 25 s of quiet, well past the usual third, brings none.
    void keepAliveOff()
    {
        ConnectionManager::Options options;
        options.keepAliveTimeout = 0;
        make(options);
        const auto reply = manager->negotiate(QStringLiteral("1.5"), EventHubData);
        QVERIFY(objectOf(reply.body).value(QLatin1String("KeepAliveTimeout")).isNull());
        const Attached a = attachStreaming(*manager, tokenOf(reply));
        clock->advance(25);
        QCOMPARE(a.transport->sent.count("{}"), 0);
    }

    void forgetsAfterDisconnectTimeout()
    {
        const auto [token, id] = open();
        const Attached a = attachStreaming(*manager, token);
        clock->advance(100); // a live transport keeps the connection however long
        QVERIFY(manager->hasConnection(id));

        a.transport->drop();
        // 20 s is within the 30 s allowed. Attaching again cancels the countdown, and the next
        // drop starts a new one: otherwise 20 + 29.9 s would already have ended the connection at
        // the check below.
        clock->advance(20);
        const Attached again = attachStreaming(*manager, token, true, QStringLiteral("0")); // back in time
        QVERIFY(again.ok);
        again.transport->drop();
        clock->advance(29.9);
        QVERIFY(manager->hasConnection(id));
        QVERIFY(sink->removed.isEmpty());
        clock->advance(0.2);
        QVERIFY(!manager->hasConnection(id));
        QCOMPARE(sink->removed, QStringList{id});
        QString why;
        // Once forgotten, the token is worthless: a reconnect fails both as a question and as an
        // attempt, and start() answers 400.
        QVERIFY(!manager->canAttach(token, true, QStringLiteral("0"), &why));
        QVERIFY(!attachStreaming(*manager, token, true, QStringLiteral("0")).ok);
        QCOMPARE(manager->start(token).status, 400);

        // A connection that never gets a transport goes the same way.
        const auto [token2, id2] = open();
        clock->advance(30.1);
        QVERIFY(!manager->hasConnection(id2));
    }

    // Five messages exist when the client returns: 1 and 2 were written live, 3 to 5 arrived while
    // it had no transport. The cursor alone decides what is replayed, so even messages already
    // written go out again if the client says it did not see them.
    void reconnectReplaysWhatWasMissed_data()
    {
        QTest::addColumn<QString>("messageId");
        QTest::addColumn<int>("first"); // first replayed message; 0: none
        QTest::newRow("saw the live ones") << "2" << 3;
        QTest::newRow("saw nothing") << "0" << 1;
        QTest::newRow("no cursor at all") << "" << 1;
        QTest::newRow("saw everything") << "5" << 0;
        // A cursor past the newest id is accepted and treated as up to date, not refused.
        QTest::newRow("claims more than was sent") << "9" << 0;
    }
    void reconnectReplaysWhatWasMissed()
    {
        QFETCH(QString, messageId);
        QFETCH(int, first);
        const auto [token, id] = open();
        const Attached a = attachStreaming(*manager, token);
        manager->enqueue(id, message(1));
        manager->enqueue(id, message(2));
        a.transport->drop();
        for (int n = 3; n <= 5; ++n)
            manager->enqueue(id, message(n));

        const Attached b = attachStreaming(*manager, token, true, messageId);
        QVERIFY(b.ok);
        // The replay is a single frame, with no opening "S":1 frame before it. Cursor 2 gives
        // batch(3, 5). With nothing missed, nothing is written at all.
        if (first)
            QCOMPARE(b.transport->sent, QByteArrayList{batch(first, 5)});
        else
            QVERIFY(b.transport->sent.isEmpty());
        // Ids carry on across the reconnect, and the replay does not come again.
        manager->enqueue(id, message(6));
        QCOMPARE(b.transport->sent.last(), batch(6, 6));
    }

    // With room for three, messages 3, 4 and 5 remain out of five. Cursor 2 needs 3 onwards, which
    // is all there; cursor 1 needs message 2, which is gone.
    void refusesReconnectWhenMessagesAreGone_data()
    {
        QTest::addColumn<QString>("messageId");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("the kept ones follow on") << "2" << true;
        QTest::newRow("one fell out of the buffer") << "1" << false;
        QTest::newRow("not a message id") << "d-1,2|x" << false;
    }
    void refusesReconnectWhenMessagesAreGone()
    {
        QFETCH(QString, messageId);
        QFETCH(bool, accepted);
        ConnectionManager::Options options;
        options.bufferSize = 3;
        make(options);
        const auto [token, id] = open();
        attachStreaming(*manager, token).transport->drop();
        for (int n = 1; n <= 5; ++n)
            manager->enqueue(id, message(n));
        QCOMPARE(manager->bufferedCount(id), 3);

        // canAttach() must predict what the attach does, so it is asked first, while the
        // connection still exists.
        QCOMPARE(manager->canAttach(token, true, messageId), accepted);
        const Attached b = attachStreaming(*manager, token, true, messageId);
        QCOMPARE(b.ok, accepted);
        if (accepted) {
            QCOMPARE(b.transport->sent, QByteArrayList{batch(3, 5)});
        } else {
            // The client cannot be brought up to date: it must start over.
            QVERIFY(!manager->hasConnection(id));
            QCOMPARE(sink->removed, QStringList{id});
        }
    }

    void pollIsHeldUntilSomethingHappens()
    {
        const auto [token, id] = open();
        // The connect request of a polling client is answered at once with the opening frame and
        // holds nothing; messages travel on the polls that follow.
        const auto init = manager->connectPolling(token);
        QCOMPARE(init.status, 200);
        QCOMPARE(init.body, QByteArray("{\"C\":\"0\",\"S\":1,\"M\":[]}"));

        const Attached p = poll(*manager, token, QStringLiteral("0"));
        QVERIFY(p.ok);
        QVERIFY(p.transport->sent.isEmpty());
        manager->enqueue(id, message(1));
        manager->enqueue(id, message(2));
        QVERIFY(p.transport->sent.isEmpty()); // what one request raises leaves together
        // The answer is deferred to the scheduler, so advancing by zero is enough to send it. Both
        // messages share one frame, and that answer uses up the poll, leaving the connection
        // without a transport.
        clock->advance(0);
        QCOMPARE(p.transport->sent, QByteArrayList{batch(1, 2)});
        QVERIFY(!manager->hasTransport(id));

        // Nothing new: the next poll waits ConnectionTimeout and then answers with the same cursor.
        const Attached q = poll(*manager, token, QStringLiteral("2"));
        // Polling with cursor 2 confirms messages 1 and 2, which are then dropped from the buffer.
        // Sending them had not been enough for that.
        QCOMPARE(manager->bufferedCount(id), 0); // acknowledged
        clock->advance(109.9);
        QVERIFY(q.transport->sent.isEmpty());
        QVERIFY(manager->hasConnection(id));
        clock->advance(0.2);
        QCOMPARE(q.transport->sent, QByteArrayList{"{\"C\":\"2\",\"M\":[]}"});
        // The empty answer ended the poll, so the 30 s countdown for a connection without a
        // transport starts there.
        clock->advance(30.1); // and no poll after it
        QVERIFY(!manager->hasConnection(id));
    }

    // Messages queued between polls do not wait for the scheduler: the poll is answered while it
    // attaches. Cursor 1 releases message 1, and 2 and 3 stay buffered until a later poll confirms
    // them.
    void pollAnswersAtOnceWithWhatIsWaiting()
    {
        const auto [token, id] = open();
        manager->connectPolling(token);
        for (int n = 1; n <= 3; ++n)
            manager->enqueue(id, message(n));
        const Attached p = poll(*manager, token, QStringLiteral("1"));
        QCOMPARE(p.transport->sent, QByteArrayList{batch(2, 3)});
        QCOMPARE(manager->bufferedCount(id), 2);
    }

    // A connection holds one poll at a time. The older one is closed when the newer attaches, and
    // message 1 goes to the newer alone, so it is not delivered twice.
    void newerPollReplacesTheHeldOne()
    {
        const auto [token, id] = open();
        manager->connectPolling(token);
        const Attached first = poll(*manager, token, QStringLiteral("0"));
        const Attached second = poll(*manager, token, QStringLiteral("0"));
        // The first is answered with its own cursor, so the client skips nothing.
        QCOMPARE(first.transport->sent, QByteArrayList{"{\"C\":\"0\",\"M\":[]}"});
        QVERIFY(first.transport->closedByServer);
        manager->enqueue(id, message(1));
        clock->advance(0);
        QCOMPARE(second.transport->sent, QByteArrayList{batch(1, 1)});
        QCOMPARE(first.transport->sent.size(), 1);
    }

    void pollerThatHangsUpLeavesNoTransport()
    {
        const auto [token, id] = open();
        const Attached p = poll(*manager, token, QStringLiteral("0"));
        p.transport->drop();
        QVERIFY(!manager->hasTransport(id));
        manager->enqueue(id, message(1)); // buffered for the next poll, nothing written to the old one
        clock->advance(0);
        // The transport may already have been destroyed after the drop, so the pointer is checked
        // before its frames are.
        QVERIFY(p.transport.isNull() || p.transport->sent.isEmpty());
        const Attached next = poll(*manager, token, QStringLiteral("0"));
        QCOMPARE(next.transport->sent, QByteArrayList{batch(1, 1)});
    }

    // The hub result leaves before anything the invocation causes.
    void invocationResultComesFirst()
    {
        const auto [token, id] = open();
        const Attached a = attachStreaming(*manager, token);
        // The follow-up enqueues on the same connection. If it ran inside invoke(), its message
        // would be written before the reply, which the order of frames below rules out.
        sink->then = [this](const QString &connectionId) { manager->enqueue(connectionId, message(1)); };
        a.transport->deliver("{\"H\":\"event\",\"M\":\"ConnectUser\",\"A\":[\"payload\"],\"I\":7}");
        QCOMPARE(sink->invocations.size(), 1);
        QCOMPARE(sink->invocations[0].first, id);
        QCOMPARE(sink->invocations[0].second.method, QStringLiteral("ConnectUser"));
        QCOMPARE(sink->invocations[0].second.id, QStringLiteral("7"));
        // mid(1) skips the opening frame. The id came in as the number 7 and goes back as the text
        // "7".
        QCOMPARE(a.transport->sent.mid(1), QByteArrayList({"{\"I\":\"7\"}", batch(1, 1)}));

        sink->then = nullptr;
        // The quotes inside the error have to be escaped in the reply, or the frame would not be
        // valid JSON.
        sink->error = QStringLiteral("no \"such\" thing");
        a.transport->deliver("{\"H\":\"event\",\"M\":\"X\",\"A\":[],\"I\":\"8\"}");
        QCOMPARE(a.transport->sent.last(), QByteArray("{\"I\":\"8\",\"E\":\"no \\\"such\\\" thing\",\"H\":true}"));

        a.transport->deliver("this is not JSON");
        a.transport->deliver("{\"H\":\"event\",\"M\":\"X\"}"); // no id: nobody to answer
        QCOMPARE(sink->invocations.size(), 2);
        // Four frames: the opening one, the reply to 7, the message it caused and the reply to 8.
        // Input that cannot be parsed or has no id adds none, and does not cost the client its
        // transport.
        QCOMPARE(a.transport->sent.size(), 4);
        QVERIFY(manager->hasTransport(id));
    }

    // Without a socket the reply is the HTTP body, so the manager cannot order the follow-up
    // itself. It returns it as "then", and the caller must run it after writing the body. No
    // transport has to be attached.
    void sendOverHttp()
    {
        const auto [token, id] = open();
        bool ran = false;
        sink->then = [&ran](const QString &) { ran = true; };
        auto reply = manager->send(token, "{\"H\":\"event\",\"M\":\"X\",\"A\":[\"a\"],\"I\":\"3\"}");
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.body, QByteArray("{\"I\":\"3\"}"));
        QVERIFY(!ran); // the endpoint writes the result first
        QVERIFY(reply.then);
        reply.then();
        QVERIFY(ran);
        QCOMPARE(manager->send(token, "garbage").status, 400);
        QCOMPARE(manager->send(QStringLiteral("unknown"), "{\"H\":\"event\",\"M\":\"X\",\"I\":\"3\"}").status, 400);
    }

    // Abort skips the disconnect timeout: without any advance of the clock the transport is
    // closed, the sink is told once and the token is dead, so a second abort answers 400.
    void abortEndsAtOnce()
    {
        const auto [token, id] = open();
        const Attached a = attachStreaming(*manager, token);
        QCOMPARE(manager->start(token).body, QByteArray("{\"Response\":\"started\"}"));
        QCOMPARE(manager->abort(token).status, 200);
        QVERIFY(!manager->hasConnection(id));
        QVERIFY(a.transport->closedByServer);
        QCOMPARE(sink->removed, QStringList{id});
        QCOMPARE(manager->abort(token).status, 400);
        QCOMPARE(ConnectionManager::ping().body, QByteArray("{\"Response\":\"pong\"}"));
    }

    // A hub, a method and an id are required; arguments may be missing but must be a list when
    // present. An id may be text or a whole number, is kept as text, and 0 counts as an id.
    void parsesInvocations_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("id");
        QTest::newRow("id as text") << QByteArray("{\"H\":\"event\",\"M\":\"m\",\"A\":[\"x\"],\"I\":\"12\"}") << true << "12";
        QTest::newRow("id as number") << QByteArray("{\"H\":\"event\",\"M\":\"m\",\"A\":[],\"I\":0}") << true << "0";
        QTest::newRow("state is ignored") << QByteArray("{\"H\":\"event\",\"M\":\"m\",\"A\":[],\"I\":1,\"S\":{\"a\":1}}") << true << "1";
        QTest::newRow("no arguments") << QByteArray("{\"H\":\"event\",\"M\":\"m\",\"I\":1}") << true << "1";
        QTest::newRow("fractional id") << QByteArray("{\"H\":\"event\",\"M\":\"m\",\"I\":1.5}") << false << "";
        QTest::newRow("no id") << QByteArray("{\"H\":\"event\",\"M\":\"m\",\"A\":[]}") << false << "";
        QTest::newRow("no hub") << QByteArray("{\"M\":\"m\",\"A\":[],\"I\":1}") << false << "";
        QTest::newRow("no method") << QByteArray("{\"H\":\"event\",\"A\":[],\"I\":1}") << false << "";
        QTest::newRow("arguments not a list") << QByteArray("{\"H\":\"event\",\"M\":\"m\",\"A\":\"x\",\"I\":1}") << false << "";
        QTest::newRow("an array") << QByteArray("[1,2]") << false << "";
        QTest::newRow("keep-alive") << QByteArray("{}") << false << "";
    }
    void parsesInvocations()
    {
        QFETCH(QByteArray, frame);
        QFETCH(bool, valid);
        QFETCH(QString, id);
        QString error;
        const auto parsed = protocol::parseInvocation(frame, &error);
        QCOMPARE(parsed.has_value(), valid);
        if (valid)
            QCOMPARE(parsed->id, id);
        else
            QVERIFY(!error.isEmpty());
    }

    // Idle connections share one timer: traffic moves a connection's time, not a timer of its own.
    void idleConnectionsShareOneTimer()
    {
        QList<Attached> all;
        QStringList ids;
        for (int i = 0; i < 500; ++i) {
            const auto [token, id] = open();
            all << attachStreaming(*manager, token);
            ids << id;
            clock->advance(0.01); // spread over five seconds, as clients arrive
        }
        // 500 connections with different due times still leave a single entry in the scheduler,
        // and traffic on every seventh one must not add another.
        QCOMPARE(clock->pendingCount(), 1);
        for (int i = 0; i < 500; i += 7)
            manager->enqueue(ids[i], message(i));
        QCOMPARE(clock->pendingCount(), 1);
        // The last connection attached at 4.99 s and the last traffic was at 5 s, so by 11.72 s
        // even the latest due time, about 11.67 s, has passed.
        clock->advance(20.0 / 3.0 + 0.05);
        for (const Attached &a : all)
            QVERIFY(a.transport->sent.count("{}") >= 1);
        clock->advance(20.0);
        for (const Attached &a : all) {
            // Three or four a KeepAliveTimeout, never a long silence: 26.7 s of quiet is four thirds.
            const int keepAlives = int(a.transport->sent.count("{}"));
            QVERIFY2(keepAlives >= 3 && keepAlives <= 5, QByteArray::number(keepAlives).constData());
        }
        QCOMPARE(clock->pendingCount(), 1);
    }

    // Zero for bytes or age means no such bound. By bytes, three messages make 900 of 1000 and a
    // fourth would make 1200. By age, messages are sent at 0 to 10 s, and at 10 s only those from
    // 6 s on are within 4.5 s, which is five.
    void replayBufferIsBounded_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<double>("age");
        QTest::addColumn<int>("messageBytes");
        QTest::addColumn<int>("kept"); // of eleven messages, one a second
        QTest::newRow("by count") << 3 << qint64(0) << 0.0 << 10 << 3;
        QTest::newRow("by bytes") << 1000 << qint64(1000) << 0.0 << 300 << 3;
        QTest::newRow("by age") << 1000 << qint64(0) << 4.5 << 10 << 5;
        QTest::newRow("the newest stays whatever its size") << 1000 << qint64(100) << 0.0 << 500 << 1;
        QTest::newRow("all within every bound") << 1000 << qint64(100000) << 60.0 << 100 << 11;
    }
    void replayBufferIsBounded()
    {
        QFETCH(int, count);
        QFETCH(qint64, bytes);
        QFETCH(double, age);
        QFETCH(int, messageBytes);
        QFETCH(int, kept);
        ConnectionManager::Options options;
        options.bufferSize = count;
        options.bufferBytes = bytes;
        options.bufferAge = age;
        make(options);
        const auto [token, id] = open();
        // Dropping the transport means the messages are only buffered. The ten seconds that follow
        // stay below the 30 s after which the connection would be forgotten.
        attachStreaming(*manager, token).transport->drop();
        for (int n = 1; n <= 10; ++n) {
            manager->enqueue(id, QByteArray(messageBytes, 'm'));
            clock->advance(1.0);
        }
        // and the eleventh:
        manager->enqueue(id, QByteArray(messageBytes, 'm'));
        QCOMPARE(manager->bufferedCount(id), kept);
        QCOMPARE(manager->bufferedBytes(id), qint64(kept) * messageBytes);
        // A client that saw none of them is told to start over once any fell out.
        QCOMPARE(manager->canAttach(token, true, QStringLiteral("0")), kept == 11);
        // The highest id that fell out is the oldest cursor still accepted. With 3 kept, ids 9 to
        // 11 remain and cursor 8 works; with 11 kept this is cursor 0 again.
        QCOMPARE(manager->canAttach(token, true, QString::number(11 - kept)), true);
    }

    // A client that reads normally never acknowledges: its messages still go once they are old.
    void readMessagesAgeOut()
    {
        const auto [token, id] = open();
        const Attached a = attachStreaming(*manager, token);
        for (int n = 1; n <= 3; ++n)
            manager->enqueue(id, message(n));
        QCOMPARE(manager->bufferedCount(id), 3);
        // Time alone empties the buffer here, with no enqueue or poll to trigger it. The newest
        // message goes as well: it is spared by the size bound, not by age.
        clock->advance(ConnectionManager::Options{}.bufferAge + 10);
        QCOMPARE(manager->bufferedCount(id), 0);
        QCOMPARE(manager->bufferedBytes(id), qint64(0));
        QVERIFY(manager->hasTransport(id));
    }

    // A flood of negotiations that never connect pushes out its own oldest tokens, never a
    // connected client, and the newest negotiation still gets in.
    void pendingPoolGivesWay()
    {
        ConnectionManager::Options options;
        options.maxConnections = 10;
        options.maxPendingConnections = 3;
        options.pendingTimeout = 2.0;
        make(options);
        QList<Attached> connected;
        QStringList connectedIds;
        for (int i = 0; i < 2; ++i) {
            const auto [token, id] = open();
            connected << attachStreaming(*manager, token);
            connectedIds << id;
        }
        QStringList tokens;
        for (int i = 0; i < 50; ++i) {
            const auto reply = manager->negotiate(QStringLiteral("1.5"), EventHubData);
            QCOMPARE(reply.status, 200);
            tokens << tokenOf(reply);
        }
        QCOMPARE(manager->pendingCount(), 3);
        // Two connected clients plus the three pending ones the pool allows. The total of 10 is
        // never reached, so each of the 50 negotiations succeeds by displacing the oldest pending
        // one.
        QCOMPARE(manager->connectionCount(), 5);
        for (const QString &id : connectedIds)
            QVERIFY(manager->hasTransport(id));
        QVERIFY(!manager->canAttach(tokens.first(), false, {}));
        QVERIFY(attachStreaming(*manager, tokens.last()).ok);
        // Attaching takes a connection out of the pending pool, so it no longer counts there and
        // does not expire with the two left, which is why three connections remain at the end.
        QCOMPARE(manager->pendingCount(), 2);

        // The ones left expire after PendingTimeout, well before DisconnectTimeout.
        clock->advance(2.1);
        QCOMPARE(manager->pendingCount(), 0);
        QCOMPARE(manager->connectionCount(), 3);
    }

    // There is nothing pending to push out here, and connected clients are not displaced, so the
    // newcomer gets 503 although the pending pool is empty.
    void fullOfConnectedClientsRefuses()
    {
        ConnectionManager::Options options;
        options.maxConnections = 3;
        options.maxPendingConnections = 2;
        make(options);
        for (int i = 0; i < 3; ++i)
            QVERIFY(attachStreaming(*manager, open().first).ok);
        QCOMPARE(manager->negotiate(QStringLiteral("1.5"), EventHubData).status, 503);
    }

    void rateLimitsInvocations()
    {
        ConnectionManager::Options options;
        options.invocationsPerSecond = 10;
        options.invocationBurst = 5;
        make(options);
        const auto [token, id] = open();
        const Attached a = attachStreaming(*manager, token);
        const auto call = [&a](int n) {
            a.transport->deliver("{\"H\":\"event\",\"M\":\"X\",\"A\":[\"a\"],\"I\":\"" + QByteArray::number(n) + "\"}");
        };
        // Eight calls at one instant meet an allowance of five: 0 to 4 reach the sink, and 5 to 7
        // are answered with an error. That error has no "H":true, because the manager raised it
        // and not the hub.
        for (int n = 0; n < 8; ++n)
            call(n);
        QCOMPARE(sink->invocations.size(), 5);
        QCOMPARE(a.transport->sent.last(), QByteArray("{\"I\":\"7\",\"E\":\"Too many calls; slow down.\"}"));
        QCOMPARE(a.transport->sent.count("{\"I\":\"4\"}"), 1);

        // 0.5 s at 10 a second restores the full burst of five, so 8 to 12 pass and the sink has
        // seen ten.
        clock->advance(0.5); // five more
        for (int n = 8; n < 13; ++n)
            call(n);
        QCOMPARE(sink->invocations.size(), 10);

        // Past its burst of refusals the client loses its transport; the connection may come back.
        for (int n = 13; n < 20 && a.transport && !a.transport->closedByServer; ++n)
            call(n);
        QVERIFY(a.transport.isNull() || a.transport->closedByServer);
        QVERIFY(!manager->hasTransport(id));
        QVERIFY(manager->hasConnection(id));
        QCOMPARE(sink->invocations.size(), 10);
    }

    void decodesForms()
    {
        const auto fields = HubEndpoint::decodeForm("data=a+b%2Bc%3D&token=x%2By&data=second&flag&empty=");
        // A bare + becomes a space while %2B stays a plus, so the + signs must be replaced before
        // the percent codes are decoded. For the repeated key the first value is the one read.
        QCOMPARE(fields.value(QStringLiteral("data")), QStringLiteral("a b+c="));
        QCOMPARE(fields.value(QStringLiteral("token")), QStringLiteral("x+y"));
        QVERIFY(fields.contains(QStringLiteral("flag")));
        QCOMPARE(fields.value(QStringLiteral("empty")), QString());
    }
};

QTEST_GUILESS_MAIN(TestServerConnections)
#include "tst_server_connections.moc"
