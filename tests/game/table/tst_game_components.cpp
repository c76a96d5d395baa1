/*
 * Checks the parts around the board one at a time: seats and their avatars, result rows, the win
 * dialog, the menu and the opening countdown. The tests build their own objects, drive them
 * through public calls and read back properties or count signals with QSignalSpy. Before each test
 * init puts in a fresh manual clock, and the tests advance it by hand, so 40 seconds of countdown
 * take no real waiting. Functions ending in _data supply rows to the test of the same name, which
 * runs once per row.
 */
#include "game/pieces/DiceController.h"
#include "game/pieces/Pawn.h"
#include "game/table/Avatar.h"
#include "game/table/GameMenuController.h"
#include "game/table/GameStartController.h"
#include "game/table/GameWinDialogController.h"
#include "game/table/LGameController.h"
#include "game/table/LPlayerController.h"
#include "services/preferences/PreferenceManager.h"
#include "services/preferences/PreferenceStore.h"
#include "services/text/TextPalette.h"
#include "support/Contrast.h"
#include "support/ManualClock.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace ludo;

class TestGameComponents : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::ManualClock> m_clock;

    // Builds one line of standings. The name is the id in capitals, so "a" gives the name "A" and
    // the initial "A"; PicUrl "3" is expected to come out as "default/User/3".
    static LWinningDataModel row(const QString &userId, int rank, double winAmt, int points = 0)
    {
        LWinningDataModel data;
        data.UserId = userId;
        data.Name = userId.toUpper();
        data.Rank = rank;
        data.WinAmt = winAmt;
        data.Points = points;
        data.PicUrl = QStringLiteral("3");
        return data;
    }

