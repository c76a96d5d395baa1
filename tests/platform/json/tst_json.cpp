/*
 * Exercises a JSON codec that turns Qt gadget records into text, a QJsonObject or a string map,
 * and reads them back through their declared properties. Envelope mode writes enumerations by name
 * and absent text as null, while Platform mode writes numbers and "". Reading is strict about
 * syntax, where malformed input yields an empty optional, but lenient about values, where one of
 * the wrong type leaves its own field at the default. Record{} and filledRecord() are the two
 * reference values that most comparisons start from. Each test builds its own records, so the
 * tests can run in any order.
 */
#include "platform/json/Json.h"

#include <QJsonDocument>
#include <QObject>
#include <QtTest>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

// Records of the test only. The enumeration lives in a namespace of its own, as the game's
// vocabulary does, so the codec has to find its meta-enum outside the record.
namespace ludo::jsontest {
// Gives the namespace a meta-object, without which Q_ENUM_NS would have nowhere to register Shade.
Q_NAMESPACE

enum class Shade : qint32 { red = 0, green = 1, blue = 3 };
// The values skip 2, so the tests have a number inside the range that belongs to no member.
Q_ENUM_NS(Shade)

struct Inner
{
    // The JSON keys are the property names, written in the order the properties are declared here.
    // Renaming or reordering them changes the output.
    Q_GADGET
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(int Score MEMBER Score)
public:
    // Starts out null, not empty, so a default Inner writes null in Envelope mode and "" in
    // Platform mode.
    QString Name;
    // A default other than zero shows whether a missing key kept the value or blanked it.
    int Score = 7;
    // QString's == treats null and "" as equal, so this comparison cannot see that difference.
    // Tests that care about it check isNull() as well.
    bool operator==(const Inner &) const = default;
};

// Has a member for each kind of value the codec is tested on: texts, integers of two widths,
// double, float, bool, enumerations from two scopes, a nested record and lists. A new member needs
// a Q_PROPERTY to be seen by the codec, and the expected texts below must then change too.
struct Record
{
    Q_GADGET
    Q_PROPERTY(QString Text MEMBER Text)
    Q_PROPERTY(QString Label MEMBER Label)
    Q_PROPERTY(int Count MEMBER Count)
    Q_PROPERTY(qint64 Big MEMBER Big)
    Q_PROPERTY(double Amount MEMBER Amount)
    Q_PROPERTY(float Ratio MEMBER Ratio)
    Q_PROPERTY(bool Flag MEMBER Flag)
    Q_PROPERTY(ludo::jsontest::Shade shade MEMBER shade)
    Q_PROPERTY(Level level MEMBER level)
    Q_PROPERTY(ludo::jsontest::Inner inner MEMBER inner)
    Q_PROPERTY(QList<ludo::jsontest::Inner> Items MEMBER Items)
    Q_PROPERTY(QList<int> Numbers MEMBER Numbers)
    Q_PROPERTY(QStringList Tags MEMBER Tags)
    Q_PROPERTY(QList<double> Values MEMBER Values)
public:
    enum class Level : qint32 { Low = 0, High = 5 };
    // Registers Level in the record's own meta-object, unlike Shade, which sits in that of the
    // namespace. The codec must resolve both.
    Q_ENUM(Level)

    QString Text;
    // Preset to real text so that a missing key, a null and an empty text give three different
    // results.
    QString Label = QStringLiteral("preset");
    int Count = 4;
    qint64 Big = 0;
    double Amount = 0;
    float Ratio = 0.5f;
    // True by default, so a wrong-typed value that was converted to false would show.
    bool Flag = true;
    // Not the zero member, so an enumeration wrongly reset to 0 would turn red and be noticed.
    Shade shade = Shade::green;
    Level level = Level::Low;
    Inner inner;
    QList<Inner> Items;
    QList<int> Numbers;
    QStringList Tags;
    QList<double> Values;
    bool operator==(const Record &) const = default;
};

// Properties of a base record come first; each is reached through the base's own meta-object.
struct Derived : Inner
{
    // Without its own Q_GADGET, Derived::staticMetaObject would be the one inherited from Inner,
    // and Extra would be unknown to the codec.
    Q_GADGET
    Q_PROPERTY(bool Extra MEMBER Extra)
public:
    bool Extra = false;
    bool operator==(const Derived &) const = default;
};

} // namespace ludo::jsontest

