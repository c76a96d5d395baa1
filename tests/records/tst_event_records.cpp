/*
 * Pins the game's wire protocol: event codes with their numbers and directions, the records that
 * carry event payloads, and the texts a client may send. Stored messages are read into an
 * envelope, their payload goes through its record and back, and the result must equal the message.
 * Requests are checked in both directions, as written by the client and as read strictly by the
 * referee. Small factories turn record types into function values, so one data-driven test can
 * serve many types.
 */
#include "platform/json/Json.h"
#include "records/BaseDataModel.h"
#include "records/BroadcastDataModel.h"
#include "records/EventRecords.h"
#include "records/EventRequests.h"
#include "records/EventVocabulary.h"
#include "records/LGameRecords.h"
#include "records/RpcNames.h"
#include "records/TableInfoModel.h"
#include "records/WireText.h"
#include "support/WireFixtures.h"

#include <QMetaEnum>
#include <QTest>

#include <functional>

using namespace ludo;

namespace {

using TextMap = QMap<QString, QString>;
// A payload read into its record(s) and written back.
using PayloadTrip = std::function<QJsonValue(const QJsonValue &)>;
// A client's map read strictly; the record written back as a map, or nullopt when refused.
using StrictRead = std::function<std::optional<TextMap>(const TextMap &)>;
// A client's Data read strictly; whether it was taken.
using StrictData = std::function<bool(const QJsonValue &)>;
// A request record written as a map, and whether its Data reads back to the same record.
struct WrittenRequest
{
    // The texts the request puts on the wire, compared key by key with the expected map.
    TextMap map;
    // Stays false both when the reader refuses the written Data and when it yields a different
    // record.
    bool readsBack = false;
};
using RequestWrite = std::function<WrittenRequest()>;

// Round trip for a payload that is one object. What T does not hold is lost on the way and what T
// adds appears, so a comparison with the input exposes both. A value that is not an object becomes
// an empty one in toObject(), which is why the caller checks the kind of Data first.
template <class T> PayloadTrip record()
{
    return [](const QJsonValue &data) -> QJsonValue {
        return json::toObject(json::fromObject<T>(data.toObject()));
    };
}

// Round trip for a payload that is an array. The elements may be records or bare numbers, as with
// qint32.
template <class T> PayloadTrip listOf()
{
    return [](const QJsonValue &data) -> QJsonValue {
        QList<T> list;
        // The list is passed as an untyped pointer plus a meta type, so the two must name the same
        // QList<T>; a mismatch would write through the wrong type unnoticed by the compiler.
        json::readListGadget(&list, QMetaType::fromType<QList<T>>(), data.toArray());
        // Text that does not parse as an array turns into an empty one, which then differs from a
        // fixture that has elements.
        return json::parseArray(json::writeList(list)).value_or(QJsonArray{});
    };
}

// Wraps the strict reader for T. The map returned is written from the record, not copied from the
// input, so it shows what the record really took in.
template <class T> StrictRead strictly()
{
    return [](const TextMap &fields) -> std::optional<TextMap> {
        const std::optional<T> request = parseRequest<T>(fields);
        if (!request)
            return std::nullopt;
        return json::toStringMap(*request);
    };
}

// Keeps only the verdict, for input whose JSON shape is the point of the test rather than its
// values.
template <class T> StrictData strictData()
{
    return [](const QJsonValue &data) { return parseRequest<T>(data).has_value(); };
}

// The row is built long before it runs, so the returned function holds its own copy of the
// request; a reference to the parameter would dangle by then.
template <class T> RequestWrite written(T request)
{
    return [request]() {
        const std::optional<T> back = parseRequest<T>(QJsonValue(requestData(request)));
        // The check of back comes first because a refused read leaves nothing to compare.
        return WrittenRequest{json::toStringMap(request), back && *back == request};
    };
}

// One expected line of the protocol, written out by hand so that it does not follow a change in
// the enum.
struct CodeRow
{
    const char *name;
    qint32 number;
    EventDirection direction;
    // Held apart from the direction because the two can differ: GAME_START and STANDUP_REQUEST go
    // from client to server, yet are not accepted from a client.
    bool fromClient;
};

constexpr auto C2S = EventDirection::ClientToServer;
constexpr auto S2C = EventDirection::ServerToClient;

// The whole protocol: a code added, renumbered or turned around fails here.
constexpr CodeRow kCodes[] = {
    {"GAME_INIT", 1, C2S, true},
    {"TABLE_INFO", 2, S2C, false},
    {"SEAT_POSITION", 3, S2C, false},
    {"FLASH_MESSAGE", 4, S2C, false},
    {"SET_PLAYER_DATA", 5, S2C, false},
    {"GAME_START", 6, C2S, false},
    {"GAME_START_RESPONSE", 106, S2C, false},
    {"SET_PLAYER_TURN", 7, S2C, false},
    {"ON_DICE_ROLL", 8, C2S, true},
    {"ON_DICE_ROLL_RESPONSE", 108, S2C, false},
    {"ON_PAWN_CLICK", 9, C2S, true},
    {"ON_PAWN_CLICK_RESPONSE", 109, S2C, false},
    {"GAME_LEAVE_REQUEST", 10, C2S, true},
    {"GAME_LEAVE_RESPONSE", 110, S2C, false},
    {"STANDUP_REQUEST", 11, C2S, false},
    {"STANDUP_RESPONSE", 111, S2C, false},
    {"TURN_SKIP", 12, S2C, false},
    {"SET_WINNER", 13, S2C, false},
    {"PAWN_SELECTION_TIMER", 14, S2C, false},
    {"SET_PRIVATE_GAME_INFO", 15, S2C, false},
    {"ON_APPLICATION_FOCUS", 16, C2S, true},
    {"ON_APPLICATION_FOCUS_RESPONSE", 116, S2C, false},
    {"PURCHASES_EVEN_ODD", 17, C2S, true},
    {"PURCHASES_EVEN_ODD_RESPONSE", 117, S2C, false},
    {"SET_EVEN_ODD", 18, C2S, true},
    {"UPDATE_EVEN_ODD_COUNT", 118, S2C, false},
    {"SET_READY_BUTTON_IS_ENABLE", 19, S2C, false},
    {"SET_PLAYER_READY_STATUS", 20, C2S, true},
    {"PLAYER_READY_STATUS_RESPONSE", 120, S2C, false},
    {"GAME_HAND_ID", 22, S2C, false},
    {"SYNC_GAME_DATA", 23, S2C, false},
    {"SET_AUTO_DICE_ROLL", 25, C2S, true},
    {"SET_GAME_TIME", 26, S2C, false},
    {"SET_SCORE", 127, S2C, false},
    {"SET_TOTAL_GAME_MOVE", 28, S2C, false},
    {"SET_NUMBER_LIST", 29, S2C, false},
    {"SET_PLAYER_TURN_TURBO", 30, S2C, false},
    {"SET_PLAYER_POINTS", 31, S2C, false},
    {"SET_TURBO_SKIPED_NUMBER", 131, S2C, false},
    {"SET_GAME_OVER", 32, S2C, false},
    {"SET_TOURNY_HIGH_SCORE_DATA", 33, S2C, false},
    {"TOURNY_GAME_END", 34, S2C, false},
    {"SET_PLAYER_SEED", 35, C2S, true},
};

// A complete dice request map. The number is taken as text so that malformed ones, such as "07" or
// "1e3", can be passed in as they would arrive.
TextMap dice(const QString &number)
{
    return {{QStringLiteral("UserId"), QStringLiteral("u-1042")}, {QStringLiteral("DiceNumber"), number}};
}

// A ready-status map whose flag is free text, so spellings other than "True" and "False" can be
// tried.
TextMap ready(const QString &value)
{
    return {{QStringLiteral("UserId"), QStringLiteral("u-1042")}, {QStringLiteral("IsReady"), value}};
}

TextMap evenOdd(const QString &choice)
{
    return {{QStringLiteral("UserId"), QStringLiteral("u-1042")}, {QStringLiteral("NumberType"), choice}};
}

// Works on a copy and returns it, so calls can be nested. An existing key has its value replaced.
TextMap with(TextMap map, const QString &key, const QString &value)
{
    map.insert(key, value);
    return map;
}

// Returns a copy lacking the key, for trying out required fields; removing a key that is not there
// changes nothing.
TextMap without(TextMap map, const QString &key)
{
    map.remove(key);
    return map;
}

} // namespace

