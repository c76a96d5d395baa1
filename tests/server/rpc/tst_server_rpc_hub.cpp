/*
 * Runs one server process for all slots and talks to it as players do, over encrypted hub
 * connections, and as the operator does, over HTTP and the command line. Slots open their own
 * connections and sign in where they need to, because part of what is checked is how a connection
 * that proved nobody is answered. The process, the two users and Asha's wallet are shared, and
 * adminPush expects that wallet to be empty when it starts. After the last slot cleanupTestCase
 * also judges how the server exited and what it wrote to its error output.
 */
#include "support/HubClient.h"
#include "support/ServerProcess.h"

#include <QTest>
#include <QJsonArray>

// The RPCs of a running ludo-server over the hub, and its admin push, end to end on loopback.
using namespace ludo::testing;

namespace {

// Used on both sides: initTestCase puts it in the server's settings and adminPush sends it as the
// bearer token.
const QByteArray AdminToken = "integration-admin-token-0001";

QJsonObject tableOptions()
{
    // What a joining client sends: the table record in the platform form (enumerations as numbers).
    const QJsonObject table{{"gameMode", 0}, {"BetAmount", 10}, {"MaxPlayer", 2}, {"gameType", 0}};
    // TableInfo is JSON text inside the options, not a nested object. Its gameMode of 0 is what
    // makes the room count as Classic below.
    return {{"MaxPlayers", 2},
            {"PlayerTtl", 60},
            {"EmptyRoomTtl", 0},
            {"CustomRoomProperties", QJsonObject{{"TableInfo", QString::fromUtf8(QJsonDocument(table).toJson(QJsonDocument::Compact))}}},
            {"PlayerProperties", QJsonObject{}}};
}

} // namespace

class TestServerRpcHub : public QObject
{
    Q_OBJECT

    ServerProcess server;
    QJsonObject asha, ravi;

    QString id(const QJsonObject &user) const { return user.value(QLatin1String("UserId")).toString(); }

    // Opens the connection without signing in, so until a slot calls signIn it acts as nobody.
    std::unique_ptr<HubClient> client()
    {
        auto c = std::make_unique<HubClient>(server.port(), server.key, server.iv);
        if (!c->open())
            qWarning("the hub connection did not come up");
        return c;
    }

    // Writes the HTTP request by hand to control its headers: an empty authorization leaves the
    // header out altogether instead of sending a blank one. Content-Length is the body's size in
    // bytes, and the extra line break before the body ends the headers.
    RawResponse adminPost(const QByteArray &body, const QByteArray &authorization)
    {
        QByteArray request = "POST /admin/push HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                             "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
        if (!authorization.isEmpty())
            request += "Authorization: " + authorization + "\r\n";
        return rawRequest(server.port(), request + "\r\n" + body);
    }

private Q_SLOTS:
    void initTestCase()
    {
        server.writeSettings("[contact]\nEmail = help@example.org\nBonusAmt = 15\n[admin]\nAdminToken = " + AdminToken + "\n");
        asha = server.createUser(QStringLiteral("Asha"));
        ravi = server.createUser(QStringLiteral("Ravi"));
        // id() gives an empty string when a user was not created, and an empty UserId counts as no
        // claim, so the refusal checks below would lose their meaning.
        QVERIFY(!id(asha).isEmpty() && !id(ravi).isEmpty());
        QVERIFY2(server.start(), server.errors().constData());
    }
    void cleanupTestCase()
    {
        // The process has to be stopped first, as its exit code exists only once it has ended.
        server.stop();
        QCOMPARE(server.exitCode(), 0);
        // The sections the server reads itself are not reported as unknown.
        QVERIFY2(!server.errors().contains("unknown section"), server.errors().constData());
    }

    // Asked at start-up before anyone signs in; the links lead to pages this server serves.
    void contactBeforeSignIn()
    {
        auto c = client();
        const auto a = c->rpc(QStringLiteral("getcontactusdata"), {{"AppVer", "0.1"}, {"Platform", "Android"}});
        QVERIFY(a);
        QVERIFY(a->Status);
        const QJsonObject contact = a->Data.toObject();
        QCOMPARE(contact.value(QLatin1String("Email")).toString(), QStringLiteral("help@example.org"));
        QCOMPARE(contact.value(QLatin1String("BonusAmt")).toDouble(), 15.0);
        const QString terms = contact.value(QLatin1String("TermsUrl")).toString();
        QCOMPARE(terms, QStringLiteral("http://127.0.0.1:%1/pages/terms").arg(server.port()));
        // Only the path, /pages/terms, is taken from the link and requested from the same server,
        // which shows that the advertised page exists.
        const RawResponse page = rawRequest(server.port(), get(QUrl(terms).path().toUtf8()));
        QCOMPARE(page.status, 200);
        // Lower-cased first, because HTTP header names may be written in any case.
        QVERIFY(page.head.toLower().contains("content-type: text/html"));
        QCOMPARE(contact.value(QLatin1String("BaseUrl")).toString(), QStringLiteral("http://127.0.0.1:%1/").arg(server.port()));

        // The user-scoped calls want a signed-in connection.
        const auto profile = c->rpc(QStringLiteral("getprofile"), {{"UserId", id(asha)}});
        QVERIFY(profile);
        QVERIFY(!profile->Status);
        QVERIFY(profile->Data.isNull());
    }

