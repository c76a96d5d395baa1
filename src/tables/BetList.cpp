/*
 * Turns the bet levels the server sends into sorted, ready-made rows for a view, and builds the
 * key a list is asked for. `betRows` passes each level through `ItemBet::of`, which formats
 * amounts with `plainAmount` and reads player counts with `onlinePlayers`; sorting is a separate
 * step for the caller.
 */
#include "tables/BetList.h"

#include "tables/TableDialog.h"

#include <QMetaEnum>

#include <algorithm>

namespace ludo {

namespace {

template <class E> QString nameOf(E value)
{
    return QString::fromLatin1(QMetaEnum::fromType<E>().valueToKey(int(value)));
}

} // namespace

// 15 significant digits hide binary rounding, so 0.1 + 0.2 gives "0.3"; from 1e15 upwards the form
// turns to an exponent.
QString plainAmount(double amount)
{
    // QString::number always writes the C locale's form.
    return QString::number(amount, 'g', 15);
}

int onlinePlayers(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // "-3" and "" both count as 0, so `active` stays false.
    return ok && n > 0 ? n : 0;
}

ItemBet ItemBet::of(const OnlineGameBetResModel &entry)
{
    ItemBet row;
    const int players = onlinePlayers(entry.OnlinePlayer);
    row.playersText = TableDialog::text(QStringLiteral("tables.bet.players"), QStringLiteral("Players: %1")).arg(players);
    row.free = entry.BetAmt == 0;
    if (row.free) {
        row.entryText = TableDialog::text(QStringLiteral("tables.bet.free"), QStringLiteral("Free"));
        row.winText = QStringLiteral("0");
    } else {
        row.entryText =
            TableDialog::text(QStringLiteral("tables.bet.entry"), QStringLiteral("Entry: %1")).arg(plainAmount(entry.BetAmt));
        row.winText = plainAmount(entry.WinAmt);
    }
    row.active = players > 0;
    row.locked = entry.IsLocked;
    return row;
}

QList<OnlineGameBetResModel> sortedBets(QList<OnlineGameBetResModel> bets)
{
    std::stable_sort(bets.begin(), bets.end(),
                     [](const OnlineGameBetResModel &a, const OnlineGameBetResModel &b) { return a.BetAmt < b.BetAmt; });
    return bets;
}

QString betListKey(GameType type, GameMode mode, int players)
{
    // The first `arg` fills %1 and %2 together, the second %3.
    return QStringLiteral("%1_%2_%3").arg(nameOf(type), nameOf(mode)).arg(players);
}

QVariantList betRows(const QList<OnlineGameBetResModel> &bets)
{
    QVariantList rows;
    for (const OnlineGameBetResModel &entry : bets)
        rows << QVariant::fromValue(ItemBet::of(entry));
    return rows;
}

} // namespace ludo
