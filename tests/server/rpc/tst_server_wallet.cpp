/*
 * Runs the wallet, account and info calls against a hub inside the test process and compares their
 * answers with what the ledger, the profile and the stores then hold. init() makes a fresh
 * fixture, its stores and two users, and build() puts the settings and the call handlers on top.
 * Client requests go through ask() to the hub, the dispatcher and a handler, while operator
 * changes go through admin() straight into the endpoint. Both sides share operatorStore, so what
 * the operator sets shows in the next answer. A test that needs other settings calls build() again
 * before it signs a client in.
 */
#include "support/HubFixture.h"

#include "records/RpcNames.h"
#include "records/UserProfileModel.h"
#include "rest/AdminEndpoint.h"
#include "rest/Media.h"
#include "rpc/AccountRpcs.h"
#include "rpc/BackendSettings.h"
#include "rpc/InfoRpcs.h"
#include "rpc/RpcDispatcher.h"
#include "rpc/RpcPush.h"
#include "rpc/WalletRpcs.h"
#include "store/OperatorStore.h"
#include "store/ResultStore.h"
#include "store/SignInStore.h"

#include <QJsonArray>
#include <QSqlQuery>

#include <latch>
#include <thread>

// The wallet's calls and the operator's run-time changes: the welcome bonus credited once
// whatever is asked and however fast, the gift catalogue, a user's own lobby layout and the notice.
using namespace ludo;
using namespace ludo::server;

namespace {

// admin() uses this both to construct the endpoint and to write the Authorization value, so the
// two agree.
const QByteArray AdminToken = "wallet-admin-token-0123456789";

// Packs the number of rows and their sum into one number, so that a single comparison checks both:
// one row of 1000 paise gives 1001000. The two parts stay apart only while the sum is from 0 to
// 999999.
qint64 ledgerRows(Database &db, const QString &userId, const QString &reference)
{
    // ifnull turns the NULL that SUM gives over no rows into 0, so a user without such rows yields
    // 0. A failed query yields -1, which no credits() value in these tests equals.
    QSqlQuery q(db.db());
    q.prepare(QStringLiteral("SELECT COUNT(*), ifnull(SUM(Amount), 0) FROM ledger WHERE UserId = ? AND Reference = ?"));
    q.addBindValue(userId);
    q.addBindValue(reference);
    return q.exec() && q.next() ? q.value(0).toLongLong() * 1000000 + q.value(1).toLongLong() : -1;
}

// count credits of sum paise, in the form ledgerRows gives.
constexpr qint64 credits(qint64 count, qint64 sum) { return count * 1000000 + sum; }

} // namespace

class TestServerWallet : public QObject
{
    Q_OBJECT

    std::unique_ptr<HubFixture> f;
    std::unique_ptr<SignInStore> store;
    // Shared by the endpoint that admin() makes and by the accounts and info handlers. It is
    // created in init(), not in build(), so a rebuild keeps what the operator stored.
    std::unique_ptr<OperatorStore> operatorStore;
    std::unique_ptr<ResultStore> results;
    std::unique_ptr<AccountRpcs> accounts;
    std::unique_ptr<RpcPush> push;
    std::unique_ptr<WalletRpcs> wallet;
    std::unique_ptr<InfoRpcs> info;
    std::unique_ptr<RpcDispatcher> rpcs;
    // Kept after build() because admin() hands its lobby layout to the endpoint and the layout
    // test takes the same one as the expected default.
    BackendSettings settings;
    UserStore::Credentials asha, ravi;
    // Counts the calls of the balanceChanged callback that build() gives to the wallet handler;
    // init() sets it back to 0.
    int balancePushes = 0;

