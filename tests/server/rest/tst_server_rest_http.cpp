/*
 * Runs a real server process and sends it raw HTTP requests, checking the answers byte for status
 * and field for field. One process serves all tests: initTestCase writes the settings, creates the
 * user, starts the server and fetches the user's Guid over the hub, and the later tests depend on
 * all of that. The encrypted tournament requests go out through sealedForm and come back through
 * opened. The last table sends malformed posts and checks after each one that the server still
 * answers a good one.
 */
#include "support/HubClient.h"
#include "support/ServerProcess.h"
#include "support/WireFixtures.h"

#include "platform/cipher/Encrypt.h"

#include <QTest>
#include <QUrl>

using ludo::Encrypt;
using namespace ludo::testing;
using namespace ludo;

// The form posts of a running ludo-server over HTTP on loopback, in both path forms.
class TestServerRestHttp : public QObject
{
    Q_OBJECT

    ServerProcess server;
    // The record from createUser; the tests take UserId and UserToken from it.
    QJsonObject asha;
    QString guid;

    // Text that is not a JSON object gives an empty object, so a bad body shows up as a failed
    // comparison in the test that reads it.
    static QJsonObject jsonOf(const QByteArray &text) { return QJsonDocument::fromJson(text).object(); }

    // Builds a complete form body with the encrypted request in Data. Base64 may contain +, / and
    // =, and an unescaped + would arrive as a space, so the cipher is percent-encoded: a+b= is
    // sent as a%2Bb%3D. The ActionCode of 7 is there for tournamentEndpoint to find again in the
    // answer.
    QByteArray sealedForm(const QString &method, const QJsonObject &data)
    {
        BaseDataModel request;
        request.Method = method;
        request.Data = data;
        request.ActionCode = 7;
        const auto cipher = Encrypt::ToEncrypt(QString::fromUtf8(ludo::json::write(request)), server.apiKey, server.iv);
        return "Data=" + QUrl::toPercentEncoding(*cipher);
    }

    // Takes the cipher text from the envelope's Data and reads the inner answer. It does not look
    // at the HTTP status, so a test that cares about it has to check it separately.
    std::optional<BaseDataModel> opened(const RawResponse &r)
    {
        const auto plain = Encrypt::ToDecrypt(jsonOf(r.body).value(QLatin1String("Data")).toString(), server.apiKey, server.iv);
        return plain ? ludo::json::read<BaseDataModel>(plain->toUtf8()) : std::nullopt;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The settings and the user are put in place before start, so the server comes up with
        // both. The startup values are those that startupCheck expects, and the two must be
        // changed together.
        server.writeSettings("[startup]\nMaintenance = true\nMaintenanceMsg = Back at six\nIsFun = true\nScaleRatio = 0.8\n");
        asha = server.createUser(QStringLiteral("Asha"));
        QVERIFY2(server.start(), server.errors().constData());
        // The Guid is what the user learns from its own profile over the hub.
        HubClient hub(server.port(), server.key, server.iv);
        // The connection has to be open and signed in before getprofile, because the profile asked
        // for is that of the signed-in user.
        QVERIFY(hub.open());
        QVERIFY(hub.signIn(asha));
        const auto profile = hub.rpc(QStringLiteral("getprofile"));
        QVERIFY(profile && profile->Status);
        guid = profile->Data.toObject().value(QLatin1String("Guid")).toString();
        QVERIFY(!guid.isEmpty());
    }
    void cleanupTestCase()
    {
        server.stop();
        // An exit code other than 0 fails the run at the end, even if every answer before it was
        // right.
        QCOMPARE(server.exitCode(), 0);
    }

