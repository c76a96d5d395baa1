/*
 * Checks how the text of a [lobby] section becomes tables a player can join. The data-driven tests
 * parse settings text, build a LobbyCatalog from the tables read and look lobbies up by name, or
 * expect the parse to fail. The remaining two compare the example file with a default
 * TableSettings and ask the catalog for private tables. Bets stand in the settings in whole units
 * with decimals, while prizes and private bets are counted in paise, 100 to the unit.
 */
#include "referee/LobbyCatalog.h"
#include "rpc/BackendSettings.h"

#include <QTest>

using namespace ludo;
using namespace ludo::server;

// QTest carries the column through QVariant, so addColumn and QFETCH need GameMode known as a
// metatype.
Q_DECLARE_METATYPE(ludo::GameMode)

// The lobbies and bet levels of [lobby], for every variant, and the section's reading.
class TestTableSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyVariantsLobbies_data()
    {
        QTest::addColumn<QString>("lobby");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<GameMode>("mode");
        QTest::addColumn<qint64>("prize");
        QTest::addColumn<bool>("evenOdd");
        QTest::addColumn<double>("selectTime");
        // The prize is players times bet times PrizePercent: 2 x 12.5 = 25, which is 2500 paise,
        // and 90 percent of that is 2250.
        QTest::newRow("classic") << "ONLINE_CLASSIC_2_12.5" << true << GameMode::CLASSIC << qint64(2250) << true << 10.0;
        // With a bet of 0 the table exists, but its prize is 0 and evenOddAllowed() is false,
        // unlike the paid classic table above.
        QTest::newRow("classic, free") << "ONLINE_CLASSIC_4_0" << true << GameMode::CLASSIC << qint64(0) << false << 10.0;
        QTest::newRow("quick") << "ONLINE_QUICK_4_10" << true << GameMode::QUICK << qint64(3600) << true << 10.0;
        QTest::newRow("two goti") << "ONLINE_TWOGOTI_2_10" << true << GameMode::TWOGOTI << qint64(1800) << true << 10.0;
        QTest::newRow("turbo") << "ONLINE_TURBO_2_10" << true << GameMode::TURBO << qint64(1800) << false << 10.0;
        QTest::newRow("timer") << "ONLINE_CLASSICFIXTIME_2_10" << true << GameMode::CLASSICFIXTIME << qint64(1800) << true << 10.0;
        QTest::newRow("dice turbo") << "ONLINE_DICE_TURBO_2_10" << true << GameMode::DICE_TURBO << qint64(1800) << false << 8.0;
        // In the rows that do not exist the last four columns are fillers; the test returns before
        // it compares them.
        QTest::newRow("a bet not offered") << "ONLINE_CLASSIC_2_11" << false << GameMode::CLASSIC << qint64(0) << false << 0.0;
        QTest::newRow("a size not offered") << "ONLINE_CLASSIC_3_10" << false << GameMode::CLASSIC << qint64(0) << false << 0.0;
        // The bet 10 is offered, yet the name ending in 10.0 finds nothing: a lobby has one
        // spelling, so an equal number written differently is another name.
        QTest::newRow("a trailing zero") << "ONLINE_CLASSIC_2_10.0" << false << GameMode::CLASSIC << qint64(0) << false << 0.0;
    }
    void everyVariantsLobbies()
    {
        QFETCH(QString, lobby);
        QFETCH(bool, exists);
        QFETCH(GameMode, mode);
        QFETCH(qint64, prize);
        QFETCH(bool, evenOdd);
        QFETCH(double, selectTime);
        const BackendSettingsResult read = BackendSettingsFile::parse(
            "[lobby]\nIsClassicActive = true\nClassicBets = 0, 10, 12.5\nQuickBets = 10\nTwoGotiBets = 10\nTurboBets = 10\n"
            "ClassicFixTimeBets = 10\nDiceTurboBets = 10\nPlayerCounts = 2, 4\nPrizePercent = 90\n",
            QStringLiteral("t.ini"));
        QVERIFY2(read.ok(), qPrintable(read.errors.join(QLatin1Char('\n'))));
        // Warnings fail the test too, so a key in the text above that the reader warns about
        // cannot slip through as a default.
        QVERIFY2(read.warnings.isEmpty(), qPrintable(read.warnings.join(QLatin1Char('\n'))));
        QVERIFY(read.settings.lobby.IsClassicActive);
        const LobbyCatalog catalog(read.settings.tables);
        const std::optional<TableConfig> table = catalog.table(lobby);
        QCOMPARE(table.has_value(), exists);
        // Ends the rows without a table here, because the lines below dereference the optional.
        if (!exists)
            return;
        QCOMPARE(table->mode, mode);
        QCOMPARE(table->prizePaise, prize);
        QCOMPARE(table->evenOddAllowed(), evenOdd);
        QCOMPARE(table->selectTime, selectTime);
        QCOMPARE(table->lobbyName, lobby);
        QCOMPARE(table->tableInfo(PinColor::blue, false, true).LobbyName, lobby);
    }

    void refusedValues_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("error");
        QTest::newRow("a bet that is no amount") << QByteArray("ClassicBets = 10, ten") << "ClassicBets";
        // 0.001 of a unit is 0.1 paisa, which whole paise cannot hold.
        QTest::newRow("a fraction of a paisa") << QByteArray("QuickBets = 0.001") << "QuickBets";
        QTest::newRow("no player count") << QByteArray("PlayerCounts = 5") << "PlayerCounts";
        QTest::newRow("a clock of an hour") << QByteArray("GameLength = 3600") << "GameLength";
        QTest::newRow("a pace of zero") << QByteArray("Pace = 0") << "Pace";
    }
    void refusedValues()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, error);
        // The section holds just the one bad line. The check asks for the key's name in the joined
        // errors, so the rest of the wording may change freely.
        const BackendSettingsResult read = BackendSettingsFile::parse("[lobby]\n" + line + "\n", QStringLiteral("t.ini"));
        QVERIFY(!read.ok());
        QVERIFY2(read.errors.join(QLatin1Char('\n')).contains(error), qPrintable(read.errors.join(QLatin1Char('\n'))));
    }

    // The example file shows every key of the tables with its default.
    void exampleFileShowsTheDefaults()
    {
        const BackendSettingsResult read = BackendSettingsFile::load(QStringLiteral(LUDO_SOURCE_DIR "/config/example.ini"));
        QVERIFY2(read.ok(), qPrintable(read.errors.join(QLatin1Char('\n'))));
        QVERIFY2(read.warnings.isEmpty(), qPrintable(read.warnings.join(QLatin1Char('\n'))));
        // A default changed in TableSettings but not in the example file, or the other way round,
        // fails here.
        QCOMPARE(read.settings.tables, TableSettings{});
    }

    // A private table is CLASSIC or QUICK at one of the private bets; the prize is the settings' share.
    void privateTables()
    {
        const LobbyCatalog catalog{TableSettings{}};
        // The bet is given in paise, so 1000 is a bet of 10. Three seats are accepted here.
        QVERIFY(catalog.privateTable(GameMode::CLASSIC, 3, 1000));
        QVERIFY(!catalog.privateTable(GameMode::TURBO, 2, 1000));
        QVERIFY(!catalog.privateTable(GameMode::CLASSIC, 2, 1100));
        // 4 players x 1000 paise = 4000, and the default settings leave 3600 of it as the prize.
        QCOMPARE(catalog.privateTable(GameMode::QUICK, 4, 1000)->prizePaise, qint64(3600));
        QCOMPARE(catalog.privateTable(GameMode::QUICK, 4, 1000)->tableInfo(PinColor::red, false, false).gameType, GameType::PRIVATE);
    }
};

QTEST_GUILESS_MAIN(TestTableSettings)
#include "tst_table_settings.moc"
