/*
 * Holds the enumerations, the table record's JSON forms and the small lookup functions on top of
 * them to literal expected values. All tests but tableInfoWireForms() are table-driven: a _data
 * slot fills rows, and the slot of the same name runs once per row and picks up the columns with
 * QFETCH. Column names and types must match between the two slots, or the fetch fails at run time.
 * The tests share no state, so each can be run alone.
 */
#include "platform/json/Json.h"
#include "records/TableInfoModel.h"
#include "records/Vocabulary.h"

#include <QJsonDocument>
#include <QMetaEnum>
#include <QtTest>

using namespace ludo;

// Has no fields: QtTest finds the private slots through the meta-object, so a slot that is added
// here and defined below needs no further registration.
class tst_Vocabulary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void enumerationMembers_data();
    void enumerationMembers();
    void storedTableInfoFillsDefaults_data();
    void storedTableInfoFillsDefaults();
    void tableInfoWireForms();
    void colours_data();
    void colours();
    void variantLabels_data();
    void variantLabels();
    void pluginForMode_data();
    void pluginForMode();
    void messageTypes_data();
    void messageTypes();
    void localAndOnlineGames_data();
    void localAndOnlineGames();
};

void tst_Vocabulary::enumerationMembers_data()
{
    // The name stays a byte array because indexOfEnumerator() takes a C string. In the rows a bare
    // literal becomes a QString, which is why only the first value is wrapped.
    QTest::addColumn<QByteArray>("enumeration");
    QTest::addColumn<QString>("members");

    // Names and numbers are both on the wire; any change breaks stored records and the server.
    QTest::newRow("GameType") << QByteArray("GameType") << "ONLINE=0 COMPUTER=1 LOCAL=2 PRIVATE=3";
    QTest::newRow("GameMode") << QByteArray("GameMode")
                              << "CLASSIC=0 QUICK=1 TWOGOTI=2 TURBO=3 CLASSICFIXTIME=4 DICE_TURBO=5 TOURNAMENT=6";
    // Numbering starts at 2, so each value is the count that its name spells out, not a position
    // in the list.
    QTest::newRow("PlayersCount") << QByteArray("PlayersCount") << "TWO=2 THREE=3 FOUR=4";
    QTest::newRow("PinColor") << QByteArray("PinColor") << "red=0 green=1 yellow=2 blue=3";
    QTest::newRow("CellType") << QByteArray("CellType") << "None=0 Door=1 Star=2 Arrow=3 WinBox=4";
    QTest::newRow("Arrow") << QByteArray("Arrow") << "None=0 Up=1 Down=2 Left=3 Right=4";
    QTest::newRow("PlayerState") << QByteArray("PlayerState") << "ACTIVE=0 INACTIVE=1 WIN=2";
    QTest::newRow("NumberChoice") << QByteArray("NumberChoice") << "ALL=0 EVEN=1 ODD=2";
    QTest::newRow("GameWinType") << QByteArray("GameWinType") << "TWO_PLAYER=0 FOUR_PLAYER=1 PRIVATE=2";
    QTest::newRow("MessageType") << QByteArray("MessageType") << "Flash=0 Wait=1";
}

void tst_Vocabulary::enumerationMembers()
{
    QFETCH(QByteArray, enumeration);
    QFETCH(QString, members);

    // The lookup goes through the namespace's meta-object, so it finds only enumerations
    // registered there. An unknown name gives -1, which must be caught before enumerator() is
    // asked for it.
    const int index = ludo::staticMetaObject.indexOfEnumerator(enumeration.constData());
    QVERIFY2(index >= 0, enumeration.constData());
    const QMetaEnum meta = ludo::staticMetaObject.enumerator(index);
    QStringList actual;
    // Keys come in declaration order, so one joined string checks names, numbers, order and count
    // together. PlayersCount gives "TWO=2 THREE=3 FOUR=4"; an added, renamed or moved member
    // changes the text.
    for (int i = 0; i < meta.keyCount(); ++i)
        actual << QStringLiteral("%1=%2").arg(QLatin1StringView(meta.key(i))).arg(meta.value(i));
    QCOMPARE(actual.join(u' '), members);
}

