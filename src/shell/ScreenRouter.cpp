#include "shell/ScreenRouter.h"

#include "account/MobileVerificationDialogController.h"
#include "platform/Log.h"
#include "platform/services/ShareSheet.h"
#include "shell/QuickPlay.h"
#include "wallet/WelcomeBonusDialogController.h"

namespace ludo {

ScreenRouter::ScreenRouter(Services services, QObject *parent) : QObject(parent), m_services(std::move(services))
{
    ScreenEntries::setInstance(this);
}

ScreenRouter::~ScreenRouter()
{
    if (ScreenEntries::Instance() == this)
        ScreenEntries::setInstance(nullptr);
}

void ScreenRouter::placeholder(const QString &screen)
{
    LUDO_LOG(QStringLiteral("ScreenRouter::placeholder for ") + screen);
    m_screen = screen;
    m_title = QStringLiteral("lobby.screen.") + screen;
    m_quickPlay = false;
    Q_EMIT changed();
}

void ScreenRouter::closePlaceholder()
{
    if (m_screen.isEmpty())
        return;
    if (m_services.click)
        m_services.click();
    m_screen.clear();
    m_onClaim = nullptr;
    Q_EMIT changed();
}

void ScreenRouter::dismiss()
{
    if (m_screen.isEmpty() && !m_quickPlay)
        return;
    m_screen.clear();
    m_quickPlay = false;
    m_onClaim = nullptr;
    Q_EMIT changed();
}

void ScreenRouter::closeQuickPlay()
{
    if (!m_quickPlay)
        return;
    m_quickPlay = false;
    Q_EMIT changed();
}

void ScreenRouter::OpenShop() { placeholder(Shop); }
void ScreenRouter::OpenWithdrawAmount() { placeholder(Withdraw); }
void ScreenRouter::OpenWithdrawHistory() { placeholder(WithdrawHistory); }

void ScreenRouter::OpenWelcomeBonus(std::function<void()> onClaim)
{
    if (m_services.welcomeBonus) {
        // The dialog starts closing before it runs the claim, so the claim's loader stays up.
        m_services.welcomeBonus->InitDialog(std::move(onClaim));
        return;
    }
    placeholder(WelcomeBonus);
    m_onClaim = std::move(onClaim);
}

void ScreenRouter::claimBonus()
{
    std::function<void()> claim = std::exchange(m_onClaim, {});
    closePlaceholder();
    if (claim)
        claim();
}

void ScreenRouter::OpenKyc() { placeholder(Kyc); }
void ScreenRouter::OpenProfile() { placeholder(Profile); }
void ScreenRouter::OpenProfileModification() { placeholder(ProfileModification); }

void ScreenRouter::OpenMobileVerification(std::function<void()> onVerified)
{
    if (!m_services.mobileVerification) {
        // Without a game server there is nobody to send the code: said, never nothing.
        placeholder(MobileVerification);
        return;
    }
    // The dialog closes itself before it reports the proved number.
    m_services.mobileVerification->InitDialog(std::move(onVerified));
}

void ScreenRouter::OpenSettings() { placeholder(Settings); }

void ScreenRouter::OpenTournaments(const QString &) { placeholder(Tournaments); }

void ScreenRouter::OpenOnlineGameSettings(int players)
{
    m_onlinePlayers = players == 4 ? 4 : 2;
    placeholder(OnlineTable);
}

void ScreenRouter::OpenTurboTimerSettings(GameMode mode)
{
    placeholder(mode == GameMode::CLASSICFIXTIME ? TimerTable : TurboTable);
}

void ScreenRouter::OpenPrivateGameSettings() { placeholder(PrivateTable); }

void ScreenRouter::OpenComputerGameSettings()
{
    if (m_services.quickPlay)
        m_services.quickPlay->setComputer(true);
    m_screen.clear();
    m_quickPlay = true;
    Q_EMIT changed();
}

void ScreenRouter::OpenOfflineGameSettings()
{
    if (m_services.quickPlay)
        m_services.quickPlay->setComputer(false);
    m_screen.clear();
    m_quickPlay = true;
    Q_EMIT changed();
}

void ScreenRouter::Share(const QString &file, const QString &subject, const QString &text)
{
    if (m_services.shareSheet) {
        m_services.shareSheet().Share(file, subject, text);
        return;
    }
    m_shareSubject = subject;
    m_shareText = text;
    placeholder(ShareSheet);
}

void ScreenRouter::playOnline()
{
    const int players = m_onlinePlayers;
    closePlaceholder();
    if (m_services.playOnline)
        m_services.playOnline(players);
}

void ScreenRouter::joinTournament()
{
    closePlaceholder();
    if (m_services.joinTournament)
        m_services.joinTournament();
}

} // namespace ludo
