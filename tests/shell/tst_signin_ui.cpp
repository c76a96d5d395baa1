/*
 * Renders the start-up, login and lobby screens in a real QQuickView, saves a picture of each at
 * two sizes and checks a few items by object name. The controllers are the real ones, but their
 * network, game server and clock come from a Rig, so requests are answered by hand and time moves
 * only when the test advances it. initTestCase() builds everything once and hangs it on FakeApp,
 * which QML reads as "App"; each slot puts a controller into a state, calls shoot() to load the
 * screen, then looks at the result. Slots share the controllers, so each closes what it opened.
 */
#include "support/NetRig.h"

#include "account/AccountServices.h"
#include "account/GoogleLoginController.h"
#include "account/LoginScreenController.h"
#include "account/MobileVerificationDialogController.h"
#include "account/OtpLoginDialogController.h"
#include "account/RegistrationDialogController.h"
#include "net/rpc/RpcController.h"
#include "services/core/ApplicationManager.h"
#include "services/localization/LocalizationManager.h"
#include "shell/QuickPlay.h"
#include "startup/StartupController.h"
#include "support/SceneItems.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <functional>

// Statically linked QML modules are registered only if something refers to their plugin; without
// these lines the engine would not find the modules at run time.
Q_IMPORT_QML_PLUGIN(Ludo_AppPlugin)
Q_IMPORT_QML_PLUGIN(Ludo_FeedbackPlugin)
Q_IMPORT_QML_PLUGIN(Ludo_StartupPlugin)
Q_IMPORT_QML_PLUGIN(Ludo_AccountPlugin)

using namespace ludo;
using namespace ludo::net;
using namespace ludo::net::test;

namespace {

// What the shell's screens read as "App", made of the test's own objects.
class FakeApp : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *startup MEMBER startup CONSTANT)
    Q_PROPERTY(QObject *login MEMBER login CONSTANT)
    Q_PROPERTY(QObject *mobileVerification MEMBER mobileVerification CONSTANT)
    Q_PROPERTY(QObject *quickPlay MEMBER quickPlay CONSTANT)
    Q_PROPERTY(QObject *developerMenu MEMBER developerMenu CONSTANT)
    Q_PROPERTY(QObject *application MEMBER application CONSTANT)
    Q_PROPERTY(QObject *dialogs MEMBER dialogs CONSTANT)
    Q_PROPERTY(QObject *toast MEMBER toast CONSTANT)
    Q_PROPERTY(QString connectionStatus MEMBER connectionStatus CONSTANT)
    Q_PROPERTY(bool signedIn MEMBER signedIn CONSTANT)
    Q_PROPERTY(QString userName MEMBER userName CONSTANT)
    Q_PROPERTY(double coins MEMBER coins CONSTANT)
    Q_PROPERTY(bool mobileVerified MEMBER mobileVerified CONSTANT)
public:
    // Plain pointers that own nothing: the fixture's unique_ptrs and the Rig hold the objects. The
    // properties are CONSTANT, so QML gets no change signal, and the pointers must be filled in
    // before the first screen is loaded.
    QObject *startup = nullptr;
    QObject *login = nullptr;
    QObject *mobileVerification = nullptr;
    QObject *quickPlay = nullptr;
    QObject *developerMenu = nullptr;
    QObject *application = nullptr;
    QObject *dialogs = nullptr;
    QObject *toast = nullptr;
    // Fixed values for the lobby and status texts. They are independent of the Rig's session, so
    // the pictures do not depend on how far a sign-in got.
    QString connectionStatus = QStringLiteral("Connecting");
    bool signedIn = true;
    QString userName = QStringLiteral("Asha");
    double coins = 25;
    bool mobileVerified = false;
    // Does nothing, but has to exist so that the lobby's logout entry has something to call.
    Q_INVOKABLE void logout() {}
};

} // namespace

// The start-up and sign-in screens as a person sees them, at the phone's and a full-HD size.
class TestSigninUi : public QObject
{
    Q_OBJECT
    std::unique_ptr<Rig> rig;
    // These controllers borrow from the Rig and from each other through raw pointers, for example
    // login from google, so cleanupTestCase() takes them down in an explicit order.
    std::unique_ptr<RpcController> rpc;
    std::unique_ptr<GoogleLoginController> google;
    std::unique_ptr<LoginScreenController> login;
    std::unique_ptr<MobileVerificationDialogController> verification;
    std::unique_ptr<StartupController> startup;
    std::unique_ptr<QuickPlay> quickPlay;
    std::unique_ptr<LocalizationManager> l10n; // made before the views, as the application does
    // Declared before the view, so it also outlives the view, whose root context holds its
    // address.
    FakeApp app;
    std::unique_ptr<QQuickView> view;