void tst_Vocabulary::storedTableInfoFillsDefaults_data()
{
    // Lists the keys to strip. The first five rows strip one key each, to show that a default is
    // filled without disturbing its neighbours; the last strips them together.
    QTest::addColumn<QStringList>("missing");

    QTest::newRow("MaxPlayer") << QStringList{QStringLiteral("MaxPlayer")};
    QTest::newRow("PlayerTTL") << QStringList{QStringLiteral("PlayerTTL")};
    QTest::newRow("RoomTTL") << QStringList{QStringLiteral("RoomTTL")};
    QTest::newRow("Plugin") << QStringList{QStringLiteral("Plugin")};
    QTest::newRow("IsNewJoiner") << QStringList{QStringLiteral("IsNewJoiner")};
    QTest::newRow("all five") << QStringList{QStringLiteral("MaxPlayer"), QStringLiteral("PlayerTTL"),
                                             QStringLiteral("RoomTTL"), QStringLiteral("Plugin"),
                                             QStringLiteral("IsNewJoiner")};
}

void tst_Vocabulary::storedTableInfoFillsDefaults()
{
    QFETCH(QStringList, missing);

    // A record whose every field differs from its default, stored, then stripped of some keys.
    TableInfoModel stored;
    stored.LobbyName = QStringLiteral("L-10");
    stored.RoomName = QStringLiteral("R-1");
    stored.MaxPlayer = 2;
    stored.gameType = GameType::PRIVATE;
    stored.gameMode = GameMode::DICE_TURBO;
    stored.pinColor = PinColor::blue;
    stored.BetAmount = 10.5;
    stored.WinAmount = 19;
    stored.IsJoinRoom = true;
    stored.PlayerTTL = 30;
    stored.RoomTTL = 60;
    stored.Plugin = QStringLiteral("Custom");
    stored.IsNewJoiner = false;
    // Broken text would give a null document and so an empty object, which the next check catches.
    QJsonObject object = QJsonDocument::fromJson(json::write(stored)).object();
    QVERIFY(!object.isEmpty());
    for (const QString &key : missing) {
        // remove() ignores an absent key, so a key written under another spelling would leave the
        // record whole. This check reports that key by name.
        QVERIFY2(object.contains(key), qPrintable(key));
        object.remove(key);
    }

    const auto back = json::read<TableInfoModel>(QJsonDocument(object).toJson());
    // The result is an optional and may only be dereferenced once it is known to hold a record.
    QVERIFY(back);
    // Stored and default values differ, so each comparison tells a filled field from a read one.
    // In the row "PlayerTTL" that field must be 120, while the others keep 2, 60, Custom and
    // false.
    QCOMPARE(back->MaxPlayer, missing.contains(u"MaxPlayer") ? 4 : 2);
    QCOMPARE(back->PlayerTTL, missing.contains(u"PlayerTTL") ? 120 : 30);
    QCOMPARE(back->RoomTTL, missing.contains(u"RoomTTL") ? 360 : 60);
    QCOMPARE(back->Plugin, missing.contains(u"Plugin") ? QStringLiteral("LudoPlugin") : QStringLiteral("Custom"));
    // The default is true and the stored value false, so the flag reads back true exactly when its
    // key was stripped.
    QCOMPARE(back->IsNewJoiner, missing.contains(u"IsNewJoiner"));
    // The rest is what was stored.
    QCOMPARE(back->LobbyName, stored.LobbyName);
    QCOMPARE(back->gameType, GameType::PRIVATE);
    QCOMPARE(back->gameMode, GameMode::DICE_TURBO);
    QCOMPARE(back->pinColor, PinColor::blue);
    QCOMPARE(back->BetAmount, 10.5);
    QVERIFY(back->IsJoinRoom);
}

