/*
 * Checks the text helpers of Extensions by comparing their results with expected strings, colours
 * and numbers: shortened amounts, markup tags, colour codes, trimmed names, number words and
 * enumeration look-ups. Most checks are table-driven: Qt Test calls the slot ending in _data first
 * to fill a table, then runs the matching slot once per row, where QFETCH reads the current row. A
 * column's name and type must therefore agree in both slots. The slots share no members, so a
 * table can grow without affecting the others. The remaining slots compare fixed values directly.
 */
#include "services/text/Extensions.h"

#include <QtTest>

#include <limits>

using namespace ludo;

// An enumeration of another module, to show the look-ups work for any registered enumeration.
namespace ludo::exttest {
// Q_ENUM_NS can register an enumeration only in a namespace that has the meta-object declared by
// Q_NAMESPACE.
Q_NAMESPACE
enum class Kind : qint32 { ONLINE = 0, COMPUTER = 1, LOCAL = 2, PRIVATE = 3, Sparse = 10 };
// Sparse jumps from 3 to 10, so number and position differ for it (10 against 4), and 4 to 9
// belong to no member. The look-up tests at the end rely on both.
Q_ENUM_NS(Kind)
} // namespace ludo::exttest

using ludo::exttest::Kind;

// Qt Test finds the tests through the meta-object, so a test has to be declared as a private slot
// to run. The pairing with a table goes by name alone: renaming a slot without its _data partner
// separates the two.
class TestExtensions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void numberFormatOfIntegers_data();
    void numberFormatOfIntegers();
    void numberFormatOfDoubles_data();
    void numberFormatOfDoubles();
    void numberFormatOfFloats_data();
    void numberFormatOfFloats();
    void numberFormatOfText_data();
    void numberFormatOfText();
    void numberFormatOfExtremes();
    void colored_data();
    void colored();
    void tags();
    void tintColor_data();
    void tintColor();
    void toColor_data();
    void toColor();
    void shortner_data();
    void shortner();
    void removeAndReplace();
    void isNullOrEmpty_data();
    void isNullOrEmpty();
    void toWord_data();
    void toWord();
    void toEnumByName_data();
    void toEnumByName();
    void toEnumByNumberAndIndexOf();
};

void TestExtensions::numberFormatOfIntegers_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<bool>("convert");
    QTest::addColumn<bool>("thousand");
    QTest::addColumn<QString>("expected");

    // Without the thousand flag, shortening starts at 10000; with it, at 1000. The rows for 999,
    // 1000, 9999 and 10000 hold both borders in place.
    QTest::newRow("1500 stays plain") << qint64(1500) << true << false << "1500";
    QTest::newRow("1500 with thousands") << qint64(1500) << true << true << "1.5K";
    QTest::newRow("1000 with thousands") << qint64(1000) << true << true << "1K";
    QTest::newRow("999 with thousands") << qint64(999) << true << true << "999";
    QTest::newRow("9999 plain") << qint64(9999) << true << false << "9999";
    // 9999 / 1000 is 9.999, which rounds to 10.00 at two decimals, and the trailing zeros are then
    // dropped.
    QTest::newRow("9999 rounds up to 10K") << qint64(9999) << true << true << "10K";
    QTest::newRow("10000") << qint64(10000) << true << false << "10K";
    QTest::newRow("12345") << qint64(12345) << true << false << "12.35K";
    // The unit is chosen before rounding: 999999 is below a million, so it stays with K, and
    // 999.999 rounds to 1000 without moving up to 1M.
    QTest::newRow("999999 is 1000K") << qint64(999999) << true << false << "1000K";
    QTest::newRow("1000000") << qint64(1000000) << true << false << "1M";
    QTest::newRow("2500000") << qint64(2500000) << true << false << "2.5M";
    QTest::newRow("25000000") << qint64(25000000) << true << false << "25M";
    QTest::newRow("999999999 is 1000M") << qint64(999999999) << true << false << "1000M";
    QTest::newRow("1000000000") << qint64(1000000000) << true << false << "1B";
    QTest::newRow("1234567890") << qint64(1234567890) << true << false << "1.23B";
    // 1.235 has no exact binary form; the decimal rounding must still go up.
    QTest::newRow("1235000000 half up") << qint64(1235000000) << true << false << "1.24B";
    // 1005000 / 1000000 is 1.005, whose nearest double lies slightly below the tie, so rounding
    // the binary value would give 1 instead of 1.01.
    QTest::newRow("1005000 half up") << qint64(1005000) << true << false << "1.01M";
    QTest::newRow("0") << qint64(0) << true << true << "0";
    // A negative amount is not shortened even with both flags set, although 5000 would become 5K.
    QTest::newRow("negative stays plain") << qint64(-5000) << true << true << "-5000";
    // The convert flag wins: when it is false, the thousand flag has no effect.
    QTest::newRow("not converted") << qint64(2500000) << false << true << "2500000";
}

