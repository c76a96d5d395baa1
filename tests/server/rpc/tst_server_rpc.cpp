/*
 * Tests the server's RPC layer inside the test process: who a request may speak for, how answers
 * are wrapped, and what the account and lobby handlers return. Requests mostly go straight into
 * RpcDispatcher::answer, with the connection id and the caller's id as plain arguments; overTheHub
 * instead installs the dispatcher on the fixture's hub and asks through connections. Rooms and
 * wallets are changed through the fixture's own stores, and the answers are then compared with
 * those changes. Each run of a slot, and each data row, gets a new HubFixture with two new users,
 * so no state passes between them.
 */
#include "support/HubFixture.h"

#include "records/RpcNames.h"
#include "records/TableInfoModel.h"
#include "rpc/AccountRpcs.h"
#include "rpc/BackendSettings.h"
#include "rpc/LobbyRpcs.h"
#include "rpc/RpcDispatcher.h"

#include <QSqlQuery>

using namespace ludo::server;
using namespace ludo;
using ludo::GameMode;

namespace {

// A JSON value written as text, including the top-level strings and nulls QJsonDocument refuses.
QJsonValue valueOf(const QByteArray &text)
{
    // The text becomes the value of a wrapping object: null turns into {"v":null} and gives a JSON
    // null. Text that does not parse gives an undefined value, because the wrapper is then empty.
    return QJsonDocument::fromJson("{\"v\":" + text + "}").object().value(QLatin1String("v"));
}

// Without data the request carries a JSON null, which the dispatcher accepts as making no claims.
BaseDataModel request(const QString &method, const QJsonValue &data = {})
{
    BaseDataModel r;
    r.Method = method;
    r.Data = data;
    return r;
}

// The record is returned as text because it travels as a string property of the room. The default
// bet of 10 is the Bet that currentGame expects back.
QString tableInfo(GameMode mode, double bet = 10, const QString &tournament = {})
{
    ludo::TableInfoModel table;
    table.gameMode = mode;
    table.BetAmount = bet;
    table.TId = tournament;
    // Joining clients write the record in the platform form: enumerations as numbers.
    return QString::fromUtf8(ludo::json::write(table, ludo::json::Mode::Platform));
}

RoomDirectory::JoinRequest joinRequest(const QString &roomName, GameMode mode, int playerTtl = 60)
{
    RoomDirectory::JoinRequest r;
    // The mode goes in as its number, so CLASSIC gives ONLINE_0_4, the LobbyName that currentGame
    // checks.
    r.lobbyName = QStringLiteral("ONLINE_%1_4").arg(int(mode));
    r.roomName = roomName;
    r.plugin = QStringLiteral("LudoPlugin");
    r.options.MaxPlayers = 4;
    r.options.PlayerTtl = playerTtl;
    // The index learns the room's mode from this property. onlinePlayers clears it to show that a
    // room without it is not counted.
    r.options.CustomRoomProperties.insert(QString::fromLatin1(RoomIndex::TableInfoKey), tableInfo(mode));
    return r;
}

} // namespace

class TestServerRpc : public QObject
{
    Q_OBJECT

    std::unique_ptr<HubFixture> f;
    UserStore::Credentials asha, ravi;

    // The dispatcher gets a way to look up a user's Guid, which it needs to check a Guid claim.
    // The lookup reads f at the time of the call, so a dispatcher may not be used once cleanup has
    // reset the fixture.
    RpcDispatcher dispatcher(RpcDispatcher::Options options = {})
    {
        return RpcDispatcher([this](const QString &id) { return f->profiles->guidOf(id); }, options);
    }

