#pragma once

#include <QMetaEnum>
#include <QObject>
#include <QString>

#include <concepts>
#include <optional>
#include <string>

// Colour names of the rich-text helpers; the numbers are fixed.
namespace ludo::text {
Q_NAMESPACE

enum class Colors : qint32 {
    aqua = 0,
    black = 1,
    blue = 2,
    brown = 3,
    cyan = 4,
    darkblue = 5,
    fuchsia = 6,
    green = 7,
    grey = 8,
    lightblue = 9,
    lime = 10,
    magenta = 11,
    maroon = 12,
    navy = 13,
    olive = 14,
    purple = 15,
    red = 16,
    silver = 17,
    teal = 18,
    white = 19,
    yellow = 20,
    boldYellow = 21,
    boldGreen = 22,
    boldRed = 23,
    boldBlue = 24,
    hintgreen = 25
};
Q_ENUM_NS(Colors)

} // namespace ludo::text

namespace ludo {
using text::Colors;

// The text helpers every screen and log line uses.
class Extensions
{
public:
    // "<color=NAME>message</color>"; the bold colours and hintgreen use their own codes.
    static QString Colored(const QString &message, Colors color);
    static QString Colored(const QString &message, const QString &colorCode);
    static QString Sized(const QString &message, int size);
    static QString Bold(const QString &message);
    static QString Italics(const QString &message);

    // The name or code Colored writes for a colour ("red", "#DEAD2D", ...).
    static QString ColorCode(Colors color);
    // The colour as Qt reads it ("#AARRGGBB"), for tinting a picture. The bold colours' codes
    // carry a zero alpha (they are meant for text tags); a tint made from them is opaque, since an
    // invisible picture is never what a tint asks for.
    static QString TintColor(Colors color);

    // red when the text contains "-", green otherwise (negative amounts in red).
    static Colors ToColor(const QString &text);

    // The trimmed text; when it is longer than `length` characters, its first `length` characters
    // and "...". Null for null or empty text.
    static QString ToShortner(const QString &value, int length);
    static QString ToRemoveChar(const QString &value, QChar c);
    static QString ToReplace(const QString &value, const QString &from, const QString &to);
    // True for null, empty or only white space.
    static bool IsNullOrEmpty(const QString &text);
    // "One" ... "Ten" for 1 to 10, else the number's digits.
    static QString ToWord(int number);

    // The value as a decimal, with at most two decimals (rounded half away from zero) and no
    // trailing zeros. With IsConvertToChar large values are shortened: B from 1,000,000,000, M from
    // 1,000,000, K from 10,000 (from 1,000 with IsCharEnableOnThousand): 2,500,000 is "2.5M".
    // Floats count with 7 significant digits and doubles with 15, so 2.675 prints as "2.68".
    // Text is read as a decimal number ("1,234.5" too); text that is no number is returned as it
    // is, and a non-finite float or double gives an empty text.
    static QString ToNumberFormat(const QString &value, bool IsConvertToChar, bool IsCharEnableOnThousand);
    static QString ToNumberFormat(double value, bool IsConvertToChar, bool IsCharEnableOnThousand);
    static QString ToNumberFormat(float value, bool IsConvertToChar, bool IsCharEnableOnThousand);
    template <std::integral I>
        requires(!std::same_as<I, bool>)
    static QString ToNumberFormat(I value, bool IsConvertToChar, bool IsCharEnableOnThousand)
    {
        return formatIntegerText(std::to_string(value), IsConvertToChar, IsCharEnableOnThousand);
    }

    // The member with this number, or none.
    template <class T> static std::optional<T> ToEnum(int value)
    {
        const QMetaEnum meta = QMetaEnum::fromType<T>();
        for (int i = 0; i < meta.keyCount(); ++i) {
            if (meta.value(i) == value)
                return static_cast<T>(value);
        }
        return std::nullopt;
    }
    // The member with this name, whatever its casing, or none.
    template <class T> static std::optional<T> ToEnum(const QString &name)
    {
        const QMetaEnum meta = QMetaEnum::fromType<T>();
        for (int i = 0; i < meta.keyCount(); ++i) {
            if (QString::compare(QLatin1String(meta.key(i)), name, Qt::CaseInsensitive) == 0)
                return static_cast<T>(meta.value(i));
        }
        return std::nullopt;
    }
    // The position of the value among its enumeration's members, -1 for a value that is none.
    template <class T> static int IndexOf(T value)
    {
        const QMetaEnum meta = QMetaEnum::fromType<T>();
        for (int i = 0; i < meta.keyCount(); ++i) {
            if (meta.value(i) == int(value))
                return i;
        }
        return -1;
    }

private:
    static QString formatIntegerText(const std::string &digits, bool IsConvertToChar, bool IsCharEnableOnThousand);
};

} // namespace ludo
