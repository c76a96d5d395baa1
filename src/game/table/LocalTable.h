#pragma once

#include "records/LGameRecords.h"
#include "records/TableInfoModel.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace ludo {

class ApplicationManager;
class SceneManager;

// The records a local table starts from, as the computer and pass-and-play dialogs fill them.
struct LocalTableRecords
{
    TableInfoModel table;
    QList<LPlayerData> players;
};

// Built-in avatar picture address for an avatar name ("1", "comp_1").
QString builtInPicture(const QString &avatarName);

// The table and seat records of a COMPUTER table (2 or 4 players, the chosen colour) or a LOCAL
// pass-and-play table (2, 3 or 4 players, always red). names are the pass-and-play name fields in
// seat order; an empty or blank one gives the default name. Any other table kind or player count
// gives a table with an empty seat list.
LocalTableRecords buildLocalTable(GameType type, int players, PinColor color, const QString &ownUserId,
                                  const QStringList &names = {});

// Stores both records as the dialogs do (PK_GAME_DATA, PK_PLAYERS_GAME_DATA), with the stored
// profile's UserId as the local user and names as in buildLocalTable. Returns false (storing
// nothing) for a table kind that is not local or a player count the kind does not offer.
bool storeLocalTable(GameType type, int players, PinColor color, const QStringList &names = {});

// The common ending of every way into a local table (the computer and pass-and-play dialogs, the
// quick play panel): the records stored, offline mode on (application may be null in tests that
// have none) and the game scene loaded. False, with nothing changed, when the table could not be
// stored.
bool startLocalTable(GameType type, int players, PinColor color, const QStringList &names, SceneManager &scenes,
                     ApplicationManager *application);

// The local user of local tables: the stored profile's UserId, or a fixed identity when signed out.
QString localUserId();

} // namespace ludo
