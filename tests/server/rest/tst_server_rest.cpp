/*
 * Calls the server's HTTP-side classes directly, with no socket between: form parsing, path
 * checks, the start-up answer, the encrypted tournament posts, the admin commands and the HTML
 * pages. Most tests come in pairs, where a _data function fills a table and its partner runs once
 * for each row. QTest calls init before every row and cleanup after it, so a credit or sign-in
 * made in one row cannot colour the next. The _data functions run before init, so their tables
 * cannot hold the ids of Asha or Ravi and use numbers or $A and $R instead.
 */
#include "support/HubFixture.h"

#include "records/RpcResponseModel.h"
#include "rest/AdminEndpoint.h"
#include "rest/FormBody.h"
#include "rest/Pages.h"
#include "rest/RestEndpoint.h"
#include "rest/StartupCheck.h"
#include "rest/TournamentApi.h"
#include "rpc/AccountRpcs.h"
#include "rpc/BackendSettings.h"
#include "rpc/LobbyRpcs.h"
#include "rpc/RpcDispatcher.h"
#include "rpc/RpcPush.h"

using namespace ludo::server;
using namespace ludo;
using ludo::Encrypt;

namespace {

// Sixteen characters, as is the other key used in tournamentGarbage_data, so that row fails
// because the key differs and not because its length does.
const QString ApiKey = QStringLiteral("api-key-api-key-");
const QByteArray ApiIv = QByteArray::fromHex("a0a1a2a3a4a5a6a7a8a9aaabacadaeaf");
const QByteArray AdminToken = "admin-token-0123456789";

// Builds what a client puts into the Data field: the request as JSON, then encrypted. The result
// of ToEncrypt is dereferenced unchecked, so pass only a key that it accepts.
QString sealedRequest(const QString &method, const QJsonObject &data, const QString &key = ApiKey)
{
    BaseDataModel r;
    r.Method = method;
    r.Data = data;
    return *Encrypt::ToEncrypt(QString::fromUtf8(ludo::json::write(r)), key, ApiIv);
}

} // namespace

class TestServerRest : public QObject
{
    Q_OBJECT

    std::unique_ptr<HubFixture> f;
    // Filled by init, so valid inside test functions but still empty while a _data function runs.
    UserStore::Credentials asha, ravi;
    BackendSettings settings;

    // Undoes the two layers of an answer: the body is a plain JSON envelope whose Data holds the
    // cipher text, and that text decrypts to the inner answer. A status other than 200 gives
    // nullopt at once, because those refusals are sent unencrypted. A failure in either layer also
    // gives nullopt, so callers need just one QVERIFY.
    std::optional<BaseDataModel> opened(const TournamentApi::Answer &a)
    {
        if (a.status != 200)
            return std::nullopt;
        const auto outer = ludo::json::read<ApiDataModel>(a.body);
        const auto plain = outer ? Encrypt::ToDecrypt(outer->Data, ApiKey, ApiIv) : std::nullopt;
        return plain ? ludo::json::read<BaseDataModel>(plain->toUtf8()) : std::nullopt;
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<HubFixture>();
        asha = f->user(QStringLiteral("Asha"));
        ravi = f->user(QStringLiteral("Ravi"));
        // Starts again from the defaults before resolve, so that nothing an earlier row left in
        // the settings survives.
        settings = BackendSettings();
        settings.resolve(QStringLiteral("http://127.0.0.1:7"), QStringLiteral("Brand"));
    }
    // Destroys the fixture as soon as the row ends. Left to init, the new fixture would be built
    // while the old one still existed, since make_unique runs before the assignment releases the
    // old object.
    void cleanup() { f.reset(); }