    // Makes the settings and everything that depends on them anew, leaving the fixture, the stores
    // and the users alone. amount is in whole currency units: the default of 10 appears in the
    // ledger as 1000 paise.
    void build(bool live, double amount = 10)
    {
        // On a second call the hub still has the handler of the previous dispatcher. It is taken
        // out before the objects behind it are replaced, and install() below puts the new one in.
        if (rpcs)
            f->hub->handlers().remove(RequestType::RPC);
        settings = BackendSettings();
        settings.contact.IsBonusLive = live;
        settings.contact.BonusAmt = amount;
        // Resolving comes before the gifts are read for the options below, because the picture
        // addresses are built on the base address given here.
        settings.resolve(QStringLiteral("http://127.0.0.1:9"), {});
        accounts = std::make_unique<AccountRpcs>(*f->profiles, *f->wallet, settings.lobby, settings.wallet);
        accounts->setLayouts(operatorStore.get());
        accounts->setResults(results.get());
        push = std::make_unique<RpcPush>(*f->hub, *accounts);
        WalletRpcs::Options options;
        options.contact = settings.contact;
        options.gifts = settings.gifts.gifts();
        options.balanceChanged = [this](const QString &) { ++balancePushes; };
        // The clock is a lambda that returns the same instant at each call, so no result depends
        // on when the test runs.
        wallet = std::make_unique<WalletRpcs>(*store, *accounts, f->hub.get(), options, [] { return qint64(1'800'000'000'000); });
        info = std::make_unique<InfoRpcs>(InfoTexts(), *results);
        info->setOperatorTexts(operatorStore.get());
        rpcs = std::make_unique<RpcDispatcher>([this](const QString &id) { return f->profiles->guidOf(id); });
        wallet->registerWith(*rpcs);
        accounts->registerWith(*rpcs);
        info->registerWith(*rpcs);
        rpcs->install(*f->hub);
    }

    // A failing QCOMPARE in a helper marks the test as failed but returns only from the helper, so
    // the calling test carries on to its next line.
    void verifyNumber(const QString &userId, const QString &mobile)
    {
        QCOMPARE(store->verifyMobile(userId, mobile, {}, 0, 1000), SignInStore::Verified::Ok);
    }

    // Sends one call and gives the last answer that came back. With no answer at all it gives a
    // default BaseDataModel, so callers can read Status and Message without checking for an empty
    // list.
    BaseDataModel ask(HubFixture::Client &c, const QString &method, const QJsonObject &data = {})
    {
        const auto answers = f->rpc(c, method, data);
        return answers.isEmpty() ? BaseDataModel{} : answers.last();
    }

    // Claims over the connection c in the name of who, with that user's current Guid. The two may
    // differ, which is how a claim for someone else is made.
    BaseDataModel claim(HubFixture::Client &c, const UserStore::Credentials &who)
    {
        return ask(c, RPC::CLAIM_WELCOME_BONUS, {{"UserId", who.UserId}, {"Guid", f->profiles->guidOf(who.UserId)}});
    }