    // Rows carry placeholders because Qt Test calls identity_data before init has made the users
    // for a row. The text is taken by value since QByteArray::replace changes it in place.
    QByteArray withIds(QByteArray text) const
    {
        // The longer names go first. If $ASHA were replaced before $ASHA_GUID, the latter would
        // become her id followed by _GUID and no Guid would ever be put in.
        return text.replace("$ASHA_UPPER", asha.UserId.toUpper().toUtf8())
            .replace("$ASHA_GUID", f->profiles->guidOf(asha.UserId).toUtf8())
            .replace("$RAVI_GUID", f->profiles->guidOf(ravi.UserId).toUtf8())
            .replace("$ASHA", asha.UserId.toUtf8())
            .replace("$RAVI", ravi.UserId.toUtf8());
    }

private Q_SLOTS:
    void init()
    {
        // The fixture comes first, as the users are created in its stores.
        f = std::make_unique<HubFixture>();
        asha = f->user(QStringLiteral("Asha"));
        ravi = f->user(QStringLiteral("Ravi"));
    }
    void cleanup() { f.reset(); }

    // Who may ask what: the handler runs for the caller only, and claims naming anyone else stop
    // the request before it.
    void identity_data()
    {
        QTest::addColumn<bool>("userScoped");
        QTest::addColumn<QString>("caller"); // "asha", or "" for a connection that proved nobody
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("runs");
        // Compared only when the handler does not run, so the rows that run leave it empty.
        QTest::addColumn<QString>("message");

        QTest::newRow("own UserId and Guid") << true << "asha" << QByteArray(R"({"UserId":"$ASHA","Guid":"$ASHA_GUID"})") << true << "";
        QTest::newRow("no claims: the caller") << true << "asha" << QByteArray("{}") << true << "";
        QTest::newRow("no data at all") << true << "asha" << QByteArray("null") << true << "";
        // An empty string and a null count as no claim at all, not as a claim to be somebody else.
        QTest::newRow("empty claims") << true << "asha" << QByteArray(R"({"UserId":"","Guid":null})") << true << "";
        QTest::newRow("another user's UserId") << true << "asha" << QByteArray(R"({"UserId":"$RAVI"})") << false
                                               << "Unauthorised request!";
        // One right claim does not cover a wrong one: the UserId is her own here, yet the foreign
        // Guid stops the request.
        QTest::newRow("another user's Guid") << true << "asha" << QByteArray(R"({"UserId":"$ASHA","Guid":"$RAVI_GUID"})")
                                             << false << "Unauthorised request!";
        QTest::newRow("another user's pair") << true << "asha" << QByteArray(R"({"UserId":"$RAVI","Guid":"$RAVI_GUID"})")
                                             << false << "Unauthorised request!";
        // A Guid that belongs to neither user gets the same answer as another user's, so the reply
        // does not tell the two apart.
        QTest::newRow("a made-up Guid") << true << "asha" << QByteArray(R"({"Guid":"00000000-0000-4000-8000-000000000000"})")
                                        << false << "Unauthorised request!";
        // Key names are matched whatever their case; otherwise this claim would be overlooked and
        // the handler would run.
        QTest::newRow("another spelling of the key") << true << "asha" << QByteArray(R"({"userid":"$RAVI"})") << false
                                                     << "Unauthorised request!";
        // Repeating a claim under several spellings is fine as long as all of them name the
        // caller.
        QTest::newRow("own id under both spellings") << true << "asha" << QByteArray(R"({"UserId":"$ASHA","userId":"$ASHA","guid":"$ASHA_GUID"})")
                                                     << true << "";
        // A claim of the wrong type is refused, not treated as absent.
        QTest::newRow("UserId as a number") << true << "asha" << QByteArray(R"({"UserId":7})") << false
                                            << "Unauthorised request!";
        // Values, unlike key names, are compared with case. The row relies on the ids containing
        // lower-case letters, since otherwise the upper-case form would be her own id.
        QTest::newRow("UserId differing in case") << true << "asha" << QByteArray(R"({"UserId":"$ASHA_UPPER"})") << false
                                                  << "Unauthorised request!";
        // The data here is a JSON string whose content is itself an object. The claims inside it
        // must be found, or wrapping a request in text would get round the check.
        QTest::newRow("data as JSON text, another user") << true << "asha" << QByteArray("\"{\\\"UserId\\\":\\\"$RAVI\\\"}\"")
                                                         << false << "Unauthorised request!";
        QTest::newRow("data as JSON text, own") << true << "asha" << QByteArray("\"{\\\"UserId\\\":\\\"$ASHA\\\"}\"") << true << "";
        // A list can hold no claims, so it is refused for its shape and with a message of its own.
        QTest::newRow("data that is a list") << true << "asha" << QByteArray("[1,2]") << false
                                             << "The request data is not an object";
        // Without a proven caller a user-scoped call is refused as an expired session, even though
        // the UserId names a real user.
        QTest::newRow("not signed in") << true << "" << QByteArray(R"({"UserId":"$ASHA"})") << false << "Session expired. Please login again.";
        QTest::newRow("public, not signed in") << false << "" << QByteArray("{}") << true << "";
        // Claims are not checked in the public scope. The handler still runs for asha, the
        // connection's user, and not for the Ravi she names.
        QTest::newRow("public, naming someone") << false << "asha" << QByteArray(R"({"UserId":"$RAVI"})") << true << "";
    }
    void identity()
    {
        QFETCH(bool, userScoped);
        QFETCH(QString, caller);
        QFETCH(QByteArray, data);
        QFETCH(bool, runs);
        QFETCH(QString, message);

        RpcDispatcher d = dispatcher();
        // Collects the user id the handler is given on each run, which shows both whether it ran
        // and for whom.
        QStringList ranFor;
        d.add(QStringLiteral("probe"), userScoped ? RpcDispatcher::Scope::User : RpcDispatcher::Scope::Anyone,
              [&](const RpcCall &call) {
                  ranFor << call.userId;
                  return RpcReply::ok(QJsonValue(QStringLiteral("done")));
              });
        const QString callerId = caller.isEmpty() ? QString() : asha.UserId;
        // The ids are filled in before the text is parsed, so placeholders inside a nested JSON
        // string are replaced as well.
        const BaseDataModel a = d.answer(QStringLiteral("c1"), callerId, request(QStringLiteral("probe"), valueOf(withIds(data))));
        QCOMPARE(a.Status, runs);
        // Exactly one run for the connection's user, or none. A refusal that came after the
        // handler had already run would fail here.
        QCOMPARE(ranFor, runs ? QStringList{callerId} : QStringList{});
        if (runs)
            QCOMPARE(a.Data.toString(), QStringLiteral("done"));
        else
            QCOMPARE(a.Message, message);
    }

