/*
 * Drives an RpcController against a rig whose server, network and clock the test controls, and
 * checks what is sent, who hears each answer and what is stored. A test starts an operation, lets
 * the rig settle, feeds an answer envelope back, and then reads counters, toasts, loaders, the log
 * and PreferenceManager. One table of requests serves three checks: that answers reach their
 * callers, that malformed data is dropped, and that the table names the same RPCs as the
 * controller. The log and the preferences are reached through static calls, so they are shared
 * state: a test sets the profile it needs before using it, and the log is cleared before each run.
 */
#include "support/NetRig.h"

#include "net/rpc/RpcController.h"
#include "net/session/DeviceIdentity.h"

#include <QSignalSpy>
#include <QTest>

using namespace ludo;
using namespace ludo::net;
using namespace ludo::net::test;

namespace {

// The Rig base is fully built before this constructor body runs, which is why its network, session
// and clock can be handed over as raw pointers. The constructor does not bring the connection up:
// a test that needs one calls connect() itself, and the queueing tests depend on being able to ask
// before that.
struct RpcRig : Rig
{
    std::unique_ptr<RpcController> rpc;

    RpcRig()
    {
        RpcController::Options options;
        options.network = &network;
        // Plain API calls are built on this base, as the login test shows when it expects the
        // device report at this address followed by its path.
        options.predefinedBaseUrl = PredefinedUrl;
        options.allowHttp = true;
        options.server = session.get();
        options.scheduler = &clock;
        // A fixed size handed over as a function, so the tests need no real screen and can run
        // without a GUI application.
        options.screenSize = []() { return QSize(1080, 2340); };
        rpc = std::make_unique<RpcController>(options);
        rpc->activate();
        settle();
    }
    // A derived destructor body runs before the base is torn down, so the controller goes while
    // the network, session and clock it points to still exist. Keep that order if members are
    // moved between the two types.
    ~RpcRig() { rpc.reset(); }

