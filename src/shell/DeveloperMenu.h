#pragma once

#include <QObject>

namespace ludo {

class AppContext;

// A developer's panel (./run --dev) that opens each shared dialog and screen, so a person can look
// at them without playing to the point where they appear.
class DeveloperMenu : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool open READ isOpen WRITE setOpen NOTIFY openChanged)
public:
    explicit DeveloperMenu(AppContext &context, QObject *parent = nullptr);

    bool isOpen() const { return m_open; }
    void setOpen(bool open);

    Q_INVOKABLE void showToast();
    Q_INVOKABLE void showLoader();
    Q_INVOKABLE void showDataLoader();
    Q_INVOKABLE void showInfoDialog();
    Q_INVOKABLE void showConfirmationDialog();
    Q_INVOKABLE void showExitDialog();
    Q_INVOKABLE void hideAll();
    Q_INVOKABLE void loadScene(const QString &name);
    // Shows every screen in the next language we ship (and stores the choice).
    Q_INVOKABLE void nextLanguage();
    // An online table against the configured game server (with its bots, when it has them).
    Q_INVOKABLE bool openOnlineTable(const QString &variant, double bet, int players);
    // An entry of the first live tournament, with its table on the tournament's server.
    Q_INVOKABLE bool joinTournament();

    // The information screens and the leaderboards, through the entry points the lobby uses
    // (services/core/InformationScreens.h): the server's notice, the stored banners, the classic
    // rules, the two-player statistics, the rules page, the how-to-play video, the leaderboards.
    Q_INVOKABLE void showNotice();
    Q_INVOKABLE void showBanners();
    Q_INVOKABLE void showGameRules();
    Q_INVOKABLE void showStatistics();
    Q_INVOKABLE void showWebPage();
    Q_INVOKABLE void showVideo();
    Q_INVOKABLE void showLeaderboard();
    // The table set-up dialogs, as the lobby opens them (AppContext::openTableDialog): "online",
    // "one_goti", "turbo", "timer", "private", "computer", "offline".
    Q_INVOKABLE bool showTableDialog(const QString &name);
    // The wallet's welcome bonus offer (claiming verifies the number first) and the invitation
    // through the share sheet, as the lobby opens them.
    Q_INVOKABLE void showWelcomeBonus();
    Q_INVOKABLE void showShare();

Q_SIGNALS:
    void openChanged();

private:
    AppContext &m_context;
    bool m_open = false;
};

} // namespace ludo
