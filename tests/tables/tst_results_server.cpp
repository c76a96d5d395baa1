// An online table played to its end against ludo-server on an ephemeral loopback port, over real
// sockets and the real clock: the application's table and a second player on the wire meet in one
// room; a timer table at a fast pace ends by its clock; the results show the server's standings and
// amounts, the second player's balance in the ledger matches them, "Play again" searches anew with
// a fresh record, and the game menu's exit leaves that search. Every wait is bounded.

#include "game/session/LEventController.h"
#include "game/session/OnlineTableSession.h"
#include "game/table/GameMenuController.h"
#include "game/table/GameWinDialogController.h"
#include "game/table/LGameController.h"
#include "platform/cipher/Encrypt.h"
#include "platform/json/Json.h"
#include "records/ContactModel.h"
#include "records/EventVocabulary.h"
#include "records/TableInfoModel.h"
#include "records/UserProfileModel.h"
#include "services/core/SceneManager.h"
#include "services/preferences/Constant.h"
#include "services/preferences/PreferenceManager.h"
#include "shell/AppContext.h"
#include "support/HubClient.h"
#include "support/ClientDeployment.h"
#include "support/ServerProcess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

using namespace ludo;

class TestResultsServer : public QObject
{
    Q_OBJECT

    static constexpr int Wait = 20000;
    // A timer table of 30 s at a tenth of the pace ends in about 3 s; nobody is put out for
    // missed turns (neither player taps).
    testing::ServerProcess m_server{{}, testing::ClientTimeouts +
                                            "[lobby]\nClassicFixTimeBets = 0, 10\nPlayerCounts = 2\nPrizePercent = 90\n"
                                            "Pace = 0.1\nGameLength = 30\nMaxTurnSkip = 1000\nLockedFrom = 0\n",
                                    true};
    QTemporaryDir m_dir;
    QJsonObject m_asha, m_ravi;

    QJsonObject richUser(const QString &name)
    {
        const auto run = m_server.runOnce({QStringLiteral("--create-user"), name, QStringLiteral("--credit"),
                                           QStringLiteral("100"), QStringLiteral("--quiet")});
        return run.code == 0 ? QJsonDocument::fromJson(run.out).object() : QJsonObject();
    }

    std::unique_ptr<AppContext> client(const QJsonObject &user)
    {
        AppContext::Options o;
        o.settingsFile = m_dir.filePath(QStringLiteral("asha/prefs.ini"));
        o.dataDirectory = m_dir.filePath(QStringLiteral("asha"));
        o.useKeychain = false;
        o.audio = false;
        config::DeploymentSettings d = testing::clientDeployment(m_server.port());
        o.deployment = d;
        auto context = std::make_unique<AppContext>(o);
        UserProfileModel profile;
        profile.UserId = user.value(QStringLiteral("UserId")).toString();
        profile.Coins = 100;
        PreferenceManager::SetUserProfile(profile);
        PreferenceManager::SetUserToken(user.value(QStringLiteral("UserToken")).toString());
        return context;
    }

    static int eventsOf(const HubClient &hub, LEventCode code)
    {
        int n = 0;
        for (const BaseDataModel &e : hub.envelopes)
            n += e.Type == RequestType::EVENT && e.Method == eventMethod(code) ? 1 : 0;
        return n;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_asha = richUser(QStringLiteral("asha"));
        m_ravi = richUser(QStringLiteral("ravi"));
        QVERIFY(!m_asha.value(QStringLiteral("UserToken")).toString().isEmpty());
        QVERIFY(!m_ravi.value(QStringLiteral("UserToken")).toString().isEmpty());
        QVERIFY2(m_server.start(), m_server.errors().constData());
    }
    void cleanup() { Encrypt::clearInitVector(); }