private Q_SLOTS:
    // A new clock for each test starts at time 0, which the countdown test relies on when it
    // compares absolute times such as 0.9. The dialogs are handed no clock, so this one has to be
    // in place before a test starts them.
    void init()
    {
        m_clock = std::make_unique<test::ManualClock>();
    }
    // Runs after the test function has returned, so the objects it made on the stack are gone
    // before the clock is.
    void cleanup()
    {
        m_clock.reset();
    }

    // The count is held between 0 and 5: 7 gives 5 markers and -2 gives none, while 3 passes
    // unchanged.
    void skipMarkersShowAtMostFive_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("shown");
        QTest::newRow("seven") << 7 << 5;
        QTest::newRow("three") << 3 << 3;
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("negative") << -2 << 0;
    }
    void skipMarkersShowAtMostFive()
    {
        QFETCH(int, count);
        QFETCH(int, shown);
        LGameController table;
        LPlayerController *seat = table.Players().first();
        seat->SetMaxSkipTurn(count);
        QCOMPARE(seat->skipMarkerCount(), shown);
        QCOMPARE(seat->skipMarkers().size(), shown);
    }

    // SetData with an ACTIVE player has to wipe what earlier play left on the seat. The seat is
    // therefore dirtied first with skipped turns, an enabled pawn and a die showing 5, so that the
    // checks afterwards do not pass merely on the values of a new seat.
    void seatMadeActiveStartsClean()
    {
        LGameController table;
        LPlayerController *seat = table.Players()[1];
        seat->SetMaxSkipTurn(3);
        seat->SetSkipTurn(0);
        seat->SetSkipTurn(1);
        Pawn *pawn = seat->pawn(2);
        pawn->SetAsEnable([](Pawn *) {});
        seat->diceController()->SetDiceSprite(5);

        LPlayerData data;
        data.UserId = QStringLiteral("x");
        data.Pos = 1;
        data.Name = QStringLiteral("Aparajita");
        data.PicUrl = QStringLiteral("2");
        data.state = PlayerState::ACTIVE;
        seat->SetData(data);
        QCOMPARE(seat->skipMarkers(), (QVariantList{false, false, false}));
        QVERIFY(!pawn->IsEnable());
        QCOMPARE(seat->diceController()->face(), 0);
        QVERIFY(seat->profileVisible() && seat->dicePanelVisible() && seat->skipPanelVisible());
        QVERIFY(seat->IsPlayer());
        QCOMPARE(seat->ProfilePicUrl(), QStringLiteral("default/User/2"));
        QCOMPARE(seat->nameText(), QStringLiteral("Aparaj..."));
        QCOMPARE(pawn->UserId(), QStringLiteral("x"));

        // Emptied: identity gone, the shown name kept.
        seat->SetAsDefault();
        QVERIFY(!seat->IsPlayer());
        QCOMPARE(seat->UserId(), QString());
        QCOMPARE(seat->nameText(), QStringLiteral("Aparaj..."));
        QCOMPARE(seat->ProfilePicUrl(), QStringLiteral("default/User/user-profile"));
    }

    // Initials are the first letters of at most two words, in capitals. A single word adds a
    // trailing number of one or two digits, so "Computer12" gives "C12"; three digits, or digits
    // inside the word, leave just the letter. Digits alone count as text, so "42" gives "4".
    void avatarInitials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        QTest::newRow("one word") << "aparajita" << "A";
        QTest::newRow("two words") << "Ravi Kumar" << "RK";
        QTest::newRow("three words take the first two") << "ravi kumar sharma" << "RK";
        QTest::newRow("spaces around and between") << "  Sam \t  Lee " << "SL";
        QTest::newRow("numbered default name") << "Player3" << "P3";
        QTest::newRow("two-digit number") << "Computer12" << "C12";
        QTest::newRow("three digits are no number") << "Player123" << "P";
        QTest::newRow("digits alone") << "42" << "4";
        QTest::newRow("number inside") << "R2D2" << "R";
        // This letter takes two UTF-16 units in a QString, so taking just the first unit would
        // leave half a character.
        QTest::newRow("letter beyond the basic plane")
            << QStringLiteral("\U0001D49Cda Lee") << QStringLiteral("\U0001D49CL");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("blank") << "   " << "";
    }
    void avatarInitials()
    {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        Avatar avatar;
        avatar.setName(name);
        QCOMPARE(avatar.initials(), initials);
    }

    // A picture is loaded when its address starts with an accepted scheme: http, https, file, qrc
    // or image. The match is anchored at the start, so one leading space is enough to refuse an
    // https address.
    void avatarLoadsOnlyAllowedPictures_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("loads");
        QTest::newRow("https") << "https://cdn.example/p/7.png" << true;
        QTest::newRow("http") << "http://cdn.example/p/7.png" << true;
        QTest::newRow("file") << "file:///data/pictures/me.jpg" << true;
        QTest::newRow("qrc") << "qrc:/pictures/user-profile.png" << true;
        QTest::newRow("image provider") << "image://avatars/7" << true;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("data") << "data:image/png;base64,iVBORw0KGgo=" << false;
        QTest::newRow("ftp") << "ftp://files.example/p.png" << false;
        QTest::newRow("scheme not at the start") << " https://cdn.example/p.png" << false;
        QTest::newRow("built-in picture name") << "default/User/2" << false;
        QTest::newRow("empty") << "" << false;
    }
    void avatarLoadsOnlyAllowedPictures()
    {
        QFETCH(QString, source);
        QFETCH(bool, loads);
        Avatar avatar;
        avatar.setSource(source);
        // source keeps whatever was set, even if it is refused; picture is what may be loaded and
        // is empty otherwise. A built-in name such as "default/User/2" thus remains readable from
        // source without being treated as an address.
        QCOMPARE(avatar.source(), source);
        QCOMPARE(avatar.picture(), loads ? source : QString());
    }

    void avatarBackgroundIsStablePerPictureAndName_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("color");
        // Hues 0, 120 and 240 at saturation 0.45, lightness 0.32.
        QTest::newRow("hue 0") << "" << "#762d2d";
        // The code of "x" is 120, which gives hue 120. At lightness 0.32 and saturation 0.45 the
        // strongest channel is 0.32 * 1.45 = 0.464, or 118 (76 in hex), and the weakest is 0.32 *
        // 0.55 = 0.176, or 45 (2d in hex).
        QTest::newRow("hue 120") << "x" << "#2d762d";
        QTest::newRow("hue 240") << QStringLiteral("\u00F0") << "#2d2d76";
    }
    void avatarBackgroundIsStablePerPictureAndName()
    {
        QFETCH(QString, key);
        QFETCH(QString, color);
        QCOMPARE(Avatar::backgroundOf(key), color);
        // The key is the picture address followed by the name.
        Avatar avatar;
        // Splitting the key between the two setters has to give the same colour as the whole key.
        // A one-character key has size / 2 = 0, so the source stays empty and the name carries it.
        avatar.setSource(key.left(key.size() / 2));
        avatar.setName(key.mid(key.size() / 2));
        QCOMPARE(avatar.background(), color);
        QVERIFY(Avatar::backgroundOf(QStringLiteral("default/User/1"))
                != Avatar::backgroundOf(QStringLiteral("default/User/2")));
    }

    // Without a seat the hashed hue is dark enough for the white initials, whatever the hue.
    void avatarWithoutSeatKeepsItsInitialsReadable()
    {
        Avatar avatar;
        QCOMPARE(avatar.ink(), QStringLiteral("#FFFFFF"));
        // One-character keys with codes 0 to 359 walk the whole colour circle, as "x", code 120,
        // gives hue 120. Yellow and green hues are brighter than blue at equal lightness, so
        // testing a few hues could miss the lowest contrast.
        for (char16_t hue = 0; hue < 360; ++hue) {
            const QString background = Avatar::backgroundOf(QString(QChar(hue)));
            const double ratio = test::contrastRatio(test::argbOf(avatar.ink()), test::argbOf(background));
            QVERIFY2(ratio >= test::MinimumTextContrast,
                     qPrintable(QStringLiteral("%1: %2:1").arg(background).arg(ratio)));
        }
    }

    // A seat's avatar is drawn in the seat's colour, with the ink the palette gives that colour.
    void avatarTakesItsSeatColour_data()
    {
        QTest::addColumn<PinColor>("color");
        QTest::newRow("red") << PinColor::red;
        QTest::newRow("green") << PinColor::green;
        QTest::newRow("yellow") << PinColor::yellow;
        QTest::newRow("blue") << PinColor::blue;
    }
    void avatarTakesItsSeatColour()
    {
        QFETCH(PinColor, color);
        LGameController table;
        LPlayerController *seat = table.Players()[1];
        LPlayerData data;
        data.UserId = QStringLiteral("p");
        data.Pos = 1;
        data.Name = QStringLiteral("Meera Nair");
        seat->SetData(data);
        QSignalSpy changed(seat->avatar(), &Avatar::changed);
        seat->SetPlayerColor(color);
        QCOMPARE(seat->avatar()->background(), palette::hex(palette::corner(color).top));
        QCOMPARE(seat->avatar()->ink(), palette::hex(palette::corner(color).ink));
        QCOMPARE(changed.count(), color == PinColor::red ? 0 : 1); // seats start red
        // The same player on another seat colour looks different.
        const PinColor other = color == PinColor::red ? PinColor::blue : PinColor::red;
        seat->SetPlayerColor(other);
        QCOMPARE(seat->avatar()->background(), palette::hex(palette::corner(other).top));
    }

    // The seat keeps one avatar object; SetData and SetAsDefault update it in place, so the
    // pointer taken at the start stays good for the whole test.
    void seatAvatarFollowsThePlayer()
    {
        LGameController table;
        LPlayerController *seat = table.Players()[2];
        Avatar *avatar = seat->avatar();
        QVERIFY(avatar);
        QCOMPARE(seat->property("avatar").value<QObject *>(), avatar);
        QCOMPARE(avatar->source(), QStringLiteral("default/User/user-profile"));
        QCOMPARE(avatar->initials(), QString());

        QSignalSpy changed(avatar, &Avatar::changed);
        LPlayerData data;
        data.UserId = QStringLiteral("p");
        data.Pos = 2;
        data.Name = QStringLiteral("Meera Nair");
        data.PicUrl = QStringLiteral("https://cdn.example/meera.png");
        seat->SetData(data);
        QCOMPARE(avatar->name(), QStringLiteral("Meera Nair"));
        QCOMPARE(avatar->initials(), QStringLiteral("MN"));
        QCOMPARE(avatar->picture(), QStringLiteral("https://cdn.example/meera.png"));
        QCOMPARE(changed.count(), 2);

        // An empty seat draws the pawn: no name, the built-in picture.
        seat->SetAsDefault();
        // Unlike the seat's nameText, which keeps the last name after SetAsDefault, the avatar
        // drops its name.
        QCOMPARE(avatar->initials(), QString());
        QCOMPARE(avatar->source(), QStringLiteral("default/User/user-profile"));
        QCOMPARE(avatar->picture(), QString());
    }

    void seatLookUpByEmptyIdNeedsAPosition()
    {
        LGameController table;
        // Before the positions are assigned every seat has Position -1.
        QCOMPARE(table.GetAllPlayers().first()->Position(), -1);
        // Position -1 means not yet placed and would fit several seats at once, so the look-up
        // gives null instead of an arbitrary seat. With a real position, as below, an empty id
        // does find its seat.
        QCOMPARE(table.GetPlayer(QString(), -1), nullptr);
        table.GetAllPlayers()[3]->SetPosition(3);
        QCOMPARE(table.GetPlayer(QString(), 3), table.GetAllPlayers()[3]);
        // An id that is given must match; the position is no fallback for an unknown player.
        QCOMPARE(table.GetPlayer(QStringLiteral("nobody"), 3), nullptr);
    }

    // Online amounts carry a plus sign when won, and anything not above zero is marked red, so 0
    // shows as a red "0". A local table shows no amount. Points appear in brackets for TURBO and
    // CLASSICFIXTIME; CLASSIC and QUICK show a dash although every row has 42 points.
    void rowsFormatTheStandings_data()
    {
        QTest::addColumn<double>("winAmt");
        QTest::addColumn<GameMode>("mode");
        QTest::addColumn<bool>("local");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("red");
        QTest::addColumn<QString>("score");
        QTest::newRow("online win") << 25.0 << GameMode::CLASSIC << false << "+25" << false << "-";
        QTest::newRow("online loss") << -10.0 << GameMode::QUICK << false << "-10" << true << "-";
        QTest::newRow("online nothing") << 0.0 << GameMode::TURBO << false << "0" << true << "(42)";
        QTest::newRow("timed") << 5.5 << GameMode::CLASSICFIXTIME << false << "+5.5" << false << "(42)";
        QTest::newRow("local") << 0.0 << GameMode::CLASSIC << true << "" << false << "-";
    }
    void rowsFormatTheStandings()
    {
        QFETCH(double, winAmt);
        QFETCH(GameMode, mode);
        QFETCH(bool, local);
        QFETCH(QString, amount);
        QFETCH(bool, red);
        QFETCH(QString, score);
        WinnerItem item(row(QStringLiteral("a"), 2, winAmt, 42), mode, local);
        QCOMPARE(item.rank(), 2);
        QCOMPARE(item.rankText(), QStringLiteral("2"));
        QCOMPARE(item.nameText(), QStringLiteral("A"));
        QCOMPARE(item.avatar()->initials(), QStringLiteral("A"));
        QCOMPARE(item.avatar()->source(), QStringLiteral("default/User/3"));
        QCOMPARE(item.amountText(), amount);
        QCOMPARE(item.amountNegative(), red);
        QCOMPARE(item.scoreText(), score);
        QCOMPARE(item.picture(), QStringLiteral("default/User/3"));
    }

    // Two choices are made apart from each other. The countdown is 30 seconds when the first row
    // won an amount and 40 when it did not. The banner is Victory on a local table even for the
    // second player, while online it depends on whether this user came first; particles play only
    // for an online winner.
    void winDialogBannerAndAutomaticReturn_data()
    {
        QTest::addColumn<bool>("local");
        QTest::addColumn<double>("firstWin");
        QTest::addColumn<QString>("me");
        QTest::addColumn<int>("banner");
        QTest::addColumn<bool>("particles");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("won");
        QTest::newRow("local") << true << 0.0 << "b" << int(GameWinDialogController::Victory) << false << 40
                               << "VICTORY" << true;
        QTest::newRow("online winner") << false << 90.0 << "a" << int(GameWinDialogController::Win) << true
                                       << 30 << "YOU WON" << true;
        QTest::newRow("online loser") << false << 90.0 << "b" << int(GameWinDialogController::Lose) << false
                                      << 30 << "YOU LOST" << false;
        QTest::newRow("online, nothing won") << false << 0.0 << "a" << int(GameWinDialogController::Win)
                                             << true << 40 << "YOU WON" << true;
    }
    void winDialogBannerAndAutomaticReturn()
    {
        QFETCH(bool, local);
        QFETCH(double, firstWin);
        QFETCH(QString, me);
        QFETCH(int, banner);
        QFETCH(bool, particles);
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QFETCH(bool, won);
        GameWinDialogController dialog;
        QVERIFY(!dialog.bannerShown());
        QCOMPARE(dialog.bannerText(), QString());
        // The user id is set before the rows arrive, since the rank, the online banner and the
        // marked row all depend on it.
        dialog.setMyUserId(me);
        int back = 0;
        dialog.InitDialog({row(QStringLiteral("a"), 1, firstWin), row(QStringLiteral("b"), 2, 0)}, [&] { ++back; },
                          GameMode::CLASSIC, local);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.items().size(), 2);
        QCOMPARE(dialog.myRank(), me == QLatin1String("a") ? 1 : 2);
        QCOMPARE(dialog.banner(), banner);
        QVERIFY(dialog.bannerShown());
        QCOMPARE(dialog.bannerText(), text);
        QCOMPARE(dialog.bannerWon(), won);
        // The signed-in user's row is the one marked.
        QCOMPARE(dialog.items()[0]->isMine(), me == QLatin1String("a"));
        QCOMPARE(dialog.items()[1]->isMine(), me == QLatin1String("b"));
        QCOMPARE(dialog.particlesPlaying(), particles);
        QCOMPARE(dialog.secondsLeft(), seconds);
        // Stops 0.01 seconds short of the limit and then steps just past it: with 30 seconds
        // nothing has happened at 29.99, and the callback has run once at 30.01.
        m_clock->advance(seconds - 0.01);
        QCOMPARE(back, 0);
        QCOMPARE(dialog.bannerScale(), 1.0);
        m_clock->advance(0.02);
        QCOMPARE(back, 1);
        QVERIFY(!dialog.particlesPlaying());
        m_clock->advance(60);
        QCOMPARE(back, 1);

        // Shown again, the rows are replaced and the count starts over.
        dialog.InitDialog({row(QStringLiteral("c"), 1, 0)}, [&] { back += 10; }, GameMode::CLASSIC, local);
        QCOMPARE(dialog.items().size(), 1);
        // The second callback adds 10, so the total tells which one ran: 1 + 10 = 11 means the new
        // one ran once and the old one was dropped.
        dialog.backToLobby();
        QCOMPARE(back, 11);
        m_clock->advance(60);
        QCOMPARE(back, 11);
    }

    // playAgain both emits its signal and changes the table in the preferences. The test therefore
    // needs a real store, kept in a temporary directory so that it works on files of its own.
    void playAgainMarksTheStoredTableSearching()
    {
        QTemporaryDir dir;
        PreferenceStore::Options options;
        options.settingsPath = dir.filePath(QStringLiteral("p.ini"));
        options.keys.keyFilePath = dir.filePath(QStringLiteral("p.key"));
        options.keys.keyService = nullptr;
        PreferenceStore store(options);
        PreferenceManager::setStore(&store);
        TableInfoModel table;
        table.gameType = GameType::ONLINE;
        table.BetAmount = 10;
        table.RoomName = QStringLiteral("pattern");
        PreferenceManager::SetTableInfo(table);

        GameWinDialogController dialog;
        QSignalSpy again(&dialog, &GameWinDialogController::playAgainRequested);
        dialog.InitDialog({row(QStringLiteral("a"), 1, 5)}, [] {}, GameMode::CLASSIC, false);
        dialog.playAgain();
        QCOMPARE(again.count(), 1);
        // The whole table is compared, so a bet or room name lost on the way through the store
        // would show as well as a missing flag.
        TableInfoModel expected = table;
        expected.IsSearchingEnable = true;
        QCOMPARE(*PreferenceManager::GetTableInfo(), expected);
        // The store is a local object, so the global pointer to it is cleared before it is
        // destroyed.
        PreferenceManager::setStore(nullptr);
    }

    // Every way out stops the automatic return and leaves once, whatever follows it; play again
    // does nothing where it is not offered.
    void winDialogLeavesOnce_data()
    {
        // asked counts playAgainRequested and leaves counts the callback. Play again does both,
        // giving 1 and 1; the other ways just leave.
        QTest::addColumn<QString>("first");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("leaves");
        QTest::newRow("back to lobby") << "back" << true << 0 << 1;
        QTest::newRow("close") << "close" << true << 0 << 1;
        QTest::newRow("play again") << "again" << true << 1 << 1;
        QTest::newRow("automatic return") << "wait" << true << 0 << 1;
        QTest::newRow("play again not offered") << "again" << false << 0 << 0;
    }
    void winDialogLeavesOnce()
    {
        QFETCH(QString, first);
        QFETCH(bool, offered);
        QFETCH(int, asked);
        QFETCH(int, leaves);
        GameWinDialogController dialog;
        dialog.setPlayAgainOffered(offered);
        QSignalSpy again(&dialog, &GameWinDialogController::playAgainRequested);
        int back = 0;
        dialog.InitDialog({row(QStringLiteral("a"), 1, 25)}, [&] { ++back; }, GameMode::CLASSIC, false);
        QCOMPARE(dialog.playAgainOffered(), offered);
        // Takes one way out by name; anything other than the three named ones waits for the
        // automatic return. The single row has won 25, so ReturnWithPrize is the countdown that
        // applies.
        const auto take = [&](const QString &way) {
            if (way == QLatin1String("back"))
                dialog.backToLobby();
            else if (way == QLatin1String("close"))
                dialog.close();
            else if (way == QLatin1String("again"))
                dialog.playAgain();
            else
                m_clock->advance(GameWinDialogController::ReturnWithPrize + 0.01);
        };
        take(first);
        QCOMPARE(again.count(), asked);
        QCOMPARE(back, leaves);
        if (leaves == 0) {
            // Still counting: the automatic return is the way out that is left.
            QCOMPARE(dialog.secondsLeft(), GameWinDialogController::ReturnWithPrize);
            return;
        }
        // Every way is tried again, including the one already taken, and then a minute passes. If
        // one of them still worked, back would reach 2 or another play again request would be
        // counted.
        for (const QString &way : {QStringLiteral("back"), QStringLiteral("close"), QStringLiteral("again"), QStringLiteral("wait")})
            take(way);
        m_clock->advance(60);
        QCOMPARE(back, 1);
        QCOMPARE(again.count(), asked);
    }

    // A local table is left at once. PRIVATE and ONLINE tables raise confirmLeaveRequested
    // instead, which the connection passes to the confirmation, so leave stays at 1 after the
    // PRIVATE table's exit.
    void menuLeavesLocalTablesAndAsksOnOnlineOnes()
    {
        GameMenuController menu;
        ExitConfirmation confirm;
        connect(&menu, &GameMenuController::confirmLeaveRequested, &confirm, &ExitConfirmation::Show);
        QSignalSpy leave(&menu, &GameMenuController::leaveRequested);
        QSignalSpy accepted(&confirm, &ExitConfirmation::accepted);

        menu.Show(GameType::LOCAL);
        menu.exit();
        QCOMPARE(leave.count(), 1);
        QVERIFY(!menu.isVisible());

        menu.Show(GameType::PRIVATE);
        menu.exit();
        QCOMPARE(leave.count(), 1);
        QVERIFY(confirm.isVisible());
        QCOMPARE(confirm.title(), QStringLiteral("Exit to Lobby"));
        QCOMPARE(confirm.message(), QStringLiteral("Are you sure you want to leave the game?"));
        confirm.no();
        QVERIFY(!confirm.isVisible());
        QCOMPARE(accepted.count(), 0);
        menu.Show(GameType::ONLINE);
        menu.exit();
        confirm.yes();
        QCOMPARE(accepted.count(), 1);

        QSignalSpy rules(&menu, &GameMenuController::gameRulesRequested);
        menu.Show(GameType::COMPUTER);
        menu.gameRules();
        QCOMPARE(rules.count(), 1);
        QVERIFY(!menu.isVisible());
    }

    // The rows top to bottom, and what a tap on each does; a kind the menu has no row for does nothing.
    void menuRowsAndWhatEachDoes_data()
    {
        // row is the expected place in the menu, with -1 for a kind that has no row and so no data
        // to compare. outcome names the one signal expected; empty means the menu just closes, and
        // "ignored" means it stays open.
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("iconColor");
        QTest::addColumn<GameType>("table");
        QTest::addColumn<QString>("outcome");
        const QString white = QStringLiteral("#ffffff");
        const QString red = QStringLiteral("#ff8a80");
        QTest::newRow("close") << 0 << "close" << "Close" << white << GameType::ONLINE << "";
        QTest::newRow("settings") << 1 << "settings" << "Settings" << white << GameType::ONLINE << "settings";
        QTest::newRow("rules") << 2 << "rules" << "Game Rules" << white << GameType::COMPUTER << "rules";
        QTest::newRow("exit, local table") << 3 << "exit" << "Exit" << red << GameType::LOCAL << "leave";
        QTest::newRow("exit, online table") << 3 << "exit" << "Exit" << red << GameType::PRIVATE << "confirm";
        QTest::newRow("unknown kind") << -1 << "help" << "" << "" << GameType::ONLINE << "ignored";
        QTest::newRow("no kind") << -1 << "" << "" << "" << GameType::LOCAL << "ignored";
    }
    void menuRowsAndWhatEachDoes()
    {
        QFETCH(int, row);
        QFETCH(QString, kind);
        QFETCH(QString, label);
        QFETCH(QString, iconColor);
        QFETCH(GameType, table);
        QFETCH(QString, outcome);
        GameMenuController menu;
        QAbstractListModel *rows = menu.rows();
        QCOMPARE(rows->rowCount(), 4);
        const QHash<int, QByteArray> roles = rows->roleNames();
        QCOMPARE(roles.value(GameMenuRows::KindRole), QByteArray("kind"));
        QCOMPARE(roles.value(GameMenuRows::LabelRole), QByteArray("label"));
        QCOMPARE(roles.value(GameMenuRows::IconColorRole), QByteArray("iconColor"));
        if (row >= 0) {
            const QModelIndex index = rows->index(row);
            QCOMPARE(rows->data(index, GameMenuRows::KindRole).toString(), kind);
            QCOMPARE(rows->data(index, GameMenuRows::LabelRole).toString(), label);
            QCOMPARE(rows->data(index, GameMenuRows::IconColorRole).toString(), iconColor);
        }

        QSignalSpy settings(&menu, &GameMenuController::settingsRequested);
        QSignalSpy rules(&menu, &GameMenuController::gameRulesRequested);
        QSignalSpy leave(&menu, &GameMenuController::leaveRequested);
        QSignalSpy confirm(&menu, &GameMenuController::confirmLeaveRequested);
        menu.Show(table);
        menu.choose(kind);
        // Every known kind closes the menu, even the one that then asks for confirmation. An
        // unknown kind must leave it open and raise none of the four signals.
        QCOMPARE(menu.isVisible(), outcome == QLatin1String("ignored"));
        QCOMPARE(settings.count(), outcome == QLatin1String("settings") ? 1 : 0);
        QCOMPARE(rules.count(), outcome == QLatin1String("rules") ? 1 : 0);
        QCOMPARE(leave.count(), outcome == QLatin1String("leave") ? 1 : 0);
        QCOMPARE(confirm.count(), outcome == QLatin1String("confirm") ? 1 : 0);
    }

    // Walks through the countdown by absolute time: 3 at 0, 2 at 0.9, 1 at 1.8 and 0 at 2.9
    // seconds. The 1 is held for 1.1 seconds, the two numbers before it for 0.9 each.
    void countdownShowsThreeTwoOneThenTheWords()
    {
        GameStartController countdown;
        QList<QPair<double, int>> numbers;
        connect(&countdown, &GameStartController::numberChanged, this,
                [&] { numbers.append({m_clock->now(), countdown.number()}); });
        QSignalSpy finished(&countdown, &GameStartController::finished);
        countdown.Start();
        QVERIFY(countdown.isVisible());
        m_clock->advance(0.45);
        // Halfway through its 0.9 seconds the number has barely faded; at 0.45 + 0.44 = 0.89 it is
        // near its end values of 0.2 opacity and 0.7 by 0.5 scale. Checking at 0.9 would already
        // meet the next number.
        QVERIFY(countdown.numberOpacity() < 1 && countdown.numberOpacity() > 0.8);
        m_clock->advance(0.44);
        QVERIFY(qAbs(countdown.numberOpacity() - 0.2) < 0.05);
        QVERIFY(qAbs(countdown.numberScaleX() - 0.7) < 0.01 && qAbs(countdown.numberScaleY() - 0.5) < 0.01);
        // 0.45 + 0.44 + 2.2 = 3.09 seconds, just past the change to 0 at 2.9, so the words are
        // showing.
        m_clock->advance(2.2);
        QVERIFY(countdown.wordsVisible());
        m_clock->advance(3.0);
        QCOMPARE(finished.count(), 1);
        QVERIFY(!countdown.isVisible());
        QCOMPARE(numbers.size(), 4);
        const QList<int> shown{numbers[0].second, numbers[1].second, numbers[2].second, numbers[3].second};
        QCOMPARE(shown, (QList<int>{3, 2, 1, 0}));
        QVERIFY(qAbs(numbers[1].first - 0.9) < 1e-9 && qAbs(numbers[2].first - 1.8) < 1e-9);
        QVERIFY(qAbs(numbers[3].first - 2.9) < 1e-9);
        // A finished countdown must leave no frame observer on the clock, or it would go on being
        // called after its work is done.
        QCOMPARE(m_clock->frameObserverCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestGameComponents)
#include "tst_game_components.moc"
