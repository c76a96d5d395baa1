/*
 * Plays both sides of a live server process: hub clients signed in as two users, and the operator
 * running one-shot commands against it. Both slots lean on initTestCase, which writes the
 * settings, creates the users and then starts the server, so nothing after it holds if it fails. A
 * command's effect is judged twice, by its exit code and output and by what a connected client
 * then reads over the hub. The last slot stops and restarts the server, which ends the connection
 * opened before it.
 */
#include "support/HubClient.h"
#include "support/ServerProcess.h"

#include <QJsonArray>
#include <QTest>

// A running ludo-server's welcome bonus and the operator's command line forms: the notice and a
// user's own lobby layout set while it runs, still there after a restart, and cleared again.
using namespace ludo::testing;

namespace {

// Written into the settings by initTestCase; the operator commands below never pass it as an
// argument.
const QByteArray AdminToken = "operator-admin-token-0123456789";

} // namespace

class TestServerOperatorE2e : public QObject
{
    Q_OBJECT

    ServerProcess server;
    // Asha is created with a mobile number and Ravi without one, the difference the bonus slot
    // turns on.
    QJsonObject asha, ravi;

    QString id(const QJsonObject &user) const { return user.value(QLatin1String("UserId")).toString(); }

    // A failed connection or sign-in only warns and the client is still returned, so the failure
    // shows in the first check that needs an answer. Signing in is not tried when opening failed.
    std::unique_ptr<HubClient> signedIn(const QJsonObject &user)
    {
        auto c = std::make_unique<HubClient>(server.port(), server.key, server.iv);
        if (!c->open() || !c->signIn(user))
            qWarning("the hub connection did not sign in");
        return c;
    }

    QString notice(HubClient &c) { return c.rpc(QStringLiteral("notice"))->Data.toObject().value(QLatin1String("Msg")).toString(); }
    QJsonObject lobby(HubClient &c)
    {
        return c.rpc(QStringLiteral("getprofile"))->Data.toObject().value(QLatin1String("LobbyGames")).toObject();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // BonusAmt is the 10 coins the claim must pay. The Notice is what clients read before an
        // operator sets one and again after it is cleared.
        server.writeSettings("[contact]\nIsBonusLive = true\nBonusAmt = 10\n[info]\nNotice = From the settings\n"
                             "[admin]\nAdminToken = " + AdminToken + "\n");
        const auto made = server.runOnce({QStringLiteral("--create-user"), QStringLiteral("Asha"), QStringLiteral("--mobile"),
                                          QStringLiteral("9876500001"), QStringLiteral("--quiet")});
        QVERIFY2(made.code == 0, made.err.constData());
        // The whole of stdout has to be one JSON object. Anything else printed there would leave
        // asha empty and id(asha) blank.
        asha = QJsonDocument::fromJson(made.out).object();
        ravi = server.createUser(QStringLiteral("Ravi"));
        // A number that is no number is refused before any user is made.
        const auto bad = server.runOnce({QStringLiteral("--create-user"), QStringLiteral("Mina"), QStringLiteral("--mobile"),
                                         QStringLiteral("12")});
        QCOMPARE(bad.code, 2);
        QVERIFY2(server.start(), server.errors().constData());
    }
    void cleanupTestCase() { server.stop(); }