using namespace ludo;
using ludo::jsontest::Derived;
using ludo::jsontest::Inner;
using ludo::jsontest::Record;
using ludo::jsontest::Shade;
using Level = ludo::jsontest::Record::Level;

namespace {

// The exact Envelope text of Record{}. Text is null because it was never set, while Label shows
// its preset.
const QByteArray defaultEnvelope =
    R"({"Text":null,"Label":"preset","Count":4,"Big":0,"Amount":0,"Ratio":0.5,"Flag":true,)"
    R"("shade":"green","level":"Low","inner":{"Name":null,"Score":7},"Items":[],"Numbers":[],)"
    R"("Tags":[],"Values":[]})";

// Gives each field a value other than its default, so a field lost while writing or reading makes
// the comparison fail.
Record filledRecord()
{
    Record r;
    r.Text = QStringLiteral("say \"hi\"\\ \n\t\x01 é ✓ 😀");
    // Empty but not null, so it is written as "" in both modes.
    r.Label = QString(QLatin1StringView(""));
    r.Count = -12;
    r.Big = 9007199254740993LL; // 2^53 + 1: not exact as a double
    r.Amount = 250.0;
    // Widened to double this is about 0.10000000149, so the writer has to shorten it at float
    // precision to get 0.1.
    r.Ratio = 0.1f;
    r.Flag = false;
    r.shade = Shade::blue;
    r.level = Level::High;
    r.inner = Inner{QStringLiteral("in"), 3};
    r.Items = {Inner{QStringLiteral("a"), 1}, Inner{QString(), 2}};
    r.Numbers = {1, -2, 3};
    // Null and empty stand side by side: Envelope mode writes null and "" for them, Platform mode
    // writes "" twice.
    r.Tags = {QStringLiteral("x"), QString(), QStringLiteral("")};
    r.Values = {0.1, 1e20, -2.5, 1.0 / 3.0};
    return r;
}

} // namespace

// Qt Test runs the private slots in the order declared here and finds the rows of a slot by the
// same name with _data added, so the two must be renamed together.
class tst_Json : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesInPropertyOrderInBothModes_data();
    void writesInPropertyOrderInBothModes();
    void textsAbsentVersusEmpty_data();
    void textsAbsentVersusEmpty();
    void emptyTextOverANullField();
    void textForms_data();
    void textForms();
    void readsEnumerationsByNameOrNumber_data();
    void readsEnumerationsByNameOrNumber();
    void wrongTypedValuesKeepDefaults_data();
    void wrongTypedValuesKeepDefaults();
    void missingAndUnknownKeys();
    void malformedInputRefused_data();
    void malformedInputRefused();
    void roundTripsNestedLists();
    void topLevelLists();
    void stringsEscapedAsQJsonDocumentDoes_data();
    void stringsEscapedAsQJsonDocumentDoes();
    void doublesShortestAndRoundTrip_data();
    void doublesShortestAndRoundTrip();
    void inheritedProperties();
    void toStringMapForms();
    void worksOnSeveralThreads();
};