void TestExtensions::numberFormatOfIntegers()
{
    QFETCH(qint64, value);
    QFETCH(bool, convert);
    QFETCH(bool, thousand);
    QFETCH(QString, expected);

    QCOMPARE(Extensions::ToNumberFormat(value, convert, thousand), expected);
    // The same row is repeated with an int argument, so both integer widths must agree. The range
    // check keeps a larger row, if one is added, from being narrowed to a wrong value.
    if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
        QCOMPARE(Extensions::ToNumberFormat(int(value), convert, thousand), expected);
}

void TestExtensions::numberFormatOfDoubles_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("convert");
    QTest::addColumn<bool>("thousand");
    QTest::addColumn<QString>("expected");

    QTest::newRow("two decimals") << 1234.5678 << false << false << "1234.57";
    QTest::newRow("trailing zeros dropped") << 10.10 << false << false << "10.1";
    QTest::newRow("whole") << 10.0 << false << false << "10";
    // The double nearest to 2.675 is slightly less than 2.675, so plain binary rounding would give
    // 2.67. The expected result follows the decimal digits as written.
    QTest::newRow("2.675 half up") << 2.675 << false << false << "2.68";
    // 0.125 is exact in binary, so this is a true tie: rounding half to even would give 0.12.
    QTest::newRow("0.125 half up") << 0.125 << false << false << "0.13";
    QTest::newRow("0.005 half up") << 0.005 << false << false << "0.01";
    QTest::newRow("-0.005 away from zero") << -0.005 << false << false << "-0.01";
    QTest::newRow("0.004 is 0") << 0.004 << false << false << "0";
    // The sign has to go once the rounded digits are all zero.
    QTest::newRow("-0.004 is 0, not -0") << -0.004 << false << false << "0";
    QTest::newRow("tiny") << 1e-30 << false << false << "0";
    // The sum is held as 0.30000000000000004, and two decimals hide the excess.
    QTest::newRow("0.1 + 0.2") << (0.1 + 0.2) << false << false << "0.3";
    QTest::newRow("rupees") << 49.99 << true << false << "49.99";
    QTest::newRow("2.5M") << 2500000.0 << true << false << "2.5M";
    // 1500.75 / 1000 is 1.50075, cut to 1.5, while 1505 in the next row gives the tie 1.505 and
    // goes up to 1.51.
    QTest::newRow("1500.75 with thousands") << 1500.75 << true << true << "1.5K";
    QTest::newRow("1505 with thousands") << 1505.0 << true << true << "1.51K";
    // B is the largest unit, so the number in front of it simply grows: 12345.678901234 becomes
    // 12345.68.
    QTest::newRow("large") << 12345678901234.0 << true << false << "12345.68B";
}

void TestExtensions::numberFormatOfDoubles()
{
    QFETCH(double, value);
    QFETCH(bool, convert);
    QFETCH(bool, thousand);
    QFETCH(QString, expected);
    QCOMPARE(Extensions::ToNumberFormat(value, convert, thousand), expected);
}

