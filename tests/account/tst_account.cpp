/*
 * Drives the login screen, its OTP, registration and verification dialogs, Google sign-in and the
 * separate mobile verification dialog against a fake network, game server and clock. Each test
 * builds its own AccountRig, acts through the controllers as a user would, and calls settle()
 * before it looks at the outcome. Requests are read back with sentRpcs(), lastData() or
 * latestData(), and the server's part is played with answer(), push() or signInAnswer(). What a
 * sign-in or a logout leaves behind is checked through PreferenceManager and the active scene.
 */
#include "support/NetRig.h"

#include "account/GoogleLoginController.h"
#include "account/LoginScreenController.h"
#include "account/MobileVerificationDialogController.h"
#include "account/OtpLoginDialogController.h"
#include "account/OtpVerificationDialogController.h"
#include "account/RegistrationDialogController.h"
#include "net/rpc/RpcController.h"
#include "services/feedback/ConfirmationDialogController.h"

#include <QTest>

using namespace ludo;
using namespace ludo::net;
using namespace ludo::net::test;

namespace {

// The trailing slash is needed: the expected request address is made by appending
// "dev/idp/accounts" directly.
const QString DevBase = QStringLiteral("http://127.0.0.1:5252/");

// The login screen and its dialogs over the fake game server; the Google stand-in's requests go
// to the fake network.
struct AccountRig : Rig
{
    std::unique_ptr<RpcController> rpc;
    std::unique_ptr<GoogleLoginController> google;
    std::unique_ptr<LoginScreenController> login;
    std::unique_ptr<MobileVerificationDialogController> verification;

    AccountRig()
    {
        // The network, the session and the scheduler all come from the rig, so a test decides what
        // is answered and moves time itself with clock.advance().
        RpcController::Options options;
        options.network = &network;
        options.predefinedBaseUrl = PredefinedUrl;
        options.allowHttp = true;
        options.server = session.get();
        options.scheduler = &clock;
        options.screenSize = []() { return QSize(1080, 1920); };
        rpc = std::make_unique<RpcController>(options);
        rpc->activate();
        settle();
        google = std::make_unique<GoogleLoginController>(&network);
        google->setBaseUrl(DevBase);
        // The lambda keeps a bare pointer, so google has to be alive whenever a logout runs. The
        // completion is passed on to OnSignOut(), which makes the callback of Logout() depend on
        // the Google sign-out finishing.
        rpc->setGoogleSignOut([g = google.get()](RpcController::Action done) { g->OnSignOut(done); });
        AccountServices s;
        s.rpc = rpc.get();
        s.server = session.get();
        s.dialogs = &dialogs;
        s.application = &application;
        s.scenes = &scenes;
        s.scheduler = &clock;
        s.network = &network;
        // guestEntry() expects exactly these two values back, as the LoginId and the Email of the
        // registration request.
        s.guestAccountNumber = QStringLiteral("9000000000");
        s.guestEmail = QStringLiteral("guest@example.invalid");
        s.developmentBase = DevBase;
        login = std::make_unique<LoginScreenController>(s, google.get());
        verification = std::make_unique<MobileVerificationDialogController>(s);
        scenes.LoadScene(Constant::SCENE_LOGIN);
        // shown() clears the stored session, so every test starts signed out. A test that needs a
        // profile, a token or kept credentials must store them after building the rig, or they are
        // wiped here.
        login->shown();
    }
    ~AccountRig()
    {
        // Users go before what they use: both controllers were given services that point at rpc,
        // and login was given google as well. All four must be gone before the base Rig, whose
        // network, clock and session they were built on.
        verification.reset();
        login.reset();
        google.reset();
        rpc.reset();
    }

