/*
 * Compares the shape of the server's answers, and of a room's table record, with stored example
 * messages. The calls go straight to a dispatcher with the account and lobby handlers registered,
 * without a client connection, while the fixture supplies the users, the rooms and the room index.
 * Values differ between the examples and a test run, so answers are compared by key paths only;
 * the table record, which goes in and out unchanged, is compared whole.
 */
#include "support/HubFixture.h"
#include "support/WireFixtures.h"

#include "records/RpcNames.h"
#include "records/TableInfoModel.h"
#include "rpc/AccountRpcs.h"
#include "rpc/BackendSettings.h"
#include "rpc/LobbyRpcs.h"
#include "rpc/RpcDispatcher.h"

using namespace ludo;
using namespace ludo::server;

// What the server answers carries exactly the fields of the messages in tests/data, which the
// client's records are checked against too: a field added on one side only fails here or there.
class TestServerWire : public QObject
{
    Q_OBJECT

    std::unique_ptr<HubFixture> f;
    UserStore::Credentials asha;
    BackendSettings settings;

    // Builds the request of a client entering a room for four. The table record travels as JSON
    // text in one custom room property, under the key by which the room index looks it up.
    RoomDirectory::JoinRequest join(const QByteArray &tableInfo)
    {
        RoomDirectory::JoinRequest r;
        r.lobbyName = QStringLiteral("ONLINE_1_4");
        r.roomName = QStringLiteral("Timer-1");
        r.options.MaxPlayers = 4;
        r.options.CustomRoomProperties.insert(QString::fromLatin1(RoomIndex::TableInfoKey), QString::fromUtf8(tableInfo));
        return r;
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<HubFixture>();
        asha = f->user(QStringLiteral("Asha"));
        settings = BackendSettings();
        settings.resolve(QStringLiteral("http://127.0.0.1:1"), QStringLiteral("Ludo"));
    }
    void cleanup() { f.reset(); }

    void answersCarryTheFieldsOfTheWire_data()
    {
        // Each row pairs a call with the example message whose fields its answer must have.
        QTest::addColumn<QString>("rpc");
        QTest::addColumn<QString>("fixture");
        QTest::newRow("balance") << RPC::GET_USER_COIN_BALANCE << "balance";
        QTest::newRow("profile") << RPC::GET_PROFILE << "profile";
        QTest::newRow("contact data") << RPC::GET_CONTACT_US_DATA << "contact";
        QTest::newRow("online players") << RPC::GET_ONLINE_PLAYERS << "online-players";
        QTest::newRow("current game") << RPC::CURRENT_GAME << "current-game";
    }
    void answersCarryTheFieldsOfTheWire()
    {
        QFETCH(QString, rpc);
        QFETCH(QString, fixture);
        RpcDispatcher d([this](const QString &id) { return f->profiles->guidOf(id); });
        AccountRpcs accounts(*f->profiles, *f->wallet, settings.lobby, settings.wallet);
        accounts.registerWith(d);
        LobbyRpcs lobby(settings.contact, *f->index);
        lobby.registerWith(d);
        // Asha takes a seat in every row, so that the current game is asked for while she is in a
        // room.
        QVERIFY(f->rooms->join(asha.UserId, QStringLiteral("c-asha"), join(json::write(TableInfoModel{}, json::Mode::Platform))).ok);

        BaseDataModel request;
        request.Method = rpc;
        request.Data = QJsonObject{{"UserId", asha.UserId}};
        const BaseDataModel answer = d.answer({}, asha.UserId, request);
        QVERIFY2(answer.Status, qPrintable(answer.Message));
        const QJsonObject expected = test::wireFixture(fixture);
        // An empty example would match an empty answer, so the test insists on having fields to
        // compare.
        QVERIFY(!expected.isEmpty());
        QCOMPARE(test::keyPaths(answer.Data.toObject()), test::keyPaths(expected));
    }

    // The table a joining client puts into the room's properties reads into every field.
    void tableInfoOfARoomReadsTheClientsRecord()
    {
        const QJsonObject message = test::wireFixture(QStringLiteral("table-info"));
        const auto joined = f->rooms->join(asha.UserId, QStringLiteral("c-asha"), join(QJsonDocument(message).toJson()));
        QVERIFY(joined.ok);
        const auto table = f->index->tableInfo(joined.roomId);
        QVERIFY(table);
        QCOMPARE(table->gameMode, GameMode::CLASSIC);
        QCOMPARE(table->pinColor, PinColor::yellow);
        // Writing the record back must give the same object, so a field that was dropped, added or
        // altered on the way fails here.
        QCOMPARE(json::toObject(*table, json::Mode::Platform), message);
    }
};

QTEST_GUILESS_MAIN(TestServerWire)
#include "tst_server_wire.moc"