void TestExtensions::numberFormatOfFloats_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<bool>("convert");
    QTest::addColumn<QString>("expected");

    // Seven significant digits: the float's binary noise never shows.
    QTest::newRow("0.1") << 0.1f << false << "0.1";
    // As a float this is about 2.67499995; taken to seven digits it is 2.675 again, and only then
    // does the tie round up.
    QTest::newRow("2.675") << 2.675f << false << "2.68";
    QTest::newRow("1234.567") << 1234.567f << false << "1234.57";
    QTest::newRow("2.5M") << 2500000.0f << true << "2.5M";
    // A float cannot hold 16777217 and stores 16777216, but both give 16.78 after division by a
    // million.
    QTest::newRow("16777217 as float") << 16777217.0f << true << "16.78M";
}

void TestExtensions::numberFormatOfFloats()
{
    QFETCH(float, value);
    QFETCH(bool, convert);
    QFETCH(QString, expected);
    QCOMPARE(Extensions::ToNumberFormat(value, convert, false), expected);
}

void TestExtensions::numberFormatOfText_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("convert");
    QTest::addColumn<bool>("thousand");
    QTest::addColumn<QString>("expected");

    QTest::newRow("integer") << "2500000" << true << false << "2.5M";
    QTest::newRow("decimal") << "12.345" << false << false << "12.35";
    QTest::newRow("blanks around") << "  12.344 " << false << false << "12.34";
    // Commas are dropped before parsing and are not put back in the result.
    QTest::newRow("group commas") << "1,234.5" << false << false << "1234.5";
    QTest::newRow("plus sign") << "+1500" << true << true << "1.5K";
    QTest::newRow("negative") << "-2.5" << false << false << "-2.5";
    // A double keeps about 17 significant digits, so sending this text through one would damage
    // the last whole digits. The digits must survive exactly, with .125 rounding to .13.
    QTest::newRow("more digits than a double holds")
        << "1234567890123456789.125" << false << false << "1234567890123456789.13";
    QTest::newRow("leading point") << ".5" << false << false << "0.5";
    // Text that does not parse comes back as it was, even with convert set.
    QTest::newRow("not a number unchanged") << "abc" << true << false << "abc";
    QTest::newRow("two points unchanged") << "1.2.3" << false << false << "1.2.3";
    // Exponent notation counts as text here; read as a number, 1e5 would become 100K.
    QTest::newRow("exponent unchanged") << "1e5" << true << false << "1e5";
    QTest::newRow("empty unchanged") << "" << true << false << "";
}

void TestExtensions::numberFormatOfText()
{
    QFETCH(QString, value);
    QFETCH(bool, convert);
    QFETCH(bool, thousand);
    QFETCH(QString, expected);
    QCOMPARE(Extensions::ToNumberFormat(value, convert, thousand), expected);
}

void TestExtensions::numberFormatOfExtremes()
{
    QCOMPARE(Extensions::ToNumberFormat(std::numeric_limits<qint64>::max(), true, false),
             QStringLiteral("9223372036.85B"));
    // This value fits only in an unsigned 64-bit type; passing through qint64 would turn it into
    // -1.
    QCOMPARE(Extensions::ToNumberFormat(std::numeric_limits<quint64>::max(), false, false),
             QStringLiteral("18446744073709551615"));
    // The smallest qint64 has no positive counterpart, so code that negates it before formatting
    // would overflow.
    QCOMPARE(Extensions::ToNumberFormat(std::numeric_limits<qint64>::min(), true, false),
             QStringLiteral("-9223372036854775808"));
    // NaN and infinity give no text. QCOMPARE treats null and empty strings as equal, so these two
    // lines do not tell which one is returned.
    QCOMPARE(Extensions::ToNumberFormat(std::numeric_limits<double>::quiet_NaN(), true, false), QString());
    QCOMPARE(Extensions::ToNumberFormat(std::numeric_limits<double>::infinity(), true, false), QString());
}