    void ownRecordsAndNobodyElses()
    {
        auto a = client();
        QVERIFY(a->signIn(asha));
        auto r = client();
        QVERIFY(r->signIn(ravi));

        const auto profile = a->rpc(QStringLiteral("getprofile"), {{"UserId", id(asha)}});
        QVERIFY(profile && profile->Status);
        const QJsonObject p = profile->Data.toObject();
        QCOMPARE(p.value(QLatin1String("UserId")).toString(), id(asha));
        QCOMPARE(p.value(QLatin1String("UName")).toString(), QStringLiteral("Asha"));
        QCOMPARE(p.value(QLatin1String("userType")).toString(), QStringLiteral("Registered"));
        QVERIFY(p.value(QLatin1String("IsActive")).toBool());
        // Her real Guid, kept so that Ravi can present it below: a correct value must not help the
        // wrong user.
        const QString guid = p.value(QLatin1String("Guid")).toString();
        QVERIFY(!guid.isEmpty());

        const auto balance = a->rpc(QStringLiteral("getusercoinbalanceguid"), {{"UserId", id(asha)}, {"Guid", guid}});
        QVERIFY(balance && balance->Status);
        QCOMPARE(balance->Data.toObject().value(QLatin1String("UserId")).toString(), id(asha));

        // Ravi, signed in as himself, names Asha: refused, and her records do not leak.
        for (const QJsonObject &claim : {QJsonObject{{"UserId", id(asha)}}, QJsonObject{{"UserId", id(ravi)}, {"Guid", guid}},
                                         QJsonObject{{"UserId", id(asha)}, {"Guid", guid}}}) {
            // Three claims against three calls make nine refusals: her id alone, his own id with
            // her Guid, and her complete pair.
            for (const char *method : {"getprofile", "getusercoinbalanceguid", "currentgame"}) {
                const auto refused = r->rpc(QLatin1String(method), claim);
                QVERIFY(refused);
                QVERIFY2(!refused->Status, method);
                QCOMPARE(refused->Message, QStringLiteral("Unauthorised request!"));
                QVERIFY(refused->Data.isNull());
            }
        }
        const auto unknown = a->rpc(QStringLiteral("nosuchcall"), {});
        QVERIFY(unknown && !unknown->Status);
        QVERIFY(unknown->Message.contains(QLatin1String("nosuchcall")));
    }

    void roomsShowInTheLobbyCalls()
    {
        auto a = client();
        QVERIFY(a->signIn(asha));
        // Taken before the request, so that the wait below ends on a call that arrived after it.
        const qsizetype before = a->calls.size();
        // The arguments are all strings, even the flag and the number. The options are JSON text
        // too, which puts the table record two levels of text deep.
        a->send(QStringLiteral("JoinRoom"), {{"lobby", "ONLINE_CLASSIC_2"},
                                             {"roomName", "integration-room"},
                                             {"Plugin", "LudoPlugin"},
                                             {"IsPublicRoom", "True"},
                                             {"roomOptions", QString::fromUtf8(QJsonDocument(tableOptions()).toJson(QJsonDocument::Compact))},
                                             {"Method", "1"}});
        QVERIFY(QTest::qWaitFor([&] { return a->calls.size() > before; }, 15000));
        QCOMPARE(a->calls.last().first, QStringLiteral("OnRoomJoined"));
        const QString roomId = a->calls.last().second.value(QLatin1String("RoomId")).toString();

        // This client never signs in; the player counts are open to anyone.
        auto anyone = client();
        const auto counts = anyone->rpc(QStringLiteral("getonlineplayers"));
        QVERIFY(counts && counts->Status);
        QCOMPARE(counts->Data.toObject().value(QLatin1String("Classic")).toString(), QStringLiteral("1"));
        QCOMPARE(counts->Data.toObject().value(QLatin1String("Turbo")).toString(), QStringLiteral("0"));

        const auto game = a->rpc(QStringLiteral("currentgame"), {{"UserId", id(asha)}});
        QVERIFY(game && game->Status);
        QCOMPARE(game->Data.toObject().value(QLatin1String("RoomId")).toString(), roomId);
        QCOMPARE(game->Data.toObject().value(QLatin1String("RoomName")).toString(), QStringLiteral("integration-room"));
        QCOMPARE(game->Data.toObject().value(QLatin1String("LobbyName")).toString(), QStringLiteral("ONLINE_CLASSIC_2"));

        auto r = client();
        QVERIFY(r->signIn(ravi));
        const auto none = r->rpc(QStringLiteral("currentgame"), {{"UserId", id(ravi)}});
        QVERIFY(none && none->Status);
        QVERIFY(none->Data.toObject().value(QLatin1String("RoomId")).toString().isEmpty());
    }

