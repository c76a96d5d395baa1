/*
 * Runs the application as AppContext assembles it, without loading its QML, and checks that user
 * actions lead to the right scene, stored record or message. Most tests build a context from test
 * options, act through a controller or QuickPlay, then read the outcome from the scene manager and
 * PreferenceManager. Those are reached through static access that the context sets up and clears,
 * so a context must exist before preferences are written, and two should not overlap. Time stands
 * still unless a test advances the scheduler. Tables are described by TableInfoModel records,
 * which pass between the screens through the preferences.
 */
#include "game/online/OnlineTablePanels.h"
#include "game/online/PrivateRoomInfoDialogController.h"
#include "game/session/OnlineTableRecord.h"
#include "platform/services/ShareSheet.h"
#include "game/table/GameMenuController.h"
#include "game/table/GameWinDialogController.h"
#include "game/table/LGameController.h"
#include "info/BrowserController.h"
#include "info/InfoScreens.h"
#include "services/feedback/ToastController.h"
#include "services/feedback/ToastItem.h"
#include "shell/ScreenRouter.h"
#include "platform/services/Vibrator.h"
#include "records/LGameRecords.h"
#include "services/core/ApplicationManager.h"
#include "services/core/SceneManager.h"
#include "services/core/UIScaleManager.h"
#include "services/preferences/Constant.h"
#include "services/preferences/PreferenceManager.h"
#include "shell/AppContext.h"
#include "shell/DevelopmentUser.h"
#include "shell/QuickPlay.h"

#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace ludo;

// One object serves all the slots, so the temporary directory lasts for the whole run and is
// removed with it. Whatever must not carry over between rows needs its own file name in there.
class TestShell : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

    AppContext::Options options() const
    {
        AppContext::Options o;
        // With the manual driver, scheduled work moves on by scheduler().advance() and not by the
        // wall clock, so timeouts can be tested without waiting.
        o.driver = Scheduler::Driver::Manual;
        // A new id per call gives each context empty preferences. With a shared file, a user or
        // table stored by one row would still be there in the next.
        o.settingsFile = dir.filePath(QString("prefs-%1.ini").arg(QUuid::createUuid().toString(QUuid::Id128)));
        o.dataDirectory = dir.path();
        o.useKeychain = false;
        o.audio = false;
        return o;
    }

    AppContext::Options serverOptions() const
    {
        // Starts from options(), so the settings file is fresh here too; what is added is a
        // deployment, which makes the application count as having a server.
        AppContext::Options o = options();
        config::DeploymentSettings d;
        // A loopback address keeps requests on this machine. The tests using it check local
        // decisions and never wait for an answer.
        d.serverAddress = QStringLiteral("127.0.0.1:9");
        d.IsAllowHttp = true;
        d.GameServerKey = QStringLiteral("0123456789abcdef0123456789abcdef");
        d.APIKey = QStringLiteral("fedcba9876543210");
        d.CipherIV = QStringLiteral("000102030405060708090a0b0c0d0e0f");
        o.deployment = d;
        return o;
    }

    // Builds a result row with the four fields the tests need; the others keep their defaults.
    static LWinningDataModel winner(const QString &userId, int rank, double winAmt)
    {
        LWinningDataModel row;
        row.UserId = userId;
        row.Name = userId.toUpper();
        row.Rank = rank;
        row.WinAmt = winAmt;
        return row;
    }

    // A table record as each way to a table leaves it stored.
    static TableInfoModel tableOfKind(const QString &kind)
    {
        TableInfoModel table;
        // Local tables return early with just a type and two seats. The online fields stay at
        // their defaults, as no server has touched them.
        if (kind == QLatin1String("computer") || kind == QLatin1String("local")) {
            table.gameType = kind == QLatin1String("computer") ? GameType::COMPUTER : GameType::LOCAL;
            table.MaxPlayer = 2;
            return table;
        }
        // Dereferenced unchecked, which relies on onlineTableRecord offering this mode, bet and
        // seat count; the row "1 goti for 4 at 12.5" below covers the same combination.
        table = *onlineTableRecord(GameMode::QUICK, 12.5, 4, PinColor::green);
        // What the server's table information left in the record while the game ran.
        table.LobbyName = QStringLiteral("lobby-guid");
        table.RoomName = QStringLiteral("room-guid");
        // A fresh record has both flags set. Clearing them here lets the play-again test tell a
        // rebuilt record from a copy of the old one.
        table.IsNewJoiner = false;
        table.IsSearchingEnable = false;
        // The kind "online" matches none of these branches and keeps the record as matchmaking
        // leaves it.
        if (kind == QLatin1String("private")) {
            table.gameType = GameType::PRIVATE;
            table.LobbyName = QStringLiteral("PRIVATE");
            table.RoomName = QStringLiteral("48213377");
        } else if (kind == QLatin1String("resumed")) {
            // The game type stays ONLINE, so a resumed table differs from matchmaking only by the
            // join flag and the ids. A decision based on the type alone would confuse the two.
            table.IsJoinRoom = true;
            table.LobbyId = QStringLiteral("l-1");
            table.RoomId = QStringLiteral("r-1");
        } else if (kind == QLatin1String("tournament")) {
            // Like the resumed table, but with a tournament id in place of the lobby id. The game
            // mode is still QUICK, so it does not reveal the tournament.
            table.IsJoinRoom = true;
            table.TId = QStringLiteral("t-1");
            table.RoomId = QStringLiteral("r-1");
        }
        return table;
    }

