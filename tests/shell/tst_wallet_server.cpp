#include "platform/cipher/Encrypt.h"
#include "platform/services/ShareSheet.h"
#include "services/core/SceneManager.h"
#include "services/feedback/ToastController.h"
#include "services/feedback/ToastItem.h"
#include "services/preferences/Constant.h"
#include "services/preferences/PreferenceManager.h"
#include "net/rpc/RpcController.h"
#include "shell/AppContext.h"
#include "support/ServerProcess.h"
#include "wallet/WelcomeBonusDialogController.h"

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
    QJsonObject m_user;

    std::unique_ptr<AppContext> run(const QString &folder, ShareSheet *share)
    {
        AppContext::Options o;
        o.settingsFile = folder + QStringLiteral("/prefs.ini");
        o.dataDirectory = folder;
        o.useKeychain = false;
        o.audio = false;
        o.shareSheet = share;
        o.shareCacheFolder = folder + QStringLiteral("/cache");
        config::DeploymentSettings d;
        const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(m_server.port());
        d.serverAddress = QStringLiteral("127.0.0.1:%1").arg(m_server.port());
        d.IsAllowHttp = true;
        d.APIBaseURL = base + QStringLiteral("api/method");
        d.PredefinedBaseUrl = base;
        d.BrandName = QStringLiteral("Ludo");
        d.GameServerKey = testing::HubKey;
        d.APIKey = testing::ApiKey;
        d.CipherIV = QString::fromLatin1(testing::CipherIV.toHex());
        o.deployment = d;
        return std::make_unique<AppContext>(o);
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
    }
    void cleanup() { Encrypt::clearInitVector(); }

    void claimOnceThenRefused()
    {
        QTemporaryDir folder;
        RecordingShareSheet share;
        auto app = run(folder.path(), &share);
        UserProfileModel signedIn;
        signedIn.UserId = m_user.value(QStringLiteral("UserId")).toString();
        PreferenceManager::SetUserProfile(signedIn);
        PreferenceManager::SetUserToken(m_user.value(QStringLiteral("UserToken")).toString());
        app->start();
        QTRY_COMPARE_WITH_TIMEOUT(app->scenes().activeScene(), Constant::SCENE_LOBBY, Wait);
        bool fetched = false;
        app->rpc()->GetUserData(signedIn.UserId, [&fetched](const UserProfileModel &) { fetched = true; });
        QTRY_VERIFY_WITH_TIMEOUT(fetched, Wait);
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
        QTRY_VERIFY_WITH_TIMEOUT(!app->toast().toasts().isEmpty() &&
                                     app->toast().toasts().last()->text() ==
                                         QStringLiteral("You have already claimed the welcome bonus!"),
                                 Wait);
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
};

QTEST_MAIN(TestWalletServer)
#include "tst_wallet_server.moc"
