/*
 * Routes requests for screens either to the feature controllers handed over in Services or to a
 * placeholder dialog. It registers itself as the ScreenEntries instance for its lifetime, which is
 * how other code reaches it. The placeholder's state is the screen name: non-empty means visible,
 * and changed() follows each time it is set or cleared.
 */
#include "shell/ScreenRouter.h"

#include "account/MobileVerificationDialogController.h"
#include "platform/Log.h"
#include "platform/services/ShareSheet.h"
#include "tables/TableScreens.h"
#include "wallet/WelcomeBonusDialogController.h"

namespace ludo {

ScreenRouter::ScreenRouter(Services services, QObject *parent) : QObject(parent), m_services(std::move(services))
{
    // These three are used later without a check. The verification, click and tournament entries
    // are tested where they are used, so they may be empty.
    Q_ASSERT(m_services.tables && m_services.welcomeBonus && m_services.shareSheet);
    ScreenEntries::setInstance(this);
}

ScreenRouter::~ScreenRouter()
{
    // Clears the registration only if it is still this router's, so one registered later stays in
    // place.
    if (ScreenEntries::Instance() == this)
        ScreenEntries::setInstance(nullptr);
}

void ScreenRouter::placeholder(const QString &screen)
{
    LUDO_LOG(QStringLiteral("ScreenRouter::placeholder for ") + screen);
    m_screen = screen;
    // Builds a localisation key, not display text: "shop" becomes "lobby.screen.shop".
    m_title = QStringLiteral("lobby.screen.") + screen;
    Q_EMIT changed();
}

void ScreenRouter::closePlaceholder()
{
    if (m_screen.isEmpty())
        return;
    // Comes after the visibility check, so closing when nothing is shown makes no sound.
    if (m_services.click)
        m_services.click();
    m_screen.clear();
    Q_EMIT changed();
}

void ScreenRouter::dismiss()
{
    if (m_screen.isEmpty())
        return;
    // The title is left as it is, since visibility depends on the screen name alone and
    // placeholder() sets both together.
    m_screen.clear();
    Q_EMIT changed();
}

void ScreenRouter::OpenShop() { placeholder(Shop); }
void ScreenRouter::OpenWithdrawAmount() { placeholder(Withdraw); }
void ScreenRouter::OpenWithdrawHistory() { placeholder(WithdrawHistory); }

void ScreenRouter::OpenWelcomeBonus(std::function<void()> onClaim)
{
    // The offer starts closing before it runs the claim, so the claim's loader stays up.
    m_services.welcomeBonus->InitDialog(std::move(onClaim));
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

// The tournament id is ignored: the same placeholder opens for every tournament.
void ScreenRouter::OpenTournaments(const QString &) { placeholder(Tournaments); }

void ScreenRouter::OpenOnlineGameSettings(int players) { m_services.tables->OpenOnlineGameSettings(players); }
void ScreenRouter::OpenTurboTimerSettings(GameMode mode) { m_services.tables->OpenTurboTimerSettings(mode); }
void ScreenRouter::OpenPrivateGameSettings() { m_services.tables->OpenPrivateGameSettings(); }
void ScreenRouter::OpenComputerGameSettings() { m_services.tables->OpenComputerGameSettings(); }
void ScreenRouter::OpenOfflineGameSettings() { m_services.tables->OpenOfflineGameSettings(); }

void ScreenRouter::Share(const QString &file, const QString &subject, const QString &text)
{
    // The sheet is obtained through the function at each share, not when the router is built.
    m_services.shareSheet().Share(file, subject, text);
}

void ScreenRouter::joinTournament()
{
    // The placeholder goes, and changed() is emitted, before the join starts. Without a join
    // callback the call only closes it.
    closePlaceholder();
    if (m_services.joinTournament)
        m_services.joinTournament();
}

} // namespace ludo