void tst_Json::writesInPropertyOrderInBothModes_data()
{
    QTest::addColumn<bool>("filled");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("defaults, envelope") << false << int(json::Mode::Envelope) << defaultEnvelope;
    // The null texts become "", and the enumerations become their numbers: green is 1 and Low is
    // 0.
    QTest::newRow("defaults, platform")
        << false << int(json::Mode::Platform)
        << QByteArray(R"({"Text":"","Label":"preset","Count":4,"Big":0,"Amount":0,"Ratio":0.5,"Flag":true,)"
                      R"("shade":1,"level":0,"inner":{"Name":"","Score":7},"Items":[],"Numbers":[],)"
                      R"("Tags":[],"Values":[]})");
    QTest::newRow("filled, envelope")
        << true << int(json::Mode::Envelope)
        << QByteArray("{\"Text\":\"say \\\"hi\\\"\\\\ \\n\\t\\u0001 é ✓ 😀\",\"Label\":\"\",\"Count\":-12,"
                      R"("Big":9007199254740993,"Amount":250,"Ratio":0.1,"Flag":false,"shade":"blue",)"
                      R"("level":"High","inner":{"Name":"in","Score":3},)"
                      R"("Items":[{"Name":"a","Score":1},{"Name":null,"Score":2}],"Numbers":[1,-2,3],)"
                      R"("Tags":["x",null,""],"Values":[0.1,1e+20,-2.5,0.3333333333333333]})");
    // The mode has to reach nested values too: the null Name in the second item and the null tag
    // both come out as "".
    QTest::newRow("filled, platform")
        << true << int(json::Mode::Platform)
        << QByteArray("{\"Text\":\"say \\\"hi\\\"\\\\ \\n\\t\\u0001 é ✓ 😀\",\"Label\":\"\",\"Count\":-12,"
                      R"("Big":9007199254740993,"Amount":250,"Ratio":0.1,"Flag":false,"shade":3,)"
                      R"("level":5,"inner":{"Name":"in","Score":3},)"
                      R"("Items":[{"Name":"a","Score":1},{"Name":"","Score":2}],"Numbers":[1,-2,3],)"
                      R"("Tags":["x","",""],"Values":[0.1,1e+20,-2.5,0.3333333333333333]})");
}

void tst_Json::writesInPropertyOrderInBothModes()
{
    QFETCH(bool, filled);
    QFETCH(int, mode);
    QFETCH(QByteArray, expected);

    const Record record = filled ? filledRecord() : Record{};
    const QByteArray text = json::write(record, json::Mode(mode));
    QCOMPARE(text, expected);

    // The object form carries the same content as the text form.
    QCOMPARE(QJsonDocument::fromJson(text).object(), json::toObject(record, json::Mode(mode)));
}

// The value column cannot tell null from "", as QString compares them equal, so the isNull column
// carries the expected difference.
void tst_Json::textsAbsentVersusEmpty_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("isNull");
    QTest::addColumn<QString>("value");

    QTest::newRow("null is absent") << QByteArray(R"({"Label":null})") << true << QString();
    QTest::newRow("empty is empty") << QByteArray(R"({"Label":""})") << false << QString();
    QTest::newRow("text") << QByteArray(R"({"Label":"a"})") << false << QStringLiteral("a");
    QTest::newRow("missing keeps default") << QByteArray("{}") << false << QStringLiteral("preset");
}

void tst_Json::textsAbsentVersusEmpty()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, isNull);
    QFETCH(QString, value);

    const auto record = json::read<Record>(input);
    // QVERIFY returns from the test on failure, so the dereferences below are reached only with a
    // record present.
    QVERIFY(record);
    QCOMPARE(record->Label.isNull(), isNull);
    QCOMPARE(record->Label, value);

    // Written back: the envelope form keeps the difference, the platform form writes "" for both.
    const QByteArray envelope = json::write(*record, json::Mode::Envelope);
    const QByteArray platform = json::write(*record, json::Mode::Platform);
    const QByteArray written = isNull ? QByteArray("null") : '"' + value.toUtf8() + '"';
    QVERIFY2(envelope.contains(QByteArray("\"Label\":" + written)), envelope.constData());
    QVERIFY2(platform.contains(QByteArray("\"Label\":\"" + value.toUtf8() + '"')), platform.constData());
    // Only the Envelope form brings a null back as null. The Platform text holds "" for it, so
    // reading that gives an empty text.
    QCOMPARE(json::read<Record>(envelope)->Label.isNull(), isNull);
    QVERIFY(!json::read<Record>(platform)->Label.isNull());

    // The same through an object built in code, where Qt keeps "" as a null string.
    if (!isNull && value.isEmpty() && input != "{}") {
        const auto empty = json::fromObject<Record>(QJsonObject{{QStringLiteral("Label"), QStringLiteral("")}});
        QVERIFY(!empty.Label.isNull());
        QVERIFY(json::write(empty).contains("\"Label\":\"\""));
    }
}

