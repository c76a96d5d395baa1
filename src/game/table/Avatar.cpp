/*
 * Works out what stands for a player: a picture address if its scheme is allowed, and initials on
 * a coloured disc. The disc takes the seat's colours once a seat is set; until then a hue is
 * hashed from the picture address and name together. The setters signal a change only when a value
 * really differs.
 */
#include "game/table/Avatar.h"

#include "services/text/TextPalette.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace ludo {

namespace {

constexpr double Saturation = 0.45;
constexpr double Lightness = 0.32;

// One whole character: a letter outside the basic plane is two UTF-16 units.
QString firstCharacter(const QString &word)
{
    return word.left(word.size() > 1 && word.at(0).isHighSurrogate() ? 2 : 1);
}

double hueChannel(double low, double high, double hue)
{
    if (hue < 0)
        hue += 1;
    else if (hue > 1)
        hue -= 1;
    if (hue * 6 < 1)
        return low + (high - low) * hue * 6;
    if (hue * 2 < 1)
        return high;
    if (hue * 3 < 2)
        return low + (high - low) * (2.0 / 3.0 - hue) * 6;
    return low;
}

QString rgbName(double hue, double saturation, double lightness)
{
    // The usual HSL conversion: a lightness of 0.32 and a saturation of 0.45 give high 0.464 and
    // low 0.176, so channels range from 2d to 76 in hex.
    const double high =
        lightness < 0.5 ? lightness * (1 + saturation) : lightness + saturation - lightness * saturation;
    const double low = 2 * lightness - high;
    QString name = QStringLiteral("#");
    // Red, green and blue read the same curve a third of a turn apart; hueChannel wraps values
    // that leave 0..1.
    for (const double channel : {hue + 1.0 / 3.0, hue, hue - 1.0 / 3.0}) {
        const int value = int(std::lround(hueChannel(low, high, channel) * 255));
        name += QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0'));
    }
    return name;
}

} // namespace

Avatar::Avatar(QObject *parent) : QObject(parent) {}

void Avatar::setSource(const QString &source)
{
    if (m_source == source)
        return;
    m_source = source;
    Q_EMIT changed();
}

QString Avatar::background() const
{
    return m_seatColor ? palette::hex(palette::corner(*m_seatColor).top) : backgroundOf(m_source + m_name);
}

QString Avatar::ink() const
{
    return palette::hex(m_seatColor ? palette::corner(*m_seatColor).ink : palette::White);
}

void Avatar::setSeatColor(PinColor color)
{
    // An unset seat colour equals no colour, so the first call goes through.
    if (m_seatColor == color)
        return;
    m_seatColor = color;
    Q_EMIT changed();
}

void Avatar::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    Q_EMIT changed();
}

QString Avatar::initialsOf(const QString &name)
{
    const QStringList words = name.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    if (words.size() > 1)
        return (firstCharacter(words[0]) + firstCharacter(words[1])).toUpper();
    // "Player3" reads as P3, so the numbered default names stay apart.
    static const QRegularExpression numbered(QStringLiteral("^([^0-9])[^0-9]*([0-9]{1,2})$"));
    // At most two digits at the end match: "Player12" gives "P12", while "Player123" falls through
    // to "P".
    const QRegularExpressionMatch match = numbered.match(words.first());
    if (match.hasMatch())
        return (match.captured(1) + match.captured(2)).toUpper();
    return firstCharacter(words.first()).toUpper();
}

QString Avatar::backgroundOf(const QString &key)
{
    int hue = 0;
    // Reducing at each character keeps the value in 0..359, so long keys cannot overflow. "AB"
    // gives 65, then 65 * 31 + 66 = 2081, which leaves 281.
    for (const QChar c : key)
        hue = (hue * 31 + c.unicode()) % 360;
    return rgbName(hue / 360.0, Saturation, Lightness);
}

bool Avatar::mayLoad(const QString &address)
{
    // Matches at the start and in lower case only; an empty address fails, so picture() is then
    // empty.
    static const QRegularExpression allowed(QStringLiteral("^(https?|file|qrc|image):"));
    return allowed.match(address).hasMatch();
}

} // namespace ludo