    // Reduces the sent envelopes to their method names in the order the rig lists them, so one
    // comparison checks the content, the number and the order of requests.
    QStringList sentMethods() const
    {
        QStringList names;
        for (const BaseDataModel &e : envelopes())
            names << e.Method;
        return names;
    }
};

// Asks for one RPC; the callback counts its calls.
using Request = std::function<void(RpcController &, int &calls)>;

// A row of the RPC table as the screens meet it: the request whose callback (or notification) its
// answer reaches, and whether an answer nobody asked for misses a caller.
struct RowCase
{
    const char *label;
    // Must arrange for the counter to rise by exactly one when the right party hears the answer.
    // The counter is held by reference in the callback, so it has to stay alive for as long as an
    // answer may still arrive.
    Request request;
    QString method;
    // The profile row has to fill this in: its record must say the user is active, because an
    // inactive profile ends the session instead of calling back.
    QJsonValue data = {}; // absent: the record's defaults
    // Compared directly with whether the controller logs a dropped answer, so a wrong value fails
    // in both directions. It is false for rows announced by a signal, and for the balance, which
    // has both a callback and a push.
    bool needsCaller = true;
};

// Builds the table anew on each call and returns it by value. The row lambdas copy the small
// helpers below, so the rows stay usable after this function has returned; only the counter comes
// in by reference when a request is run.
QList<RowCase> rowCases()
{
    // Converts to the callback of any operation, whatever it is handed.
    const auto counted = [](int &calls) { return [&calls](const auto &...) { ++calls; }; };
    // For the callback that must stay silent. It adds 100 rather than 1, so a wrong call cannot
    // pass for the right one: a login answered through the failure path gives 100, through both
    // paths 101, and only the success path alone gives 1.
    const auto never = [](int &calls) { return [&calls](const auto &...) { calls += 100; }; };
    // For operations that take no callback and announce their answer by signal. The lambda takes
    // no arguments, which Qt accepts for a signal with any parameters. Each run adds another
    // connection, so running the same request twice on one controller would count a single answer
    // twice.
    const auto counting = [](RpcController &rpc, int &calls, auto signal) {
        QObject::connect(&rpc, signal, &rpc, [&calls]() { ++calls; });
    };
    return {
        {"update check", [=](RpcController &rpc, int &c) { rpc.CheckForUpdate({}, counted(c)); },
         RPC::CHECK_FOR_UPDATE},
        {"state list", [=](RpcController &rpc, int &c) { rpc.GetStateList(counted(c)); },
         RPC::GET_STATE_LIST},
        {"mobile verification",
         [=](RpcController &rpc, int &c) {
             rpc.MobileVerification(REQUEST_TYPE::GET_OTP, {}, {}, counted(c));
         },
         RPC::MOBILE_VERIFICATION},
        {"PIN change", [=](RpcController &rpc, int &c) { rpc.ChangePassword({}, counted(c)); },
         RPC::CHANGE_PIN},
        {"referral", [=](RpcController &rpc, int &c) { rpc.ValidateReferral({}, counted(c)); },
         RPC::VALIDATE_REFERRAL},
        {"OTP", [=](RpcController &rpc, int &c) { rpc.GetOtp({}, counted(c)); }, RPC::GET_OTP},
        {"registration", [=](RpcController &rpc, int &c) { rpc.RegisterUser({}, counted(c)); },
         RPC::REGISTER_USER},
        {"login", [=](RpcController &rpc, int &c) { rpc.LoginUser({}, counted(c), never(c)); },
         RPC::LOGIN_USER},
        {"PIN recovery", [=](RpcController &rpc, int &c) { rpc.RetrievePin({}, counted(c)); },
         RPC::RETRIEVE_PIN},
        {"profile edit",
         [=](RpcController &rpc, int &c) {
             // Connecting inside the request rather than beforehand matters:
             // everyRowReachesItsCaller first sends an answer nobody asked for, which raises this
             // signal too. At that time nothing is connected, so the count ends at 1 and not at 2.
             counting(rpc, c, &RpcController::EventDelegateEditProfile);
             rpc.EditProfile({});
         },
         RPC::EDIT_PROFILE,
         {},
         false},
        {"profile", [=](RpcController &rpc, int &c) { rpc.GetUserData(QStringLiteral("u-7"), counted(c)); },
         RPC::GET_PROFILE, QJsonObject{{QStringLiteral("IsActive"), true}}},
        {"KYC data", [=](RpcController &rpc, int &c) { rpc.GetKycData(counted(c)); }, RPC::GET_KYC_DATA},
        {"private table info",
         [=](RpcController &rpc, int &c) { rpc.GetPrivateGameInfo(QStringLiteral("R1"), counted(c)); },
         RPC::GET_PRIVATE_GAME_INFO},
        {"game rules", [=](RpcController &rpc, int &c) { rpc.GetGameRules(counted(c)); }, RPC::GAME_RULES},
        {"notice", [=](RpcController &rpc, int &c) { rpc.GetNoticeData({}, counted(c)); }, RPC::NOTICE},
        {"online players",
         [=](RpcController &rpc, int &c) {
             counting(rpc, c, &RpcController::EventGetOnlinePlayers);
             rpc.GetOnlinePlayers();
         },
         RPC::GET_ONLINE_PLAYERS,
         {},
         false},
        {"bet list", [=](RpcController &rpc, int &c) { rpc.GetOnlineGameBetlist({}, counted(c)); },
         RPC::GET_ONLINE_BETLIST},
        {"private table", [=](RpcController &rpc, int &c) { rpc.CreatePvtTable({}, counted(c)); },
         RPC::CREATE_PVT_TABLE},
        {"joining", [=](RpcController &rpc, int &c) { rpc.JoinPvtTable({}, counted(c)); },
         RPC::JOIN_PVT_TABLE},
        {"headlines", [=](RpcController &rpc, int &c) { rpc.GetHeadlines(H_TYPE::LOBBY, counted(c)); },
         RPC::GET_HEADLINES},
        {"statistics",
         [=](RpcController &rpc, int &c) { rpc.GetGameWinDetails(GameWinType::PRIVATE, counted(c)); },
         RPC::GET_GAME_WIN_DETAILS},
        {"shop", [=](RpcController &rpc, int &c) { rpc.GetShopPlan({}, counted(c)); },
         RPC::GET_SHOP_PLAN_NEW},
        {"UPI payment", [=](RpcController &rpc, int &c) { rpc.GetUPITransactionID({}, counted(c)); },
         RPC::UPI_TRANS_INFO},
        {"welcome bonus",
         [=](RpcController &rpc, int &c) {
             // The bonus is announced through the same signal as a withdrawal, so a listener to
             // EventWithdrawAmount hears of both.
             counting(rpc, c, &RpcController::EventWithdrawAmount);
             rpc.ClaimWelcomeBonus();
         },
         RPC::CLAIM_WELCOME_BONUS,
         {},
         false},
        // Unasked, the balance is a push.
        {"balance",
         [=](RpcController &rpc, int &c) { rpc.GetUserCoinBalance(counted(c)); },
         RPC::GET_USER_COIN_BALANCE,
         {},
         false},
        {"withdrawal OTP", [=](RpcController &rpc, int &c) { rpc.GetWithdrawOtp(counted(c)); },
         RPC::GET_WITHDRAW_OTP},
        {"withdrawal",
         [=](RpcController &rpc, int &c) {
             // A withdrawal raises two signals, EventWithdrawAmount and this one. Only one is
             // counted here, as counting both would give 2; the order of the two has its own test
             // below.
             counting(rpc, c, &RpcController::EventWithdrawRequestResponse);
             rpc.WithdrawAmount({});
         },
         RPC::WITHDRAW_AMOUNT,
         {},
         false},
        {"gift claim",
         [=](RpcController &rpc, int &c) {
             // The gift claim is answered under WITHDRAWAL_REQUEST, while the money withdrawal
             // above uses WITHDRAW_AMOUNT. The names are close, but the rows belong to different
             // operations and raise different signals.
             counting(rpc, c, &RpcController::EventDelegateClaimGiftRes);
             rpc.WithdrawGift({});
         },
         RPC::WITHDRAWAL_REQUEST,
         {},
         false},
        {"withdrawal history", [=](RpcController &rpc, int &c) { rpc.GetWithdrawHistory(counted(c)); },
         RPC::WITHDRAW_HISTORY},
        {"withdrawal cancel", [=](RpcController &rpc, int &c) { rpc.CancelWithdraw({}, counted(c)); },
         RPC::CANCEL_WITHDRAW},
        {"leaderboard rules", [=](RpcController &rpc, int &c) { rpc.GetLeaderboardRules(counted(c)); },
         RPC::LEADERBOARD_RULES},
        {"win leaderboard", [=](RpcController &rpc, int &c) { rpc.GetLeaderboardWinList({}, counted(c)); },
         RPC::GET_WIN_LEADERBOARD_LIST},
        {"leaderboard", [=](RpcController &rpc, int &c) { rpc.GetLeaderboardList({}, counted(c), never(c)); },
         RPC::GET_LEADERBOARD_LIST},
        {"last month's leaderboard",
         [=](RpcController &rpc, int &c) { rpc.GetLeaderboardList({}, never(c), counted(c)); },
         RPC::GET_LEADERBOARD_LIST_PREVIOUS},
    };
}

// Rows whose answers go to the store or end the session; their own tests below cover them.
const QStringList StoredRows{RPC::GET_CONTACT_US_DATA, RPC::GIFT_LIST, RPC::BANNER_LIST, RPC::LOGOUT,
                             RPC::CURRENT_GAME};

} // namespace

// Lets a Request travel through the QVariant-like columns of QTest. The macro specialises a Qt
// template, so it must stand at global scope and before the first addColumn with this type. The
// alias is needed as well: written out, the comma in the function type would split the macro's
// argument.
Q_DECLARE_METATYPE(Request)

