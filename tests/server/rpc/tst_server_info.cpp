/*
 * Runs the information calls in process, from a request handed to the dispatcher through the
 * registered handlers to rows in a temporary database, and checks the answer that comes back.
 * Before each test or data row, init() opens a database, builds the stores over it, creates three
 * users and registers the handlers. A test then writes results or profile columns directly and
 * asks through ask(), which keeps the caller's identity apart from any id inside the request. The
 * clock given to the handlers stands still at Now, so the month and day boundaries do not depend
 * on when the tests run. Masking and the bundled media are tested directly, without the
 * dispatcher.
 */
#include "support/WireFixtures.h"

#include "records/RpcNames.h"
#include "rest/Media.h"
#include "rpc/InfoRpcs.h"
#include "rpc/RpcDispatcher.h"
#include "store/Database.h"
#include "store/ProfileStore.h"
#include "store/ResultStore.h"
#include "store/UserStore.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace ludo;
using namespace ludo::server;

namespace {

// 24 December 2026, 12:00 UTC: "this month" is December, "last month" November.
const QDateTime Now(QDate(2026, 12, 24), QTime(12, 0), Qt::UTC);

// Seconds since the epoch for a UTC time in 2026, the year of Now. The default hour is what later
// shows up as "10:00 AM" in the statistics.
qint64 at(int month, int day, int hour = 10) { return QDateTime(QDate(2026, month, day), QTime(hour, 0), Qt::UTC).toSecsSinceEpoch(); }

} // namespace

class TestServerInfo : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Declared after dir and before its users, because members are destroyed in reverse order: the
    // stores go before the database, and the database before its directory.
    std::unique_ptr<Database> db;
    std::unique_ptr<UserStore> users;
    std::unique_ptr<ProfileStore> profiles;
    std::unique_ptr<ResultStore> results;
    std::unique_ptr<InfoRpcs> info;
    std::unique_ptr<RpcDispatcher> rpcs;
    // Ids of the users made by init(). They are new for each data row, so the _data functions
    // cannot refer to them.
    QString asha, ravi, mina;

    // Profile columns the sign-in screens fill, written here directly.
    void setUser(const QString &id, const QString &code, const QString &referredBy, const QString &mobNo,
                 const QString &pic, qint64 createdAt)
    {
        // An UPDATE, so the user must exist already: for an unknown id it would match no row and
        // exec() would still succeed.
        QSqlQuery q(db->db());
        // The placeholders are bound by position, so the list below must keep this order, with the
        // id last for the WHERE clause.
        q.prepare(QStringLiteral("UPDATE users SET RefferCode = ?, ReferredBy = ?, MobNo = ?, PPic = ?, CreatedAt = ? WHERE UserId = ?"));
        for (const QVariant &v : {QVariant(code), QVariant(referredBy), QVariant(mobNo), QVariant(pic), QVariant(createdAt), QVariant(id)})
            q.addBindValue(v);
        // A failure here is recorded, but it returns from this helper only; the calling test goes
        // on.
        QVERIFY(q.exec());
    }

    // Sends one request straight to the dispatcher. The caller is the identity the server has
    // established, while data may claim a UserId of its own; tests set the two differently to
    // provoke a refusal. An empty caller stands for one that proved nobody.
    BaseDataModel ask(const QString &caller, const QString &method, const QJsonObject &data = {}) const
    {
        BaseDataModel r;
        r.Method = method;
        r.Data = data;
        return rpcs->answer(QStringLiteral("c1"), caller, r);
    }

