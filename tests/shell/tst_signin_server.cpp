/*
 * Drives the real client against a running server process, so that sign-in is tested from the
 * socket up to the active scene. Every slot builds an AppContext through run(), waits for the
 * login or lobby scene, acts on the dialog controllers as the screens would, then destroys the
 * context and builds another on the same folder to see what was remembered. Preferences, the
 * cipher state and Constant::IsFun are reached through static members, so one context has to be
 * gone before the next is made, with Encrypt::clearInitVector() called in between. The server is
 * started once and keeps its users from slot to slot.
 */
#include "account/GoogleLoginController.h"
#include "account/LoginScreenController.h"
#include "account/OtpVerificationDialogController.h"
#include "account/RegistrationDialogController.h"
#include "platform/cipher/Encrypt.h"
#include "services/core/SceneManager.h"
#include "services/feedback/ToastController.h"
#include "services/feedback/ToastItem.h"
#include "services/preferences/Constant.h"
#include "services/preferences/PreferenceManager.h"
#include "shell/AppContext.h"
#include "startup/StartupController.h"
#include "support/ClientDeployment.h"
#include "support/ServerProcess.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

// A person signing in against ludo-server over real sockets and the real clock, through the
// client's own start-up and login screens: a registration with the code read from the outbox, the
// lobby placeholder, a restart that signs in by itself; the guest entry; the Google stand-in.
using namespace ludo;

class TestSigninServer : public QObject
{
    Q_OBJECT

    static constexpr int Wait = 15000;
    // The guest number and email have to match the ones run() gives the client, since
    // guestEntersAndReturns() expects that number back as the stored LoginId. IsFun = true is what
    // makes freePlay() hold on the login screen.
    testing::ServerProcess m_server{"GuestAccountNumber = 9000000000\nGuestEmail = guest@example.invalid\n",
                                    QByteArray(testing::ClientTimeouts) +
                                        "[startup]\nIsFun = true\n"
                                        "[admin]\nPinHashRounds = 1000\nAdminToken = signin-admin-token-0123456789\n",
                                    true};