void tst_Json::textForms_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("text");
    // A string comes back without quotes or escapes, even when it looks like JSON itself. Other
    // values come back as compact JSON.
    QTest::newRow("string as it is") << QJsonValue(QStringLiteral("{\"a\":1}")) << QStringLiteral("{\"a\":1}");
    QTest::newRow("object compact") << QJsonValue(QJsonObject{{"a", 1}, {"b", "x"}}) << QStringLiteral("{\"a\":1,\"b\":\"x\"}");
    QTest::newRow("array") << QJsonValue(QJsonArray{1, true, QJsonValue::Null}) << QStringLiteral("[1,true,null]");
    QTest::newRow("number") << QJsonValue(2.5) << QStringLiteral("2.5");
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << QStringLiteral("null");
    // An undefined value, which is what a QJsonObject returns for a missing key, gives the same
    // text as an explicit null.
    QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << QStringLiteral("null");
}

// Quoting escapes exactly as QJsonDocument does, so hand-written messages read back the same.
void tst_Json::textForms()
{
    QFETCH(QJsonValue, value);
    QFETCH(QString, text);
    QCOMPARE(json::textOf(value), text);
    for (const QString &s : QStringList{QStringLiteral("plain"), QStringLiteral("q\"b\\\n\t\x01"), QStringLiteral("\u00e9\u20ac"),
                             QString(QChar(0xD83D)) + QChar(0xDE00), QString(QChar(0xD83D)), QString()}) {
        // The string is wrapped in an array because a QJsonDocument holds only an array or an
        // object at the top. Dropping the first and last byte removes the brackets: ["plain"] has
        // 9 bytes and leaves the 7 of "plain" with its quotes.
        const QByteArray viaDocument = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
        QCOMPARE(json::quoted(s), viaDocument.mid(1, viaDocument.size() - 2));
    }
}

// A field that starts out null (most texts do) must still tell "" from null, in both directions.
void tst_Json::emptyTextOverANullField()
{
    // Text starts null and QString compares null equal to "", so a property write that skips equal
    // values would leave the field null here.
    Record record = json::fromObject<Record>(QJsonObject{{QStringLiteral("Text"), QStringLiteral("")}});
    QVERIFY(!record.Text.isNull());
    QVERIFY(json::write(record).contains("\"Text\":\"\""));
    QCOMPARE(json::toObject(record).value(QLatin1String("Text")), QJsonValue(QStringLiteral("")));
    QVERIFY(!json::read<Record>(R"({"Text":""})")->Text.isNull());

    // readGadget() updates an existing record in place. This is the opposite change, from "" to
    // null, which is just as invisible to ==.
    json::readGadget(&record, Record::staticMetaObject, QJsonObject{{QStringLiteral("Text"), QJsonValue::Null}});
    QVERIFY(record.Text.isNull());
    QVERIFY(json::write(record).contains("\"Text\":null"));
}

void tst_Json::readsEnumerationsByNameOrNumber_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<Shade>("shade");
    QTest::addColumn<Level>("level");

    QTest::newRow("names") << QByteArray(R"({"shade":"blue","level":"High"})") << Shade::blue << Level::High;
    QTest::newRow("numbers") << QByteArray(R"({"shade":3,"level":5})") << Shade::blue << Level::High;
    // Zero must count as a real value: red replaces the default green.
    QTest::newRow("number zero") << QByteArray(R"({"shade":0})") << Shade::red << Level::Low;
    QTest::newRow("numeric texts") << QByteArray(R"({"shade":"3","level":"5"})") << Shade::blue << Level::High;
    QTest::newRow("integral double") << QByteArray(R"({"shade":3.0})") << Shade::blue << Level::Low;
    QTest::newRow("name in other case") << QByteArray(R"({"shade":"BLUE","level":"high"})") << Shade::blue << Level::High;
    QTest::newRow("unknown names keep defaults") << QByteArray(R"({"shade":"purple","level":"Max"})") << Shade::green << Level::Low;
    // The 2 falls in the gap between green = 1 and blue = 3, and -1 lies below Low. Being within
    // the integer range is not enough; the number must belong to a member.
    QTest::newRow("numbers of no member keep defaults") << QByteArray(R"({"shade":2,"level":-1})") << Shade::green << Level::Low;
    // Cut down to an integer, 0.5 would become 0 and select red.
    QTest::newRow("fraction keeps default") << QByteArray(R"({"shade":0.5})") << Shade::green << Level::Low;
    // This is 2^32 + 3, so keeping only the low 32 bits would give 3 and select blue.
    QTest::newRow("huge number keeps default") << QByteArray(R"({"shade":4294967299})") << Shade::green << Level::Low;
    QTest::newRow("empty text keeps default") << QByteArray(R"({"shade":""})") << Shade::green << Level::Low;
    QTest::newRow("bool keeps default") << QByteArray(R"({"shade":true,"level":null})") << Shade::green << Level::Low;
}