    // The operator's push reaches the user's connection; a request without the token, or a
    // client asking the hub to "push", reaches nobody.
    void adminPush()
    {
        auto a = client();
        QVERIFY(a->signIn(asha));
        auto r = client();
        QVERIFY(r->signIn(ravi));

        const auto run = server.runOnce({QStringLiteral("--push"), id(asha), QStringLiteral("n_logout"),
                                         QStringLiteral("--message"), QStringLiteral("Signed out by the operator")});
        QVERIFY2(run.code == 0, run.err.constData());
        QVERIFY(QJsonDocument::fromJson(run.out).object().value(QLatin1String("Reached")).toInt() >= 1);
        // Searches from the first envelope, since the push may have arrived while the command was
        // still running.
        const auto logout = a->waitFor(QStringLiteral("n_logout"), 0);
        QVERIFY(logout);
        QVERIFY(logout->Status);
        QCOMPARE(logout->Message, QStringLiteral("Signed out by the operator"));
        // The logout unbound the connection: it acts as nobody until it proves the user again.
        const auto unbound = a->rpc(QStringLiteral("getusercoinbalanceguid"), {{"UserId", id(asha)}});
        QVERIFY(unbound && !unbound->Status);
        QVERIFY(a->signIn(asha));

        // Skips what has already arrived. The refusal just received carries the same method name,
        // and without this mark it could be taken for the pushed balance.
        const qsizetype before = a->envelopes.size();
        const QByteArray credit = QJsonDocument(QJsonObject{{"UserId", id(asha)}, {"Kind", "getusercoinbalanceguid"}, {"Credit", 40.5}})
                                      .toJson(QJsonDocument::Compact);
        const RawResponse pushed = adminPost(credit, "Bearer " + AdminToken);
        QCOMPARE(pushed.status, 200);
        const auto balance = a->waitFor(QStringLiteral("getusercoinbalanceguid"), before);
        QVERIFY(balance);
        QCOMPARE(balance->Data.toObject().value(QLatin1String("Coins")).toDouble(), 40.5);
        const auto asked = a->rpc(QStringLiteral("getusercoinbalanceguid"), {{"UserId", id(asha)}});
        QVERIFY(asked && asked->Status);
        // Asked for afresh, so the credit was stored and not merely shown in the push; it went to
        // the deposit wallet.
        QCOMPARE(asked->Data.toObject().value(QLatin1String("DepositeCoin")).toDouble(), 40.5);

        // Refused: no token, a wrong one; and "n_logout" is no RPC a client may call.
        const qsizetype quiet = a->envelopes.size();
        QCOMPARE(adminPost(credit, {}).status, 401);
        QCOMPARE(adminPost(credit, "Bearer not-the-admin-token-000").status, 401);
        // Ravi names Asha in a call that would sign her out if clients could make it.
        const auto selfPush = r->rpc(QStringLiteral("n_logout"), {{"UserId", id(asha)}});
        QVERIFY(selfPush && !selfPush->Status);
        QTest::qWait(300); // wall clock only to let anything wrongly sent arrive
        QCOMPARE(a->envelopes.size(), quiet);
        const auto still = a->rpc(QStringLiteral("getusercoinbalanceguid"));
        // Each refused post carried the same credit, so one that slipped through would give 81
        // here. That her call is answered at all shows she is still signed in after Ravi's
        // attempt.
        QCOMPARE(still->Data.toObject().value(QLatin1String("Coins")).toDouble(), 40.5);

        // The command line form says so when the token is not in the settings.
        ServerProcess other;
        // This instance was given no settings by the test, so the command stops with code 2 and
        // names the missing setting.
        const auto off = other.runOnce({QStringLiteral("--push"), id(asha), QStringLiteral("n_logout")});
        QCOMPARE(off.code, 2);
        QVERIFY(off.err.contains("AdminToken"));
    }
};

QTEST_GUILESS_MAIN(TestServerRpcHub)
#include "tst_server_rpc_hub.moc"