void TestExtensions::colored_data()
{
    QTest::addColumn<Colors>("color");
    QTest::addColumn<QString>("expected");

    QTest::newRow("aqua") << Colors::aqua << "<color=aqua>Hi</color>";
    QTest::newRow("red") << Colors::red << "<color=red>Hi</color>";
    QTest::newRow("darkblue") << Colors::darkblue << "<color=darkblue>Hi</color>";
    QTest::newRow("yellow") << Colors::yellow << "<color=yellow>Hi</color>";
    // From here on the tag carries a hex code instead of the colour's name. Some codes have six
    // digits and others eight, and the exact form is part of the expected output.
    QTest::newRow("boldYellow") << Colors::boldYellow << "<color=#DEAD2D>Hi</color>";
    QTest::newRow("boldGreen") << Colors::boldGreen << "<color=#0D7A1F00>Hi</color>";
    QTest::newRow("boldRed") << Colors::boldRed << "<color=#76131300>Hi</color>";
    QTest::newRow("boldBlue") << Colors::boldBlue << "<color=#00438500>Hi</color>";
    QTest::newRow("hintgreen") << Colors::hintgreen << "<color=#1E7B00>Hi</color>";
}

void TestExtensions::colored()
{
    QFETCH(Colors, color);
    QFETCH(QString, expected);
    QCOMPARE(Extensions::Colored(QStringLiteral("Hi"), color), expected);
}

void TestExtensions::tags()
{
    // This overload takes the colour as text and puts it into the tag unchanged.
    QCOMPARE(Extensions::Colored(QStringLiteral("x"), QStringLiteral("#123456")), QStringLiteral("<color=#123456>x</color>"));
    QCOMPARE(Extensions::Sized(QStringLiteral("x"), 40), QStringLiteral("<size=40>x</size>"));
    QCOMPARE(Extensions::Bold(QStringLiteral("x")), QStringLiteral("<b>x</b>"));
    QCOMPARE(Extensions::Italics(QStringLiteral("x")), QStringLiteral("<i>x</i>"));
    // Tags nest by calling one helper on the result of another; the inner tag closes first.
    QCOMPARE(Extensions::Bold(Extensions::Colored(QStringLiteral("x"), Colors::green)),
             QStringLiteral("<b><color=green>x</color></b>"));
}

void TestExtensions::tintColor_data()
{
    QTest::addColumn<Colors>("color");
    QTest::addColumn<QString>("expected");
    // A tint is # followed by FF and the six colour digits, so red, FF0000, becomes #FFFF0000.
    QTest::newRow("red") << Colors::red << "#FFFF0000";
    QTest::newRow("grey") << Colors::grey << "#FF808080";
    QTest::newRow("boldYellow") << Colors::boldYellow << "#FFDEAD2D";
    // The tag code 0D7A1F00 ends in 00; the tint drops that pair and puts FF in front.
    QTest::newRow("boldGreen is opaque") << Colors::boldGreen << "#FF0D7A1F";
    QTest::newRow("boldBlue is opaque") << Colors::boldBlue << "#FF004385";
    QTest::newRow("hintgreen") << Colors::hintgreen << "#FF1E7B00";
}

void TestExtensions::tintColor()
{
    QFETCH(Colors, color);
    QFETCH(QString, expected);
    // The loop below needs hintgreen to stay the last colour: one added after it would not be
    // visited. Nine characters are the # and eight digits.
    QCOMPARE(Extensions::TintColor(color), expected);
    // Every colour has a tint.
    for (int v = 0; v <= int(Colors::hintgreen); ++v)
        QCOMPARE(Extensions::TintColor(Colors(v)).size(), 9);
}

void TestExtensions::toColor_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Colors>("expected");
    QTest::newRow("loss") << "-50" << Colors::red;
    // A dash at any position makes the text red; it is not parsed as a sign, so a dash used as a
    // separator counts too.
    QTest::newRow("dash inside") << "Rs. 10 - 5" << Colors::red;
    QTest::newRow("gain") << "+50" << Colors::green;
    QTest::newRow("plain") << "50" << Colors::green;
    // Without a dash the answer is green, and that includes empty text.
    QTest::newRow("empty") << "" << Colors::green;
}

