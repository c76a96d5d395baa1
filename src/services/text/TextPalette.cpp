/*
 * Chooses the swatches that depend on a corner or a rank, and turns colours into the strings and
 * maps that QML reads. The views' calls end in TextPalette::swatch, which passes each of the three
 * colours through hex.
 */
#include "services/text/TextPalette.h"

namespace ludo::palette {

Swatch corner(PinColor color)
{
    switch (color) {
    case PinColor::red:
        return {White, 0xFFBC1419, 0xFFBC1419};
    case PinColor::green:
        return {White, 0xFF027A37, 0xFF027A37};
    case PinColor::yellow:
        return {0xFF3A2500, 0xFFF4D000, 0xFFF4D000};
    case PinColor::blue:
        return {White, 0xFF0B6FAB, 0xFF0B6FAB};
    }
    // Reached by a number outside the enumeration, which the cast in TextPalette::corner lets
    // through; it gets a neutral grey.
    return {White, 0xFF555555, 0xFF555555};
}

Swatch medal(int rank)
{
    // Dark ink on light metal: white would vanish on gold and silver.
    constexpr Argb ink = 0xFF2B1D00;
    switch (rank) {
    case 1:
        return {ink, 0xFFFFD54F, 0xFFE0A100};
    case 2:
        return {ink, 0xFFE3E7EC, 0xFFAEB6C1};
    case 3:
        return {ink, 0xFFE8A56A, 0xFFC27A3A};
    default:
        return {ink, 0xFFB4C0CE, 0xFF8A9BB0};
    }
}

QString hex(Argb color)
{
    const bool opaque = (color >> 24) == 0xFF;
    // Dropping the alpha byte can leave leading zeros, so the width pads them back: 0xFF082A20
    // becomes "#082A20", while 0x47000000 keeps all eight digits.
    const Argb shown = opaque ? color & 0xFFFFFFu : color;
    return QStringLiteral("#%1").arg(shown, opaque ? 6 : 8, 16, QLatin1Char('0')).toUpper();
}

} // namespace ludo::palette

namespace ludo {

TextPalette::TextPalette(QObject *parent) : QObject(parent) {}

QVariantMap TextPalette::swatch(const palette::Swatch &swatch)
{
    return {{QStringLiteral("ink"), palette::hex(swatch.ink)},
            {QStringLiteral("top"), palette::hex(swatch.top)},
            {QStringLiteral("bottom"), palette::hex(swatch.bottom)}};
}

QVariantMap TextPalette::corner(int pinColor) const
{
    return swatch(palette::corner(PinColor(pinColor)));
}

} // namespace ludo