void tst_Vocabulary::tableInfoWireForms()
{
    // A newly created record: the documented defaults, everything else empty, zero or false.
    const TableInfoModel fresh;
    // Reading an object without keys must give the same record as default construction. Comparing
    // optionals also covers a failed read, since an empty optional never equals one that holds a
    // record.
    QCOMPARE(json::read<TableInfoModel>("{}"), std::optional<TableInfoModel>(fresh));
    QCOMPARE(fresh.gameType, GameType::ONLINE);
    QCOMPARE(fresh.gameMode, GameMode::CLASSIC);
    QCOMPARE(fresh.pinColor, PinColor::red);

    TableInfoModel record;
    record.gameType = GameType::PRIVATE;
    record.gameMode = GameMode::CLASSICFIXTIME;
    record.pinColor = PinColor::yellow;
    record.BetAmount = 250.0;
    // The default mode writes enumerations by name and unset strings as null. The comparison is on
    // text, so key order counts too, and 250.0 has to appear as 250.
    const QByteArray envelope = json::write(record);
    QVERIFY2(envelope.startsWith(R"({"LobbyName":null,"RoomName":null,"MaxPlayer":4,"gameType":"PRIVATE",)"
                                 R"("gameMode":"CLASSICFIXTIME","pinColor":"yellow","BetAmount":250,)"),
             envelope.constData());
    // The fields between BetAmount and IsNewJoiner are not compared as text; the read back further
    // down covers them.
    QVERIFY2(envelope.endsWith(R"("IsNewJoiner":true,"IsClassicMode":false})"), envelope.constData());
    // Platform mode writes enumerations as numbers and unset strings as "": PRIVATE becomes 3,
    // CLASSICFIXTIME 4 and yellow 2.
    const QByteArray platform = json::write(record, json::Mode::Platform);
    QVERIFY2(platform.startsWith(R"({"LobbyName":"","RoomName":"","MaxPlayer":4,"gameType":3,"gameMode":4,)"
                                 R"("pinColor":2,)"),
             platform.constData());
    // The names went out as null and must come back equal to the unset strings, or the records
    // would differ.
    QCOMPARE(json::read<TableInfoModel>(envelope), std::optional<TableInfoModel>(record));

    // Names and numbers both read, as the server may send either.
    const auto byNumber = json::read<TableInfoModel>(R"({"gameType":1,"gameMode":5,"pinColor":3})");
    QVERIFY(byNumber);
    // None of the numbers sent is 0, so an ignored key would show up as ONLINE, CLASSIC or red.
    QCOMPARE(byNumber->gameType, GameType::COMPUTER);
    QCOMPARE(byNumber->gameMode, GameMode::DICE_TURBO);
    QCOMPARE(byNumber->pinColor, PinColor::blue);
}

void tst_Vocabulary::colours_data()
{
    // A plain int, so that rows can also hold values outside the enumeration.
    QTest::addColumn<int>("color");
    QTest::addColumn<quint32>("argb");

    // The digits are alpha, red, green and blue, two each: here FF, BC, 14 and 19, an opaque red.
    QTest::newRow("red") << int(PinColor::red) << 0xFFBC1419u;
    QTest::newRow("green") << int(PinColor::green) << 0xFF039543u;
    QTest::newRow("yellow") << int(PinColor::yellow) << 0xFFF4D000u;
    QTest::newRow("blue") << int(PinColor::blue) << 0xFF0F95E4u;
    // Values outside 0 to 3 give 0, which is fully transparent. The suffix in 0u matters: a plain
    // 0 is an int, and QtTest refuses it for a quint32 column.
    QTest::newRow("past the last") << 4 << 0u;
    QTest::newRow("negative") << -1 << 0u;
}

void tst_Vocabulary::colours()
{
    QFETCH(int, color);
    QFETCH(quint32, argb);
    QCOMPARE(colorOf(PinColor(color)), argb);
}

void tst_Vocabulary::variantLabels_data()
{
    QTest::addColumn<GameMode>("mode");
    QTest::addColumn<QString>("label");

    QTest::newRow("CLASSIC") << GameMode::CLASSIC << "Game Mode: Classic";
    QTest::newRow("QUICK") << GameMode::QUICK << "Game Mode: 1 Goti";
    QTest::newRow("TWOGOTI") << GameMode::TWOGOTI << "Game Mode: 2 Goti";
    QTest::newRow("TURBO") << GameMode::TURBO << "Game Mode: Turbo";
    QTest::newRow("CLASSICFIXTIME") << GameMode::CLASSICFIXTIME << "Game Mode: Timer";
    // These two modes have no label. QString comparison treats null and empty as equal, so either
    // result passes.
    QTest::newRow("DICE_TURBO") << GameMode::DICE_TURBO << QString();
    QTest::newRow("TOURNAMENT") << GameMode::TOURNAMENT << QString();
}