    // Hands the command to the endpoint directly, without a network connection, as a request from
    // the local host with the right token. The endpoint lives for this one call, so whatever must
    // last until the next has to be in operatorStore.
    AdminEndpoint::Outcome admin(const char *path, const QJsonObject &command)
    {
        AdminEndpoint endpoint(*push, *f->wallet, QString::fromUtf8(AdminToken), {});
        endpoint.setOperatorStore(operatorStore.get(), settings.lobby);
        return endpoint.handle(QLatin1String(path), QHostAddress::LocalHost, "Bearer " + AdminToken,
                               QJsonDocument(command).toJson(QJsonDocument::Compact));
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and again before each data row, so no row sees
    // the credits or claims of another. The fixture comes first because the three stores work on
    // its database, and operatorStore and results must exist before build() passes them on.
    void init()
    {
        f = std::make_unique<HubFixture>();
        store = std::make_unique<SignInStore>(*f->db, QByteArray(32, 'k'));
        operatorStore = std::make_unique<OperatorStore>(*f->db);
        results = std::make_unique<ResultStore>(*f->db);
        asha = f->user(QStringLiteral("Asha"));
        ravi = f->user(QStringLiteral("Ravi"));
        balancePushes = 0;
        build(true);
    }
    // The handler leaves the hub before the dispatcher is destroyed, and the hub goes last with
    // the fixture. Resetting rpcs also tells the next build() that its new hub has no earlier
    // handler to remove.
    void cleanup()
    {
        f->hub->handlers().remove(RequestType::RPC);
        rpcs.reset();
        f.reset();
    }

    // Whatever the order of the claims, the bonus is credited at most once per user, only for a
    // verified number and only while it is offered; every refusal says why.
    void welcomeBonus_data()
    {
        QTest::addColumn<bool>("verified");
        QTest::addColumn<bool>("live");
        QTest::addColumn<int>("claims");
        QTest::addColumn<QString>("lastMessage");
        QTest::addColumn<qint64>("ledger"); // credits(count, paise) under the welcome reference

        // A bonus of 10 is one row of 1000 paise. In the rows with repeated claims the expected
        // ledger stays the same and only the last message changes.
        QTest::newRow("verified, offered") << true << true << 1 << WalletRpcs::Claimed << credits(1, 1000);
        QTest::newRow("claimed twice") << true << true << 2 << WalletRpcs::AlreadyClaimed << credits(1, 1000);
        QTest::newRow("claimed five times") << true << true << 5 << WalletRpcs::AlreadyClaimed << credits(1, 1000);
        QTest::newRow("number not verified") << false << true << 1 << WalletRpcs::VerifyFirst << credits(0, 0);
        QTest::newRow("not offered") << true << false << 1 << WalletRpcs::NotOffered << credits(0, 0);
    }
    void welcomeBonus()
    {
        QFETCH(bool, verified);
        QFETCH(bool, live);
        QFETCH(int, claims);
        QFETCH(QString, lastMessage);
        QFETCH(qint64, ledger);
        // init() has already built with the bonus on offer; this replaces that set-up with the one
        // the row asks for.
        build(live);
        if (verified)
            verifyNumber(asha.UserId, QStringLiteral("9876500001"));
        // This deposit has a reference of its own, so ledgerRows() for the welcome reference does
        // not count it. It gives the user a balance that the bonus has to be added to: 2550 + 1000
        // = 3550 paise, answered as 35.5.
        QVERIFY(f->wallet->credit(asha.UserId, WalletStore::Wallet::Deposit, 2550, QStringLiteral("deposit")));
        auto c = f->signedIn(asha);
        BaseDataModel answer;
        for (int i = 0; i < claims; ++i) {
            answer = claim(c, asha);
            // Only the first claim of a verified user can succeed, so its answer is checked inside
            // the loop; after the loop, answer holds the last claim's.
            if (i == 0 && verified && live) {
                QVERIFY(answer.Status);
                // The answer's Coins is the new total balance: 25.50 deposited and the bonus.
                QCOMPARE(answer.Data.toObject().value(QLatin1String("Coins")).toDouble(), 35.5);
                QCOMPARE(answer.Data.toObject().keys(), QStringList{QStringLiteral("Coins")});
            }
        }
        QCOMPARE(answer.Method, RPC::CLAIM_WELCOME_BONUS);
        // With two or five claims the last answer is a refusal although the first was credited,
        // hence the condition on claims.
        QCOMPARE(answer.Status, claims == 1 && verified && live);
        QCOMPARE(answer.Message, lastMessage);
        QCOMPARE(ledgerRows(*f->db, asha.UserId, QStringLiteral("welcome")), ledger);
        QCOMPARE(f->profiles->profile(asha.UserId)->IsClaimedBonus, ledger != 0);
        // The callback runs once for the credit and not for refusals: five claims still leave the
        // count at 1.
        QCOMPARE(balancePushes, ledger != 0 ? 1 : 0);
    }

    // The device and the number are counted too: a second account on the same phone is refused,
    // and so is anyone naming someone else.
    void welcomeBonusOncePerDeviceAndCaller()
    {
        // Both users have verified numbers, and different ones, so neither a missing verification
        // nor a shared number can explain the refusal of the second claim.
        verifyNumber(asha.UserId, QStringLiteral("9876500001"));
        verifyNumber(ravi.UserId, QStringLiteral("9876500002"));
        auto a = f->signedIn(asha);
        QVERIFY(claim(a, asha).Status);
        auto r = f->signedIn(ravi); // the same device ("test") as Asha's connection
        const BaseDataModel refused = claim(r, ravi);
        QVERIFY(!refused.Status);
        QCOMPARE(refused.Message, WalletRpcs::HadElsewhere);
        // Ravi's connection sends Asha's UserId together with her correct Guid. The refusal has
        // the dispatcher's message, not one of the wallet's, and the last check shows that it
        // added no second row for her.
        const BaseDataModel foreign = claim(r, asha);
        QVERIFY(!foreign.Status);
        QCOMPARE(foreign.Message, RpcDispatcher::Unauthorised);
        QCOMPARE(ledgerRows(*f->db, ravi.UserId, QStringLiteral("welcome")), credits(0, 0));
        QCOMPARE(ledgerRows(*f->db, asha.UserId, QStringLiteral("welcome")), credits(1, 1000));
    }

    // Claims racing on connections of their own to the same file: exactly one is credited, every
    // other one is told the bonus was claimed.
    void racingClaimsCreditOnce()
    {
        verifyNumber(asha.UserId, QStringLiteral("9876500001"));
        constexpr int Racers = 8;
        // Holds each racer until all eight have opened their database, so that the claims start as
        // close together as possible.
        std::latch start(Racers);
        // Sized in advance so that each thread writes only its own element and no lock is needed.
        // Starting at Failed means that a racer which never reaches its claim counts neither as
        // credited nor as already claimed.
        std::vector<SignInStore::Claim> outcomes(Racers, SignInStore::Claim::Failed);
        std::vector<QString> errors(Racers);
        std::vector<std::thread> threads;
        const QString folder = f->dir.path();
        for (int i = 0; i < Racers; ++i) {
            threads.emplace_back([&, i] {
                QString error;
                // A Qt SQL connection may only be used in the thread that created it, so each
                // racer opens its own on the shared folder.
                auto db = Database::open(folder, &error);
                if (!db) {
                    errors[i] = error;
                    // A racer that could not open the database must still be counted, or the
                    // others would wait at the latch for ever.
                    start.count_down();
                    return;
                }
                SignInStore racer(*db, QByteArray(32, 'k'));
                start.arrive_and_wait();
                // Each racer names a different device, so the rule of one bonus per device cannot
                // be what refuses seven of them; the user is the only thing they share.
                outcomes[i] = racer.claimWelcomeBonus(asha.UserId, QStringLiteral("racer-%1").arg(i), 1000, 5000, &errors[i]);
            });
        }
        // The outcomes are read only after all threads are joined, which also makes their writes
        // visible here.
        for (std::thread &t : threads)
            t.join();
        const auto count = [&](SignInStore::Claim c) { return std::count(outcomes.cbegin(), outcomes.cend(), c); };
        QCOMPARE(count(SignInStore::Claim::Credited), 1);
        QVERIFY2(count(SignInStore::Claim::AlreadyClaimed) == Racers - 1,
                 qPrintable(QStringList(errors.cbegin(), errors.cend()).join(QLatin1Char(';'))));
        QCOMPARE(ledgerRows(*f->db, asha.UserId, QStringLiteral("welcome")), credits(1, 1000));
    }

    // The catalogue as the lobby stores it: texts only, pictures on the server's own media.
    void giftList()
    {
        auto c = f->signedIn(asha);
        const BaseDataModel answer = ask(c, RPC::GIFT_LIST);
        QVERIFY(answer.Status);
        const QJsonArray gifts = answer.Data.toArray();
        QCOMPARE(gifts.size(), 3);
        const Media media;
        QStringList ids;
        for (const QJsonValue &g : gifts) {
            const QJsonObject gift = g.toObject();
            // QJsonObject gives its keys sorted, so this list must be in alphabetical order. The
            // comparison is exact: an additional field fails as well as a missing one.
            QCOMPARE(gift.keys(), (QStringList{"Cost", "Id", "Name", "Pic"}));
            for (const QString &key : gift.keys())
                QVERIFY2(gift.value(key).isString() && !gift.value(key).toString().isEmpty(), qPrintable(key));
            const QString pic = gift.value(QLatin1String("Pic")).toString();
            QVERIFY2(pic.startsWith(QLatin1String("http://127.0.0.1:9/media/gift-")), qPrintable(pic));
            // The part after the last slash is the file name, and the server's media must hold
            // bytes for it; an address that merely looks right is not enough.
            QVERIFY(!media.bytes(pic.section(QLatin1Char('/'), -1)).isEmpty());
            ids << gift.value(QLatin1String("Id")).toString();
        }
        // The order counts too: clients receive the gifts in the order of the catalogue.
        QCOMPARE(ids, (QStringList{"rose", "cup", "dice"}));
        QCOMPARE(gifts.at(0).toObject().value(QLatin1String("Cost")).toString(), QStringLiteral("10"));
        // Nobody signed in, nothing.
        auto anonymous = f->connect();
        QVERIFY(!ask(anonymous, RPC::GIFT_LIST).Status);
    }

    void giftCatalogue_data()
    {
        // Entries are separated by semicolons and their fields by bars: id, name, cost and, if
        // wanted, a picture. Apart from the default, each row is a whole settings text with one
        // [gifts] section.
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QStringList>("names"); // empty: refused
        QTest::addColumn<QString>("problem");   // part of the error
        QTest::newRow("default") << QByteArray() << QStringList{"Rose", "Trophy", "Golden Dice"} << QString();
        QTest::newRow("own pictures and costs")
            << QByteArray("[gifts]\nCatalogue = star | Star | 12.50 | https://cdn.example/star.png; cake | Cake | 5\n")
            << QStringList{"Star", "Cake"} << QString();
        // Three decimals would be a fraction of a paisa, so 1.234 is refused, while 12.50 in the
        // row above is accepted.
        QTest::newRow("cost in paise") << QByteArray("[gifts]\nCatalogue = a | A | 1.234\n") << QStringList{} << "Cost";
        QTest::newRow("free gift") << QByteArray("[gifts]\nCatalogue = a | A | 0\n") << QStringList{} << "Cost";
        QTest::newRow("id twice") << QByteArray("[gifts]\nCatalogue = a | A | 1; a | B | 2\n") << QStringList{} << "twice";
        QTest::newRow("missing cost") << QByteArray("[gifts]\nCatalogue = a | A\n") << QStringList{} << "Id | Name | Cost";
        QTest::newRow("id with a slash") << QByteArray("[gifts]\nCatalogue = ../x | A | 1\n") << QStringList{} << "Id";
        QTest::newRow("picture by another scheme")
            << QByteArray("[gifts]\nCatalogue = a | A | 1 | file:///etc/passwd\n") << QStringList{} << "Pic";
    }
    // Parses the text alone, without a hub. An empty names list means that parsing has to fail,
    // and the test then ends after looking for the expected part of the error.
    void giftCatalogue()
    {
        QFETCH(QByteArray, section);
        QFETCH(QStringList, names);
        QFETCH(QString, problem);
        BackendSettingsResult read = BackendSettingsFile::parse(section, QStringLiteral("t.ini"));
        QCOMPARE(read.ok(), !names.isEmpty());
        if (!read.ok()) {
            QVERIFY2(read.errors.join(QLatin1Char('\n')).contains(problem), qPrintable(read.errors.join(QLatin1Char('\n'))));
            return;
        }
        read.settings.resolve(QStringLiteral("http://127.0.0.1:9"), {});
        QStringList got;
        for (const GiftModel &g : read.settings.gifts.gifts())
            got << g.Name;
        QCOMPARE(got, names);
        if (names.first() == QLatin1String("Star")) {
            // The cost comes back as a normalised number, 12.50 as 12.5. A picture given in the
            // entry is kept as it is, and an entry without one gets an address made from its id,
            // here gift-cake.png.
            QCOMPARE(read.settings.gifts.gifts().first().Cost, QStringLiteral("12.5"));
            QCOMPARE(read.settings.gifts.gifts().first().Pic, QStringLiteral("https://cdn.example/star.png"));
            QCOMPARE(read.settings.gifts.gifts().last().Pic, QStringLiteral("http://127.0.0.1:9/media/gift-cake.png"));
        }
    }

    // The operator's layout for one user: keys given over the default, cleared back to it; a
    // layout that does not read is refused and changes nothing.
    void lobbyGamesOverride_data()
    {
        QTest::addColumn<QJsonValue>("layout");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message"); // part of the answer
        // The only accepted row. Its three values are written out again as the expectation in
        // lobbyGamesOverride(), so another row with status 200 needs a change there too.
        QTest::newRow("some keys") << QJsonValue(QJsonObject{{"IsTurboActive", false}, {"Classic", 4}, {"ClassicFixTime", 0}})
                                   << 200 << "stored";
        QTest::newRow("unknown key") << QJsonValue(QJsonObject{{"IsTurbActive", false}}) << 400 << "no key IsTurbActive";
        QTest::newRow("key in another case") << QJsonValue(QJsonObject{{"classic", 1}}) << 400 << "no key classic";
        QTest::newRow("flag as text") << QJsonValue(QJsonObject{{"IsTurboActive", "false"}}) << 400 << "true or false";
        QTest::newRow("position below 0") << QJsonValue(QJsonObject{{"Turbo", -1}}) << 400 << "0 to 99";
        QTest::newRow("position not whole") << QJsonValue(QJsonObject{{"Turbo", 1.5}}) << 400 << "0 to 99";
        QTest::newRow("not an object") << QJsonValue(QJsonArray{1, 2}) << 400 << "JSON object";
        // A string is not parsed a second time, even if it holds a valid JSON object.
        QTest::newRow("text of JSON") << QJsonValue(QStringLiteral("{\"Turbo\":1}")) << 400 << "JSON object";
    }
    void lobbyGamesOverride()
    {
        QFETCH(QJsonValue, layout);
        QFETCH(int, status);
        QFETCH(QString, message);
        auto a = f->signedIn(asha);
        auto r = f->signedIn(ravi);
        // Reads the layout as the client gets it, from a fresh GET_PROFILE each time, so both
        // connections opened before the change must see its effect without signing in again.
        const auto lobbyOf = [this](HubFixture::Client &c) {
            return json::fromObject<UserProfileModel>(ask(c, RPC::GET_PROFILE).Data.toObject()).LobbyGames;
        };
        const LobbyGames standard = settings.lobby;
        QCOMPARE(lobbyOf(a), standard);

        const auto set = admin(AdminEndpoint::LobbyGamesPath, {{"UserId", asha.UserId}, {"LobbyGames", layout}});
        QCOMPARE(set.status, status);
        QVERIFY2(set.message.contains(message), qPrintable(set.message));
        // Starts from the default, so a refused layout is expected to leave everything as it was,
        // and an accepted one to change just the three keys it names.
        LobbyGames expected = standard;
        if (status == 200) {
            expected.IsTurboActive = false;
            expected.Classic = 4;
            expected.ClassicFixTime = 0;
        }
        QCOMPARE(lobbyOf(a), expected);
        QCOMPARE(lobbyOf(r), standard); // only hers

        // A null layout clears. In the refused rows nothing was stored, and clearing is still
        // answered with 200.
        const auto cleared = admin(AdminEndpoint::LobbyGamesPath, {{"UserId", asha.UserId}, {"LobbyGames", QJsonValue::Null}});
        QCOMPARE(cleared.status, 200);
        QCOMPARE(lobbyOf(a), standard);
        QCOMPARE(admin(AdminEndpoint::LobbyGamesPath, {{"UserId", "nobody"}, {"LobbyGames", QJsonObject{}}}).status, 404);
    }

    // The notice the operator sets replaces the settings' text, as it is written (plain text), until
    // cleared; unusable texts are refused.
    void noticeByTheOperator_data()
    {
        QTest::addColumn<QJsonValue>("notice");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("replaced");
        // The line break in this text is accepted, whereas the control character in a later row is
        // refused.
        QTest::newRow("text") << QJsonValue(QStringLiteral("Tables close at midnight.\nSee you tomorrow!")) << 200 << true;
        QTest::newRow("markup stays text") << QJsonValue(QStringLiteral("<img src=http://127.0.0.1:1/probe> <b>hi</b>")) << 200 << true;
        QTest::newRow("blank") << QJsonValue(QStringLiteral("  ")) << 400 << false;
        // The literal is split because a hexadecimal escape takes in all hexadecimal digits that
        // follow, and b is one of them.
        QTest::newRow("control character") << QJsonValue(QStringLiteral("a\x01" "b")) << 400 << false;
        // One character over the limit, the shortest text that is too long.
        QTest::newRow("too long") << QJsonValue(QString(AdminEndpoint::MaxNoticeLength + 1, QLatin1Char('x'))) << 400 << false;
        QTest::newRow("a number") << QJsonValue(7) << 400 << false;
    }
    void noticeByTheOperator()
    {
        QFETCH(QJsonValue, notice);
        QFETCH(int, status);
        QFETCH(bool, replaced);
        auto c = f->signedIn(asha);
        const auto shown = [&] { return ask(c, RPC::NOTICE).Data.toObject().value(QLatin1String("Msg")).toString(); };
        // build() gives InfoRpcs a default InfoTexts, so its notice is what clients see until the
        // operator sets another.
        const QString standard = InfoTexts().notice;
        QCOMPARE(shown(), standard);
        QCOMPARE(admin(AdminEndpoint::NoticePath, {{"Notice", notice}}).status, status);
        QCOMPARE(shown(), replaced ? notice.toString() : standard);
        QCOMPARE(admin(AdminEndpoint::NoticePath, {{"Notice", QJsonValue::Null}}).status, 200);
        QCOMPARE(shown(), standard);
    }

    // The profile's statistics are counted from the results of finished games.
    void statisticsFromResults()
    {
        // Makes one finished game of Asha's. Only a rank of 1 comes with winnings.
        const auto r = [this](const char *hand, const char *kind, int rank) {
            return GameResult{QString::fromLatin1(hand), asha.UserId, QString::fromLatin1(kind), QStringLiteral("CLASSIC"),
                              1000, rank, rank == 1 ? 1800 : 0, 100};
        };
        // Four of the six games have rank 1: h1, h3, h4 and h6. That is 66.7 per cent, answered as
        // 67. By kind, h1 and h6 are the two wins for two players, h3 is the one for four, and h4
        // the private one; h2 and h5 count only as games played.
        QVERIFY(results->put({r("h1", "TWO_PLAYER", 1), r("h2", "TWO_PLAYER", 2), r("h3", "FOUR_PLAYER", 1),
                              r("h4", "PRIVATE", 1), r("h5", "FOUR_PLAYER", 3), r("h6", "TWO_PLAYER", 1)}));
        auto c = f->signedIn(asha);
        const auto p = json::fromObject<UserProfileModel>(ask(c, RPC::GET_PROFILE).Data.toObject());
        QCOMPARE(p.GWon, QStringLiteral("4"));
        QCOMPARE(p.WinR, QStringLiteral("67"));
        QCOMPARE(p.TwoPWin, QStringLiteral("2"));
        QCOMPARE(p.FourPWin, QStringLiteral("1"));
        QCOMPARE(p.PvtTblWin, QStringLiteral("1"));
        QVERIFY(p.Pin.isEmpty());
        // Ravi has no results, so his count is the text 0, not an empty string, and Asha's games
        // do not leak into his profile.
        auto other = f->signedIn(ravi);
        QCOMPARE(json::fromObject<UserProfileModel>(ask(other, RPC::GET_PROFILE).Data.toObject()).GWon, QStringLiteral("0"));
    }
};

QTEST_GUILESS_MAIN(TestServerWallet)
#include "tst_server_wallet.moc"