private Q_SLOTS:
    // Qt Test runs this before every data row too, so results stored for one row are not meant to
    // be seen by the next.
    void init()
    {
        QString error;
        // dir lives as long as the test object and keeps the earlier databases, hence a path named
        // after the current millisecond.
        db = Database::open(dir.path() + QStringLiteral("/") + QString::number(QDateTime::currentMSecsSinceEpoch()), &error);
        // When this fails, Qt Test does not run the test function, so the tests can use db and the
        // stores without checking them.
        QVERIFY2(db, qPrintable(error));
        users = std::make_unique<UserStore>(*db);
        profiles = std::make_unique<ProfileStore>(*db);
        results = std::make_unique<ResultStore>(*db);
        asha = users->createUser(QStringLiteral("Asha"))->UserId;
        ravi = users->createUser(QStringLiteral("Ravi"))->UserId;
        mina = users->createUser(QStringLiteral("Mina"))->UserId;
        // The clock is passed in as a function that returns Now. The texts are the defaults, so
        // tests can compare against a fresh InfoTexts() instead of repeating the wording.
        info = std::make_unique<InfoRpcs>(InfoTexts(), *results, [] { return Now; });
        // The lambda looks the Guid up when it is called, not here, so profiles must stay alive as
        // long as the dispatcher.
        rpcs = std::make_unique<RpcDispatcher>([this](const QString &id) { return profiles->guidOf(id); });
        info->registerWith(*rpcs);
    }
    void cleanup()
    {
        // Reverse of the order in init(): the dispatcher goes first because it holds the lambda
        // that uses profiles and the handlers registered from info, and the database goes last
        // because the stores were built over it.
        rpcs.reset();
        info.reset();
        results.reset();
        profiles.reset();
        users.reset();
        db.reset();
    }

    // Every call of the screens names the caller only: another user's id is refused before the
    // handler runs, and so is a caller that proved nobody.
    void foreignIdRefused_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QJsonObject>("data");
        const QJsonObject none;
        // GAME_RULES has no row in this table, because it answers a caller without an identity;
        // textsOfTheOperator() asks it that way.
        QTest::newRow("notice") << RPC::NOTICE << none;
        QTest::newRow("headlines") << RPC::GET_HEADLINES << QJsonObject{{"HType", "LOBBY"}};
        QTest::newRow("statistics") << RPC::GET_GAME_WIN_DETAILS << QJsonObject{{"WinType", "TWO_PLAYER"}};
        QTest::newRow("refer board") << RPC::GET_LEADERBOARD_LIST << QJsonObject{{"Time", "CurrentMonth"}};
        QTest::newRow("last month") << RPC::GET_LEADERBOARD_LIST << QJsonObject{{"Time", "LastMonth"}};
        QTest::newRow("win board") << RPC::GET_WIN_LEADERBOARD_LIST << QJsonObject{{"Time", "All"}};
        QTest::newRow("board rules") << RPC::LEADERBOARD_RULES << none;
        QTest::newRow("banners") << RPC::BANNER_LIST << none;
    }
    void foreignIdRefused()
    {
        QFETCH(QString, method);
        QFETCH(QJsonObject, data);
        QJsonObject own = data;
        own.insert(QStringLiteral("UserId"), asha);
        // The same request with the caller's own id has to succeed first. Otherwise the refusal
        // below could come from a bad method or bad data rather than from the foreign id.
        QVERIFY(ask(asha, method, own).Status);
        QJsonObject foreign = data;
        foreign.insert(QStringLiteral("UserId"), ravi);
        const BaseDataModel refused = ask(asha, method, foreign);
        QVERIFY(!refused.Status);
        QCOMPARE(refused.Message, QStringLiteral("Unauthorised request!"));
        // A refusal carries no payload, so nothing of the other user's data comes along with the
        // message.
        QVERIFY(refused.Data.isNull() || refused.Data.isUndefined());
        // The id in the data is valid here, but without an established caller it counts for
        // nothing.
        QVERIFY(!ask(QString(), method, own).Status);
    }

    // Period and kind names are checked against their lists; anything else is refused.
    void unknownNamesRefused_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QJsonObject>("data");
        QTest::addColumn<QString>("message");
        // SQL text is treated as just another name that is not in the list.
        QTest::newRow("headline type") << RPC::GET_HEADLINES << QJsonObject{{"HType", "' OR 1=1 --"}} << "Unknown headline type";
        // The comparison is case-sensitive: TWO_PLAYER is accepted elsewhere in these tests, its
        // lower-case form is not.
        QTest::newRow("win type") << RPC::GET_GAME_WIN_DETAILS << QJsonObject{{"WinType", "two_player"}} << "Unknown win type";
        // A missing name is refused with the same message as a wrong one; no default kind is
        // assumed.
        QTest::newRow("no win type") << RPC::GET_GAME_WIN_DETAILS << QJsonObject{} << "Unknown win type";
        // Each board has its own list of periods. "Daily" is valid for the win board and
        // "LastMonth" for the refer board, and each is refused when sent to the other.
        QTest::newRow("refer period") << RPC::GET_LEADERBOARD_LIST << QJsonObject{{"Time", "Daily"}} << "Unknown period";
        QTest::newRow("win period") << RPC::GET_WIN_LEADERBOARD_LIST << QJsonObject{{"Time", "LastMonth"}} << "Unknown period";
    }
    void unknownNamesRefused()
    {
        QFETCH(QString, method);
        QFETCH(QJsonObject, data);
        QFETCH(QString, message);
        // These requests carry no UserId at all. That is not refused as foreign, so the handler's
        // own message is what arrives.
        const BaseDataModel a = ask(asha, method, data);
        QVERIFY(!a.Status);
        QCOMPARE(a.Message, message);
    }

    void textsOfTheOperator()
    {
        QCOMPARE(ask(asha, RPC::NOTICE).Data.toObject().value(QLatin1String("Msg")).toString(), InfoTexts().notice);
        // Every variant has its rules, asked before sign-in too.
        const QJsonArray rules = ask(QString(), RPC::GAME_RULES).Data.toArray();
        QStringList modes;
        for (const QJsonValue &r : rules)
            modes << r.toObject().value(QLatin1String("GameMode")).toString();
        // Comparing whole lists fixes the order of the variants as well as their presence.
        QCOMPARE(modes, (QStringList{"CLASSIC", "QUICK", "TWOGOTI", "TURBO", "CLASSICFIXTIME", "TOURNAMENT"}));
        // With the default texts the lobby has one headline, while the type NONE yields an empty
        // list.
        QCOMPARE(ask(asha, RPC::GET_HEADLINES, {{"HType", "LOBBY"}}).Data.toArray().size(), 1);
        QCOMPARE(ask(asha, RPC::GET_HEADLINES, {{"HType", "NONE"}}).Data.toArray().size(), 0);
        const QJsonArray banners = ask(asha, RPC::BANNER_LIST).Data.toArray();
        QCOMPARE(banners.size(), 2);
        // Only the end of the address is compared, which leaves the base address in front of it
        // open.
        QVERIFY(banners.first().toObject().value(QLatin1String("Img")).toString().endsWith(QLatin1String("/media/banner-welcome.png")));
    }

    // The statistics are the caller's own results of the kind asked, newest first, as texts.
    void statisticsAreTheCallersOwn()
    {
        // Amounts are stored in paise. Hand h1 has a row for each of its two players, and h3 is of
        // another kind, so a TWO_PLAYER query by Asha must leave out both Ravi's row and h3.
        QVERIFY(results->put({{"h1", asha, "TWO_PLAYER", "CLASSIC", 1000, 1, 1800, at(12, 20)},
                              {"h1", ravi, "TWO_PLAYER", "CLASSIC", 1000, 2, 0, at(12, 20)},
                              {"h2", asha, "TWO_PLAYER", "TURBO", 1250, 2, 0, at(12, 22)},
                              {"h3", asha, "FOUR_PLAYER", "CLASSIC", 500, 1, 1550, at(12, 23)}}));
        // A hand stored twice keeps its first rows.
        QVERIFY(results->put({{"h1", asha, "TWO_PLAYER", "CLASSIC", 1000, 2, 0, at(12, 21)}}));

        const QJsonArray rows = ask(asha, RPC::GET_GAME_WIN_DETAILS, {{"UserId", asha}, {"WinType", "TWO_PLAYER"}}).Data.toArray();
        QCOMPARE(rows.size(), 2);
        const QJsonObject newest = rows.at(0).toObject();
        QCOMPARE(newest.value(QLatin1String("Game")).toString(), QStringLiteral("TURBO"));
        // 1250 paise become "12.50", while whole rupees lose their decimals: 1800 paise become
        // "18" further down.
        QCOMPARE(newest.value(QLatin1String("Bet")).toString(), QStringLiteral("12.50"));
        QCOMPARE(newest.value(QLatin1String("WinRank")).toString(), QStringLiteral("2"));
        QCOMPARE(newest.value(QLatin1String("WinAmt")).toString(), QStringLiteral("0"));
        // The same moment is sent twice, once formatted for display and once as an ISO 8601 UTC
        // time.
        QCOMPARE(newest.value(QLatin1String("Date")).toString(), QStringLiteral("22-12-26 10:00 AM"));
        QCOMPARE(newest.value(QLatin1String("WinDate")).toString(), QStringLiteral("2026-12-22T10:00:00Z"));
        const QJsonObject won = rows.at(1).toObject();
        QCOMPARE(won.value(QLatin1String("WinAmt")).toString(), QStringLiteral("18"));
        QCOMPARE(won.value(QLatin1String("WinRank")).toString(), QStringLiteral("1"));
        // The only FOUR_PLAYER row belongs to Asha, so Ravi gets an empty list rather than her
        // result.
        QCOMPARE(ask(ravi, RPC::GET_GAME_WIN_DETAILS, {{"WinType", "FOUR_PLAYER"}}).Data.toArray().size(), 0);
    }

    // Winnings over the period, best first; the points are rupees.
    void winBoardByPeriod_data()
    {
        QTest::addColumn<QString>("time");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QList<double>>("points");
        // Now is 24 December at noon, so only Mina's win at 09:00 that day counts: 500 paise, 5
        // points.
        QTest::newRow("today") << "Daily" << QStringList{"mina"} << QList<double>{5};
        // Asha's 1800 paise of 2 December join in. Ravi played that game too but won nothing, and
        // a player without winnings in the period is not listed.
        QTest::newRow("this month") << "Month" << QStringList{"asha", "mina"} << QList<double>{18, 5};
        // Ravi's 4000 paise of 5 November count only here, and they put him first.
        QTest::newRow("all time") << "All" << QStringList{"ravi", "asha", "mina"} << QList<double>{40, 18, 5};
    }
    void winBoardByPeriod()
    {
        QFETCH(QString, time);
        QFETCH(QStringList, order);
        QFETCH(QList<double>, points);
        QVERIFY(results->put({{"a", asha, "TWO_PLAYER", "CLASSIC", 1000, 1, 1800, at(12, 2)},
                              {"a", ravi, "TWO_PLAYER", "CLASSIC", 1000, 2, 0, at(12, 2)},
                              {"b", ravi, "FOUR_PLAYER", "CLASSIC", 1000, 1, 4000, at(11, 5)},
                              {"c", mina, "PRIVATE", "CLASSIC", 250, 1, 500, at(12, 24, 9)}}));
        // The data rows are built before init() creates the users, so they use plain names that
        // are translated to ids here.
        const QHash<QString, QString> ids{{"asha", asha}, {"ravi", ravi}, {"mina", mina}};
        const BaseDataModel a = ask(asha, RPC::GET_WIN_LEADERBOARD_LIST, {{"UserId", asha}, {"Time", time}});
        QVERIFY(a.Status);
        const QJsonObject board = a.Data.toObject();
        QVERIFY(board.value(QLatin1String("Img")).toString().endsWith(QLatin1String("/media/leaderboard-win.png")));
        const QJsonArray rows = board.value(QLatin1String("LeaderBoardData")).toArray();
        // A different size ends the test here, before the loop could index past the end of order
        // or points.
        QCOMPARE(rows.size(), order.size());
        for (int i = 0; i < rows.size(); ++i) {
            const QJsonObject row = rows.at(i).toObject();
            QCOMPARE(row.value(QLatin1String("UserId")).toString(), ids.value(order.at(i)));
            // Ranks start at 1 and follow the position in the list.
            QCOMPARE(row.value(QLatin1String("Rank")).toInteger(), i + 1);
            QCOMPARE(row.value(QLatin1String("Points")).toDouble(), points.at(i));
        }
    }

    // Referrals this month, and last month's under the answer's own name, grouped by month; other
    // players' numbers leave the server masked.
    void referBoards()
    {
        // A referral links one user's ReferredBy to another's RefferCode, and the new user's
        // CreatedAt decides the month. Ravi, created on 3 December with Asha's code, gives her one
        // point this month; Mina, created on 20 November with Ravi's code, gives him one last
        // month.
        setUser(asha, "ASHA01", "", "9876543210", "3", at(1, 1));
        setUser(ravi, "RAVI01", "ASHA01", "9123", "ravi.jpg", at(12, 3));
        setUser(mina, "MINA01", "RAVI01", "", "", at(11, 20));

        const BaseDataModel current = ask(asha, RPC::GET_LEADERBOARD_LIST, {{"UserId", asha}, {"Time", "CurrentMonth"}});
        QCOMPARE(current.Method, RPC::GET_LEADERBOARD_LIST);
        const QJsonObject board = current.Data.toObject();
        QCOMPARE(board.value(QLatin1String("Rules")).toString(), InfoTexts().leaderboardRules);
        const QJsonArray rows = board.value(QLatin1String("LeaderBoardData")).toArray();
        QCOMPARE(rows.size(), 1);
        const QJsonObject first = rows.first().toObject();
        QCOMPARE(first.value(QLatin1String("UserId")).toString(), asha);
        QCOMPARE(first.value(QLatin1String("Points")).toDouble(), 1.0);
        // Asha is asking about herself here, and even her own number comes back masked.
        QCOMPARE(first.value(QLatin1String("MobNo")).toString(), QStringLiteral("98******10"));
        QCOMPARE(first.value(QLatin1String("Pic")).toString(), QStringLiteral("3"));

        const BaseDataModel last = ask(asha, RPC::GET_LEADERBOARD_LIST, {{"UserId", asha}, {"Time", "LastMonth"}});
        QVERIFY(last.Status);
        // The request used the same method as before; the period alone makes the answer come under
        // the other name, with a list of months instead of a single board.
        QCOMPARE(last.Method, RPC::GET_LEADERBOARD_LIST_PREVIOUS);
        const QJsonArray groups = last.Data.toArray();
        QCOMPARE(groups.size(), 1);
        const QJsonObject november = groups.first().toObject();
        QCOMPARE(november.value(QLatin1String("MonthYear")).toString(), QStringLiteral("November 2026"));
        const QJsonArray players = november.value(QLatin1String("Players")).toArray();
        QCOMPARE(players.size(), 1);
        QCOMPARE(players.first().toObject().value(QLatin1String("UserId")).toString(), ravi);
        // Ravi's number has only four digits. Keeping two at each end would reveal it whole, so
        // every digit is starred.
        QCOMPARE(players.first().toObject().value(QLatin1String("MobNo")).toString(), QStringLiteral("****"));
        // Each player entry repeats the month of the group that holds it.
        QCOMPARE(players.first().toObject().value(QLatin1String("MonthYear")).toString(), QStringLiteral("November 2026"));
    }

    // What the server answers carries exactly the fields of the messages the client's tests
    // answer with (tests/data/answer-*.json).
    void answersCarryTheFieldsOfTheFixtures_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QJsonObject>("data");
        QTest::addColumn<QString>("fixture");
        QTest::newRow("notice") << RPC::NOTICE << QJsonObject{} << "answer-notice";
        QTest::newRow("rules") << RPC::GAME_RULES << QJsonObject{} << "answer-game-rules";
        QTest::newRow("statistics") << RPC::GET_GAME_WIN_DETAILS << QJsonObject{{"WinType", "TWO_PLAYER"}} << "answer-game-win-details";
        QTest::newRow("refer board") << RPC::GET_LEADERBOARD_LIST << QJsonObject{{"Time", "CurrentMonth"}} << "answer-leaderboard-list";
        QTest::newRow("last month") << RPC::GET_LEADERBOARD_LIST << QJsonObject{{"Time", "LastMonth"}} << "answer-leaderboard-previous";
        QTest::newRow("win board") << RPC::GET_WIN_LEADERBOARD_LIST << QJsonObject{{"Time", "All"}} << "answer-win-leaderboard";
        QTest::newRow("board rules") << RPC::LEADERBOARD_RULES << QJsonObject{} << "answer-leaderboard-rules";
        QTest::newRow("banners") << RPC::BANNER_LIST << QJsonObject{} << "answer-banner-list";
    }
    void answersCarryTheFieldsOfTheFixtures()
    {
        QFETCH(QString, method);
        QFETCH(QJsonObject, data);
        QFETCH(QString, fixture);
        // Every list needs at least one row, since an empty one would have no field names to
        // compare. Asha gets a referral in December through Ravi and one in November through Mina,
        // which fills both refer boards; the result stored below fills the statistics and the win
        // board.
        setUser(asha, "ASHA01", "", "9876543210", "3", at(1, 1));
        setUser(ravi, "RAVI01", "ASHA01", "9123456789", "", at(12, 3));
        setUser(mina, "MINA01", "ASHA01", "9123456789", "", at(11, 3));
        QVERIFY(results->put({{"h1", asha, "TWO_PLAYER", "CLASSIC", 1000, 1, 1800, at(12, 20)}}));
        const BaseDataModel answer = ask(asha, method, data);
        QVERIFY2(answer.Status, qPrintable(answer.Message));
        const QJsonObject expected = ludo::test::wireFixture(fixture);
        QCOMPARE(answer.Method, expected.value(QLatin1String("Method")).toString());
        // Only the key paths are compared, so values may differ from the fixture. Data is an
        // object in some answers and an array in others, so both sides are wrapped in an object
        // first.
        QCOMPARE(ludo::test::keyPaths(QJsonObject{{"Data", answer.Data}}),
                 ludo::test::keyPaths(QJsonObject{{"Data", expected.value(QLatin1String("Data"))}}));
    }

    void maskedNumbers_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("shown");
        // Two digits stay at each end and each hidden one becomes a star: ten digits give 2 + 6 +
        // 2, so the length is preserved.
        QTest::newRow("ten digits") << "9876543210" << "98******10";
        QTest::newRow("six digits") << "123456" << "12**56";
        // Below six digits nothing is kept, because the four visible ones would leave at most one
        // hidden.
        QTest::newRow("five digits") << "12345" << "*****";
        QTest::newRow("empty") << "" << "";
    }
    void maskedNumbers()
    {
        QFETCH(QString, number);
        QFETCH(QString, shown);
        QCOMPARE(InfoRpcs::maskedNumber(number), shown);
    }

    // The pictures decode as what they say they are; the clip is a RIFF AVI with its frames.
    void ownMedia()
    {
        const Media media;
        for (const QString &name : Media::names()) {
            const QByteArray bytes = media.bytes(name);
            QVERIFY2(!bytes.isEmpty(), qPrintable(name));
            if (name.endsWith(QLatin1String(".png"))) {
                QImage image;
                QVERIFY2(image.loadFromData(bytes, "PNG"), qPrintable(name));
                // Gift pictures may be as narrow as 128 pixels; the other pictures must be at
                // least 600 wide.
                QVERIFY(image.width() >= (name.startsWith(QLatin1String("gift-")) ? 128 : 600));
            }
        }
        const QByteArray clip = media.bytes(QString::fromLatin1(Media::VideoName));
        QCOMPARE(clip.left(4), QByteArray("RIFF"));
        QCOMPARE(clip.mid(8, 4), QByteArray("AVI "));
        // The RIFF size field is little-endian and leaves out the first eight bytes, the tag and
        // the field itself, so a truncated or padded clip fails here.
        QCOMPARE(qFromLittleEndian<quint32>(clip.constData() + 4), quint32(clip.size() - 8));
        QCOMPARE(clip.count("00db"), 2 * 30); // each frame and its index entry
        // A name that climbs out of the media yields no bytes, so the lookup cannot be used to
        // read the database file.
        QVERIFY(media.bytes(QStringLiteral("../ludo-server.sqlite")).isEmpty());
    }
};

// No GUI application is needed: QImage decodes pictures without one.
QTEST_GUILESS_MAIN(TestServerInfo)
#include "tst_server_info.moc"
