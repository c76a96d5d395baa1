// The table set-up dialogs on the real request layer over the in-memory hub and the manual clock:
// the lobby keys and names, the bet lists (order, rows, refusals, failures), what a bet press
// does, the toggles, and the seats the local tables store.
#include "TablesRig.h"

#include "records/LGameRecords.h"
#include "services/feedback/ConfirmationDialogController.h"
#include "tables/BetList.h"

#include <QLocale>
#include <QTest>

using namespace ludo;
using namespace ludo::tables::test;

Q_DECLARE_METATYPE(QList<ludo::OnlineGameBetResModel>)

namespace {

// An empty string stands for "no table stored", so a refused bet press can be compared with ""
// without a separate check.
QString storedLobby()
{
    const std::optional<TableInfoModel> t = PreferenceManager::GetTableInfo();
    return t ? t->LobbyName : QString();
}

// The parts of a stored player that the seat tests care about. The defaulted equality is what lets
// QCOMPARE check whole lists of them.
struct Seat
{
    QString name;
    int pos;
    bool bot;
    bool operator==(const Seat &) const = default;
};

// A missing record reads as an empty list, so a dialog that stored nothing fails the comparison
// with its expected seats instead of stopping the test on an empty optional.
QList<Seat> storedSeats()
{
    QList<Seat> out;
    for (const LPlayerData &p : PreferenceManager::GetPlayersGameData<LPlayerData>().value_or(QList<LPlayerData>{}))
        out << Seat{p.Name, p.Pos, p.IsBot};
    return out;
}

} // namespace

// Needed for the seat columns of the data tables. The macro specialises a Qt template, so it has
// to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<Seat>)

namespace QTest {
// Makes a failed comparison readable, a bot at position 2 printing as "Computer@2 bot". The text
// is allocated with qstrdup because QTest releases it with delete[].
template <> char *toString(const Seat &s) { return qstrdup(qPrintable(QStringLiteral("%1@%2%3").arg(s.name).arg(s.pos).arg(s.bot ? " bot" : ""))); }
} // namespace QTest

