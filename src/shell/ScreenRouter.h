#pragma once

#include "services/core/ScreenEntries.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace ludo {

class MobileVerificationDialogController;
class TableScreens;
class ShareSheet;
class WelcomeBonusDialogController;

// The shell's way into every screen of another feature (ScreenEntries). A screen whose feature is
// built opens for real: the table set-up dialogs, the welcome bonus offer, the share sheet and
// mobile verification. Every other one opens a clearly labelled placeholder dialog that names the
// screen and says it arrives with its feature; the tournament placeholder still offers a quick
// entry, so tournaments stay reachable from the lobby.
class ScreenRouter : public QObject, public ScreenEntries
{
    Q_OBJECT
    Q_PROPERTY(bool placeholderVisible READ placeholderVisible NOTIFY changed)
    Q_PROPERTY(QString placeholderTitle READ placeholderTitle NOTIFY changed) // a localisation key
    Q_PROPERTY(QString placeholderScreen READ placeholderScreen NOTIFY changed)
public:
    // Every pointer is required except the verification, which needs a game server.
    struct Services
    {
        MobileVerificationDialogController *mobileVerification = nullptr; // null: a placeholder says why
        TableScreens *tables = nullptr;
        WelcomeBonusDialogController *welcomeBonus = nullptr;
        std::function<ShareSheet &()> shareSheet;
        std::function<void()> click;
        // An entry of the first live tournament (AppContext::joinTournament).
        std::function<void()> joinTournament;
    };

    explicit ScreenRouter(Services services, QObject *parent = nullptr);
    ~ScreenRouter() override;

    void OpenShop() override;
    void OpenWithdrawAmount() override;
    void OpenWithdrawHistory() override;
    void OpenWelcomeBonus(std::function<void()> onClaim) override;
    void OpenKyc() override;
    void OpenProfile() override;
    void OpenProfileModification() override;
    void OpenMobileVerification(std::function<void()> onVerified) override;
    void OpenSettings() override;
    void OpenTournaments(const QString &tournamentId) override;
    void OpenOnlineGameSettings(int players) override;
    void OpenTurboTimerSettings(GameMode mode) override;
    void OpenPrivateGameSettings() override;
    void OpenComputerGameSettings() override;
    void OpenOfflineGameSettings() override;
    void Share(const QString &file, const QString &subject, const QString &text) override;

    bool placeholderVisible() const { return !m_screen.isEmpty(); }
    QString placeholderTitle() const { return m_title; }
    QString placeholderScreen() const { return m_screen; }

    Q_INVOKABLE void closePlaceholder();
    // Closes the placeholder without a sound (the screen under it went).
    void dismiss();
    // The tournament placeholder's quick entry.
    Q_INVOKABLE void joinTournament();

    // The screen names of the placeholders, as placeholderScreen gives them.
    static inline const QString Shop = QStringLiteral("shop");
    static inline const QString Withdraw = QStringLiteral("withdraw");
    static inline const QString WithdrawHistory = QStringLiteral("withdraw_history");
    static inline const QString Kyc = QStringLiteral("kyc");
    static inline const QString Profile = QStringLiteral("profile");
    static inline const QString ProfileModification = QStringLiteral("profile_modification");
    static inline const QString Settings = QStringLiteral("settings");
    static inline const QString Tournaments = QStringLiteral("tournaments");
    static inline const QString MobileVerification = QStringLiteral("mobile_verification");

Q_SIGNALS:
    void changed();

private:
    void placeholder(const QString &screen);

    Services m_services;
    QString m_screen;
    QString m_title;
};

} // namespace ludo
