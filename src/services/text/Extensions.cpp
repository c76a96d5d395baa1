/*
 * Builds rich-text tags, colour codes, shortened strings and formatted numbers; no helper keeps
 * state between calls. Numbers share one path: each ToNumberFormat overload turns its input into a
 * Decimal, through parse for text and integers or fromBinary for floating point, and format then
 * picks a suffix, rounds to two places and writes the text. Input that cannot become a Decimal
 * leaves that path early. Tags with a named colour go through ColorCode, which TintColor also uses
 * for the colours that have their own codes.
 */
#include "services/text/Extensions.h"

#include <cmath>
#include <cstdio>

namespace ludo {

namespace {

// A decimal number as its digits and a power of ten, exact for everything the number format
// meets: the shifts by thousands and the rounding to two places work on the digits, so no binary
// fraction (1.235 stored as 1.23499...) decides a rounding.
struct Decimal
{
    bool negative = false;
    std::string digits; // no leading or trailing zeros; empty for zero
    int exponent = 0;   // value = digits * 10^exponent

    bool isZero() const { return digits.empty(); }
    // The power of ten of the leading digit.
    int order() const { return int(digits.size()) + exponent - 1; }
    // Looks only at the place of the leading digit, so the digits must be normalised first. 12,500
    // is held as 125 with exponent 2, which gives order 3 + 2 - 1 = 4: it passes for 4 but not for
    // 6. A negative value never passes, so format gives it no suffix.
    bool atLeastPowerOfTen(int power) const { return !negative && !isZero() && order() >= power; }

    // Restores the form the other methods count on without changing the value: 001200 with
    // exponent 0 becomes 12 with exponent 2. Zero has a single form, with no digits, no exponent
    // and no sign, so "-0.00" prints as "0".
    void normalise()
    {
        const auto first = digits.find_first_not_of('0');
        if (first == std::string::npos) {
            digits.clear();
            exponent = 0;
            negative = false;
            return;
        }
        digits.erase(0, first);
        const auto last = digits.find_last_not_of('0');
        exponent += int(digits.size() - 1 - last);
        digits.erase(last + 1);
    }

    // Half away from zero, the way decimal numbers are formatted.
    void roundToPlaces(int places)
    {
        if (isZero() || exponent >= -places)
            return;
        // 1.235 is 1235 with exponent -3, so keep is 4 - 3 + 2 = 3: the fourth digit, 5, decides
        // and 123 becomes 124. The early return above guarantees that keep is below the digit
        // count, so reading that digit stays in range.
        const int keep = int(digits.size()) + exponent + places; // digits left of the cut
        bool up = false;
        // The first digit lies beyond the deciding place, so the number is under half a unit and
        // becomes zero: 0.0009 is 9 with exponent -4 and keep is -1. With keep 0 the first digit
        // still decides, and 0.005 becomes 0.01.
        if (keep < 0) {
            digits.clear();
        } else {
            up = digits[std::size_t(keep)] >= '5';
            digits.erase(std::size_t(keep));
        }
        exponent = -places;
        if (up) {
            // Carries through trailing nines. 9.999 is cut to 999, turns into 000 and gets a 1 in
            // front, so 1000 with exponent -2 is 10. No digits at all also ends at i below zero
            // and gives a single 1.
            int i = int(digits.size()) - 1;
            while (i >= 0 && digits[std::size_t(i)] == '9')
                digits[std::size_t(i--)] = '0';
            if (i < 0)
                digits.insert(digits.begin(), '1');
            else
                ++digits[std::size_t(i)];
        }
        normalise();
    }

    QString toText() const
    {
        if (isZero())
            return QStringLiteral("0");
        std::string out = negative ? "-" : "";
        if (exponent >= 0) {
            out += digits + std::string(std::size_t(exponent), '0');
        } else {
            // Count of digits before the decimal point. 12345 with exponent -2 has 3 and prints as
            // 123.45; 5 with exponent -2 has -1, so one zero goes between the point and the digit:
            // 0.05.
            const int whole = int(digits.size()) + exponent;
            if (whole > 0)
                out += digits.substr(0, std::size_t(whole)) + "." + digits.substr(std::size_t(whole));
            else
                out += "0." + std::string(std::size_t(-whole), '0') + digits;
        }
        return QString::fromStdString(out);
    }

