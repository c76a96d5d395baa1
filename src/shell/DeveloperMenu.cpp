/*
 * Gives a developer's panel one call for each shared dialog, screen and table, passing each
 * request on through the AppContext it was built with. The dialog and toast calls leave the
 * panel's open flag alone, while those that lead to a scene, table or screen clear it first.
 * Information screens are reached through the local screens() helper, which closes the panel and
 * fetches the shared instance. The only state kept here is that flag; openChanged tells QML when
 * it flips.
 */
#include "shell/DeveloperMenu.h"

#include "game/session/OnlineTableRecord.h"
#include "net/rpc/RpcController.h"
#include "services/core/ApplicationManager.h"
#include "services/core/InformationScreens.h"
#include "services/core/SceneManager.h"
#include "services/feedback/ApplicationDialogManager.h"
#include "services/localization/LocalizationManager.h"
#include "services/preferences/PreferenceManager.h"
#include "shell/AppContext.h"

#include <memory>
#include <utility>

namespace ludo {

DeveloperMenu::DeveloperMenu(AppContext &context, QObject *parent) : QObject(parent), m_context(context) {}

void DeveloperMenu::setOpen(bool open)
{
    // An unchanged value emits nothing, so the methods below can call setOpen(false) without
    // checking whether the panel is open.
    if (m_open == open)
        return;
    m_open = open;
    Q_EMIT openChanged();
}

void DeveloperMenu::showToast()
{
    m_context.application().ShowToast(QStringLiteral("Please check internet connection!"), true);
}

void DeveloperMenu::showLoader()
{
    m_context.dialogs().ShowLoader(QStringLiteral("Connecting"));
    // No real connection is under way, so a timer has to take the loader down; hideAll() can do it
    // sooner.
    m_context.scheduler().after(4.0, [this] { m_context.dialogs().HideLoader(); }, this);
}

void DeveloperMenu::showDataLoader()
{
    m_context.dialogs().ShowDataLoader();
    m_context.scheduler().after(3.0, [this] { m_context.dialogs().HideDataLoader(); }, this);
}

void DeveloperMenu::showInfoDialog()
{
    m_context.dialogs().ShowInfoDialog(QStringLiteral("Maintenance"),
                                       QStringLiteral("We are upgrading the tables. Please come back soon."),
                                       QStringLiteral("OK"), [] {}, QString(), true);
}

void DeveloperMenu::showConfirmationDialog()
{
    // Each button answers with its own toast, which shows that the right callback ran; no table is
    // left.
    m_context.dialogs().ShowConfirmationDialog(
        QStringLiteral("Exit Game"), QStringLiteral("Do you really want to leave this table?"), QStringLiteral("Yes"),
        QStringLiteral("No"), [this] { m_context.application().ShowToast(QStringLiteral("Confirmed"), true); },
        [this] { m_context.application().ShowToast(QStringLiteral("Cancelled"), true); });
}

// Takes the back-press route instead of asking for the exit dialog directly, so the dialog manager
// decides what happens.
void DeveloperMenu::showExitDialog() { m_context.dialogs().backPressed(); }

void DeveloperMenu::hideAll()
{
    // Hides each kind in turn without asking which one is showing; the panel itself keeps its open
    // state.
    m_context.dialogs().HideLoader();
    m_context.dialogs().HideDataLoader();
    m_context.dialogs().HideInfoDialog();
    m_context.dialogs().HideConfirmationDialog();
    m_context.dialogs().HideExitGameDialog();
}

void DeveloperMenu::loadScene(const QString &name)
{
    setOpen(false);
    m_context.scenes().LoadScene(name);
}

void DeveloperMenu::nextLanguage()
{
    LocalizationManager &localization = m_context.localization();
    const QStringList codes = localization.codes();
    // An empty list must stop here, because the modulo below would divide by zero.
    if (codes.isEmpty())
        return;
    // Steps to the next code and wraps round: with three codes, index 2 gives (2 + 1) % 3 = 0. A
    // current language missing from the list has index -1, which also gives 0, the first code.
    localization.setLanguage(codes.value((codes.indexOf(localization.language()) + 1) % codes.size()));
}

bool DeveloperMenu::openOnlineTable(const QString &variant, double bet, int players)
{
    // The name is checked before the panel closes, so an unknown variant shows a toast, returns
    // false and leaves the panel open for another try.
    const std::optional<GameMode> mode = onlineVariantNamed(variant);
    if (!mode) {
        m_context.application().ShowToast(QStringLiteral("No online variant '%1'").arg(variant), true);
        return false;
    }
    setOpen(false);
    return m_context.openOnlineTable(*mode, bet, players);
}

bool DeveloperMenu::joinTournament()
{
    setOpen(false);
    return m_context.joinTournament();
}

namespace {

// Closes the panel even when there is no instance to return, so callers must check the result for
// null.
InformationScreens *screens(DeveloperMenu &menu)
{
    menu.setOpen(false);
    return InformationScreens::Instance();
}

} // namespace

void DeveloperMenu::showNotice()
{
    if (auto *s = screens(*this))
        s->OpenServerNotice();
}

void DeveloperMenu::showBanners()
{
    InformationScreens *info = screens(*this);
    if (!info)
        return;
    // Without an RPC controller nobody can be asked, so the banners already stored in the
    // preferences are shown.
    if (!m_context.rpc())
        return info->OpenBanners(PreferenceManager::GetBannerData());
    // Asked again from the server; the answer's callback stays, so it opens the pager only once.
    auto asked = std::make_shared<bool>(true);
    // Copies of the callback share one flag through the shared_ptr. The first answer swaps true
    // for false and opens the pager; later answers read false and do nothing. Each call to
    // showBanners() makes a fresh flag, so it can open the pager again.
    m_context.rpc()->RequestBanners([info, asked](const QList<BannerDataModel> &banners) {
        if (std::exchange(*asked, false))
            info->OpenBanners(banners);
    });
}

void DeveloperMenu::showGameRules()
{
    if (auto *s = screens(*this))
        s->OpenGameRules(GameMode::CLASSIC);
}

void DeveloperMenu::showStatistics()
{
    if (auto *s = screens(*this))
        s->OpenGameDetails(GameWinType::TWO_PLAYER);
}

void DeveloperMenu::showWebPage()
{
    if (auto *s = screens(*this))
        s->OpenWebPage(PreferenceManager::GetContactUsData().GameRuleUrl, QStringLiteral("Game Rules"));
}

void DeveloperMenu::showVideo()
{
    if (auto *s = screens(*this))
        s->OpenVideo(PreferenceManager::GetContactUsData().ClassicVideoUrl);
}

bool DeveloperMenu::showTableDialog(const QString &name)
{
    setOpen(false);
    return m_context.openTableDialog(name);
}

void DeveloperMenu::showLeaderboard()
{
    if (auto *s = screens(*this))
        s->OpenLeaderboard();
}

void DeveloperMenu::showWelcomeBonus()
{
    setOpen(false);
    m_context.openWelcomeBonus();
}

void DeveloperMenu::showShare()
{
    setOpen(false);
    m_context.shareInvitation();
}

} // namespace ludo
