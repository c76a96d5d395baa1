// The table dialogs against ludo-server on an ephemeral loopback port, over real sockets and the
// real clock: the online dialog shows the server's levels (a free one, locked ones for a new
// player) and a chosen bet opens an online table the server seats; the turbo dialog's list comes
// from api/bet-list, which answers only the proved user. Every wait is bounded.
#include "game/online/OnlineTablePanels.h"
#include "game/online/PrivateRoomInfoDialogController.h"
#include "game/session/LEventController.h"
#include "game/session/OnlineTableSession.h"
#include "game/table/GameWinDialogController.h"
#include "game/table/LGameController.h"
#include "records/EventRequests.h"
#include "records/EventVocabulary.h"
#include "platform/cipher/Encrypt.h"
#include "platform/json/Json.h"
#include "services/core/SceneManager.h"
#include "services/feedback/ApplicationDialogManager.h"
#include "services/feedback/LoaderDialogController.h"
#include "services/preferences/Constant.h"
#include "services/preferences/PreferenceManager.h"
#include "shell/AppContext.h"
#include "support/HubClient.h"
#include "support/ClientDeployment.h"
#include "support/ServerProcess.h"
#include "tables/OnlineGameSettingsController.h"
#include "tables/OnlineTurboTimerController.h"
#include "tables/PrivateTableDialogs.h"
#include "tables/TableScreens.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace ludo;

class TestTablesServer : public QObject
{
    Q_OBJECT

    static constexpr int Wait = 15000;
    testing::ServerProcess m_server{{}, testing::ClientTimeouts, true};
    QTemporaryDir m_dir;
    QJsonObject m_asha;
    QJsonObject m_ravi;
    QJsonObject m_meera; // with coins, for a paid private table
    QJsonObject m_dev;

    QJsonObject richUser(const QString &name)
    {
        const auto run = m_server.runOnce({QStringLiteral("--create-user"), name, QStringLiteral("--credit"), QStringLiteral("100"),
                                           QStringLiteral("--quiet")});
        return run.code == 0 ? QJsonDocument::fromJson(run.out).object() : QJsonObject();
    }

    std::unique_ptr<AppContext> client(const QJsonObject &user, const QString &folder, double coins = 0)
    {
        AppContext::Options o;
        o.settingsFile = m_dir.filePath(folder + QStringLiteral("/prefs.ini"));
        o.dataDirectory = m_dir.filePath(folder);
        o.useKeychain = false;
        o.audio = false;
        config::DeploymentSettings d = testing::clientDeployment(m_server.port());
        o.deployment = d;
        auto context = std::make_unique<AppContext>(o);
        UserProfileModel profile;
        profile.UserId = user.value(QStringLiteral("UserId")).toString();
        profile.Coins = coins;
        PreferenceManager::SetUserProfile(profile);
        PreferenceManager::SetUserToken(user.value(QStringLiteral("UserToken")).toString());
        // What getcontactusdata brings at start-up: the service address.
        ContactModel contact;
        contact.BaseUrl = QStringLiteral("http://127.0.0.1:%1/").arg(m_server.port());
        PreferenceManager::SetContactUsData(QString::fromUtf8(json::write(contact)));
        return context;
    }
    static QList<double> amounts(const QList<OnlineGameBetResModel> &bets)
    {
        QList<double> out;
        for (const OnlineGameBetResModel &b : bets)
            out << b.BetAmt;
        return out;
    }
    static QList<bool> locks(const QList<OnlineGameBetResModel> &bets)
    {
        QList<bool> out;
        for (const OnlineGameBetResModel &b : bets)
            out << b.IsLocked;
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_asha = m_server.createUser(QStringLiteral("asha"));
        m_ravi = m_server.createUser(QStringLiteral("ravi"));
        m_meera = richUser(QStringLiteral("meera"));
        m_dev = richUser(QStringLiteral("dev"));
        QVERIFY(!m_meera.value(QStringLiteral("UserToken")).toString().isEmpty());
        QVERIFY(!m_asha.value(QStringLiteral("UserToken")).toString().isEmpty());
        QVERIFY(m_server.start());
    }
    void cleanup() { Encrypt::clearInitVector(); }

    void onlineDialogOpensATableTheServerSeats()
    {
        auto context = client(m_asha, QStringLiteral("asha"));
        QVERIFY(context->openTableDialog(QStringLiteral("online")));
        OnlineGameSettingsController &dialog = context->tables().online();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.betList().isEmpty(), Wait);
        // The development defaults: a free level, and the upper ones locked for a new player.
        QCOMPARE(amounts(dialog.betList()), (QList<double>{0, 10, 25, 50, 100}));
        QCOMPARE(locks(dialog.betList()), (QList<bool>{false, false, false, true, true}));
        QTRY_VERIFY_WITH_TIMEOUT(dialog.isVisible(), Wait);