void tst_Json::readsEnumerationsByNameOrNumber()
{
    QFETCH(QByteArray, input);
    QFETCH(Shade, shade);
    QFETCH(Level, level);

    const auto record = json::read<Record>(input);
    // A bad enumeration value does not fail the read as a whole, so a record is expected for each
    // row.
    QVERIFY(record);
    QCOMPARE(record->shade, shade);
    QCOMPARE(record->level, level);
}

void tst_Json::wrongTypedValuesKeepDefaults_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("unchanged");

    // Every row gives values of the wrong JSON type or outside the member's range.
    QTest::newRow("int from text") << QByteArray(R"({"Count":"5"})") << true;
    QTest::newRow("int from fraction") << QByteArray(R"({"Count":1.5})") << true;
    // Above the int limit of 2147483647, so a narrowing cast would store a wrong number.
    QTest::newRow("int out of range") << QByteArray(R"({"Count":3000000000})") << true;
    QTest::newRow("int from null") << QByteArray(R"({"Count":null,"Big":null,"Amount":null})") << true;
    QTest::newRow("double from text") << QByteArray(R"({"Amount":"3"})") << true;
    QTest::newRow("bool from number") << QByteArray(R"({"Flag":0})") << true;
    QTest::newRow("bool from other text") << QByteArray(R"({"Flag":"no"})") << true;
    QTest::newRow("text from number") << QByteArray(R"({"Label":5,"Text":false})") << true;
    QTest::newRow("record from number") << QByteArray(R"({"inner":5})") << true;
    QTest::newRow("record from array") << QByteArray(R"({"inner":[1]})") << true;
    // An object is not taken as a list of one, and a text with commas is not split.
    QTest::newRow("list from object") << QByteArray(R"({"Items":{"Name":"a"},"Numbers":"1,2"})") << true;
    // The one row that changes the record: the text "FALSE" is accepted for a bool, while "no"
    // above is not.
    QTest::newRow("bool from text FALSE") << QByteArray(R"({"Flag":"FALSE"})") << false;
}

void tst_Json::wrongTypedValuesKeepDefaults()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, unchanged);

    const auto record = json::read<Record>(input);
    QVERIFY(record);
    if (unchanged) {
        // Comparing the whole record also catches a rejected value that disturbs some other field.
        QCOMPARE(*record, Record{});
    } else {
        Record expected;
        expected.Flag = false;
        QCOMPARE(*record, expected);
    }
}

void tst_Json::missingAndUnknownKeys()
{
    const auto record = json::read<Record>(
        R"({"Nope":1,"Count":9,"inner":{"Zzz":[1,2],"Name":"n"},"Items":[{"Score":1,"x":{}}],"count":77})");
    QVERIFY(record);
    // Unknown keys are skipped at the top, in the nested record and inside a list item, whatever
    // type their values have. The item starts from a fresh Inner, so its Name stays null while
    // Score becomes 1.
    Record expected;
    expected.Count = 9; // keys are case-sensitive: "count" is someone else's
    expected.inner.Name = QStringLiteral("n");
    expected.Items = {Inner{QString(), 1}};
    QCOMPARE(*record, expected);

    // Keys missing from a nested object keep that record's values, not a blank one.
    const auto nested = json::read<Record>(R"({"inner":{}})");
    QVERIFY(nested);
    QCOMPARE(nested->inner.Score, 7);
}

