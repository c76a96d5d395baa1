/*
 * Checks the start-up flow from the splash screen to the login screen, the lobby or a blocking
 * dialog. A StartupRig holds the real StartupController on a manual clock: the start-up check goes
 * over HTTP to a fake network, while RPCs and pushes go through an in-memory game server, and the
 * test answers both. A typical case starts the flow, settles, answers the check, then answers the
 * sign-in and pushes the result of ConnectUser. Order matters, since each step is sent only after
 * the previous one was answered. Expected values cover the scene, the dialog left open and the
 * RPCs sent.
 */
#include "support/NetRig.h"

#include "net/rpc/RpcController.h"
#include "services/feedback/InfoDialogController.h"
#include "startup/StartupController.h"

#include <QTest>

using namespace ludo;
using namespace ludo::net;
using namespace ludo::net::test;

namespace {

// Given to the controller as its guest account and stored as the LoginId in the guest rows; the
// flow treats a stored login as a guest because the two are equal.
const QString GuestNumber = QStringLiteral("9000000000");

// The start-up screen with the server session on the manual clock: the start-up check is answered
// through the fake network, the RPCs through the in-memory game server.
struct StartupRig : Rig
{
    // Declared before startup, which holds a pointer to it.
    std::unique_ptr<RpcController> rpc;
    std::unique_ptr<StartupController> startup;
    // This list and the two counters record what the controller asked of the platform. The
    // callbacks capture this, so a rig has to stay where it was built.
    QStringList opened;
    int quits = 0;
    int permissionRequests = 0;

    explicit StartupRig(const QString &buildVersion)
    {
        RpcController::Options options;
        options.network = &network;
        options.predefinedBaseUrl = PredefinedUrl;
        options.allowHttp = true;
        options.server = session.get();
        options.scheduler = &clock;
        // The test runs without a GUI application, so there is no screen to ask and a size is
        // supplied.
        options.screenSize = []() { return QSize(1080, 1920); };
        rpc = std::make_unique<RpcController>(options);
        // Activated and settled before the controller exists, so that the flow begins on an RPC
        // layer that is ready.
        rpc->activate();
        settle();
        StartupController::Dependencies d;
        d.rpc = rpc.get();
        d.server = session.get();
        d.dialogs = &dialogs;
        d.application = &application;
        d.scenes = &scenes;
        d.scheduler = &clock;
        d.guestAccountNumber = GuestNumber;
        d.buildVersion = buildVersion;
        // Replaces the calls that would reach outside the process, such as opening the store page
        // or quitting, which would end the test run.
        d.requestPermission = [this] { ++permissionRequests; };
        d.openUrl = [this](const QString &url) { opened << url; };
        d.quit = [this] { ++quits; };
        startup = std::make_unique<StartupController>(d);
        // Every case begins on the splash scene, so an expected scene of splash means the flow
        // never left it.
        scenes.LoadScene(Constant::SCENE_SPLASH);
    }
    ~StartupRig()
    {
        // Released by hand so that the order is fixed: the controller before the RPC layer it
        // uses, and both before the Rig's session and clock. Doing it in the body also keeps
        // opened alive until the controller, whose callback appends to it, is gone.
        startup.reset();
        rpc.reset();
    }