// These macros specialise a Qt template and so must stand at global scope, outside the anonymous
// namespace. They let the types be used as test columns. The types must differ from one another:
// two aliases of the same function type would specialise the template twice and not compile.
Q_DECLARE_METATYPE(PayloadTrip)
Q_DECLARE_METATYPE(StrictRead)
Q_DECLARE_METATYPE(StrictData)
Q_DECLARE_METATYPE(RequestWrite)
Q_DECLARE_METATYPE(std::optional<ludo::LEventCode>)
Q_DECLARE_METATYPE(std::optional<qint32>)

class TestEventRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void codes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint32>("number");
        QTest::addColumn<EventDirection>("direction");
        QTest::addColumn<bool>("fromClient");
        // The code's name also labels the row, so a failure names the code concerned.
        for (const CodeRow &row : kCodes)
            QTest::newRow(row.name) << QString::fromLatin1(row.name) << row.number << row.direction
                                    << row.fromClient;
    }
    // Takes one code through the name, number, method text and direction lookups, so that a change
    // in any one of them shows against the table.
    void codes()
    {
        QFETCH(QString, name);
        QFETCH(qint32, number);
        QFETCH(EventDirection, direction);
        QFETCH(bool, fromClient);

        bool known = false;
        // The flag tells an unknown name apart from a valid value; keyToValue() itself returns -1
        // for a name it does not find.
        const int value = QMetaEnum::fromType<LEventCode>().keyToValue(name.toLatin1().constData(), &known);
        QVERIFY2(known, qPrintable(name));
        QCOMPARE(value, number);
        const auto code = static_cast<LEventCode>(number);
        QCOMPARE(eventName(code), name);
        QCOMPARE(eventMethod(code), QString::number(number));
        // The method text is the decimal number, so 108 becomes "108" and must parse back to the
        // same code.
        QCOMPARE(parseEventMethod(eventMethod(code)), std::optional<LEventCode>(code));
        QCOMPARE(directionOf(code), direction);
        QCOMPARE(acceptedFromClient(code), fromClient);
        // Acceptance from the server follows directly from the direction, while acceptance from a
        // client has a column of its own.
        QCOMPARE(acceptedFromServer(code), direction == EventDirection::ServerToClient);
    }

    // Works from the enum towards the table: codes() visits only listed codes and would not notice
    // a new enum member. Both sides are compared as ordered lists of texts like GAME_INIT=1, so a
    // new code must be put in the same place in the enum and in the table.
    void everyCodeIsListed()
    {
        const QMetaEnum meta = QMetaEnum::fromType<LEventCode>();
        QStringList members;
        for (int i = 0; i < meta.keyCount(); ++i)
            members << QStringLiteral("%1=%2").arg(QLatin1StringView(meta.key(i))).arg(meta.value(i));
        QStringList listed;
        for (const CodeRow &row : kCodes)
            listed << QStringLiteral("%1=%2").arg(QLatin1StringView(row.name)).arg(row.number);
        QCOMPARE(members, listed);
    }

    void methodTexts_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<std::optional<LEventCode>>("code");
        // An empty optional is the expected result wherever the parser must refuse the text.
        const std::optional<LEventCode> refused;
        QTest::newRow("7") << "7" << std::optional(LEventCode::SET_PLAYER_TURN);
        QTest::newRow("108") << "108" << std::optional(LEventCode::ON_DICE_ROLL_RESPONSE);
        QTest::newRow("131") << "131" << std::optional(LEventCode::SET_TURBO_SKIPED_NUMBER);
        // Numbers the protocol leaves out.
        QTest::newRow("21 unused") << "21" << refused;
        QTest::newRow("24 unused") << "24" << refused;
        QTest::newRow("27 unused") << "27" << refused;
        QTest::newRow("101, no answer to GAME_INIT") << "101" << refused;
        QTest::newRow("0") << "0" << refused;
        QTest::newRow("negative") << "-7" << refused;
        // Texts our writer never gives for a known code.
        QTest::newRow("leading zero") << "07" << refused;
        QTest::newRow("leading space") << " 7" << refused;
        QTest::newRow("trailing space") << "7 " << refused;
        QTest::newRow("plus sign") << "+7" << refused;
        QTest::newRow("exponent") << "1e2" << refused;
        QTest::newRow("fraction") << "7.0" << refused;
        QTest::newRow("member name") << "SET_PLAYER_TURN" << refused;
        QTest::newRow("empty") << "" << refused;
        // This is 2^32 + 7. Cutting it to 32 bits would leave 7, a valid code, so the range has to
        // be checked before narrowing.
        QTest::newRow("wraps to 7 past 32 bits") << "4294967303" << refused;
    }
    void methodTexts()
    {
        QFETCH(QString, method);
        QFETCH(std::optional<LEventCode>, code);
        QCOMPARE(parseEventMethod(method), code);
    }

    // Every payload the server raises, as a whole envelope: read into its record(s) and written back,
    // nothing lost and nothing added.
    void eventsSurviveTheirRecords_data()
    {
        // Names the stored message; the other columns give the code it must carry and the round
        // trip for its payload. The choice between record() and listOf() must match whether Data
        // is an object or an array, as the wrong one would empty the payload.
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<LEventCode>("code");
        QTest::addColumn<PayloadTrip>("payload");
        QTest::newRow("TABLE_INFO") << "event-table-info" << LEventCode::TABLE_INFO
                                    << record<TableInfoModel>();
        QTest::newRow("SEAT_POSITION")
            << "event-seat-position" << LEventCode::SEAT_POSITION << listOf<PlayerPositionModel>();
        QTest::newRow("FLASH_MESSAGE")
            << "event-flash-message" << LEventCode::FLASH_MESSAGE << record<MsgModel>();
        QTest::newRow("SET_PLAYER_DATA")
            << "event-player-data" << LEventCode::SET_PLAYER_DATA << listOf<LPlayerData>();
        QTest::newRow("SET_PLAYER_TURN")
            << "event-player-turn" << LEventCode::SET_PLAYER_TURN << record<LTurnModel>();
        QTest::newRow("ON_DICE_ROLL_RESPONSE")
            << "event-dice-roll" << LEventCode::ON_DICE_ROLL_RESPONSE << record<DiceRollData>();
        QTest::newRow("ON_PAWN_CLICK_RESPONSE")
            << "event-pawn-click" << LEventCode::ON_PAWN_CLICK_RESPONSE << record<PawnClickData>();
        QTest::newRow("STANDUP_RESPONSE")
            << "event-standup" << LEventCode::STANDUP_RESPONSE << record<PlayerInfoModel>();
        QTest::newRow("TURN_SKIP") << "event-turn-skip" << LEventCode::TURN_SKIP
                                   << record<TurnSkipDataModel>();
        QTest::newRow("SET_WINNER") << "event-winner" << LEventCode::SET_WINNER
                                    << listOf<LWinningDataModel>();
        QTest::newRow("PAWN_SELECTION_TIMER")
            << "event-pawn-selection-timer" << LEventCode::PAWN_SELECTION_TIMER
            << record<PawnSelectenTimeDataModel>();
        QTest::newRow("SET_PRIVATE_GAME_INFO")
            << "event-private-game-info" << LEventCode::SET_PRIVATE_GAME_INFO
            << record<PrivateGameDataModel>();
        QTest::newRow("PURCHASES_EVEN_ODD_RESPONSE")
            << "event-even-odd" << LEventCode::PURCHASES_EVEN_ODD_RESPONSE << record<EvenOddDataModel>();
        QTest::newRow("SET_READY_BUTTON_IS_ENABLE")
            << "event-ready-button" << LEventCode::SET_READY_BUTTON_IS_ENABLE << listOf<ReadyDataModel>();
        QTest::newRow("PLAYER_READY_STATUS_RESPONSE")
            << "event-ready-status" << LEventCode::PLAYER_READY_STATUS_RESPONSE << record<ReadyDataModel>();
        QTest::newRow("GAME_HAND_ID")
            << "event-hand-id" << LEventCode::GAME_HAND_ID << record<HandIdDataModel>();
        QTest::newRow("SYNC_GAME_DATA")
            << "event-sync-game-data" << LEventCode::SYNC_GAME_DATA << listOf<SyncGameDataModel>();
        QTest::newRow("SET_GAME_TIME")
            << "event-game-time" << LEventCode::SET_GAME_TIME << record<GameTimerModel>();
        QTest::newRow("SET_TOTAL_GAME_MOVE")
            << "event-total-game-move" << LEventCode::SET_TOTAL_GAME_MOVE << record<MoveLeftDataModel>();
        QTest::newRow("SET_NUMBER_LIST")
            << "event-number-list" << LEventCode::SET_NUMBER_LIST << record<DiceNumbersDataModel>();
        QTest::newRow("SET_PLAYER_TURN_TURBO")
            << "event-player-turn-turbo" << LEventCode::SET_PLAYER_TURN_TURBO << record<TurboTurnDataModel>();
        QTest::newRow("SET_PLAYER_POINTS")
            << "event-player-points" << LEventCode::SET_PLAYER_POINTS << listOf<PlayerPointsDataModel>();
        // The elements here are bare numbers rather than objects, so the list is read without any
        // record type.
        QTest::newRow("SET_TURBO_SKIPED_NUMBER")
            << "event-turbo-skiped-number" << LEventCode::SET_TURBO_SKIPED_NUMBER << listOf<qint32>();
        QTest::newRow("SET_TOURNY_HIGH_SCORE_DATA")
            << "event-tourny-high-score" << LEventCode::SET_TOURNY_HIGH_SCORE_DATA
            << record<TournyTopPlayerInfo>();
        QTest::newRow("TOURNY_GAME_END")
            << "event-tourny-game-end" << LEventCode::TOURNY_GAME_END << record<TournyGameEndData>();
    }
    // Reads the message into the envelope, replaces its Data by the rewritten payload and writes
    // the envelope again. The final comparison therefore covers the envelope's own fields as well
    // as the payload.
    void eventsSurviveTheirRecords()
    {
        QFETCH(QString, fixture);
        QFETCH(LEventCode, code);
        QFETCH(PayloadTrip, payload);

        const QJsonObject message = test::wireFixture(fixture);
        // An empty message ends the row here with the fixture's name, before the checks below fail
        // in a less telling way.
        QVERIFY2(!message.isEmpty(), qPrintable(fixture));
        BaseDataModel envelope = json::fromObject<BaseDataModel>(message);
        QCOMPARE(envelope.Type, RequestType::EVENT);
        QCOMPARE(parseEventMethod(envelope.Method), std::optional<LEventCode>(code));
        QVERIFY(acceptedFromServer(code));
        // The round trips turn Data of another kind into an empty object or array, so a bare text
        // or number is caught here.
        QVERIFY(envelope.Data.isObject() || envelope.Data.isArray());

        envelope.Data = payload(envelope.Data);
        const QJsonObject written = json::toObject(envelope);
        // Key paths come first because QCOMPARE stops the test at its first failure: a lost or
        // added key is then reported as such, and the next line is left to find differing values.
        QCOMPARE(test::keyPaths(written), test::keyPaths(message));
        QCOMPARE(written, message);
    }

    // Broadcasts have an envelope of their own and are told apart by an RPC name instead of a
    // numeric event code.
    void broadcastsSurviveTheirRecords_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("method");
        QTest::addColumn<PayloadTrip>("payload");
        QTest::newRow("chat") << "event-chat-message" << RPC::CHAT_MESSAGE << record<ChatModel>();
        QTest::newRow("emoji") << "event-send-emoji" << RPC::SEND_EMOJI << record<EmojiDataModel>();
    }
    void broadcastsSurviveTheirRecords()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, method);
        QFETCH(PayloadTrip, payload);

        const QJsonObject message = test::wireFixture(fixture);
        QVERIFY2(!message.isEmpty(), qPrintable(fixture));
        // Same scheme as for events, but the method is compared as plain text, with no code to
        // parse and no direction to check.
        BroadcastDataModel broadcast = json::fromObject<BroadcastDataModel>(message);
        QCOMPARE(broadcast.Method, method);
        QVERIFY(broadcast.Data.isObject());

        broadcast.Data = payload(broadcast.Data);
        const QJsonObject written = json::toObject(broadcast);
        QCOMPARE(test::keyPaths(written), test::keyPaths(message));
        QCOMPARE(written, message);
    }

    void emojiTravelsByName()
    {
        EmojiDataModel emoji{QStringLiteral("u-2210"), QStringLiteral("u-1042"), 3, Emoji::Tea};
        const QJsonObject object = json::toObject(emoji);
        // The member's name goes on the wire, not its number 9.
        QCOMPARE(object.value(u"emojiType").toString(), QStringLiteral("Tea"));
        QCOMPARE(json::fromObject<EmojiDataModel>(object), emoji);
        const QMetaEnum meta = QMetaEnum::fromType<Emoji>();
        QStringList members;
        for (int i = 0; i < meta.keyCount(); ++i)
            members << QStringLiteral("%1=%2").arg(QLatin1StringView(meta.key(i))).arg(meta.value(i));
        // Pins names, numbers and order together. As the names are wire text, correcting a
        // spelling such as Claping would change what is sent, and renumbering would change what
        // the values mean to code that uses the numbers.
        QCOMPARE(
            members.join(u' '),
            QStringLiteral("Like=0 Kiss=1 Angry=2 Claping=3 Cry=4 Music=5 Smile=6 Oops=7 Smoking=8 Tea=9"));
    }

    // What the client writes: exactly these keys and texts, and the referee reads the same record
    // back from the envelope's Data.
    void requestsWriteTheirKeys_data()
    {
        QTest::addColumn<RequestWrite>("request");
        QTest::addColumn<TextMap>("map");
        const QString user = QStringLiteral("u-1042");
        // These four codes carry nothing but the user's id, so they share one record and one row.
        QTest::newRow("GAME_INIT, GAME_START, GAME_LEAVE_REQUEST, ON_APPLICATION_FOCUS")
            << written(UserRequest{user}) << TextMap{{"UserId", user}};
        QTest::newRow("ON_DICE_ROLL")
            << written(DiceRollRequest{user, 6}) << TextMap{{"UserId", user}, {"DiceNumber", "6"}};
        // The index and the dice number differ on purpose: with equal values, two swapped fields
        // would go unnoticed.
        QTest::newRow("ON_PAWN_CLICK") << written(PawnClickRequest{user, 3, 5})
                                       << TextMap{{"UserId", user}, {"Index", "3"}, {"DiceNumber", "5"}};
        QTest::newRow("PURCHASES_EVEN_ODD")
            << written(EvenOddPurchaseRequest{user, 25}) << TextMap{{"UserId", user}, {"EOCost", "25"}};
        QTest::newRow("SET_EVEN_ODD") << written(EvenOddChoiceRequest{user, NumberChoice::EVEN})
                                      << TextMap{{"UserId", user}, {"NumberType", "EVEN"}};
        // Making no choice is sent as the text ALL; the key is not left out.
        QTest::newRow("SET_EVEN_ODD, none chosen") << written(EvenOddChoiceRequest{user, NumberChoice::ALL})
                                                   << TextMap{{"UserId", user}, {"NumberType", "ALL"}};
        // Flags travel as the texts "True" and "False" with a capital letter, the only spellings
        // the strict reader takes in the rows further down.
        QTest::newRow("SET_PLAYER_READY_STATUS")
            << written(ReadyStatusRequest{user, true}) << TextMap{{"UserId", user}, {"IsReady", "True"}};
        QTest::newRow("SET_AUTO_DICE_ROLL") << written(AutoDiceRollRequest{user, false})
                                            << TextMap{{"UserId", user}, {"IsDiceAuto", "False"}};
        // The seed stays a text all the way, so its leading zeros must survive.
        QTest::newRow("SET_PLAYER_SEED") << written(PlayerSeedRequest{user, QStringLiteral("00ff")})
                                         << TextMap{{"UserId", user}, {"Seed", "00ff"}};
    }
    void requestsWriteTheirKeys()
    {
        QFETCH(RequestWrite, request);
        QFETCH(TextMap, map);
        const WrittenRequest result = request();
        // The expected map is spelled out because reading back is not enough: a writer and a
        // reader that misspell a key in the same way would still agree with each other.
        QCOMPARE(result.map, map);
        QVERIFY(result.readsBack);
    }

    // The referee's reading of a client's map. Accepted maps are our writer's texts, so the record
    // read must write the very same map again.
    void strictRequestMaps_data()
    {
        // Chooses the record type for the row, since the same map can be good for one request and
        // bad for another.
        QTest::addColumn<StrictRead>("read");
        QTest::addColumn<TextMap>("fields");
        QTest::addColumn<bool>("accepted");
        const QString user = QStringLiteral("u-1042");

        QTest::newRow("user") << strictly<UserRequest>() << TextMap{{"UserId", user}} << true;
        // Texts are taken as they are; whose id it is, the connection decides.
        QTest::newRow("user, empty id") << strictly<UserRequest>() << TextMap{{"UserId", ""}} << true;
        QTest::newRow("dice") << strictly<DiceRollRequest>() << dice("6") << true;
        // Ranges are the rules' business: a signed field takes a negative number.
        QTest::newRow("dice, negative") << strictly<DiceRollRequest>() << dice("-3") << true;
        QTest::newRow("dice, exponent") << strictly<DiceRollRequest>() << dice("1e3") << false;
        QTest::newRow("dice, leading space") << strictly<DiceRollRequest>() << dice(" 7") << false;
        QTest::newRow("dice, leading zero") << strictly<DiceRollRequest>() << dice("07") << false;
        // One more than 2147483647, the largest value a signed 32-bit field can hold.
        QTest::newRow("dice, past 32 bits") << strictly<DiceRollRequest>() << dice("2147483648") << false;
        QTest::newRow("dice, empty") << strictly<DiceRollRequest>() << dice("") << false;
        QTest::newRow("dice, missing number")
            << strictly<DiceRollRequest>() << without(dice("6"), "DiceNumber") << false;
        QTest::newRow("dice, missing user")
            << strictly<DiceRollRequest>() << without(dice("6"), "UserId") << false;
        // Keys the record does not have are ignored: a newer client may send more.
        QTest::newRow("dice, extra key")
            << strictly<DiceRollRequest>() << with(dice("6"), "RoomId", "room-17") << true;
        // Keys are matched with their case. The lower-case key counts as an unknown extra one and
        // is ignored, so the row is refused because DiceNumber is missing.
        QTest::newRow("dice, key in other case")
            << strictly<DiceRollRequest>() << with(without(dice("6"), "DiceNumber"), "diceNumber", "6")
            << false;
        QTest::newRow("pawn click") << strictly<PawnClickRequest>()
                                    << TextMap{{"UserId", user}, {"Index", "0"}, {"DiceNumber", "6"}} << true;
        // Every field of the record is required: a missing number is refused and not read as 0.
        QTest::newRow("pawn click, number missing")
            << strictly<PawnClickRequest>() << TextMap{{"UserId", user}, {"Index", "0"}} << false;
        QTest::newRow("purchase") << strictly<EvenOddPurchaseRequest>()
                                  << TextMap{{"UserId", user}, {"EOCost", "25"}} << true;
        QTest::newRow("purchase, fraction")
            << strictly<EvenOddPurchaseRequest>() << TextMap{{"UserId", user}, {"EOCost", "2.5"}} << false;
        QTest::newRow("ready True") << strictly<ReadyStatusRequest>() << ready("True") << true;
        QTest::newRow("ready False") << strictly<ReadyStatusRequest>() << ready("False") << true;
        QTest::newRow("ready, lower case") << strictly<ReadyStatusRequest>() << ready("true") << false;
        QTest::newRow("ready, upper case") << strictly<ReadyStatusRequest>() << ready("TRUE") << false;
        QTest::newRow("ready, number") << strictly<ReadyStatusRequest>() << ready("1") << false;
        QTest::newRow("ready, empty") << strictly<ReadyStatusRequest>() << ready("") << false;
        QTest::newRow("auto roll") << strictly<AutoDiceRollRequest>()
                                   << TextMap{{"UserId", user}, {"IsDiceAuto", "True"}} << true;
        // The flag's text is valid, but it sits under IsReady, and this record looks for
        // IsDiceAuto.
        QTest::newRow("auto roll, ready's key") << strictly<AutoDiceRollRequest>() << ready("True") << false;
        QTest::newRow("even-odd ODD") << strictly<EvenOddChoiceRequest>() << evenOdd("ODD") << true;
        QTest::newRow("even-odd ALL") << strictly<EvenOddChoiceRequest>() << evenOdd("ALL") << true;
        QTest::newRow("even-odd, lower case") << strictly<EvenOddChoiceRequest>() << evenOdd("even") << false;
        QTest::newRow("even-odd, number") << strictly<EvenOddChoiceRequest>() << evenOdd("1") << false;
        // Qt's enum lookup can take scoped names, and its flag lookup takes names joined by a bar
        // as in the next row. The wire allows the bare member name alone, so the reader must be
        // stricter than those lookups.
        QTest::newRow("even-odd, qualified")
            << strictly<EvenOddChoiceRequest>() << evenOdd("NumberChoice::EVEN") << false;
        QTest::newRow("even-odd, two members")
            << strictly<EvenOddChoiceRequest>() << evenOdd("EVEN|ODD") << false;
        QTest::newRow("even-odd, unknown name")
            << strictly<EvenOddChoiceRequest>() << evenOdd("NONE") << false;
    }
    void strictRequestMaps()
    {
        QFETCH(StrictRead, read);
        QFETCH(TextMap, fields);
        QFETCH(bool, accepted);
        const std::optional<TextMap> back = read(fields);
        // Acceptance is compared before anything is read from the result, so the loop below cannot
        // touch an empty optional.
        QCOMPARE(back.has_value(), accepted);
        if (!accepted)
            return;
        // The record's own keys come back as they were; the others are not written again.
        for (auto it = back->cbegin(); it != back->cend(); ++it)
            QCOMPARE(fields.value(it.key()), it.value());
        // RoomId is the one key in these rows that no record holds: three fields sent with it come
        // back as 3 - 1 = 2. The loop alone would miss a key that was dropped, and this count
        // finds it. A row with some other extra key would need this line extended.
        QCOMPARE(back->size(), fields.size() - (fields.contains(QStringLiteral("RoomId")) ? 1 : 0));
    }

    // The envelope's Data as it arrives: an object of texts, nothing else.
    void strictRequestData_data()
    {
        QTest::addColumn<StrictData>("read");
        QTest::addColumn<QJsonValue>("data");
        QTest::addColumn<bool>("accepted");
        // A request that is accepted as it stands, so the refusals below come from the one thing
        // each row changes.
        const QJsonObject good{{"UserId", "u-1042"}, {"DiceNumber", "6"}};
        QTest::newRow("texts") << strictData<DiceRollRequest>() << QJsonValue(good) << true;
        // The value 6 is right but its JSON type is not: the reader must not convert a number to
        // text for the sender.
        QTest::newRow("number where a text belongs")
            << strictData<DiceRollRequest>()
            << QJsonValue(QJsonObject{{"UserId", "u-1042"}, {"DiceNumber", 6}}) << false;
        QTest::newRow("JSON boolean where a text belongs")
            << strictData<ReadyStatusRequest>()
            << QJsonValue(QJsonObject{{"UserId", "u-1042"}, {"IsReady", true}}) << false;
        QTest::newRow("null value") << strictData<DiceRollRequest>()
                                    << QJsonValue(
                                           QJsonObject{{"UserId", QJsonValue::Null}, {"DiceNumber", "6"}})
                                    << false;
        // The array holds a valid request, which shows that the reader does not unwrap a list of
        // one.
        QTest::newRow("array") << strictData<DiceRollRequest>() << QJsonValue(QJsonArray{good}) << false;
        // The text would parse to a valid object, but Data that is itself a string is refused
        // without a second round of parsing.
        QTest::newRow("object as JSON text")
            << strictData<DiceRollRequest>() << QJsonValue(json::textOf(good)) << false;
        // A default QJsonValue is null. The user record is used as it asks for the least, and even
        // that is not filled from nothing.
        QTest::newRow("no data") << strictData<UserRequest>() << QJsonValue() << false;
    }
    void strictRequestData()
    {
        QFETCH(StrictData, read);
        QFETCH(QJsonValue, data);
        QFETCH(bool, accepted);
        QCOMPARE(read(data), accepted);
    }

    // The accepted texts are exactly those that QString::number() writes for a 32-bit integer, so
    // an accepted text and its value determine each other.
    void wireIntegers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<qint32>>("value");
        const std::optional<qint32> refused;
        QTest::newRow("0") << "0" << std::optional<qint32>(0);
        QTest::newRow("6") << "6" << std::optional<qint32>(6);
        QTest::newRow("-1") << "-1" << std::optional<qint32>(-1);
        QTest::newRow("largest") << "2147483647" << std::optional<qint32>(2147483647);
        // Written as a subtraction because 2147483648 does not fit an int, so the plain literal
        // with a minus sign would have a wider type.
        QTest::newRow("smallest") << "-2147483648" << std::optional<qint32>(-2147483647 - 1);
        QTest::newRow("one past the largest") << "2147483648" << refused;
        QTest::newRow("one past the smallest") << "-2147483649" << refused;
        // This is 2^32 + 6, which would turn into a plausible dice number if the upper bits were
        // dropped.
        QTest::newRow("wraps to 6 past 32 bits") << "4294967302" << refused;
        // Length alone cannot decide: "-2147483648" also has eleven characters and is valid. Cut
        // to 32 bits, this number would give 1410065408, which looks like an ordinary value.
        QTest::newRow("eleven digits") << "10000000000" << refused;
        QTest::newRow("empty") << "" << refused;
        QTest::newRow("sign alone") << "-" << refused;
        QTest::newRow("plus sign") << "+7" << refused;
        QTest::newRow("leading space") << " 7" << refused;
        QTest::newRow("trailing space") << "7 " << refused;
        // A regular expression ending in $ also matches before a final line break, so a check
        // built that way would let this text through.
        QTest::newRow("trailing line break") << "7\n" << refused;
        // One text per value: QString::number never writes these.
        QTest::newRow("leading zero") << "07" << refused;
        QTest::newRow("zeros") << "00" << refused;
        // Reads as 0, but 0 is written as "0", so the text would not come back the same.
        QTest::newRow("negative zero") << "-0" << refused;
        QTest::newRow("exponent") << "1e3" << refused;
        QTest::newRow("fraction") << "6.0" << refused;
        QTest::newRow("hexadecimal") << "0x7" << refused;
        // Unicode counts this and the full-width six below as decimal digits, and QChar::isDigit()
        // says yes to both. The wire allows only the ASCII digits 0 to 9.
        QTest::newRow("Arabic-Indic six") << QString(QChar(0x0666)) << refused;
        QTest::newRow("full-width six") << QString(QChar(0xFF16)) << refused;
    }
    void wireIntegers()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<qint32>, value);
        // Comparing optionals covers both outcomes at once: a refused text must give no value at
        // all, not 0, which is itself a valid result.
        QCOMPARE(parseWireInt32(text), value);
    }
};

QTEST_GUILESS_MAIN(TestEventRecords)
#include "tst_event_records.moc"
