/*
 * Parses and checks the lobby's table settings. The comma-separated texts are turned into lists by
 * two parsers, one strict and one lenient, and the validation runs both before range-checking the
 * numeric fields. It collects a message for each failed check instead of stopping at the first.
 */
#include "rpc/TableSettings.h"

#include <QMetaProperty>
#include <QStringList>

#include <cmath>

namespace ludo::server {

// Amounts in rupees become paise in the order given, without duplicates: "0.5, 1, 1" gives 50 and
// 100. One bad amount rejects the whole text, while an empty text gives an empty list, not
// nullopt.
std::optional<QList<qint64>> TableSettings::betsOf(const QString &text)
{
    QList<qint64> bets;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const double rupees = part.trimmed().toDouble(&ok);
        const double paise = std::round(rupees * 100);
        // The tolerance absorbs floating-point error but refuses fractions of a paisa: 0.125 gives
        // 12.5, which is 0.5 away from its rounded value.
        if (!ok || !std::isfinite(rupees) || rupees < 0 || rupees > 1e6 || std::abs(paise - rupees * 100) > 1e-6)
            return std::nullopt;
        if (!bets.contains(qint64(paise)))
            bets << qint64(paise);
    }
    return bets;
}

QList<int> TableSettings::playerCounts() const
{
    QList<int> counts;
    for (const QString &part : PlayerCounts.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // Text that is not a number converts to 0 and falls to the range test, so "2,x,5,4" gives
        // 2 and 4.
        const int n = part.trimmed().toInt();
        if (n >= 2 && n <= 4 && !counts.contains(n))
            counts << n;
    }
    return counts;
}

QStringList TableSettings::problems() const
{
    QStringList out;
    const QMetaObject &mo = staticMetaObject;
    // Starting at the offset skips inherited properties. Bet lists are found by their name's
    // ending, so a new property ending in "Bets" is checked without a change here.
    for (int i = mo.propertyOffset(); i < mo.propertyCount(); ++i) {
        const QMetaProperty p = mo.property(i);
        if (QString::fromLatin1(p.name()).endsWith(QLatin1String("Bets")) && !betsOf(p.readOnGadget(this).toString()))
            out << QStringLiteral("[lobby] %1 must be amounts separated by commas").arg(QLatin1String(p.name()));
    }
    if (playerCounts().isEmpty())
        out << QStringLiteral("[lobby] PlayerCounts must name 2, 3 or 4");
    if (PrizePercent < 0 || PrizePercent > 100)
        out << QStringLiteral("[lobby] PrizePercent must be 0 to 100");
    if (MatchmakingWait <= 0 || MatchmakingWaitWithBots <= 0 || DisconnectTimeout <= 0)
        out << QStringLiteral("[lobby] the waits must be positive");
    if (RollTime < 1 || SelectTime < 1 || Grace < 0)
        out << QStringLiteral("[lobby] RollTime and SelectTime must be at least 1, Grace not negative");
    if (GameLength < 30 || GameLength >= 3600)
        out << QStringLiteral("[lobby] GameLength must be 30 to 3599 seconds");
    if (Pace < 0.05 || Pace > 1)
        out << QStringLiteral("[lobby] Pace must be 0.05 to 1");
    if (LockedFrom < 0 || GamesToUnlock < 0)
        out << QStringLiteral("[lobby] LockedFrom and GamesToUnlock must not be negative");
    if (MaxTurnSkip < 0)
        out << QStringLiteral("[lobby] MaxTurnSkip must not be negative");
    return out;
}

} // namespace ludo::server
