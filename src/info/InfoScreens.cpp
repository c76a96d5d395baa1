/*
 * Creates the information screens and opens them on behalf of the rest of the application. The
 * Open methods only pass their arguments on to the screen concerned, and the object registers
 * itself as the InformationScreens instance when there is none yet. The screens are its children
 * and are deleted with it.
 */
#include "info/InfoScreens.h"

#include "info/BannerDialogController.h"
#include "info/BrowserController.h"
#include "info/GameDetailsDialogController.h"
#include "info/GameRuleDialogController.h"
#include "info/LeaderboardDialogController.h"
#include "info/NoticeDialogController.h"
#include "info/VideoPlayerDialogController.h"

namespace ludo {

// The scheduler must outlive this object: the banner screen keeps a reference and cancels its job
// in its destructor, which runs when the children are deleted, after the body of ~InfoScreens.
InfoScreens::InfoScreens(InfoServices services, Scheduler &scheduler, QObject *images, QObject *parent)
    : QObject(parent),
      m_notice(new NoticeDialogController(services, this)),
      m_banner(new BannerDialogController(services, scheduler, this)),
      m_rules(new GameRuleDialogController(services, this)),
      m_details(new GameDetailsDialogController(services, this)),
      m_browser(new BrowserController(services, this)),
      m_video(new VideoPlayerDialogController(services, this)),
      m_leaderboard(new LeaderboardDialogController(services, this)),
      m_images(images)
{
    // The leaderboard's rules are shown in the notice screen, so the signal's arguments must fit
    // NoticeDialogController::InitDialog.
    connect(m_leaderboard, &LeaderboardDialogController::rulesRequested, m_notice, &NoticeDialogController::InitDialog);
    if (!InformationScreens::Instance())
        InformationScreens::setInstance(this);
}

InfoScreens::~InfoScreens()
{
    // A second InfoScreens never registered while the first was, so it must not clear the first
    // one's entry when it goes.
    if (InformationScreens::Instance() == this)
        InformationScreens::setInstance(nullptr);
}

QObject *InfoScreens::noticeObject() const { return m_notice; }
QObject *InfoScreens::bannerObject() const { return m_banner; }
QObject *InfoScreens::rulesObject() const { return m_rules; }
QObject *InfoScreens::detailsObject() const { return m_details; }
QObject *InfoScreens::browserObject() const { return m_browser; }
QObject *InfoScreens::videoObject() const { return m_video; }
QObject *InfoScreens::leaderboardObject() const { return m_leaderboard; }

void InfoScreens::OpenNotice(const QString &title, const QString &text) { m_notice->InitDialog(title, text); }
void InfoScreens::OpenServerNotice() { m_notice->ShowServerNotice(); }
int InfoScreens::NoticeBadgeCount() const { return m_notice->badgeCount(); }
// An empty list closes the banner screen instead of opening it.
void InfoScreens::OpenBanners(const QList<BannerDataModel> &banners) { m_banner->OnInit(banners); }
// Goes through the server request, so with a request layer the panel opens only once the answer is
// in; OpenGameDetails opens its panel at once.
void InfoScreens::OpenGameRules(GameMode mode) { m_rules->FetchAndShow(mode); }
void InfoScreens::OpenGameDetails(GameWinType type) { m_details->InitDialog(type); }
void InfoScreens::OpenWebPage(const QString &url, const QString &title) { m_browser->LoadPage(url, title); }
void InfoScreens::OpenVideo(const QString &url) { m_video->InitDialog(url); }
void InfoScreens::OpenLeaderboard() { m_leaderboard->InitDialog(); }

} // namespace ludo