    // Keeps the order of envelopes(), so the first entry is the earliest request of that method
    // and the last entry the newest.
    QList<BaseDataModel> sentRpcs(const QString &method) const
    {
        QList<BaseDataModel> out;
        for (const BaseDataModel &e : envelopes())
            if (e.Method == method)
                out << e;
        return out;
    }
    // Takes the first envelope of the method, not the newest, so it suits tests that send the
    // method once. With none sent, value(0) yields a default-built model instead of failing.
    QJsonObject lastData(const QString &method) const { return sentRpcs(method).value(0).Data.toObject(); }
    // For tests that send a method more than once, such as a resent code or a second referral
    // check. An empty object comes back when nothing was sent, so a following string comparison
    // fails instead of reading past the list.
    QJsonObject latestData(const QString &method) const
    {
        const QList<BaseDataModel> list = sentRpcs(method);
        return list.isEmpty() ? QJsonObject() : list.last().Data.toObject();
    }
    // A sign-in answer with the device-session secret and the token, and the game server's yes.
    void signInAnswer(const QString &method, const QString &loginId = {})
    {
        UserProfileModel p = sampleProfile();
        p.Pin = QStringLiteral("device-secret-1");
        p.UserToken = QStringLiteral("session-token-1");
        p.LoginId = loginId;
        // QVERIFY returns only from the function it stands in. A failure here marks the test as
        // failed, but the calling test still goes on with its next line.
        QVERIFY(answer(rpcAnswer(method, true, json::toObject(p))));
        QVERIFY(push(QStringLiteral("OnConnectUser"), LobbyInfo{}));
    }
};

// A missing key, a null and a value that is not a string all read as an empty string. Tests that
// must tell null from empty look at the QJsonValue itself.
QString str(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString();
}

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data supplies the rows for
// the slot without that ending, whose body runs once per row, with a new rig each time.
class TestAccount : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test and every data row. IsFun is global and guestEntry() turns it on,
    // which would otherwise carry over into the tests after it.
    void init() { Constant::IsFun = false; }

    // Showing the screen ends whatever session was stored; the settings stay.
    void showingTheScreenClearsTheSession()
    {
        AccountRig rig;
        PreferenceManager::SetUserProfile(sampleProfile());
        PreferenceManager::SaveLoginCred(
            LoginReqModel{QStringLiteral("9000000007"), {}, QStringLiteral("x"), {}, {}});
        PreferenceManager::SetUserToken(QStringLiteral("t"));
        PreferenceManager::SetChatStatus(EnableStatus::ENABLE);
        // The typed number belongs to the screen and not to the stored session; shown() has to
        // empty both.
        rig.login->setMobileNo(QStringLiteral("98"));
        rig.login->shown();
        QVERIFY(!PreferenceManager::GetUserProfile());
        QVERIFY(!PreferenceManager::GetLoginCred());
        QVERIFY(PreferenceManager::GetUserToken().isEmpty());
        QVERIFY(PreferenceManager::GetChatStatus());
        QVERIFY(rig.login->mobileNo().isEmpty());
        QVERIFY(!rig.login->rememberMe());
    }