    int checks() const
    {
        // Counts every check since the rig was built, answered or not; each comparison adds 0 or
        // 1. Only the path is compared, so the host and the query do not matter.
        int n = 0;
        for (const FakeNetwork::Call &c : network.calls)
            n += c.url.path().endsWith(QLatin1String("api/authorize"));
        return n;
    }
    // Answers the latest start-up check; an empty body fails it as a refused connection would.
    void answerCheck(const QByteArray &body)
    {
        // Takes the newest request, so after a retry the answer goes to the second check and not
        // to the one that already failed.
        FakeNetwork::Call *call = network.last(QStringLiteral("api/authorize"));
        QVERIFY(call && call->reply);
        if (body.isEmpty())
            call->reply->failWith(QNetworkReply::ConnectionRefusedError);
        else
            call->reply->respond(body);
        // Lets the controller react before the caller looks at scenes and dialogs.
        settle();
    }
    QStringList rpcs() const
    {
        // Method names in the order sent, over the rig's whole life. Comparing the full list
        // therefore also fails on an RPC that should not have gone out.
        QStringList names;
        for (const BaseDataModel &e : envelopes())
            names << e.Method;
        return names;
    }
    QString dialog() const
    {
        // Title and button in one string, such as "Tips/Retry", and an empty one while no dialog
        // shows. One comparison thus covers both which dialog is open and that none is.
        const InfoDialogController &info = dialogs.InfoDialog();
        return info.isVisible() ? info.title() + QLatin1Char('/') + info.buttonText() : QString();
    }
};

QByteArray checkAnswer(const QJsonValue &data)
{
    // The envelope reports success whatever the data is. Passing Null gives a check that succeeded
    // yet has nothing to work with, which the flow must treat like a failed one.
    const QJsonObject envelope{{QStringLiteral("Method"), QStringLiteral("authorize")},
                               {QStringLiteral("Status"), true},
                               {QStringLiteral("ActionCode"), 0},
                               {QStringLiteral("Message"), QStringLiteral("")},
                               {QStringLiteral("Data"), data}};
    return QJsonDocument(envelope).toJson(QJsonDocument::Compact);
}

// announced is the version the server calls current and isFun its free-play switch. maintenance is
// Null unless a case needs it, which means none is on.
QJsonObject checkData(const QString &announced, bool isFun, const QJsonValue &maintenance = QJsonValue::Null)
{
    return QJsonObject{
        {QStringLiteral("MaintenanceModel"), maintenance},
        {QStringLiteral("ActiveAppVersion"),
         QJsonObject{{QStringLiteral("UpdatedAndroidAppVersion"), announced},
                     {QStringLiteral("AndroidAppStoreLink"), QStringLiteral("https://store.test/ludo")},
                     {QStringLiteral("IsFun"), isFun}}},
        {QStringLiteral("ScaleRatio"), 0.7},
        {QStringLiteral("IsKycOnDeposit"), true},
        {QStringLiteral("BetNotice"), QStringLiteral("")}};
}

// blocking becomes IsForefull, the flag that decides whether the OK button leads on or only to
// another check.
QJsonObject maintenance(bool blocking)
{
    return QJsonObject{{QStringLiteral("IsForefull"), blocking},
                       {QStringLiteral("Msg"), QStringLiteral("Back soon")}};
}

// What the device remembers from an earlier run: nothing, a mobile number, the guest's LoginId, or
// just a user token without credentials.
enum class Stored { Nothing, Mobile, Guest, Token };
// How the server side plays along. Refused fails LOGIN_USER itself; UserRefused accepts it and
// then rejects ConnectUser; TokenAccepted expects no LOGIN_USER at all, only a ConnectUser with
// the stored token. NotAsked means the flow must end before any of these.
enum class SignIn { NotAsked, Accepted, Refused, UserRefused, TokenAccepted };

// The token is the same one the Token rows store, so outcomes() can expect a single value in the
// lobby however the user got there. The Pin differs from the one stored before the sign-in.
UserProfileModel signedInProfile()
{
    UserProfileModel p = sampleProfile();
    p.Pin = QStringLiteral("device-secret-1");
    p.UserToken = QStringLiteral("session-token-1");
    return p;
}

} // namespace

// Lets the enums travel through addColumn() and QFETCH. The macro specialises a Qt template and so
// has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Stored)
Q_DECLARE_METATYPE(SignIn)

