#pragma once

#include "info/InfoDialog.h"

namespace ludo {

// A titled text: the server's notice ("Notice") or the leaderboard rules ("Rules"). The badge the
// lobby shows on its notice button is 1 until the notice has been opened today.
class NoticeDialogController : public InfoDialog
{
    Q_OBJECT
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
    Q_PROPERTY(int badgeCount READ badgeCount NOTIFY badgeCountChanged)
public:
    NoticeDialogController(InfoServices services, QObject *parent = nullptr);

    void InitDialog(const QString &title, const QString &notice);
    // Asks the server for its notice and shows it under "Notice".
    Q_INVOKABLE void ShowServerNotice();

    QString notice() const { return m_notice; }
    int badgeCount() const;
    // The date changed (the lobby asks when it becomes visible).
    Q_INVOKABLE void refreshBadge() { Q_EMIT badgeCountChanged(); }

    static inline const QString NoticeTitle = QStringLiteral("Notice");
    static inline const QString RulesTitle = QStringLiteral("Rules");

Q_SIGNALS:
    void noticeChanged();
    void badgeCountChanged();

private:
    QString m_notice;
};

} // namespace ludo
