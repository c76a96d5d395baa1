#pragma once

#include "lobby/LobbyRules.h"
#include "lobby/LobbyServices.h"
#include "platform/Scheduler.h"
#include "records/LobbyRecords.h"
#include "records/NetVocabulary.h"
#include "records/UserProfileModel.h"
#include "records/Vocabulary.h"
#include "records/WalletRecords.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QVariantList>

namespace ludo {

// The home screen after sign-in and after every game: who plays (avatar, name, coins), the play
// entries in the server's order, the live player counts, the wallet, account, information and
// sharing buttons, and the connection's recovery while it is shown. Every other feature's screen
// opens through ScreenEntries; the information screens through InformationScreens.
//
// Activate() runs each time the lobby screen becomes active, Deactivate() when it goes: every
// subscription and the count poll live exactly as long as the screen. Main thread only.
class LobbyController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)
    Q_PROPERTY(bool fun READ fun NOTIFY profileChanged)
    Q_PROPERTY(bool cashPanel READ cashPanel NOTIFY profileChanged)   // CashGamePanel
    Q_PROPERTY(bool funPanel READ funPanel NOTIFY profileChanged)     // FunGamePanel
    Q_PROPERTY(QString userName READ userName NOTIFY profileChanged)
    Q_PROPERTY(QString coins READ coins NOTIFY profileChanged)
    Q_PROPERTY(bool builtInAvatar READ builtInAvatar NOTIFY profileChanged)
    Q_PROPERTY(int avatarIndex READ avatarIndex NOTIFY profileChanged)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY profileChanged)
    Q_PROPERTY(bool guest READ guest NOTIFY profileChanged)
    Q_PROPERTY(QVariantList playEntries READ playEntriesModel NOTIFY playEntriesChanged)
    Q_PROPERTY(QString TxtClassicOnlinePlayers READ classicPlayers NOTIFY countsChanged)
    Q_PROPERTY(QString TxtOneGotiOnlinePlayers READ oneGotiPlayers NOTIFY countsChanged)
    Q_PROPERTY(QString TxtTimerOnlinePlayers READ timerPlayers NOTIFY countsChanged)
    Q_PROPERTY(QString TxtTurboOnlinePlayers READ turboPlayers NOTIFY countsChanged)
    Q_PROPERTY(QString TxtTourneyOnlinePlayers READ tourneyPlayers NOTIFY countsChanged)
    Q_PROPERTY(bool noticeBadge READ noticeBadge NOTIFY noticeBadgeChanged) // NoticeNotificationCounter
    Q_PROPERTY(QObject *images READ imagesObject CONSTANT)
public:
    static constexpr double FirstCountDelay = 1.0;
    static constexpr double CountPeriod = 15.0;

    explicit LobbyController(const LobbyServices &services, QObject *parent = nullptr);
    ~LobbyController() override;

    void Activate();
    void Deactivate();
    bool active() const { return m_active; }

    // --- what the screen shows ---
    void InitProfile();
    void SetUserCoins();
    void UpdatedOnlinePlayers(const OnlinePlayers &players);
    void OrganizePlayButtons(const LobbyGames &games);
    QList<lobby::PlayEntry> playEntries() const { return m_entries; }
    QVariantList playEntriesModel() const;

    bool fun() const;
    bool cashPanel() const { return !fun(); }
    bool funPanel() const { return fun(); }
    QString userName() const { return m_userName; }
    QString coins() const { return m_coins; }
    bool builtInAvatar() const { return m_avatarUrl.isEmpty(); }
    int avatarIndex() const { return m_avatarIndex; }
    QString avatarUrl() const { return m_avatarUrl; }
    bool guest() const;
    QString classicPlayers() const { return playersText(m_counts.Classic); }
    QString oneGotiPlayers() const { return playersText(m_counts.OneGoti); }
    QString timerPlayers() const { return playersText(m_counts.Timer); }
    QString turboPlayers() const { return playersText(m_counts.Turbo); }
    QString tourneyPlayers() const { return playersText(m_counts.Tournament); }
    bool noticeBadge() const { return m_noticeBadge; }
    QObject *imagesObject() const;

    // --- the buttons (every press clicks first, except KYC and the support channels) ---
    // A play entry by its control name (BtnPlayOnlineGame, ...).
    Q_INVOKABLE void play(const QString &entry);
    Q_INVOKABLE void BtnAddCoin();
    Q_INVOKABLE void BtnWithdrawAmount();
    Q_INVOKABLE void BtnWithdrawHistory();
    Q_INVOKABLE void BtnKyc();
    Q_INVOKABLE void BtnProfile();
    Q_INVOKABLE void BtnLeaderboard();
    Q_INVOKABLE void BtnSettings();
    Q_INVOKABLE void BtnNotice();
    Q_INVOKABLE void BtnShare();
    Q_INVOKABLE void BtnWhatsapp();
    Q_INVOKABLE void BtnYoutube();
    Q_INVOKABLE void BtnTelegram();

    // The welcome bonus offer: claiming it proves the mobile number first (when the stored
    // profile says it is not proved), then sends claimwelcomebonus unless the fresh profile says
    // the proof credited the bonus already (the server credits a live bonus with the proof).
    void OfferWelcomeBonus();

    // The online entry check: false, after saying why, when the press ends here.
    bool onlineEntryAllowed();
    // Opens the address when the allow-list lets it through; false otherwise.
    bool openExternal(const QString &address);

    // --- recovery ---
    void OnReconnectUser();
    void OnReconnectedToServer();
    void OnInternetStateChange(InternetState state);

    static inline const QString GuestAlertTitle = QStringLiteral("Alert");
    static inline const QString GuestAlertText =
        QStringLiteral("You are a Guest User, If you want to Play Online please login!");
    static inline const QString IntegrityToast =
        QStringLiteral("Online play is not available on a modified device.");

Q_SIGNALS:
    void activeChanged();
    void profileChanged();
    void playEntriesChanged();
    void countsChanged();
    void noticeBadgeChanged();

private:
    ScreenEntries *entries() const;
    InformationScreens *info() const;
    bool internet() const;
    bool connected() const;
    bool registered() const;
    void clickSound() const;
    void toast(const QString &message) const;
    QString playersText(const QString &count) const;
    void setNoticeBadge(bool shown);
    void subscribe();
    void GetNoticeData();
    void ShowBannerDialog();
    void afterBalance(const UserCoinBalanceResModel &balance);
    void refreshProfileFromServer();
    // Signs the stored user in on the game server again, then asks for the profile.
    void connectUser();
    void userRefused();
    void showConnecting();
    void hideConnecting();

    LobbyServices m_services;
    bool m_active = false;
    QList<QMetaObject::Connection> m_subscriptions;
    Scheduler::Handle m_countPoll = 0;
    quint64 m_connecting = 0; // this screen's own loader request
    bool m_reconnecting = false;
    bool m_lostWhileShown = false;

    QList<lobby::PlayEntry> m_entries = lobby::defaultPlayEntries();
    OnlinePlayers m_counts;
    QString m_userName;
    QString m_coins = QStringLiteral("0");
    QString m_avatarUrl;
    int m_avatarIndex = 0;
    bool m_noticeBadge = false;
};

} // namespace ludo
