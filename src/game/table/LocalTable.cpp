/*
 * Composes the table and seat records of an offline game, stores them in the preferences and opens
 * the game scene. startLocalTable drives the sequence: storeLocalTable checks the request and
 * finds the owner's identity, buildLocalTable fills the records without storing anything, and the
 * scene is loaded only after both records are written. localUserId applies the same identity rule
 * as storeLocalTable, so its result matches the UserId of the first stored seat while the profile
 * stays the same.
 */
#include "game/table/LocalTable.h"

#include "platform/json/Json.h"
#include "services/core/ApplicationManager.h"
#include "services/core/SceneManager.h"
#include "services/preferences/Constant.h"
#include "services/localization/LocalizationManager.h"
#include "services/preferences/PreferenceManager.h"

namespace ludo {

namespace {

// A signed-out device still plays local tables; its seats need some owner identity.
const QString FallbackUserId = QStringLiteral("local");

// Fills only what a local seat needs; the other fields keep the defaults of LPlayerData. avatar is
// a bare picture name, turned into an address here.
LPlayerData seat(const QString &userId, int pos, const QString &name, const QString &avatar, bool isBot)
{
    LPlayerData data;
    data.UserId = userId;
    data.Pos = pos;
    data.Name = name;
    data.PicUrl = builtInPicture(avatar);
    data.IsBot = isBot;
    return data;
}

// The index check lets callers pass a short or empty list. With the fallback "Player 2", "  Ann "
// gives "Ann" and a blank field gives "Player 2".
QString nameOr(const QStringList &names, int index, const QString &fallback)
{
    const QString name = index < names.size() ? names[index].trimmed() : QString();
    return name.isEmpty() ? fallback : name;
}

} // namespace

// Keeps only the text before the first dot, so "comp_1.png" and "comp_1" both give
// "default/User/comp_1".
QString builtInPicture(const QString &avatarName)
{
    return QStringLiteral("default/User/") + avatarName.section(QLatin1Char('.'), 0, 0);
}

// Does not reject a bad request: an unsupported count still fills the table fields, MaxPlayer
// included, and leaves the seat list empty. storeLocalTable does the rejecting.
LocalTableRecords buildLocalTable(GameType type, int players, PinColor color, const QString &ownUserId,
                                  const QStringList &names)
{
    LocalTableRecords records;
    TableInfoModel &table = records.table;
    table.gameType = type;
    table.gameMode = GameMode::CLASSIC;
    table.BetAmount = 0;
    table.MaxPlayer = players;
    const QString own = ownUserId;

    // The seats' own names in the current language (a person's names, when given, stay theirs).
    const QString you = LocalizationManager::Text(QStringLiteral("table.seat.you"));
    const QString computer = LocalizationManager::Text(QStringLiteral("table.seat.computer"));
    // A pattern whose place marker is filled per seat by arg(). The finished text goes into the
    // record, so a later language change does not rename seats already built.
    const QString computerN = LocalizationManager::Text(QStringLiteral("table.seat.computer_n"));
    const QString player = LocalizationManager::Text(QStringLiteral("table.seat.player_n"));
    if (type == GameType::COMPUTER) {
        table.pinColor = color;
        // Two players take positions 0 and 2, leaving 1 and 3 free. The digit added to the owner's
        // id counts players from 1 and is not the position.
        if (players == 2) {
            records.players = {seat(own, 0, you, QStringLiteral("1"), false),
                               seat(own + QLatin1Char('2'), 2, computer, QStringLiteral("comp_1"), true)};
        } else if (players == 4) {
            // With the owner "local" the ids are "local", "local2", "local3" and "local4" at
            // positions 0 to 3. The computers are numbered from 1, so "local2" carries computer
            // number 1.
            records.players = {
                seat(own, 0, you, QStringLiteral("1"), false),
                seat(own + QLatin1Char('2'), 1, computerN.arg(1), QStringLiteral("comp_1"), true),
                seat(own + QLatin1Char('3'), 2, computerN.arg(2), QStringLiteral("comp_2"), true),
                seat(own + QLatin1Char('4'), 3, computerN.arg(3), QStringLiteral("comp_3"), true)};
        }
        // The names argument is not used against the computer. A count other than 2 or 4 also
        // leaves here, with no seats.
        return records;
    }

    if (type == GameType::LOCAL) {
        // Pass-and-play always records red: the colour choice exists only against the computer.
        table.pinColor = PinColor::red;
        const QString p1 = nameOr(names, 0, player.arg(1));
        const QString p2 = nameOr(names, 1, player.arg(2));
        const QString p3 = nameOr(names, 2, player.arg(3));
        // Each seat its own default name: with two "Player3" two players would share a name and,
        // on the standings, a face.
        const QString p4 = nameOr(names, 3, player.arg(4));
        if (players == 2) {
            records.players = {seat(own, 0, p1, QStringLiteral("1"), false),
                               seat(own + QLatin1Char('2'), 2, p2, QStringLiteral("2"), false)};
        } else if (players == 3) {
            // Three players fill positions 0, 1 and 2 in order; only the two-player table skips a
            // position.
            records.players = {seat(own, 0, p1, QStringLiteral("1"), false),
                               seat(own + QLatin1Char('2'), 1, p2, QStringLiteral("2"), false),
                               seat(own + QLatin1Char('3'), 2, p3, QStringLiteral("3"), false)};
        } else if (players == 4) {
            records.players = {seat(own, 0, p1, QStringLiteral("1"), false),
                               seat(own + QLatin1Char('2'), 1, p2, QStringLiteral("2"), false),
                               seat(own + QLatin1Char('3'), 2, p3, QStringLiteral("3"), false),
                               seat(own + QLatin1Char('4'), 3, p4, QStringLiteral("4"), false)};
        }
    }
    return records;
}

bool storeLocalTable(GameType type, int players, PinColor color, const QStringList &names)
{
    // These counts must match the branches of buildLocalTable. A count allowed here without a
    // branch there would store a table with no seats.
    const bool offered = (type == GameType::COMPUTER && (players == 2 || players == 4)) ||
                         (type == GameType::LOCAL && players >= 2 && players <= 4);
    if (!offered)
        return false;
    const auto profile = PreferenceManager::GetUserProfile();
    // An empty UserId is treated like a missing profile, because the other seats' ids are built by
    // adding a digit to this one.
    const QString own = profile && !profile->UserId.isEmpty() ? profile->UserId : FallbackUserId;
    const LocalTableRecords records = buildLocalTable(type, players, color, own, names);
    PreferenceManager::SetTableInfo(records.table);
    // The seat list is stored as JSON text. It is decoded as UTF-8 so that names outside ASCII
    // survive.
    PreferenceManager::SetPlayersGameData(QString::fromUtf8(json::writeList(records.players)));
    return true;
}

bool startLocalTable(GameType type, int players, PinColor color, const QStringList &names, SceneManager &scenes,
                     ApplicationManager *application)
{
    if (!storeLocalTable(type, players, color, names))
        return false;
    // Set before the scene loads, so the scene already starts in offline mode.
    if (application)
        application->SetOfflineMode(true);
    // The result is that of LoadScene. A false from here, unlike the one above, comes after the
    // records are stored.
    return scenes.LoadScene(Constant::SCENE_GAME);
}

QString localUserId()
{
    const auto profile = PreferenceManager::GetUserProfile();
    return profile && !profile->UserId.isEmpty() ? profile->UserId : FallbackUserId;
}

} // namespace ludo