    // The verified user claims once; the second claim and an unverified user are told why not.
    void welcomeBonusOverTheHub()
    {
        auto a = signedIn(asha);
        const auto first = a->rpc(QStringLiteral("claimwelcomebonus"), {{"UserId", id(asha)}});
        QVERIFY(first && first->Status);
        QCOMPARE(first->Data.toObject().value(QLatin1String("Coins")).toDouble(), 10.0);
        const auto second = a->rpc(QStringLiteral("claimwelcomebonus"), {{"UserId", id(asha)}});
        QVERIFY(second && !second->Status);
        QCOMPARE(second->Message, QStringLiteral("You have already claimed the welcome bonus!"));
        // Still 10 and not 20: the refused second claim added nothing.
        const auto balance = a->rpc(QStringLiteral("getusercoinbalanceguid"));
        QCOMPARE(balance->Data.toObject().value(QLatin1String("BonusCoin")).toDouble(), 10.0);
        QVERIFY(a->rpc(QStringLiteral("getprofile"))->Data.toObject().value(QLatin1String("IsClaimedBonus")).toBool());

        // Ravi sends no UserId, so the server has to take him from the signed-in connection.
        auto r = signedIn(ravi);
        const auto unverified = r->rpc(QStringLiteral("claimwelcomebonus"));
        QVERIFY(unverified && !unverified->Status);
        QCOMPARE(unverified->Message, QStringLiteral("Please verify your mobile no. to claim the welcome bonus."));
        const auto gifts = r->rpc(QStringLiteral("giftlist"));
        QVERIFY(gifts && gifts->Status);
        QCOMPARE(gifts->Data.toArray().size(), 3);
    }

    void operatorCommands()
    {
        {
            // The block ends this client's life before the server is stopped below.
            auto a = signedIn(asha);
            QCOMPARE(notice(*a), QStringLiteral("From the settings"));
            const QJsonObject standard = lobby(*a);
            QVERIFY(standard.value(QLatin1String("IsTurboActive")).toBool());

            const auto set = server.runOnce({QStringLiteral("--set-notice"), QStringLiteral("Tables close at <b>midnight</b>")});
            QVERIFY2(set.code == 0, set.err.constData());
            QCOMPARE(notice(*a), QStringLiteral("Tables close at <b>midnight</b>"));

            // Not JSON: refused by the command line, with the parser's reason; nothing is sent.
            const auto malformed = server.runOnce({QStringLiteral("--set-lobby-games"), id(asha), QStringLiteral("{IsTurboActive:false")});
            QCOMPARE(malformed.code, 2);
            QVERIFY2(malformed.err.contains("not a JSON object"), malformed.err.constData());
            // JSON the server does not take: its reason is printed.
            const auto unknown = server.runOnce({QStringLiteral("--set-lobby-games"), id(asha), QStringLiteral("{\"IsTurbo\":false}")});
            QCOMPARE(unknown.code, 1);
            QVERIFY2(unknown.out.contains("LobbyGames has no key IsTurbo"), unknown.out.constData());
            // The whole layout is compared, so a refused command may not have changed even one
            // key.
            QCOMPARE(lobby(*a), standard);

            const auto layout = server.runOnce({QStringLiteral("--set-lobby-games"), id(asha),
                                                QStringLiteral("{\"IsTurboActive\":false,\"Classic\":5}")});
            QVERIFY2(layout.code == 0, layout.err.constData());
            // The default of true makes a missing key fail here instead of passing as false.
            QCOMPARE(lobby(*a).value(QLatin1String("IsTurboActive")).toBool(true), false);
            QCOMPARE(lobby(*a).value(QLatin1String("Classic")).toInt(), 5);
        }
        // Both are kept across a restart.
        server.stop();
        QVERIFY2(server.start(), server.errors().constData());
        auto a = signedIn(asha);
        QCOMPARE(notice(*a), QStringLiteral("Tables close at <b>midnight</b>"));
        QCOMPARE(lobby(*a).value(QLatin1String("Classic")).toInt(), 5);

        QCOMPARE(server.runOnce({QStringLiteral("--clear-notice")}).code, 0);
        QCOMPARE(server.runOnce({QStringLiteral("--clear-lobby-games"), id(asha)}).code, 0);
        // Clearing falls back to the settings' notice, not to an empty one, and the open
        // connection sees it without signing in again.
        QCOMPARE(notice(*a), QStringLiteral("From the settings"));
        QVERIFY(lobby(*a).value(QLatin1String("IsTurboActive")).toBool());
        QCOMPARE(lobby(*a).value(QLatin1String("Classic")).toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(TestServerOperatorE2e)
#include "tst_server_operator_e2e.moc"
