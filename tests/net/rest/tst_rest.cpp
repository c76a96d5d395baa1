/*
 * Exercises the client's HTTP calls through RpcController and APIController against a fake network
 * that records each request and lets the test supply its reply. A test makes a call, inspects the
 * recorded address, fields or headers, feeds in an answer or an error, and then checks callbacks,
 * toasts, loaders and stored preferences. Two formats are covered: tournament calls carry an
 * encrypted envelope in a Data field, while service calls post readable form fields and get a
 * plain JSON envelope back. The controllers share the session, clock and network of one rig, and
 * they read the user, contact record and token from PreferenceManager, so a test must store those
 * before the call that depends on them.
 */
#include "support/NetRig.h"

#include "net/rest/APIController.h"
#include "net/rpc/RpcController.h"
#include "records/ApiMethod.h"

#include <QSignalSpy>
#include <QTest>

using namespace ludo;
using namespace ludo::net;
using namespace ludo::net::test;

namespace {

// Adds the two controllers under test to the common rig, wired to its network, session and clock,
// so that one settle() drives them together.
struct RestRig : Rig
{
    std::unique_ptr<RpcController> rpc;
    std::unique_ptr<APIController> api;

    // The flag reaches only RpcController's options. The session keeps the settings of the base
    // rig, so a test of the session's own http rule has to build Rig with changed settings
    // instead.
    explicit RestRig(bool allowHttp = true)
    {
        RpcController::Options options;
        options.network = &network;
        options.predefinedBaseUrl = PredefinedUrl;
        options.allowHttp = allowHttp;
        options.server = session.get();
        options.scheduler = &clock;
        options.appPackage = QStringLiteral("test.ludo");
        // A fixed size in place of a real screen; startupCheck expects exactly these numbers as
        // Width 1080 and Height 2340.
        options.screenSize = []() { return QSize(1080, 2340); };
        rpc = std::make_unique<RpcController>(options);
        rpc->activate();
        api = std::make_unique<APIController>(session.get(), &clock);
        api->activate();
        settle();
        // The user behind every request of these tests. The values u-7 and guid-7 that the tests
        // look for are not passed in by them but come from this stored profile.
        PreferenceManager::SetUserProfile(sampleProfile());
    }
    // The controllers were given raw pointers to the rig's network, clock and session. They are
    // destroyed here, api first as it was built last, while the base part still exists.
    ~RestRig()
    {
        api.reset();
        rpc.reset();
    }

    // The envelope inside the encrypted form of a tournament call.
    static BaseDataModel tournamentRequest(const FakeNetwork::Call &call)
    {
        // A body that does not parse gives a default envelope, so the test fails on a readable
        // comparison instead of reading an empty optional.
        return json::read<BaseDataModel>(decrypt(call.field(QStringLiteral("Data")), ApiKey).toUtf8())
            .value_or(BaseDataModel{});
    }
    // Answers the latest request the way the tournament endpoint does.
    void answerTournament(const BaseDataModel &answer)
    {
        // The reverse of tournamentRequest: the envelope is written as JSON, encrypted with the
        // API key and wrapped as the Data member of an outer object. It goes to the latest
        // recorded call, so answer a request before making another, and be sure one was made,
        // since last() is dereferenced unchecked. The closing settle() lets the callbacks run
        // before the caller checks them.
        const QString cipher = encrypt(QString::fromUtf8(json::write(answer)), ApiKey);
        network.last()->reply->respond(QJsonDocument(QJsonObject{{QStringLiteral("Data"), cipher}}).toJson());
        settle();
    }
};

// Leaving out data gives a JSON null, which is how the tests build an answer whose Data holds
// nothing.
BaseDataModel apiAnswer(const QString &method, bool status, const QJsonValue &data = {},
                        const QString &message = {})
{
    BaseDataModel e = rpcAnswer(method, status, data, message);
    e.Type = RequestType::RPC; // the endpoint does not say; the client types it API
    return e;
}

// Body for the RpcController's HTTP calls. Unlike a tournament answer it is neither encrypted nor
// wrapped in an outer object. An empty data argument is written from a JSON null.
QByteArray envelopeBody(bool status, const QJsonValue &data, const QString &message = {})
{
    RpcResponseModel r;
    r.Status = status;
    r.Data = data;
    r.Message = message;
    return json::write(r);
}

using ServiceCall = std::function<void(RpcController &, int &answers, QStringList &failures)>;

} // namespace