// A slot with a _data twin runs once for each of its rows. Slots that need dialogs build their own
// rig, so wallet, counters and screens start anew every time. The usual order is InitDialog,
// settle, answer, then the press under test; before the answer there is no row to press.
class TestTables : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The default locale belongs to the whole process. Resetting it here rather than at the end of
    // lobbyKeys also covers a run in which a failed check returned early.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    // The stored record's lobby and room names: enum names and the plain invariant amount,
    // whatever the default locale.
    void lobbyKeys_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("turbo");
        QTest::addColumn<bool>("oneGoti");
        QTest::addColumn<int>("players");
        QTest::addColumn<double>("bet");
        QTest::addColumn<QString>("lobby");
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("entry");
        // German writes 12.5 as "12,5", so a key built with the default locale would differ
        // between the two passes. Each locale runs all four cases, eight rows in total.
        for (const char *locale : {"en_IN", "de_DE"}) {
            QTest::addRow("%s classic 10", locale) << locale << false << false << 2 << 10.0 << "ONLINE_CLASSIC_2_10" << "ONLINE_CLASSIC_10" << "Entry: 10";
            QTest::addRow("%s one goti 12.5", locale) << locale << false << true << 4 << 12.5 << "ONLINE_QUICK_4_12.5" << "ONLINE_QUICK_12.5" << "Entry: 12.5";
            QTest::addRow("%s classic 0.5", locale) << locale << false << false << 4 << 0.5 << "ONLINE_CLASSIC_4_0.5" << "ONLINE_CLASSIC_0.5" << "Entry: 0.5";
            // Turbo rows must say 2 players: the test passes the count to the online dialog alone,
            // and the turbo dialog opens for two.
            QTest::addRow("%s turbo 12.5", locale) << locale << true << false << 2 << 12.5 << "ONLINE_TURBO_2_12.5" << "ONLINE_TURBO_12.5" << "Entry: 12.5";
        }
    }
    void lobbyKeys()
    {
        QFETCH(QString, locale);
        QFETCH(bool, turbo);
        QFETCH(bool, oneGoti);
        QFETCH(int, players);
        QFETCH(double, bet);
        QFETCH(QString, lobby);
        QFETCH(QString, room);
        QFETCH(QString, entry);
        // Set before the rig exists, so that everything the dialogs format, from the request to
        // the stored record, happens under the row's locale.
        QLocale::setDefault(QLocale(locale));
        // 1000 coins cover the largest bet of the table, so the balance cannot refuse the press
        // and a missing record points to something else.
        TablesRig rig(1000);
        OnlineTableDialog *dialog = nullptr;
        if (turbo) {
            rig.turbo().InitDialog(GameMode::TURBO);
            rig.settle();
            // The turbo list comes as an HTTP body whose Data is a record holding the levels,
            // while the online dialog gets a bare array over the hub. From here on both are driven
            // through their common base.
            QVERIFY(rig.answerRest(TablesRig::restBody(true, json::toObject(GameBetDataModel{{level(bet, bet * 1.8)}, {}}))));
            dialog = &rig.turbo();
        } else {
            rig.online().InitDialog(players);
            if (oneGoti)
                rig.online().selectOneGoti();
            rig.settle();
            QVERIFY(rig.answerBets({level(bet, bet * 1.8)}));
            dialog = &rig.online();
        }
        QCOMPARE(dialog->bets().size(), 1);
        QCOMPARE(dialog->bets().first().value<ItemBet>().entryText, entry);
        // The argument is a position in the list as shown, not an amount or an id. One level was
        // answered, so 0 is the one valid row.
        dialog->chooseBet(0);
        const std::optional<TableInfoModel> stored = PreferenceManager::GetTableInfo();
        QVERIFY(stored);
        // The lobby name carries the player count and the room name leaves it out: 12.5 for four
        // with one goti gives "ONLINE_QUICK_4_12.5" and "ONLINE_QUICK_12.5".
        QCOMPARE(stored->LobbyName, lobby);
        QCOMPARE(stored->RoomName, room);
        QCOMPARE(stored->MaxPlayer, players);
        QVERIFY(stored->IsSearchingEnable);
        QCOMPARE(stored->gameType, GameType::ONLINE);
    }

    // The list is shown cheapest first whatever the server's order; equal entries keep it.
    void betListOrder()
    {
        TablesRig rig;
        rig.online().InitDialog(2);
        rig.settle();
        // Entries 25, 10, 0, 10, 5 must come out as c, e, b, d, a. The two tens differ in win and
        // in players, with b ahead of d as it was sent, so neither value may act as a tie-breaker.
        // Level e also has a player count that is no number, which must not cost it its place.
        QVERIFY(rig.answerBets({level(25, 45, "0", false, "a"), level(10, 18, "2", false, "b"), level(0, 0, "0", false, "c"),
                                level(10, 17, "0", false, "d"), level(5, 9, "x", false, "e")}));
        QStringList ids;
        for (const OnlineGameBetResModel &l : rig.online().betList())
            ids << l.BetId;
        QCOMPARE(ids, (QStringList{"c", "e", "b", "d", "a"}));
        // Rows and models have to stay the same length, because a press names a level by its
        // position. The free level is kept here, unlike in the private panel.
        QCOMPARE(rig.online().bets().size(), 5);
    }

    // A row: the players at the level (text that is no number is nobody), "Entry: x" or "Free",
    // the win or "0", and the active colour when someone plays there.
    void rows_data()
    {
        QTest::addColumn<double>("bet");
        QTest::addColumn<double>("win");
        QTest::addColumn<QString>("playing");
        QTest::addColumn<QString>("players");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("winText");
        QTest::addColumn<bool>("active");
        QTest::newRow("free") << 0.0 << 0.0 << "0" << "Players: 0" << "Free" << "0" << false;
        // A free level shows "0" as its win even when the server sends 5, yet its four players
        // still make the row active.
        QTest::newRow("free, won something") << 0.0 << 5.0 << "4" << "Players: 4" << "Free" << "0" << true;
        QTest::newRow("paid, busy") << 10.0 << 18.0 << "12" << "Players: 12" << "Entry: 10" << "18" << true;
        QTest::newRow("paid, fraction") << 12.5 << 22.5 << "0" << "Players: 0" << "Entry: 12.5" << "22.5" << false;
        // Unreadable text counts as nobody, so the row is also inactive; the entry and win texts
        // are not affected.
        QTest::newRow("count not a number") << 25.0 << 45.0 << "lots" << "Players: 0" << "Entry: 25" << "45" << false;
        // "-3" does parse as a number, so this covers a separate case from the row above: negative
        // counts must become 0 and must not light the row.
        QTest::newRow("count negative") << 25.0 << 45.0 << "-3" << "Players: 0" << "Entry: 25" << "45" << false;
    }
    void rows()
    {
        QFETCH(double, bet);
        QFETCH(double, win);
        QFETCH(QString, playing);
        QFETCH(QString, players);
        QFETCH(QString, entry);
        QFETCH(QString, winText);
        QFETCH(bool, active);
        // The row is built straight from the level, so no rig, request or dialog takes part.
        const ItemBet row = ItemBet::of(level(bet, win, playing));
        QCOMPARE(row.playersText, players);
        QCOMPARE(row.entryText, entry);
        QCOMPARE(row.winText, winText);
        QCOMPARE(row.active, active);
    }

    // A bet press: above the balance, equal to it, locked, free with nothing in the wallet.
    void betChoice_data()
    {
        QTest::addColumn<bool>("turbo");
        QTest::addColumn<double>("coins");
        QTest::addColumn<double>("bet");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<int>("shops");
        QTest::addColumn<QString>("stored");
        for (const bool turbo : {false, true}) {
            const char *name = turbo ? "turbo" : "online";
            const QString prefix = turbo ? QStringLiteral("ONLINE_TURBO_2_") : QStringLiteral("ONLINE_CLASSIC_2_");
            // Half a coin short is enough to be refused. Both dialogs show the same toast, but the
            // expected shop count differs: the online one opens the shop once, the turbo one does
            // not.
            QTest::addRow("%s above the balance", name) << turbo << 9.5 << 10.0 << false << "Insufficient coin to play game!" << (turbo ? 0 : 1) << "";
            // The bet may use up the whole wallet: 10 coins for a bet of 10 pass, so the balance
            // check must not refuse equality.
            QTest::addRow("%s equal to the balance", name) << turbo << 10.0 << 10.0 << false << "" << 0 << prefix + "10";
            // With 100 coins for a bet of 10 the balance cannot be the cause, which pins the
            // refusal and its toast on the lock.
            QTest::addRow("%s locked", name) << turbo << 100.0 << 10.0 << true << "Play More Games To Unlock!" << 0 << "";
            // Zero coins cover a bet of zero, and the amount still ends the key, as in
            // "ONLINE_CLASSIC_2_0".
            QTest::addRow("%s free with no coins", name) << turbo << 0.0 << 0.0 << false << "" << 0 << prefix + "0";
        }
    }
    // The stored column decides the second half: an empty key means the press was refused and the
    // dialog must stay open, any other key means the table was opened.
    void betChoice()
    {
        QFETCH(bool, turbo);
        QFETCH(double, coins);
        QFETCH(double, bet);
        QFETCH(bool, locked);
        QFETCH(QString, toast);
        QFETCH(int, shops);
        QFETCH(QString, stored);
        TablesRig rig(coins);
        OnlineTableDialog *dialog = nullptr;
        if (turbo) {
            rig.turbo().InitDialog(GameMode::TURBO);
            rig.settle();
            QVERIFY(rig.answerRest(TablesRig::restBody(true, json::toObject(GameBetDataModel{{level(bet, 18, "0", locked)}, {}}))));
            dialog = &rig.turbo();
        } else {
            rig.online().InitDialog(2);
            rig.settle();
            QVERIFY(rig.answerBets({level(bet, 18, "0", locked)}));
            dialog = &rig.online();
        }
        // Lets the opening animation finish, so the press lands on a dialog that is fully up.
        rig.pop();
        QVERIFY(dialog->isVisible());
        // Drops whatever was said while the list loaded; the comparison below is exact and must
        // see the press's toast alone.
        rig.toasts.clear();
        dialog->chooseBet(0);
        // Closing takes time on the manual clock as well. Without this step an accepted press
        // could still find the dialog visible.
        rig.pop();
        QCOMPARE(rig.toasts, toast.isEmpty() ? QStringList{} : QStringList{toast});
        QCOMPARE(rig.shops, shops);
        QCOMPARE(storedLobby(), stored);
        QCOMPARE(rig.tablesOpened, stored.isEmpty() ? 0 : 1);
        // The empty scene name is the state of a rig in which nothing has been loaded yet, so a
        // refused press must leave it as it was.
        QCOMPARE(rig.scenes.activeScene(), stored.isEmpty() ? QString() : Constant::SCENE_GAME);
        if (!stored.isEmpty()) {
            QVERIFY(rig.loaderShown());
            // The loader stays up after the press because the rig's openOnlineTable just counts
            // and loads the scene; no table ever answers.
            QCOMPARE(rig.loaderText(), QStringLiteral("Connecting"));
            QVERIFY(!dialog->isVisible());
        } else {
            QVERIFY(dialog->isVisible());
        }
    }

    // Each toggle change asks for the list of what the toggles show: the count gives the key's
    // end and Players, the variant keeps the count.
    void toggles_data()
    {
        QTest::addColumn<int>("opened");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("lobby");
        QTest::addColumn<int>("players");
        QTest::addColumn<int>("requests");
        // Opening the dialog already asks for a list, so the request count starts at 1 and each
        // real change adds one.
        QTest::newRow("opened for two") << 2 << QStringList{} << "ONLINE_CLASSIC_2" << 2 << 1;
        QTest::newRow("opened for four") << 4 << QStringList{} << "ONLINE_CLASSIC_4" << 4 << 1;
        QTest::newRow("two to four") << 2 << QStringList{"4"} << "ONLINE_CLASSIC_4" << 4 << 2;
        // Opening for two asks once, "4" asks again and "quick" a third time. The last key is
        // "ONLINE_QUICK_4", so the variant change did not fall back to the opening count.
        QTest::newRow("one goti keeps four") << 2 << QStringList{"4", "quick"} << "ONLINE_QUICK_4" << 4 << 3;
        QTest::newRow("back to classic keeps four") << 4 << QStringList{"quick", "classic"} << "ONLINE_CLASSIC_4" << 4 << 3;
        // Pressing what is already on must not cost a request: both steps leave the count at the 1
        // from opening.
        QTest::newRow("the toggle already on asks nothing") << 2 << QStringList{"2", "classic"} << "ONLINE_CLASSIC_2" << 2 << 1;
        // The online dialog offers two and four. A 3 is ignored, so the count, the key and the
        // number of requests all stay as opened.
        QTest::newRow("no three-player toggle") << 2 << QStringList{"3"} << "ONLINE_CLASSIC_2" << 2 << 1;
    }
    void toggles()
    {
        QFETCH(int, opened);
        QFETCH(QStringList, steps);
        QFETCH(QString, lobby);
        QFETCH(int, players);
        QFETCH(int, requests);
        TablesRig rig;
        OnlineGameSettingsController &d = rig.online();
        d.InitDialog(opened);
        // A step is a variant word or a player count; anything other than "quick" and "classic" is
        // read as a number.
        for (const QString &step : steps) {
            if (step == QLatin1String("quick"))
                d.selectOneGoti();
            else if (step == QLatin1String("classic"))
                d.selectClassic();
            else
                d.selectPlayers(step.toInt());
        }
        // One settle after all the steps is enough, since the expected totals count every change.
        // Merging quick presses into a single request would break those rows.
        rig.settle();
        const QList<QJsonObject> sent = rig.requests(QStringLiteral("getonlinegamebetlist"));
        QCOMPARE(sent.size(), requests);
        // The last request is the one that must match the toggles; the earlier ones hold the
        // states passed through on the way.
        QCOMPARE(sent.last().value("Lobby").toString(), lobby);
        QCOMPARE(sent.last().value("Players").toInt(), players);
        // The id comes from the sample profile that the rig stores before any dialog opens.
        QCOMPARE(sent.last().value("UserId").toString(), QStringLiteral("u-7"));
        QCOMPARE(d.players(), players);
    }

    // The turbo dialog's count toggle asks the service again with the new key.
    void turboToggle()
    {
        TablesRig rig;
        rig.turbo().InitDialog(GameMode::CLASSICFIXTIME);
        QCOMPARE(rig.turbo().title(), QStringLiteral("Timer"));
        QCOMPARE(rig.turbo().colorName(), QStringLiteral("yellow"));
        rig.settle();
        QCOMPARE(rig.network.last(QStringLiteral("api/bet-list"))->field("Lobby"), QStringLiteral("ONLINE_CLASSICFIXTIME_2"));
        // Nothing has answered the post yet, so the loader must still be up.
        QVERIFY(rig.loaderShown());
        QCOMPARE(rig.loaderText(), QStringLiteral("Loading Data..."));
        // Pressed while the first post is unanswered: a pending list must not block the toggle or
        // hold back the new request.
        rig.turbo().selectPlayers(4);
        rig.settle();
        const FakeNetwork::Call *call = rig.network.last(QStringLiteral("api/bet-list"));
        // Checks the whole address, so a doubled or missing slash between the stored base and the
        // path shows up here.
        QCOMPARE(call->url.toString(), ServiceBase + QStringLiteral("api/bet-list"));
        QCOMPARE(call->field("Lobby"), QStringLiteral("ONLINE_CLASSICFIXTIME_4"));
        QCOMPARE(call->field("Players"), QStringLiteral("4"));
        QCOMPARE(call->field("UserId"), QStringLiteral("u-7"));
    }

    // Classic, quick and a mode the dialog has no title for share "Online Classic". A mode that
    // gets its own title needs a row here, or it would go untested.
    void titles_data()
    {
        QTest::addColumn<GameMode>("mode");
        QTest::addColumn<QString>("title");
        QTest::newRow("classic") << GameMode::CLASSIC << "Online Classic";
        QTest::newRow("quick") << GameMode::QUICK << "Online Classic";
        QTest::newRow("two goti") << GameMode::TWOGOTI << "Two Goti";
        QTest::newRow("turbo") << GameMode::TURBO << "Rapid";
        QTest::newRow("timer") << GameMode::CLASSICFIXTIME << "Timer";
        QTest::newRow("other") << GameMode::DICE_TURBO << "Online Classic";
    }
    void titles()
    {
        QFETCH(GameMode, mode);
        QFETCH(QString, title);
        // titleOf is static, so the mapping is checked without opening a dialog; turboToggle
        // covers the title of an open one.
        QCOMPARE(OnlineTurboTimerController::titleOf(mode), title);
    }

    // A refused list is the request layer's toast; the list shown stays.
    void refusedListKeepsTheOldOne()
    {
        TablesRig rig;
        rig.online().InitDialog(2);
        rig.settle();
        QVERIFY(rig.answerBets({level(0, 0), level(10, 18)}));
        const QVariantList before = rig.online().bets();
        // Changing the count is what triggers the second request; without it there would be
        // nothing to refuse.
        rig.online().selectPlayers(4);
        rig.settle();
        QVERIFY(rig.answer(rpcAnswer(QStringLiteral("getonlinegamebetlist"), false, {}, QStringLiteral("There are no tables of this kind"))));
        // Models and rows are both checked, as a refusal that cleared one of them would leave
        // presses pointing at the wrong level.
        QCOMPARE(rig.online().betList().size(), 2);
        QCOMPARE(rig.online().bets().size(), before.size());
        // The exact list also proves that the dialog adds no toast of its own to the one from the
        // request layer.
        QCOMPARE(rig.toasts, QStringList{QStringLiteral("There are no tables of this kind")});
    }

    // The service list failing in any way takes "Loading Data..." down and tells the player; the
    // list shown stays.
    void restFailure_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("toast");
        QTest::newRow("no connection") << "network" << "Could not load the entry amounts. Please try again.";
        QTest::newRow("server error") << "500" << "Could not load the entry amounts. Please try again.";
        // A success status alone is not enough: with a null Data the answer counts as failed and
        // gets the general text.
        QTest::newRow("no Data") << "nodata" << "Could not load the entry amounts. Please try again.";
        // The one row that expects the service's own words. The others have no usable message, so
        // they share the dialog's fixed text.
        QTest::newRow("refused") << "refused" << "Unauthorised request!";
        QTest::newRow("not JSON") << "garbage" << "Could not load the entry amounts. Please try again.";
    }
    void restFailure()
    {
        QFETCH(QString, how);
        QFETCH(QString, toast);
        TablesRig rig;
        rig.turbo().InitDialog(GameMode::TURBO);
        rig.settle();
        // A good list of two has to be loaded first, otherwise "the old list stays" would hold
        // trivially.
        QVERIFY(rig.answerRest(TablesRig::restBody(true, json::toObject(GameBetDataModel{{level(0, 0), level(10, 18)}, {}}))));
        QCOMPARE(rig.turbo().betList().size(), 2);
        rig.turbo().selectPlayers(4);
        rig.settle();
        // The reload has to raise the loader again; without this check its absence at the end
        // would prove nothing.
        QVERIFY(rig.loaderShown());
        rig.toasts.clear();
        if (how == QLatin1String("network")) {
            // A lost connection has no status or body, so the reply is failed directly. answerRest
            // settles by itself, this path has to do it by hand.
            rig.network.last(QStringLiteral("api/bet-list"))->reply->failWith(QNetworkReply::ConnectionRefusedError);
            rig.settle();
        } else if (how == QLatin1String("500")) {
            // The body is no JSON either, but the row must give the same general text as the other
            // failures whichever problem is noticed first.
            QVERIFY(rig.answerRest("oops", 500));
        } else if (how == QLatin1String("nodata")) {
            QVERIFY(rig.answerRest(TablesRig::restBody(true, {})));
        } else if (how == QLatin1String("refused")) {
            QVERIFY(rig.answerRest(TablesRig::restBody(false, {}, QStringLiteral("Unauthorised request!"))));
        } else {
            QVERIFY(rig.answerRest("<html>"));
        }
        // Every way of failing ends in the same four checks: loader down, exactly one toast, both
        // old levels kept and the dialog still open for another try.
        QVERIFY(!rig.loaderShown());
        QCOMPARE(rig.toasts, QStringList{toast});
        QCOMPARE(rig.turbo().betList().size(), 2);
        QVERIFY(rig.turbo().isOpen());
    }

    // How to play, the rules and back.
    void buttons()
    {
        TablesRig rig;
        OnlineGameSettingsController &d = rig.online();
        d.InitDialog(2);
        rig.pop();
        // The clip comes from the contact record's ClassicVideoUrl, which the rig fills in.
        QVERIFY(d.hasVideo());
        d.howToPlay();
        QCOMPARE(rig.elsewhere.videos, QStringList{QStringLiteral("https://media.test/classic.avi")});
        d.rules();
        // Switching the variant between the two rules presses shows that the page follows the
        // toggle: CLASSIC first, then QUICK.
        d.selectOneGoti();
        QVERIFY(!d.hasVideo());
        d.howToPlay(); // One goti has no clip of its own.
        QCOMPARE(rig.elsewhere.videos.size(), 1);
        d.rules();
        QCOMPARE(rig.elsewhere.rules, (QList<GameMode>{GameMode::CLASSIC, GameMode::QUICK}));
        // Raised by hand so that there is something for back() to take down.
        rig.dialogs.ShowDataLoader();
        d.back();
        rig.settle();
        QVERIFY(!rig.dataLoaderShown());
        // Going back asks for the online player counts, once.
        QCOMPARE(rig.requests(QStringLiteral("getonlineplayers")).size(), 1);
        rig.pop();
        QVERIFY(!d.isVisible());
        QVERIFY(d.bets().isEmpty());
        // Looking at clips and rules and leaving again must not leave a table record behind, as
        // that would read like a chosen table.
        QVERIFY(!PreferenceManager::GetTableInfo());
    }

    // The computer table's seats, as stored, with offline mode on and the game scene loaded.
    void computerSeats_data()
    {
        QTest::addColumn<int>("players");
        QTest::addColumn<QString>("color");
        QTest::addColumn<QList<Seat>>("seats");
        // The single opponent sits at position 2, not 1, and has no number in its name; numbers
        // appear once there are several.
        QTest::newRow("two") << 2 << "blue" << QList<Seat>{{"You", 0, false}, {"Computer", 2, true}};
        QTest::newRow("four") << 4 << "green"
                              << QList<Seat>{{"You", 0, false}, {"Computer 1", 1, true}, {"Computer 2", 2, true}, {"Computer 3", 3, true}};
        // A count of 3 is ignored and the two-player seats stay, while the colour chosen after it
        // still counts.
        QTest::newRow("no such count keeps two") << 3 << "red" << QList<Seat>{{"You", 0, false}, {"Computer", 2, true}};
    }
    void computerSeats()
    {
        QFETCH(int, players);
        QFETCH(QString, color);
        QFETCH(QList<Seat>, seats);
        TablesRig rig;
        PlayVsComputerGameSettingsController &d = rig.screens->computer();
        d.InitDialog();
        rig.pop();
        d.selectPlayers(players);
        d.selectColor(color);
        QVERIFY(d.start());
        rig.pop();
        // The seats are read back from the preferences, where start() has to have put them, and
        // not from the dialog.
        QCOMPARE(storedSeats(), seats);
        const TableInfoModel table = *PreferenceManager::GetTableInfo();
        QCOMPARE(table.gameType, GameType::COMPUTER);
        // Compared with the seats and not with the count asked for: in the row that asks for 3 the
        // record must say 2.
        QCOMPARE(table.MaxPlayer, seats.size());
        // The colour goes in as text and is stored as an enum, so its key name is looked up to
        // compare the two.
        QCOMPARE(QString::fromLatin1(QMetaEnum::fromType<PinColor>().valueToKey(int(table.pinColor))), color);
        QVERIFY(rig.application.IsOfflineMode());
        QCOMPARE(rig.scenes.activeScene(), Constant::SCENE_GAME);
        QVERIFY(!d.isVisible());
    }

    // Pass-and-play: the seats of the count that is on, each named from its row or its own
    // default (blue's is "Player4"); no count can be turned off, so there is always a seat list.
    void offlineSeats_data()
    {
        QTest::addColumn<QList<int>>("counts");
        QTest::addColumn<QStringList>("names"); // red, green, yellow, blue
        QTest::addColumn<QList<Seat>>("seats");
        // The second player sits at position 2 and is still called "Player2"; with three players
        // the same position defaults to "Player3". The default therefore counts the seats in play,
        // not the positions.
        QTest::newRow("two, empty") << QList<int>{2} << QStringList{"", "", "", ""}
                                    << QList<Seat>{{"Player1", 0, false}, {"Player2", 2, false}};
        // Rows 1 and 3 are hidden for two players, so "Ravi" and "Dev" are dropped although they
        // were typed. "Meera" from the third row takes position 2, and " Asha " loses its outer
        // spaces.
        QTest::newRow("two, named; hidden rows ignored") << QList<int>{2} << QStringList{" Asha ", "Ravi", "Meera", "Dev"}
                                                         << QList<Seat>{{"Asha", 0, false}, {"Meera", 2, false}};
        // A tab or spaces alone count as no name, so the default is used; the named row between
        // them is left as typed.
        QTest::newRow("three, blank") << QList<int>{3} << QStringList{"\t", "Ravi", "   ", ""}
                                      << QList<Seat>{{"Player1", 0, false}, {"Ravi", 1, false}, {"Player3", 2, false}};
        QTest::newRow("four, empty") << QList<int>{4} << QStringList{"", "", "", ""}
                                     << QList<Seat>{{"Player1", 0, false}, {"Player2", 1, false}, {"Player3", 2, false}, {"Player4", 3, false}};
        QTest::newRow("four, named") << QList<int>{4} << QStringList{"A", "B", "C", "D"}
                                     << QList<Seat>{{"A", 0, false}, {"B", 1, false}, {"C", 2, false}, {"D", 3, false}};
        // After 3, the counts 0, 5 and 1 are each refused without disturbing it, so three seats
        // remain.
        QTest::newRow("no count turns the group off") << QList<int>{3, 0, 5, 1} << QStringList{"", "", "", ""}
                                                      << QList<Seat>{{"Player1", 0, false}, {"Player2", 1, false}, {"Player3", 2, false}};
    }
    void offlineSeats()
    {
        QFETCH(QList<int>, counts);
        QFETCH(QStringList, names);
        QFETCH(QList<Seat>, seats);
        TablesRig rig;
        PlayOfflineSettingsController &d = rig.screens->offline();
        d.InitDialog();
        rig.pop();
        for (int count : counts)
            d.selectPlayers(count);
        // All four rows are filled whatever the count, which lets the hidden ones prove that they
        // are ignored.
        for (int i = 0; i < names.size(); ++i)
            d.setName(i, names[i]);
        QVERIFY(d.start());
        rig.pop();
        // The fields are cleared when the dialog hides, so the seats must have been stored before
        // that; a later write would find every name empty and give the defaults.
        QCOMPARE(storedSeats(), seats);
        const TableInfoModel table = *PreferenceManager::GetTableInfo();
        QCOMPARE(table.gameType, GameType::LOCAL);
        // This dialog offers no colour to choose; the record carries red, the colour of the first
        // row.
        QCOMPARE(table.pinColor, PinColor::red);
        QCOMPARE(table.MaxPlayer, seats.size());
        QVERIFY(rig.application.IsOfflineMode());
        QCOMPARE(rig.scenes.activeScene(), Constant::SCENE_GAME);
        // The fields are emptied when the dialog hides.
        QCOMPARE(d.names(), (QStringList{"", "", "", ""}));
    }

    // The rows the count shows, and a name cut at its length.
    void offlineRows()
    {
        TablesRig rig;
        PlayOfflineSettingsController &d = rig.screens->offline();
        d.InitDialog();
        // Two players use the first and third rows, matching positions 0 and 2 of the stored
        // seats.
        QCOMPARE(d.rowsShown(), (QList<bool>{true, false, true, false}));
        d.selectPlayers(3);
        QCOMPARE(d.rowsShown(), (QList<bool>{true, true, true, false}));
        d.selectPlayers(4);
        QCOMPARE(d.rowsShown(), (QList<bool>{true, true, true, true}));
        // The text has 23 characters and is cut, not refused. Should MaxNameLength be raised above
        // 23, this needs a longer one.
        d.setName(0, QStringLiteral("a very long name indeed"));
        QCOMPARE(d.names().first().size(), PlayOfflineSettingsController::MaxNameLength);
        d.back();
        // Going back empties the names at once, with no step of the clock, so the next opening
        // does not start with old ones.
        QCOMPARE(d.names(), (QStringList{"", "", "", ""}));
    }
    // The private create panel: the server's order, free levels hidden, and an amount kept across
    // a reload only while the new list offers it.
    void privateAmounts_data()
    {
        QTest::addColumn<QList<double>>("reloaded");
        QTest::addColumn<double>("kept");
        // The amount is matched by value. The 0 in this list is the free level, which stays hidden
        // here as well.
        QTest::newRow("the new list has it") << QList<double>{50, 10, 0} << 10.0;
        // 0 means that nothing is chosen, so the player has to pick again before creating a table.
        QTest::newRow("the new list lacks it") << QList<double>{50, 25} << 0.0;
        // A free level does not count as an amount on offer, so the earlier 10 is given up.
        QTest::newRow("only free in the new list") << QList<double>{0} << 0.0;
    }
    void privateAmounts()
    {
        QFETCH(QList<double>, reloaded);
        QFETCH(double, kept);
        TablesRig rig(100);
        PrivateGameSettingsController &d = rig.privateTable();
        d.InitDialog();
        rig.settle();
        // The panel shares the RPC of the online dialog. The PRIVATE prefix of the key is what
        // sets its list apart.
        QCOMPARE(rig.requests(QStringLiteral("getonlinegamebetlist")).last().value("Lobby").toString(), QStringLiteral("PRIVATE_CLASSIC_2"));
        QVERIFY(rig.answerBets({level(25, 45), level(0, 0), level(10, 18), level(5, 9)}));
        QStringList entries;
        for (const QVariant &row : d.bets())
            entries << row.value<ItemBet>().entryText;
        // Order is 25, 10, 5 as sent, with no sorting, and the free level is gone.
        QCOMPARE(entries, (QStringList{"Entry: 25", "Entry: 10", "Entry: 5"}));
        // Position 1 counts the rows shown, so it means 10. In the server's list the same position
        // holds the free level.
        d.chooseAmount(1);
        QCOMPARE(d.amount(), 10.0);
        QVERIFY(d.bets().at(1).value<ItemBet>().selected);
        d.selectPlayers(4);
        d.selectOneGoti();
        rig.settle();
        // Both toggles were changed before the settle, and the last request must carry the two of
        // them together.
        QCOMPARE(rig.requests(QStringLiteral("getonlinegamebetlist")).last().value("Lobby").toString(), QStringLiteral("PRIVATE_QUICK_4"));
        QList<OnlineGameBetResModel> levels;
        for (double bet : reloaded)
            levels << level(bet, bet * 3.6);
        QVERIFY(rig.answerBets(levels));
        QCOMPARE(d.amount(), kept);
        // Counting the marked rows catches a mark left on the wrong level as well as a missing
        // one: one row when the amount was kept, none when it was dropped.
        int selected = 0;
        for (const QVariant &row : d.bets())
            selected += row.value<ItemBet>().selected ? 1 : 0;
        QCOMPARE(selected, kept > 0 ? 1 : 0);
    }

    // Create: no amount, a short balance, and a created table stored as the creator opens it.
    void privateCreate_data()
    {
        QTest::addColumn<QList<double>>("levels");
        QTest::addColumn<int>("choose"); // -1: nothing
        QTest::addColumn<bool>("oneGoti");
        QTest::addColumn<double>("coins");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<int>("shops");
        QTest::addColumn<bool>("sent");
        QTest::newRow("no amount") << QList<double>{10, 25} << -1 << false << 100.0 << "Please select your bet amount!" << 0 << false;
        // Position 0 is pressed, but the single level is free and hidden, so the press chooses
        // nothing and create() asks for an amount.
        QTest::newRow("free only") << QList<double>{0} << 0 << false << 100.0 << "Please select your bet amount!" << 0 << false;
        // 25 coins are needed and 20 are there. As in the online dialog, the refusal opens the
        // shop, and no request may go out.
        QTest::newRow("short balance") << QList<double>{10, 25} << 1 << false << 20.0 << "Insufficient coin to play game!" << 1 << false;
        QTest::newRow("classic") << QList<double>{10, 25} << 1 << false << 25.0 << "" << 0 << true;
        // The list is given dearest first, so position 1 is 10, which the wallet of 10 just
        // covers. A panel that sorted its rows would choose 25 and be refused.
        QTest::newRow("one goti") << QList<double>{25, 10} << 1 << true << 10.0 << "" << 0 << true;
    }
    void privateCreate()
    {
        QFETCH(QList<double>, levels);
        QFETCH(int, choose);
        QFETCH(bool, oneGoti);
        QFETCH(double, coins);
        QFETCH(QString, toast);
        QFETCH(int, shops);
        QFETCH(bool, sent);
        TablesRig rig(coins);
        PrivateGameSettingsController &d = rig.privateTable();
        d.InitDialog();
        if (oneGoti)
            d.selectOneGoti();
        // Three players are allowed at a private table, unlike in the online dialog.
        d.selectPlayers(3);
        rig.settle();
        QList<OnlineGameBetResModel> list;
        for (double bet : levels)
            list << level(bet, bet * 2.7);
        QVERIFY(rig.answerBets(list));
        // The -1 of the "no amount" row is passed on as it is and must be taken as no choice.
        d.chooseAmount(choose);
        d.create();
        rig.settle();
        QCOMPARE(rig.toasts, toast.isEmpty() ? QStringList{} : QStringList{toast});
        QCOMPARE(rig.shops, shops);
        const QList<QJsonObject> requests = rig.requests(QStringLiteral("createpvttable"));
        QCOMPARE(requests.size(), sent ? 1 : 0);
        // Refused rows end here, since without a request there is no answer to give and no table
        // to look at.
        if (!sent)
            return;
        QCOMPARE(requests.first().value("Players").toInt(), 3);
        QCOMPARE(requests.first().value("Game").toString(), QStringLiteral("Ludo"));
        QCOMPARE(requests.first().value("GameMode").toString(), QStringLiteral("Classic"));
        const double amount = requests.first().value("BetAmount").toDouble();
        // Valid because the rows that get this far hold no free level. With one in front, the
        // shown position would no longer be the position in the column.
        QCOMPARE(amount, levels.at(choose));
        QVERIFY(rig.answer(rpcAnswer(QStringLiteral("createpvttable"), true, QJsonObject{{"TblId", "4815162342"}})));
        const TableInfoModel table = *PreferenceManager::GetTableInfo();
        QCOMPARE(table.gameType, GameType::PRIVATE);
        QCOMPARE(table.gameMode, oneGoti ? GameMode::QUICK : GameMode::CLASSIC);
        QCOMPARE(table.LobbyName, QStringLiteral("PRIVATE"));
        // The id the server gave the table becomes the room name, the same code another player
        // types to join. The lobby name is plain "PRIVATE", without the count and amount of the
        // bet-list key.
        QCOMPARE(table.RoomName, QStringLiteral("4815162342"));
        QCOMPARE(table.MaxPlayer, 3);
        QCOMPARE(table.BetAmount, amount);
        // False marks the creator; joining by code stores true with the same lobby name.
        QVERIFY(!table.IsJoinRoom);
        QCOMPARE(rig.tablesOpened, 1);
        QCOMPARE(rig.loaderText(), QStringLiteral("Connecting"));
    }

    // The keypad: at most ten digits, back on an empty code does nothing, clear empties it.
    void keypad_data()
    {
        QTest::addColumn<QString>("keys"); // digits, 'b' back, 'c' clear
        QTest::addColumn<QString>("code");
        QTest::newRow("ten digits") << "1234567890" << "1234567890";
        QTest::newRow("the eleventh ignored") << "12345678901" << "1234567890";
        QTest::newRow("back") << "123b" << "12";
        // Two presses of back on an empty code must leave it empty and usable, so the 5 becomes
        // its first digit.
        QTest::newRow("back on empty") << "bb5" << "5";
        QTest::newRow("clear") << "123c4" << "4";
        // After ten digits the 1 and 2 are dropped and not kept for later. Back then removes the
        // 0, leaving 123456789, and the 3 fills the free place.
        QTest::newRow("back after the limit") << "123456789012b3" << "1234567893";
    }
    void keypad()
    {
        QFETCH(QString, keys);
        QFETCH(QString, code);
        TablesRig rig;
        rig.privateTable().InitDialog();
        rig.privateTable().selectJoin();
        JoinPrivateTableDialogController &pad = rig.privateTable().keypad();
        QVERIFY(pad.isVisible());
        for (const QChar k : keys) {
            if (k == u'b')
                pad.backspace();
            else if (k == u'c')
                pad.clear();
            else
                pad.key(k.digitValue());
        }
        QCOMPARE(pad.code(), code);
        // Leaving the join panel hides the keypad and also empties it, so a half-typed code does
        // not wait there on return.
        rig.privateTable().selectCreate();
        QVERIFY(!pad.isVisible());
        QCOMPARE(pad.code(), QString());
    }

    // Join: an empty code asks nothing; a code is looked up and confirmed in "Game Info" with the
    // server's words, then stored as a join by code.
    void joinByCode()
    {
        TablesRig rig;
        PrivateGameSettingsController &d = rig.privateTable();
        d.InitDialog();
        d.selectJoin();
        rig.settle();
        JoinPrivateTableDialogController &pad = d.keypad();
        // Pressed before any digit: the player gets a toast, and the check on getpvttable shows
        // that no lookup was sent.
        pad.join();
        QCOMPARE(rig.toasts, QStringList{QStringLiteral("Please enter room code!")});
        QVERIFY(rig.requests(QStringLiteral("getpvttable")).isEmpty());
        for (int digit : {4, 8, 1, 5})
            pad.key(digit);
        pad.join();
        rig.settle();
        QCOMPARE(rig.requests(QStringLiteral("getpvttable")).last().value("TblId").toString(), QStringLiteral("4815"));
        // The fields are filled by position and are all text, so a swap would compile. The
        // question below catches one among the second, third, fourth and sixth, which it shows as
        // bet, player limit, room name and mode.
        PvtTblInfoModel info{QStringLiteral("u-1"), QStringLiteral("10"), QStringLiteral("4"), QStringLiteral("4815"),
                             QStringLiteral("Ludo"), QStringLiteral("One Goti"), QStringLiteral("36")};
        QVERIFY(rig.answer(rpcAnswer(QStringLiteral("getpvttable"), true, json::toObject(info))));
        ConfirmationDialogController &question = rig.dialogs.ConfirmationDialog();
        QVERIFY(question.isVisible());
        QCOMPARE(question.title(), QStringLiteral("Game Info"));
        QCOMPARE(question.message(), QStringLiteral("Do you want to join game?\nRoom Name: 4815\nGame Mode: One Goti\nMax Player: 4\nBet Amount: 10"));
        // The lookup by itself stores nothing; the record must wait for the player's "yes".
        QVERIFY(!PreferenceManager::GetTableInfo());
        question.clickConfirm();
        rig.settle();
        const TableInfoModel table = *PreferenceManager::GetTableInfo();
        QCOMPARE(table.gameType, GameType::PRIVATE);
        QCOMPARE(table.LobbyName, QStringLiteral("PRIVATE"));
        QCOMPARE(table.RoomName, QStringLiteral("4815"));
        // Together with the empty ids on the next line this marks a room still to be found by its
        // code.
        QVERIFY(table.IsJoinRoom);
        QVERIFY(table.RoomId.isEmpty() && table.LobbyId.isEmpty());
        // The bet of 10 was shown in the question but is not copied into the record, which keeps
        // 0.
        QCOMPARE(table.BetAmount, 0.0);
        QCOMPARE(rig.tablesOpened, 1);
        QVERIFY(rig.loaderShown());
    }
};

// The dialogs are driven through their controllers, so a core application without a window system
// is enough to run these tests.
QTEST_GUILESS_MAIN(TestTables)
#include "tst_tables.moc"