void tst_Vocabulary::variantLabels()
{
    QFETCH(GameMode, mode);
    QFETCH(QString, label);
    QCOMPARE(variantLabel(mode), label);
}

void tst_Vocabulary::pluginForMode_data()
{
    QTest::addColumn<GameMode>("mode");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("plugin");

    // From here to TOURNAMENT the current name differs from the expected one, so handing back the
    // argument unchanged would fail.
    QTest::newRow("CLASSIC") << GameMode::CLASSIC << "LudoPluginTimer" << "LudoPlugin";
    QTest::newRow("QUICK switched back") << GameMode::QUICK << "SomethingElse" << "LudoPlugin";
    QTest::newRow("TWOGOTI") << GameMode::TWOGOTI << "" << "LudoPlugin";
    QTest::newRow("TURBO") << GameMode::TURBO << "LudoTournament" << "LudoPlugin";
    QTest::newRow("CLASSICFIXTIME") << GameMode::CLASSICFIXTIME << "LudoPlugin" << "LudoPluginTimer";
    QTest::newRow("TOURNAMENT") << GameMode::TOURNAMENT << "LudoPlugin" << "LudoTournament";
    // This mode passes the current name through. Two rows with different names show that the
    // result is not a constant.
    QTest::newRow("DICE_TURBO keeps its own") << GameMode::DICE_TURBO << "DiceTurboPlugin" << "DiceTurboPlugin";
    QTest::newRow("DICE_TURBO keeps the default") << GameMode::DICE_TURBO << "LudoPlugin" << "LudoPlugin";
}

void tst_Vocabulary::pluginForMode()
{
    QFETCH(GameMode, mode);
    QFETCH(QString, current);
    QFETCH(QString, plugin);
    QCOMPARE(pluginFor(mode, current), plugin);
}

void tst_Vocabulary::messageTypes_data()
{
    QTest::addColumn<QString>("msgType");
    QTest::addColumn<MessageType>("type");

    QTest::newRow("Flash") << "Flash" << MessageType::Flash;
    QTest::newRow("Wait") << "Wait" << MessageType::Wait;
    // Wait is also the fallback: the match on "Flash" is exact, so empty text, another case or a
    // leading space all end here.
    QTest::newRow("empty") << "" << MessageType::Wait;
    QTest::newRow("null") << QString() << MessageType::Wait;
    QTest::newRow("other text") << "x" << MessageType::Wait;
    QTest::newRow("other case") << "flash" << MessageType::Wait;
    QTest::newRow("padded") << " Flash" << MessageType::Wait;
}

void tst_Vocabulary::messageTypes()
{
    QFETCH(QString, msgType);
    QFETCH(MessageType, type);
    QCOMPARE(messageTypeOf(msgType), type);
}

void tst_Vocabulary::localAndOnlineGames_data()
{
    // An int, so that the last row can hold a number that is no member.
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("local");
    QTest::addColumn<bool>("online");

    QTest::newRow("ONLINE") << int(GameType::ONLINE) << false << true;
    QTest::newRow("COMPUTER") << int(GameType::COMPUTER) << true << false;
    QTest::newRow("LOCAL") << int(GameType::LOCAL) << true << false;
    QTest::newRow("PRIVATE") << int(GameType::PRIVATE) << false << true;
    // Both functions must answer false for 9, so neither can be written as the negation of the
    // other, although they are opposites for the four members.
    QTest::newRow("no member") << 9 << false << false;
}

void tst_Vocabulary::localAndOnlineGames()
{
    QFETCH(int, type);
    QFETCH(bool, local);
    QFETCH(bool, online);
    QCOMPARE(isLocalGame(GameType(type)), local);
    QCOMPARE(isOnlineGame(GameType(type)), online);
}

// Runs on a core application, so no display is needed. The moc output is included after it because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_Vocabulary)
#include "tst_vocabulary.moc"