void TestExtensions::toColor()
{
    QFETCH(QString, text);
    QFETCH(Colors, expected);
    QCOMPARE(Extensions::ToColor(text), expected);
}

void TestExtensions::shortner_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("expected");
    // A separate column is needed because QCOMPARE accepts a null string as equal to an empty one.
    QTest::addColumn<bool>("isNull");

    QTest::newRow("null") << QString() << 5 << QString() << true;
    // Empty input turns into a null result, whereas the row of only blanks further down gives an
    // empty but non-null one.
    QTest::newRow("empty") << QString(QLatin1String("")) << 5 << QString() << true;
    QTest::newRow("shorter") << "Ravi" << 5 << "Ravi" << false;
    QTest::newRow("exactly the length") << "Ravis" << 5 << "Ravis" << false;
    // The length limits the kept characters, not the result: five letters plus three dots make
    // eight.
    QTest::newRow("one longer") << "Ravish" << 5 << "Ravis..." << false;
    QTest::newRow("longer") << "Ravindra" << 5 << "Ravin..." << false;
    QTest::newRow("corner name of ten") << "Computer 1" << 10 << "Computer 1" << false;
    QTest::newRow("corner name of eleven") << "Computer 12" << 10 << "Computer 1..." << false;
    QTest::newRow("seat name of six") << "Player" << 6 << "Player" << false;
    QTest::newRow("seat name of seven") << "Player1" << 6 << "Player..." << false;
    // Length is measured after trimming, so nine characters with blanks count as five and no dots
    // are added.
    QTest::newRow("fits once trimmed") << "  Ravis  " << 5 << "Ravis" << false;
    QTest::newRow("trimmed first") << "  Ravi  " << 5 << "Ravi" << false;
    QTest::newRow("trimmed then cut") << "  Ravindra " << 4 << "Ravi..." << false;
    QTest::newRow("only blanks") << "   " << 5 << "" << false;
    // The emoji takes two UTF-16 units, at positions 2 and 3. Cutting at 3 would leave half of it,
    // so the cut moves back to 2.
    QTest::newRow("pair not split") << QStringLiteral("ab\U0001F600cd") << 3 << "ab..." << false;
}

void TestExtensions::shortner()
{
    QFETCH(QString, value);
    QFETCH(int, length);
    QFETCH(QString, expected);
    QFETCH(bool, isNull);

    const QString result = Extensions::ToShortner(value, length);
    QCOMPARE(result.isNull(), isNull);
    QCOMPARE(result, expected);
}

void TestExtensions::removeAndReplace()
{
    // The character is replaced by a blank, not deleted, so the text keeps its length.
    QCOMPARE(Extensions::ToRemoveChar(QStringLiteral("a_b_c"), QLatin1Char('_')), QStringLiteral("a b c"));
    QCOMPARE(Extensions::ToRemoveChar(QStringLiteral("abc"), QLatin1Char('_')), QStringLiteral("abc"));
    QVERIFY(Extensions::ToRemoveChar(QString(), QLatin1Char('_')).isNull());
    // A null replacement deletes the matches, which strips the grouping from an amount.
    QCOMPARE(Extensions::ToReplace(QStringLiteral("1,00,000"), QStringLiteral(","), QString()), QStringLiteral("100000"));
    QCOMPARE(Extensions::ToReplace(QStringLiteral("aXbXc"), QStringLiteral("X"), QStringLiteral("--")),
             QStringLiteral("a--b--c"));
    QVERIFY(Extensions::ToReplace(QString(), QStringLiteral("a"), QStringLiteral("b")).isNull());
    // An empty search text must leave the input alone; QString::replace would otherwise insert the
    // replacement around every character.
    QCOMPARE(Extensions::ToReplace(QStringLiteral("abc"), QString(), QStringLiteral("x")), QStringLiteral("abc"));
}