    static QString outputDir()
    {
        // LUDO_TEST_OUTPUT picks the folder; unset or empty, the pictures go to test-output under
        // the working directory. mkpath also succeeds when the folder is already there.
        QString out = qEnvironmentVariable("LUDO_TEST_OUTPUT");
        if (out.isEmpty())
            out = QDir::currentPath() + "/test-output";
        QDir().mkpath(out);
        return out;
    }

    // Shows the screen with the shared feedback above it and saves it at both sizes.
    void shoot(const QString &name, const QString &screen, bool keepToasts = false,
               const std::function<void()> &atEachSize = {})
    {
        // The busy overlays wait for answers this test never gives; earlier toasts have had their time.
        rig->dialogs.HideLoader();
        rig->dialogs.HideDataLoader();
        // The 5 seconds pass on the manual clock, not in real time, and the controllers under test
        // run on that clock too. With the two steps of 0.6 below, a plain shot ages them by 6.2
        // seconds; with keepToasts it is 1.2.
        if (!keepToasts)
            rig->clock.advance(5.0);
        // Each shot loads the same Stage.qml and only the screen property differs. The empty
        // source destroys the old root first, so that nothing of it is in use when the component
        // cache is cleared.
        view->setSource(QUrl());
        view->engine()->clearComponentCache();
        // Initial properties are applied while the root object is created, so they have to be set
        // before setSource().
        view->setInitialProperties({{"screen", QUrl("qrc:/Ludo/App/qml/" + screen + ".qml")}});
        view->setSource(QUrl("qrc:/signin-test/Stage.qml"));
        // A broken import or a QML error ends the shot here with the first message. value(0) gives
        // an empty error if the list has none, where at(0) would not be allowed.
        QVERIFY2(view->status() == QQuickView::Ready, qPrintable(view->errors().value(0).toString()));
        // The larger size comes last and stays, so the checks and clicks a slot makes after
        // shoot() see a 1080 by 1920 window.
        for (const QSize size : {QSize(360, 640), QSize(1080, 1920)}) {
            view->resize(size);
            // Moves whatever runs on the clock past its opening moments; the event pass afterwards
            // delivers the resize and the changed bindings before the picture is taken.
            rig->clock.advance(0.6);
            QCoreApplication::processEvents();
            const QImage image = view->grabWindow();
            // grabWindow() returns device pixels, so this holds only at a pixel ratio of 1. At a
            // ratio of 2 the small window would give 720 by 1280.
            QCOMPARE(image.size(), size);
            QVERIFY(
                image.save(outputDir() +
                           QStringLiteral("/%1_%2x%3.png").arg(name).arg(size.width()).arg(size.height())));
            // Catches a screen that loaded without errors but drew little or nothing: a plain
            // background yields a handful of colours.
            QVERIFY(distinctColours(image) > 20);
            // Called while the window still has this size, so layout checks cover both sizes and
            // not just the last.
            if (atEachSize)
                atEachSize();
        }
    }
    static int distinctColours(const QImage &image)
    {
        // Looks at every seventh pixel in both directions to stay quick: 52 by 92 samples for the
        // small picture, 155 by 275 for the large one.
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); y += 7)
            for (int x = 0; x < image.width(); x += 7)
                colours.insert(image.pixel(x, y));
        return colours.size();
    }
    // Searches the whole tree by objectName and returns null if there is no match. The result
    // belongs to the current root, which the next shoot() destroys, so it must not be kept across
    // one.
    QQuickItem *item(const char *name) const { return view->rootObject()->findChild<QQuickItem *>(name); }

