/*
 * Pins down the text side of the protocol without any network: the URLs built for a request, the
 * parsing of the negotiate reply and of server frames, and the frame written for a hub call. Most
 * cases are table rows, with a _data method filling the columns that the test of the same name
 * fetches. Expected URLs are compared in encoded form, character by character, so parameter order
 * and escaping are part of what is checked. Bad input has to be reported through an error text or
 * an Invalid kind.
 */
#include "net/signalr/Protocol.h"
#include "net/signalr/UrlBuilder.h"

#include <QJsonDocument>
#include <QTest>

using namespace ludo::signalr;

namespace {
// Given with a capital E on purpose: Data below holds the lower-case form that has to appear in
// the URLs.
const QStringList Hubs{QStringLiteral("Event")};
const QString Data = QStringLiteral("%5B%7B%22name%22%3A%22event%22%7D%5D"); // [{"name":"event"}]
} // namespace

class TestProtocol : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // With allowHttp the address is a bare host and port, and the scheme is put in front; without
    // it the address must bring a scheme of its own. In both cases "//signalr" is added at the
    // end, double slash included.
    void connectionUrl_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowHttp");
        QTest::addColumn<QString>("negotiate"); // empty: the address is refused
        QTest::newRow("plain HTTP allowed: host and port get http:// and //signalr")
            << QStringLiteral("game.test:5000") << true
            << QStringLiteral("http://game.test:5000//signalr/negotiate?clientProtocol=1.5&connectionData=") + Data;
        QTest::newRow("white space around the address is dropped")
            << QStringLiteral("  127.0.0.1:8080\n") << true
            << QStringLiteral("http://127.0.0.1:8080//signalr/negotiate?clientProtocol=1.5&connectionData=") + Data;
        QTest::newRow("not allowed: the address carries its own scheme")
            << QStringLiteral("https://game.test") << false
            << QStringLiteral("https://game.test//signalr/negotiate?clientProtocol=1.5&connectionData=") + Data;
        // "game.test:5000//signalr" reads as scheme "game.test": refused, never sent anywhere.
        QTest::newRow("not allowed and no scheme") << QStringLiteral("game.test:5000") << false << QString();
        // Must be refused although allowHttp is set: adding a scheme does not make up for a
        // missing host.
        QTest::newRow("no address") << QString() << true << QString();
        QTest::newRow("other scheme") << QStringLiteral("ftp://game.test") << false << QString();
    }
    // connectionUrl() only puts a string together; the refusal comes from validate(), which
    // returns the reason, or an empty text when the base can be used.
    void connectionUrl()
    {
        QFETCH(QString, address);
        QFETCH(bool, allowHttp);
        QFETCH(QString, negotiate);
        const UrlBuilder urls(UrlBuilder::connectionUrl(address, allowHttp), Hubs);
        if (negotiate.isEmpty()) {
            QVERIFY(!urls.validate().isEmpty());
        } else {
            QVERIFY2(urls.validate().isEmpty(), qPrintable(urls.validate()));
            // The encoded form is compared because a decoded one would hide whether the JSON in
            // connectionData was escaped.
            QCOMPARE(QString::fromLatin1(urls.negotiate().toEncoded()), negotiate);
        }
    }

    void requestUrls_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("expected");
        const QString http = QStringLiteral("http://game.test:5000//signalr");
        // The token "AQ+b/c==" from requestUrls() in its escaped form: + becomes %2B, / becomes
        // %2F and = becomes %3D. Left bare, a + could be read as a space on the other side.
        const QString common = QStringLiteral("clientProtocol=1.5&connectionToken=AQ%2Bb%2Fc%3D%3D&connectionData=") + Data;
        QTest::newRow("connect, WebSockets: ws scheme")
            << http << "connect-ws"
            << "ws://game.test:5000//signalr/connect?transport=webSockets&" + common;
        QTest::newRow("connect, WebSockets over https: wss scheme")
            << QStringLiteral("https://game.test//signalr") << "connect-ws"
            << "wss://game.test//signalr/connect?transport=webSockets&" + common;
        QTest::newRow("connect, long polling stays http")
            << http << "connect-lp" << "http://game.test:5000//signalr/connect?transport=longPolling&" + common;
        // The cursor "d-C2A7,A|1" must come out as d-C2A7%2CA%7C1 and "g+/=" as g%2B%2F%3D, both
        // after the common part.
        QTest::newRow("reconnect carries the cursor, encoded")
            << http << "reconnect-ws"
            << "ws://game.test:5000//signalr/reconnect?transport=webSockets&" + common
                   + "&messageId=d-C2A7%2CA%7C1&groupsToken=g%2B%2F%3D";
        // With an empty cursor both parameters are left out; they are not sent with empty values.
        QTest::newRow("reconnect without a cursor yet")
            << http << "reconnect-empty" << "ws://game.test:5000//signalr/reconnect?transport=webSockets&" + common;
        // Names webSockets as its transport but keeps the http scheme. Of the requests here only
        // connect and reconnect over WebSockets switch to ws or wss; abort below stays on http in
        // the same way.
        QTest::newRow("start") << http << "start" << "http://game.test:5000//signalr/start?transport=webSockets&" + common;
        // poll takes no transport argument: it always says longPolling.
        QTest::newRow("poll") << http << "poll"
                              << "http://game.test:5000//signalr/poll?transport=longPolling&" + common
                                     + "&messageId=d-C2A7%2CA%7C1&groupsToken=g%2B%2F%3D";
        QTest::newRow("send") << http << "send" << "http://game.test:5000//signalr/send?transport=longPolling&" + common;
        QTest::newRow("abort") << http << "abort" << "http://game.test:5000//signalr/abort?transport=webSockets&" + common;
        // The one URL without a query: no token, protocol or connection data.
        QTest::newRow("ping") << http << "ping" << QStringLiteral("http://game.test:5000//signalr/ping");
    }
    // Maps the text in "which" to a builder call. A name with no branch leaves the URL empty, so a
    // mistyped row fails at the comparison and does not pass unnoticed.
    void requestUrls()
    {
        QFETCH(QString, base);
        QFETCH(QString, which);
        QFETCH(QString, expected);
        UrlBuilder urls(base, Hubs);
        urls.setConnectionToken(QStringLiteral("AQ+b/c=="));
        const Cursor cursor{QStringLiteral("d-C2A7,A|1"), QStringLiteral("g+/=")};
        QUrl url;
        if (which == QLatin1String("connect-ws"))
            url = urls.connect(TransportKind::WebSockets);
        else if (which == QLatin1String("connect-lp"))
            url = urls.connect(TransportKind::LongPolling);
        else if (which == QLatin1String("reconnect-ws"))
            url = urls.reconnect(TransportKind::WebSockets, cursor);
        else if (which == QLatin1String("reconnect-empty"))
            url = urls.reconnect(TransportKind::WebSockets, {});
        else if (which == QLatin1String("start"))
            url = urls.start(TransportKind::WebSockets);
        else if (which == QLatin1String("poll"))
            url = urls.poll(cursor);
        else if (which == QLatin1String("send"))
            url = urls.send(TransportKind::LongPolling);
        else if (which == QLatin1String("abort"))
            url = urls.abort(TransportKind::WebSockets);
        else if (which == QLatin1String("ping"))
            url = urls.ping();
        QCOMPARE(QString::fromLatin1(url.toEncoded()), expected);
    }

    // Names are lower-cased, keep the order they were given in, and are written as compact JSON
    // without spaces, since this text goes into the query.
    void hubNamesAreSentLowerCase()
    {
        const UrlBuilder urls(QStringLiteral("http://h//signalr"), {QStringLiteral("Event"), QStringLiteral("Chat")});
        QCOMPARE(urls.connectionData(), QStringLiteral("[{\"name\":\"event\"},{\"name\":\"chat\"}]"));
    }

    void negotiate_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("keepAlive"); // 0: off
        // A full reply with every field filled. Its token contains +, / and =, which must come
        // through parsing untouched.
        QTest::newRow("wire example")
            << QByteArray(R"({"Url":"/signalr","ConnectionToken":"AQAAANCMnd8B+/=","ConnectionId":"5d2b9a6e",)"
                          R"("KeepAliveTimeout":20.0,"DisconnectTimeout":30.0,"ConnectionTimeout":110.0,)"
                          R"("TryWebSockets":true,"ProtocolVersion":"1.5","TransportConnectTimeout":5.0,"LongPollDelay":0.0})")
            << true << 20.0;
        // Shows how little is needed: token and protocol version are enough, null switches
        // keep-alive off, and a key the parser does not know does no harm.
        QTest::newRow("keep-alive off, unknown keys ignored")
            << QByteArray(R"({"ConnectionToken":"t","ProtocolVersion":"1.5","KeepAliveTimeout":null,"Extra":1})") << true
            << 0.0;
        // This row and the next leave out one of the two required keys at a time.
        QTest::newRow("no token") << QByteArray(R"({"ProtocolVersion":"1.5"})") << false << 0.0;
        QTest::newRow("no protocol version") << QByteArray(R"({"ConnectionToken":"t"})") << false << 0.0;
        // Both required keys are present, so the negative timeout alone must cause the refusal.
        QTest::newRow("negative disconnect timeout")
            << QByteArray(R"({"ConnectionToken":"t","ProtocolVersion":"1.5","DisconnectTimeout":-1})") << false << 0.0;
        QTest::newRow("HTML error page") << QByteArray("<html>502</html>") << false << 0.0;
        // Well-formed JSON, but the reply has to be an object.
        QTest::newRow("array") << QByteArray("[1]") << false << 0.0;
    }
    // The error text and the returned value must agree: a parsed reply leaves the error empty, a
    // refused one fills it.
    void negotiate()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, valid);
        QFETCH(double, keepAlive);
        QString error;
        const auto response = parseNegotiate(body, &error);
        QCOMPARE(response.has_value(), valid);
        QCOMPARE(error.isEmpty(), valid);
        // There is no value to look into for a refused body, so the checks below must not run.
        if (!valid)
            return;
        // A keep-alive that is off is an empty optional; value_or(0.0) maps it to the 0 used in
        // the table.
        QCOMPARE(response->keepAliveSeconds().value_or(0.0), keepAlive);
        if (QTest::currentDataTag() == QLatin1String("wire example")) {
            QCOMPARE(response->ConnectionToken, QStringLiteral("AQAAANCMnd8B+/="));
            QCOMPARE(response->ConnectionId, QStringLiteral("5d2b9a6e"));
            QCOMPARE(response->DisconnectTimeout, 30.0);
            QCOMPARE(response->TransportConnectTimeout, 5.0);
            QCOMPARE(response->TryWebSockets, true);
        } else {
            QCOMPARE(response->TryWebSockets, false); // absent means no WebSockets
        }
    }

    void serverMessages_data()
    {
        using Kind = ServerMessage::Kind;
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("messageId");   // "-": not sent
        QTest::addColumn<QString>("groupsToken"); // "-": not sent
        QTest::addColumn<int>("messages");
        QTest::addColumn<QString>("flags");        // S, T, D as letters
        QTest::addColumn<QString>("invocationId");

        QTest::newRow("keep-alive") << QByteArray("{}") << Kind::KeepAlive << "-" << "-" << 0 << "" << "";
        // The message id has commas and bars of its own; it is opaque and must be kept as one
        // piece.
        QTest::newRow("initialisation") << QByteArray(R"({"C":"d-C2A7B1E0-A,0|B,0|C,1|D,0","S":1,"M":[]})")
                                        << Kind::Persistent << "d-C2A7B1E0-A,0|B,0|C,1|D,0" << "-" << 0 << "S" << "";
        QTest::newRow("client call")
            << QByteArray(R"({"C":"d-1","M":[{"H":"Event","M":"OnConnectUser","A":["Zp0"]}]})") << Kind::Persistent
            << "d-1" << "-" << 1 << "" << "";
        // L has no column in this table; its value is checked in messageContents().
        QTest::newRow("groups token and long-poll delay")
            << QByteArray(R"({"C":"d-2","G":"g+/=","L":250,"M":[]})") << Kind::Persistent << "d-2" << "g+/=" << 0 << ""
            << "";
        // A frame without C is still valid. It has no message id, which must stay different from
        // an empty one.
        QTest::newRow("reconnect request") << QByteArray(R"({"T":1,"M":[]})") << Kind::Persistent << "-" << "-" << 0
                                           << "T" << "";
        QTest::newRow("disconnect command") << QByteArray(R"({"D":1,"M":[]})") << Kind::Persistent << "-" << "-" << 0
                                            << "D" << "";
        QTest::newRow("flags written as 0 are not set")
            << QByteArray(R"({"S":0,"T":0,"D":0,"M":[]})") << Kind::Persistent << "-" << "-" << 0 << "" << "";
        // One bad entry does not spoil the frame. 5 is not an object, the next entry has no H, and
        // the last has an A that is not a list; the first lacks A altogether and is still
        // accepted, so 1 is left.
        QTest::newRow("entries that are not client calls are dropped one by one")
            << QByteArray(R"({"C":"x","M":[{"H":"Event","M":"A"},5,{"M":"NoHub"},{"H":"Event","M":"B","A":"x"}]})")
            << Kind::Persistent << "x" << "-" << 1 << "" << "";
        QTest::newRow("result, id as text") << QByteArray(R"({"I":"0"})") << Kind::Result << "-" << "-" << 0 << "" << "0";
        // Ids end up as text whichever way they were written, so the number 7 is expected as "7".
        QTest::newRow("result, id as number") << QByteArray(R"({"I":7,"R":{"a":1}})") << Kind::Result << "-" << "-" << 0
                                              << "" << "7";
        QTest::newRow("hub error; its D is error data, not disconnect")
            << QByteArray(R"({"I":"3","E":"boom","H":true,"D":{"code":1}})") << Kind::Result << "-" << "-" << 0 << ""
            << "3";
        // The outer id "P|0" is kept as it stands; the id of the call it belongs to is the inner
        // "0" within R.
        QTest::newRow("progress") << QByteArray(R"({"I":"P|0","R":{"I":"0","D":5}})") << Kind::Progress << "-" << "-"
                                  << 0 << "" << "P|0";
        QTest::newRow("not JSON") << QByteArray("{\"C\":") << Kind::Invalid << "-" << "-" << 0 << "" << "";
        QTest::newRow("not an object") << QByteArray("[{}]") << Kind::Invalid << "-" << "-" << 0 << "" << "";
        QTest::newRow("unknown shape") << QByteArray(R"({"X":1})") << Kind::Invalid << "-" << "-" << 0 << "" << "";
        // Unlike a bad entry inside the list, an M of the wrong type makes the whole frame
        // invalid, even with a good C.
        QTest::newRow("M that is not a list") << QByteArray(R"({"C":"1","M":"x"})") << Kind::Invalid << "-" << "-" << 0
                                              << "" << "";
        QTest::newRow("message id that is not a text") << QByteArray(R"({"C":5,"M":[]})") << Kind::Invalid << "-" << "-"
                                                       << 0 << "" << "";
        // An id may be a text or a whole number; 1.5 is neither, so no call could be matched to
        // it.
        QTest::newRow("result with an unusable id") << QByteArray(R"({"I":1.5})") << Kind::Invalid << "-" << "-" << 0
                                                    << "" << "";
        QTest::newRow("empty frame") << QByteArray() << Kind::Invalid << "-" << "-" << 0 << "" << "";
    }
    // Checks the fields common to the frame kinds; what is inside calls and results is left to
    // messageContents().
    void serverMessages()
    {
        QFETCH(QByteArray, frame);
        QFETCH(ServerMessage::Kind, kind);
        QFETCH(QString, messageId);
        QFETCH(QString, groupsToken);
        QFETCH(int, messages);
        QFETCH(QString, flags);
        QFETCH(QString, invocationId);

        const ServerMessage message = parseServerMessage(frame);
        QCOMPARE(message.kind, kind);
        // An error text is present exactly when the kind is Invalid.
        QCOMPARE(message.error.isEmpty(), kind != ServerMessage::Kind::Invalid);
        // value_or("-") turns a missing id into the table's dash, so a missing id and an empty one
        // do not look alike.
        QCOMPARE(message.messageId.value_or(QStringLiteral("-")), messageId);
        QCOMPARE(message.groupsToken.value_or(QStringLiteral("-")), groupsToken);
        QCOMPARE(message.messages.size(), messages);
        // Flags are collected in the order S, T, D, so a row that expects several has to list them
        // in that order.
        QString seen;
        if (message.initialized)
            seen += QLatin1Char('S');
        if (message.shouldReconnect)
            seen += QLatin1Char('T');
        if (message.disconnect)
            seen += QLatin1Char('D');
        QCOMPARE(seen, flags);
        QCOMPARE(message.invocationId, invocationId);
    }

    // Looks into the parts that the table only counts or names: arguments, state, the delay,
    // results and error details.
    void messageContents()
    {
        const ServerMessage call = parseServerMessage(
            R"({"C":"d-1","M":[{"H":"Event","M":"EventResponse","A":["x",2,null],"S":{"room":"r1"}}]})");
        // Has to come before first(), which needs a list that is not empty.
        QCOMPARE(call.messages.size(), 1);
        const ClientInvocation &invocation = call.messages.first();
        QCOMPARE(invocation.hub, QStringLiteral("Event"));
        QCOMPARE(invocation.method, QStringLiteral("EventResponse"));
        // Arguments keep their JSON types and places: the trailing null stays as a third argument
        // and is not dropped.
        QCOMPARE(invocation.arguments, (QJsonArray{QStringLiteral("x"), 2, QJsonValue()}));
        QCOMPARE(invocation.state.value(QLatin1String("room")).toString(), QStringLiteral("r1"));

        const ServerMessage delay = parseServerMessage(R"({"L":250,"M":[]})");
        QCOMPARE(delay.longPollDelayMs, std::optional<int>(250));

        // In a result S is a state object, while in a persistent message the same key is the
        // initialised flag.
        const ServerMessage ok = parseServerMessage(R"({"I":"4","R":[1,2],"S":{"k":true}})");
        QVERIFY(!ok.failed);
        QCOMPARE(ok.result, QJsonValue(QJsonArray{1, 2}));
        QCOMPARE(ok.state.value(QLatin1String("k")).toBool(), true);

        // A result without R is still a success; its value reads as null.
        const ServerMessage bare = parseServerMessage(R"({"I":"0"})");
        QVERIFY(bare.result.isNull());
        QVERIFY(!bare.failed);

        const ServerMessage failed = parseServerMessage(R"({"I":"3","E":"boom","H":true,"D":{"code":1}})");
        QVERIFY(failed.failed);
        QCOMPARE(failed.errorText, QStringLiteral("boom"));
        QVERIFY(failed.hubException);
        QCOMPARE(failed.errorData.toObject().value(QLatin1String("code")).toInt(), 1);
        QVERIFY(!failed.disconnect);
    }

    // The frame is parsed again and not compared as bytes, so the order of its keys is free.
    void hubInvocationFrame()
    {
        const QByteArray frame = writeHubInvocation(QStringLiteral("event"), QStringLiteral("ConnectUser"),
                                                    QJsonArray{QStringLiteral("kq3X+/=")}, 12);
        const QJsonObject object = QJsonDocument::fromJson(frame).object();
        QCOMPARE(object.value(QLatin1String("H")).toString(), QStringLiteral("event"));
        QCOMPARE(object.value(QLatin1String("M")).toString(), QStringLiteral("ConnectUser"));
        QCOMPARE(object.value(QLatin1String("A")).toArray(), QJsonArray{QStringLiteral("kq3X+/=")});
        // toInteger() gives 0 for a text, so getting 12 also shows that the id is written as a
        // number.
        QCOMPARE(object.value(QLatin1String("I")).toInteger(), 12);
        // Without state the key is left out entirely; the second frame below shows it appearing
        // once state is passed.
        QVERIFY(!object.contains(QLatin1String("S")));

        const QByteArray withState = writeHubInvocation(QStringLiteral("event"), QStringLiteral("M"), {}, 0,
                                                        QJsonObject{{QStringLiteral("room"), QStringLiteral("r1")}});
        QCOMPARE(QJsonDocument::fromJson(withState).object().value(QLatin1String("S")).toObject().value(QLatin1String("room")),
                 QJsonValue(QStringLiteral("r1")));
    }
};

// Starts the tests with a QCoreApplication, so no display is needed. The .moc include after it is
// required because the class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(TestProtocol)
#include "tst_signalr_protocol.moc"
