#pragma once

#include "info/InfoDialog.h"

#include "services/core/InformationScreens.h"

#include <QObject>

namespace ludo {

class BannerDialogController;
class BrowserController;
class GameDetailsDialogController;
class GameRuleDialogController;
class LeaderboardDialogController;
class NoticeDialogController;
class Scheduler;
class VideoPlayerDialogController;

// The information screens and the leaderboards of the application, made once by the composition
// root: each screen's component, drawn by the module's InfoLayer above the scenes, and the entry
// points of InformationScreens. Developer menu entries call the same entry points.
class InfoScreens : public QObject, public InformationScreens
{
    Q_OBJECT
    Q_PROPERTY(QObject *notice READ noticeObject CONSTANT)
    Q_PROPERTY(QObject *banner READ bannerObject CONSTANT)
    Q_PROPERTY(QObject *rules READ rulesObject CONSTANT)
    Q_PROPERTY(QObject *details READ detailsObject CONSTANT)
    Q_PROPERTY(QObject *browser READ browserObject CONSTANT)
    Q_PROPERTY(QObject *video READ videoObject CONSTANT)
    Q_PROPERTY(QObject *leaderboard READ leaderboardObject CONSTANT)
    // The picture cache (ImageCache) the views load remote pictures through; null in a test of the
    // views alone, which then draw their own avatars.
    Q_PROPERTY(QObject *images READ images CONSTANT)
public:
    InfoScreens(InfoServices services, Scheduler &scheduler, QObject *images = nullptr, QObject *parent = nullptr);
    ~InfoScreens() override;

    NoticeDialogController &notice() const { return *m_notice; }
    BannerDialogController &banner() const { return *m_banner; }
    GameRuleDialogController &rules() const { return *m_rules; }
    GameDetailsDialogController &details() const { return *m_details; }
    BrowserController &browser() const { return *m_browser; }
    VideoPlayerDialogController &video() const { return *m_video; }
    LeaderboardDialogController &leaderboard() const { return *m_leaderboard; }

    QObject *noticeObject() const;
    QObject *bannerObject() const;
    QObject *rulesObject() const;
    QObject *detailsObject() const;
    QObject *browserObject() const;
    QObject *videoObject() const;
    QObject *leaderboardObject() const;
    QObject *images() const { return m_images; }

    void OpenNotice(const QString &title, const QString &text) override;
    void OpenServerNotice() override;
    int NoticeBadgeCount() const override;
    void OpenBanners(const QList<BannerDataModel> &banners) override;
    void OpenGameRules(GameMode mode) override;
    void OpenGameDetails(GameWinType type) override;
    void OpenWebPage(const QString &url, const QString &title) override;
    void OpenVideo(const QString &url) override;
    void OpenLeaderboard() override;

private:
    NoticeDialogController *m_notice;
    BannerDialogController *m_banner;
    GameRuleDialogController *m_rules;
    GameDetailsDialogController *m_details;
    BrowserController *m_browser;
    VideoPlayerDialogController *m_video;
    LeaderboardDialogController *m_leaderboard;
    QObject *m_images;
};

} // namespace ludo