    // The second row starts the request target with two slashes and must get exactly the same
    // answer as the first.
    void startupCheck_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("as written") << QByteArray("/api/authorize");
        QTest::newRow("doubled slash") << QByteArray("//api/authorize");
    }
    void startupCheck()
    {
        QFETCH(QByteArray, path);
        const RawResponse r = rawRequest(server.port(), postForm(path, "Width=1080&Height=2340&AppVer=0.1&AppPackage=org.example.ludo"));
        QCOMPARE(r.status, 200);
        const QJsonObject envelope = jsonOf(r.body);
        QVERIFY(envelope.value(QLatin1String("Status")).toBool());
        const QJsonObject data = envelope.value(QLatin1String("Data")).toObject();
        QCOMPARE(data.value(QLatin1String("MaintenanceModel")).toObject().value(QLatin1String("Msg")).toString(),
                 QStringLiteral("Back at six"));
        QVERIFY(data.value(QLatin1String("ActiveAppVersion")).toObject().value(QLatin1String("IsFun")).toBool());
        // A float 0.8 widened to double is about 0.800000012, which lies outside the tolerance of
        // QCOMPARE for doubles. The JSON therefore has to carry 0.8 itself.
        QCOMPARE(data.value(QLatin1String("ScaleRatio")).toDouble(), 0.8);
        // The settings written in initTestCase do not mention this key, so its default has to
        // reach the client too.
        QVERIFY(data.value(QLatin1String("IsKycOnDeposit")).toBool());
        // Every field of the client's records, and no other (tests/data holds the client's side).
        QCOMPARE(test::keyPaths(envelope), test::keyPaths(test::wireFixture(QStringLiteral("startup-check"))));
    }

    // The device report is kept only for the user its bearer token proves; every answer is an
    // envelope with HTTP 200, refusals included.
    void deviceReport_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("bearer");
        QTest::addColumn<bool>("kept");
        // Starts with an ampersand so that it can follow a UserId directly. The row without a
        // UserId drops that character with mid(1).
        const QByteArray fields = "&Installer=com.android.vending&DeviceModel=Pixel+7&DeviceName=phone&Os=Android+14&Width=1080"
                                  "&Height=2400&AppVersion=0.1";
        QTest::newRow("as written") << QByteArray("/api/update-device-info") << "UserId=$A" + fields << true << true;
        QTest::newRow("doubled slash") << QByteArray("//api/update-device-info") << "UserId=$A" + fields << true << true;
        // With no UserId in the form, the bearer token alone decides whose report it is.
        QTest::newRow("the token names the user") << QByteArray("/api/update-device-info") << fields.mid(1) << true << true;
        // The token is valid, but the form names somebody else. The mismatch is refused and the
        // report is not filed under the token's user.
        QTest::newRow("another user's id") << QByteArray("/api/update-device-info") << "UserId=nobody" + fields << true << false;
        QTest::newRow("no bearer") << QByteArray("/api/update-device-info") << "UserId=$A" + fields << false << false;
    }
    void deviceReport()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        QFETCH(bool, bearer);
        QFETCH(bool, kept);
        body.replace("$A", QUrl::toPercentEncoding(asha.value(QLatin1String("UserId")).toString()));
        // The header line brings its own line ending, since it is placed among the raw request
        // headers. An empty value sends no Authorization header.
        const QByteArray header = bearer ? "Authorization: Bearer " + asha.value(QLatin1String("UserToken")).toString().toUtf8() + "\r\n"
                                         : QByteArray();
        const RawResponse r = rawRequest(server.port(), postForm(path, body, header));
        // Both outcomes have status 200, so only the envelope's Status and Message tell them
        // apart.
        QCOMPARE(r.status, 200);
        const QJsonObject envelope = jsonOf(r.body);
        QCOMPARE(envelope.value(QLatin1String("Status")).toBool(), kept);
        QCOMPARE(envelope.value(QLatin1String("Message")).toString(),
                 kept ? QStringLiteral("Device information saved") : QStringLiteral("Unauthorised request!"));
    }

    void tournamentEndpoint_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("as written") << QByteArray("/api/method");
        QTest::newRow("doubled slash") << QByteArray("//api/method");
    }
    void tournamentEndpoint()
    {
        QFETCH(QByteArray, path);
        const QString userId = asha.value(QLatin1String("UserId")).toString();
        // The request carries both the UserId and the Guid learnt in initTestCase; the next
        // request leaves out the Guid to show that both are needed.
        const RawResponse r = rawRequest(server.port(), postForm(path, sealedForm(QStringLiteral("currentgame"),
                                                                                  {{"UserId", userId}, {"Guid", guid}})));
        QCOMPARE(r.status, 200);
        const auto answer = opened(r);
        QVERIFY(answer);
        QCOMPARE(answer->Method, QStringLiteral("currentgame"));
        // The number set by sealedForm has to come back unchanged, which lets a client match an
        // answer to its request.
        QCOMPARE(answer->ActionCode, 7);
        QVERIFY(answer->Status);
        // No running game: an empty Data, nothing to resume.
        QVERIFY(answer->Data.isObject());
        QVERIFY(answer->Data.toObject().value(QLatin1String("RoomId")).toString().isEmpty());

        // A UserId without the matching Guid proves nothing; an unknown method is answered too.
        const auto refused = opened(rawRequest(server.port(), postForm(path, sealedForm(QStringLiteral("currentgame"), {{"UserId", userId}}))));
        QVERIFY(refused && !refused->Status);
        const auto unknown = opened(rawRequest(server.port(), postForm(path, sealedForm(QStringLiteral("completedtournamentlist"),
                                                                                        {{"UserId", userId}, {"Guid", guid}}))));
        // The inner check on the optional comes first, so an answer that cannot be opened fails
        // the test and is not dereferenced.
        QVERIFY(unknown && !unknown->Status);
        QVERIFY(unknown->Message.contains(QLatin1String("completedtournamentlist")));
        // The tournament of the settings is live.
        const auto live = opened(rawRequest(server.port(), postForm(path, sealedForm(QStringLiteral("livetournamentlist"),
                                                                                     {{"UserId", userId}, {"Guid", guid}}))));
        QVERIFY(live && live->Status);
        // The settings text in initTestCase has no [tournament] section, so T1 does not come from
        // there. A change to the tournament that the server is given by default has to be followed
        // here.
        QCOMPARE(live->Data.toArray().size(), 1);
        QCOMPARE(live->Data.toArray().at(0).toObject().value(QLatin1String("TId")).toString(), QStringLiteral("T1"));
    }

    // Rubbish is answered with a clear error, and the server goes on serving.
    void badPosts_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("message");
        // Decodes to "not a cipher!", so the form itself is valid and the refusal comes from the
        // decryption.
        QTest::newRow("garbage Data") << postForm("/api/method", "Data=not%20a%20cipher%21") << 400 << QByteArray("could not be decrypted");
        QTest::newRow("no Data") << postForm("//api/method", "Other=1") << 400 << QByteArray("no Data field");
        // The length is passed because the first byte is zero and would otherwise end the string.
        // Eleven takes in the ten bytes written and the literal's closing zero.
        QTest::newRow("binary body") << postForm("/api/method", QByteArray("\x00\xff\xfe=\x01&&==&", 11)) << 400 << QByteArray("no Data field");
        QTest::newRow("GET") << get("/api/method") << 405 << QByteArray("Only POST");
        // Written out by hand because it needs a content type other than the form's.
        // Content-Length must stay at 2, the size of the {} body.
        QTest::newRow("JSON instead of a form")
            << QByteArray("POST /api/authorize HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Type: application/json\r\n"
                          "Content-Length: 2\r\n\r\n{}")
            << 415 << QByteArray("x-www-form-urlencoded");
        // The body is 70006 bytes long with "Width=", so the row holds only while the server's
        // form limit is below that.
        QTest::newRow("oversized form") << postForm("/api/authorize", "Width=" + QByteArray(70000, '1')) << 413 << QByteArray("larger than");
    }
    void badPosts()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        QFETCH(QByteArray, message);
        const RawResponse r = rawRequest(server.port(), request);
        QCOMPARE(r.status, status);
        QVERIFY2(r.body.contains(message), r.body.constData());
        // The default of true makes a body without Status, or one that is not JSON, fail here.
        QCOMPARE(jsonOf(r.body).value(QLatin1String("Status")).toBool(true), false);
        QVERIFY(server.running());
        // A running process could still have stopped answering, so a good request has to succeed
        // after each bad one.
        QCOMPARE(rawRequest(server.port(), postForm("/api/authorize", "Width=1")).status, 200);
    }
};

QTEST_GUILESS_MAIN(TestServerRestHttp)
#include "tst_server_rest_http.moc"