    void aTimerTableToItsResultsAndASearchAgain()
    {
        auto context = client(m_asha);
        const QString asha = m_asha.value(QStringLiteral("UserId")).toString();
        const QString ravi = m_ravi.value(QStringLiteral("UserId")).toString();
        QVERIFY(context->openOnlineTable(GameMode::CLASSICFIXTIME, 10, 2));
        QTRY_COMPARE_WITH_TIMEOUT(context->scenes().activeScene(), Constant::SCENE_GAME, Wait);
        QTRY_VERIFY_WITH_TIMEOUT(context->onlineSession() &&
                                     !context->onlineSession()->events()->ActiveRoom().RoomId.isEmpty(),
                                 Wait);
        const QString room = context->onlineSession()->events()->ActiveRoom().RoomId;
        QPointer<LGameController> first = context->game();
        GameWinDialogController *results = first->winDialogController();
        QVERIFY(results->playAgainOffered());

        // The second player joins the waiting room at random, as the lobby's table would.
        HubClient other(m_server.port(), m_server.key, m_server.iv);
        QVERIFY(other.open());
        QVERIFY(other.signIn(m_ravi));
        const qsizetype before = other.calls.size();
        other.send(QStringLiteral("JoinRoom"), {{"lobby", "ONLINE_CLASSICFIXTIME_2_10"},
                                                {"roomName", "ONLINE_CLASSICFIXTIME_10"},
                                                {"Plugin", "LudoPluginTimer"},
                                                {"Method", "2"}});
        QVERIFY(QTest::qWaitFor([&] { return other.calls.size() > before; }, Wait));
        QVERIFY2(other.calls.last().first == QLatin1String("OnRoomJoined"),
                 qPrintable(QJsonDocument(other.calls.last().second).toJson(QJsonDocument::Compact)));
        QCOMPARE(other.calls.last().second.value(QStringLiteral("RoomId")).toString(), room);
        const QString lobbyId = other.calls.last().second.value(QStringLiteral("LobbyId")).toString();
        BaseDataModel init;
        init.Type = RequestType::EVENT;
        init.RoomId = room;
        init.LobbyId = lobbyId;
        init.Method = eventMethod(LEventCode::GAME_INIT);
        init.Data = QJsonObject{{"UserId", ravi}};
        other.send(QStringLiteral("OnRequestEvent"), json::toObject(init));

        // The clock ends the game: both hear the standings, and the table shows them.
        QTRY_VERIFY_WITH_TIMEOUT(results->isVisible(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(eventsOf(other, LEventCode::SET_WINNER) > 0, Wait);
        QCOMPARE(results->items().size(), 2);
        QCOMPARE(results->entryAmountText(), QStringLiteral("\u20B910"));
        const WinnerItem *top = results->items().at(0);
        const WinnerItem *second = results->items().at(1);
        QCOMPARE(top->rank(), 1);
        QCOMPARE(top->amountText(), QStringLiteral("+18")); // 90% of both entries
        QVERIFY(!top->amountNegative());
        QCOMPARE(second->amountText(), QStringLiteral("-10"));
        QVERIFY(second->amountNegative());
        QVERIFY(top->scoreText().startsWith(u'(')); // points on a timer table
        QCOMPARE(results->myRank(), top->userId() == asha ? 1 : 2);
        QCOMPARE(results->secondsLeft() > 0, true);

        // The ledger agrees with the standings.
        const auto balance = other.rpc(QStringLiteral("getusercoinbalanceguid"), {{"UserId", ravi}});
        QVERIFY(balance && balance->Status);
        const double coins = balance->Data.toObject().value(QStringLiteral("Coins")).toDouble();
        QCOMPARE(coins, top->userId() == ravi ? 108.0 : 90.0);

        // Play again: out of the finished room once, and a new search with a fresh record.
        results->playAgain();
        results->backToLobby(); // changes nothing more
        QTRY_VERIFY_WITH_TIMEOUT(context->game() && context->game() != first.data(), Wait);
        QCOMPARE(context->scenes().activeScene(), Constant::SCENE_GAME);
        const TableInfoModel again = *PreferenceManager::GetTableInfo();
        QCOMPARE(again.gameType, GameType::ONLINE);
        QCOMPARE(again.gameMode, GameMode::CLASSICFIXTIME);
        QCOMPARE(again.LobbyName, QStringLiteral("ONLINE_CLASSICFIXTIME_2_10"));
        QCOMPARE(again.RoomName, QStringLiteral("ONLINE_CLASSICFIXTIME_10"));
        QVERIFY(!again.IsJoinRoom && again.RoomId.isEmpty() && again.LobbyId.isEmpty());
        QVERIFY(again.IsNewJoiner);
        QTRY_VERIFY_WITH_TIMEOUT(context->onlineSession() &&
                                     !context->onlineSession()->events()->ActiveRoom().RoomId.isEmpty(),
                                 Wait);
        QVERIFY(context->onlineSession()->events()->ActiveRoom().RoomId != room);

        // The game menu's exit on an online table asks first; "Yes" asks the server, whose answer
        // takes the table back to the lobby.
        LGameController *searching = context->game();
        searching->gameMenuController()->Show(GameType::ONLINE);
        searching->gameMenuController()->choose(QStringLiteral("exit"));
        QVERIFY(searching->exitConfirmationController()->isVisible());
        QCOMPARE(context->scenes().activeScene(), Constant::SCENE_GAME);
        searching->exitConfirmationController()->yes();
        QTRY_COMPARE_WITH_TIMEOUT(context->scenes().activeScene(), Constant::SCENE_LOBBY, Wait);
        QVERIFY(!context->game());
    }
};

QTEST_MAIN(TestResultsServer)
#include "tst_results_server.moc"
