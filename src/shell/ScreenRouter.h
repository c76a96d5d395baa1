#pragma once

#include "services/core/ScreenEntries.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace ludo {

class MobileVerificationDialogController;
class QuickPlay;
class ShareSheet;
class WelcomeBonusDialogController;

// The shell's way into every screen of another feature (ScreenEntries). A screen whose feature is
// built opens for real: mobile verification, and the computer and pass-and-play tables through the
// quick-play panel. Every other one opens a clearly labelled placeholder dialog that names the
// screen and says it arrives with its feature; the online-table and tournament placeholders still
// offer a quick way to a table, so online play stays reachable from the lobby.
class ScreenRouter : public QObject, public ScreenEntries
{
    Q_OBJECT
    Q_PROPERTY(bool placeholderVisible READ placeholderVisible NOTIFY changed)
    Q_PROPERTY(QString placeholderTitle READ placeholderTitle NOTIFY changed) // a localisation key
    Q_PROPERTY(QString placeholderScreen READ placeholderScreen NOTIFY changed)
    Q_PROPERTY(QString shareSubject READ shareSubject NOTIFY changed)
    Q_PROPERTY(QString shareText READ shareText NOTIFY changed)
    Q_PROPERTY(int onlinePlayers READ onlinePlayers NOTIFY changed) // the online placeholder's table size
    Q_PROPERTY(bool quickPlayVisible READ quickPlayVisible NOTIFY changed)
public:
    struct Services
    {
        MobileVerificationDialogController *mobileVerification = nullptr;
        QuickPlay *quickPlay = nullptr;
        WelcomeBonusDialogController *welcomeBonus = nullptr; // null: a placeholder says it is missing
        std::function<ShareSheet &()> shareSheet;              // empty: a placeholder
        std::function<void()> click;
        // A classic online table for that many players at 10 (AppContext::openOnlineTable).
        std::function<void(int players)> playOnline;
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
    QString shareSubject() const { return m_shareSubject; }
    QString shareText() const { return m_shareText; }
    int onlinePlayers() const { return m_onlinePlayers; }
    bool quickPlayVisible() const { return m_quickPlay; }

    Q_INVOKABLE void closePlaceholder();
    Q_INVOKABLE void closeQuickPlay();
    // Closes whatever is open without a sound (the screen under it went).
    void dismiss();
    // The online placeholder's quick table and the tournament placeholder's quick entry.
    Q_INVOKABLE void playOnline();
    Q_INVOKABLE void joinTournament();
    // The welcome bonus placeholder's claim (runs the caller's claim after closing).
    Q_INVOKABLE void claimBonus();

    // The screen names of the placeholders, as placeholderScreen gives them.
    static inline const QString Shop = QStringLiteral("shop");
    static inline const QString Withdraw = QStringLiteral("withdraw");
    static inline const QString WithdrawHistory = QStringLiteral("withdraw_history");
    static inline const QString WelcomeBonus = QStringLiteral("welcome_bonus");
    static inline const QString Kyc = QStringLiteral("kyc");
    static inline const QString Profile = QStringLiteral("profile");
    static inline const QString ProfileModification = QStringLiteral("profile_modification");
    static inline const QString Settings = QStringLiteral("settings");
    static inline const QString Tournaments = QStringLiteral("tournaments");
    static inline const QString OnlineTable = QStringLiteral("online_table");
    static inline const QString TurboTable = QStringLiteral("turbo_table");
    static inline const QString TimerTable = QStringLiteral("timer_table");
    static inline const QString PrivateTable = QStringLiteral("private_table");
    static inline const QString ShareSheet = QStringLiteral("share");
    static inline const QString MobileVerification = QStringLiteral("mobile_verification");

Q_SIGNALS:
    void changed();

private:
    void placeholder(const QString &screen);

    Services m_services;
    QString m_screen;
    QString m_title;
    QString m_shareSubject;
    QString m_shareText;
    int m_onlinePlayers = 2;
    bool m_quickPlay = false;
    std::function<void()> m_onClaim;
};

} // namespace ludo
