/*
 * Strips a chat message down to plain text of limited length, and turns an emoji given as a
 * number, a name or digits into a value that Emoji declares.
 */
#include "referee/ChatFilter.h"

#include "records/EventVocabulary.h"

#include <QMetaEnum>

namespace ludo::server {

QString plainChatText(const QString &message)
{
    QString out;
    out.reserve(std::min<qsizetype>(message.size(), MaxChatLength));
    for (const QChar c : message) {
        const QChar::Category category = c.category();
        const bool control = category == QChar::Other_Control || category == QChar::Other_Format ||
                             category == QChar::Separator_Line || category == QChar::Separator_Paragraph;
        if (control || c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('&'))
            continue;
        out.append(c);
    }
    // Line breaks and tabs went with the control characters, so words they parted are now joined;
    // runs of spaces shrink to one before the length is measured.
    out = out.simplified();
    if (out.size() > MaxChatLength) {
        out.truncate(MaxChatLength);
        // Never half a surrogate pair.
        if (!out.isEmpty() && out.back().isHighSurrogate())
            out.chop(1);
        out = out.trimmed(); // the cut may leave a space at the end
    }
    return out;
}

std::optional<int> emojiKind(const QJsonValue &value)
{
    const QMetaEnum kinds = QMetaEnum::fromType<Emoji>();
    if (value.isDouble()) {
        const double n = value.toDouble();
        // Whole numbers only: 3.0 equals double(3), while 3.5 is cut to 3 and differs.
        if (n == double(int(n)) && kinds.valueToKey(int(n)))
            return int(n);
        return std::nullopt;
    }
    if (!value.isString())
        return std::nullopt;
    bool known = false;
    const int n = kinds.keyToValue(value.toString().toLatin1().constData(), &known);
    if (known)
        return n;
    bool number = false;
    const int parsed = value.toString().toInt(&number);
    // Turning the number back into text refuses other spellings: "03" parses to 3, but
    // QString::number gives "3".
    if (number && kinds.valueToKey(parsed) && value.toString() == QString::number(parsed))
        return parsed;
    return std::nullopt;
}

} // namespace ludo::server