void tst_Json::malformedInputRefused_data()
{
    QTest::addColumn<QByteArray>("input");

    // No input at all is an error, unlike "{}", which gives a record of defaults.
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("white space") << QByteArray("  \n ");
    QTest::newRow("unterminated object") << QByteArray(R"({"Count":4)");
    QTest::newRow("lone closing brace") << QByteArray("}");
    QTest::newRow("missing value") << QByteArray(R"({"Count":})");
    QTest::newRow("trailing comma") << QByteArray(R"({"Count":1,})");
    QTest::newRow("single quotes") << QByteArray("{'Count':1}");
    QTest::newRow("unquoted key") << QByteArray("{Count:1}");
    QTest::newRow("trailing garbage") << QByteArray(R"({"Count":1}x)");
    QTest::newRow("unterminated string") << QByteArray(R"({"Label":"abc)");
    QTest::newRow("truncated unicode escape") << QByteArray("{\"Label\":\"\\u12\"}");
    // The bytes 0xff and 0xfe do not occur in valid UTF-8.
    QTest::newRow("invalid UTF-8") << QByteArray("{\"Label\":\"\xff\xfe\"}");
    // The length is given because the constructor would otherwise stop at the NUL: ten bytes
    // before it, the NUL and the brace make 12.
    QTest::newRow("embedded NUL") << QByteArray("{\"Count\":1\0}", 12);
    // This row and the next three are well-formed JSON, but a record needs an object at the top.
    QTest::newRow("array") << QByteArray("[1,2]");
    QTest::newRow("null literal") << QByteArray("null");
    QTest::newRow("string") << QByteArray(R"("text")");
    QTest::newRow("number") << QByteArray("42");
    // Nesting this deep must be refused by a limit or an error, not by running out of stack.
    QTest::newRow("deep nesting") << QByteArray(100000, '[');
    // Uses a key that Record does have, so the depth lies on a path the reader would really
    // follow.
    QTest::newRow("deep nested objects") << QByteArray("{\"inner\":").repeated(20000);
}

void tst_Json::malformedInputRefused()
{
    QFETCH(QByteArray, input);
    QVERIFY(!json::read<Record>(input));
    QVERIFY(!json::parseObject(input));
    // Only a well-formed array is a list.
    if (!input.startsWith('['))
        QVERIFY(!json::readList<Inner>(input));
}

void tst_Json::roundTripsNestedLists()
{
    const Record record = filledRecord();
    const auto back = json::read<Record>(json::write(record));
    QVERIFY(back);
    // The doubles are compared exactly here, but null and "" count as equal, hence the isNull()
    // checks below.
    QCOMPARE(*back, record);
    // Read through a double, this number would come back as 9007199254740992.
    QCOMPARE(back->Big, 9007199254740993LL);
    QVERIFY(back->Items[1].Name.isNull());
    QVERIFY(back->Tags[1].isNull());
    QVERIFY(!back->Tags[2].isNull());

    // A read list replaces the default rather than appending to it, and skips elements of the wrong type.
    const auto mixed = json::read<Record>(R"({"Numbers":[5,"6",7.5,8],"Items":[{"Name":"a"},3,null]})");
    QVERIFY(mixed);
    // The text "6" and the fraction 7.5 are dropped without leaving a gap or a zero, so two
    // numbers remain.
    QCOMPARE(mixed->Numbers, (QList<int>{5, 8}));
    // The null element is skipped and not turned into a blank record. The item that is kept has no
    // Score and so shows the default 7.
    QCOMPARE(mixed->Items, (QList<Inner>{Inner{QStringLiteral("a"), 7}}));

    // The object form reads back the same.
    QCOMPARE(json::fromObject<Record>(json::toObject(record)), record);
}

void tst_Json::topLevelLists()
{
    const QList<Inner> items{Inner{QStringLiteral("a"), 1}, Inner{QStringLiteral("b\"c"), 2}};
    const QByteArray text = json::writeList(items);
    QCOMPARE(text, QByteArray("[{\"Name\":\"a\",\"Score\":1},{\"Name\":\"b\\\"c\",\"Score\":2}]"));
    QCOMPARE(json::readList<Inner>(text), std::optional<QList<Inner>>(items));

    QCOMPARE(json::writeList(QList<int>{3, 1, 2}), QByteArray("[3,1,2]"));
    QCOMPARE(json::readList<int>("[3,1,2]"), std::optional<QList<int>>(QList<int>{3, 1, 2}));
    QCOMPARE(json::writeList(QList<Shade>{Shade::blue, Shade::red}), QByteArray(R"(["blue","red"])"));
    QCOMPARE(json::writeList(QList<Shade>{Shade::blue}, json::Mode::Platform), QByteArray("[3]"));
    // Names and numbers may be mixed in one list: "blue" and 0 are taken, while "nope" and 2,
    // which match no member, are left out.
    QCOMPARE(json::readList<Shade>(R"(["blue",0,"nope",2])"),
             std::optional<QList<Shade>>(QList<Shade>{Shade::blue, Shade::red}));
    // Inner lists are read by the same rules, and an empty one is kept as an element.
    QCOMPARE(json::readList<QList<int>>("[[1],[2,3],[]]"),
             std::optional<QList<QList<int>>>(QList<QList<int>>{{1}, {2, 3}, {}}));
    // An empty array is a successful read of no items, whereas the object below is no list and
    // gives an empty optional.
    QCOMPARE(json::readList<Inner>("[]"), std::optional<QList<Inner>>(QList<Inner>{}));
    QVERIFY(!json::readList<Inner>(R"({"Name":"a"})"));
}