        dialog.chooseBet(0);
        QCOMPARE(PreferenceManager::GetTableInfo()->LobbyName, QStringLiteral("ONLINE_CLASSIC_2_0"));
        QTRY_COMPARE_WITH_TIMEOUT(context->scenes().activeScene(), Constant::SCENE_GAME, Wait);
        QVERIFY(context->onlineSession());
        QTRY_VERIFY_WITH_TIMEOUT(!context->onlineSession()->events()->ActiveRoom().RoomId.isEmpty(), Wait);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), Wait);
    }

    void turboDialogShowsTheServiceList()
    {
        auto context = client(m_ravi, QStringLiteral("ravi"));
        QVERIFY(context->openTableDialog(QStringLiteral("turbo")));
        OnlineTurboTimerController &dialog = context->tables().turboTimer();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.betList().isEmpty(), Wait);
        QCOMPARE(amounts(dialog.betList()), (QList<double>{0, 10, 25, 50}));
        QCOMPARE(locks(dialog.betList()), (QList<bool>{false, false, false, true}));
        QVERIFY(!context->dialogs().LoaderDialog().isVisible());
    }

    // A private one-goti table for friends: the creator's table opens in the waiting room with the
    // code, a friend's look-up hears the real variant and stake, the friend sits down by the code
    // alone, the game starts, and when the friend walks out the creator's results and both
    // balances show the table's stake and prize.
    void privateTableForFriends()
    {
        auto context = client(m_meera, QStringLiteral("meera"), 100);
        QVERIFY(context->openTableDialog(QStringLiteral("private")));
        PrivateGameSettingsController &dialog = context->tables().privateTable();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.betList().isEmpty(), Wait);
        // The paid private levels of the settings, free ones hidden.
        QCOMPARE(amounts(dialog.betList()), (QList<double>{10, 25, 50, 100}));
        dialog.selectOneGoti();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.betList().isEmpty(), Wait);
        dialog.chooseAmount(0);
        QCOMPARE(dialog.amount(), 10.0);
        dialog.create();
        QTRY_COMPARE_WITH_TIMEOUT(context->scenes().activeScene(), Constant::SCENE_GAME, Wait);
        const TableInfoModel created = *PreferenceManager::GetTableInfo();
        QCOMPARE(created.gameType, GameType::PRIVATE);
        QCOMPARE(created.gameMode, GameMode::QUICK);
        QVERIFY(!created.RoomName.isEmpty() && created.RoomName.size() <= 10);
        QTRY_VERIFY_WITH_TIMEOUT(!context->onlineSession()->events()->ActiveRoom().RoomId.isEmpty(), Wait);
        QTRY_COMPARE_WITH_TIMEOUT(context->tablePanels()->privateWaiting()->roomCode(), created.RoomName, Wait);

        HubClient friendly(m_server.port(), m_server.key, m_server.iv);
        QVERIFY(friendly.open());
        QVERIFY(friendly.signIn(m_dev));
        const auto info = friendly.rpc(QStringLiteral("getpvttable"),
                                       {{"UserId", m_dev.value(QStringLiteral("UserId"))}, {"TblId", created.RoomName}});
        QVERIFY(info && info->Status);
        const auto table = json::fromObject<PvtTblInfoModel>(info->Data.toObject());
        QCOMPARE(table.GameMode, QStringLiteral("One Goti"));
        QCOMPARE(table.BetAmount, QStringLiteral("10"));
        QCOMPARE(table.Players, QStringLiteral("2"));
        const qsizetype before = friendly.calls.size();
        friendly.send(QStringLiteral("JoinRoom"), {{"lobby", "PRIVATE"}, {"roomName", created.RoomName}, {"lobbyId", ""}, {"roomId", ""},
                                                   {"Plugin", "LudoPlugin"}, {"Method", "3"}});
        QVERIFY(QTest::qWaitFor([&] { return friendly.calls.size() > before; }, Wait));
        QCOMPARE(friendly.calls.last().first, QStringLiteral("OnRoomJoined"));
        const QString room = context->onlineSession()->events()->ActiveRoom().RoomId;
        QCOMPARE(friendly.calls.last().second.value(QStringLiteral("RoomId")).toString(), room);

        // Both seated: the friend's table asks for the game, which starts.
        const QString friendId = m_dev.value(QStringLiteral("UserId")).toString();
        const auto event = [&](LEventCode code) {
            BaseDataModel e;
            e.Type = RequestType::EVENT;
            e.RoomId = room;
            e.LobbyId = friendly.calls.last().second.value(QStringLiteral("LobbyId")).toString();
            e.Method = eventMethod(code);
            e.Data = QJsonObject{{"UserId", friendId}};
            return json::toObject(e);
        };
        const auto heard = [&](LEventCode code) {
            for (const BaseDataModel &e : friendly.envelopes)
                if (e.Type == RequestType::EVENT && e.Method == eventMethod(code))
                    return true;
            return false;
        };
        friendly.send(QStringLiteral("OnRequestEvent"), event(LEventCode::GAME_INIT));
        // A private table starts when everyone seated is ready: the creator taps the button, the
        // friend says so.
        QVERIFY(QTest::qWaitFor([&] { return heard(LEventCode::SET_READY_BUTTON_IS_ENABLE); }, Wait));
        QTRY_VERIFY_WITH_TIMEOUT(context->tablePanels()->readyButton()->isVisible(), Wait);
        context->tablePanels()->readyButton()->tap();
        QJsonObject ready = event(LEventCode::SET_PLAYER_READY_STATUS);
        ready[QStringLiteral("Data")] = requestData(ReadyStatusRequest{friendId, true});
        friendly.send(QStringLiteral("OnRequestEvent"), ready);
        QVERIFY(QTest::qWaitFor([&] { return heard(LEventCode::GAME_START_RESPONSE); }, Wait));

        // The friend leaves the running game: the creator is the winner.
        const QJsonObject leave = event(LEventCode::GAME_LEAVE_REQUEST);
        friendly.send(QStringLiteral("OnRequestEvent"), leave);
        GameWinDialogController *results = context->game()->winDialogController();
        QTRY_VERIFY_WITH_TIMEOUT(results->isVisible(), 3 * Wait);
        QVERIFY(!results->playAgainOffered()); // never back into a private room
        QCOMPARE(results->entryAmountText(), QStringLiteral("\u20B910"));
        QVERIFY(results->items().size() >= 1);
        const WinnerItem *top = results->items().at(0);
        QCOMPARE(top->userId(), m_meera.value(QStringLiteral("UserId")).toString());
        QCOMPARE(top->rank(), 1);
        const double prize = table.WinAmt.toDouble();
        QVERIFY(prize > 10);
        QCOMPARE(top->amountText(), QStringLiteral("+") + table.WinAmt); // the prize of the table's level

        // The ledger: the winner paid the entry and took the prize, the friend lost the entry.
        // Each asks for its own: nobody is answered another's balance.
        const auto balanceOf = [&](HubClient &hub, const QJsonObject &user) {
            const auto answer = hub.rpc(QStringLiteral("getusercoinbalanceguid"), {{"UserId", user.value(QStringLiteral("UserId"))}});
            return answer && answer->Status ? answer->Data.toObject().value(QStringLiteral("Coins")).toDouble() : -1.0;
        };
        QCOMPARE(balanceOf(friendly, m_dev), 90.0);
        QCOMPARE(balanceOf(friendly, m_meera), -1.0);
        HubClient creator(m_server.port(), m_server.key, m_server.iv);
        QVERIFY(creator.open());
        QVERIFY(creator.signIn(m_meera));
        QCOMPARE(balanceOf(creator, m_meera), 100.0 - 10.0 + prize);
    }

    // api/bet-list answers the bearer's user only, with the loss information beside the list.
    void betListServiceNeedsTheUser_data()
    {
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<QByteArray>("form");
        QTest::addColumn<bool>("status");
        QTest::newRow("no bearer") << QByteArray() << QByteArray("Lobby=ONLINE_TURBO_2&Players=2") << false;
        QTest::newRow("another user's id") << QByteArray("bearer") << QByteArray("UserId=someone&Lobby=ONLINE_TURBO_2&Players=2") << false;
        QTest::newRow("no such lobby") << QByteArray("bearer") << QByteArray("Lobby=ONLINE_TURBO_3&Players=3") << false;
        QTest::newRow("the user's own") << QByteArray("bearer") << QByteArray("Lobby=ONLINE_TURBO_2&Players=2") << true;
    }
    void betListServiceNeedsTheUser()
    {
        QFETCH(QByteArray, headers);
        QFETCH(QByteArray, form);
        QFETCH(bool, status);
        if (headers == "bearer")
            headers = "Authorization: Bearer " + m_asha.value(QStringLiteral("UserToken")).toString().toUtf8() + "\r\n";
        const testing::RawResponse r = testing::rawRequest(m_server.port(), testing::postForm("/api/bet-list", form, headers));
        QCOMPARE(r.status, 200);
        const QJsonObject answer = QJsonDocument::fromJson(r.body).object();
        QCOMPARE(answer.value(QStringLiteral("Status")).toBool(), status);
        if (!status)
            return;
        const QJsonObject data = answer.value(QStringLiteral("Data")).toObject();
        QCOMPARE(data.value(QStringLiteral("betList")).toArray().size(), 4);
        const QJsonObject losses = data.value(QStringLiteral("gameLossesInfo")).toObject();
        QVERIFY(losses.contains(QStringLiteral("msg")));
        QCOMPARE(losses.value(QStringLiteral("IsEnablePlay")).toBool(), true);
        QCOMPARE(losses.value(QStringLiteral("IsEnableBreak")).toBool(), false);
    }
};

QTEST_MAIN(TestTablesServer)
#include "tst_tables_server.moc"
