#pragma once

#include <QString>

#include <algorithm>
#include <cmath>

// The contrast of a text with what is behind it, as WCAG 2 defines it: (L1 + 0.05) / (L2 + 0.05)
// of the relative luminances of the lighter and the darker colour. Colours are 0xAARRGGBB.
namespace ludo::test {

// "#RRGGBB" or "#AARRGGBB"; anything else is 0 (transparent black).
inline quint32 argbOf(const QString &hex)
{
    if (!hex.startsWith(QLatin1Char('#')) || (hex.size() != 7 && hex.size() != 9))
        return 0;
    bool ok = false;
    const quint32 value = hex.mid(1).toUInt(&ok, 16);
    if (!ok)
        return 0;
    return hex.size() == 7 ? 0xFF000000u | value : value;
}

// A translucent colour drawn over an opaque one.
inline quint32 over(quint32 top, quint32 below)
{
    const double a = (top >> 24) / 255.0;
    quint32 out = 0xFF000000u;
    for (int shift : {16, 8, 0}) {
        const double c = ((top >> shift) & 0xFF) * a + ((below >> shift) & 0xFF) * (1 - a);
        out |= quint32(std::lround(c)) << shift;
    }
    return out;
}

inline double relativeLuminance(quint32 argb)
{
    auto channel = [](quint32 value) {
        const double c = value / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel((argb >> 16) & 0xFF) + 0.7152 * channel((argb >> 8) & 0xFF) +
           0.0722 * channel(argb & 0xFF);
}

inline double contrastRatio(quint32 a, quint32 b)
{
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The AA level for body text.
inline constexpr double MinimumTextContrast = 4.5;

} // namespace ludo::test