    void answerEnvelope_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("known") << "probe" << true << "";
        // The handler is registered as "Probe", so neither this row nor the one before uses the
        // registered spelling.
        QTest::newRow("known, other case") << "PROBE" << true << "";
        QTest::newRow("unknown") << "getsomething" << false << "Unknown request \"getsomething\"";
        QTest::newRow("empty") << "" << false << "Unknown request \"\"";
        // A name the server uses for its own pushes cannot be called by a client; it is answered
        // like an unknown one.
        QTest::newRow("pushed-only name") << "n_logout" << false << "Unknown request \"n_logout\"";
        // The message quotes MaxNameInMessage characters of the 500, while Method in the answer
        // still returns the full name.
        QTest::newRow("long unknown name is cut") << QString(500, QLatin1Char('x')) << false
                                                  << "Unknown request \"" + QString(RpcDispatcher::MaxNameInMessage, QLatin1Char('x')) + "\"";
    }
    void answerEnvelope()
    {
        QFETCH(QString, method);
        QFETCH(bool, status);
        QFETCH(QString, message);
        // The answer's Type comes from these options: the request below says RPC and the answer
        // must say API.
        RpcDispatcher d = dispatcher({RequestType::API, QStringLiteral("x")});
        d.add(QStringLiteral("Probe"), RpcDispatcher::Scope::Anyone, [](const RpcCall &) { return RpcReply::ok(); });
        // The fields are given values other than empty ones, so that an answer which fails to copy
        // them from the request is noticed.
        BaseDataModel r = request(method);
        r.Type = RequestType::RPC;
        r.RoomId = QStringLiteral("room");
        r.LobbyId = QStringLiteral("lobby");
        r.ActionCode = 42;
        // Empty connection and caller ids are enough, as the probe is registered for anyone.
        const BaseDataModel a = d.answer({}, {}, r);
        QCOMPARE(a.Type, RequestType::API);
        QCOMPARE(a.Method, method); // as asked, not as registered
        QCOMPARE(a.RoomId, QStringLiteral("room"));
        QCOMPARE(a.LobbyId, QStringLiteral("lobby"));
        QCOMPARE(a.ActionCode, 42);
        QCOMPARE(a.Status, status);
        QCOMPARE(a.Message, message);
    }

    // Over the hub: answers come back as EventResponse on the asking connection only, and a
    // signed-in user cannot read another's records.
    void overTheHub()
    {
        // With default options the answers carry Type RPC, unlike the API type chosen in
        // answerEnvelope.
        RpcDispatcher d = dispatcher();
        BackendSettings settings;
        settings.resolve(QStringLiteral("http://127.0.0.1:1"), QStringLiteral("Brand"));
        AccountRpcs accounts(*f->profiles, *f->wallet, settings.lobby, settings.wallet);
        accounts.registerWith(d);
        d.install(*f->hub);

        auto a = f->signedIn(asha);
        auto r = f->signedIn(ravi);
        auto anonymous = f->connect();

        const auto own = f->rpc(a, RPC::GET_PROFILE,
                                QJsonObject{{"UserId", asha.UserId}, {"Guid", f->profiles->guidOf(asha.UserId)}});
        QCOMPARE(own.size(), 1);
        QCOMPARE(own[0].Type, RequestType::RPC);
        QCOMPARE(own[0].Method, RPC::GET_PROFILE);
        QVERIFY(own[0].Status);
        QCOMPARE(own[0].Data.toObject().value(QLatin1String("UserId")).toString(), asha.UserId);
        QCOMPARE(own[0].Data.toObject().value(QLatin1String("UName")).toString(), QStringLiteral("Asha"));

        // Ravi's connection is bound to him, so naming Asha is a false claim and her profile must
        // not come back even in part.
        const auto stolen = f->rpc(r, RPC::GET_PROFILE, QJsonObject{{"UserId", asha.UserId}});
        QCOMPARE(stolen.size(), 1);
        QVERIFY(!stolen[0].Status);
        QVERIFY(stolen[0].Data.isNull());
        QCOMPARE(stolen[0].Message, QStringLiteral("Unauthorised request!"));

        const auto nobody = f->rpc(anonymous, RPC::GET_USER_COIN_BALANCE, QJsonObject{{"UserId", asha.UserId}});
        QCOMPARE(nobody.size(), 1);
        QVERIFY(!nobody[0].Status);

        const auto unknown = f->rpc(a, QStringLiteral("nosuchrpc"), QJsonObject{});
        QCOMPARE(unknown.size(), 1);
        QVERIFY(!unknown[0].Status);
        QVERIFY(unknown[0].Message.contains(QLatin1String("nosuchrpc")));
        // Nobody else heard any of it.
        QCOMPARE(f->responsesSince(r, 0).size(), 1);
    }

    void profileAndBalance()
    {
        BackendSettings settings;
        settings.wallet.MinWithdraw = 50;
        settings.resolve(QStringLiteral("http://127.0.0.1:9"), {});
        AccountRpcs accounts(*f->profiles, *f->wallet, settings.lobby, settings.wallet);

        QString why;
        // The wallet counts in hundredths of a coin: 10000 is 100 coins and 2550 is 25.5.
        QVERIFY2(f->wallet->credit(asha.UserId, WalletStore::Wallet::Deposit, 10000, QStringLiteral("deposit"), {}, &why), qPrintable(why));
        QVERIFY(f->wallet->credit(asha.UserId, WalletStore::Wallet::Win, 2550, QStringLiteral("winning")));
        QVERIFY(f->wallet->credit(asha.UserId, WalletStore::Wallet::Bonus, 500, QStringLiteral("bonus")));
        QVERIFY(f->wallet->post({{asha.UserId, WalletStore::Wallet::Deposit, -2000, QStringLiteral("entry"), QStringLiteral("room")}}));
        // Ravi's deposit must not show in any of Asha's figures below.
        QVERIFY(f->wallet->credit(ravi.UserId, WalletStore::Wallet::Deposit, 99, QStringLiteral("deposit")));

        const auto b = accounts.balance(asha.UserId);
        QVERIFY(b);
        QCOMPARE(b->UserId, asha.UserId);
        // The sum of the three wallets: deposit 10000 - 2000 = 8000, win 2550 and bonus 500 make
        // 11050, or 110.5 coins.
        QCOMPARE(b->Coins, 110.5);
        QCOMPARE(b->DepositeCoin, 80.0);
        QCOMPARE(b->WinCoin, 25.5);
        QCOMPARE(b->BonusCoin, 5.0);
        // Only the deposit credit counts as a payment. Neither the win, the bonus nor the entry
        // posting raises the number, and the coins purchased stay at 100 although the deposit
        // wallet is down to 80.
        QCOMPARE(b->PaymentCount, 1);
        QCOMPARE(b->CoinsPurchased, 100.0);
        QCOMPARE(b->MinWithdraw, 50.0);
        QCOMPARE(b->TdsQueryUrl, QStringLiteral("http://127.0.0.1:9/pages/tds"));
        QVERIFY(!accounts.balance(QStringLiteral("nobody")));

        const auto p = accounts.profile(asha.UserId);
        QVERIFY(p);
        QCOMPARE(p->Coins, 110.5);
        // Text with two decimals, where the balance gives the same win amount as the number 25.5.
        QCOMPARE(p->Earnings, QStringLiteral("25.50"));
        QCOMPARE(p->Guid, f->profiles->guidOf(asha.UserId));
        QVERIFY(!p->Guid.isEmpty());
        QVERIFY(!p->RefferCode.isEmpty());
        QVERIFY(p->Pin.isEmpty());
        QVERIFY(p->IsActive);
        QCOMPARE(p->userType, ludo::UserProfileModel::UserType::Registered);
        QVERIFY(p->LobbyGames.IsClassicActive);
        QCOMPARE(p->WinR, QStringLiteral("0"));

        // A closed account is answered with its record, so that the client can end the session.
        RpcDispatcher d = dispatcher();
        accounts.registerWith(d);
        QVERIFY(f->profiles->setActive(asha.UserId, false));
        const BaseDataModel closed = d.answer({}, asha.UserId, request(RPC::GET_PROFILE));
        QVERIFY(closed.Status);
        // The default of true makes a record without IsActive fail instead of looking closed.
        QCOMPARE(closed.Data.toObject().value(QLatin1String("IsActive")).toBool(true), false);
        QVERIFY(!closed.Message.isEmpty());
    }

    void currentGame()
    {
        RpcDispatcher d = dispatcher();
        BackendSettings settings;
        LobbyRpcs lobby(settings.contact, *f->index);
        lobby.registerWith(d);
        // The user is both the caller and the claimed UserId, so these requests pass the identity
        // check.
        const auto ask = [&](const QString &user) {
            return d.answer({}, user, request(RPC::CURRENT_GAME, QJsonObject{{"UserId", user}}));
        };

        // Having no game is a successful answer with an empty RoomId, not a failure.
        BaseDataModel none = ask(asha.UserId);
        QVERIFY(none.Status);
        QVERIFY(none.Data.toObject().value(QLatin1String("RoomId")).toString().isEmpty());

        const auto first = f->rooms->join(asha.UserId, QStringLiteral("c-asha-1"), joinRequest(QStringLiteral("Table-Classic-1"), GameMode::CLASSIC));
        QVERIFY(first.ok);
        // Ravi keeps his seat at this table to the end, which is why his own answer below is still
        // the first room after Asha has moved on.
        QVERIFY(f->rooms->join(ravi.UserId, QStringLiteral("c-ravi"), joinRequest(QStringLiteral("Table-Classic-1"), GameMode::CLASSIC)).ok);

        CurrentGameDataModel game = ludo::json::fromObject<CurrentGameDataModel>(ask(asha.UserId).Data.toObject());
        QCOMPARE(game.RoomId, first.roomId);
        QCOMPARE(game.RoomName, QStringLiteral("Table-Classic-1"));
        QCOMPARE(game.LobbyId, first.lobbyId);
        QCOMPARE(game.LobbyName, QStringLiteral("ONLINE_0_4"));
        QCOMPARE(game.MaxPlayer, 4);
        QCOMPARE(game.Bet, 10.0);
        QCOMPARE(game.gameMode, GameMode::CLASSIC);

        // She sits at one table: the one she joins next is her game, the first one she has left.
        const auto second = f->rooms->join(asha.UserId, QStringLiteral("c-asha-2"), joinRequest(QStringLiteral("Timer-1"), GameMode::CLASSICFIXTIME));
        QVERIFY(second.ok);
        // The join itself reports which room it took her out of.
        QCOMPARE(second.left, first.roomId);
        game = ludo::json::fromObject<CurrentGameDataModel>(ask(asha.UserId).Data.toObject());
        QCOMPARE(game.RoomId, second.roomId);
        QCOMPARE(game.gameMode, GameMode::CLASSICFIXTIME);

        // A seat that waits for her after her connection went is where she goes back to.
        f->rooms->connectionLost(QStringLiteral("c-asha-2"));
        game = ludo::json::fromObject<CurrentGameDataModel>(ask(asha.UserId).Data.toObject());
        QCOMPARE(game.RoomId, second.roomId);

        // Giving up the seat explicitly ends what the lost connection did not: from here she has
        // no game.
        QVERIFY(f->rooms->leave(asha.UserId, second.roomId));
        QVERIFY(ask(asha.UserId).Data.toObject().value(QLatin1String("RoomId")).toString().isEmpty());

        // Ravi asking for Asha's game is refused, and his own is his.
        QVERIFY(!d.answer({}, ravi.UserId, request(RPC::CURRENT_GAME, QJsonObject{{"UserId", asha.UserId}})).Status);
        QCOMPARE(ask(ravi.UserId).Data.toObject().value(QLatin1String("RoomId")).toString(), first.roomId);
    }

    void onlinePlayers()
    {
        // Asks the index itself, without a dispatcher or a handler in between.
        const auto counts = [&] { return f->index->onlinePlayers(); };
        QCOMPARE(counts(), OnlinePlayers{});

        // Joining a second table takes a user out of the first, so every seat filled below needs a
        // user of its own.
        const UserStore::Credentials more[] = {f->user(QStringLiteral("A")), f->user(QStringLiteral("B")),
                                               f->user(QStringLiteral("C")), f->user(QStringLiteral("D"))};
        QVERIFY(f->rooms->join(asha.UserId, QStringLiteral("c0"), joinRequest(QStringLiteral("classic"), GameMode::CLASSIC)).ok);
        QVERIFY(f->rooms->join(ravi.UserId, QStringLiteral("c1"), joinRequest(QStringLiteral("classic"), GameMode::CLASSIC)).ok);
        // Counters are not named after the modes: QUICK is counted as OneGoti and DICE_TURBO as
        // Turbo.
        QVERIFY(f->rooms->join(more[0].UserId, QStringLiteral("c2"), joinRequest(QStringLiteral("one"), GameMode::QUICK)).ok);
        QVERIFY(f->rooms->join(more[1].UserId, QStringLiteral("c3"), joinRequest(QStringLiteral("turbo"), GameMode::DICE_TURBO)).ok);
        QVERIFY(f->rooms->join(more[2].UserId, QStringLiteral("c4"), joinRequest(QStringLiteral("tourney"), GameMode::TOURNAMENT)).ok);
        // A room without a table record counts nowhere.
        RoomDirectory::JoinRequest bare = joinRequest(QStringLiteral("bare"), GameMode::CLASSIC);
        // Its lobby name still says ONLINE_0_4, so the check also shows that the count does not
        // come from the name.
        bare.options.CustomRoomProperties.clear();
        QVERIFY(f->rooms->join(more[3].UserId, QStringLiteral("c5"), bare).ok);

        // Fields left alone keep their defaults, which the first check showed to be what an index
        // without rooms reports.
        OnlinePlayers expected;
        expected.Classic = QStringLiteral("2");
        expected.OneGoti = QStringLiteral("1");
        expected.Turbo = QStringLiteral("1");
        expected.Tournament = QStringLiteral("1");
        QCOMPARE(counts(), expected);

        // Away members are not online; a room that goes away takes its players with it.
        f->rooms->connectionLost(QStringLiteral("c1"));
        expected.Classic = QStringLiteral("1");
        QCOMPARE(counts(), expected);
        // Read before she leaves, because afterwards the room is no longer among hers.
        const QString oneRoom = f->rooms->roomsOf(more[0].UserId).value(0);
        QVERIFY(f->rooms->leave(more[0].UserId, oneRoom));
        // Runs the work waiting on the fixture's clock, so that a delayed removal of the empty
        // room has happened before the index is checked.
        f->clock.runUntilIdle();
        expected.OneGoti = QStringLiteral("0");
        QCOMPARE(counts(), expected);
        QVERIFY(!f->index->roomIds().contains(oneRoom));
    }

    void contactFromSettings()
    {
        const BackendSettingsResult parsed = BackendSettingsFile::parse(
            "[contact]\nEmail = help@example.org\nBonusAmt = 25\nIsBonusLive = true\nTermsUrl = {origin}/legal\n", QStringLiteral("t.ini"));
        QVERIFY2(parsed.ok(), qPrintable(parsed.errors.join(QLatin1Char('\n'))));
        BackendSettings settings = parsed.settings;
        settings.resolve(QStringLiteral("http://127.0.0.1:4567"), QStringLiteral("Brand"));
        LobbyRpcs lobby(settings.contact, *f->index);
        RpcDispatcher d = dispatcher();
        lobby.registerWith(d);
        // Asked with no connection id and no user, as the contact data is open to anyone.
        const BaseDataModel a = d.answer({}, {}, request(RPC::GET_CONTACT_US_DATA,
                                                             QJsonObject{{"AppVer", "0.1"}, {"Platform", "Android"}}));
        QVERIFY(a.Status);
        const auto contact = ludo::json::fromObject<ludo::ContactModel>(a.Data.toObject());
        QCOMPARE(contact.Email, QStringLiteral("help@example.org"));
        QCOMPARE(contact.BonusAmt, 25.0);
        QVERIFY(contact.IsBonusLive);
        QCOMPARE(contact.TermsUrl, QStringLiteral("http://127.0.0.1:4567/legal"));
        // The settings text gives no privacy link, so a default under the same origin is filled
        // in, while the TermsUrl it does give is kept.
        QCOMPARE(contact.PrivacyPolicyUrl, QStringLiteral("http://127.0.0.1:4567/pages/privacy"));
        QCOMPARE(contact.BaseUrl, QStringLiteral("http://127.0.0.1:4567/"));
        QCOMPARE(contact.BrandName, QStringLiteral("Brand"));
        QVERIFY(contact.IsActive);
    }
};

QTEST_GUILESS_MAIN(TestServerRpc)
#include "tst_server_rpc.moc"
