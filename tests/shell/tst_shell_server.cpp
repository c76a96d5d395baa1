#include "game/online/OnlineTablePanels.h"
#include "game/online/SearchingPanelController.h"
#include "game/session/LEventController.h"
#include "game/session/OnlineTableSession.h"
#include "game/table/LGameController.h"
#include "net/session/ServerManager.h"
#include "platform/cipher/Encrypt.h"
#include "services/core/SceneManager.h"
#include "services/preferences/Constant.h"
#include "services/preferences/PreferenceManager.h"
#include "shell/AppContext.h"
#include "support/ServerProcess.h"

#include <QTemporaryDir>
#include <QTest>

// The entry point of online play against ludo-server on an ephemeral loopback port, over real
// sockets and the real clock: the signed-in user opens an online table and the game screen comes
// up with the online table in a room. Every wait is bounded.
using namespace ludo;

class TestShellServer : public QObject
{
    Q_OBJECT

    testing::ServerProcess m_server{{}, testing::ClientTimeouts, true};
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_server.start()); }
    void cleanup() { Encrypt::clearInitVector(); }

    void openOnlineTableShowsTheTableInARoom()
    {
        const QJsonObject user = m_server.createUser(QStringLiteral("asha"));
        QVERIFY(!user.value(QStringLiteral("UserToken")).toString().isEmpty());
        AppContext::Options o;
        o.settingsFile = m_dir.filePath(QStringLiteral("prefs.ini"));
        o.dataDirectory = m_dir.path();
        o.useKeychain = false;
        o.audio = false;
        config::DeploymentSettings d;
        d.serverAddress = QStringLiteral("127.0.0.1:%1").arg(m_server.port());
        d.IsAllowHttp = true;
        d.APIBaseURL = QStringLiteral("http://127.0.0.1:%1/api/method").arg(m_server.port());
        d.BrandName = QStringLiteral("Ludo");
        d.GameServerKey = testing::HubKey;
        d.APIKey = testing::ApiKey;
        d.CipherIV = QString::fromLatin1(testing::CipherIV.toHex());
        o.deployment = d;
        AppContext context(o);
        UserProfileModel profile;
        profile.UserId = user.value(QStringLiteral("UserId")).toString();
        PreferenceManager::SetUserProfile(profile);
        PreferenceManager::SetUserToken(user.value(QStringLiteral("UserToken")).toString());

        QVERIFY(context.openOnlineTable(GameMode::QUICK, 0, 2));
        QTRY_COMPARE_WITH_TIMEOUT(context.scenes().activeScene(), Constant::SCENE_GAME, 15000);
        QVERIFY(context.game());
        QVERIFY(context.onlineSession());
        QCOMPARE(context.game()->gameType(), GameType::ONLINE);
        QCOMPARE(context.game()->gameMode(), GameMode::QUICK);
        QTRY_VERIFY_WITH_TIMEOUT(!context.onlineSession()->events()->ActiveRoom().RoomId.isEmpty(), 15000);
        QCOMPARE(context.tableEventsObject(), context.onlineSession()->events());
        // The panels come with the table, the matchmaking one searching.
        QVERIFY(context.tablePanels());
        QCOMPARE(context.tablePanelsObject(), context.tablePanels());
        QVERIFY(context.tablePanels()->searching()->isVisible());
        QCOMPARE(PreferenceManager::GetTableInfo()->LobbyName, QStringLiteral("ONLINE_QUICK_2_0"));
    }
};

QTEST_MAIN(TestShellServer)
#include "tst_shell_server.moc"
