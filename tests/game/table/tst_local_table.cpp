/*
 * Tests the records behind offline Ludo tables: building them, storing them as preferences, and
 * opening a table from them. Each test gets its own preference store in a temporary directory,
 * installed in PreferenceManager by init and removed by cleanup, so nothing carries over between
 * tests or data rows. The data-driven test stores a table and reads it back field by field, the
 * name tests call buildLocalTable directly without storing, and the last test lets an
 * LGameController open what was stored. A user profile has to be set before storeLocalTable, since
 * the seat ids are derived from its id.
 */
#include "game/pieces/HomePanel.h"
#include "game/table/LGameController.h"
#include "game/table/LocalTable.h"
#include "game/table/LPlayerController.h"
#include "platform/Scheduler.h"
#include "services/preferences/PreferenceManager.h"
#include "services/preferences/PreferenceStore.h"
#include "support/ManualClock.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace ludo;

// One expected seat. The rows are brace-initialised by position, so the order of the fields
// matters.
struct SeatRow
{
    QString userId;
    int pos;
    QString name;
    QString picture;
    bool isBot;
};
Q_DECLARE_METATYPE(QList<SeatRow>)

class TestLocalTable : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // PreferenceManager is given a raw pointer to this store, so the store has to stay alive until
    // cleanup has taken it out again. It is declared after m_dir and would therefore also be
    // destroyed before the directory.
    std::unique_ptr<PreferenceStore> m_store;

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        PreferenceStore::Options options;
        // Both the settings and the key path lie in the fresh temporary directory, so every data
        // row starts with no table stored.
        options.settingsPath = m_dir->filePath(QStringLiteral("preferences.ini"));
        options.keys.keyFilePath = m_dir->filePath(QStringLiteral("preferences.key"));
        options.keys.keyService = nullptr;
        m_store = std::make_unique<PreferenceStore>(options);
        PreferenceManager::setStore(m_store.get());
    }
    void cleanup()
    {
        // The manager lets go of the store first, otherwise it would keep a dangling pointer. The
        // directory goes last because the store's files are in it.
        PreferenceManager::setStore(nullptr);
        m_store.reset();
        m_dir.reset();
    }

    void recordsOfTheLocalTables_data()
    {
        QTest::addColumn<GameType>("type");
        QTest::addColumn<int>("players");
        QTest::addColumn<PinColor>("color");
        // Kept apart from the requested colour because the two can differ: the two-player
        // pass-and-play row asks for green and expects red.
        QTest::addColumn<PinColor>("recorded");
        QTest::addColumn<QList<SeatRow>>("seats");
        const QString p = QStringLiteral("default/User/");
        // The first seat has the plain user id and later seats append their number, giving "u" and
        // "u2". Two players sit at positions 0 and 2, while three or four fill the positions from
        // 0 upwards.
        QTest::newRow("computer 2") << GameType::COMPUTER << 2 << PinColor::yellow << PinColor::yellow
                                    << QList<SeatRow>{{"u", 0, "You", p + "1", false}, {"u2", 2, "Computer", p + "comp_1", true}};
        QTest::newRow("computer 4") << GameType::COMPUTER << 4 << PinColor::blue << PinColor::blue
                                    << QList<SeatRow>{{"u", 0, "You", p + "1", false},
                                                      {"u2", 1, "Computer 1", p + "comp_1", true},
                                                      {"u3", 2, "Computer 2", p + "comp_2", true},
                                                      {"u4", 3, "Computer 3", p + "comp_3", true}};
        QTest::newRow("pass-and-play 2 sits opposite") << GameType::LOCAL << 2 << PinColor::green << PinColor::red
                                    << QList<SeatRow>{{"u", 0, "Player1", p + "1", false}, {"u2", 2, "Player2", p + "2", false}};
        QTest::newRow("pass-and-play 3") << GameType::LOCAL << 3 << PinColor::red << PinColor::red
                                         << QList<SeatRow>{{"u", 0, "Player1", p + "1", false},
                                                           {"u2", 1, "Player2", p + "2", false},
                                                           {"u3", 2, "Player3", p + "3", false}};
        QTest::newRow("pass-and-play 4") << GameType::LOCAL << 4 << PinColor::red << PinColor::red
                                         << QList<SeatRow>{{"u", 0, "Player1", p + "1", false},
                                                           {"u2", 1, "Player2", p + "2", false},
                                                           {"u3", 2, "Player3", p + "3", false},
                                                           {"u4", 3, "Player4", p + "4", false}};
        // An empty seat list stands for a refused table: storeLocalTable must return false and
        // leave nothing behind.
        QTest::newRow("computer 3 is not offered") << GameType::COMPUTER << 3 << PinColor::red << PinColor::red
                                                   << QList<SeatRow>{};
    }
    void recordsOfTheLocalTables()
    {
        QFETCH(GameType, type);
        QFETCH(int, players);
        QFETCH(PinColor, color);
        QFETCH(PinColor, recorded);
        QFETCH(QList<SeatRow>, seats);

        UserProfileModel profile;
        profile.UserId = QStringLiteral("u");
        PreferenceManager::SetUserProfile(profile);
        // The expected result comes from the row itself: true when it lists seats, false when it
        // lists none.
        QCOMPARE(storeLocalTable(type, players, color), !seats.isEmpty());
        if (seats.isEmpty()) {
            QVERIFY(!PreferenceManager::GetTableInfo());
            return;
        }
        const std::optional<TableInfoModel> table = PreferenceManager::GetTableInfo();
        QVERIFY(table);
        QCOMPARE(table->gameType, type);
        QCOMPARE(table->gameMode, GameMode::CLASSIC);
        QCOMPARE(table->BetAmount, 0.0);
        QCOMPARE(table->MaxPlayer, players);
        QCOMPARE(table->pinColor, recorded);
        const auto stored = PreferenceManager::GetPlayersGameData<LPlayerData>();
        QVERIFY(stored);
        // QCOMPARE returns from the test on a mismatch, so the loop below cannot index past the
        // stored seats.
        QCOMPARE(stored->size(), seats.size());
        for (int i = 0; i < seats.size(); ++i) {
            const LPlayerData &seat = stored->at(i);
            QCOMPARE(seat.UserId, seats[i].userId);
            QCOMPARE(seat.Pos, seats[i].pos);
            QCOMPARE(seat.Name, seats[i].name);
            QCOMPARE(seat.PicUrl, seats[i].picture);
            QCOMPARE(seat.IsBot, seats[i].isBot);
            // Everything else as a new seat record has it.
            QCOMPARE(seat.state, PlayerState::INACTIVE);
            QCOMPARE(seat.PawnData, defaultPawnData());
            QCOMPARE(seat.WinRank, 0);
            QCOMPARE(seat.HudData, QString());
        }
    }

    void passAndPlayNamesFallBackWhenBlank()
    {
        // Names are trimmed, so "  Asha " becomes "Asha". A name of spaces only and a null one
        // both fall back to "Player" with the seat's number, counted from one.
        const auto records = buildLocalTable(GameType::LOCAL, 3, PinColor::red, QStringLiteral("me"),
                                             {QStringLiteral("  Asha "), QStringLiteral("   "), QString()});
        QCOMPARE(records.players[0].Name, QStringLiteral("Asha"));
        QCOMPARE(records.players[1].Name, QStringLiteral("Player2"));
        QCOMPARE(records.players[2].Name, QStringLiteral("Player3"));
    }

    // Four blank name fields still give four players who can tell one another apart.
    void passAndPlayDefaultNamesAreDistinct()
    {
        const auto records =
            buildLocalTable(GameType::LOCAL, 4, PinColor::red, QStringLiteral("me"), {"", " ", "", ""});
        // A set drops duplicates, so its size is 4 only if all four names differ.
        QSet<QString> names;
        for (const LPlayerData &seat : records.players)
            names.insert(seat.Name);
        QCOMPARE(names.size(), 4);
        QCOMPARE(records.players[3].Name, QStringLiteral("Player4"));
    }

    void tableOpensFromTheStoredRecords()
    {
        // Declared before the table, so the clock is destroyed after it.
        test::ManualClock clock;
        LGameController::Options options;
        options.seed = 2;
        LGameController table(options);
        QVERIFY(!table.OpenFromPreferences()); // nothing stored yet

        UserProfileModel profile;
        profile.UserId = QStringLiteral("p7");
        PreferenceManager::SetUserProfile(profile);
        QVERIFY(storeLocalTable(GameType::COMPUTER, 4, PinColor::green));
        QVERIFY(table.OpenFromPreferences());
        // Steps just past the setup delay, so the seats are looked at once that delay has run out.
        clock.advance(LGameController::SetupDelay + 0.01);
        QCOMPARE(table.gameType(), GameType::COMPUTER);
        QCOMPARE(table.pinColor(), PinColor::green);
        QCOMPARE(table.GetPlayers().size(), 4);
        QCOMPARE(table.GetMePlayer()->Name(), QStringLiteral("You"));
        QCOMPARE(table.GetMePlayer()->Position(), 0);
        QVERIFY(!table.GetMePlayer()->IsBot());
        // "p74" is the user id "p7" followed by seat number 4, the seat named "Computer 3". The
        // seat's text shortens those ten characters to six and three dots, while the home panel
        // below shows a ten-character name in full.
        QCOMPARE(table.GetPlayer(QStringLiteral("p74"))->nameText(), QStringLiteral("Comput..."));
        QVERIFY(table.GetPlayer(QStringLiteral("p74"))->IsBot());
        // Ten characters fit the corner whole.
        QCOMPARE(table.GetHomePanel(1)->playerName(), QStringLiteral("Computer 1"));
        table.Stop();
    }
};

// Runs without a GUI application, since these tests open no window.
QTEST_GUILESS_MAIN(TestLocalTable)
#include "tst_local_table.moc"
