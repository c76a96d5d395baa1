/*
 * Shows a titled text in a panel, either handed over by a caller or fetched from the server, and
 * clears the lobby's badge once the notice itself is opened. ShowServerNotice ends in InitDialog
 * too, so both ways share the same bookkeeping.
 */
#include "info/NoticeDialogController.h"

#include "net/rpc/RpcController.h"
#include "services/preferences/Constant.h"
#include "services/preferences/PreferenceManager.h"

#include <QPointer>

namespace ludo {

NoticeDialogController::NoticeDialogController(InfoServices services, QObject *parent)
    : InfoDialog(std::move(services), parent)
{
}

int NoticeDialogController::badgeCount() const { return PreferenceManager::GetNoticeCounter() ? 1 : 0; }

void NoticeDialogController::InitDialog(const QString &title, const QString &notice)
{
    Constant::IsShowNotice = false;
    setTitle(title);
    if (m_notice != notice) {
        m_notice = notice;
        Q_EMIT noticeChanged();
    }
    // The rules text comes through here as well and must leave the badge alone.
    if (title == NoticeTitle) {
        PreferenceManager::SetNoticeCounter();
        Q_EMIT badgeCountChanged();
    }
    openPanel();
}

void NoticeDialogController::ShowServerNotice()
{
    if (!services().rpc)
        return;
    QPointer<NoticeDialogController> self(this);
    services().rpc->GetNoticeData({}, [self](const NoticeModel &answer) {
        if (self)
            self->InitDialog(NoticeTitle, answer.Msg);
    });
}

} // namespace ludo