void TestExtensions::isNullOrEmpty_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    QTest::newRow("null") << QString() << true;
    QTest::newRow("empty") << QString(QLatin1String("")) << true;
    QTest::newRow("blanks") << "   " << true;
    QTest::newRow("tabs and newlines") << "\t\n\r " << true;
    // The no-break space lies outside ASCII, so a check for only blanks, tabs and newlines would
    // miss it.
    QTest::newRow("no-break space") << QStringLiteral("\u00A0") << true;
    QTest::newRow("text") << "a" << false;
    QTest::newRow("text with blanks") << " a " << false;
    QTest::newRow("zero") << "0" << false;
}

void TestExtensions::isNullOrEmpty()
{
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QCOMPARE(Extensions::IsNullOrEmpty(text), expected);
}

void TestExtensions::toWord_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("expected");
    // The words start at index 0 and the numbers at 1, hence the n - 1 below.
    const char *words[] = {"One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine", "Ten"};
    for (int n = 1; n <= 10; ++n)
        QTest::addRow("%d", n) << n << QString::fromLatin1(words[n - 1]);
    // Numbers outside 1 to 10 fall back to their digits, with the sign kept.
    QTest::newRow("0") << 0 << "0";
    QTest::newRow("11") << 11 << "11";
    QTest::newRow("-3") << -3 << "-3";
}

void TestExtensions::toWord()
{
    QFETCH(int, number);
    QFETCH(QString, expected);
    QCOMPARE(Extensions::ToWord(number), expected);
}

void TestExtensions::toEnumByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("expected"); // -1: none

    QTest::newRow("exact") << "PRIVATE" << int(Kind::PRIVATE);
    QTest::newRow("lower") << "online" << int(Kind::ONLINE);
    QTest::newRow("mixed") << "CoMpUtEr" << int(Kind::COMPUTER);
    QTest::newRow("sparse member") << "sparse" << int(Kind::Sparse);
    // -1 can stand for no result because no member of Kind is negative.
    QTest::newRow("unknown") << "REMOTE" << -1;
    // The whole name has to match, ignoring case; the start of PRIVATE is not enough.
    QTest::newRow("prefix only") << "PRIV" << -1;
    QTest::newRow("empty") << "" << -1;
}

void TestExtensions::toEnumByName()
{
    QFETCH(QString, name);
    QFETCH(int, expected);

    const std::optional<Kind> kind = Extensions::ToEnum<Kind>(name);
    // Presence is checked first, so a wrongly missing result fails here instead of skipping the
    // comparison below.
    QCOMPARE(kind.has_value(), expected >= 0);
    if (kind)
        QCOMPARE(int(*kind), expected);
}

void TestExtensions::toEnumByNumberAndIndexOf()
{
    QCOMPARE(Extensions::ToEnum<Kind>(2), std::optional<Kind>(Kind::LOCAL));
    QCOMPARE(Extensions::ToEnum<Kind>(10), std::optional<Kind>(Kind::Sparse));
    // 5 lies in the gap before Sparse, so the look-up must return nothing, where a plain cast
    // would accept it.
    QCOMPARE(Extensions::ToEnum<Kind>(5), std::optional<Kind>());
    QCOMPARE(Extensions::ToEnum<Colors>(QStringLiteral("BOLDGREEN")), std::optional<Colors>(Colors::boldGreen));
    QCOMPARE(Extensions::ToEnum<Colors>(25), std::optional<Colors>(Colors::hintgreen));

    // The position in the member list, not the number.
    QCOMPARE(Extensions::IndexOf(Kind::ONLINE), 0);
    QCOMPARE(Extensions::IndexOf(Kind::Sparse), 4);
    // The cast is legal because Kind has a fixed underlying type, but 7 names no member and so has
    // no position.
    QCOMPARE(Extensions::IndexOf(Kind(7)), -1);
    // For hintgreen, number and position are both 25, so only Sparse above can reveal a mix-up of
    // the two.
    QCOMPARE(Extensions::IndexOf(Colors::hintgreen), 25);
}

// The guiless main creates a QCoreApplication, so the tests run without a display. The moc output
// is included after it because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestExtensions)
#include "tst_text_extensions.moc"