void tst_Json::stringsEscapedAsQJsonDocumentDoes_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("plain") << QStringLiteral("LudoPlugin");
    QTest::newRow("quote and backslash") << QStringLiteral("a\"b\\c");
    QTest::newRow("slash") << QStringLiteral("http://x/y");
    // Collects the 32 characters from 0x00 to 0x1f. The first is a NUL, so the writer must go by
    // the string's length and not stop at a zero.
    QString controls;
    for (char16_t c = 0; c < 0x20; ++c)
        controls.append(QChar(c));
    controls.append(QChar(0x7f));
    QTest::newRow("control characters") << controls;
    QTest::newRow("two-byte UTF-8") << QStringLiteral("₹ é ß");
    QTest::newRow("three-byte UTF-8") << QStringLiteral("रुपया ✓ \u2028");
    QTest::newRow("surrogate pair") << QStringLiteral("🎲🎲");
    QTest::newRow("lone surrogates") << (QString(QChar(0xd83c)) + u'a' + QChar(0xdfb2));
}

void tst_Json::stringsEscapedAsQJsonDocumentDoes()
{
    QFETCH(QString, text);
    Inner inner{text, 0};
    // QJsonObject sorts its keys. Name comes before Score in that order as well as in the property
    // order, so the two texts can be compared whole.
    const QByteArray expected =
        QJsonDocument(QJsonObject{{QStringLiteral("Name"), text}, {QStringLiteral("Score"), 0}})
            .toJson(QJsonDocument::Compact);
    QCOMPARE(json::write(inner), expected);
    QCOMPARE(json::read<Inner>(expected)->Name, text);
}

void tst_Json::doublesShortestAndRoundTrip_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("integral") << 250.0 << QByteArray("250");
    QTest::newRow("negative integral") << -3.0 << QByteArray("-3");
    QTest::newRow("zero") << 0.0 << QByteArray("0");
    QTest::newRow("tenth") << 0.1 << QByteArray("0.1");
    QTest::newRow("amount") << 1234.56 << QByteArray("1234.56");
    QTest::newRow("third") << 1.0 / 3.0 << QByteArray("0.3333333333333333");
    QTest::newRow("large integral") << 1e15 << QByteArray("1000000000000000");
    // Lies above 2^53, up to which a double holds every integer, and is written with an exponent,
    // while 1e15 is written out in full.
    QTest::newRow("beyond exact integers") << 1e20 << QByteArray("1e+20");
    // The smallest positive double; one digit is enough to identify it.
    QTest::newRow("tiny") << 5e-324 << QByteArray("5e-324");
    // Needs 17 significant digits, the most a double can require.
    QTest::newRow("max") << std::numeric_limits<double>::max() << QByteArray("1.7976931348623157e+308");
    // JSON has no notation for NaN or infinity, so both are written as null.
    QTest::newRow("nan") << std::nan("") << QByteArray("null");
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << QByteArray("null");
}

void tst_Json::doublesShortestAndRoundTrip()
{
    QFETCH(double, value);
    QFETCH(QByteArray, text);

    Record record;
    record.Amount = value;
    const QByteArray written = json::write(record);
    // The comma is part of the match so that extra digits are noticed: "0.1" alone would also be
    // found in "0.10000000000000001". One follows because Ratio comes after Amount.
    QVERIFY2(written.contains(QByteArray("\"Amount\":" + text + ',')), written.constData());
    const auto back = json::read<Record>(written);
    QVERIFY(back);
    if (std::isfinite(value))
        QCOMPARE(back->Amount, value); // exact, not fuzzy
    else
        QCOMPARE(back->Amount, 0.0); // null keeps the default
}

