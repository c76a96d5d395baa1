#pragma once

#include "records/BannerDataModel.h"
#include "records/Vocabulary.h"

#include <QList>
#include <QString>

namespace ludo {

// The ways into the information screens and the leaderboards, one per screen, for the screens
// that open them (the lobby, the table dialogs, the profile, the game menu). The info feature
// implements it and publishes itself as Instance(); callers need no feature of their own to see.
class InformationScreens
{
public:
    virtual ~InformationScreens() = default;

    // A titled text ("Notice", "Rules").
    virtual void OpenNotice(const QString &title, const QString &text) = 0;
    // Asks the server for its notice and shows it under "Notice".
    virtual void OpenServerNotice() = 0;
    // 1 until the notice has been opened today: the lobby's badge.
    virtual int NoticeBadgeCount() const = 0;
    // The banner pager; an empty list closes it.
    virtual void OpenBanners(const QList<BannerDataModel> &banners) = 0;
    virtual void OpenGameRules(GameMode mode) = 0;
    virtual void OpenGameDetails(GameWinType type) = 0;
    virtual void OpenWebPage(const QString &url, const QString &title) = 0;
    virtual void OpenVideo(const QString &url) = 0;
    virtual void OpenLeaderboard() = 0;

    static InformationScreens *Instance() { return s_instance; }
    static void setInstance(InformationScreens *screens) { s_instance = screens; }

private:
    static inline InformationScreens *s_instance = nullptr;
};

} // namespace ludo