    // Each row gives a request and the status it must produce. An empty field name marks a
    // refusal, where no parsed value is looked up.
    void forms_data()
    {
        QTest::addColumn<bool>("post");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");

        const QByteArray form = "application/x-www-form-urlencoded; charset=UTF-8";
        // The plus sign becomes a space and %C3%A4 is the UTF-8 form of ä, so R%C3%A4vi+K reads as
        // "Rävi K".
        QTest::newRow("decoded") << true << form << QByteArray("AppVer=1.5&Name=R%C3%A4vi+K&Sum=1%2B1%3D2") << 200 << "Name" << "Rävi K";
        // Shows that plus signs must be turned into spaces before the percent escapes are decoded.
        // The other way round, 1%2B1 would become 1+1 and then "1 1".
        QTest::newRow("plus and percent") << true << form << QByteArray("Sum=1%2B1%3D2") << 200 << "Sum" << "1+1=2";
        QTest::newRow("first of two wins") << true << form << QByteArray("UserId=a&UserId=b") << 200 << "UserId" << "a";
        // A post without a content type is still read as a form; only a different type, as in the
        // JSON row, is refused with 415.
        QTest::newRow("no content type") << true << QByteArray() << QByteArray("Width=1") << 200 << "Width" << "1";
        // Only Y is checked. The row does not settle what X holds after its broken escapes.
        QTest::newRow("broken escapes harm nothing else") << true << form << QByteArray("X=%ZZ%4&Y=ok") << 200 << "Y" << "ok";
        QTest::newRow("GET") << false << form << QByteArray("Width=1") << 405 << "" << "";
        QTest::newRow("JSON body") << true << QByteArray("application/json") << QByteArray("{}") << 415 << "" << "";
        // The body is MaxBytes plus the five bytes of "Data=", which puts it over the limit.
        QTest::newRow("too large") << true << form << QByteArray("Data=" + QByteArray(FormBody::MaxBytes, 'x')) << 413 << "" << "";
        // The same name is repeated, so the limit has to count pairs as they arrive. Counting
        // distinct names would find just one.
        QTest::newRow("too many fields") << true << form << QByteArray("a=1&").repeated(FormBody::MaxFields + 1) << 413 << "" << "";
    }
    void forms()
    {
        QFETCH(bool, post);
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, field);
        QFETCH(QString, value);
        const FormBody parsed = FormBody::parse(post, type, body);
        QCOMPARE(parsed.status, status);
        QCOMPARE(parsed.ok, status == 200);
        // The error text and the ok flag must agree: a refusal always has a text and an accepted
        // form has none.
        QCOMPARE(parsed.error.isEmpty(), parsed.ok);
        if (!field.isEmpty())
            QCOMPARE(parsed.fields.value(field), value);
    }

    // The collapsed form is the path without its first segment, so /t/v2/call gives /v2/call and
    // /tourney gives an empty string. By URL rules the word after a leading double slash is a
    // host, which leaves the same remainder of //t/v2/call. Both forms therefore matter when a
    // path is checked for clashes.
    void paths_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("collapsed");
        QTest::addColumn<bool>("usable");
        // With no address configured the path falls back to /api/method.
        QTest::newRow("not set") << "" << "/api/method" << "/method" << true;
        QTest::newRow("https address") << "https://tourney.example.com/api/method" << "/api/method" << "/method" << true;
        QTest::newRow("own path") << "http://127.0.0.1:1/t/v2/call" << "/t/v2/call" << "/v2/call" << true;
        QTest::newRow("one segment") << "http://h/tourney" << "/tourney" << "" << true;
        QTest::newRow("the start-up check's") << "http://h/api/authorize" << "/api/authorize" << "/authorize" << false;
        // A path can be refused for its collapsed form alone: /x/ping becomes /ping, which the
        // row's name gives to the hub.
        QTest::newRow("collapses onto the hub") << "http://h/x/ping" << "/x/ping" << "/ping" << false;
        QTest::newRow("the hub itself") << "http://h/signalr/negotiate" << "/signalr/negotiate" << "/negotiate" << false;
        QTest::newRow("the admin's") << "http://h/admin/push" << "/admin/push" << "/push" << false;
        QTest::newRow("a pattern") << "http://h/api/<arg>" << "/api/<arg>" << "/<arg>" << false;
        // The dot would match any character if the path were used as a regular expression, so it
        // is refused along with the angle brackets of the row above.
        QTest::newRow("a regex") << "http://h/api/meth.d" << "/api/meth.d" << "/meth.d" << false;
    }
    void paths()
    {
        QFETCH(QString, url);
        QFETCH(QString, path);
        QFETCH(QString, collapsed);
        QFETCH(bool, usable);
        const QString p = RestEndpoint::tournamentPath(url);
        QCOMPARE(p, path);
        QCOMPARE(RestEndpoint::collapsedPath(p), collapsed);
        // checkTournamentPath returns a complaint, and an empty one means that the path can be
        // used.
        QCOMPARE(RestEndpoint::checkTournamentPath(p).isEmpty(), usable);
    }

    // Checks the answer twice, first from untouched settings and then with maintenance on and
    // several values changed, to show that each setting reaches its place in the model.
    void startupAnswer()
    {
        StartupSettings s;
        MaintenanceUpdateModel m = startupCheckAnswer(s);
        QVERIFY(m.MaintenanceModel.isNull());
        // The field has to be written as an explicit null. Were it left out, value() would return
        // Undefined, which does not equal Null.
        QCOMPARE(ludo::json::toObject(m).value(QLatin1String("MaintenanceModel")), QJsonValue(QJsonValue::Null));
        QCOMPARE(m.ActiveAppVersion.UpdatedAndroidAppVersion, StartupSettings::announcedVersion());
        QVERIFY(m.IsKycOnDeposit);

        s.Maintenance = true;
        s.MaintenanceMsg = QStringLiteral("Back at six");
        s.IsForefull = false;
        s.IsFun = true;
        s.ScaleRatio = 0.5f;
        s.IsKycOnDeposit = false;
        m = startupCheckAnswer(s);
        // MaintenanceModel is held as a JSON value because it is either null or an object, so it
        // has to be converted back before its fields can be compared.
        const auto maintenance = ludo::json::fromObject<MaintenanceModel>(m.MaintenanceModel.toObject());
        QCOMPARE(maintenance.Msg, QStringLiteral("Back at six"));
        QVERIFY(!maintenance.IsForefull);
        QVERIFY(m.ActiveAppVersion.IsFun);
        QCOMPARE(m.ScaleRatio, 0.5f);
        QVERIFY(!m.IsKycOnDeposit);
    }

    void tournamentRequests_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("identity"); // 0 UserId and her Guid, 1 UserId and Ravi's Guid, 2 UserId only
        QTest::addColumn<bool>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("own game") << "currentgame" << 0 << true << "No running game";
        // The lookup ignores case, yet the answer must repeat the name as it was sent, which the
        // runner checks through answer->Method.
        QTest::newRow("method in capitals") << "CURRENTGAME" << 0 << true << "No running game";
        QTest::newRow("someone else's Guid") << "currentgame" << 1 << false << "Unknown user or Guid";
        QTest::newRow("no Guid") << "currentgame" << 2 << false << "Unknown user or Guid";
        // Unknown here because only the methods of LobbyRpcs are registered. The running server in
        // the HTTP test does answer this name.
        QTest::newRow("no such method") << "livetournamentlist" << 0 << false << "Unknown request \"livetournamentlist\"";
    }
    void tournamentRequests()
    {
        QFETCH(QString, method);
        QFETCH(int, identity);
        QFETCH(bool, status);
        QFETCH(QString, message);
        // The dispatcher gets a function that finds the Guid of a user id, plus the type and
        // refusal text for its answers. A request counts as the user's own only if its Guid
        // matches what this function returns.
        RpcDispatcher methods([this](const QString &id) { return f->profiles->guidOf(id); },
                              {RequestType::API, QStringLiteral("Unknown user or Guid")});
        LobbyRpcs lobby(settings.contact, *f->index);
        // Has to come before handle, or even currentgame would be an unknown request.
        lobby.registerApiWith(methods);
        TournamentApi api(methods, *f->profiles, ApiKey, ApiIv);

        QJsonObject data{{"UserId", asha.UserId}};
        // Identity 2 matches neither condition, so that request carries a UserId and no Guid.
        if (identity == 0)
            data.insert(QStringLiteral("Guid"), f->profiles->guidOf(asha.UserId));
        if (identity == 1)
            data.insert(QStringLiteral("Guid"), f->profiles->guidOf(ravi.UserId));
        const TournamentApi::Answer a = api.handle({{QStringLiteral("Data"), sealedRequest(method, data)}});
        // Refused requests come back with 200 as well. Once the post has been decrypted, the
        // refusal is told by Status inside the encrypted answer.
        QCOMPARE(a.status, 200);
        const auto answer = opened(a);
        QVERIFY(answer);
        QCOMPARE(answer->Type, RequestType::API);
        QCOMPARE(answer->Method, method);
        QCOMPARE(answer->Status, status);
        QCOMPARE(answer->Message, message);
    }

    // Whatever arrives, the answer is a clear refusal: in the clear when the key does not open
    // the post, inside the envelope when it opens but holds no request.
    void tournamentGarbage_data()
    {
        QTest::addColumn<bool>("hasField");
        QTest::addColumn<QString>("data");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("no Data field") << false << "" << 400 << "The post carries no Data field";
        QTest::newRow("empty Data") << true << "" << 400 << "The post carries no Data field";
        QTest::newRow("not Base64") << true << "%%% not base64 %%%" << 400 << "The Data field could not be decrypted";
        // This is valid Base64, so the refusal must come from the decryption step. Its 37 bytes
        // are also no multiple of the sixteen bytes of the IV.
        QTest::newRow("Base64 of noise") << true << QString::fromLatin1(QByteArray(37, '\x5a').toBase64()) << 400
                                         << "The Data field could not be decrypted";
        QTest::newRow("another key") << true << sealedRequest(QStringLiteral("currentgame"), {}, QStringLiteral("other-key-other-"))
                                     << 400 << "The Data field could not be decrypted";
        // One character over the limit and made of valid Base64 letters. The message names the
        // size and not the decryption, so the length has to be tested first.
        QTest::newRow("too large") << true << QString(TournamentApi::MaxCipherLength + 1, QLatin1Char('A')) << 400
                                   << "The Data field is too large";
        QTest::newRow("opens, not JSON") << true << *Encrypt::ToEncrypt(QStringLiteral("hello"), ApiKey, ApiIv) << 200
                                         << "The request is not a JSON object";
        // Valid JSON is not enough: the top level has to be an object, and a list gets the same
        // answer as plain text.
        QTest::newRow("opens, a JSON list") << true << *Encrypt::ToEncrypt(QStringLiteral("[1]"), ApiKey, ApiIv) << 200
                                            << "The request is not a JSON object";
        // An absent method reads as an empty name. The request has no UserId either, yet the
        // answer complains of the method, so the method is looked up before the user is checked.
        QTest::newRow("opens, no method") << true << *Encrypt::ToEncrypt(QStringLiteral("{\"Data\":{}}"), ApiKey, ApiIv) << 200
                                          << "Unknown request \"\"";
    }
    void tournamentGarbage()
    {
        QFETCH(bool, hasField);
        QFETCH(QString, data);
        QFETCH(int, status);
        QFETCH(QString, message);
        // No methods are registered and no Guid lookup is given, since no row is meant to get as
        // far as a handler.
        RpcDispatcher methods({}, {RequestType::API, QStringLiteral("Unknown user or Guid")});
        TournamentApi api(methods, *f->profiles, ApiKey, ApiIv);
        // The form always has one unrelated field, so the "no Data field" row tests a form with
        // content and not an empty one.
        QHash<QString, QString> form{{QStringLiteral("Other"), QStringLiteral("x")}};
        if (hasField)
            form.insert(QStringLiteral("Data"), data);
        const TournamentApi::Answer a = api.handle(form);
        QCOMPARE(a.status, status);
        const auto plain = ludo::json::parseObject(a.body);
        QVERIFY(plain);
        if (status == 200) {
            const auto answer = opened(a);
            QVERIFY(answer);
            QVERIFY(!answer->Status);
            QCOMPARE(answer->Message, message);
        } else {
            // The default of true makes an absent Status fail the test; with a default of false it
            // would pass as a refusal.
            QCOMPARE(plain->value(QLatin1String("Status")).toBool(true), false);
            QCOMPARE(plain->value(QLatin1String("Message")).toString(), message);
        }
    }

    // Two separate gates show in the status: 403 for a peer that is not this machine, even with
    // the right token, and 401 for a local peer whose token is absent or wrong.
    void adminAccess_data()
    {
        QTest::addColumn<QString>("peer");
        QTest::addColumn<QByteArray>("authorization");
        QTest::addColumn<int>("status");
        QTest::newRow("loopback with the token") << "127.0.0.1" << "Bearer " + AdminToken << 200;
        QTest::newRow("IPv6 loopback") << "::1" << "Bearer " + AdminToken << 200;
        // An IPv4 peer can show up in this form on a dual-stack socket, so it must count as the
        // loopback address it contains.
        QTest::newRow("mapped loopback") << "::ffff:127.0.0.1" << "Bearer " + AdminToken << 200;
        QTest::newRow("another machine with the token") << "192.168.1.20" << "Bearer " + AdminToken << 403;
        QTest::newRow("mapped other machine") << "::ffff:10.0.0.1" << "Bearer " + AdminToken << 403;
        QTest::newRow("no token") << "127.0.0.1" << QByteArray() << 401;
        // Only the last digit differs, 8 in place of 9. With the next two rows, a shortened and a
        // lengthened token, this rules out comparing just a part.
        QTest::newRow("wrong token") << "127.0.0.1" << QByteArray("Bearer admin-token-0123456788") << 401;
        QTest::newRow("the token's first part") << "127.0.0.1" << "Bearer " + AdminToken.left(10) << 401;
        QTest::newRow("the token and more") << "127.0.0.1" << "Bearer " + AdminToken + "x" << 401;
        QTest::newRow("without the scheme") << "127.0.0.1" << AdminToken << 401;
    }
    void adminAccess()
    {
        QFETCH(QString, peer);
        QFETCH(QByteArray, authorization);
        QFETCH(int, status);
        AccountRpcs accounts(*f->profiles, *f->wallet, settings.lobby, settings.wallet);
        RpcPush push(*f->hub, accounts);
        AdminEndpoint admin(push, *f->wallet, QString::fromUtf8(AdminToken), {});
        auto client = f->signedIn(asha);
        // Signing in may already have brought calls to the client, so only those after this mark
        // are counted.
        const qsizetype before = client.calls.size();
        const auto o = admin.handle(QHostAddress(peer), authorization,
                                    QJsonDocument(QJsonObject{{"UserId", asha.UserId}, {"Kind", "n_logout"}}).toJson());
        QCOMPARE(o.status, status);
        QCOMPARE(o.ok, status == 200);
        // The status alone would not show that a refused command did nothing, so the client must
        // also have received no push.
        QCOMPARE(f->responsesSince(client, before).size(), status == 200 ? 1 : 0);
    }

    // An empty token switches the endpoint off. The header "Bearer " carries an empty token too,
    // and a bare comparison would find the two equal, so the refusal has to come before it, with
    // 403 and not 401.
    void adminOffWithoutToken()
    {
        AccountRpcs accounts(*f->profiles, *f->wallet, settings.lobby, settings.wallet);
        RpcPush push(*f->hub, accounts);
        AdminEndpoint admin(push, *f->wallet, QString(), {});
        const auto o = admin.handle(QHostAddress::LocalHost, "Bearer ", QJsonDocument(QJsonObject{{"UserId", asha.UserId}, {"Kind", "n_logout"}}).toJson());
        QCOMPARE(o.status, 403);
    }

    // Here status and reached are separate: a well-formed command for a user who is offline gets
    // 200 but reaches nobody. The runner replaces $A with Asha, who is signed in, and $R with
    // Ravi, who is not.
    void adminPushes_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("reached");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QByteArray>("dataPart"); // part of the pushed Data's JSON
        QTest::newRow("logout") << QByteArray(R"({"UserId":"$A","Kind":"n_logout","Message":"Bye"})") << 200 << true << "n_logout"
                                << QByteArray("Bye");
        // Without a Banners list the command sends the one that was given to the AdminEndpoint
        // constructor, here the single "welcome" banner.
        QTest::newRow("default banners") << QByteArray(R"({"UserId":"$A","Kind":"banner_list"})") << 200 << true << "banner_list"
                                         << QByteArray("\"Id\":\"welcome\"");
        QTest::newRow("given banners") << QByteArray(R"({"UserId":"$A","Kind":"banner_list","Banners":[{"Id":"7","Img":"i","Url":"u"}]})")
                                       << 200 << true << "banner_list" << QByteArray("\"Id\":\"7\"");
        // A new user's balance is 0, as the next row shows, so a credit of 12.5 must be booked
        // before the push for the client to see 12.5.
        QTest::newRow("balance after a credit") << QByteArray(R"({"UserId":"$A","Kind":"getusercoinbalanceguid","Credit":12.5})")
                                                << 200 << true << "getusercoinbalanceguid" << QByteArray("\"Coins\":12.5");
        // The kind "balance" is pushed under the method name getusercoinbalanceguid, the same as
        // in the row above.
        QTest::newRow("balance") << QByteArray(R"({"UserId":"$A","Kind":"balance"})") << 200 << true << "getusercoinbalanceguid"
                                 << QByteArray("\"Coins\":0");
        QTest::newRow("user not connected") << QByteArray(R"({"UserId":"$R","Kind":"n_logout"})") << 200 << false << "" << QByteArray();
        QTest::newRow("unknown user's balance") << QByteArray(R"({"UserId":"nobody","Kind":"balance"})") << 404 << false << ""
                                                << QByteArray();
        QTest::newRow("unknown kind") << QByteArray(R"({"UserId":"$A","Kind":"reboot"})") << 400 << false << "" << QByteArray();
        QTest::newRow("no user") << QByteArray(R"({"Kind":"n_logout"})") << 400 << false << "" << QByteArray();
        QTest::newRow("not JSON") << QByteArray("UserId=x") << 400 << false << "" << QByteArray();
        // A paisa is 0.01, so 0.001 cannot be booked exactly and is refused, while the 12.5 above
        // is 1250 paise.
        QTest::newRow("finer than a paisa") << QByteArray(R"({"UserId":"$A","Kind":"balance","Credit":0.001})") << 400 << false << ""
                                            << QByteArray();
        QTest::newRow("credit as text") << QByteArray(R"({"UserId":"$A","Kind":"balance","Credit":"5"})") << 400 << false << ""
                                        << QByteArray();
        QTest::newRow("banners not a list") << QByteArray(R"({"UserId":"$A","Kind":"banner_list","Banners":{}})") << 400 << false
                                            << "" << QByteArray();
    }
    void adminPushes()
    {
        QFETCH(QByteArray, command);
        QFETCH(int, status);
        QFETCH(bool, reached);
        QFETCH(QString, method);
        QFETCH(QByteArray, dataPart);
        AccountRpcs accounts(*f->profiles, *f->wallet, settings.lobby, settings.wallet);
        RpcPush push(*f->hub, accounts);
        ludo::BannerDataModel welcome;
        welcome.Id = QStringLiteral("welcome");
        AdminEndpoint admin(push, *f->wallet, QString::fromUtf8(AdminToken), {welcome});
        auto client = f->signedIn(asha);
        const qsizetype before = client.calls.size();
        command.replace("$A", asha.UserId.toUtf8()).replace("$R", ravi.UserId.toUtf8());
        const auto o = admin.handle(QHostAddress::LocalHost, "Bearer " + AdminToken, command);
        QCOMPARE(o.status, status);
        // The ok flag follows reached and not the status, so it is false for the offline user
        // although the status is 200.
        QCOMPARE(o.ok, reached);
        QCOMPARE(o.reached, reached ? 1 : 0);
        const auto pushed = f->responsesSince(client, before);
        QCOMPARE(pushed.size(), reached ? 1 : 0);
        if (reached) {
            QCOMPARE(pushed[0].Type, RequestType::RPC);
            QCOMPARE(pushed[0].Method, method);
            QVERIFY(pushed[0].Status);
            // QJsonDocument takes only an object or a list at the top level, so Data is wrapped in
            // a list to print whatever kind it is. The compact form has no spaces, which the
            // expected parts such as "Id":"7" rely on.
            const QByteArray data = QJsonDocument(QJsonArray{pushed[0].Data}).toJson(QJsonDocument::Compact);
            QVERIFY2(data.contains(dataPart), data.constData());
        }
    }

    void pagesEscapeTheBrand()
    {
        const Pages pages(QStringLiteral("<b>Ludo & Co</b>"));
        for (const QString &name : Pages::names()) {
            const QByteArray html = pages.html(name);
            QVERIFY2(html.startsWith("<!DOCTYPE html>"), qPrintable(name));
            // Looks for the brand's own markup and not for any <b>, so a page remains free to use
            // bold text itself.
            QVERIFY(!html.contains("<b>Ludo"));
        }
        // The ampersand must be escaped once only. Replacing it after the angle brackets would
        // turn &lt; into &amp;lt;.
        QVERIFY(pages.html(QStringLiteral("terms")).contains("&lt;b&gt;Ludo &amp; Co&lt;/b&gt;"));
        // A name that is not a known page gives an empty result, and a path is treated like any
        // other unknown name.
        QVERIFY(pages.html(QStringLiteral("../etc/passwd")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestServerRest)
#include "tst_server_rest.moc"