private Q_SLOTS:
    void compositionRootPublishesEachLongLivedObject()
    {
        {
            // The inner scope destroys the context before the checks below it.
            AppContext context(options());
            QCOMPARE(ApplicationManager::Instance(), &context.application());
            QCOMPARE(SceneManager::Instance(), &context.scenes());
            QCOMPARE(UIScaleManager::Instance(), &context.uiScale());
            QCOMPARE(Scheduler::Instance(), &context.scheduler());
            QVERIFY(PreferenceManager::store());
        }
        // The static pointers must be null again, or the next context's test could reach objects
        // that are already destroyed.
        QVERIFY(!ApplicationManager::Instance());
        QVERIFY(!SceneManager::Instance());
        QVERIFY(!PreferenceManager::store());
    }

    void startOpensTheStartupSceneAndAppliesDefaultsOnce()
    {
        AppContext context(options());
        // The spy is connected before start(), since it would miss a signal sent earlier. The
        // count of one below shows that start-up goes straight to the splash scene.
        QSignalSpy changed(&context.scenes(), &SceneManager::activeSceneChanged);
        context.start();
        QCOMPARE(context.scenes().activeScene(), Constant::SCENE_SPLASH);
        QCOMPARE(changed.size(), 1);
        // The settings file is new, so these values come from the defaults applied on start-up:
        // both sounds and chat on, vibration off.
        QVERIFY(PreferenceManager::GetBackgroundAudioStatus());
        QVERIFY(PreferenceManager::GetAudioStatus());
        QVERIFY(!PreferenceManager::GetVibrationStatus());
        QVERIFY(PreferenceManager::GetChatStatus());
    }

    void scenesReplaceEachOtherAndUnknownNamesAreRefused()
    {
        AppContext context(options());
        context.start();
        for (const QString &scene : {Constant::SCENE_LOGIN, Constant::SCENE_LOBBY, Constant::SCENE_GAME}) {
            QVERIFY(context.scenes().LoadScene(scene));
            QCOMPARE(context.scenes().activeScene(), scene);
            QVERIFY(context.scenes().activeSceneUrl().isValid());
        }
        // A refused name must return false and also leave the current scene alone, which is the
        // last one loaded by the loop.
        QVERIFY(!context.scenes().LoadScene("_Nowhere"));
        QCOMPARE(context.scenes().activeScene(), Constant::SCENE_GAME);
    }

    void serverScaleRatioReplacesDefaultFromFirstSceneAfterStartup()
    {
        AppContext context(options());
        context.uiScale().initForScreen(1080, 2340);
        QCOMPARE(context.uiScale().scaleFactor(), 0.7);
        // Stored before start() to show that the start-up scene ignores it. 0.5 is exact as a
        // float, so it compares equal as a double; 0.7f would not equal 0.7.
        PreferenceManager::SetScaleRatio(0.5f);
        context.start();
        QCOMPARE(context.uiScale().scaleFactor(), 0.7); // the start-up scene keeps the default
        // Loading the first scene after start-up is what applies the stored ratio, with no further
        // call to the scale manager.
        context.scenes().LoadScene(Constant::SCENE_LOGIN);
        QCOMPARE(context.uiScale().scaleFactor(), 0.5);
    }

    void defaultScaleFactors_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<double>("factor");
        QTest::newRow("1080x2340") << 1080 << 2340 << 0.7;
        QTest::newRow("1080x1920") << 1080 << 1920 << 0.68;
        // Same factor as 1080x1920: turning this screen on its side must not change the scale.
        QTest::newRow("landscape 1920x1080") << 1920 << 1080 << 0.68;
        QTest::newRow("900 wide") << 900 << 1600 << 0.8;
        // This row and the next share a width, yet the factors differ (0.9 and 0.78), so width
        // alone cannot decide. The height is 2.06 times the width here and 2.22 times in the next.
        QTest::newRow("1440x2960") << 1440 << 2960 << 0.9;
        QTest::newRow("1440x3200") << 1440 << 3200 << 0.78;
        QTest::newRow("480x854") << 480 << 854 << 0.31;
        QTest::newRow("480x800") << 480 << 800 << 0.29;
    }
    void defaultScaleFactors()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(double, factor);
        // A static function of the two sides, so this test needs no context or stored preference.
        QCOMPARE(UIScaleManager::defaultFactor(width, height), factor);
    }

    void versionAndVibrationFollowTheSettings()
    {
        AppContext context(options());
        QVERIFY(ApplicationManager::GetAppVersion().startsWith("Version "));
        QCOMPARE(ApplicationManager::GetAppVersion(), "Version " + ApplicationManager::versionText());
        // The context hands out the general vibrator type; the cast reaches the desktop one, whose
        // counter stands in for a real vibration.
        auto *vibrator = dynamic_cast<DesktopVibrator *>(&context.vibrator());
        QVERIFY(vibrator);
        // The setting is changed on a running context, so Vibrate() has to look at it on each
        // call: the count stays 0 while disabled and becomes 1 once enabled.
        PreferenceManager::SetVibrationStatus(EnableStatus::DISABLE);
        context.application().Vibrate();
        QCOMPARE(vibrator->vibrationCount(), 0);
        PreferenceManager::SetVibrationStatus(EnableStatus::ENABLE);
        context.application().Vibrate();
        QCOMPARE(vibrator->vibrationCount(), 1);
    }

    // The start-up screen's local tables: what is chosen is what opens, and a choice a table kind
    // does not offer is not taken.
    void quickPlayOpensTheChosenTable_data()
    {
        QTest::addColumn<bool>("computer");
        QTest::addColumn<int>("players");
        QTest::addColumn<QString>("color");
        QTest::addColumn<GameType>("type");
        QTest::addColumn<int>("seats");
        QTest::addColumn<PinColor>("pinColor");
        QTest::newRow("computer, two, yellow") << true << 2 << "yellow" << GameType::COMPUTER << 2 << PinColor::yellow;
        // Three players are asked for and four seats are expected: an unavailable count moves up
        // to 4 and not down to 2.
        QTest::newRow("computer, three is not offered") << true << 3 << "blue" << GameType::COMPUTER << 4 << PinColor::blue;
        QTest::newRow("pass and play, three") << false << 3 << "red" << GameType::LOCAL << 3 << PinColor::red;
        // Green is a valid colour, but a pass-and-play table does not let it be chosen, so red is
        // stored.
        QTest::newRow("pass and play starts with red") << false << 2 << "green" << GameType::LOCAL << 2 << PinColor::red;
        QTest::newRow("unknown colour keeps red") << true << 4 << "purple" << GameType::COMPUTER << 4 << PinColor::red;
    }
    void quickPlayOpensTheChosenTable()
    {
        QFETCH(bool, computer);
        QFETCH(int, players);
        QFETCH(QString, color);
        QFETCH(GameType, type);
        QFETCH(int, seats);
        QFETCH(PinColor, pinColor);
        AppContext context(options());
        context.start();
        auto *quick = qobject_cast<QuickPlay *>(context.quickPlayObject());
        QVERIFY(quick);
        // The kind of table is set before the players and the colour because it decides which of
        // them are on offer.
        quick->setComputer(computer);
        quick->setPlayers(players);
        quick->setColorName(color);
        QVERIFY(quick->play());
        QCOMPARE(context.scenes().activeScene(), Constant::SCENE_GAME);
        // The stored record is what the game scene opens with, so it is compared here rather than
        // QuickPlay's own properties. The player list must have one entry per seat.
        const auto table = PreferenceManager::GetTableInfo();
        QVERIFY(table);
        QCOMPARE(table->gameType, type);
        QCOMPARE(table->MaxPlayer, seats);
        QCOMPARE(table->pinColor, pinColor);
        QCOMPARE(PreferenceManager::GetPlayersGameData<LPlayerData>()->size(), seats);
    }

    // The online table record names its lobby and room as the lobby's dialogs do; tables the lobby
    // does not offer have no record.
    void onlineTableRecordNamesItsLobby_data()
    {
        QTest::addColumn<GameMode>("variant");
        QTest::addColumn<double>("bet");
        QTest::addColumn<int>("players");
        QTest::addColumn<QString>("lobby");
        QTest::addColumn<QString>("room");
        // The lobby name carries mode, seats and bet, while the room name leaves out the seats. A
        // whole bet prints without decimals: 10.0 becomes "10", and 12.5 stays "12.5".
        QTest::newRow("classic for 2 at 10") << GameMode::CLASSIC << 10.0 << 2 << "ONLINE_CLASSIC_2_10" << "ONLINE_CLASSIC_10";
        QTest::newRow("1 goti for 4 at 12.5") << GameMode::QUICK << 12.5 << 4 << "ONLINE_QUICK_4_12.5" << "ONLINE_QUICK_12.5";
        QTest::newRow("timer for 3 at 0.5") << GameMode::CLASSICFIXTIME << 0.5 << 3 << "ONLINE_CLASSICFIXTIME_3_0.5"
                                            << "ONLINE_CLASSICFIXTIME_0.5";
        // A bet of zero is a valid free table, unlike the negative one below.
        QTest::newRow("free") << GameMode::TURBO << 0.0 << 2 << "ONLINE_TURBO_2_0" << "ONLINE_TURBO_0";
        // Empty names mark rows where no record is expected.
        QTest::newRow("tournaments have their own way in") << GameMode::TOURNAMENT << 10.0 << 2 << "" << "";
        QTest::newRow("five players") << GameMode::CLASSIC << 10.0 << 5 << "" << "";
        QTest::newRow("a negative bet") << GameMode::CLASSIC << -1.0 << 2 << "" << "";
    }
    void onlineTableRecordNamesItsLobby()
    {
        QFETCH(GameMode, variant);
        QFETCH(double, bet);
        QFETCH(int, players);
        QFETCH(QString, lobby);
        QFETCH(QString, room);
        const std::optional<TableInfoModel> table = onlineTableRecord(variant, bet, players);
        // The lobby column doubles as the expectation: a record must exist exactly when a name is
        // given. The return then ends the refused rows before the record is dereferenced.
        QCOMPARE(bool(table), !lobby.isEmpty());
        if (!table)
            return;
        QCOMPARE(table->gameType, GameType::ONLINE);
        QCOMPARE(table->LobbyName, lobby);
        QCOMPARE(table->RoomName, room);
        QVERIFY(table->IsSearchingEnable);
    }

    // What "Play again" opens after each kind of table: the same local table, a fresh search for
    // matchmaking, nothing after a private, resumed or tournament room.
    void playAgainRecordOfEachTable_data()
    {
        // These rows also feed resultsOfferPlayAgainOnlyWhereItMayBePlayed, so a changed column
        // must be fetched in both tests.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("offered");
        QTest::newRow("against the computer") << "computer" << true;
        QTest::newRow("pass and play") << "local" << true;
        QTest::newRow("online matchmaking") << "online" << true;
        QTest::newRow("private") << "private" << false;
        QTest::newRow("resumed by its ids") << "resumed" << false;
        QTest::newRow("tournament") << "tournament" << false;
    }
    void playAgainRecordOfEachTable()
    {
        QFETCH(QString, kind);
        QFETCH(bool, offered);
        const TableInfoModel played = tableOfKind(kind);
        const std::optional<TableInfoModel> next = playAgainRecord(played);
        QCOMPARE(next.has_value(), offered);
        if (!next)
            return;
        // A local table has no server data to strip, so the whole record must come back unchanged.
        if (isLocalGame(played.gameType)) {
            QCOMPARE(*next, played);
            return;
        }
        // The server's names and ids of the finished room are gone: a new search of the same table.
        QCOMPARE(next->gameType, GameType::ONLINE);
        QCOMPARE(next->gameMode, GameMode::QUICK);
        QCOMPARE(next->MaxPlayer, 4);
        QCOMPARE(next->BetAmount, 12.5);
        QCOMPARE(next->pinColor, PinColor::green);
        // The played record held "lobby-guid" and "room-guid". The new names are built again from
        // mode, seats and bet, while the pin colour is carried over.
        QCOMPARE(next->LobbyName, QStringLiteral("ONLINE_QUICK_4_12.5"));
        QCOMPARE(next->RoomName, QStringLiteral("ONLINE_QUICK_12.5"));
        QVERIFY(!next->IsJoinRoom);
        QVERIFY(next->LobbyId.isEmpty() && next->RoomId.isEmpty() && next->TId.isEmpty());
        QVERIFY(next->IsNewJoiner);
        QVERIFY(next->IsSearchingEnable);
    }

    // At the composition root: the results offer play again where it may be played, and a press
    // stores the next table's record.
    void resultsOfferPlayAgainOnlyWhereItMayBePlayed_data() { playAgainRecordOfEachTable_data(); }
    void resultsOfferPlayAgainOnlyWhereItMayBePlayed()
    {
        QFETCH(QString, kind);
        QFETCH(bool, offered);
        // Online tables need a configured server and a signed-in user, so both are in place before
        // the game scene is loaded.
        AppContext context(serverOptions());
        UserProfileModel profile;
        profile.UserId = QStringLiteral("u-7");
        PreferenceManager::SetUserProfile(profile);
        const TableInfoModel played = tableOfKind(kind);
        // Stored before LoadScene because the game takes its table from the preferences, and the
        // offer is already checked before the dialog is filled.
        PreferenceManager::SetTableInfo(played);
        QVERIFY(context.scenes().LoadScene(Constant::SCENE_GAME));
        LGameController *game = context.game();
        QVERIFY(game);
        GameWinDialogController *dialog = game->winDialogController();
        QCOMPARE(dialog->playAgainOffered(), offered);
        QSignalSpy again(dialog, &GameWinDialogController::playAgainRequested);
        dialog->InitDialog({winner(QStringLiteral("u-7"), 1, 25)}, [] {}, played.gameMode, isLocalGame(played.gameType));
        // Pressed even where it is not offered: the controller itself must ignore the call, not
        // just leave the button out.
        dialog->playAgain();
        QCOMPARE(again.count(), offered ? 1 : 0);
        // A missing record becomes a default one, so the comparison fails with a message instead
        // of dereferencing an empty optional.
        const TableInfoModel stored = PreferenceManager::GetTableInfo().value_or(TableInfoModel{});
        // An accepted press replaces the stored record with the next table's; an ignored one must
        // leave the finished table's record as it was.
        if (offered)
            QCOMPARE(stored, *playAgainRecord(played));
        else
            QCOMPARE(stored, played);
    }

    // A local table's play again leaves it and opens the same table again on the game screen; its
    // back button goes to the lobby.
    void localResultsPlayAgainOrGoBack_data()
    {
        QTest::addColumn<bool>("playAgain");
        QTest::newRow("play again") << true;
        QTest::newRow("back to lobby") << false;
    }
    void localResultsPlayAgainOrGoBack()
    {
        QFETCH(bool, playAgain);
        AppContext context(options());
        context.start();
        auto *quick = qobject_cast<QuickPlay *>(context.quickPlayObject());
        quick->setComputer(true);
        quick->setPlayers(2);
        QVERIFY(quick->play());
        const TableInfoModel played = *PreferenceManager::GetTableInfo();
        // Playing again replaces the game controller. A QPointer turns null if the old one is
        // deleted, where a plain pointer would dangle.
        QPointer<LGameController> first = context.game();
        QVERIFY(first);
        // Created after play(), so the changes to the splash and game scenes are not counted.
        QSignalSpy scenes(&context.scenes(), &SceneManager::activeSceneChanged);
        first->SetWinner({winner(QStringLiteral("a"), 1, 0), winner(QStringLiteral("b"), 2, 0)});
        GameWinDialogController *dialog = first->winDialogController();
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->playAgainOffered());
        if (playAgain)
            dialog->playAgain();
        else
            dialog->backToLobby();
        dialog->close(); // a second way out changes nothing
        if (playAgain) {
            QCOMPARE(context.scenes().activeScene(), Constant::SCENE_GAME);
            // The game is replaced while the scene name stays the same, so no change is signalled.
            // Code that relies on activeSceneChanged will not notice the new table.
            QCOMPARE(scenes.count(), 0);
            // A different controller with a hidden result dialog shows that the table was really
            // rebuilt, not just uncovered.
            QVERIFY(context.game() && context.game() != first.data());
            QVERIFY(!context.game()->winDialogController()->isVisible());
            QCOMPARE(context.game()->tableInfo().gameType, GameType::COMPUTER);
            QCOMPARE(*PreferenceManager::GetTableInfo(), played);
        } else {
            QCOMPARE(context.scenes().activeScene(), Constant::SCENE_LOBBY);
            QCOMPARE(scenes.count(), 1);
        }
    }

    // The game menu's settings open the screen router's settings entry (its placeholder until the
    // settings feature lands); its rules open the rules page, or say the network is missing; exit
    // leaves a local table for the lobby.
    void gameMenuSettingsAndRules_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("server");
        QTest::addColumn<QString>("placeholder");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("scene");
        const QString game = Constant::SCENE_GAME;
        QTest::newRow("settings") << "settings" << false << ScreenRouter::Settings << "" << "" << game;
        // No connection is cut for this row: leaving out the deployment is what leads to the
        // message. The row "rules" differs only in having one.
        QTest::newRow("rules without a network") << "rules" << false << "" << "Please check internet connection!" << ""
                                                 << game;
        QTest::newRow("rules") << "rules" << true << "" << "" << "Game Rules" << game;
        QTest::newRow("exit, local table") << "exit" << false << "" << "" << "" << Constant::SCENE_LOBBY;
    }
    void gameMenuSettingsAndRules()
    {
        QFETCH(QString, row);
        QFETCH(bool, server);
        QFETCH(QString, placeholder);
        QFETCH(QString, toast);
        QFETCH(QString, page);
        QFETCH(QString, scene);
        // The options are picked before the context is built, as the deployment is handed over at
        // construction.
        AppContext context(server ? serverOptions() : options());
        context.start();
        auto *quick = qobject_cast<QuickPlay *>(context.quickPlayObject());
        QVERIFY(quick->play());
        LGameController *game = context.game();
        QVERIFY(game);
        game->gameMenuController()->Show(GameType::COMPUTER);
        game->gameMenuController()->choose(row);
        QVERIFY(!game->gameMenuController()->isVisible());
        // Placeholder, toast, page and scene are compared in all rows, with an empty text meaning
        // nothing appeared. A row therefore also fails when a choice sets off something extra.
        QCOMPARE(context.screenRouter()->placeholderScreen(), placeholder);
        const QList<ToastItem *> &toasts = context.toast().toasts();
        // Taking last() of an empty list is invalid, so no toast is read as an empty text.
        QCOMPARE(toasts.isEmpty() ? QString() : toasts.last()->text(), toast);
        BrowserController &browser = context.info().browser();
        QCOMPARE(browser.isVisible(), !page.isEmpty());
        QCOMPARE(browser.isVisible() ? browser.title() : QString(), page);
        QCOMPARE(context.scenes().activeScene(), scene);
    }

    // The private waiting room's share button sends the invitation with the room code through the
    // share sheet (the picture needs a window: tst_shell_ui); when its time is up the table is left.
    void privateWaitingRoomSharesItsCodeAndLeavesWhenTheTimeIsUp()
    {
        // Declared before the context, which is given its address: locals are destroyed in reverse
        // order, so the sheet outlives its user.
        RecordingShareSheet shared;
        AppContext::Options o = serverOptions();
        o.shareSheet = &shared;
        AppContext context(o);
        UserProfileModel profile;
        profile.UserId = QStringLiteral("u-7");
        PreferenceManager::SetUserProfile(profile);
        // The subject and the install link of the invitation come from this stored data, so it is
        // written before share() is called.
        PreferenceManager::SetContactUsData(QStringLiteral("{\"BrandName\":\"Corvessa\",\"Website\":\"https://corvessa.example/\"}"));
        PreferenceManager::SetTableInfo(tableOfKind(QStringLiteral("private")));
        QVERIFY(context.scenes().LoadScene(Constant::SCENE_GAME));
        QVERIFY(context.tablePanels());
        PrivateRoomInfoDialogController *waiting = context.tablePanels()->privateWaiting();
        // The room code, the "4" and the mode name return in the shared text below; the 3 does not
        // appear there.
        waiting->applyPrivateGameInfo({QStringLiteral("48213377"), 3, QStringLiteral("4"), QStringLiteral("Classic")});
        waiting->share();
        QCOMPARE(shared.shared().size(), 1);
        QCOMPARE(shared.shared().first().subject, QStringLiteral("Let's Play Corvessa"));
        QCOMPARE(shared.shared().first().text,
                 QStringLiteral("I want to play Corvessa with you!Please install from\nhttps://corvessa.example/"
                                "\nStart game and go to Private Mode and enter Room code: 48213377"
                                "\nGame Mode: Classic\nMax Player: 4"));
        QSignalSpy leave(waiting, &PrivateRoomInfoDialogController::leaveRequested);
        // Moves the manual clock past the end of the waiting time in one step. The spy is already
        // connected, so the request to leave is caught.
        context.scheduler().advance(4.5);
        QVERIFY(!waiting->isVisible());
        QCOMPARE(leave.size(), 1);
        waiting->share(); // nothing to share once the room is gone
        QCOMPARE(shared.shared().size(), 1);
    }

    void openOnlineTableNeedsAServerAndAUser_data()
    {
        QTest::addColumn<bool>("server");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("toast");
        QTest::newRow("no game server") << false << true << "No game server configured";
        QTest::newRow("nobody signed in") << true << false << "Sign in to play online";
        QTest::newRow("both") << true << true << "";
    }
    void openOnlineTableNeedsAServerAndAUser()
    {
        QFETCH(bool, server);
        QFETCH(bool, signedIn);
        QFETCH(QString, toast);
        AppContext::Options o = options();
        if (server) {
            config::DeploymentSettings d;
            d.serverAddress = QStringLiteral("127.0.0.1:9");
            d.IsAllowHttp = true;
            d.GameServerKey = QStringLiteral("0123456789abcdef0123456789abcdef");
            d.APIKey = QStringLiteral("fedcba9876543210");
            d.CipherIV = QStringLiteral("000102030405060708090a0b0c0d0e0f");
            o.deployment = d;
        }
        AppContext context(o);
        if (signedIn) {
            UserProfileModel profile;
            profile.UserId = QStringLiteral("u-7");
            PreferenceManager::SetUserProfile(profile);
        }
        // An empty toast column marks the one row where the table opens. Server and user are both
        // required, so the other two rows take away one each.
        const bool opened = context.openOnlineTable(GameMode::CLASSIC, 10, 2);
        QCOMPARE(opened, toast.isEmpty());
        const auto stored = PreferenceManager::GetTableInfo();
        // A refused table must not leave its record behind. The check for a stored record comes
        // first because nothing may have been stored at all.
        QCOMPARE(stored && stored->LobbyName == QLatin1String("ONLINE_CLASSIC_2_10"), opened);
    }

    // The development user of ./run: read from the line ludo-server --create-user prints, signed in
    // only when nobody is, never over another user.
    void developmentUserSignsInOnlyWhenNobodyIs_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("signedInBefore");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("signedInAfter");
        const QByteArray line = R"({"UserId":"u-dev","UserToken":"t-123"})";
        QTest::newRow("nobody signed in") << line << "" << true << "u-dev";
        // Being signed in already as the development user counts as success, yet the earlier token
        // is kept.
        QTest::newRow("the same user") << line << "u-dev" << true << "u-dev";
        QTest::newRow("another user stays") << line << "u-7" << true << "u-7";
        QTest::newRow("no token") << QByteArray(R"({"UserId":"u-dev"})") << "" << false << "";
        QTest::newRow("not JSON") << QByteArray("UserId=u-dev") << "" << false << "";
    }
    void developmentUserSignsInOnlyWhenNobodyIs()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, signedInBefore);
        QFETCH(bool, readable);
        QFETCH(QString, signedInAfter);
        // The row's name is part of the file name, so rows do not read each other's content.
        const QString path = dir.filePath(QStringLiteral("dev-user-%1.json").arg(QTest::currentDataTag()));
        {
            // Leaving this scope closes the file, which flushes the text to disk before read()
            // opens it.
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(file);
        }
        // Built before the preferences are touched, since its store is where the earlier user and
        // token go.
        AppContext context(options());
        if (!signedInBefore.isEmpty()) {
            UserProfileModel profile;
            profile.UserId = signedInBefore;
            PreferenceManager::SetUserProfile(profile);
            PreferenceManager::SetUserToken(QStringLiteral("t-before"));
        }
        QString why;
        const std::optional<DevelopmentUser> user = DevelopmentUser::read(path, &why);
        QCOMPARE(user.has_value(), readable);
        if (!user) {
            // The reason has to name the file, so whoever started the program can tell which one
            // was not usable.
            QVERIFY(why.contains(path));
            return;
        }
        // The result says whether the development user is the one signed in afterwards. With "u-7"
        // there before, "u-7" is not "u-dev", so false is expected.
        QCOMPARE(context.signInDevelopmentUser(*user), signedInAfter == user->userId);
        QCOMPARE(PreferenceManager::GetUserProfile().value_or(UserProfileModel{}).UserId, signedInAfter);
        // The token changes only when nobody was signed in. The "t-before" rows would reveal a
        // sign-in that kept the user but overwrote the token.
        QCOMPARE(PreferenceManager::GetUserToken(),
                 signedInBefore.isEmpty() ? QStringLiteral("t-123") : QStringLiteral("t-before"));
    }

    void quickPlayKeepsTheSeatsATableOffers()
    {
        AppContext context(options());
        QuickPlay &quick = *qobject_cast<QuickPlay *>(context.quickPlayObject());
        quick.setComputer(false);
        // Three is valid for pass and play, which sets up the switch below.
        quick.setPlayers(3);
        QCOMPARE(quick.playerChoices(), (QList<int>{2, 3, 4}));
        QVERIFY(!quick.colorChoosable());
        // Changing the kind has to correct a count that was already chosen: 3 becomes 4 without
        // another setPlayers call.
        quick.setComputer(true); // no third seat against the computer
        QCOMPARE(quick.players(), 4);
        QCOMPARE(quick.playerChoices(), (QList<int>{2, 4}));
        QVERIFY(quick.colorChoosable());
    }

    void defaultUserImagePath_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected");
        // With nothing to go on, the result is the bare folder prefix, not an empty text.
        QTest::newRow("both empty") << "" << "" << "default/User/";
        QTest::newRow("address only") << "" << "https://x/p.jpg" << "https://x/p.jpg";
        // The extension is dropped, so "comp_1.png" and "comp_1" would name the same picture.
        QTest::newRow("name with extension") << "comp_1.png" << "" << "default/User/comp_1";
        // The name takes precedence, so the address is used only when the name is empty, and then
        // without the folder prefix.
        QTest::newRow("name wins") << "3" << "https://x/p.jpg" << "default/User/3";
    }
    void defaultUserImagePath()
    {
        QFETCH(QString, name);
        QFETCH(QString, url);
        QFETCH(QString, expected);
        QCOMPARE(ApplicationManager::GetDefaultUserImagePath(name, url), expected);
    }
};


// Creates the application object before the test class, so the context's objects are built with
// one already running.
QTEST_MAIN(TestShell)
#include "tst_shell.moc"
