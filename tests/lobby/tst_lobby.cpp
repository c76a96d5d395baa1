/*
 * Checks the lobby's rules and its controller against an in-memory server and a clock that moves
 * only when a test advances it. A typical row builds its own LobbyRig, stores a profile and
 * contact data through PreferenceManager, activates the lobby or presses a button, answers the
 * request that was sent, and compares the opened screens, toasts or labels. Preferences have to be
 * stored before the call that reads them. Run flags, the date provider and the default locale
 * belong to the whole process, so cleanup() puts them back after each row.
 */
#include "LobbyRig.h"

#include "lobby/LobbyRules.h"
#include "services/core/AllowedUrl.h"
#include "records/RpcNames.h"
#include "services/feedback/ConfirmationDialogController.h"
#include "services/feedback/LoaderDialogController.h"
#include "services/preferences/Constant.h"
#include "services/preferences/PreferenceManager.h"

#include <QFileInfo>
#include <QImage>
#include <QTest>

using namespace ludo;
using namespace ludo::lobby;
using namespace ludo::lobby::test;

namespace {

// Puts order and visibility into one list: a hidden entry keeps its place and is written in
// brackets, as in "(BtnPlayTurbo)".
QStringList shown(const QList<PlayEntry> &entries)
{
    QStringList out;
    for (const PlayEntry &e : entries)
        out << (e.visible ? e.name : QLatin1Char('(') + e.name + QLatin1Char(')'));
    return out;
}

// Switches the five flags together and leaves the positions at their defaults, so a row states
// only what it changes.
LobbyGames games(bool active)
{
    LobbyGames g;
    g.IsClassicActive = g.IsTurboActive = g.IsOfflineActive = g.IsClassicFixTimeActive = g.IsTournamentActive = active;
    return g;
}

// A balance answer in which only the verification flag varies.
QJsonObject balance(bool verified)
{
    return {{QStringLiteral("UserId"), QStringLiteral("u-7")}, {QStringLiteral("Coins"), 40.0},
            {QStringLiteral("IsMobileVerified"), verified}};
}

// Stores the sample profile after the optional change. Without one, the sample is stored as it is.
void storeProfile(const std::function<void(UserProfileModel &)> &change = {})
{
    UserProfileModel p = sampleProfile();
    if (change)
        change(p);
    PreferenceManager::SetUserProfile(p);
}

} // namespace

