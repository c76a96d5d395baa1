#pragma once

#include "info/InfoDialog.h"

#include "records/LeaderboardRecords.h"

#include <QVariantList>
#include <QVariantMap>

namespace ludo {

// The refer and win boards. The refer tab has this month's view and last month's (groups captioned
// by month); the win tab the daily, monthly and all-time lists. Every opening, tab and period
// change asks the server again; nothing is cached. Rows show rank, name, points and a masked
// mobile number over a background chosen by rank (gold for 1 to 3, the player's own row green).
class LeaderboardDialogController : public InfoDialog
{
    Q_OBJECT
    Q_PROPERTY(bool referTab READ isReferTab NOTIFY viewChanged)
    Q_PROPERTY(bool lastMonth READ isLastMonth NOTIFY viewChanged)
    Q_PROPERTY(QString winPeriod READ winPeriod NOTIFY viewChanged)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(QVariantList groups READ groups NOTIFY rowsChanged)
    Q_PROPERTY(QString banner READ banner NOTIFY rowsChanged)
    Q_PROPERTY(QString rulesText READ rulesText NOTIFY rulesTextChanged)
public:
    LeaderboardDialogController(InfoServices services, QObject *parent = nullptr);

    Q_INVOKABLE void InitDialog();
    Q_INVOKABLE void selectReferTab();
    Q_INVOKABLE void selectWinTab();
    Q_INVOKABLE void selectCurrentMonth();
    Q_INVOKABLE void selectLastMonth();
    // "Daily", "Month" or "All".
    Q_INVOKABLE void selectWinPeriod(const QString &period);
    Q_INVOKABLE void showRules();

    bool isReferTab() const { return m_referTab; }
    bool isLastMonth() const { return m_lastMonth; }
    QString winPeriod() const { return m_winPeriod; }
    QVariantList rows() const { return m_rows; }
    QVariantList groups() const { return m_groups; }
    QString banner() const { return m_referTab ? m_referBanner : m_winBanner; }
    QString rulesText() const { return m_rulesText; }

    // One row as the view draws it: rank, name, points, mobile, background, badge, avatar or picture.
    QVariantMap rowFor(const LeaderboardModel &model) const;
    // The first eight characters and "**"; a shorter number is starred whole, an absent one empty.
    static QString shownNumber(const QString &mobNo);
    static QString backgroundFor(qint64 rank, bool own);

    void onReferList(const LeaderboardDataModel &answer);
    void onPreviousMonths(const QList<LeaderBoardPrevious> &answer);
    void onWinList(const LeaderBoardWin &answer);

Q_SIGNALS:
    void viewChanged();
    void rowsChanged();
    void rulesTextChanged();
    // The rules button: the notice dialog shows the text under "Rules".
    void rulesRequested(const QString &title, const QString &text);

private:
    void requestRefer();
    void requestWin();
    QString bannerUrl(const QString &img) const;

    bool m_referTab = true;
    bool m_lastMonth = false;
    QString m_winPeriod = QStringLiteral("Daily");
    QVariantList m_rows;
    QVariantList m_groups;
    QString m_referBanner;
    QString m_winBanner;
    QString m_rulesText;
    QString m_storedRules;
};

} // namespace ludo