// Inner supplies properties 0 and 1, and Extra is number 2. A codec that began at Derived's own
// property offset would lose Name and Score.
void tst_Json::inheritedProperties()
{
    Derived derived;
    derived.Name = QStringLiteral("n");
    derived.Score = 2;
    derived.Extra = true;
    const QByteArray text = json::write(derived);
    QCOMPARE(text, QByteArray(R"({"Name":"n","Score":2,"Extra":true})"));
    QCOMPARE(json::read<Derived>(text), std::optional<Derived>(derived));
}

void tst_Json::toStringMapForms()
{
    Record record = filledRecord();
    record.Text = QString();
    record.Values = {0.5};
    const QMap<QString, QString> map = json::toStringMap(record);

    // QMap::value() also returns a null string for a missing key, so this count is what proves
    // that the null Text still has its entry.
    QCOMPARE(map.size(), Record::staticMetaObject.propertyCount());
    QVERIFY(map.value(QStringLiteral("Text")).isNull());
    QCOMPARE(map.value(QStringLiteral("Label")), QString());
    // The comparison above holds for a null string too; this line makes sure the empty label
    // stayed non-null.
    QVERIFY(!map.value(QStringLiteral("Label")).isNull());
    QCOMPARE(map.value(QStringLiteral("Count")), QStringLiteral("-12"));
    QCOMPARE(map.value(QStringLiteral("Big")), QStringLiteral("9007199254740993"));
    QCOMPARE(map.value(QStringLiteral("Amount")), QStringLiteral("250"));
    QCOMPARE(map.value(QStringLiteral("Ratio")), QStringLiteral("0.1"));
    // Capitalised here, unlike the lower-case false of the JSON text.
    QCOMPARE(map.value(QStringLiteral("Flag")), QStringLiteral("False"));
    QCOMPARE(map.value(QStringLiteral("shade")), QStringLiteral("blue"));
    QCOMPARE(map.value(QStringLiteral("level")), QStringLiteral("High"));
    // Nested records and lists become compact JSON text in the Envelope form, as the null Name in
    // Items below shows.
    QCOMPARE(map.value(QStringLiteral("inner")), QStringLiteral(R"({"Name":"in","Score":3})"));
    QCOMPARE(map.value(QStringLiteral("Items")),
             QStringLiteral(R"([{"Name":"a","Score":1},{"Name":null,"Score":2}])"));
    QCOMPARE(map.value(QStringLiteral("Numbers")), QStringLiteral("[1,-2,3]"));
    QCOMPARE(map.value(QStringLiteral("Values")), QStringLiteral("[0.5]"));

    record.Flag = true;
    record.Amount = 0.1;
    const auto again = json::toStringMap(record);
    QCOMPARE(again.value(QStringLiteral("Flag")), QStringLiteral("True"));
    QCOMPARE(again.value(QStringLiteral("Amount")), QStringLiteral("0.1"));
}

void tst_Json::worksOnSeveralThreads()
{
    // Each thread builds its own property tables; none may see another's half-built one.
    const Record record = filledRecord();
    // Made before the threads start, so each of them is compared with the result of a
    // single-threaded write.
    const QByteArray expected = json::write(record);
    // Four threads may count at once, so the counter is atomic. The Qt Test check is left to the
    // main thread, after the joins.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The lambda captures the locals by reference, so the threads must be joined before this
        // function returns.
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                const QByteArray text = json::write(record);
                const auto back = json::read<Record>(text);
                // The test for an empty optional comes before the dereference and guards it.
                if (text != expected || !back || !(*back == record))
                    ++failures;
            }
        });
    }
    // Destroying a std::thread that is still joinable ends the program, so each one is joined
    // before the vector goes out of scope.
    for (auto &thread : threads)
        thread.join();
    QCOMPARE(failures.load(), 0);
}

// Supplies a main() with a QCoreApplication, so no display is needed. The include below brings in
// the meta-object code for the gadgets and the test class, which are declared in this source file
// and not in a header.
QTEST_GUILESS_MAIN(tst_Json)
#include "tst_json.moc"
