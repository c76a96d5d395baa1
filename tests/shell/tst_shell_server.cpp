#include "game/online/OnlineTablePanels.h"
#include "game/online/SearchingPanelController.h"
#include "game/online/TournyWinDialogController.h"
#include "game/session/LEventController.h"
#include "game/session/OnlineTableSession.h"
#include "game/table/LGameController.h"
#include "net/session/ServerManager.h"
#include "platform/cipher/Encrypt.h"
#include "services/core/SceneManager.h"
#include "services/preferences/Constant.h"
#include "services/preferences/PreferenceManager.h"
#include "shell/AppContext.h"
#include "support/ClientDeployment.h"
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
    // A free tournament whose tables are served on the server's second port.
    testing::ServerProcess m_tournamentServer{{}, testing::ClientTimeouts + "[lobby]\nPace = 1\n[tournament]\nEntryFee = 0\n", true};
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        m_tournamentServer.enableTournamentPort();
        QVERIFY2(m_tournamentServer.start(), m_tournamentServer.errors().constData());
        QVERIFY(m_tournamentServer.tournamentPort() != m_tournamentServer.port());
    }
    void cleanup() { Encrypt::clearInitVector(); }

    // The developer path into a tournament: the entry is bought, the connection moves to the
    // tournament's port (the table's PluginUrl) and the table sits in the room promised to it;
    // leaving brings the connection back to the default server and the lobby.
    void tournamentTableMovesToItsServerAndBack()
    {
        const QJsonObject user = m_tournamentServer.createUser(QStringLiteral("ravi"));
        QVERIFY(!user.value(QStringLiteral("UserToken")).toString().isEmpty());
        QTemporaryDir dir;
        AppContext::Options o;
        o.settingsFile = dir.filePath(QStringLiteral("prefs.ini"));
        o.dataDirectory = dir.path();
        o.useKeychain = false;
        o.audio = false;
        o.deployment = testing::clientDeployment(m_tournamentServer.port());
        AppContext context(o);
        UserProfileModel profile;
        profile.UserId = user.value(QStringLiteral("UserId")).toString();
        PreferenceManager::SetUserProfile(profile);
        PreferenceManager::SetUserToken(user.value(QStringLiteral("UserToken")).toString());

        QVERIFY(context.joinTournament());
        QTRY_COMPARE_WITH_TIMEOUT(context.scenes().activeScene(), Constant::SCENE_GAME, 15000);
        QVERIFY(context.game());
        QCOMPARE(context.game()->gameMode(), GameMode::TOURNAMENT);
        const TableInfoModel stored = *PreferenceManager::GetTableInfo();
        QCOMPARE(stored.PluginUrl, QStringLiteral("127.0.0.1:%1").arg(m_tournamentServer.tournamentPort()));
        QCOMPARE(stored.TId, QStringLiteral("T1"));
        QVERIFY(stored.IsJoinRoom);
        QTRY_COMPARE_WITH_TIMEOUT(context.onlineSession()->events()->ActiveRoom().RoomId, stored.RoomId, 15000);
        QVERIFY(context.onlineSession()->IsOnTournamentServer());
        QVERIFY(context.server()->GetServerAddress().contains(QStringLiteral(":%1/").arg(m_tournamentServer.tournamentPort())));
        QVERIFY(context.tablePanels());
        QVERIFY(!context.tablePanels()->tournamentEnd()->isVisible());

        // "Play Again" at the end: out of the room and back, then the next entry's own room on the
        // tournament's server again.
        context.tablePanels()->tournamentEnd()->InitDialog(TournyGameEndData{30, 20, 2});
        context.tablePanels()->tournamentEnd()->tapPlayAgain();
        QTRY_VERIFY_WITH_TIMEOUT(PreferenceManager::GetTableInfo()->RoomId != stored.RoomId, 15000);
        const QString nextRoom = PreferenceManager::GetTableInfo()->RoomId;
        QTRY_VERIFY_WITH_TIMEOUT(context.onlineSession() && context.onlineSession()->events()->ActiveRoom().RoomId == nextRoom, 15000);
        QVERIFY(context.server()->GetServerAddress().contains(QStringLiteral(":%1/").arg(m_tournamentServer.tournamentPort())));

        context.game()->LeavePlayerResponse();
        QTRY_COMPARE_WITH_TIMEOUT(context.scenes().activeScene(), Constant::SCENE_LOBBY, 15000);
        QVERIFY(context.server()->GetServerAddress().contains(QStringLiteral(":%1/").arg(m_tournamentServer.port())));
        QTRY_COMPARE_WITH_TIMEOUT(context.server()->ConnectionState(), signalr::ConnectionState::Connected, 15000);
    }

    void openOnlineTableShowsTheTableInARoom()
    {
        const QJsonObject user = m_server.createUser(QStringLiteral("asha"));
        QVERIFY(!user.value(QStringLiteral("UserToken")).toString().isEmpty());
        AppContext::Options o;
        o.settingsFile = m_dir.filePath(QStringLiteral("prefs.ini"));
        o.dataDirectory = m_dir.path();
        o.useKeychain = false;
        o.audio = false;
        o.deployment = testing::clientDeployment(m_server.port());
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