private Q_SLOTS:
    void initTestCase()
    {
        // Set before any controller exists. The login screen's hidden guest button and the splash
        // footer both depend on free play being off.
        Constant::IsFun = false;
        rig = std::make_unique<Rig>();
        l10n = std::make_unique<LocalizationManager>();
        RpcController::Options options;
        options.network = &rig->network;
        options.predefinedBaseUrl = PredefinedUrl;
        options.allowHttp = true;
        options.server = rig->session.get();
        options.scheduler = &rig->clock;
        rpc = std::make_unique<RpcController>(options);
        rpc->activate();
        // Lets the activation's own work finish before the connection is made; the slots rely on a
        // connected session for their RPC answers.
        rig->settle();
        QVERIFY(rig->connect());
        google = std::make_unique<GoogleLoginController>(&rig->network);
        // No server has to listen on port 5252, because the requests go to the Rig's fake network.
        // The same base is used for developmentBase below, from which the OTP dialog builds its
        // outbox hint.
        google->setBaseUrl(QStringLiteral("http://127.0.0.1:5252/"));
        // One set of services for both account controllers, so that they share the session, the
        // dialogs and the clock the slots steer.
        AccountServices s;
        s.rpc = rpc.get();
        s.server = rig->session.get();
        s.dialogs = &rig->dialogs;
        s.application = &rig->application;
        s.scenes = &rig->scenes;
        s.scheduler = &rig->clock;
        s.developmentBase = QStringLiteral("http://127.0.0.1:5252/");
        login = std::make_unique<LoginScreenController>(s, google.get());
        verification = std::make_unique<MobileVerificationDialogController>(s);
        StartupController::Dependencies d;
        d.rpc = rpc.get();
        d.server = rig->session.get();
        d.dialogs = &rig->dialogs;
        d.application = &rig->application;
        d.scenes = &rig->scenes;
        d.scheduler = &rig->clock;
        startup = std::make_unique<StartupController>(d);
        quickPlay = std::make_unique<QuickPlay>(rig->scenes);
        app.startup = startup.get();
        app.login = login.get();
        app.mobileVerification = verification.get();
        app.quickPlay = quickPlay.get();
        app.application = &rig->application;
        app.dialogs = &rig->dialogs;
        app.toast = &rig->toast;

        view = std::make_unique<QQuickView>();
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        // Has to be set before a screen is loaded, since the bindings look up "App" as they are
        // created. The context does not take ownership of the object.
        view->engine()->rootContext()->setContextProperty("App", &app);
        view->resize(360, 640);
        view->show();
        // The first grabWindow() needs a window that is really on show; showing it is
        // asynchronous.
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    }
    void cleanupTestCase()
    {
        // The view goes first, because its bindings read the controllers. login goes before
        // google, whose pointer it was given, rpc after the controllers that use it, and the Rig
        // last, since all of them borrow from it.
        view.reset();
        startup.reset();
        verification.reset();
        login.reset();
        google.reset();
        rpc.reset();
        l10n.reset();
        rig.reset();
    }

    // The start-up screen with its version and, outside free-play mode, its footer.
    void splash()
    {
        rig->scenes.LoadScene(Constant::SCENE_SPLASH);
        startup->start();
        rig->settle();
        FakeNetwork::Call *check = rig->network.last("api/authorize");
        QVERIFY(check);
        // The maintenance answer raises a dialog that stops the flow, so the scene does not move
        // on while the picture is taken. The dialog itself is hidden again to leave the splash
        // screen clear.
        check->reply->respond(
            R"({"Method":"authorize","Status":true,"Data":{"MaintenanceModel":{"IsForefull":true,"Msg":"Back soon"},)"
            R"("ActiveAppVersion":{"UpdatedAndroidAppVersion":"1.0","IsFun":false}}})");
        rig->settle();
        rig->dialogs.HideInfoDialog();
        shoot("splash", "SplashScreen");
        QVERIFY(item("startupFooter")->isVisible());
        QCOMPARE(item("versionText")->property("text").toString(), ApplicationManager::GetAppVersion());
        // Leaves the shared start-up flow idle, so that it cannot change scenes during the slots
        // that follow.
        startup->stop();
    }

    void loginScreen()
    {
        rig->scenes.LoadScene(Constant::SCENE_LOGIN);
        login->shown();
        login->setMobileNo("9876543210");
        login->setUserAgreement(true);
        shoot("login", "LoginScreen");
        QVERIFY(item("googleButton")->isVisible());
        // Guest entry belongs to free play, which initTestCase() turned off; the Google button is
        // there regardless.
        QVERIFY(!item("guestButton")->isVisible());
    }

    void otpDialog()
    {
        login->setMobileNo("9876543210");
        login->login();
        // The manual clock makes anything in the dialog that depends on time look the same on each
        // run. With the steps inside shoot(), the first picture is taken 18.6 seconds after
        // login().
        rig->clock.advance(13.0);
        shoot("otp", "LoginScreen");
        QVERIFY(item("otpLoginDialog")->isVisible());
        QCOMPARE(item("otpDevelopmentHint")->property("text").toString(),
                 QString("Development server: the code it sent is at http://127.0.0.1:5252/dev/outbox"));
        // The dialog lives in the shared login controller and would otherwise cover the login
        // screen in later pictures.
        login->otpDialog().back();
    }

    void registrationErrors()
    {
        RegistrationDialogController &r = login->registration();
        login->registerUser();
        r.setUserName("fakerony Asha ");
        // Five digits and a blank: too short for a mobile number, so getOtp() complains without a
        // request being answered.
        r.setMobileNo("98765 ");
        r.setReferral("XY9");
        r.setAgreement(true);
        r.referralEditingFinished();
        rig->settle();
        // The server's refusal of the referral gives the first toast, and getOtp() then gives the
        // second. The order of the two steps is the order of the expected list.
        QVERIFY(rig->answer(rpcAnswer(RPC::VALIDATE_REFERRAL, false, {}, "Invalid referral code!")));
        r.getOtp();
        // The toasts are what this picture is about, so the 5 second step that lets them expire is
        // left out.
        shoot("registration_errors", "LoginScreen", true);
        QVERIFY(item("registrationDialog")->isVisible());
        QCOMPARE(rig->toasts, (QStringList{"Invalid referral code!", "Invalid Mobile No.!"}));
        r.back();
    }

    void googleChooser()
    {
        login->setUserAgreement(true);
        login->setAge18Agreement(true);
        login->google();
        FakeNetwork::Call *list = rig->network.last("dev/idp/accounts");
        QVERIFY(list);
        // The list is answered by hand with two accounts, so the chooser is drawn with rows and
        // not in its waiting state.
        list->reply->respond(R"({"accounts":[{"sub":"s1","email":"asha@example.test","name":"Asha Rao"},)"
                             R"({"sub":"s2","email":"ravi@example.test","name":"Ravi Kumar"}]})");
        shoot("google_chooser", "LoginScreen");
        QVERIFY(item("googleChooser")->isVisible());
        google->cancel();
    }

    // The sign-in screen in Hindi: its labels and the version line read the Hindi file, the
    // Devanagari is drawn and no label runs out of its box, at both sizes.
    void loginScreenInHindi()
    {
        QCOMPARE(LocalizationManager::Instance(), l10n.get()); // the one the views read
        // Switched before the screen is loaded, so it is built in Hindi from the start. The switch
        // back further down happens with the screen still loaded and so checks that labels change
        // in place.
        QVERIFY(l10n->setLanguage(QStringLiteral("hi")));
        rig->scenes.LoadScene(Constant::SCENE_LOGIN);
        login->shown();
        login->setMobileNo("9876543210");
        // A failed QVERIFY in a lambda returns only from the lambda, so the larger size is still
        // drawn and checked after the smaller one failed. The message lists the offending labels.
        const auto fits = [this] {
            const QStringList overflowing = ludo::test::overflowingLabels(view->rootObject());
            QVERIFY2(overflowing.isEmpty(), qPrintable(overflowing.join(u'\n')));
        };
        shoot("login_hi", "LoginScreen", false, fits);
        QCOMPARE(item("loginButton")->property("text").toString(), QStringLiteral("लॉग इन"));
        QCOMPARE(item("registerButton")->property("text").toString(), QStringLiteral("रजिस्टर करें"));
        // The Hindi line is a translated prefix followed by versionText(), while the English one
        // has to equal GetAppVersion() as a whole.
        QCOMPARE(item("loginVersionText")->property("text").toString(),
                 QStringLiteral("संस्करण ") + ApplicationManager::versionText());
        // Also needed by the next slot, which uses the same LocalizationManager.
        QVERIFY(l10n->setLanguage(QStringLiteral("en")));
        QCOMPARE(item("loginButton")->property("text").toString(), QStringLiteral("Login"));
        QCOMPARE(item("loginVersionText")->property("text").toString(), ApplicationManager::GetAppVersion());
    }

    void mobileVerification()
    {
        rig->scenes.LoadScene(Constant::SCENE_LOBBY);
        verification->open();
        verification->setMobileNo("9876543210");
        verification->mobileEditingFinished();
        shoot("mobile_verification", "LobbyScreen");
        QVERIFY(item("mobileVerificationDialog")->isVisible());
        // The dialog lies over the lobby and has to go before the menu button can take the click.
        verification->HideDialog();
        // Logout sits in the lobby's menu.
        QVERIFY(item("lobbyView")->isVisible());
        QQuickItem *menu = item("lobbyMenuButton");
        QVERIFY(menu->isVisible());
        // Clicks the button's centre. Item coordinates start at the item's own corner, so they are
        // mapped to the scene, which for this view matches window coordinates.
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, menu->mapToScene(QPointF(menu->width() / 2, menu->height() / 2)).toPoint());
        QVERIFY(item("lobbyLogout")->isVisible());
    }
};

QTEST_MAIN(TestSigninUi)
#include "tst_signin_ui.moc"
