/*
 * Turns vocabulary values into what the screen shows: pawn colours into ARGB numbers, by way of
 * the BoardColor texts, and rule variants into labels.
 */
#include "records/Vocabulary.h"

namespace ludo {

quint32 parseBoardColor(const QString &hex)
{
    for (const char *known : {BoardColor::RED, BoardColor::GREEN, BoardColor::YELLOW, BoardColor::BLUE}) {
        // The match is case-sensitive, so "#bc1419" gives 0, while RED gives 0xFF000000 | 0xBC1419
        // = 0xFFBC1419.
        if (hex == QLatin1String(known))
            return 0xFF000000u | hex.mid(1).toUInt(nullptr, 16);
    }
    return 0;
}

quint32 colorOf(PinColor color)
{
    switch (color) {
    case PinColor::red:
        return parseBoardColor(QLatin1String(BoardColor::RED));
    case PinColor::green:
        return parseBoardColor(QLatin1String(BoardColor::GREEN));
    case PinColor::yellow:
        return parseBoardColor(QLatin1String(BoardColor::YELLOW));
    case PinColor::blue:
        return parseBoardColor(QLatin1String(BoardColor::BLUE));
    }
    // Reached only by a number cast to PinColor that names no member, such as 4.
    return 0;
}

QString variantLabel(GameMode mode)
{
    switch (mode) {
    case GameMode::CLASSIC:
        return QStringLiteral("Game Mode: Classic");
    case GameMode::QUICK:
        return QStringLiteral("Game Mode: 1 Goti");
    case GameMode::TWOGOTI:
        return QStringLiteral("Game Mode: 2 Goti");
    case GameMode::TURBO:
        return QStringLiteral("Game Mode: Turbo");
    case GameMode::CLASSICFIXTIME:
        return QStringLiteral("Game Mode: Timer");
    // Listed instead of a default, so compilers can warn when a new mode is left out.
    case GameMode::DICE_TURBO:
    case GameMode::TOURNAMENT:
        break;
    }
    return {};
}

} // namespace ludo
