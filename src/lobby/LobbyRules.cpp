/*
 * Works out what the lobby shows and where its buttons lead, from arguments alone: nothing is
 * stored, so equal inputs give equal answers. The layout starts from the default order and is
 * rearranged by the server's positions, while names and coin amounts become display text. The
 * remaining functions turn yes/no facts into one enum value, and acting on it is left to the
 * caller.
 */
#include "lobby/LobbyRules.h"

#include <QUrl>

#include <algorithm>

namespace ludo::lobby {

QList<PlayEntry> defaultPlayEntries()
{
    return {{BtnPlayOnlineGame}, {BtnPlayTurbo}, {BtnPlayPrivateGame}, {BtnPlayOfflineGame},
            {BtnPlayTimer},      {BtnPlayTournament}, {BtnPlayOneGoti}, {BtnPlayVsComputerGame}};
}

QList<PlayEntry> OrganizePlayButtons(const LobbyGames &games)
{
    QList<PlayEntry> entries = defaultPlayEntries();
    const auto place = [&entries](const QString &name, qint32 position, bool active) {
        const auto it = std::find_if(entries.begin(), entries.end(), [&name](const PlayEntry &e) { return e.name == name; });
        if (it == entries.end())
            return;
        PlayEntry entry = *it;
        entry.visible = active;
        entries.erase(it);
        // The entry has already left the list, so with eight entries the last index is 7: a
        // position of 20 becomes 7 and -1 becomes 0. From the default order, Classic = 2 gives
        // turbo, private, online, and the later moves may shift it again.
        const qsizetype at = std::clamp<qsizetype>(position, 0, entries.size());
        entries.insert(at, entry);
    };
    place(BtnPlayOnlineGame, games.Classic, games.IsClassicActive);
    place(BtnPlayTimer, games.ClassicFixTime, games.IsClassicFixTimeActive);
    place(BtnPlayTurbo, games.Turbo, games.IsTurboActive);
    place(BtnPlayOfflineGame, games.Offline, games.IsOfflineActive);
    place(BtnPlayTournament, games.Tournament, games.IsTournamentActive);
    return entries;
}

QString displayName(const QString &name)
{
    const QString trimmed = name.trimmed();
    return trimmed.size() > 10 ? trimmed.left(10) + QStringLiteral("...") : trimmed;
}

QString coinsText(double coins, const QLocale &display)
{
    QLocale locale = display;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = locale.toString(coins, 'f', 2);
    const QString point = locale.decimalPoint();
    // Zeros are cut only behind a decimal point, and the point itself ends the loop: 125.50
    // becomes 125.5, while 200.00 becomes "200.", then 200 with its own zeros kept.
    if (text.contains(point)) {
        while (text.endsWith(locale.zeroDigit()))
            text.chop(locale.zeroDigit().size());
        if (text.endsWith(point))
            text.chop(point.size());
    }
    // -0.001 rounds to "-0".
    if (text == QStringLiteral("-") + locale.zeroDigit())
        text = locale.zeroDigit();
    return text;
}

bool isBuiltInAvatar(const QString &picture) { return picture.trimmed().size() <= 6; }

EntryRefusal onlineEntryCheck(bool internet, bool guest, bool deviceIntact)
{
    if (!internet)
        return EntryRefusal::NoInternet;
    if (guest)
        return EntryRefusal::Guest;
    if (!deviceIntact)
        return EntryRefusal::Integrity;
    return EntryRefusal::None;
}

WithdrawalRoute withdrawalRoute(bool mobileVerified, bool kyc)
{
    if (mobileVerified)
        return kyc ? WithdrawalRoute::Withdraw : WithdrawalRoute::Kyc;
    return kyc ? WithdrawalRoute::VerifyThenWithdraw : WithdrawalRoute::VerifyThenKyc;
}

AfterActivation afterActivation(bool fun, bool mobileVerified, bool bonusLive)
{
    if (fun || mobileVerified)
        return AfterActivation::Nothing;
    return bonusLive ? AfterActivation::WelcomeBonus : AfterActivation::MobileVerification;
}

} // namespace ludo::lobby
