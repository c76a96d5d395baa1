// The information screens' components against the request layer: what they ask, what they show
// of the server's answers (tests/data), and what they refuse.
#include "InfoRig.h"

#include "info/BannerDialogController.h"
#include "info/BrowserController.h"
#include "info/GameDetailsDialogController.h"
#include "info/GameRuleDialogController.h"
#include "info/LeaderboardDialogController.h"
#include "info/NoticeDialogController.h"
#include "info/VideoPlayerDialogController.h"

#include <QTest>

using namespace ludo;
using namespace ludo::info::test;

// Tests each information screen by calling its controller, reading the requests that went out, and
// answering them with stored server messages. The usual order is to act, settle so the request
// reaches the hub, answer, and then slide the clock past the animation before visibility is read.
// Every test builds its own rig, so the counts of requests, toasts and opened links start from
// nothing. The provider of today's date is the exception: it is set on PreferenceManager itself
// and has to be put back after each test.
class TestInfo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The badge test installs providers that refer to one of its local variables. Resetting here,
    // which also happens after a failed check, keeps a later test from calling one whose variable
    // is gone.
    void cleanup() { PreferenceManager::setTodayProvider({}); }

    // The server's notice under "Notice", its text as it came (markup included, shown as text).
    void serverNotice()
    {
        InfoRig rig;
        NoticeDialogController &notice = rig.screens->notice();
        notice.ShowServerNotice();
        rig.settle();
        QCOMPARE(rig.requests(QStringLiteral("notice")).size(), 1);
        // False when the fixture is missing or empty as well as when the answer isn't taken, so a
        // lost data file fails here and not in a later check.
        QVERIFY(rig.answerWith(QStringLiteral("answer-notice")));
        // The dialog slides in and out on the manual clock, so its visibility is read only after
        // the clock has passed the slide.
        rig.slide();
        QVERIFY(notice.isVisible());
        QCOMPARE(notice.title(), QStringLiteral("Notice"));
        QVERIFY(notice.notice().contains(QStringLiteral("<img src=http://127.0.0.1:9/probe>")));
        QVERIFY(!Constant::IsShowNotice);
        notice.HideDialog();
        rig.slide();
        QVERIFY(!notice.isVisible());
        // Checked at the very end: neither the request nor the closing may leave the loader up.
        QVERIFY(!rig.dataLoaderShown());
    }

    // The lobby's badge: 1 until the notice was opened on this day.
    void noticeBadgeByDate_data()
    {
        QTest::addColumn<int>("openedDaysAgo"); // -1: never
        QTest::addColumn<int>("badge");
        // The badge is 0 only for a notice opened on the same day; one opened a day earlier counts
        // as unread again.
        QTest::newRow("never opened") << -1 << 1;
        QTest::newRow("opened today") << 0 << 0;
        QTest::newRow("opened yesterday") << 1 << 1;
    }
    void noticeBadgeByDate()
    {
        QFETCH(int, openedDaysAgo);
        QFETCH(int, badge);
        InfoRig rig;
        QDate today(2026, 12, 24);
        // The row with -1 skips this block, so nothing is recorded as opened. With 1, the notice
        // is opened while the provider says yesterday; the provider then returns to today and the
        // badge must be 1 again.
        if (openedDaysAgo >= 0) {
            PreferenceManager::setTodayProvider([&] { return today.addDays(-openedDaysAgo); });
            rig.screens->OpenNotice(QStringLiteral("Notice"), QStringLiteral("Hello"));
        }
        PreferenceManager::setTodayProvider([&] { return today; });
        QCOMPARE(rig.screens->NoticeBadgeCount(), badge);
        // The leaderboard's rules use the same dialog and leave the badge alone.
        rig.screens->OpenNotice(QStringLiteral("Rules"), QStringLiteral("..."));
        // In the two rows that start at 1 this shows that opening the rules doesn't count as
        // reading the notice. The two calls differ only in the title and text they pass.
        QCOMPARE(rig.screens->NoticeBadgeCount(), badge);
        rig.screens->OpenNotice(QStringLiteral("Notice"), QStringLiteral("Hello"));
        QCOMPARE(rig.screens->NoticeBadgeCount(), 0);
    }

    // Pages in the server's order; a picture or a link with a refused scheme does nothing; the
    // pager moves on by itself only with more than one page; an empty list hides the dialog.
    void bannerPager()
    {
        InfoRig rig;
        // The fixture holds a whole server message, while readList() parses text, so the Data
        // array is taken out and written back to JSON first.
        const auto list = json::readList<BannerDataModel>(
            QJsonDocument(ludo::test::wireFixture(QStringLiteral("answer-banner-list")).value(QLatin1String("Data")).toArray()).toJson());
        // The page indexes and the modulo used below depend on exactly three entries.
        QVERIFY(list && list->size() == 3);
        BannerDialogController &banner = rig.screens->banner();
        banner.OnInit(*list);
        rig.slide();
        QVERIFY(banner.isVisible());
        const QVariantList pages = banner.pages();
        QCOMPARE(pages.size(), 3);
        QCOMPARE(pages.at(2).toMap().value(QStringLiteral("title")).toString(), QStringLiteral("Page 3"));
        QCOMPARE(pages.at(0).toMap().value(QStringLiteral("picture")).toString(), Origin + QStringLiteral("/media/banner-welcome.png"));
        QCOMPARE(pages.at(1).toMap().value(QStringLiteral("picture")).toString(), QString());
        // A page counts as loading until its picture is reported. The list held here is a
        // snapshot, so the change is read from a new call to pages().
        QVERIFY(pages.at(0).toMap().value(QStringLiteral("loading")).toBool());
        banner.pictureLoaded(0);
        QVERIFY(!banner.pages().at(0).toMap().value(QStringLiteral("loading")).toBool());

        // The refused link is tapped first, while the list of opened addresses is still empty; the
        // allowed one must then be its single entry.
        banner.tapPicture(1);
        QVERIFY(rig.opened.isEmpty());
        banner.tapPicture(0);
        QCOMPARE(rig.opened, QList<QUrl>{QUrl(Origin + QStringLiteral("/pages/about"))});

        // Read and not assumed to be 0, because slide() has already moved the clock. The modulo
        // covers the wrap: from page 2 the next one is 0.
        const int first = banner.currentPage();
        rig.clock.advance(BannerDialogController::PageSeconds);
        QCOMPARE(banner.currentPage(), (first + 1) % 3);

        // The pager had moved on, so the new list must also bring it back to page 0. Three full
        // periods then pass without a turn, since there is no second page.
        banner.OnInit({list->first()});
        rig.clock.advance(BannerDialogController::PageSeconds * 3);
        QCOMPARE(banner.currentPage(), 0);
        QVERIFY(banner.isVisible());

        banner.OnInit({});
        rig.slide();
        QVERIFY(!banner.isVisible());
    }

    // The stored rules list as the server sent it: any letter case, the first entry of a name,
    // a missing or null entry leaves "No Data Found", DICE_TURBO keeps what was shown.
    void gameRules_data()
    {
        QTest::addColumn<QList<int>>("modes"); // opened one after the other
        QTest::addColumn<QString>("shown");
        // The column holds plain integers, so the modes are converted here and cast back when the
        // test runs.
        const auto m = [](GameMode mode) { return int(mode); };
        QTest::newRow("classic, any case, first entry") << QList<int>{m(GameMode::CLASSIC)} << "Bring all four pawns into the win box first.";
        QTest::newRow("missing") << QList<int>{m(GameMode::QUICK)} << "No Data Found";
        QTest::newRow("null text") << QList<int>{m(GameMode::CLASSICFIXTIME)} << "No Data Found";
        QTest::newRow("tournament") << QList<int>{m(GameMode::TOURNAMENT)} << "Tournament: play your rolls alone.";
        // Two modes in one row: the first puts the turbo text on the dialog, the second must leave
        // it there. Run alone, the second would have no earlier text to keep.
        QTest::newRow("dice turbo keeps the last")
            << QList<int>{m(GameMode::TURBO), m(GameMode::DICE_TURBO)} << "Turbo: the numbers to come are shown.";
    }
    void gameRules()
    {
        QFETCH(QList<int>, modes);
        QFETCH(QString, shown);
        InfoRig rig;
        GameRuleDialogController &rules = rig.screens->rules();
        // Each mode is answered before the next is opened, so the second one starts from a dialog
        // that already shows a text.
        for (int mode : modes) {
            rules.FetchAndShow(GameMode(mode));
            rig.settle();
            QVERIFY(rig.answerWith(QStringLiteral("answer-game-rules")));
        }
        rig.slide();
        QVERIFY(rules.isVisible());
        QCOMPARE(rules.rules(), shown);
        // One request per opening, including the mode that changes nothing: the dice turbo row
        // expects two.
        QCOMPARE(rig.requests(QStringLiteral("gamerules")).size(), modes.size());
    }

    // The win type asked for, its title, and the rows of the answer in the server's order.
    void gameDetails_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("title");
        // The win type travels as its name and not as its number, so each row states the text
        // expected in the request.
        QTest::newRow("two players") << int(GameWinType::TWO_PLAYER) << "TWO_PLAYER" << "2 Player Win";
        QTest::newRow("four players") << int(GameWinType::FOUR_PLAYER) << "FOUR_PLAYER" << "4 Player Win";
        QTest::newRow("private") << int(GameWinType::PRIVATE) << "PRIVATE" << "Private Game Win";
    }
    void gameDetails()
    {
        QFETCH(int, type);
        QFETCH(QString, sent);
        QFETCH(QString, title);
        InfoRig rig;
        GameDetailsDialogController &details = rig.screens->details();
        details.InitDialog(GameWinType(type));
        rig.settle();
        const QList<QJsonObject> asked = rig.requests(QStringLiteral("getgamewindetails"));
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().value(QLatin1String("WinType")).toString(), sent);
        // The profile was stored by the rig before the screens were built; the request has to
        // carry its user id.
        QCOMPARE(asked.first().value(QLatin1String("UserId")).toString(), sampleProfile().UserId);
        // Read between the request and the answer: with no rows yet, the dialog has to report
        // itself empty.
        QVERIFY(details.isEmpty());
        QVERIFY(rig.answerWith(QStringLiteral("answer-game-win-details")));
        QCOMPARE(details.title(), title);
        const QVariantList rows = details.rowsForView();
        QCOMPARE(rows.size(), 2);
        // The whole map is compared, so an extra or a missing key fails too. The bet keeps two
        // decimals while the amounts are whole numbers without any.
        QCOMPARE(rows.at(0).toMap(), (QVariantMap{{"date", "22-12-26 10:00 AM"}, {"bet", "12.50"}, {"rank", "2"}, {"amount", "0"}}));
        QCOMPARE(rows.at(1).toMap().value(QStringLiteral("amount")).toString(), QStringLiteral("18"));
    }

    // The page opens in the browser when its address is allowed; the panel shows it without its
    // query; closing asks for the profile exactly once, however often close is pressed.
    void webPage_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("shown");
        // The browser gets the full address, but the panel drops everything from the question mark
        // on, the fragment included.
        QTest::newRow("payment page") << Origin + "/pages/pay?token=secret#x" << true << Origin + "/pages/pay";
        // A refused address still opens the panel: it is visible with its title, shows no address
        // and reports the refusal, and nothing is handed to the browser.
        QTest::newRow("javascript") << "javascript:alert(1)" << false << "";
        QTest::newRow("file") << "file:///etc/passwd" << false << "";
        QTest::newRow("empty") << "" << false << "";
    }
    void webPage()
    {
        QFETCH(QString, url);
        QFETCH(bool, opens);
        QFETCH(QString, shown);
        InfoRig rig;
        BrowserController &browser = rig.screens->browser();
        browser.LoadPage(url, QStringLiteral("Payment"));
        rig.slide();
        QVERIFY(browser.isVisible());
        QCOMPARE(browser.title(), QStringLiteral("Payment"));
        QCOMPARE(rig.opened.size(), opens ? 1 : 0);
        if (opens)
            QCOMPARE(rig.opened.first(), QUrl(url));
        QCOMPARE(browser.address(), shown);
        QCOMPARE(browser.isRefused(), !opens);
        // The query value must not reach the log either, though the full address was passed in.
        QVERIFY(!logContains(QStringLiteral("secret")));
        // Close is pressed twice during the slide and once more when the panel is already hidden.
        // The request count is read only after settling, so a second profile request would be
        // seen.
        browser.close();
        browser.close();
        rig.slide();
        browser.close();
        rig.settle();
        QVERIFY(!browser.isVisible());
        const QList<QJsonObject> profile = rig.requests(QStringLiteral("getprofile"));
        QCOMPARE(profile.size(), 1);
        QCOMPARE(profile.first().value(QLatin1String("UserId")).toString(), sampleProfile().UserId);
    }

    // The data loader until playback starts; a failure hides it, says so and closes the screen.
    void video_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("outcome"); // "plays", "fails", "skipped"
        QTest::newRow("plays") << Origin + "/media/how-to-play.avi" << "plays";
        QTest::newRow("player error") << Origin + "/media/how-to-play.avi" << "fails";
        QTest::newRow("refused address") << "intent://video#Intent;end" << "refused";
        QTest::newRow("skipped while loading") << Origin + "/media/how-to-play.avi" << "skipped";
    }
    void video()
    {
        QFETCH(QString, url);
        QFETCH(QString, outcome);
        InfoRig rig;
        VideoPlayerDialogController &video = rig.screens->video();
        video.InitDialog(url);
        rig.slide();
        // A refused address never gets as far as loading, so the checks below, which expect a
        // playing video and a visible loader, don't apply to it.
        if (outcome == QLatin1String("refused")) {
            QVERIFY(!video.isPlaying());
            QVERIFY(!rig.dataLoaderShown());
            QVERIFY(!video.isVisible());
            QCOMPARE(rig.toasts, QStringList{VideoPlayerDialogController::FailedMessage});
            return;
        }
        QVERIFY(video.isVisible());
        // True from the moment the source is set and not from the first picture: the loader is
        // still up here, and playbackStarted() comes later.
        QVERIFY(video.isPlaying());
        QCOMPARE(video.source(), QUrl(url));
        QVERIFY(rig.dataLoaderShown());
        if (outcome == QLatin1String("plays")) {
            video.playbackStarted();
            // Starting playback takes the loader down at once, without a step of the clock.
            QVERIFY(!rig.dataLoaderShown());
            video.skip();
        } else if (outcome == QLatin1String("fails")) {
            // The player's own text isn't what the user sees; the toast carries the fixed message.
            video.playbackFailed(QStringLiteral("no decoder"));
            QCOMPARE(rig.toasts, QStringList{VideoPlayerDialogController::FailedMessage});
        } else {
            // Playback never started in this row, so skipping has to take the loader down itself.
            video.skip();
        }
        // The three outcomes end in the same state once the closing slide is over: no loader,
        // nothing playing, dialog hidden.
        rig.slide();
        QVERIFY(!rig.dataLoaderShown());
        QVERIFY(!video.isPlaying());
        QVERIFY(!video.isVisible());
    }

    // A row's background, badge, picture and mobile number from the server's rows.
    void leaderboardRows_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("background");
        QTest::addColumn<bool>("badge");
        QTest::addColumn<QString>("avatar");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QString>("points");
        // The index is the rank less one. Ranks 1 to 3 carry the badge, and their background is
        // golden unless the row is the user's own: rank 2 is green here. From rank 4 on the
        // background is plain. No row has both an avatar and a picture, and rank 3 has neither.
        QTest::newRow("rank 1, built-in picture") << 0 << "golden1" << true << "3" << "" << "98********" << "12";
        QTest::newRow("own row at rank 2, server picture")
            << 1 << "green" << true << "" << Origin + "/uploads/profile/rani.jpg" << "91****34**" << "9";
        QTest::newRow("rank 3, empty picture, short number") << 2 << "golden3" << true << "" << "" << "*****" << "7.5";
        QTest::newRow("rank 4, two letters, empty number") << 3 << "row" << false << "12" << "" << "" << "3";
        QTest::newRow("rank 5, absent number") << 4 << "row" << false << "ab" << "" << "" << "1";
    }
    void leaderboardRows()
    {
        QFETCH(int, index);
        QFETCH(QString, background);
        QFETCH(bool, badge);
        QFETCH(QString, avatar);
        QFETCH(QString, picture);
        QFETCH(QString, mobile);
        QFETCH(QString, points);
        InfoRig rig;
        LeaderboardDialogController &board = rig.screens->leaderboard();
        // Opening also asks for the rules, which stay unanswered here; the rows must not depend on
        // them.
        board.InitDialog();
        rig.settle();
        QVERIFY(rig.answerWith(QStringLiteral("answer-leaderboard-list")));
        const QVariantMap row = board.rows().at(index).toMap();
        QCOMPARE(row.value(QStringLiteral("background")).toString(), background);
        QCOMPARE(row.value(QStringLiteral("badge")).toBool(), badge);
        QCOMPARE(row.value(QStringLiteral("avatar")).toString(), avatar);
        QCOMPARE(row.value(QStringLiteral("picture")).toString(), picture);
        QCOMPARE(row.value(QStringLiteral("mobile")).toString(), mobile);
        QCOMPARE(row.value(QStringLiteral("points")).toString(), points);
        QCOMPARE(board.banner(), Origin + QStringLiteral("/media/leaderboard-refer.png"));
    }

    // Opening asks for the rules and this month; every toggle that turns on asks once; the
    // refer tab comes back on the view it was left on.
    void leaderboardTabs()
    {
        InfoRig rig;
        LeaderboardDialogController &board = rig.screens->leaderboard();
        // Collects the Time of every request of one method so far, oldest first. The lists
        // expected below therefore grow from step to step, and a request too many shows up as an
        // extra entry.
        const auto times = [&](const QString &method) {
            QStringList out;
            for (const QJsonObject &r : rig.requests(method))
                out << r.value(QLatin1String("Time")).toString();
            return out;
        };
        board.InitDialog();
        rig.settle();
        QCOMPARE(rig.requests(QStringLiteral("leaderboardrules")).size(), 1);
        QCOMPARE(times(QStringLiteral("getleaderboardlist")), QStringList{"CurrentMonth"});
        QVERIFY(rig.answerWith(QStringLiteral("answer-leaderboard-rules")));
        QVERIFY(rig.answerWith(QStringLiteral("answer-leaderboard-list")));
        QCOMPARE(board.rows().size(), 5);

        // If this sent a request, the list checked next would hold CurrentMonth twice.
        board.selectCurrentMonth(); // already on
        board.selectLastMonth();
        rig.settle();
        QCOMPARE(times(QStringLiteral("getleaderboardlist")), (QStringList{"CurrentMonth", "LastMonth"}));
        QVERIFY(rig.answerWith(QStringLiteral("answer-leaderboard-previous")));
        // Last month's answer is read through groups(), each with a caption and rows of its own,
        // and no longer through rows(). The user's own row is green there as well.
        const QVariantList groups = board.groups();
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups.at(0).toMap().value(QStringLiteral("caption")).toString(), QStringLiteral("November 2026"));
        const QVariantList november = groups.at(0).toMap().value(QStringLiteral("rows")).toList();
        QCOMPARE(november.size(), 2);
        QCOMPARE(november.at(1).toMap().value(QStringLiteral("background")).toString(), QStringLiteral("green"));

        // The win tab starts on its daily period and asks for it by itself, so choosing Daily
        // again must add nothing.
        board.selectWinTab();
        board.selectWinPeriod(QStringLiteral("Daily")); // already on
        rig.settle();
        QCOMPARE(times(QStringLiteral("getwinleaderboardlist")), QStringList{"Daily"});
        QVERIFY(rig.answerWith(QStringLiteral("answer-win-leaderboard")));
        QCOMPARE(board.rows().at(0).toMap().value(QStringLiteral("background")).toString(), QStringLiteral("green"));
        QCOMPARE(board.rows().at(1).toMap().value(QStringLiteral("points")).toString(), QStringLiteral("36.5"));
        QCOMPARE(board.banner(), Origin + QStringLiteral("/media/leaderboard-win.png"));
        // A real change of period sends one request; a name that isn't a period is ignored, so
        // Weekly never appears in the list.
        board.selectWinPeriod(QStringLiteral("Month"));
        board.selectWinPeriod(QStringLiteral("Weekly")); // not a period
        rig.settle();
        QCOMPARE(times(QStringLiteral("getwinleaderboardlist")), (QStringList{"Daily", "Month"}));

        // Last month is asked for again though it was shown before: returning to the tab turns it
        // on once more, hence the second LastMonth.
        board.selectReferTab();
        rig.settle();
        QVERIFY(board.isLastMonth());
        QCOMPARE(times(QStringLiteral("getleaderboardlist")), (QStringList{"CurrentMonth", "LastMonth", "LastMonth"}));

        // The rules text comes from the answer given at the start of the test and is shown in the
        // shared notice dialog under its own title.
        board.showRules();
        rig.slide();
        QVERIFY(rig.screens->notice().isVisible());
        QCOMPARE(rig.screens->notice().title(), QStringLiteral("Rules"));
        QCOMPARE(rig.screens->notice().notice(),
                 QStringLiteral("Refer board: one point for every friend. Win board: what you won at the tables."));
    }

    // A refused list keeps the rows shown and toasts the server's message.
    void refusedListKeepsRows()
    {
        InfoRig rig;
        LeaderboardDialogController &board = rig.screens->leaderboard();
        board.InitDialog();
        rig.settle();
        // The refer list is answered first so that there are five rows to keep.
        QVERIFY(rig.answerWith(QStringLiteral("answer-leaderboard-list")));
        board.selectWinTab();
        rig.settle();
        // The answer reports failure and carries only a message. The five rows that stay are those
        // of the refer board, although the win tab is now selected, and the message is toasted
        // once.
        QVERIFY(rig.answer(rpcAnswer(QStringLiteral("getwinleaderboardlist"), false, {}, QStringLiteral("Unknown period"))));
        QCOMPARE(board.rows().size(), 5);
        QCOMPARE(rig.toasts, QStringList{"Unknown period"});
    }
};

QTEST_MAIN(TestInfo)
#include "tst_info.moc"