    // "-12", "+3,456.70", " 0.5 ": a sign, digits with optional group commas, an optional fraction.
    static std::optional<Decimal> parse(const QString &text)
    {
        const QString t = text.trimmed();
        Decimal d;
        qsizetype i = 0;
        if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
            d.negative = t[i++] == QLatin1Char('-');
        bool anyDigit = false;
        bool fraction = false;
        for (; i < t.size(); ++i) {
            const QChar c = t[i];
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
                d.digits.push_back(char(c.unicode()));
                // The digits are collected without the point, and each one after it lowers the
                // exponent: "1,234.5" becomes 12345 with exponent -1.
                if (fraction)
                    --d.exponent;
                anyDigit = true;
            } else if (c == QLatin1Char(',') && anyDigit && !fraction) {
                // Commas count only after a digit and before the point, and the size of the groups
                // is not checked. Elsewhere a comma makes the text no number.
                continue;
            } else if (c == QLatin1Char('.') && !fraction) {
                fraction = true;
            } else {
                return std::nullopt;
            }
        }
        // Refuses an empty text, a lone sign or a lone point, while "5." and ".5" both pass.
        if (!anyDigit)
            return std::nullopt;
        d.normalise();
        return d;
    }

    // A binary floating-point value taken with the given number of significant digits.
    static std::optional<Decimal> fromBinary(double value, int significant)
    {
        if (!std::isfinite(value))
            return std::nullopt;
        char buffer[64];
        // Printing to a fixed count of significant digits drops the binary noise before any
        // rounding: 2.675 with 15 digits comes out as 2.67500000000000e+00, so the later rounding
        // sees a true 5 and gives 2.68.
        std::snprintf(buffer, sizeof buffer, "%.*e", significant - 1, value);
        // "-d.ddddde+XX"
        Decimal d;
        const char *p = buffer;
        if (*p == '-') {
            d.negative = true;
            ++p;
        }
        // Copies digits only, so the decimal separator is skipped whatever the C locale prints for
        // it.
        for (; *p && *p != 'e'; ++p) {
            if (*p >= '0' && *p <= '9')
                d.digits.push_back(*p);
        }
        const int power = *p == 'e' ? std::atoi(p + 1) : 0;
        // The digits are read as one whole number, so the places after the point come off the
        // printed power. For 2.675 with 15 digits that is 0 - 14, and normalising turns it into
        // 2675 with exponent -3.
        d.exponent = power - (significant - 1);
        d.normalise();
        return d;
    }
};

// Dividing by a thousand, a million or a billion only lowers the exponent, so no digit is lost:
// 2,500,000 is 25 with exponent 5, drops to exponent -1 and prints as "2.5M". The largest unit is
// tested first because a billion would pass the tests for M and K too.
QString format(Decimal value, bool IsConvertToChar, bool IsCharEnableOnThousand)
{
    const char *suffix = "";
    if (IsConvertToChar) {
        if (value.atLeastPowerOfTen(9)) {
            value.exponent -= 9;
            suffix = "B";
        } else if (value.atLeastPowerOfTen(6)) {
            value.exponent -= 6;
            suffix = "M";
        } else if (value.atLeastPowerOfTen(4) || (IsCharEnableOnThousand && value.atLeastPowerOfTen(3))) {
            value.exponent -= 3;
            suffix = "K";
        }
    }
    value.roundToPlaces(2);
    return value.toText() + QLatin1String(suffix);
}

} // namespace

QString Extensions::Colored(const QString &message, Colors color) { return Colored(message, ColorCode(color)); }

QString Extensions::Colored(const QString &message, const QString &colorCode)
{
    return QStringLiteral("<color=") + colorCode + QStringLiteral(">") + message + QStringLiteral("</color>");
}

QString Extensions::Sized(const QString &message, int size)
{
    return QStringLiteral("<size=") + QString::number(size) + QStringLiteral(">") + message + QStringLiteral("</size>");
}

QString Extensions::Bold(const QString &message) { return QStringLiteral("<b>") + message + QStringLiteral("</b>"); }

QString Extensions::Italics(const QString &message)
{
    return QStringLiteral("<i>") + message + QStringLiteral("</i>");
}

QString Extensions::ColorCode(Colors color)
{
    switch (color) {
    case Colors::boldYellow:
        return QStringLiteral("#DEAD2D");
    case Colors::boldGreen:
        return QStringLiteral("#0D7A1F00");
    case Colors::boldRed:
        return QStringLiteral("#76131300");
    case Colors::boldBlue:
        return QStringLiteral("#00438500");
    case Colors::hintgreen:
        return QStringLiteral("#1E7B00");
    default:
        break;
    }
    // The remaining colours are written by their enumerator's own name, so renaming one changes
    // the tag. A number outside the enumeration has no key and gives a null string.
    const char *name = QMetaEnum::fromType<Colors>().valueToKey(int(color));
    return name ? QString::fromLatin1(name) : QString();
}