    void loginChecksTheNumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent"); // empty: refused with the toast
        QTest::newRow("ten digits") << "9876543210"
                                    << "9876543210";
        QTest::newRow("trailing blank is trimmed first") << "9876543210 "
                                                         << "9876543210";
        // Ten characters but only nine digits: a length check made before trimming would let this
        // one through.
        QTest::newRow("nine digits and a blank") << "987654321 "
                                                 << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void loginChecksTheNumber()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        AccountRig rig;
        QVERIFY(rig.connect());
        rig.login->setMobileNo(typed);
        rig.login->login();
        rig.settle();
        // A refusal must leave no trace besides the toast: the code dialog stays closed and no
        // request goes out. Comparing the whole toast list also catches a second, unexpected
        // message.
        if (sent.isEmpty()) {
            QCOMPARE(rig.toasts, QStringList{QStringLiteral("Invalid Mobile No. or PIN!")});
            QVERIFY(!rig.login->otpDialog().visible());
            QVERIFY(rig.sentRpcs(RPC::GET_OTP).isEmpty());
            return;
        }
        QVERIFY(rig.login->otpDialog().visible());
        const QJsonObject otp = rig.lastData(RPC::GET_OTP);
        QCOMPARE(str(otp, "MobNo"), sent);
        QCOMPARE(str(otp, "OTPType"), QStringLiteral("Login"));
        // value() gives Undefined for an absent key, and isNull() is false for that. The check
        // therefore asks for UName to be present and null, not merely left out.
        QVERIFY(otp.value(QStringLiteral("UName")).isNull());
    }

    // The resend countdown: 60 s from the dialog's opening, restarted by every code sent.
    void otpCountdownRunsOnTheClock()
    {
        AccountRig rig;
        QVERIFY(rig.connect());
        rig.login->setMobileNo(QStringLiteral("9876543210"));
        rig.login->login();
        // The reference stays valid for the whole test because the dialog belongs to the login
        // controller, which the rig keeps until its end.
        ResendCountdown &c = rig.login->otpDialog().countdown();
        // GET_OTP has not been answered at this point; the text and the countdown do not wait for
        // the server.
        QCOMPARE(c.statusText(), QStringLiteral("OTP sent successfully!"));
        QCOMPARE(c.statusColor(), QStringLiteral("#75F589"));
        QCOMPARE(c.resendText(), QStringLiteral("Resend 60s"));
        QVERIFY(!c.resendEnabled());
        // The steps add up to the full minute: 60 - 1 leaves 59, 59 - 58 leaves 1, and the last
        // second swaps the text and the colour and enables the button.
        rig.clock.advance(1.0);
        QCOMPARE(c.resendText(), QStringLiteral("Resend 59s"));
        rig.clock.advance(58.0);
        QCOMPARE(c.resendText(), QStringLiteral("Resend 1s"));
        rig.clock.advance(1.0);
        QCOMPARE(c.resendText(), QStringLiteral("Resend OTP"));
        QCOMPARE(c.statusText(), QStringLiteral("Did not receive an OTP?"));
        QCOMPARE(c.statusColor(), QStringLiteral("#FFE500"));
        QVERIFY(c.resendEnabled());

        // Resend asks with the number only; the answer restarts the countdown.
        rig.login->otpDialog().resend();
        rig.settle();
        // latestData() is needed here, since the first GET_OTP came from login() and carried the
        // OTPType "Login".
        const QJsonObject resend = rig.latestData(RPC::GET_OTP);
        QCOMPARE(str(resend, "MobNo"), QStringLiteral("9876543210"));
        QVERIFY(resend.value(QStringLiteral("OTPType")).isNull());
        QVERIFY(rig.answer(
            rpcAnswer(RPC::GET_OTP, true, QJsonObject{{QStringLiteral("Otp"), QJsonValue::Null}})));
        // The caption was "Resend OTP" before the answer, so reading 60 s again shows that the
        // answer restarted the countdown.
        QCOMPARE(c.resendText(), QStringLiteral("Resend 60s"));

        // Closing the dialog stops it.
        rig.login->otpDialog().back();
        // A countdown still running would read 55 s after this step.
        rig.clock.advance(5.0);
        QCOMPARE(c.resendText(), QStringLiteral("Resend 60s"));
    }

    // The code signs in once; what is kept for the next start is the device-session secret of the
    // answer, never the code.
    void otpLoginKeepsTheDeviceSecret()
    {
        AccountRig rig;
        rig.login->setMobileNo(QStringLiteral("9876543210"));
        rig.login->login();
        rig.settle();
        // Two characters are refused on the device with a toast. The second try has blanks around
        // the code, which must be gone in the request that is sent.
        rig.login->otpDialog().setOtp(QStringLiteral("48"));
        rig.login->otpDialog().login();
        QCOMPARE(rig.toasts.last(), QStringLiteral("Invalid OTP!"));
        rig.login->otpDialog().setOtp(QStringLiteral(" 4821 "));
        rig.login->otpDialog().login();
        rig.settle();
        const QJsonObject sent = rig.lastData(RPC::LOGIN_USER);
        QCOMPARE(str(sent, "MobNo"), QStringLiteral("9876543210"));
        QCOMPARE(str(sent, "Pin"), QStringLiteral("4821"));
        // The one-time code is a credential, so it must not turn up in the log even though it was
        // just sent.
        QVERIFY(!logContains(QStringLiteral("4821")));
        rig.signInAnswer(RPC::LOGIN_USER);
        rig.settle();
        QCOMPARE(rig.scenes.activeScene(), Constant::SCENE_LOBBY);
        const std::optional<LoginReqModel> kept = PreferenceManager::GetLoginCred();
        // A failed check leaves the test here, so the lines below never dereference an empty
        // optional.
        QVERIFY(kept);
        QCOMPARE(kept->MobNo, QStringLiteral("9876543210"));
        // The kept Pin field holds the secret from the server's answer and not the 4821 typed by
        // the user; a one-time code would be useless at the next start.
        QCOMPARE(kept->Pin, QStringLiteral("device-secret-1"));
        QCOMPARE(PreferenceManager::GetUserToken(), QStringLiteral("session-token-1"));
        QVERIFY(!rig.login->otpDialog().visible());
        // The resume check follows the sign-in.
        QCOMPARE(rig.envelopes().last().Method, RPC::CURRENT_GAME);
    }

    // Get OTP is enabled only by a referral code the server accepted; its checks come in order.
    void registrationNeedsAnAcceptedReferral()
    {
        AccountRig rig;
        QVERIFY(rig.connect());
        RegistrationDialogController &r = rig.login->registration();
        rig.login->registerUser();
        QVERIFY(r.visible());
        QVERIFY(!r.getOtpEnabled());
        // Two characters are too few to be worth asking the server about, so finishing the edit
        // sends nothing. The four of "bad1" below are sent, with the blanks trimmed.
        r.setReferral(QStringLiteral("ab"));
        r.referralEditingFinished();
        rig.settle();
        QVERIFY(rig.sentRpcs(RPC::VALIDATE_REFERRAL).isEmpty());
        r.setReferral(QStringLiteral(" bad1 "));
        r.referralEditingFinished();
        rig.settle();
        QCOMPARE(str(rig.latestData(RPC::VALIDATE_REFERRAL), "ReferralCode"), QStringLiteral("bad1"));
        QVERIFY(rig.answer(
            rpcAnswer(RPC::VALIDATE_REFERRAL, false, {}, QStringLiteral("Invalid referral code!"))));
        // A refusal leaves the button disabled and shows the server's own message as the toast.
        QVERIFY(!r.getOtpEnabled());
        QCOMPARE(rig.toasts.last(), QStringLiteral("Invalid referral code!"));
        r.setReferral(QStringLiteral("HOUSE1"));
        r.referralEditingFinished();
        rig.settle();
        QVERIFY(rig.answer(
            rpcAnswer(RPC::VALIDATE_REFERRAL, true, {}, QStringLiteral("Referral code applied!"))));
        QVERIFY(r.getOtpEnabled());
        // Changing the text withdraws the acceptance at once; referralEditingFinished() is not
        // called for it.
        r.setReferral(QString());
        QVERIFY(!r.getOtpEnabled());
    }

    void registrationChecksInOrder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<bool>("agreed");
        QTest::addColumn<QString>("toast"); // empty: the code is asked for
        QTest::newRow("name missing") << ""
                                      << "9876543210" << true << "All fields are mandatory!";
        // The name is not empty as typed, but nothing of it counts as a name, so the row expects
        // the same toast as a missing one.
        QTest::newRow("name filtered away") << "fakerony"
                                            << "9876543210" << true << "All fields are mandatory!";
        // Two faults at once, a missing number and no agreement. Expecting the toast about the
        // fields pins that check before the agreement.
        QTest::newRow("mobile missing") << "Ravi"
                                        << "" << false << "All fields are mandatory!";
        // The number is short as well, so the toast about the terms shows that the agreement is
        // checked before the length of the number.
        QTest::newRow("not agreed") << "Ravi"
                                    << "98765" << false
                                    << "Please agree to the terms and conditions before Registering!";
        QTest::newRow("short number") << "Ravi"
                                      << "98765" << true << "Invalid Mobile No.!";
        QTest::newRow("trailing blank trimmed") << "Ravi"
                                                << "9876543210 " << true << "";
    }
    void registrationChecksInOrder()
    {
        QFETCH(QString, name);
        QFETCH(QString, mobile);
        QFETCH(bool, agreed);
        QFETCH(QString, toast);
        AccountRig rig;
        QVERIFY(rig.connect());
        RegistrationDialogController &r = rig.login->registration();
        r.open();
        r.setUserName(name);
        r.setMobileNo(mobile);
        r.setAgreement(agreed);
        r.setReferral(QStringLiteral(" house1 "));
        // Called directly although the referral was never accepted: the rows test the checks of
        // getOtp() itself, not the enabling of its button. The code still goes out, trimmed to
        // "house1".
        r.getOtp();
        rig.settle();
        if (!toast.isEmpty()) {
            QCOMPARE(rig.toasts, QStringList{toast});
            QVERIFY(rig.sentRpcs(RPC::GET_OTP).isEmpty());
            return;
        }
        const QJsonObject sent = rig.lastData(RPC::GET_OTP);
        QCOMPARE(str(sent, "MobNo"), QStringLiteral("9876543210"));
        QCOMPARE(str(sent, "UName"), QStringLiteral("Ravi"));
        QCOMPARE(str(sent, "ReferralCode"), QStringLiteral("house1"));
        // Only the login dialog's first request names an OTPType; here the key is sent with null.
        QVERIFY(sent.value(QStringLiteral("OTPType")).isNull());
    }

    // The code from the verification dialog registers the user; a wrong one keeps the dialog for
    // another try, and a right one keeps the device secret for the next start.
    void registrationCompletesWithTheCode()
    {
        AccountRig rig;
        QVERIFY(rig.connect());
        RegistrationDialogController &r = rig.login->registration();
        OtpVerificationDialogController &v = rig.login->verification();
        r.open();
        r.setUserName(QStringLiteral("Ravi"));
        r.setMobileNo(QStringLiteral("9876543210"));
        r.setPin(QStringLiteral("123456"));
        r.setAgreement(true);
        r.setReferral(QStringLiteral("HOUSE1"));
        r.getOtp();
        rig.settle();
        // The answer carries no code, only its success, so the dialog must open with an empty
        // field and a fresh countdown.
        QVERIFY(rig.answer(
            rpcAnswer(RPC::GET_OTP, true, QJsonObject{{QStringLiteral("Otp"), QJsonValue::Null}})));
        QVERIFY(v.visible());
        QVERIFY(v.otp().isEmpty());
        QCOMPARE(v.countdown().resendText(), QStringLiteral("Resend 60s"));

        v.setOtp(QStringLiteral("4821"));
        v.signup();
        rig.settle();
        // Two different values travel in this request: Otp is the one-time code from the dialog,
        // PIN is the one the user chose in the registration form.
        QCOMPARE(str(rig.latestData(RPC::REGISTER_USER), "Otp"), QStringLiteral("4821"));
        QCOMPARE(str(rig.latestData(RPC::REGISTER_USER), "PIN"), QStringLiteral("123456"));
        QVERIFY(rig.answer(rpcAnswer(RPC::REGISTER_USER, false, {}, QStringLiteral("Invalid OTP!"))));
        rig.settle();
        QVERIFY(v.visible());
        // After a refusal the screen does not change and pending() still holds the form's data, so
        // the second try below needs only a new code.
        QCOMPARE(rig.scenes.activeScene(), Constant::SCENE_LOGIN);
        QCOMPARE(v.pending().MobNo, QStringLiteral("9876543210"));

        v.setOtp(QStringLiteral("4822"));
        v.signup();
        rig.settle();
        rig.signInAnswer(RPC::REGISTER_USER);
        rig.settle();
        QCOMPARE(rig.scenes.activeScene(), Constant::SCENE_LOBBY);
        // Neither the chosen PIN 123456 nor the code 4822 is kept; the stored Pin is the secret
        // from the answer.
        QCOMPARE(PreferenceManager::GetLoginCred()->Pin, QStringLiteral("device-secret-1"));
        QCOMPARE(PreferenceManager::GetLoginCred()->MobNo, QStringLiteral("9876543210"));
        QVERIFY(!r.visible());
        QVERIFY(!v.visible());
    }

    // Google sign-in needs both agreements; its chooser ends in a token, "Canceled" or an error.
    void googleNeedsBothAgreements_data()
    {
        // The terms are checked before the age, so "neither" and "age only" expect the same toast.
        QTest::addColumn<bool>("terms");
        QTest::addColumn<bool>("age");
        QTest::addColumn<QString>("toast");
        QTest::newRow("neither") << false << false
                                 << "Please agree to the terms and conditions before Registering!";
        QTest::newRow("terms only") << true << false << "Please confirm your age to be 18 years and above!";
        QTest::newRow("age only") << false << true
                                  << "Please agree to the terms and conditions before Registering!";
        QTest::newRow("both") << true << true << "";
    }
    void googleNeedsBothAgreements()
    {
        QFETCH(bool, terms);
        QFETCH(bool, age);
        QFETCH(QString, toast);
        AccountRig rig;
        rig.login->setUserAgreement(terms);
        rig.login->setAge18Agreement(age);
        rig.login->google();
        // The chooser opens exactly when there is nothing to complain about; a row with a toast
        // must leave it closed.
        QCOMPARE(rig.google->visible(), toast.isEmpty());
        QCOMPARE(rig.toasts, toast.isEmpty() ? QStringList() : QStringList{toast});
        QCOMPARE(rig.login->userAgreementError(), !terms);
        // Only the first failing box is marked. With both unticked, the terms error is set and the
        // age error is not.
        QCOMPARE(rig.login->age18AgreementError(), terms && !age);
    }

    void googleChooserOutcomes_data()
    {
        // The status column holds the beginning of the expected text, as it is compared with
        // startsWith(). The registers column tells whether a REGISTER_USER request must follow.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("registers");
        QTest::newRow("existing account") << "choose"
                                          << "Welcome: Asha Rao!" << true;
        QTest::newRow("added account") << "add"
                                       << "Welcome: New Person!" << true;
        QTest::newRow("cancel") << "cancel"
                                << "Canceled" << false;
        QTest::newRow("simulated error") << "error"
                                         << "Got Error: DEVELOPER_ERROR simulated failure" << false;
        QTest::newRow("token refused") << "refused"
                                       << "Got Error: NETWORK_ERROR" << false;
    }
    void googleChooserOutcomes()
    {
        QFETCH(QString, action);
        QFETCH(QString, status);
        QFETCH(bool, registers);
        AccountRig rig;
        QVERIFY(rig.connect());
        rig.login->setUserAgreement(true);
        rig.login->setAge18Agreement(true);
        rig.login->google();
        // last() returns a pointer to the matching call, which is checked before use because a
        // chooser that asked for no accounts would give null.
        FakeNetwork::Call *list = rig.network.last(QStringLiteral("dev/idp/accounts"));
        QVERIFY(list);
        QCOMPARE(list->operation, QNetworkAccessManager::GetOperation);
        QCOMPARE(list->url.toString(), DevBase + QStringLiteral("dev/idp/accounts"));
        list->reply->respond(
            R"({"accounts":[{"sub":"sub-1","email":"asha@example.test","name":"Asha Rao"}]})");
        QCOMPARE(rig.google->accounts().size(), 1);

        // "choose" and "refused" both take the last branch and pick the same account; they differ
        // only in how the token request is answered further down.
        if (action == QLatin1String("cancel"))
            rig.google->cancel();
        else if (action == QLatin1String("error"))
            rig.google->simulateError();
        else if (action == QLatin1String("add"))
            rig.google->addAccount(QStringLiteral("new@example.test"), QStringLiteral("New Person"));
        else
            rig.google->choose(QStringLiteral("sub-1"));

        // An action that asks for no token finds no call, and the whole block is skipped.
        if (FakeNetwork::Call *token = rig.network.last(QStringLiteral("dev/idp/token")); token) {
            // An existing account is named by its sub, while an added one has no sub yet and is
            // named by its email.
            QCOMPARE(token->field(action == QLatin1String("add") ? QStringLiteral("email")
                                                                 : QStringLiteral("sub")),
                     action == QLatin1String("add") ? QStringLiteral("new@example.test")
                                                    : QStringLiteral("sub-1"));
            // The added account gets its own id with the token, so the answer carries sub-2 for it
            // and sub-1 for the listed one.
            const bool newOne = action == QLatin1String("add");
            if (action == QLatin1String("refused"))
                token->reply->respond("{}", 500);
            else
                token->reply->respond(
                    QJsonDocument(
                        QJsonObject{{QStringLiteral("id_token"), QStringLiteral("header.payload.sig")},
                                    {QStringLiteral("sub"),
                                     newOne ? QStringLiteral("sub-2") : QStringLiteral("sub-1")},
                                    {QStringLiteral("email"), newOne ? QStringLiteral("new@example.test")
                                                                     : QStringLiteral("asha@example.test")},
                                    {QStringLiteral("name"),
                                     newOne ? QStringLiteral("New Person") : QStringLiteral("Asha Rao")}})
                        .toJson());
        }
        rig.settle();
        QVERIFY(!rig.google->visible());
        QVERIFY2(rig.google->statusMessages().last().startsWith(status),
                 qPrintable(rig.google->statusMessages().last()));
        // The login screen shows the newest status text of the Google controller, whatever the
        // outcome.
        QCOMPARE(rig.login->googleStatus(), rig.google->statusMessages().last());
        // Counting the requests, instead of looking for one, also catches a registration sent
        // twice.
        QCOMPARE(rig.sentRpcs(RPC::REGISTER_USER).size(), registers ? 1 : 0);
        if (!registers)
            return;
        const QJsonObject sent = rig.lastData(RPC::REGISTER_USER);
        QCOMPARE(str(sent, "IdToken"), QStringLiteral("header.payload.sig"));
        // Holds exactly when LoginId is not empty: an empty one is compared with "x" and fails,
        // any other with itself.
        QCOMPARE(str(sent, "LoginId"), str(sent, "LoginId").isEmpty() ? QString("x") : str(sent, "LoginId"));
        QVERIFY(str(sent, "LoginId").startsWith(QLatin1String("sub-")));
        // The account's id is no secret; it is not sent as a PIN.
        QVERIFY(str(sent, "PIN").isEmpty());
        QVERIFY(str(sent, "MobNo").isEmpty());
        // The token proves who the user is to the server, so it must stay out of the log like the
        // one-time code.
        QVERIFY(!logContains(QStringLiteral("header.payload.sig")));
        rig.signInAnswer(RPC::REGISTER_USER, str(sent, "LoginId"));
        QCOMPARE(rig.scenes.activeScene(), Constant::SCENE_LOBBY);
        // Without a mobile number, the LoginId is what identifies the account in the kept
        // credentials, next to the device secret.
        QCOMPARE(PreferenceManager::GetLoginCred()->LoginId, str(sent, "LoginId"));
        QCOMPARE(PreferenceManager::GetLoginCred()->Pin, QStringLiteral("device-secret-1"));
    }

    void googleKeepsTheLastFiveStatusTexts()
    {
        AccountRig rig;
        // Seven cancelled rounds produce more texts than the list may hold. A size equal to the
        // limit shows that it fills up and then drops texts instead of growing.
        for (int i = 0; i < 7; ++i) {
            rig.google->OnSignIn({});
            rig.google->cancel();
        }
        QCOMPARE(rig.google->statusMessages().size(), GoogleLoginController::MaxStatusMessages);
    }

    // The guest entry is offered in free-play mode only and registers by the device.
    void guestEntry()
    {
        AccountRig rig;
        QVERIFY(rig.connect());
        // IsFun is false here, as init() left it, so the call must send nothing. The same call is
        // repeated after switching the mode on.
        rig.login->guest();
        rig.settle();
        QVERIFY(rig.sentRpcs(RPC::REGISTER_USER).isEmpty());
        Constant::IsFun = true;
        rig.login->guest();
        rig.settle();
        const QJsonObject sent = rig.lastData(RPC::REGISTER_USER);
        QCOMPARE(str(sent, "UName"), QStringLiteral("Guest"));
        QCOMPARE(str(sent, "LoginId"), QStringLiteral("9000000000"));
        QCOMPARE(str(sent, "Email"), QStringLiteral("guest@example.invalid"));
        // The id depends on the machine that runs the test, so only its presence is checked.
        QVERIFY(!str(sent, "DeviceId").isEmpty());
        rig.signInAnswer(RPC::REGISTER_USER, QStringLiteral("9000000000"));
        QCOMPARE(rig.scenes.activeScene(), Constant::SCENE_LOBBY);
        QCOMPARE(PreferenceManager::GetLoginCred()->LoginId, QStringLiteral("9000000000"));
    }

    // Without the network the screen offers offline play instead.
    void noNetworkOffersOfflinePlay()
    {
        AccountRig rig;
        rig.reachability.set(false);
        rig.settle();
        // The number is a valid one, so the missing network is the only reason left for the code
        // dialog to stay closed.
        rig.login->setMobileNo(QStringLiteral("9876543210"));
        rig.login->login();
        QVERIFY(rig.dialogs.ConfirmationDialog().isVisible());
        QCOMPARE(rig.dialogs.ConfirmationDialog().title(), QStringLiteral("No Internet"));
        QVERIFY(!rig.login->otpDialog().visible());
        // Confirming accepts the offer: offline mode goes on, the lobby loads and a guest profile
        // is stored, with no answer played from the server.
        rig.dialogs.ConfirmationDialog().clickConfirm();
        rig.settle();
        QVERIFY(rig.application.IsOfflineMode());
        QCOMPARE(rig.scenes.activeScene(), Constant::SCENE_LOBBY);
        QCOMPARE(PreferenceManager::GetUserProfile()->userType, UserProfileModel::UserType::Guest);
    }

    // Mobile verification: Verify needs more than 4 characters of code; the countdown locks the
    // number, and closing resets everything.
    void mobileVerification()
    {
        AccountRig rig;
        QVERIFY(rig.connect());
        PreferenceManager::SetUserProfile(sampleProfile());
        MobileVerificationDialogController &m = *rig.verification;
        // Counts the calls of the completion, so that one made after the refused code, or a double
        // one, would show up at the end.
        int verified = 0;
        m.InitDialog([&verified] { ++verified; });
        QVERIFY(!m.getOtpEnabled());
        // The blanks around the number must neither keep the button disabled nor reach the
        // request.
        m.setMobileNo(QStringLiteral(" 9876543210 "));
        m.mobileEditingFinished();
        QVERIFY(m.getOtpEnabled());
        m.getOtp();
        rig.settle();
        const QJsonObject sent = rig.lastData(RPC::MOBILE_VERIFICATION);
        QCOMPARE(str(sent, "VerificationReqType"), QStringLiteral("GET_OTP"));
        QCOMPARE(str(sent, "MobileNo"), QStringLiteral("9876543210"));
        QVERIFY(rig.answer(rpcAnswer(RPC::MOBILE_VERIFICATION, true, {}, QStringLiteral("OTP sent"))));
        QCOMPARE(m.note(), QStringLiteral("We have sent an OTP on your registered mobile no!"));
        QCOMPARE(m.noteColor(), MobileVerificationDialogController::Green);
        // The lock and the countdown are checked after the server's answer; the number may not
        // change while a code sent to it is awaited.
        QVERIFY(m.mobileLocked());
        QCOMPARE(m.getOtpCaption(), QStringLiteral("60 s"));
        rig.clock.advance(1.0);
        QCOMPARE(m.getOtpCaption(), QStringLiteral("59 s"));
        QVERIFY(!m.getOtpEnabled());

        m.setOtp(QStringLiteral("4821"));
        m.otpEditingFinished();
        // Four characters are not more than four, so the button stays disabled; the six of the
        // next code enable it.
        QVERIFY(!m.verifyEnabled());
        m.setOtp(QStringLiteral("482193"));
        m.otpEditingFinished();
        QVERIFY(m.verifyEnabled());
        m.verify();
        rig.settle();
        QCOMPARE(str(rig.latestData(RPC::MOBILE_VERIFICATION), "VerificationReqType"),
                 QStringLiteral("VERIFY_MOBILE"));
        // VERIFY_MOBILE and GET_OTP share one method, so the same answer means something different
        // depending on which of the two was asked last. Here it refuses the code.
        QVERIFY(rig.answer(rpcAnswer(RPC::MOBILE_VERIFICATION, false, {}, QStringLiteral("Invalid OTP!"))));
        QCOMPARE(m.note(), QStringLiteral("Invalid OTP!"));
        QCOMPARE(m.noteColor(), MobileVerificationDialogController::Yellow);
        // The button stays enabled after a refusal, so verify() can be called again without typing
        // the code anew.
        QVERIFY(m.verifyEnabled());
        m.verify();
        rig.settle();
        QVERIFY(rig.answer(
            rpcAnswer(RPC::MOBILE_VERIFICATION, true, {}, QStringLiteral("Mobile No. verified."))));
        QCOMPARE(verified, 1);
        QVERIFY(!m.visible());
        QCOMPARE(rig.toasts.last(), QStringLiteral("Mobile No. Verified Successfully"));
        QCOMPARE(m.getOtpCaption(), QStringLiteral("Get OTP"));
        QVERIFY(!m.mobileLocked());
        // One second of the 60 had passed, leaving 59. Moving on by 70 goes beyond the old end,
        // and the caption must still be the one set by the reset.
        rig.clock.advance(70.0);
        QCOMPARE(m.getOtpCaption(), QStringLiteral("Get OTP"));
    }

    // n_logout away from the login screen ends the session on this device, token included.
    void logoutFromTheServer()
    {
        AccountRig rig;
        QVERIFY(rig.connect());
        // The rig starts on the login scene, so the test has to leave it first; otherwise being on
        // it at the end would prove nothing.
        rig.scenes.LoadScene(Constant::SCENE_LOBBY);
        PreferenceManager::SetUserProfile(sampleProfile());
        PreferenceManager::SetUserToken(QStringLiteral("session-token-1"));
        PreferenceManager::SaveLoginCred(
            LoginReqModel{QStringLiteral("9000000007"), {}, QStringLiteral("s"), {}, {}});
        PreferenceManager::SetChatStatus(EnableStatus::ENABLE);
        // The test sends no logout request beforehand: this is the server ending the session on
        // its own, and its text becomes the toast.
        QVERIFY(rig.answer(rpcAnswer(RPC::LOGOUT, true, {},
                                     QStringLiteral("You have been logged out. Please login again."))));
        rig.settle();
        QCOMPARE(rig.scenes.activeScene(), Constant::SCENE_LOGIN);
        QCOMPARE(rig.toasts.last(), QStringLiteral("You have been logged out. Please login again."));
        QVERIFY(PreferenceManager::GetUserToken().isEmpty());
        QVERIFY(!PreferenceManager::GetLoginCred());
        // The chat status is a setting and not part of the session, so it survives the logout.
        QVERIFY(PreferenceManager::GetChatStatus());
    }

    // Logout by the person: the session goes, the hub connection closes, Google signs out.
    void logoutByThePerson()
    {
        AccountRig rig;
        QVERIFY(rig.connect());
        PreferenceManager::SetUserProfile(sampleProfile());
        PreferenceManager::SetUserToken(QStringLiteral("session-token-1"));
        int done = 0;
        // The completion reaches the counter through the sign-out hook set in the rig. A count of
        // exactly one shows that it is neither lost nor run twice on the way.
        rig.rpc->Logout([&done] { ++done; });
        rig.settle();
        QCOMPARE(done, 1);
        QVERIFY(PreferenceManager::GetUserToken().isEmpty());
        QVERIFY(!PreferenceManager::GetUserProfile());
        // Asks only that the connection is no longer up, so a state between connected and closed
        // passes as well.
        QVERIFY(rig.session->ConnectionState() != signalr::ConnectionState::Connected);
    }
};

// Runs the tests on a QCoreApplication, without a GUI. The moc file is included below because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestAccount)
#include "tst_account.moc"