class TestRpc : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each test function and again before each data row. Clearing the log
    // here keeps logContains from finding a line written by an earlier row, which would matter
    // most for the checks that a text is absent.
    void init()
    {
        Log::setEnabled(true);
        Log::clearRecent();
        Constant::resetRunFlags();
    }
    void cleanup() { Log::setEnabled(false); }

    // While the server cannot be reached the requests wait; when it is back they go in order, even
    // though the reconnect schedule took over the connection's pending action meanwhile.
    void requestsWhileClosedGoOutInOrderWhenConnected()
    {
        RpcRig rig;
        PreferenceManager::SetUserProfile(sampleProfile());
        // The server goes down before anything is asked, so both requests have to take the waiting
        // path instead of being sent at once.
        rig.server.up = false;
        rig.rpc->GetOnlinePlayers();
        rig.rpc->GetUserData(QStringLiteral("u-9"), [](const UserProfileModel &) {});
        rig.settle();
        QCOMPARE(rig.session->ConnectionState(), signalr::ConnectionState::Closed);
        // Both requests are still held by the controller, and the next check shows that nothing
        // has gone out; a failed connection attempt must not use up the queue.
        QCOMPARE(rig.rpc->RpcRequestsList().size(), 2);
        QVERIFY(rig.envelopes().isEmpty());

        rig.server.up = true;
        // The controller's scheduler is the rig's clock, so the reconnect happens only when the
        // test moves time forward, and the test needs no real waiting.
        rig.clock.advance(1.0); // the first reconnect attempt
        QCOMPARE(rig.session->ConnectionState(), signalr::ConnectionState::Connected);
        const QList<BaseDataModel> sent = rig.envelopes();
        QCOMPARE(rig.sentMethods(), (QStringList{RPC::GET_ONLINE_PLAYERS, RPC::GET_PROFILE}));
        QCOMPARE(sent.at(0).Type, RequestType::RPC);
        // The user id is the argument of the call, u-9, and not that of the stored profile, u-7.
        // The Guid was never passed in by the test, so the controller adds it to the request
        // itself.
        QCOMPARE(sent.at(1).Data.toObject().value(QStringLiteral("UserId")).toString(),
                 QStringLiteral("u-9"));
        QCOMPARE(sent.at(1).Data.toObject().value(QStringLiteral("Guid")).toString(),
                 QStringLiteral("guid-7"));
        // Sent requests must leave the queue, or a later reconnect would find them there again.
        QVERIFY(rig.rpc->RpcRequestsList().isEmpty());
    }

    // The same RPC twice before the connection is up: sent once, with the first data, and its
    // answer reaches the second caller.
    void duplicateRequestSentOnceAnsweredToTheLatestCaller()
    {
        RpcRig rig;
        PreferenceManager::SetUserProfile(sampleProfile());
        QStringList answeredTo;
        rig.rpc->GetUserData(QStringLiteral("first"),
                             [&](const UserProfileModel &) { answeredTo << "first"; });
        rig.rpc->GetUserData(QStringLiteral("second"),
                             [&](const UserProfileModel &) { answeredTo << "second"; });
        // Checked before the rig settles: the duplicate is noticed when the request is queued, not
        // when it is sent.
        QVERIFY(logContains(QStringLiteral("ManageRPCRequest :::::Request already exists...getprofile")));
        rig.settle();
        const QList<BaseDataModel> sent = rig.envelopes();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().Data.toObject().value(QStringLiteral("UserId")).toString(),
                 QStringLiteral("first"));

        UserProfileModel profile = sampleProfile();
        QVERIFY(rig.answer(rpcAnswer(RPC::GET_PROFILE, true, json::toObject(profile))));
        // The list must hold one entry. The later callback replaces the earlier one, so the first
        // caller hears nothing, not even in addition to the second.
        QCOMPARE(answeredTo, QStringList{QStringLiteral("second")});
    }

    // The common rule and the rows that depart from it: which answers toast and which call back.
    void answerRows_data()
    {
        // The toast column holds the one expected text, with an empty string meaning no toast at
        // all. The calls column relies on each request adding 1 for a callback with the right
        // contents and 100 for one with wrong contents, so 0, 1 and 100 tell silence, success and
        // a bad record apart.
        QTest::addColumn<Request>("request");
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("status");
        QTest::addColumn<QJsonValue>("data");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<int>("calls");

        const Request otp = [](RpcController &rpc, int &calls) {
            rpc.GetOtp(OtpReqModel{}, [&calls](const OtpResModel &r) {
                calls += r.MobileNo == QLatin1String("90") ? 1 : 100;
            });
        };
        const QJsonObject otpData{{QStringLiteral("Otp"), QStringLiteral("1234")},
                                  {QStringLiteral("MobileNo"), QStringLiteral("90")}};
        // Every row's answer carries the message "refused", accepted ones too. The empty toast
        // column here therefore shows that the message of an accepted answer is normally not
        // displayed.
        QTest::newRow("accepted answer calls back")
            << otp << "getotp" << true << QJsonValue(otpData) << "" << 1;
        // The method is deliberately in capitals. An unknown method produces no toast, as the last
        // row shows, so the toast expected here proves that the row was found regardless of case.
        QTest::newRow("refused answer toasts only")
            << otp << "GETOTP" << false << QJsonValue() << "refused" << 0;

        const Request verify = [](RpcController &rpc, int &calls) {
            rpc.MobileVerification(REQUEST_TYPE::GET_OTP, {}, {}, [&calls](bool ok, const QString &message) {
                calls += !ok && message == QLatin1String("refused") ? 1 : 100;
            });
        };
        // This operation departs from the common rule: the refusal goes to the caller as a status
        // and a message, and there is no toast, since the screen would otherwise report it twice.
        QTest::newRow("mobileverification passes status on")
            << verify << "mobileverification" << false << QJsonValue() << "" << 1;
        const Request referral = [](RpcController &rpc, int &calls) {
            rpc.ValidateReferral(QStringLiteral("R1"),
                                 [&calls](bool ok, const QString &) { calls += ok ? 100 : 1; });
        };
        QTest::newRow("validatereferral passes status on")
            << referral << "validatereferral" << false << QJsonValue() << "" << 1;

        const Request upi = [](RpcController &rpc, int &calls) {
            rpc.GetUPITransactionID(
                {}, [&calls](const UPITransInfo &info) { calls += info.Url.isEmpty() ? 1 : 100; });
        };
        // On refusal the caller still gets a call, with a record whose Url is empty, and the user
        // sees the message as well. A caller must therefore test the Url before using it.
        QTest::newRow("upitransinfo refused: empty record, then toast")
            << upi << "upitransinfo" << false << QJsonValue() << "refused" << 1;

        const Request retrieve = [](RpcController &rpc, int &calls) {
            rpc.RetrievePin(RetrievePinReqModel{}, [&calls](const RetrievePinResModel &) { ++calls; });
        };
        // The answer is accepted; "refused" is just the fixed message text that answerRows sends.
        // This row shows it even on success, and the caller is called too.
        QTest::newRow("retrievepin toasts on success too")
            << retrieve << "retrievepin" << true << QJsonValue(QJsonObject{}) << "refused" << 1;

        const Request wins = [](RpcController &rpc, int &calls) {
            rpc.GetGameWinDetails(GameWinType::PRIVATE, [&calls](const QList<GameDetails> &list) {
                calls += list.isEmpty() ? 1 : 100;
            });
        };
        // An accepted answer with no Data counts as an empty list and not as unreadable data, so
        // the caller is still called, once.
        QTest::newRow("getgamewindetails without Data: empty list")
            << wins << "getgamewindetails" << true << QJsonValue() << "" << 1;

        // The counter is unnamed because this operation takes no callback, so the expected count
        // stays 0 and only the missing toast is of interest.
        const Request contactRequest = [](RpcController &rpc, int &) { rpc.GetContactUsData(); };
        QTest::newRow("getcontactusdata refused: no toast")
            << contactRequest << "getcontactusdata" << false << QJsonValue() << "" << 0;

        const Request unknown = [](RpcController &, int &) {};
        // The request does nothing, so the row tests the answer alone: even a refused status with
        // a message must not toast when the method is not one the controller knows.
        QTest::newRow("unknown method ignored")
            << unknown << "updateuserpeer" << false << QJsonValue() << "" << 0;
    }
    void answerRows()
    {
        QFETCH(Request, request);
        QFETCH(QString, method);
        QFETCH(bool, status);
        QFETCH(QJsonValue, data);
        QFETCH(QString, toast);
        QFETCH(int, calls);

        RpcRig rig;
        QVERIFY(rig.connect());
        rig.dialogs.HideLoader(); // the connection's own "Connecting"
        int called = 0;
        // The request is made and settled before the answer is fed in, so that the answer meets a
        // waiting callback. Sent the other way round, it would be dropped as one that nobody asked
        // for.
        request(*rig.rpc, called);
        rig.settle();
        QVERIFY(rig.answer(rpcAnswer(method, status, data, QStringLiteral("refused"))));
        QCOMPARE(called, calls);
        // The whole list is compared, so a toast shown twice fails just as a missing one does.
        QCOMPARE(rig.toasts, toast.isEmpty() ? QStringList() : QStringList{toast});
        // Accepted, refused and ignored answers all pass through here, so no outcome may leave
        // either loader on the screen.
        QVERIFY(!rig.loaderShown());
        QVERIFY(!rig.dataLoaderShown());
    }

    void answersWithoutMethodOrCallerAreOnlyLogged()
    {
        RpcRig rig;
        QVERIFY(rig.connect());
        QVERIFY(rig.answer(rpcAnswer(QString(), true)));
        QVERIFY(logContains(QStringLiteral("Something went wrong please check RPC response data")));
        // Nobody asked for the state list: the missing action is reported, the next answer still works.
        QVERIFY(rig.answer(rpcAnswer(RPC::GET_STATE_LIST, true, QJsonArray{})));
        QVERIFY(logContains(QStringLiteral("Please check the error::RpcController::no action waits for")));
        int notices = 0;
        // The comparison yields 0 or 1, so the counter rises only if the record arrived with its
        // text intact. Reaching 1 shows that the two bad answers before it left the controller
        // working.
        rig.rpc->GetNoticeData({},
                               [&notices](const NoticeModel &n) { notices += n.Msg == QLatin1String("hi"); });
        QVERIFY(rig.answer(
            rpcAnswer(RPC::NOTICE, true, QJsonObject{{QStringLiteral("Msg"), QStringLiteral("hi")}})));
        QCOMPARE(notices, 1);
        QVERIFY(rig.toasts.isEmpty());
    }

    // Every row reaches the caller that asked, with the record type its operation takes; an answer
    // nobody asked for is logged and dropped, and the row answers the next caller as before.
    void everyRowReachesItsCaller_data()
    {
        QTest::addColumn<Request>("request");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QJsonValue>("data");
        QTest::addColumn<bool>("needsCaller");
        for (const RowCase &row : rowCases())
            QTest::newRow(row.label) << row.request << row.method << row.data << row.needsCaller;
    }
    void everyRowReachesItsCaller()
    {
        QFETCH(Request, request);
        QFETCH(QString, method);
        QFETCH(QJsonValue, data);
        QFETCH(bool, needsCaller);

        RpcRig rig;
        QVERIFY(rig.connect());
        rig.dialogs.HideLoader(); // the connection's own "Connecting"
        PreferenceManager::SetUserProfile(sampleProfile());
        const QString dropped = QStringLiteral("no action waits for ") + method;
        // Used twice, once with nobody waiting and once after the request. The push goes out for
        // each row and not just for the login, so that the rows can share one path.
        const auto answer = [&rig, &method, &data]() {
            QVERIFY(rig.answer(rpcAnswer(method, true, data)));
            // A sign-in's caller hears of it once the game server has connected the user.
            QVERIFY(rig.push(QStringLiteral("OnConnectUser"), LobbyInfo{}));
        };

        answer();
        QCOMPARE(logContains(dropped), needsCaller);

        // The unasked answer has just logged the dropped line for rows that need a caller. Without
        // clearing it, the check at the end that this line is absent would fail on the old entry.
        Log::clearRecent();
        int called = 0;
        request(*rig.rpc, called);
        rig.settle();
        answer();
        QCOMPARE(called, 1);
        QVERIFY(!logContains(dropped));
        QVERIFY(!rig.loaderShown());
        QVERIFY(!rig.dataLoaderShown());
    }

    // Keeps the table and the controller in step: an RPC answered by the controller but absent
    // here fails, and so does one listed twice. The expected list is compared as it comes, so
    // answeredRpcs has to return its names sorted.
    void everyAnsweredRpcHasACase()
    {
        QStringList covered = StoredRows;
        for (const RowCase &row : rowCases())
            covered << row.method;
        covered.sort();
        QCOMPARE(covered, RpcController::answeredRpcs());
    }

    // Data of another shape than the row's record is dropped before it reaches the caller.
    void unreadableDataIsDropped_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QJsonValue>("data");
        QTest::newRow("a list for a record") << QString(RPC::CREATE_PVT_TABLE) << QJsonValue(QJsonArray{1});
        QTest::newRow("a record for a list") << QString(RPC::GET_STATE_LIST) << QJsonValue(QJsonObject{});
        QTest::newRow("a number for a record") << QString(RPC::GET_PROFILE) << QJsonValue(7);
    }
    void unreadableDataIsDropped()
    {
        QFETCH(QString, method);
        QFETCH(QJsonValue, data);
        RpcRig rig;
        QVERIFY(rig.connect());
        PreferenceManager::SetUserProfile(sampleProfile());
        // Kept in a local because the iterator found below points into it, and the row is used
        // until the end of the test for both its request and its valid data.
        const QList<RowCase> rows = rowCases();
        const auto row = std::find_if(rows.cbegin(), rows.cend(),
                                      [&method](const RowCase &r) { return r.method == method; });
        QVERIFY(row != rows.cend());
        int called = 0;
        row->request(*rig.rpc, called);
        rig.settle();
        QVERIFY(rig.answer(rpcAnswer(method, true, data)));
        QCOMPARE(called, 0);
        QVERIFY(logContains(method + QStringLiteral(": Data is not the expected")));
        // Matters for the profile row, whose answer normally replaces the stored profile: Data of
        // 7 must leave the old one, u-7, in place.
        QCOMPARE(PreferenceManager::GetUserProfile()->UserId, QStringLiteral("u-7"));

        // No second request is made. The dropped answer must not use up the waiting callback, so a
        // readable answer that follows still reaches the same caller.
        QVERIFY(rig.answer(rpcAnswer(method, true, row->data)));
        QCOMPARE(called, 1);
    }

    // Sign-in: the profile is stored and the device reported; the caller hears of it only once the
    // game server has connected the user, and then the running game is asked for.
    void loginWaitsForTheGameServer()
    {
        RpcRig rig;
        QVERIFY(rig.connect());
        int signedIn = 0;
        int failed = 0;
        LoginReqModel credentials;
        credentials.MobNo = QStringLiteral("9000000007");
        credentials.Pin = QStringLiteral("5555");
        rig.rpc->LoginUser(
            credentials,
            [&signedIn](const UserProfileModel &p) { signedIn += p.UserId == QLatin1String("u-7"); },
            [&failed]() { ++failed; });
        rig.settle();
        // The PIN goes out with the request but must not show up in the log, neither here nor in
        // the PIN change test.
        QVERIFY(!logContains(QStringLiteral("5555")));
        QCOMPARE(rig.envelopes().last().Data.toObject().value(QStringLiteral("DeviceId")).toString(),
                 DeviceIdentity::GetDeviceId());

        UserProfileModel profile = sampleProfile();
        // The server's record says Guest on purpose: the controller overrides the type, so the
        // stored profile must say Registered after a login.
        profile.userType = UserProfileModel::UserType::Guest;
        QVERIFY(rig.answer(rpcAnswer(RPC::LOGIN_USER, true, json::toObject(profile))));
        QCOMPARE(PreferenceManager::GetUserProfile()->userType, UserProfileModel::UserType::Registered);
        QVERIFY(rig.network.last(QStringLiteral("api/update-device-info")));
        QCOMPARE(rig.network.last()->url.toString(),
                 PredefinedUrl + QStringLiteral("api/update-device-info"));
        QCOMPARE(rig.network.last()->field(QStringLiteral("UserId")), QStringLiteral("u-7"));
        QCOMPARE(rig.sent(QStringLiteral("ConnectUser")).size(), 1);
        // At this point the profile is stored and ConnectUser has gone out, yet the caller has
        // heard nothing. Calling back on the answer itself would let the screens move on before
        // the game server knows the user.
        QCOMPARE(signedIn, 0);

        QVERIFY(rig.push(QStringLiteral("OnConnectUser"), LobbyInfo{}));
        QCOMPARE(signedIn, 1);
        QVERIFY(logContains(QStringLiteral("User Successfully connected!")));
        QCOMPARE(rig.envelopes().last().Method, RPC::CURRENT_GAME);
        QCOMPARE(rig.envelopes().last().Data.toObject().value(QStringLiteral("UserId")).toString(),
                 QStringLiteral("u-7"));

        // There is no second LoginUser here: the failure callback given above is still held after
        // the accepted answer, and a later refusal reaches it.
        QVERIFY(rig.answer(rpcAnswer(RPC::LOGIN_USER, false, {}, QStringLiteral("Wrong OTP"))));
        QCOMPARE(failed, 1);
        QCOMPARE(rig.toasts, QStringList{QStringLiteral("Wrong OTP")});
    }

    void refusedRegistrationStartsOver()
    {
        RpcRig rig;
        QVERIFY(rig.connect());
        rig.scenes.LoadScene(Constant::SCENE_LOGIN);
        PreferenceManager::SetUserProfile(sampleProfile());
        PreferenceManager::SetChatStatus(EnableStatus::ENABLE);
        QStringList steps;
        // Stands in for the platform's sign-out. The hook receives an action to call when it has
        // finished, and a replacement has to call it too; here that happens at once.
        rig.rpc->setGoogleSignOut([&steps](RpcController::Action done) {
            steps << QStringLiteral("google");
            done();
        });
        rig.rpc->RegisterUser(RegisterReqModel{},
                              [&steps](const UserProfileModel &) { steps << QStringLiteral("ok"); });
        // Read before any answer or settling, so the call itself must have put up this text,
        // replacing the one left over from connecting.
        QCOMPARE(rig.loaderText(), QStringLiteral("Registering User"));
        QVERIFY(rig.answer(rpcAnswer(RPC::REGISTER_USER, false, {}, QStringLiteral("Taken"))));
        // One entry means that the sign-out ran once and that the registration callback did not
        // run, as it would have added "ok".
        QCOMPARE(steps, QStringList{QStringLiteral("google")});
        QVERIFY(!PreferenceManager::GetUserProfile());
        QVERIFY(!PreferenceManager::GetChatStatus());
        QCOMPARE(rig.toasts, QStringList{QStringLiteral("Taken")});
        QVERIFY(!rig.loaderShown());
    }

    // A server-side logout and an inactive profile end the session, except on the login screen.
    void sessionEndsFromTheServer_data()
    {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("ends");
        QTest::newRow("n_logout in the lobby") << Constant::SCENE_LOBBY << RPC::LOGOUT << true;
        QTest::newRow("n_logout on the login screen") << Constant::SCENE_LOGIN << RPC::LOGOUT << false;
        // The same rule reached by another way: this is an ordinary accepted profile answer, and
        // only the inactive flag in its Data ends the session.
        QTest::newRow("inactive profile in the game") << Constant::SCENE_GAME << RPC::GET_PROFILE << true;
    }
    void sessionEndsFromTheServer()
    {
        QFETCH(QString, scene);
        QFETCH(QString, method);
        QFETCH(bool, ends);
        RpcRig rig;
        QVERIFY(rig.connect());
        rig.scenes.LoadScene(scene);
        PreferenceManager::SetUserProfile(sampleProfile());
        LoginReqModel credentials;
        credentials.MobNo = QStringLiteral("9000000007");
        PreferenceManager::SaveLoginCred(credentials);
        int called = 0;
        // Leaves a caller waiting in each row. In the profile row the answer is meant for it, yet
        // it must not be called, because the session ends instead.
        rig.rpc->GetUserData(QStringLiteral("u-7"), [&called](const UserProfileModel &) { ++called; });
        rig.settle();

        UserProfileModel inactive = sampleProfile();
        inactive.IsActive = false;
        QVERIFY(rig.answer(rpcAnswer(method, true, json::toObject(inactive), QStringLiteral("Signed out"))));
        rig.settle();
        QCOMPARE(called, 0);
        // The profile and the saved credentials go together. If the credentials stayed, the user
        // would be without a profile but still have a stored login.
        QCOMPARE(bool(PreferenceManager::GetUserProfile()), !ends);
        QCOMPARE(bool(PreferenceManager::GetLoginCred()), !ends);
        QCOMPARE(rig.scenes.activeScene(), ends ? Constant::SCENE_LOGIN : scene);
        QCOMPARE(rig.toasts, ends ? QStringList{QStringLiteral("Signed out")} : QStringList());
    }

    void activeProfileIsStoredAndAnnounced()
    {
        RpcRig rig;
        QVERIFY(rig.connect());
        QStringList order;
        QObject::connect(rig.rpc.get(), &RpcController::EventUserProfileUpdated,
                         [&order]() { order << "event"; });
        rig.rpc->GetUserData(QStringLiteral("u-7"), [&order](const UserProfileModel &p) {
            order << QStringLiteral("callback");
            QCOMPARE(p.userType, UserProfileModel::UserType::Registered);
        });
        UserProfileModel profile = sampleProfile();
        // As with the login, the type sent by the server is replaced by Registered, and the record
        // given to the callback must already carry the replaced value.
        profile.userType = UserProfileModel::UserType::Guest;
        profile.Coins = 99;
        QVERIFY(rig.answer(rpcAnswer(RPC::GET_PROFILE, true, json::toObject(profile))));
        // Listeners to the signal hear of the new profile before the caller does, and each of them
        // exactly once.
        QCOMPARE(order, (QStringList{QStringLiteral("event"), QStringLiteral("callback")}));
        QCOMPARE(PreferenceManager::GetUserProfile()->Coins, 99.0);
        QCOMPARE(PreferenceManager::GetUserProfile()->userType, UserProfileModel::UserType::Registered);
    }

    // The balance the server pushes by itself (after a purchase) is announced; the one asked for
    // goes to the caller. Both are stored.
    void coinBalanceAskedAndUnasked()
    {
        RpcRig rig;
        QVERIFY(rig.connect());
        PreferenceManager::SetUserProfile(sampleProfile());
        QSignalSpy pushed(rig.rpc.get(), &RpcController::EventUpdateCoinAfterPurchase);
        const auto balance = [](double coins) {
            UserCoinBalanceResModel b;
            b.Coins = coins;
            return rpcAnswer(RPC::GET_USER_COIN_BALANCE, true, json::toObject(b));
        };

        // Nobody has asked yet, so this counts as a push: the signal fires and the stored balance
        // becomes 40.
        QVERIFY(rig.answer(balance(40)));
        QCOMPARE(pushed.size(), 1);
        QCOMPARE(PreferenceManager::GetUserProfile()->Coins, 40.0);

        QList<double> answered;
        rig.rpc->GetUserCoinBalance([&answered](const UserCoinBalanceResModel &b) { answered << b.Coins; });
        QVERIFY(rig.answer(balance(55.5)));
        QCOMPARE(answered, QList<double>{55.5});
        // Still 1, because an answer that has a caller is not announced as well.
        QCOMPARE(pushed.size(), 1);
        QCOMPARE(PreferenceManager::GetUserProfile()->Coins, 55.5);

        // The callback served one answer and is gone, so the next balance is a push again: the spy
        // goes from 1 to 2, while the caller's list keeps its single entry.
        QVERIFY(rig.answer(balance(70)));
        QCOMPARE(pushed.size(), 2);
        QCOMPARE(answered.size(), 1);

        // A refused answer must leave the stored balance at 70 and not overwrite it with the zero
        // of an empty record.
        QVERIFY(rig.answer(rpcAnswer(RPC::GET_USER_COIN_BALANCE, false, {}, QStringLiteral("busy"))));
        QCOMPARE(PreferenceManager::GetUserProfile()->Coins, 70.0);
        QCOMPARE(rig.toasts, QStringList{QStringLiteral("busy")});
    }

    void withdrawalStoresTheBalanceBeforeItsTwoNotifications()
    {
        RpcRig rig;
        QVERIFY(rig.connect());
        PreferenceManager::SetUserProfile(sampleProfile());
        QStringList order;
        // The handler reads the store and not a signal argument, so the text "15" can only appear
        // if the new balance was stored before the signal was raised.
        QObject::connect(rig.rpc.get(), &RpcController::EventWithdrawAmount, [&order]() {
            order << QString::number(PreferenceManager::GetUserProfile()->Coins);
        });
        QObject::connect(rig.rpc.get(), &RpcController::EventWithdrawRequestResponse,
                         [&order](double coins) { order << QStringLiteral("response %1").arg(coins); });
        WithdrawAmountReqModel request;
        request.Amount = QStringLiteral("10");
        rig.rpc->WithdrawAmount(request);
        rig.settle();
        QCOMPARE(rig.envelopes().last().Data.toObject().value(QStringLiteral("Guid")).toString(),
                 QStringLiteral("guid-7"));
        // The data loader covers the time between the request and its answer; the last check of
        // the test sees it gone.
        QVERIFY(rig.dataLoaderShown());
        QVERIFY(
            rig.answer(rpcAnswer(RPC::WITHDRAW_AMOUNT, true, QJsonObject{{QStringLiteral("Coins"), 15}})));
        QCOMPARE(order, (QStringList{QStringLiteral("15"), QStringLiteral("response 15")}));
        QVERIFY(!rig.dataLoaderShown());
    }

    void pinChangeUpdatesProfileAndMobileCredentials()
    {
        RpcRig rig;
        QVERIFY(rig.connect());
        PreferenceManager::SetUserProfile(sampleProfile());
        LoginReqModel credentials;
        credentials.MobNo = QStringLiteral("9000000007");
        credentials.Pin = QStringLiteral("4321");
        PreferenceManager::SaveLoginCred(credentials);
        int answered = 0;
        ChangePinReqModel request;
        request.CurrentPin = QStringLiteral("4321");
        request.NewPin = QStringLiteral("8642");
        rig.rpc->ChangePassword(request, [&answered](const ChangePinResModel &) { ++answered; });
        rig.settle();
        QVERIFY(!logContains(QStringLiteral("8642")));

        ChangePinResModel result;
        result.Pin = QStringLiteral("8642");
        // Differs from the saved number in its last digit, so the test can tell whether the
        // credentials take the number from the answer or merely keep the old one.
        result.MobNo = QStringLiteral("9000000008");
        QVERIFY(rig.answer(rpcAnswer(RPC::CHANGE_PIN, true, json::toObject(result))));
        QCOMPARE(answered, 1);
        QCOMPARE(PreferenceManager::GetUserProfile()->Pin, QStringLiteral("8642"));
        QCOMPARE(PreferenceManager::GetLoginCred()->MobNo, QStringLiteral("9000000008"));
        QCOMPARE(PreferenceManager::GetLoginCred()->Pin, QStringLiteral("8642"));
        // Asked again after the answer, since the new PIN comes back in its Data and could be
        // logged on the way in as well.
        QVERIFY(!logContains(QStringLiteral("8642")));
    }

    void profileEditMergesAndRaisesBannersWhenItLocks_data()
    {
        QTest::addColumn<bool>("wasLocked");
        QTest::addColumn<bool>("locks");
        QTest::addColumn<int>("banners");
        // Only the change from open to locked raises the banners. A profile that was locked before
        // the edit, or that stays open after it, raises none.
        QTest::newRow("locks now") << false << true << 1;
        QTest::newRow("was locked already") << true << true << 0;
        QTest::newRow("stays open") << false << false << 0;
    }
    void profileEditMergesAndRaisesBannersWhenItLocks()
    {
        QFETCH(bool, wasLocked);
        QFETCH(bool, locks);
        QFETCH(int, banners);
        RpcRig rig;
        QVERIFY(rig.connect());
        UserProfileModel profile = sampleProfile();
        profile.IsProfileLock = wasLocked;
        PreferenceManager::SetUserProfile(profile);
        // The banners are stored as JSON text and come out of the signal as a parsed list. They
        // must be in the store before the edit, because the edit answer itself carries none.
        PreferenceManager::SetBannerData(
            QStringLiteral("[{\"Id\":\"b1\",\"Url\":\"b.test\",\"Img\":\"b1.png\"}]"));
        QSignalSpy bannerSpy(rig.rpc.get(), &RpcController::OnBannerResponse);
        QSignalSpy edited(rig.rpc.get(), &RpcController::EventDelegateEditProfile);
        EditProfileResModel result;
        result.UName = QStringLiteral("new-name");
        result.StateId = QStringLiteral("12");
        result.IsProfileLock = locks;
        QVERIFY(rig.answer(rpcAnswer(RPC::EDIT_PROFILE, true, json::toObject(result))));
        QCOMPARE(bannerSpy.size(), banners);
        // The spy is empty in the other two rows, and taking its first entry there would be
        // invalid. The two calls to first() pick the first emission and then its first argument.
        if (banners)
            QCOMPARE(bannerSpy.first().first().value<QList<BannerDataModel>>().size(), 1);
        QCOMPARE(edited.size(), 1);
        const UserProfileModel stored = *PreferenceManager::GetUserProfile();
        QCOMPARE(stored.UName, QStringLiteral("new-name"));
        QCOMPARE(stored.StateId, QStringLiteral("12"));
        // The edit answer sets no PIN, so the old one must survive: the answer is merged into the
        // stored profile and does not replace it.
        QCOMPARE(stored.Pin, profile.Pin);
        QCOMPARE(stored.IsProfileLock, locks);
    }

    void storedAnswers()
    {
        RpcRig rig;
        QVERIFY(rig.connect());
        PreferenceManager::SetUserProfile(sampleProfile());

        QList<GameRulesModel> rulesAnswered;
        rig.rpc->GetGameRules([&rulesAnswered](const QList<GameRulesModel> &r) { rulesAnswered = r; });
        const QJsonArray rules = json::parseArray(R"([{"GameMode":"CLASSIC","GameRules":"race"}])").value();
        QVERIFY(rig.answer(rpcAnswer(RPC::GAME_RULES, true, rules)));
        QCOMPARE(rulesAnswered.size(), 1);
        // The store and the caller must end up with the same list, so a screen may take the rules
        // from either.
        QCOMPARE(PreferenceManager::GetGameRules(), rulesAnswered);

        const QJsonArray gifts =
            json::parseArray(R"([{"Id":"g1","Name":"Cap","Pic":"cap.png","Cost":"50"}])").value();
        QVERIFY(rig.answer(rpcAnswer(RPC::GIFT_LIST, true, gifts)));
        QCOMPARE(PreferenceManager::GetGiftList()->size(), 1);

        // An accepted banner answer without Data is valid and leaves an empty list; the next
        // answer then fills it.
        QVERIFY(rig.answer(rpcAnswer(RPC::BANNER_LIST, true, QJsonValue())));
        QVERIFY(PreferenceManager::GetBannerData().isEmpty());
        const QJsonArray bannerList = json::parseArray(R"([{"Id":"b1","Url":"u","Img":"i"}])").value();
        QVERIFY(rig.answer(rpcAnswer(RPC::BANNER_LIST, true, bannerList)));
        QCOMPARE(PreferenceManager::GetBannerData().size(), 1);

        KycModel kyc;
        kyc.KycStatus = QStringLiteral("Approved");
        KycModel received;
        rig.rpc->GetKycData([&received](const KycModel &k) { received = k; });
        QVERIFY(rig.answer(rpcAnswer(RPC::GET_KYC_DATA, true, json::toObject(kyc))));
        QCOMPARE(received.KycStatus, QStringLiteral("Approved"));
        // The flag lives in the stored profile and not in the KYC record, so the answer has to
        // update both the caller and the profile.
        QVERIFY(PreferenceManager::GetUserProfile()->IsKYC);
        QVERIFY(rig.toasts.isEmpty());
    }

    // A game still running after sign-in is reopened: a short room name is a private table.
    void runningGameIsResumed_data()
    {
        QTest::addColumn<QString>("roomName");
        QTest::addColumn<QString>("roomId");
        QTest::addColumn<bool>("resumed");
        QTest::addColumn<GameType>("type");
        QTest::newRow("private code") << "482913"
                                      << "r-1" << true << GameType::PRIVATE;
        // Probes the limit on the length of the room name: ten characters still count as a private
        // table, while the 36 characters of the GUID below mean an online one.
        QTest::newRow("ten characters") << "0123456789"
                                        << "r-1" << true << GameType::PRIVATE;
        QTest::newRow("online GUID") << "7d9f6a8e-7a51-4c8e-9d35-2b1f0c9e4a11"
                                     << "r-1" << true << GameType::ONLINE;
        // Without a room id there is nothing to return to, whatever the name says. The type in
        // this row is only a filler, as the test returns before comparing it.
        QTest::newRow("no room") << "482913"
                                 << "" << false << GameType::ONLINE;
    }
    void runningGameIsResumed()
    {
        QFETCH(QString, roomName);
        QFETCH(QString, roomId);
        QFETCH(bool, resumed);
        QFETCH(GameType, type);
        RpcRig rig;
        QVERIFY(rig.connect());
        rig.scenes.LoadScene(Constant::SCENE_LOBBY);
        CurrentGameDataModel game;
        game.RoomName = roomName;
        game.RoomId = roomId;
        game.LobbyId = QStringLiteral("l-1");
        game.gameMode = GameMode::QUICK;
        game.MaxPlayer = 4;
        game.Bet = 20;
        game.PluginUrl = QStringLiteral("tables.test:5001");
        game.TId = QStringLiteral("T7");
        QVERIFY(rig.answer(rpcAnswer(RPC::CURRENT_GAME, true, json::toObject(game))));
        rig.settle();
        QCOMPARE(rig.scenes.activeScene(), resumed ? Constant::SCENE_GAME : Constant::SCENE_LOBBY);
        QCOMPARE(bool(PreferenceManager::GetTableInfo()), resumed);
        // No table was stored in this case, so reading one below would go through an empty value.
        if (!resumed)
            return;
        const TableInfoModel table = *PreferenceManager::GetTableInfo();
        QCOMPARE(table.gameType, type);
        QVERIFY(table.IsJoinRoom);
        QCOMPARE(table.gameMode, GameMode::QUICK);
        QCOMPARE(table.BetAmount, 20.0);
        QCOMPARE(table.RoomId, roomId);
        QCOMPARE(table.pinColor, PinColor::red);
        // The name has done its work once it has decided between private and online; the stored
        // table keeps the room id and leaves the name empty.
        QVERIFY(table.RoomName.isEmpty());
        QCOMPARE(table.PluginUrl, QStringLiteral("tables.test:5001"));
        QCOMPARE(table.TId, QStringLiteral("T7"));

        // Having no game to resume is an ordinary outcome after sign-in, so a refusal with an
        // empty message must stay silent.
        QVERIFY(rig.answer(rpcAnswer(RPC::CURRENT_GAME, false, {}, QString())));
        QVERIFY(rig.toasts.isEmpty());
    }
};

// Runs with a core application only, so no display is needed. The moc output is included
// afterwards because the class with Q_OBJECT is defined in a source file and not in a header, and
// its generated code needs to see that definition.
QTEST_GUILESS_MAIN(TestRpc)
#include "tst_rpc.moc"