QString Extensions::TintColor(Colors color)
{
    const char *rgb = nullptr;
    switch (color) {
    case Colors::aqua: rgb = "00FFFF"; break;
    case Colors::black: rgb = "000000"; break;
    case Colors::blue: rgb = "0000FF"; break;
    case Colors::brown: rgb = "A52A2A"; break;
    case Colors::cyan: rgb = "00FFFF"; break;
    case Colors::darkblue: rgb = "00008B"; break;
    case Colors::fuchsia: rgb = "FF00FF"; break;
    case Colors::green: rgb = "008000"; break;
    case Colors::grey: rgb = "808080"; break;
    case Colors::lightblue: rgb = "ADD8E6"; break;
    case Colors::lime: rgb = "00FF00"; break;
    case Colors::magenta: rgb = "FF00FF"; break;
    case Colors::maroon: rgb = "800000"; break;
    case Colors::navy: rgb = "000080"; break;
    case Colors::olive: rgb = "808000"; break;
    case Colors::purple: rgb = "800080"; break;
    case Colors::red: rgb = "FF0000"; break;
    case Colors::silver: rgb = "C0C0C0"; break;
    case Colors::teal: rgb = "008080"; break;
    case Colors::white: rgb = "FFFFFF"; break;
    case Colors::yellow: rgb = "FFFF00"; break;
    case Colors::boldYellow:
    case Colors::boldGreen:
    case Colors::boldRed:
    case Colors::boldBlue:
    case Colors::hintgreen:
        // "#RRGGBB" or "#RRGGBBAA": the colour part is the first six digits.
        return QStringLiteral("#FF") + ColorCode(color).mid(1, 6);
    }
    return rgb ? QStringLiteral("#FF") + QLatin1String(rgb) : QString();
}

Colors Extensions::ToColor(const QString &text)
{
    return text.contains(QLatin1Char('-')) ? Colors::red : Colors::green;
}

QString Extensions::ToShortner(const QString &value, int length)
{
    if (value.isEmpty())
        return QString();
    const QString trimmed = value.trimmed();
    // A text that fits is shown whole: the dots stand for something cut away.
    if (trimmed.size() <= length)
        return trimmed;
    // A negative length counts as zero here, since QString::left would return the whole text for
    // it.
    qsizetype cut = qMax(0, length);
    // Never split a character that takes two code units.
    if (cut > 0 && trimmed[cut - 1].isHighSurrogate())
        --cut;
    return trimmed.left(cut) + QStringLiteral("...");
}

// Puts a space in the character's place, so the text keeps its length.
QString Extensions::ToRemoveChar(const QString &value, QChar c)
{
    if (value.isNull())
        return value;
    QString out = value;
    return out.replace(c, QLatin1Char(' '));
}

QString Extensions::ToReplace(const QString &value, const QString &from, const QString &to)
{
    // An empty search text is turned away because QString::replace would match it between the
    // characters and insert the replacement there.
    if (value.isNull() || from.isEmpty())
        return value;
    QString out = value;
    return out.replace(from, to);
}

bool Extensions::IsNullOrEmpty(const QString &text) { return text.trimmed().isEmpty(); }

QString Extensions::ToWord(int number)
{
    static const char *const words[] = {"One", "Two", "Three", "Four", "Five",
                                        "Six", "Seven", "Eight", "Nine", "Ten"};
    if (number >= 1 && number <= 10)
        return QLatin1String(words[number - 1]);
    return QString::number(number);
}

QString Extensions::ToNumberFormat(const QString &value, bool IsConvertToChar, bool IsCharEnableOnThousand)
{
    const auto d = Decimal::parse(value);
    return d ? format(*d, IsConvertToChar, IsCharEnableOnThousand) : value;
}

QString Extensions::ToNumberFormat(double value, bool IsConvertToChar, bool IsCharEnableOnThousand)
{
    const auto d = Decimal::fromBinary(value, 15);
    return d ? format(*d, IsConvertToChar, IsCharEnableOnThousand) : QString();
}

QString Extensions::ToNumberFormat(float value, bool IsConvertToChar, bool IsCharEnableOnThousand)
{
    // A float holds about seven decimal digits; widened to double, 2.675f is slightly below 2.675,
    // and 15 digits would show that and round it down to 2.67.
    const auto d = Decimal::fromBinary(double(value), 7);
    return d ? format(*d, IsConvertToChar, IsCharEnableOnThousand) : QString();
}

// Integers come as text rather than through double, so a 64-bit value with more than 15 digits
// keeps them all.
QString Extensions::formatIntegerText(const std::string &digits, bool IsConvertToChar, bool IsCharEnableOnThousand)
{
    const auto d = Decimal::parse(QString::fromStdString(digits));
    return d ? format(*d, IsConvertToChar, IsCharEnableOnThousand) : QString();
}

} // namespace ludo