    // One installation of the client: its preference folder outlives the runs in it.
    std::unique_ptr<AppContext> run(const QString &folder)
    {
        // Returns as soon as start() does, without waiting for a scene, so each caller follows it
        // with a QTRY on activeScene(). Settings and data both live in the folder given, which is
        // how a second call with the same folder stands for a restart and a new folder for a fresh
        // installation.
        AppContext::Options o;
        o.settingsFile = folder + QStringLiteral("/prefs.ini");
        o.dataDirectory = folder;
        o.useKeychain = false;
        o.audio = false;
        // The port is known only once the server runs, so the addresses are put together here and
        // not in a constant.
        const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(m_server.port());
        config::DeploymentSettings d = testing::clientDeployment(m_server.port());
        d.PredefinedBaseUrl = base;
        d.GuestAccountNumber = QStringLiteral("9000000000");
        d.GuestEmail = QStringLiteral("guest@example.invalid");
        o.deployment = d;
        auto context = std::make_unique<AppContext>(o);
        context->start();
        return context;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_server.start()); }
    void cleanup()
    {
        // IsFun is shared by the whole process and a start-up answer may change it, so it is put
        // back before the next slot.
        Constant::IsFun = true;
        Encrypt::clearInitVector();
    }

    void registerThenStartSignedIn()
    {
        QTemporaryDir folder;
        QString userId;
        {
            auto app = run(folder.path());
            QTRY_COMPARE_WITH_TIMEOUT(app->scenes().activeScene(), Constant::SCENE_LOGIN, Wait);
            // A reference into the controllers owned by app, valid only inside this block.
            RegistrationDialogController &form = app->login()->registration();
            app->login()->registerUser();
            QVERIFY(form.visible());
            form.setUserName(QStringLiteral("Asha"));
            // The trailing blank is deliberate: the outbox lookup and the stored MobNo below both
            // expect the number without it.
            form.setMobileNo(QStringLiteral("9876500001 "));
            form.setAgreement(true);
            form.setReferral(QStringLiteral("welcome"));
            // Stands for the person leaving the referral field. The code can be asked for only
            // after getOtpEnabled() turns true, hence the wait before getOtp().
            form.referralEditingFinished();
            QTRY_VERIFY_WITH_TIMEOUT(form.getOtpEnabled(), Wait);
            form.getOtp();
            OtpVerificationDialogController &otp = app->login()->verification();
            QTRY_VERIFY_WITH_TIMEOUT(otp.visible(), Wait);
            // Read only after the verification dialog shows, because the code does not exist
            // before the server has handled the request.
            const QString code = m_server.lastCodeSentTo(QStringLiteral("9876500001"));
            // Checking the length first makes a missing code fail here at once, not as a 15 second
            // wait for the lobby.
            QCOMPARE(code.size(), 4);
            otp.setOtp(code);
            otp.signup();
            QTRY_COMPARE_WITH_TIMEOUT(app->scenes().activeScene(), Constant::SCENE_LOBBY, Wait);
            QVERIFY(app->signedIn());
            QCOMPARE(app->userName(), QStringLiteral("Asha"));
            // Copied out of the block to prove later that the restart found the same user and did
            // not register a second one.
            userId = PreferenceManager::GetUserProfile()->UserId;
            const std::optional<LoginReqModel> kept = PreferenceManager::GetLoginCred();
            QVERIFY(kept);
            QCOMPARE(kept->MobNo, QStringLiteral("9876500001"));
            // The kept secret is the device's session, not the spent code.
            QVERIFY(!kept->Pin.isEmpty());
            // The next start has to sign in with this value, and the code from the outbox has
            // already been used up.
            QVERIFY(kept->Pin != code);
            QVERIFY(!PreferenceManager::GetUserToken().isEmpty());
        }
        // The first context is gone by now; dropping the cipher's state as well leaves the next
        // run only what the folder holds, as in a new process.
        Encrypt::clearInitVector();
        // The program quits and starts again: signed in without typing anything.
        auto again = run(folder.path());
        QTRY_COMPARE_WITH_TIMEOUT(again->scenes().activeScene(), Constant::SCENE_LOBBY, Wait);
        QCOMPARE(PreferenceManager::GetUserProfile()->UserId, userId);
        QVERIFY(again->signedIn());
        // Logout leads back to the login screen, and the next start stays there.
        again->logout();
        QTRY_COMPARE_WITH_TIMEOUT(again->scenes().activeScene(), Constant::SCENE_LOGIN, Wait);
        QVERIFY(!PreferenceManager::GetLoginCred());
        // Destroyed before the third context is built, since both would use the same prefs.ini and
        // the same static preferences.
        again.reset();
        Encrypt::clearInitVector();
        auto third = run(folder.path());
        QTRY_COMPARE_WITH_TIMEOUT(third->scenes().activeScene(), Constant::SCENE_LOGIN, Wait);
    }

    void guestEntersAndReturns()
    {
        QTemporaryDir folder;
        {
            auto app = run(folder.path());
            QTRY_COMPARE_WITH_TIMEOUT(app->scenes().activeScene(), Constant::SCENE_LOGIN, Wait);
            // Depends on the server's IsFun = true having reached the client through the start-up
            // check.
            QVERIFY(app->login()->freePlay());
            app->login()->guest();
            QTRY_COMPARE_WITH_TIMEOUT(app->scenes().activeScene(), Constant::SCENE_LOBBY, Wait);
            // A guest is remembered by LoginId, whereas the registration above is remembered by
            // MobNo.
            QCOMPARE(PreferenceManager::GetLoginCred()->LoginId, QStringLiteral("9000000000"));
        }
        Encrypt::clearInitVector();
        auto again = run(folder.path());
        QTRY_COMPARE_WITH_TIMEOUT(again->scenes().activeScene(), Constant::SCENE_LOBBY, Wait);

        // The operator logs the user out: the client goes back to the login screen with the
        // message and keeps nothing of the session; the next start stays there.
        const QString userId = PreferenceManager::GetUserProfile()->UserId;
        // The push goes through a one-off run with command-line options while the main server
        // keeps serving the client. The exit code is checked first, so a push that failed is
        // reported with its error text and not as a missing scene change.
        const auto pushed =
            m_server.runOnce({QStringLiteral("--push"), userId, QStringLiteral("n_logout"),
                              QStringLiteral("--message"), QStringLiteral("Signed out by the operator")});
        QVERIFY2(pushed.code == 0, pushed.err.constData());
        QTRY_COMPARE_WITH_TIMEOUT(again->scenes().activeScene(), Constant::SCENE_LOGIN, Wait);
        // last() must not be called on an empty list, so this check has to come before the next
        // one.
        QVERIFY(!again->toast().toasts().isEmpty());
        QCOMPARE(again->toast().toasts().last()->text(), QStringLiteral("Signed out by the operator"));
        QVERIFY(PreferenceManager::GetUserToken().isEmpty());
        QVERIFY(!PreferenceManager::GetLoginCred());
        again.reset();
        Encrypt::clearInitVector();
        auto third = run(folder.path());
        QTRY_COMPARE_WITH_TIMEOUT(third->scenes().activeScene(), Constant::SCENE_LOGIN, Wait);
    }

    void googleStandIn()
    {
        QTemporaryDir folder;
        {
            auto app = run(folder.path());
            QTRY_COMPARE_WITH_TIMEOUT(app->scenes().activeScene(), Constant::SCENE_LOGIN, Wait);
            GoogleLoginController *google = app->google();
            QVERIFY(google);
            // Both agreements are ticked before the Google entry is used; they stay set for the
            // second attempt below.
            app->login()->setUserAgreement(true);
            app->login()->setAge18Agreement(true);

            // Cancelled: nothing happens but the status text.
            app->login()->google();
            QVERIFY(google->visible());
            // The chooser is visible at once but busy until its account list has come; cancelling
            // or adding an account waits for that.
            QTRY_VERIFY_WITH_TIMEOUT(!google->busy(), Wait);
            google->cancel();
            QCOMPARE(google->statusMessages().last(), QStringLiteral("Canceled"));
            QCOMPARE(app->scenes().activeScene(), Constant::SCENE_LOGIN);

            // The cancelled attempt closed nothing but the chooser, so the same controller can be
            // opened again without a restart.
            app->login()->google();
            QTRY_VERIFY_WITH_TIMEOUT(!google->busy(), Wait);
            google->addAccount(QStringLiteral("meera@example.test"), QStringLiteral("Meera"));
            QTRY_COMPARE_WITH_TIMEOUT(app->scenes().activeScene(), Constant::SCENE_LOBBY, Wait);
            QCOMPARE(google->statusMessages().last(), QStringLiteral("Welcome: Meera!"));
            QCOMPARE(app->userName(), QStringLiteral("Meera"));
            // The account is kept as a LoginId, which is what lets the restart below reach the
            // lobby without the chooser.
            QVERIFY(!PreferenceManager::GetLoginCred()->LoginId.isEmpty());
        }
        Encrypt::clearInitVector();
        auto again = run(folder.path());
        QTRY_COMPARE_WITH_TIMEOUT(again->scenes().activeScene(), Constant::SCENE_LOBBY, Wait);
        QCOMPARE(again->userName(), QStringLiteral("Meera"));
    }
};

QTEST_MAIN(TestSigninServer)
#include "tst_signin_server.moc"