// The lobby's decisions as tables, and its component over the in-memory game server on the
// manual clock: entry checks, withdrawal, the balance answer after activation, the notice badge,
// the profile display, sharing, the support links, the count poll and its loader, recovery.
class TestLobby : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after every data row, failed ones included. The provider set by noticeBadge() refers to
    // a local variable of that test, so it must not stay installed.
    void cleanup()
    {
        Constant::resetRunFlags();
        PreferenceManager::setTodayProvider({});
        QLocale::setDefault(QLocale::c());
    }

    void organizePlayButtons_data()
    {
        QTest::addColumn<LobbyGames>("games");
        QTest::addColumn<QStringList>("expected");
        // Private, one goti and computer games have no flag among the five, so they stay visible.
        // The hidden entries still hold their places in the list.
        QTest::newRow("all flags false: the five hidden, the other three shown")
            << games(false)
            << QStringList{"(BtnPlayOnlineGame)", "(BtnPlayTurbo)", "BtnPlayPrivateGame", "(BtnPlayOfflineGame)",
                           "(BtnPlayTimer)", "(BtnPlayTournament)", "BtnPlayOneGoti", "BtnPlayVsComputerGame"};
        QTest::newRow("default positions, all shown")
            << games(true)
            << QStringList{"BtnPlayOnlineGame", "BtnPlayTurbo", "BtnPlayPrivateGame", "BtnPlayOfflineGame",
                           "BtnPlayTimer", "BtnPlayTournament", "BtnPlayOneGoti", "BtnPlayVsComputerGame"};
        // Each move is among the siblings as they stand after the moves before it.
        LobbyGames first = games(true);
        // Move the entries of the default row one at a time. Classic to 5 puts turbo first and
        // private second; turbo to 1 then puts private ahead of it. Offline to 3 and timer to 4
        // leave those two in their old order, and tournament to 0 goes in front of them all, which
        // gives the row below.
        first.Tournament = 0;
        first.Classic = 5;
        first.IsTurboActive = false;
        QTest::newRow("tournament first, classic moved down, turbo off")
            << first
            << QStringList{"BtnPlayTournament", "BtnPlayPrivateGame", "(BtnPlayTurbo)", "BtnPlayOfflineGame",
                           "BtnPlayTimer", "BtnPlayOnlineGame", "BtnPlayOneGoti", "BtnPlayVsComputerGame"};
        LobbyGames far = games(true);
        // Classic goes past the end and becomes last; offline goes below zero and becomes first.
        // Tournament gets no new position, yet it ends up behind one goti: once the others have
        // moved, index 5 is the place after that entry.
        far.Classic = 40;
        far.Offline = -3;
        QTest::newRow("positions past either end: the end and the start")
            << far
            << QStringList{"BtnPlayOfflineGame", "BtnPlayPrivateGame", "BtnPlayTurbo", "BtnPlayTimer",
                           "BtnPlayOneGoti", "BtnPlayTournament", "BtnPlayVsComputerGame", "BtnPlayOnlineGame"};
    }
    void organizePlayButtons()
    {
        QFETCH(LobbyGames, games);
        QFETCH(QStringList, expected);
        // The rule is checked on its own first and then through the controller, so a failure shows
        // which of the two is wrong.
        QCOMPARE(shown(OrganizePlayButtons(games)), expected);
        LobbyRig rig;
        rig.lobby->OrganizePlayButtons(games);
        // The screen's model lists the shown entries in order.
        QStringList model;
        for (const QVariant &v : rig.lobby->playEntriesModel())
            model << v.toMap().value(QStringLiteral("name")).toString();
        // Drops the bracketed names, because the screen's model holds visible entries only. For
        // the row with all flags false, three names remain.
        QStringList visible = expected.filter(QRegularExpression(QStringLiteral("^[^(]")));
        QCOMPARE(model, visible);
    }

    // Checked in order: the first failure ends the press.
    void onlineEntryCheck_data()
    {
        QTest::addColumn<bool>("internet");
        QTest::addColumn<bool>("guest");
        QTest::addColumn<bool>("intact");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<bool>("alert");
        QTest::addColumn<QStringList>("opened");
        // All three checks would fail here, but only the first one, the connection, is reported:
        // there is a toast and no guest alert.
        QTest::newRow("offline guest on a rooted phone") << false << true << false
                                                         << Constant::MESSAGE_INTERNET_CONNECTION_ERROR << false << QStringList{};
        // The guest check comes before the device check, so the alert shows and the integrity
        // toast does not.
        QTest::newRow("guest on a rooted phone") << true << true << false << QString() << true << QStringList{};
        QTest::newRow("rooted") << true << false << false << LobbyController::IntegrityToast << false << QStringList{};
        // The labels follow the order of the presses in the test: the online button opens the
        // settings for 2 players and one goti those for 4.
        QTest::newRow("fine") << true << false << true << QString() << false << QStringList{"online 2", "online 4", "timer", "turbo", "private"};
    }
    void onlineEntryCheck()
    {
        QFETCH(bool, internet);
        QFETCH(bool, guest);
        QFETCH(bool, intact);
        QFETCH(QString, toast);
        QFETCH(bool, alert);
        QFETCH(QStringList, opened);
        LobbyRig rig;
        storeProfile([guest](UserProfileModel &p) {
            p.userType = guest ? UserProfileModel::UserType::Guest : UserProfileModel::UserType::Registered;
        });
        rig.internet = internet;
        rig.intact = intact;
        // All five online entries are pressed in every row, so a single one that skipped the
        // checks would show up in the opened list.
        for (const QString &entry : {BtnPlayOnlineGame, BtnPlayOneGoti, BtnPlayTimer, BtnPlayTurbo, BtnPlayPrivateGame})
            rig.lobby->play(entry);
        QCOMPARE(rig.entries.opened, opened);
        // Each refused press may toast again, so only the first toast is compared.
        QCOMPARE(rig.toasts.isEmpty() ? QString() : rig.toasts.first(), toast);
        ConfirmationDialogController &dialog = rig.dialogs.ConfirmationDialog();
        QCOMPARE(dialog.isVisible(), alert);
        // The local tables need no check.
        rig.lobby->play(BtnPlayVsComputerGame);
        rig.lobby->play(BtnPlayOfflineGame);
        // mid() skips what the online presses opened, which leaves the two local entries. They
        // open in the refused rows as well.
        QCOMPARE(rig.entries.opened.mid(opened.size()), (QStringList{"computer", "offline"}));
        if (alert) {
            QCOMPARE(dialog.title(), LobbyController::GuestAlertTitle);
            QCOMPARE(dialog.message(), LobbyController::GuestAlertText);
            dialog.clickConfirm();
            // The login scene is expected only after a second on the manual clock.
            rig.clock.advance(1.0);
            QCOMPARE(rig.scenes.activeScene(), Constant::SCENE_LOGIN);
        }
    }

    // Mobile verification comes before KYC, and the withdrawal screen opens only when both are
    // done. A player who has neither sees the verification first and then KYC.
    void withdrawal_data()
    {
        QTest::addColumn<bool>("verified");
        QTest::addColumn<bool>("kyc");
        QTest::addColumn<QStringList>("opened");
        QTest::newRow("verified, KYC done") << true << true << QStringList{"withdraw"};
        QTest::newRow("verified, no KYC") << true << false << QStringList{"kyc"};
        QTest::newRow("not verified, KYC done") << false << true << QStringList{"mobile verification", "withdraw"};
        QTest::newRow("not verified, no KYC") << false << false << QStringList{"mobile verification", "kyc"};
    }
    void withdrawal()
    {
        QFETCH(bool, verified);
        QFETCH(bool, kyc);
        QFETCH(QStringList, opened);
        LobbyRig rig;
        storeProfile([kyc](UserProfileModel &p) { p.IsKYC = kyc; });
        // The fake proves the number at once, so the step that follows verification lands in the
        // same list.
        rig.entries.proveNumber = true;
        rig.lobby->BtnWithdrawAmount();
        rig.settle();
        // The press asks for the balance and opens nothing until the answer is in. Whether the
        // number is verified comes from that answer, while the KYC state was stored with the
        // profile.
        QCOMPARE(rig.methods(), QStringList{RPC::GET_USER_COIN_BALANCE});
        QVERIFY(rig.entries.opened.isEmpty());
        QVERIFY(rig.answerRpc(RPC::GET_USER_COIN_BALANCE, balance(verified)));
        QCOMPARE(rig.entries.opened, opened);
    }

    // KYC stands in the way only when it is required on deposit and still missing; either
    // condition alone lets the shop open.
    void addCoins_data()
    {
        QTest::addColumn<bool>("kycOnDeposit");
        QTest::addColumn<bool>("kyc");
        QTest::addColumn<QString>("opened");
        QTest::newRow("KYC first") << true << false << "kyc";
        QTest::newRow("KYC done") << true << true << "shop";
        QTest::newRow("no KYC asked for") << false << false << "shop";
    }
    void addCoins()
    {
        QFETCH(bool, kycOnDeposit);
        QFETCH(bool, kyc);
        QFETCH(QString, opened);
        LobbyRig rig;
        Constant::IsKycOnDeposit = kycOnDeposit;
        storeProfile([kyc](UserProfileModel &p) { p.IsKYC = kyc; });
        rig.lobby->BtnAddCoin();
        // Checked without answering any request: unlike a withdrawal, adding coins opens its
        // screen within the press.
        QCOMPARE(rig.entries.opened, QStringList{opened});
    }

    // The balance answer of the activation, with the bonus claimed and the number proved.
    void afterActivation_data()
    {
        QTest::addColumn<bool>("fun");
        QTest::addColumn<bool>("verified");
        QTest::addColumn<bool>("bonusLive");
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<bool>("creditedByProof"); // the server credited the bonus with the proof
        QTest::addColumn<bool>("claimed");
        // Eight combinations. Only the two with cash play and an unverified number expect dialogs,
        // and only the one of those with a live bonus expects a claim. For cash, not verified and
        // live, the list is the welcome bonus followed by mobile verification.
        for (const bool fun : {false, true})
            for (const bool verified : {false, true})
                for (const bool live : {false, true}) {
                    QStringList opened;
                    if (!fun && !verified)
                        opened = live ? QStringList{"welcome bonus", "mobile verification"} : QStringList{"mobile verification"};
                    QTest::addRow("%s, %s, bonus %s", fun ? "free play" : "cash", verified ? "verified" : "not verified",
                                  live ? "live" : "off")
                        << fun << verified << live << opened << false << (!fun && !verified && live);
                }
        // The proof credited the bonus: claiming again would only be refused.
        QTest::addRow("cash, not verified, bonus live, credited by the proof")
            << false << false << true << QStringList{"welcome bonus", "mobile verification"} << true << false;
    }
    void afterActivation()
    {
        QFETCH(bool, fun);
        QFETCH(bool, verified);
        QFETCH(bool, bonusLive);
        QFETCH(QStringList, opened);
        QFETCH(bool, creditedByProof);
        QFETCH(bool, claimed);
        LobbyRig rig;
        Constant::IsFun = fun;
        storeProfile();
        PreferenceManager::SetContactUsData(QStringLiteral("{\"IsBonusLive\":%1}").arg(bonusLive ? "true" : "false"));
        // Both callbacks fire as soon as their screens open, so the player's part is over before
        // the balance answer has been handled completely.
        rig.entries.claimBonus = rig.entries.proveNumber = true;
        rig.lobby->Activate();
        rig.settle();
        QVERIFY(rig.methods().contains(RPC::GET_USER_COIN_BALANCE));
        QVERIFY(rig.answerRpc(RPC::GET_USER_COIN_BALANCE, balance(verified)));
        QCOMPARE(rig.entries.opened, opened);
        // After the proof the claim waits for the fresh profile.
        UserProfileModel fresh = sampleProfile();
        // One value fills both fields. When the proof credited the bonus, the fresh profile
        // already says claimed, and the lobby must not send the claim.
        fresh.IsMobileVerified = fresh.IsClaimedBonus = creditedByProof;
        // Counted once before the loop, so exactly the requests already sent are answered, and not
        // those that the answers may cause.
        const int asked = rig.methods().count(RPC::GET_PROFILE);
        for (int i = 0; i < asked; ++i) {
            QVERIFY(rig.answerRpc(RPC::GET_PROFILE, json::toObject(fresh)));
            rig.settle();
        }
        // Looked at only after the profiles are answered, because that answer decides whether the
        // claim goes out.
        QCOMPARE(rig.methods().contains(RPC::CLAIM_WELCOME_BONUS), claimed);
    }

    // What activation opens by itself besides the balance's dialogs: the tournament the player
    // came back from, the banners of a locked profile, the profile completion; none of the last
    // two in free play.
    void activationOpens_data()
    {
        QTest::addColumn<bool>("fun");
        QTest::addColumn<QString>("tournament");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("screens");
        QTest::addColumn<QStringList>("info");
        QTest::newRow("cash, complete profile") << false << "" << false << "9000000007" << "7" << QStringList{} << QStringList{};
        QTest::newRow("cash, back from a tournament")
            << false << "T1" << false << "9000000007" << "7" << QStringList{"tournaments T1"} << QStringList{};
        // The count of 2 comes from the two banners that the test stores for every row; only the
        // locked profile makes the lobby show them.
        QTest::newRow("cash, locked profile") << false << "" << true << "9000000007" << "7" << QStringList{}
                                              << QStringList{"banners 2"};
        QTest::newRow("cash, no number") << false << "" << false << "" << "7" << QStringList{"profile modification"} << QStringList{};
        // A state of "0" counts as not filled in, just as an empty number does in the row above.
        QTest::newRow("cash, no state") << false << "" << false << "9000000007" << "0" << QStringList{"profile modification"}
                                        << QStringList{};
        // All the conditions hold at once, yet only the tournament opens, because free play leaves
        // out the banners and the profile completion.
        QTest::newRow("free play, locked, incomplete, back from a tournament")
            << true << "T2" << true << "" << "0" << QStringList{"tournaments T2"} << QStringList{};
    }
    void activationOpens()
    {
        QFETCH(bool, fun);
        QFETCH(QString, tournament);
        QFETCH(bool, locked);
        QFETCH(QString, mobile);
        QFETCH(QString, state);
        QFETCH(QStringList, screens);
        QFETCH(QStringList, info);
        // Built without a connection, and no balance is ever answered, so the dialogs tested in
        // afterActivation() cannot mix into these lists.
        LobbyRig rig(false);
        Constant::IsFun = fun;
        storeProfile([&](UserProfileModel &p) {
            p.IsProfileLock = locked;
            p.MobNo = mobile;
            p.StateId = state;
        });
        if (!tournament.isEmpty())
            PreferenceManager::SetTournamentId(tournament);
        PreferenceManager::SetBannerData(QStringLiteral("[{\"Id\":\"1\",\"Url\":\"\",\"Img\":\"\"},{\"Id\":\"2\",\"Url\":\"\",\"Img\":\"\"}]"));
        rig.lobby->Activate();
        QCOMPARE(rig.music, 1);
        // Read straight after Activate(), with no settling: these screens open within the call
        // itself.
        QCOMPARE(rig.entries.opened, screens);
        QCOMPARE(rig.info.opened, info);
    }

    void noticeBadge_data()
    {
        QTest::addColumn<QDate>("openedOn");
        QTest::addColumn<bool>("badge");
        // An invalid date stands for a notice that was never opened, and the test then stores no
        // date.
        QTest::newRow("never opened") << QDate() << true;
        QTest::newRow("opened today") << QDate(2026, 12, 24) << false;
        QTest::newRow("opened the day before") << QDate(2026, 12, 23) << true;
    }
    void noticeBadge()
    {
        QFETCH(QDate, openedOn);
        QFETCH(bool, badge);
        LobbyRig rig;
        // The provider captures this variable by reference, so assigning to it changes the date
        // the preferences see. It starts at the day of the earlier opening, so that
        // SetNoticeCounter() stores that day, and then moves to 24 December 2026.
        QDate today = openedOn;
        PreferenceManager::setTodayProvider([&today] { return today; });
        if (openedOn.isValid())
            PreferenceManager::SetNoticeCounter(); // "C_NOTICE_DATE" as ddMMyyyy of that day
        today = QDate(2026, 12, 24);
        rig.lobby->Activate();
        QCOMPARE(rig.lobby->noticeBadge(), badge);
        // Opening the notice hides the badge until the date changes, and asks for the notice.
        rig.lobby->BtnNotice();
        rig.settle();
        QVERIFY(!rig.lobby->noticeBadge());
        QVERIFY(rig.methods().contains(RPC::NOTICE));
        rig.lobby->Activate();
        QVERIFY(!rig.lobby->noticeBadge());
        // On 25 December the stored date no longer matches today, so the next activation brings
        // the badge back.
        today = today.addDays(1);
        rig.lobby->Activate();
        QVERIFY(rig.lobby->noticeBadge());
    }

    void profileDisplay_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shownName");
        QTest::addColumn<double>("coins");
        QTest::addColumn<QString>("shownCoins");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<bool>("builtIn");
        // The three rows lie around the limits. A name of up to 10 characters is shown whole, and
        // a longer one as its first 10 and three dots. Coins have at most two decimals and no
        // trailing zeros, so 10.456 becomes 10.46 and 200 stays 200.
        QTest::newRow("9 characters, 125.5, no picture") << "Ramanujan" << "Ramanujan" << 125.5 << "125.5" << "" << true;
        // The name is trimmed before it is measured: with its spaces it would be 12 characters and
        // be cut.
        QTest::newRow("10 characters, 200, 6-character avatar")
            << " Srinivasan " << "Srinivasan" << 200.0 << "200" << "avatar" << true;
        // A picture name of 6 characters still means a built-in avatar, while one of 7 is taken as
        // an uploaded file and gets an address.
        QTest::newRow("11 characters, 10.456, 7-character picture")
            << "Chandrasekh" << "Chandrasek..." << 10.456 << "10.46" << "abc.jpg" << false;
    }
    void profileDisplay()
    {
        QFETCH(QString, name);
        QFETCH(QString, shownName);
        QFETCH(double, coins);
        QFETCH(QString, shownCoins);
        QFETCH(QString, picture);
        QFETCH(bool, builtIn);
        // The display never follows the process's default locale.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        LobbyRig rig;
        PreferenceManager::SetContactUsData(QStringLiteral("{\"BaseUrl\":\"http://127.0.0.1:9/\"}"));
        storeProfile([&](UserProfileModel &p) {
            p.UName = name;
            p.Coins = coins;
            p.PPic = picture;
        });
        rig.lobby->InitProfile();
        QCOMPARE(rig.lobby->userName(), shownName);
        QCOMPARE(rig.lobby->coins(), shownCoins);
        QCOMPARE(rig.lobby->builtInAvatar(), builtIn);
        // The address is the stored base, which already ends in a slash, followed by the upload
        // folder and the picture's name. A built-in avatar has an empty address.
        QCOMPARE(rig.lobby->avatarUrl(), builtIn ? QString() : QStringLiteral("http://127.0.0.1:9/uploads/profile/abc.jpg"));
    }

    // Plain http passes only with the flag set, and https passes without it.
    void allowedUrl_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowHttp");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://wa.me/910000000000" << false << true;
        QTest::newRow("http in development") << "http://127.0.0.1:8080/support" << true << true;
        QTest::newRow("http elsewhere") << "http://example.com/" << false << false;
        // This row and the ones below set allowHttp, so their refusal comes from the address
        // itself and not from the http rule.
        QTest::newRow("empty") << "" << true << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << true << false;
        QTest::newRow("file") << "file:///etc/passwd" << true << false;
        QTest::newRow("intent") << "intent://scan/#Intent;scheme=zxing;end" << true << false;
        QTest::newRow("relative") << "/support" << true << false;
    }
    void allowedUrl()
    {
        QFETCH(QString, address);
        QFETCH(bool, allowHttp);
        QFETCH(bool, allowed);
        QCOMPARE(ludo::allowedUrl(address, allowHttp).has_value(), allowed);
    }

    // The support channels open only addresses the allow-list lets through.
    void supportLinks()
    {
        LobbyRig rig;
        // One address that passes, one with a refused scheme and one empty. All three buttons are
        // pressed, and only the first may reach openUrl.
        PreferenceManager::SetContactUsData(QStringLiteral(
            "{\"WhatsApp\":\"https://wa.me/1\",\"YouTube\":\"javascript:alert(1)\",\"Telegram\":\"\"}"));
        rig.lobby->BtnWhatsapp();
        rig.lobby->BtnYoutube();
        rig.lobby->BtnTelegram();
        QCOMPARE(rig.openedUrls, QList<QUrl>{QUrl(QStringLiteral("https://wa.me/1"))});
    }

    void share()
    {
        LobbyRig rig;
        storeProfile([](UserProfileModel &p) { p.RefferCode = QStringLiteral("RANI7"); });
        PreferenceManager::SetContactUsData(QStringLiteral("{\"BrandName\":\"Ludo\",\"ShareLink\":\"https://ludo.example/get\"}"));
        // The first press is offline: it toasts the connection error and must not open the share
        // sheet. The second press shows that the refusal leaves nothing behind.
        rig.internet = false;
        rig.lobby->BtnShare();
        QCOMPARE(rig.toasts, QStringList{Constant::MESSAGE_INTERNET_CONNECTION_ERROR});
        QVERIFY(rig.entries.opened.isEmpty());
        rig.internet = true;
        rig.lobby->BtnShare();
        QCOMPARE(rig.entries.opened, QStringList{"share"});
        QCOMPARE(QFileInfo(rig.entries.shared.value(0)).fileName(), QStringLiteral("capture.png"));
        // Loading the picture proves that the file was already written, and can be decoded, by the
        // time its path was handed over.
        QVERIFY(!QImage(rig.entries.shared.value(0)).isNull());
        QCOMPARE(rig.entries.shared.value(1), QStringLiteral("Let's Play Ludo"));
        // The text is the stored share link, a space and the player's referral code.
        QCOMPARE(rig.entries.shared.value(2), QStringLiteral("https://ludo.example/get RANI7"));
    }

    // The counts come every 15 s after the first second and change the five labels; their answer
    // leaves another flow's loader on screen.
    void countsLeaveOtherLoaders()
    {
        LobbyRig rig;
        storeProfile();
        rig.lobby->Activate();
        // Two loaders are requested: one under its own number and a shared one on top. The later
        // text is on screen, and the earlier request waits beneath it.
        const quint64 location = rig.dialogs.ShowLoaderFor(QStringLiteral("Updating Location"));
        rig.dialogs.ShowLoader(QStringLiteral("Connecting"));
        // The first poll goes out one second after activation.
        rig.clock.advance(1.0);
        QCOMPARE(rig.methods().count(RPC::GET_ONLINE_PLAYERS), 1);
        QVERIFY(rig.answerRpc(RPC::GET_ONLINE_PLAYERS,
                              QJsonObject{{"Classic", "12"}, {"OneGoti", "3"}, {"Timer", "4"}, {"Turbo", "5"}, {"Tournament", "6"}}));
        QCOMPARE(rig.lobby->classicPlayers(), QStringLiteral("Players: 12"));
        QCOMPARE(rig.lobby->tourneyPlayers(), QStringLiteral("Players: 6"));
        QVERIFY(rig.loaderShown());
        QCOMPARE(rig.loaderText(), QStringLiteral("Connecting"));
        // The shared loader's owner hides its own request only.
        rig.dialogs.HideLoader();
        // With the shared request gone, the numbered one shows again; only HideLoaderFor() with
        // its number ends it.
        QVERIFY(rig.loaderShown());
        QCOMPARE(rig.loaderText(), QStringLiteral("Updating Location"));
        rig.dialogs.HideLoaderFor(location);
        QVERIFY(!rig.loaderShown());
        rig.clock.advance(15.0);
        QCOMPARE(rig.methods().count(RPC::GET_ONLINE_PLAYERS), 2);
        rig.lobby->Deactivate();
        // A poll still running would have asked four more times in these 60 seconds.
        rig.clock.advance(60.0);
        QCOMPARE(rig.methods().count(RPC::GET_ONLINE_PLAYERS), 2);
        // Hidden, the lobby hears nothing any more.
        QVERIFY(rig.answerRpc(RPC::GET_ONLINE_PLAYERS, QJsonObject{{"Classic", "99"}}));
        QCOMPARE(rig.lobby->classicPlayers(), QStringLiteral("Players: 12"));
    }

    // After a reconnection the user is connected again: accepted, the profile is asked for; refused
    // (the session expired), the overlay goes, the server's reason is toasted and the login opens.
    void recoveryConnectUser_data()
    {
        QTest::addColumn<bool>("accepted");
        QTest::newRow("accepted") << true;
        QTest::newRow("refused") << false;
    }
    void recoveryConnectUser()
    {
        QFETCH(bool, accepted);
        LobbyRig rig;
        storeProfile();
        rig.scenes.LoadScene(Constant::SCENE_LOBBY);
        rig.lobby->Activate();
        rig.settle();
        rig.lobby->OnInternetStateChange(InternetState::Disconnect);
        QVERIFY(rig.loaderShown());
        QCOMPARE(rig.loaderText(), Constant::MESSAGE_CONNECTING_TO_SERVER);
        rig.lobby->OnReconnectedToServer();
        rig.settle();
        QCOMPARE(rig.sent(QStringLiteral("ConnectUser")).size(), 1);
        // Activation may already have asked for the profile, so the test compares with the count
        // from before the answer: one more when accepted, none when refused.
        const int profiles = rig.methods().count(RPC::GET_PROFILE);
        LobbyInfo answer;
        answer.Msg = accepted ? QStringLiteral("User connected") : QStringLiteral("Session expired");
        // Both outcomes carry the same record and differ only in the name of the pushed event,
        // which decides the path the lobby takes.
        QVERIFY(rig.push(accepted ? QStringLiteral("OnConnectUser") : QStringLiteral("OnConnectUserFailed"), answer));
        QVERIFY(!rig.loaderShown());
        QCOMPARE(rig.methods().count(RPC::GET_PROFILE), profiles + (accepted ? 1 : 0));
        QCOMPARE(rig.toasts.contains(QStringLiteral("Session expired")), !accepted);
        // A refusal has to leave the lobby for the login scene, while an accepted user stays where
        // the test put them with LoadScene().
        QCOMPARE(rig.scenes.activeScene(), accepted ? Constant::SCENE_LOBBY : Constant::SCENE_LOGIN);
    }
};

QTEST_MAIN(TestLobby)
#include "tst_lobby.moc"
