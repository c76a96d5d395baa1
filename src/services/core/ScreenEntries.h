#pragma once

#include "records/Vocabulary.h"

#include <QString>

#include <functional>

namespace ludo {

// The ways into the screens of other features, one per screen, for the screens that open them (the
// lobby first; later the profile, the settings and the table dialogs). The composition root
// implements it and publishes it as Instance(): a screen whose feature is built opens it, one whose
// feature is still to come opens a clearly labelled placeholder that says so, never nothing. A
// caller needs no feature of its own to see.
class ScreenEntries
{
public:
    virtual ~ScreenEntries() = default;

    // Wallet.
    virtual void OpenShop() = 0;
    virtual void OpenWithdrawAmount() = 0;
    virtual void OpenWithdrawHistory() = 0;
    // The welcome bonus offer; onClaim runs when the player claims it (the dialog closes first).
    virtual void OpenWelcomeBonus(std::function<void()> onClaim) = 0;

    // Account.
    virtual void OpenKyc() = 0;
    virtual void OpenProfile() = 0;
    virtual void OpenProfileModification() = 0;
    // The mobile number check; onVerified runs once the number is proved (the dialog closes first).
    virtual void OpenMobileVerification(std::function<void()> onVerified) = 0;

    // Settings.
    virtual void OpenSettings() = 0;

    // Tournaments: the list, or the given tournament's details on its leaderboard.
    virtual void OpenTournaments(const QString &tournamentId) = 0;

    // Table set-up: online classic for 2 or 4 players, the turbo and timer tables, private
    // tables, against the computer and pass-and-play.
    virtual void OpenOnlineGameSettings(int players) = 0;
    virtual void OpenTurboTimerSettings(GameMode mode) = 0;
    virtual void OpenPrivateGameSettings() = 0;
    virtual void OpenComputerGameSettings() = 0;
    virtual void OpenOfflineGameSettings() = 0;

    // The platform's share sheet with a picture file, a subject and a text.
    virtual void Share(const QString &file, const QString &subject, const QString &text) = 0;

    static ScreenEntries *Instance() { return s_instance; }
    static void setInstance(ScreenEntries *entries) { s_instance = entries; }

private:
    static inline ScreenEntries *s_instance = nullptr;
};

} // namespace ludo
