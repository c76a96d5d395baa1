#include "platform/cipher/Encrypt.h"
#include "platform/services/ShareSheet.h"
#include "services/core/SceneManager.h"
#include "services/feedback/ToastController.h"
#include "services/feedback/ToastItem.h"
#include "services/preferences/Constant.h"
#include "services/preferences/PreferenceManager.h"
#include "net/rpc/RpcController.h"
#include "account/MobileVerificationDialogController.h"
#include "shell/AppContext.h"
#include "support/ClientDeployment.h"
#include "support/ServerProcess.h"
#include "wallet/WelcomeBonusDialogController.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

// The welcome bonus and the invitation as the lobby runs them, against ludo-server over real
// sockets and the real clock: a user with a verified number claims from the offer and the balance
// grows by the bonus; a second claim shows the server's refusal; the invitation hands the icon,
// the subject and the referral text to the share sheet.
using namespace ludo;

class TestWalletServer : public QObject
{
    Q_OBJECT

    static constexpr int Wait = 15000;
    testing::ServerProcess m_server{{}, QByteArray(testing::ClientTimeouts) + "[contact]\nIsBonusLive = true\nBonusAmt = 10\n", true};
    // A store of its own for the verification: this machine's device id claimed on the first one.
    testing::ServerProcess m_fresh{{}, QByteArray(testing::ClientTimeouts) + "[contact]\nIsBonusLive = true\nBonusAmt = 10\n", true};
    QJsonObject m_user;

    std::unique_ptr<AppContext> run(const QString &folder, ShareSheet *share, const testing::ServerProcess &server)
    {
        AppContext::Options o;
        o.settingsFile = folder + QStringLiteral("/prefs.ini");
        o.dataDirectory = folder;
        o.useKeychain = false;
        o.audio = false;
        o.shareSheet = share;
        o.shareCacheFolder = folder + QStringLiteral("/cache");
        const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(server.port());
        config::DeploymentSettings d = testing::clientDeployment(server.port());
        d.PredefinedBaseUrl = base;
        o.deployment = d;
        return std::make_unique<AppContext>(o);
    }

    // Signs the operator-made user in through the start-up screen and reads the profile.
    std::unique_ptr<AppContext> signedIn(const QString &folder, const QJsonObject &user, ShareSheet *share,
                                         const testing::ServerProcess &server)
    {
        auto app = run(folder, share, server);
        UserProfileModel profile;
        profile.UserId = user.value(QStringLiteral("UserId")).toString();
        PreferenceManager::SetUserProfile(profile);
        PreferenceManager::SetUserToken(user.value(QStringLiteral("UserToken")).toString());
        app->start();
        if (!QTest::qWaitFor([&] { return app->scenes().activeScene() == Constant::SCENE_LOBBY; }, Wait))
            qWarning("the lobby did not open");
        bool fetched = false;
        app->rpc()->GetUserData(profile.UserId, [&fetched](const UserProfileModel &) { fetched = true; });
        if (!QTest::qWaitFor([&] { return fetched; }, Wait))
            qWarning("no profile came");
        return app;
    }

    bool toasted(AppContext &app, const QString &text) const
    {
        for (const auto *toast : app.toast().toasts()) {
            if (toast->text() == text)
                return true;
        }
        return false;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // An operator-made user whose number is verified, so that nothing but the claim credits the bonus.
        const auto made = m_server.runOnce({QStringLiteral("--create-user"), QStringLiteral("Asha"), QStringLiteral("--mobile"),
                                            QStringLiteral("9876500042"), QStringLiteral("--quiet")});
        QVERIFY2(made.code == 0, made.err.constData());
        m_user = QJsonDocument::fromJson(made.out).object();
        QVERIFY(m_server.start());
        QVERIFY(m_fresh.start());
    }
    void cleanup() { Encrypt::clearInitVector(); }

