#pragma once

#include "records/LobbyGames.h"

#include <QList>
#include <QLocale>
#include <QString>

namespace ludo::lobby {

// The lobby's decisions as plain functions of their inputs, so each is a table of cases.

// The eight play entries, by their control names.
inline const QString BtnPlayOnlineGame = QStringLiteral("BtnPlayOnlineGame");
inline const QString BtnPlayOneGoti = QStringLiteral("BtnPlayOneGoti");
inline const QString BtnPlayTimer = QStringLiteral("BtnPlayTimer");
inline const QString BtnPlayTurbo = QStringLiteral("BtnPlayTurbo");
inline const QString BtnPlayPrivateGame = QStringLiteral("BtnPlayPrivateGame");
inline const QString BtnPlayVsComputerGame = QStringLiteral("BtnPlayVsComputerGame");
inline const QString BtnPlayOfflineGame = QStringLiteral("BtnPlayOfflineGame");
inline const QString BtnPlayTournament = QStringLiteral("BtnPlayTournament");

struct PlayEntry
{
    QString name;
    bool visible = true;
    bool operator==(const PlayEntry &) const = default;
};

// The entries as the screen lays them out before the server's layout is applied.
QList<PlayEntry> defaultPlayEntries();
// Moves the classic, timer, turbo, pass-and-play and tournament entries to their positions, in that
// order, each as a move among its siblings (the others shift; a position past the end is the
// end), then shows each of the five only when its flag is set. The private, computer and
// four-player entries keep their visibility.
QList<PlayEntry> OrganizePlayButtons(const LobbyGames &games);

// The name as the lobby shows it: trimmed, and only when longer than 10 characters cut to its
// first 10 followed by "...".
QString displayName(const QString &name);
// At most two decimals, no trailing zeros, no grouping, in the given display locale (never the
// process's default): 125.5, 200, 10.46.
QString coinsText(double coins, const QLocale &display = QLocale::c());
// A PPic of 6 characters or fewer names a built-in avatar (an empty one too).
bool isBuiltInAvatar(const QString &picture);

// Why an online entry is refused, checked in this order; None lets it through.
enum class EntryRefusal { None, NoInternet, Guest, Integrity };
EntryRefusal onlineEntryCheck(bool internet, bool guest, bool deviceIntact);

// Where the withdrawal button leads once the balance answer is in.
enum class WithdrawalRoute { Withdraw, Kyc, VerifyThenWithdraw, VerifyThenKyc };
WithdrawalRoute withdrawalRoute(bool mobileVerified, bool kyc);

// What the balance answer after activation opens.
enum class AfterActivation { Nothing, WelcomeBonus, MobileVerification };
AfterActivation afterActivation(bool fun, bool mobileVerified, bool bonusLive);

} // namespace ludo::lobby
