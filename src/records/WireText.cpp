#include "records/WireText.h"

#include <limits>

namespace ludo {

std::optional<qint32> parseWireInt32(QStringView text)
{
    const bool negative = text.startsWith(u'-');
    const QStringView digits = negative ? text.sliced(1) : text;
    // Ten digits hold every 32-bit value; more cannot fit, and refusing them early keeps the
    // accumulator below from overflowing.
    if (digits.isEmpty() || digits.size() > 10)
        return std::nullopt;
    if (digits.front() == u'0' && (digits.size() > 1 || negative))
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : digits) {
        // QChar::isDigit would take other scripts' digits too.
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    if (negative)
        value = -value;
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<qint32>(value);
}

std::optional<bool> parseWireBool(QStringView text)
{
    if (text == u"True")
        return true;
    if (text == u"False")
        return false;
    return std::nullopt;
}

} // namespace ludo