    void claimOnceThenRefused()
    {
        QTemporaryDir folder;
        RecordingShareSheet share;
        auto app = signedIn(folder.path(), m_user, &share, m_server);
        QVERIFY(app->mobileVerified());
        const double before = app->coins();

        app->openWelcomeBonus();
        QVERIFY(app->welcomeBonus().isVisible());
        QCOMPARE(app->welcomeBonus().amountText(), QStringLiteral("Rs. 10/-"));
        app->welcomeBonus().ClaimClicked();
        QTRY_COMPARE_WITH_TIMEOUT(app->coins(), before + 10.0, Wait);

        // Offered again, claimed again: the server says no, the balance stays.
        app->openWelcomeBonus();
        app->welcomeBonus().ClaimClicked();
        QTRY_VERIFY_WITH_TIMEOUT(toasted(*app, QStringLiteral("You have already claimed the welcome bonus!")), Wait);
        QCOMPARE(app->coins(), before + 10.0);

        // The invitation: the icon as capture.png, the brand in the subject, the link and the code.
        app->shareInvitation();
        QCOMPARE(share.shared().size(), 1);
        const ShareRequest sent = share.shared().first();
        QCOMPARE(QFileInfo(sent.file).fileName(), QStringLiteral("capture.png"));
        QCOMPARE(QFileInfo(sent.file).absolutePath(), QFileInfo(folder.path() + QStringLiteral("/cache")).absoluteFilePath());
        QVERIFY(!QImage(sent.file).isNull());
        QCOMPARE(sent.subject, QStringLiteral("Let's Play Ludo"));
        const UserProfileModel profile = *PreferenceManager::GetUserProfile();
        QVERIFY(!profile.RefferCode.isEmpty());
        QCOMPARE(sent.text, QStringLiteral("http://127.0.0.1:%1/pages/download %2").arg(m_server.port()).arg(profile.RefferCode));
    }

    // An unverified player claims: the number is verified first, which credits the live bonus
    // itself, so no claim follows and no refusal is shown.
    void claimVerifiesTheNumberFirst()
    {
        const auto made = m_fresh.runOnce({QStringLiteral("--create-user"), QStringLiteral("Ravi"), QStringLiteral("--quiet")});
        QVERIFY2(made.code == 0, made.err.constData());
        QTemporaryDir folder;
        RecordingShareSheet share;
        auto app = signedIn(folder.path(), QJsonDocument::fromJson(made.out).object(), &share, m_fresh);
        QVERIFY(!app->mobileVerified());
        const double before = app->coins();

        app->openWelcomeBonus();
        app->welcomeBonus().ClaimClicked();
        MobileVerificationDialogController &verification = *app->mobileVerification();
        QVERIFY(verification.visible());
        verification.setMobileNo(QStringLiteral("9876500043"));
        verification.mobileEditingFinished();
        QTRY_VERIFY_WITH_TIMEOUT(verification.getOtpEnabled(), Wait);
        verification.getOtp();
        QTRY_COMPARE_WITH_TIMEOUT(m_fresh.lastCodeSentTo(QStringLiteral("9876500043")).size(), 6, Wait);
        verification.setOtp(m_fresh.lastCodeSentTo(QStringLiteral("9876500043")));
        verification.otpEditingFinished();
        QTRY_VERIFY_WITH_TIMEOUT(verification.verifyEnabled(), Wait);
        verification.verify();
        QTRY_VERIFY_WITH_TIMEOUT(PreferenceManager::GetUserProfile()->IsClaimedBonus, Wait);
        QTRY_COMPARE_WITH_TIMEOUT(app->coins(), before + 10.0, Wait);
        QTest::qWait(500); // wall clock only, to let a claim that should not have gone out be answered
        QVERIFY(!toasted(*app, QStringLiteral("You have already claimed the welcome bonus!")));
        QCOMPARE(app->coins(), before + 10.0);
    }
};

QTEST_MAIN(TestWalletServer)
#include "tst_wallet_server.moc"