class TestStartup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before every data row, not just every slot. Answers with IsFun false change this
    // process-wide flag, and the rows whose check fails rely on it still being true: that is why
    // they expect no footer.
    void init() { Constant::IsFun = true; }

    void versionsCompareAsDottedIntegers_data()
    {
        QTest::addColumn<QString>("announced");
        QTest::addColumn<QString>("own");
        QTest::addColumn<bool>("newer");
        // Compared part by part as numbers, 10 is more than 9; compared as text, "1.10" would sort
        // before "1.9" and the update would be missed.
        QTest::newRow("1.10 after 1.9") << "1.10"
                                        << "1.9" << true;
        QTest::newRow("1.9 before 1.10") << "1.9"
                                         << "1.10" << false;
        QTest::newRow("equal") << "1.5"
                               << "1.5" << false;
        // A missing part counts as 0, so 1.5 and 1.5.0 are the same release.
        QTest::newRow("1.5.0 equals 1.5") << "1.5.0"
                                          << "1.5" << false;
        // The first part decides: 2 against 1, whatever follows.
        QTest::newRow("2 after 1.99") << "2"
                                      << "1.99" << true;
        QTest::newRow("garbage announced") << "abc"
                                           << "1.5" << false;
        // The whole text is rejected, not read up to the letters; otherwise 1.6 would count as
        // newer than 1.5.
        QTest::newRow("trailing garbage") << "1.6beta"
                                          << "1.5" << false;
        QTest::newRow("empty") << ""
                               << "1.5" << false;
        // An unreadable version on either side means "not newer", so a bad value never forces an
        // update on anyone.
        QTest::newRow("garbage own") << "1.6"
                                     << "x" << false;
    }
    void versionsCompareAsDottedIntegers()
    {
        QFETCH(QString, announced);
        QFETCH(QString, own);
        QFETCH(bool, newer);
        QCOMPARE(StartupController::isNewer(announced, own), newer);
    }

    // Server settings and stored credentials → the screen, the dialog and what the server saw.
    void outcomes_data()
    {
        QTest::addColumn<QString>("build");
        QTest::addColumn<QByteArray>("check"); // empty: the check fails in transport
        QTest::addColumn<Stored>("stored");
        QTest::addColumn<SignIn>("signIn");
        QTest::addColumn<QString>("scene");    // where the person ends up
        QTest::addColumn<QString>("dialog");   // "title/button" of the dialog left open
        QTest::addColumn<QStringList>("rpcs"); // the RPCs the server received
        QTest::addColumn<bool>("footer");

        const QJsonObject cash = checkData(QStringLiteral("1.5"), false);
        const QJsonObject fun = checkData(QStringLiteral("1.5"), true);
        const QString splash = Constant::SCENE_SPLASH;
        const QString login = Constant::SCENE_LOGIN;
        const QString lobby = Constant::SCENE_LOBBY;
        // Contact data is requested once the check lets the flow pass, even with nobody to sign
        // in, so this is the shortest list for a start that gets through.
        const QStringList contact{RPC::GET_CONTACT_US_DATA};
        const QStringList signIn{RPC::GET_CONTACT_US_DATA, RPC::LOGIN_USER};

        // Without credentials the flow goes straight to the login screen and LOGIN_USER is not
        // sent.
        QTest::newRow("first start") << "1.5" << checkAnswer(cash) << Stored::Nothing << SignIn::NotAsked
                                     << login << QString() << contact << true;
        // CURRENT_GAME follows only after OnConnectUser, so its presence in the list marks a
        // complete sign-in.
        QTest::newRow("stored mobile session")
            << "1.5" << checkAnswer(cash) << Stored::Mobile << SignIn::Accepted << lobby << QString()
            << (signIn + QStringList{RPC::CURRENT_GAME}) << true;
        // A refused login sends the person to the login screen, while the next row, refused one
        // step later by the game server, stays on the splash screen and offers Retry.
        QTest::newRow("stored session refused") << "1.5" << checkAnswer(cash) << Stored::Mobile
                                                << SignIn::Refused << login << QString() << signIn << true;
        QTest::newRow("game server refuses the user")
            << "1.5" << checkAnswer(cash) << Stored::Mobile << SignIn::UserRefused << splash << "Tips/Retry"
            << signIn << true;
        // The guest login is dropped without asking the server, because free play is off; the
        // check at the end of outcomes() also wants the stored credentials gone.
        QTest::newRow("guest outside free play") << "1.5" << checkAnswer(cash) << Stored::Guest
                                                 << SignIn::NotAsked << login << QString() << contact << true;
        // The same stored guest as above, but with IsFun true in the answer: the login goes ahead
        // and the footer stays hidden.
        QTest::newRow("guest in free play")
            << "1.5" << checkAnswer(fun) << Stored::Guest << SignIn::Accepted << lobby << QString()
            << (signIn + QStringList{RPC::CURRENT_GAME}) << false;
        // No RPC may go out before a check has succeeded. The stored session is not lost either:
        // the person is offered Retry and is not sent to the login screen.
        QTest::newRow("check fails in transport")
            << "1.5" << QByteArray() << Stored::Mobile << SignIn::NotAsked << splash << "Tips/Retry"
            << QStringList() << false;
        QTest::newRow("check answers without Data")
            << "1.5" << checkAnswer(QJsonValue::Null) << Stored::Mobile << SignIn::NotAsked << splash
            << "Tips/Retry" << QStringList() << false;
        // The update dialog stops the flow before the contact request. The footer shows
        // nevertheless, since the answer's IsFun false has been taken over by then.
        QTest::newRow("1.10 announced to 1.9")
            << "1.9" << checkAnswer(checkData("1.10", false)) << Stored::Mobile << SignIn::NotAsked << splash
            << "Alert/Update" << QStringList() << true;
        // The reverse of the row above: a build ahead of the announced release goes on without an
        // update dialog.
        QTest::newRow("1.9 announced to 1.10")
            << "1.10" << checkAnswer(checkData("1.9", false)) << Stored::Nothing << SignIn::NotAsked << login
            << QString() << contact << true;
        QTest::newRow("equal versions") << "1.5" << checkAnswer(checkData("1.5", false)) << Stored::Nothing
                                        << SignIn::NotAsked << login << QString() << contact << true;
        // "soon" does not parse as a version, so isNewer() is false and the start goes on.
        QTest::newRow("garbage announced")
            << "1.5" << checkAnswer(checkData("soon", false)) << Stored::Nothing << SignIn::NotAsked << login
            << QString() << contact << true;
        // The stored token goes directly into ConnectUser, so LOGIN_USER is missing from the list
        // although the lobby is reached.
        QTest::newRow("development user: a token, no credentials")
            << "1.5" << checkAnswer(cash) << Stored::Token << SignIn::TokenAccepted << lobby << QString()
            << QStringList{RPC::GET_CONTACT_US_DATA, RPC::CURRENT_GAME} << true;
        // The versions are equal here, so the dialog comes from the maintenance notice alone.
        QTest::newRow("maintenance") << "1.5" << checkAnswer(checkData("1.5", false, maintenance(true)))
                                     << Stored::Mobile << SignIn::NotAsked << splash << "Maintenance/OK"
                                     << QStringList() << true;
    }
    void outcomes()
    {
        QFETCH(QString, build);
        QFETCH(QByteArray, check);
        QFETCH(Stored, stored);
        QFETCH(SignIn, signIn);
        QFETCH(QString, scene);
        QFETCH(QString, dialog);
        QFETCH(QStringList, rpcs);
        QFETCH(bool, footer);

        StartupRig rig(build);
        // A marker that belongs to the settings and not to the session; it is read back at the end
        // to see that clearing a session left it alone.
        PreferenceManager::SetChatStatus(EnableStatus::ENABLE);
        // Everything is stored before start(), because the flow reads it on its way through.
        if (stored == Stored::Token) {
            PreferenceManager::SetSignedInUser(QStringLiteral("u-7"), QStringLiteral("Player"),
                                               QStringLiteral("session-token-1"));
        } else if (stored != Stored::Nothing) {
            LoginReqModel credentials;
            // The field that is filled tells the two kinds of user apart: MobNo for a registered
            // number, LoginId for the guest.
            if (stored == Stored::Mobile)
                credentials.MobNo = QStringLiteral("9000000007");
            else
                credentials.LoginId = GuestNumber;
            credentials.Pin = QStringLiteral("device-secret-0");
            PreferenceManager::SaveLoginCred(credentials);
        }
        rig.startup->start();
        rig.settle();
        // The permission is asked for once per start, before the check has been answered.
        QCOMPARE(rig.permissionRequests, 1);
        QCOMPARE(rig.checks(), 1);
        rig.answerCheck(check);
        if (signIn == SignIn::TokenAccepted) {
            // Waits for the request, then reads the token the controller sent, which has to be the
            // stored one unchanged.
            QTRY_COMPARE(rig.sent(QStringLiteral("ConnectUser")).size(), 1);
            QCOMPARE(
                rig.sent(QStringLiteral("ConnectUser")).first().value(QStringLiteral("UserToken")).toString(),
                QStringLiteral("session-token-1"));
            QVERIFY(rig.push(QStringLiteral("OnConnectUser"), LobbyInfo{}));
        } else if (signIn != SignIn::NotAsked) {
            // Index 1 because the contact request comes first. value() returns an empty string
            // while the list is still shorter, so it can be polled.
            QTRY_COMPARE(rig.rpcs().value(1), RPC::LOGIN_USER);
            QCOMPARE(rig.loaderText(), Constant::MESSAGE_LOADING_SCENE);
            if (signIn == SignIn::Refused) {
                QVERIFY(rig.answer(rpcAnswer(RPC::LOGIN_USER, false, {},
                                             QStringLiteral("Session expired. Please login again."))));
            } else {
                QVERIFY(rig.answer(rpcAnswer(RPC::LOGIN_USER, true, json::toObject(signedInProfile()))));
                // ConnectUser goes out only after LOGIN_USER was accepted, and exactly once; the
                // push below answers it.
                QCOMPARE(rig.sent(QStringLiteral("ConnectUser")).size(), 1);
                QVERIFY(rig.push(signIn == SignIn::Accepted ? QStringLiteral("OnConnectUser")
                                                            : QStringLiteral("OnConnectUserFailed"),
                                 LobbyInfo{}));
            }
        }
        rig.settle();

        QCOMPARE(rig.scenes.activeScene(), scene);
        QCOMPARE(rig.dialog(), dialog);
        QCOMPARE(rig.rpcs(), rpcs);
        QCOMPARE(rig.startup->footerVisible(), footer);
        // Holds for each row: no end state, dialog or scene, may leave the loading overlay behind.
        QVERIFY(!rig.loaderShown());
        // A refused session takes only the session's entries with it; the settings stay.
        QVERIFY(PreferenceManager::GetChatStatus());
        // Ending on the login screen means the stored login was of no use, either refused or a
        // guest outside free play. It must be gone, or each later start would try it again.
        if (scene == Constant::SCENE_LOGIN && stored != Stored::Nothing)
            QVERIFY(!PreferenceManager::GetLoginCred());
        // For a mobile or guest sign-in this token came with the LOGIN_USER answer, for a token
        // user it was stored beforehand.
        if (scene == Constant::SCENE_LOBBY)
            QCOMPARE(PreferenceManager::GetUserToken(), QStringLiteral("session-token-1"));
    }

    // "Retry" runs the step that failed again, and the flow goes on from there.
    void retryRunsTheFailedStepAgain()
    {
        StartupRig rig(QStringLiteral("1.5"));
        rig.startup->start();
        rig.settle();
        rig.answerCheck(QByteArray());
        QCOMPARE(rig.dialog(), QStringLiteral("Tips/Retry"));
        rig.dialogs.InfoDialog().clickAction();
        rig.settle();
        // One check that failed and one sent by Retry. The first answer is already used up, so the
        // next answerCheck() reaches the second.
        QCOMPARE(rig.checks(), 2);
        rig.answerCheck(checkAnswer(checkData(QStringLiteral("1.5"), false)));
        QCOMPARE(rig.scenes.activeScene(), Constant::SCENE_LOGIN);

        // The game server refusing the user after the sign-in: Retry signs in again.
        LoginReqModel credentials;
        credentials.MobNo = QStringLiteral("9000000007");
        credentials.Pin = QStringLiteral("device-secret-0");
        PreferenceManager::SaveLoginCred(credentials);
        // The first half ended on the login screen, so the scene is put back before the same
        // controller is started a second time.
        rig.scenes.LoadScene(Constant::SCENE_SPLASH);
        rig.startup->start();
        rig.settle();
        rig.answerCheck(checkAnswer(checkData(QStringLiteral("1.5"), false)));
        QVERIFY(rig.answer(rpcAnswer(RPC::LOGIN_USER, true, json::toObject(signedInProfile()))));
        QVERIFY(rig.push(QStringLiteral("OnConnectUserFailed"), LobbyInfo{}));
        QCOMPARE(rig.dialog(), QStringLiteral("Tips/Retry"));
        rig.dialogs.InfoDialog().clickAction();
        rig.settle();
        // Both belong to the second half: nothing was stored in the first, so no login was sent
        // there. Retry repeats the login and not only ConnectUser.
        QCOMPARE(rig.rpcs().count(RPC::LOGIN_USER), 2);
        QVERIFY(rig.answer(rpcAnswer(RPC::LOGIN_USER, true, json::toObject(signedInProfile()))));
        QVERIFY(rig.push(QStringLiteral("OnConnectUser"), LobbyInfo{}));
        QCOMPARE(rig.scenes.activeScene(), Constant::SCENE_LOBBY);
    }

    // Maintenance holds the current build for as long as the server reports it; a build newer than
    // the release passes.
    void maintenanceLoopsUntilItEnds_data()
    {
        QTest::addColumn<QString>("build");
        QTest::addColumn<bool>("blocking");
        QTest::addColumn<bool>("passes");
        // The check in the test announces 1.9. Build 1.5 is not ahead of it and is held, so OK
        // leads to a second check.
        QTest::newRow("current build, blocking") << "1.5" << true << false;
        // 1.10 is ahead of 1.9, since 10 is more than 9, so OK lets this build through although
        // the maintenance is blocking.
        QTest::newRow("newer build, blocking") << "1.10" << true << true;
        // A notice that does not block is shown once and left with OK. The case expects the login
        // screen after a single check, although 1.9 is newer than this build.
        QTest::newRow("current build, not blocking") << "1.5" << false << true;
    }
    void maintenanceLoopsUntilItEnds()
    {
        QFETCH(QString, build);
        QFETCH(bool, blocking);
        QFETCH(bool, passes);
        StartupRig rig(build);
        rig.startup->start();
        rig.settle();
        rig.answerCheck(checkAnswer(checkData(QStringLiteral("1.9"), false, maintenance(blocking))));
        // The notice appears in all three rows; they differ only in what its button does.
        QCOMPARE(rig.dialog(), QStringLiteral("Maintenance/OK"));
        QCOMPARE(rig.dialogs.InfoDialog().message(), QStringLiteral("Back soon"));
        rig.dialogs.InfoDialog().clickAction();
        rig.settle();
        // Passing uses the answer already there, being held sends a new check. 1 or 2 therefore
        // tells which way the button went.
        QCOMPARE(rig.checks(), passes ? 1 : 2);
        if (!passes) {
            // The maintenance is over at the next check.
            rig.answerCheck(checkAnswer(checkData(QStringLiteral("1.5"), false)));
        }
        // The second answer announces 1.5, equal to the held build, so no update dialog stands
        // between the end of the maintenance and the login screen.
        QTRY_COMPARE(rig.scenes.activeScene(), Constant::SCENE_LOGIN);
    }

    // There is no way past the update: its one button opens the store page and quits.
    void updateOpensTheStoreAndQuits()
    {
        StartupRig rig(QStringLiteral("1.9"));
        rig.startup->start();
        rig.settle();
        // 1.10 against build 1.9 needs the comparison by number; the store link opened below comes
        // from this same answer.
        rig.answerCheck(checkAnswer(checkData(QStringLiteral("1.10"), false)));
        QCOMPARE(rig.dialogs.InfoDialog().message(),
                 QStringLiteral("A newer version of your app is available. Please Update!"));
        rig.dialogs.InfoDialog().clickAction();
        QCOMPARE(rig.opened, QStringList{QStringLiteral("https://store.test/ludo")});
        QCOMPARE(rig.quits, 1);
        // No user may be connected by a build that has to be replaced.
        QCOMPARE(rig.sent(QStringLiteral("ConnectUser")).size(), 0);
    }

    // Without the network the screen waits; the network back starts the check.
    void waitsForTheNetwork()
    {
        StartupRig rig(QStringLiteral("1.5"));
        // Taken offline and settled before start(), so that the flow finds no network at its very
        // first step.
        rig.reachability.set(false);
        rig.settle();
        rig.startup->start();
        rig.settle();
        QCOMPARE(rig.startup->step(), StartupController::Step::WaitingForNetwork);
        // The step alone would not show that no request went out; the count does, and it becomes 1
        // only once the network is back.
        QCOMPARE(rig.checks(), 0);
        rig.reachability.set(true);
        rig.settle();
        QCOMPARE(rig.checks(), 1);
    }

    // A start stuck for want of the network goes on by itself when the network is back.
    void networkBackRetriesTheStuckStep()
    {
        StartupRig rig(QStringLiteral("1.5"));
        rig.startup->start();
        rig.settle();
        rig.answerCheck(QByteArray());
        QCOMPARE(rig.dialog(), QStringLiteral("Tips/Retry"));
        // The failed check alone does not trigger a retry. It is the change from offline to online
        // that does, so the network has to go away first.
        rig.reachability.set(false);
        rig.settle();
        rig.reachability.set(true);
        rig.settle();
        // The dialog closes without a click, so that its Retry button cannot start a further
        // attempt beside the running one.
        QCOMPARE(rig.dialog(), QString());
        QCOMPARE(rig.checks(), 2);
        // The second check has been sent but not answered, so the flow is expected in the middle
        // of it.
        QCOMPARE(rig.startup->step(), StartupController::Step::Checking);
    }

    // Answers that come after the screen went away change nothing.
    void answersAfterLeavingAreIgnored()
    {
        StartupRig rig(QStringLiteral("1.5"));
        rig.startup->start();
        rig.settle();
        rig.scenes.LoadScene(Constant::SCENE_LOBBY);
        // stop() comes while the check is still open. The failure delivered next would normally
        // raise "Tips/Retry", and here it must show nothing over the lobby.
        rig.startup->stop();
        rig.answerCheck(QByteArray());
        QCOMPARE(rig.dialog(), QString());
        QCOMPARE(rig.scenes.activeScene(), Constant::SCENE_LOBBY);
    }
};

// Needs no GUI: nothing is drawn, and dialogs and scenes are read from their controllers.
QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
