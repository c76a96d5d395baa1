#pragma once

#include "records/LobbyRecords.h"
#include "records/Vocabulary.h"

#include <QList>
#include <QString>
#include <QVariantList>

namespace ludo {

// One row of a bet list as its view shows it (ItemBet): the players at that level, the entry
// ("Entry: x", or "Free" for a free level), what the winner gets ("0" at a free level), whether
// players sit at it now (the row's active colour) and whether it is locked for this player.
struct ItemBet
{
    Q_GADGET
    Q_PROPERTY(QString playersText MEMBER playersText)
    Q_PROPERTY(QString entryText MEMBER entryText)
    Q_PROPERTY(QString winText MEMBER winText)
    Q_PROPERTY(bool active MEMBER active)
    Q_PROPERTY(bool locked MEMBER locked)
    Q_PROPERTY(bool free MEMBER free)
    Q_PROPERTY(bool selected MEMBER selected)
public:
    QString playersText;
    QString entryText;
    QString winText;
    bool active = false;
    bool locked = false;
    bool free = false;
    bool selected = false; // the chosen amount of a toggle group (private tables)

    static ItemBet of(const OnlineGameBetResModel &entry);
};

// An amount in the plain invariant form of the lobby keys and the rows: 10, 12.5, 0.5 (no
// grouping, no trailing zeros, whatever the default locale).
QString plainAmount(double amount);

// The server's player count of a level; text that is no whole number counts as nobody.
int onlinePlayers(const QString &text);

// Cheapest first; levels of the same entry keep the server's order.
QList<OnlineGameBetResModel> sortedBets(QList<OnlineGameBetResModel> bets);

// "ONLINE_CLASSIC_2": the key a bet list is asked for.
QString betListKey(GameType type, GameMode mode, int players);

// The rows of a list for a view.
QVariantList betRows(const QList<OnlineGameBetResModel> &bets);

} // namespace ludo

Q_DECLARE_METATYPE(ludo::ItemBet)