// Lets a ServiceCall be a test data column, which QTest stores by meta type. The macro has to
// stand at global scope, hence its place after the unnamed namespace.
Q_DECLARE_METATYPE(ServiceCall)

class TestRest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest runs this before every data row, not just once per test function. Rows therefore do
    // not inherit run flags: startupCheck's first row leaves IsKycOnDeposit false, and its second
    // expects true.
    void init()
    {
        Log::setEnabled(true);
        Log::clearRecent();
        Constant::resetRunFlags();
    }
    void cleanup() { Log::setEnabled(false); }

    // The configured endpoint until the contact data has arrived, the tournament endpoint after.
    void tournamentCallsMoveToTheirEndpointWithTheContactData()
    {
        RestRig rig;
        rig.api->GetLiveTournamentList({});
        QVERIFY(rig.network.last());
        QCOMPARE(rig.network.last()->url.toString(), ConfiguredApiUrl);
        QVERIFY(rig.dataLoaderShown());

        // The contact data is asked for over the session and answered through rig.answer, not
        // through a network reply, so the rig has to be connected first.
        QVERIFY(rig.connect());
        rig.rpc->GetContactUsData();
        rig.settle();
        ContactModel contact;
        contact.BaseUrl = QStringLiteral("https://service.test/");
        QVERIFY(rig.answer(rpcAnswer(RPC::GET_CONTACT_US_DATA, true, json::toObject(contact))));
        QCOMPARE(PreferenceManager::GetContactUsData().BaseUrl, contact.BaseUrl);

        // The same controller is used as before the contact data came, which shows that the
        // endpoint is chosen anew for each call and not fixed at construction.
        rig.api->GetLiveTournamentList({});
        QCOMPARE(rig.network.last()->url.toString(), TournamentUrl);
    }

    void tournamentRequestsCarryTheUserAndTheLiveFlag_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("live");
        QTest::newRow("details, live") << ApiMethod::GET_TOURNAMENT_DETAILS << true;
        QTest::newRow("winnings, completed") << ApiMethod::GET_TOURNAMENT_WINNING_LIST << false;
        QTest::newRow("leaderboard, live") << ApiMethod::GET_TOURNAMENT_LEADERBOARD_LIST << true;
    }
    void tournamentRequestsCarryTheUserAndTheLiveFlag()
    {
        QFETCH(QString, method);
        QFETCH(bool, live);
        RestRig rig;
        const QString tid = QStringLiteral("t-42");
        // The method column both picks the call and is the name expected in the envelope. The last
        // branch takes whatever is left, so a row for a further method needs its own branch here.
        if (method == ApiMethod::GET_TOURNAMENT_DETAILS)
            rig.api->GetTournamentDetails(tid, live, {});
        else if (method == ApiMethod::GET_TOURNAMENT_WINNING_LIST)
            rig.api->GetTournamentWinningList(tid, live, {});
        else
            rig.api->GetTournamentLeaderboardList(tid, live, {});
        const BaseDataModel sent = RestRig::tournamentRequest(*rig.network.last());
        QCOMPARE(sent.Method, method);
        QCOMPARE(sent.Type, RequestType::RPC);
        const QJsonObject data = sent.Data.toObject();
        // The flag travels as the text True or False. Comparing whole JSON values makes a real
        // boolean fail, where a conversion to string might hide the difference.
        QCOMPARE(data.value(QStringLiteral("IsLive")),
                 QJsonValue(live ? QStringLiteral("True") : QStringLiteral("False")));
        QCOMPARE(data.value(QStringLiteral("Tid")).toString(), tid);
        QCOMPARE(data.value(QStringLiteral("UserId")).toString(), QStringLiteral("u-7"));
        QCOMPARE(data.value(QStringLiteral("Guid")).toString(), QStringLiteral("guid-7"));
    }

    // List answers hand over what Data holds, and nothing when it holds nothing.
    void tournamentListAnswers()
    {
        RestRig rig;
        // Two levels of optional keep two questions apart: the outer one says whether the callback
        // ran, the inner one whether it was handed a list.
        std::optional<std::optional<QList<TournamentLiveDataModel>>> heard;
        rig.api->GetLiveTournamentList([&heard](const auto &list) { heard = list; });
        TournamentLiveDataModel entry;
        entry.TId = QStringLiteral("t-1");
        entry.TotalEntries = 100;
        // Status is false here and the list is still delivered, while the second answer below has
        // Status true and delivers none. Data alone decides.
        rig.answerTournament(
            apiAnswer(ApiMethod::GET_LIVE_TOURNAMENT_LIST, false, QJsonArray{json::toObject(entry)}));
        QVERIFY(heard && *heard);
        QCOMPARE(**heard, QList<TournamentLiveDataModel>{entry});
        QVERIFY(!rig.dataLoaderShown());

        // Without the reset the first answer would still be in heard, and the check that the
        // callback ran a second time would prove nothing.
        heard.reset();
        rig.api->GetLiveTournamentList([&heard](const auto &list) { heard = list; });
        rig.answerTournament(apiAnswer(QStringLiteral("LiveTournamentList"), true));
        QVERIFY(heard);
        QVERIFY(!*heard);
    }

    // An answer with an empty Method is not handed to the waiting callback, even though a call is
    // outstanding: heard stays 0. Its message goes to the user in a dialog instead, which the
    // action button closes.
    void answerWithoutMethodShowsAlert()
    {
        RestRig rig;
        int heard = 0;
        rig.api->GetCompletedTournamentList([&heard](const auto &) { ++heard; });
        rig.answerTournament(apiAnswer(QString(), false, {}, QStringLiteral("Try again later")));
        const InfoDialogController &info = rig.dialogs.InfoDialog();
        QVERIFY(info.isVisible());
        QCOMPARE(info.title(), QStringLiteral("Alert"));
        QCOMPARE(info.message(), QStringLiteral("Try again later"));
        QCOMPARE(info.buttonText(), QStringLiteral("Ok"));
        QCOMPARE(heard, 0);
        rig.dialogs.InfoDialog().clickAction();
        QVERIFY(!info.isVisible());
    }

    // Joining is the one call that looks at Status: a failure runs the failure action and toasts,
    // whether the server refused or the answer never came.
    void joinTournament_data()
    {
        // The joined column is the expected number of successes, and 1 - joined the number of
        // failures. For "refused" that is 0 and 1, so each row also checks that exactly one of the
        // two actions runs, and runs once.
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<int>("joined");
        QTest::addColumn<QString>("toast");
        QTest::newRow("accepted") << "accepted" << 1 << "";
        QTest::newRow("refused") << "refused" << 0 << "Tournament is full";
        QTest::newRow("network error") << "network" << 0 << "HTTP request failed: ConnectionRefusedError";
        QTest::newRow("answer does not decrypt") << "garbled" << 0 << "the answer could not be decrypted";
    }
    void joinTournament()
    {
        QFETCH(QString, outcome);
        QFETCH(int, joined);
        QFETCH(QString, toast);
        RestRig rig;
        int successes = 0;
        int failures = 0;
        CurrentGameDataModel received;
        rig.api->JoinTournament(
            QStringLiteral("t-9"),
            [&](const CurrentGameDataModel &game) {
                ++successes;
                received = game;
            },
            [&failures]() { ++failures; });
        QCOMPARE(RestRig::tournamentRequest(*rig.network.last())
                     .Data.toObject()
                     .value(QStringLiteral("Tid"))
                     .toString(),
                 QStringLiteral("t-9"));

        CurrentGameDataModel game;
        game.RoomId = QStringLiteral("r-t");
        game.PluginUrl = QStringLiteral("https://tables.test");
        game.gameMode = GameMode::TOURNAMENT;
        // The first two outcomes are well-formed encrypted answers that differ in Status. The
        // other two bypass answerTournament, because they stand for a transport error and for a
        // Data field that cannot be decrypted.
        if (outcome == QLatin1String("accepted"))
            rig.answerTournament(apiAnswer(ApiMethod::JOIN_TOURNAMENT, true, json::toObject(game)));
        else if (outcome == QLatin1String("refused"))
            rig.answerTournament(
                apiAnswer(ApiMethod::JOIN_TOURNAMENT, false, {}, QStringLiteral("Tournament is full")));
        else if (outcome == QLatin1String("network"))
            rig.network.last()->reply->failWith(QNetworkReply::ConnectionRefusedError);
        else
            rig.network.last()->reply->respond(R"({"Data":"bm90IGEgY2lwaGVyIHRleHQ="})");
        // failWith and respond do not settle by themselves as answerTournament does, so the
        // pending work is run here before anything is counted.
        rig.settle();

        QCOMPARE(successes, joined);
        QCOMPARE(failures, 1 - joined);
        if (joined)
            QCOMPARE(received, game);
        QCOMPARE(rig.toasts, toast.isEmpty() ? QStringList() : QStringList{toast});
        QVERIFY(!rig.dataLoaderShown());
    }

    // The start-up check stores what it learns when Data is there, and answers the caller either way.
    void startupCheck_data()
    {
        QTest::addColumn<bool>("withData");
        QTest::newRow("with Data") << true;
        QTest::newRow("without Data") << false;
    }
    void startupCheck()
    {
        QFETCH(bool, withData);
        RestRig rig;
        // The spy has to exist before the call, as it records only signals emitted after its
        // creation.
        QSignalSpy scaleRatio(rig.rpc.get(), &RpcController::OnGetScaleRatio);
        int answers = 0;
        std::optional<MaintenanceUpdateModel> received;
        rig.rpc->CheckForMaintenanceAndUpdateApi(
            [&](const RpcResponseModel &, const std::optional<MaintenanceUpdateModel> &check) {
                ++answers;
                received = check;
            },
            {});
        const FakeNetwork::Call *call = rig.network.last();
        QCOMPARE(call->url.toString(), PredefinedUrl + QStringLiteral("api/authorize"));
        QCOMPARE(call->contentType, QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(call->field(QStringLiteral("Width")), QStringLiteral("1080"));
        QCOMPARE(call->field(QStringLiteral("Height")), QStringLiteral("2340"));
        QCOMPARE(call->field(QStringLiteral("AppVer")), ApplicationManager::versionText());
        QCOMPARE(call->field(QStringLiteral("AppPackage")), QStringLiteral("test.ludo"));

        MaintenanceUpdateModel check;
        // The values differ from what the row without Data expects (0.5 against 0.0, false against
        // true), so a check that was not stored would show.
        check.ScaleRatio = 0.5f;
        check.IsKycOnDeposit = false;
        check.MaintenanceModel = QJsonObject{{QStringLiteral("IsForefull"), true},
                                             {QStringLiteral("Msg"), QStringLiteral("Back at 6")}};
        check.ActiveAppVersion.IsFun = false;
        rig.network.last()->reply->respond(
            envelopeBody(true, withData ? QJsonValue(json::toObject(check)) : QJsonValue()));

        // The answer action has run by the time respond returns; no settle() is needed on this
        // path.
        QCOMPARE(answers, 1);
        QCOMPARE(bool(received), withData);
        QCOMPARE(scaleRatio.size(), withData ? 1 : 0);
        QCOMPARE(PreferenceManager::GetScaleRatio(), withData ? 0.5f : 0.0f);
        QCOMPARE(Constant::IsKycOnDeposit, !withData);
        if (withData) {
            QVERIFY(received->maintenance());
            QCOMPARE(received->maintenance()->Msg, QStringLiteral("Back at 6"));
        }
    }

    // Service calls go to the contact record's base address (written as the server sent it).
    void serviceCalls_data()
    {
        // Each row holds a closure that makes one call and reports through the two references, so
        // that serviceCalls can repeat it under different conditions. The url, field and value
        // columns describe the request it should post.
        QTest::addColumn<ServiceCall>("call");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");

        QTest::newRow("bet list") << ServiceCall([](RpcController &rpc, int &answers, QStringList &failures) {
            OnlineGameBetReqModel request;
            request.Lobby = QStringLiteral("ONLINE_CLASSIC_2");
            request.Players = 2;
            rpc.BetListApi(
                request, [&answers](const RpcResponseModel &, const auto &) { ++answers; },
                [&failures](const QString &e) { failures << e; });
        }) << "https://service.test/api/bet-list"
                                  << "Players"
                                  << "2";
        QTest::newRow("UPI address") << ServiceCall([](RpcController &rpc, int &answers,
                                                       QStringList &failures) {
            UpiRequest request;
            request.vpa = QStringLiteral("rani@bank");
            // The request sets only vpa, yet the row looks for guid: this checks that the
            // controller adds the user's details itself. The bank account row does the same with
            // phone.
            rpc.UpiVerificationApi([&answers](const RpcResponseModel &) { ++answers; },
                                   [&failures](const QString &e) { failures << e; }, request);
        }) << "https://service.test/api/upiverification"
                                     << "guid"
                                     << "guid-7";
        QTest::newRow("bank account")
            << ServiceCall([](RpcController &rpc, int &answers, QStringList &failures) {
                   BvRequest request;
                   request.accountNo = QStringLiteral("123456");
                   rpc.BankAccountVerificationApi([&answers](const RpcResponseModel &) { ++answers; },
                                                  [&failures](const QString &e) { failures << e; }, request);
               })
            << "https://service.test/api/bankverification"
            << "phone"
            << "9000000007";
        QTest::newRow("PAN") << ServiceCall([](RpcController &rpc, int &answers, QStringList &failures) {
            KycModel request;
            request.PanNo = QStringLiteral("ABCDE1234F");
            rpc.KycApi([&answers](const RpcResponseModel &) { ++answers; },
                       [&failures](const QString &e) { failures << e; }, request);
        }) << "https://service.test/api/panverification"
                             << "PanNo"
                             << "ABCDE1234F";
        QTest::newRow("KYC data") << ServiceCall([](RpcController &rpc, int &answers, QStringList &failures) {
            rpc.KycDataApi([&answers](const RpcResponseModel &) { ++answers; },
                           [&failures](const QString &e) { failures << e; });
        }) << "https://service.test/api/getkycdata"
                                  << "UserId"
                                  << "u-7";
    }
    void serviceCalls()
    {
        QFETCH(ServiceCall, call);
        QFETCH(QString, url);
        QFETCH(QString, field);
        QFETCH(QString, value);

        RestRig rig;
        int answers = 0;
        QStringList failures;
        // No contact record yet: there is nowhere to post to.
        call(*rig.rpc, answers, failures);
        // This failure arrives before call returns and without any reply being fed in. It stays in
        // the list, so the counts further down include it.
        QCOMPARE(failures, QStringList{QStringLiteral("no service address")});
        QVERIFY(!rig.loaderShown());

        ContactModel contact;
        contact.BaseUrl = QStringLiteral("https://service.test/");
        // Written straight to the preferences, which spares the test the session round trip that
        // normally brings the contact record.
        PreferenceManager::SetContactUsData(QString::fromUtf8(json::write(contact)));
        call(*rig.rpc, answers, failures);
        const FakeNetwork::Call *posted = rig.network.last();
        QCOMPARE(posted->url.toString(), url);
        QCOMPARE(posted->field(field), value);
        // Status is false and the answer action still runs. For these calls a refusal by the
        // server is an answer for the caller to read, not a failure.
        posted->reply->respond(envelopeBody(false, {}, QStringLiteral("checked")));
        QCOMPARE(answers, 1);

        // A body that is no envelope and an error both reach the failure action, so no caller is
        // left waiting (with its loader up).
        call(*rig.rpc, answers, failures);
        rig.network.last()->reply->respond("<html>gateway</html>");
        QCOMPARE(failures.last(), QStringLiteral("not an answer envelope"));
        call(*rig.rpc, answers, failures);
        // The body is valid JSON this time, so it is the HTTP status 502 that sends the call to
        // the failure action.
        rig.network.last()->reply->respond("{}", 502);
        QCOMPARE(answers, 1);
        // Four calls were made: no address, a proper answer, an HTML body and a 502. That leaves
        // one answer and three failures.
        QCOMPARE(failures.size(), 3);
        QVERIFY(failures.last().contains(QStringLiteral("ContentNotFoundError")));
        QVERIFY(!rig.loaderShown());
    }

    // The server's base address may not downgrade the user's data to plain http.
    void plainHttpServiceAddressIsRefusedUnlessAllowed()
    {
        RestRig rig(false);
        ContactModel contact;
        contact.BaseUrl = QStringLiteral("http://service.test/");
        PreferenceManager::SetContactUsData(QString::fromUtf8(json::write(contact)));
        QStringList failures;
        rig.rpc->KycDataApi({}, [&failures](const QString &e) { failures << e; });
        QCOMPARE(failures, QStringList{QStringLiteral("the service address must use https")});
        // No call to this path was recorded, so the refusal comes before the user's data is posted
        // and not after.
        QVERIFY(!rig.network.last(QStringLiteral("api/getkycdata")));
    }

    // A service call acts for the session's token, sent as a bearer header; without a session
    // there is none.
    void serviceCallsCarryTheSessionToken()
    {
        RestRig rig;
        ContactModel contact;
        contact.BaseUrl = QStringLiteral("https://service.test/");
        PreferenceManager::SetContactUsData(QString::fromUtf8(json::write(contact)));
        rig.rpc->KycDataApi({}, {});
        QVERIFY(rig.network.last()->authorization.isEmpty());
        // The token is stored after the controllers were built and after a first call. The next
        // call carries it, so it must be looked up per call.
        PreferenceManager::SetUserToken(QStringLiteral("session-token-1"));
        rig.rpc->KycDataApi({}, {});
        QCOMPARE(rig.network.last()->authorization, QByteArray("Bearer session-token-1"));
        // This call goes to the predefined address rather than the contact record's, and carries
        // the token all the same.
        rig.rpc->UpdateDeviceInfo();
        QCOMPARE(rig.network.last()->url.toString(), PredefinedUrl + QStringLiteral("api/update-device-info"));
        QCOMPARE(rig.network.last()->authorization, QByteArray("Bearer session-token-1"));
    }

    // The same rule for APIController, whose requests take a different path from the service
    // calls: no header before a token is stored, and a bearer header on the next call after.
    void tournamentCallsCarryTheSessionToken()
    {
        RestRig rig;
        rig.api->GetLiveTournamentList({});
        rig.settle();
        QVERIFY(rig.network.last()->authorization.isEmpty());
        PreferenceManager::SetUserToken(QStringLiteral("session-token-1"));
        rig.api->GetLiveTournamentList({});
        rig.settle();
        QCOMPARE(rig.network.last()->authorization, QByteArray("Bearer session-token-1"));
    }

    // The tournament calls carry the user's ids: a plain-http endpoint is refused unless allowed.
    void plainHttpTournamentEndpointIsRefusedUnlessAllowed()
    {
        // Built on the plain Rig, because the rule under test belongs to the session and is set by
        // its deployment settings. No controller is needed: RaiseAPI is called directly.
        config::DeploymentSettings settings = rigSettings();
        settings.IsAllowHttp = false;
        // The game server address is made https so that the API address is the one the refusal is
        // about.
        settings.serverAddress = QStringLiteral("https://game.test:5000");
        Rig rig(settings);
        BaseDataModel answer;
        QObject::connect(rig.session.get(), &SignalRConnection::EventResponse, rig.session.get(),
                         [&answer](const BaseDataModel &a) { answer = a; });
        // Counting before and after checks this one call alone, whatever was recorded while the
        // rig was set up.
        const qsizetype before = rig.network.calls.size();
        rig.session->RaiseAPI(QStringLiteral("livetournamentlist"), QJsonObject{}, {}, 0);
        rig.settle();
        QCOMPARE(rig.network.calls.size(), before);
        // The refusal comes back as an ordinary EventResponse that names the method, with Status
        // false and the reason in Message, so a listener hears of it as it would of a server's
        // answer.
        QCOMPARE(answer.Method, QStringLiteral("livetournamentlist"));
        QVERIFY(!answer.Status);
        QCOMPARE(answer.Message, QStringLiteral("the API address must use https"));
    }

    // The call takes a single callback, and that callback runs only when Data is there. The first
    // envelope has Status true but null Data and leaves answers empty; the second brings the count
    // to 1. The Status checked at the end is the one inside Data, not the envelope's.
    void locationAnswerNeedsData()
    {
        RestRig rig;
        ContactModel contact;
        contact.BaseUrl = QStringLiteral("https://service.test/");
        PreferenceManager::SetContactUsData(QString::fromUtf8(json::write(contact)));
        QList<UpdateLocationModel> answers;
        const auto ask = [&]() {
            rig.rpc->UpdateLocationApi(QStringLiteral("12.97"), QStringLiteral("77.59"),
                                       [&answers](const UpdateLocationModel &m) { answers << m; });
        };
        ask();
        QCOMPARE(rig.network.last()->field(QStringLiteral("Latitude")), QStringLiteral("12.97"));
        rig.network.last()->reply->respond(envelopeBody(true, {}));
        QVERIFY(answers.isEmpty());
        ask();
        rig.network.last()->reply->respond(
            envelopeBody(true, QJsonObject{{QStringLiteral("Status"), true},
                                           {QStringLiteral("Msg"), QStringLiteral("ok")}}));
        QCOMPARE(answers.size(), 1);
        QVERIFY(answers.first().Status);
    }

    void profilePictureUpload_data()
    {
        // The stored column says whether the new picture should take effect: signal sent, profile
        // changed and toast shown, or none of the three.
        QTest::addColumn<bool>("status");
        QTest::addColumn<bool>("stored");
        QTest::newRow("kept by the server") << true << true;
        QTest::newRow("refused") << false << false;
    }
    void profilePictureUpload()
    {
        QFETCH(bool, status);
        QFETCH(bool, stored);
        RestRig rig;
        ContactModel contact;
        contact.BaseUrl = QStringLiteral("https://service.test/");
        PreferenceManager::SetContactUsData(QString::fromUtf8(json::write(contact)));
        QSignalSpy updated(rig.rpc.get(), &RpcController::EventDelegateProfilePicUpdated);

        UploadMediaModel upload;
        upload.ProfilePic = QStringLiteral("/9j/4AAQSkZJRg==");
        rig.rpc->UploadMediaApi(upload);
        const FakeNetwork::Call *posted = rig.network.last();
        QCOMPARE(posted->url.toString(), QStringLiteral("https://service.test//api/UploadProfilePic"));
        QVERIFY(posted->contentType.startsWith("multipart/form-data; boundary="));
        // The checks include the blank line before each value and the line break after it, so they
        // cover the multipart layout as well as the content. The Guid part is not set in upload;
        // the controller adds it.
        QVERIFY(posted->body.contains("name=\"ProfilePic\"\r\n\r\n/9j/4AAQSkZJRg==\r\n"));
        QVERIFY(posted->body.contains("name=\"Guid\"\r\n\r\nguid-7\r\n"));

        // The answer holds a path and not the uploaded content, so the comparison with PPic shows
        // that the server's value is what gets stored. The refused row sends the same path with
        // Status false, so here Status decides and not the presence of Data.
        UploadMediaModel answer;
        answer.ProfilePic = QStringLiteral("pics/u-7.jpg");
        posted->reply->respond(envelopeBody(status, json::toObject(answer)));
        QCOMPARE(updated.size(), stored ? 1 : 0);
        QCOMPARE(PreferenceManager::GetUserProfile()->PPic, stored ? answer.ProfilePic : QString());
        QCOMPARE(rig.toasts, stored ? QStringList{QStringLiteral("Profile picture updated successfully!")}
                                    : QStringList());
    }
};

// The tests need an event loop but no windows, so a main without GUI support is enough. The moc
// output is included below because the Q_OBJECT class is defined in a source file and not in a
// header.
QTEST_GUILESS_MAIN(TestRest)
#include "tst_rest.moc"
