#include "platform/json/Json.h"
#include "records/ContactModel.h"
#include "records/CurrentGameDataModel.h"
#include "records/LobbyGames.h"
#include "records/LobbyRecords.h"
#include "records/RpcResponseModel.h"
#include "records/StartupRecords.h"
#include "records/TableInfoModel.h"
#include "records/UserProfileModel.h"
#include "records/WalletRecords.h"
#include "support/WireFixtures.h"

#include <QTest>

#include <functional>

using namespace ludo;

namespace {

using RoundTrip = std::function<QJsonObject(const QJsonObject &)>;

template <class T> RoundTrip through(json::Mode mode = json::Mode::Envelope)
{
    return [mode](const QJsonObject &message) { return json::toObject(json::fromObject<T>(message), mode); };
}

// The start-up check is an envelope around a record whose maintenance part is kept as JSON.
QJsonObject startupCheck(const QJsonObject &message)
{
    RpcResponseModel envelope = json::fromObject<RpcResponseModel>(message);
    MaintenanceUpdateModel data = json::fromObject<MaintenanceUpdateModel>(envelope.Data.toObject());
    if (const auto maintenance = data.maintenance())
        data.MaintenanceModel = json::toObject(*maintenance);
    envelope.Data = json::toObject(data);
    return json::toObject(envelope);
}

} // namespace

Q_DECLARE_METATYPE(RoundTrip)

// Every message of tests/data read into the client's record and written back: nothing the server
// sends may be lost, and nothing may be added that the server does not send.
class TestWireRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void messagesSurviveTheirRecords_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<RoundTrip>("roundTrip");
        QTest::newRow("balance") << "balance" << through<UserCoinBalanceResModel>();
        QTest::newRow("profile") << "profile" << through<UserProfileModel>();
        QTest::newRow("contact data") << "contact" << through<ContactModel>();
        QTest::newRow("lobby games") << "lobby-games" << through<LobbyGames>();
        QTest::newRow("online players") << "online-players" << through<OnlinePlayers>();
        QTest::newRow("current game") << "current-game" << through<CurrentGameDataModel>();
        // Joining clients put the table into the room's properties, enumerations as numbers.
        QTest::newRow("table info") << "table-info" << through<TableInfoModel>(json::Mode::Platform);
        QTest::newRow("start-up check") << "startup-check" << RoundTrip(startupCheck);
    }
    void messagesSurviveTheirRecords()
    {
        QFETCH(QString, fixture);
        QFETCH(RoundTrip, roundTrip);
        const QJsonObject message = test::wireFixture(fixture);
        QVERIFY2(!message.isEmpty(), qPrintable(fixture));
        const QJsonObject written = roundTrip(message);
        QCOMPARE(test::keyPaths(written), test::keyPaths(message));
        QCOMPARE(written, message);
    }
};

QTEST_GUILESS_MAIN(TestWireRecords)
#include "tst_wire_records.moc"
