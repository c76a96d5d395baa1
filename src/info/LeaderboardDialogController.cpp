/*
 * Fills the leaderboard panel: it asks the server for a ranking, turns each record into a map of
 * display strings and announces the result to the bound view. Opening, changing tab or changing
 * period first updates the selection, emits viewChanged, then sends the request that matches; the
 * answer comes back later through onReferList, onPreviousMonths or onWinList, which replace the
 * stored lists and emit rowsChanged. Both tabs share one row list, while last month's groups and
 * the two banners are kept apart. Without an RPC service the panel still opens and sends nothing.
 */
#include "info/LeaderboardDialogController.h"

#include "info/NoticeDialogController.h"
#include "net/rpc/RpcController.h"
#include "services/preferences/PreferenceManager.h"

#include <QPointer>

namespace ludo {

namespace {

QString ownUserId()
{
    const auto profile = PreferenceManager::GetUserProfile();
    return profile ? profile->UserId : QString();
}

} // namespace

LeaderboardDialogController::LeaderboardDialogController(InfoServices services, QObject *parent)
    : InfoDialog(std::move(services), parent)
{
    setTitle(QStringLiteral("Leaderboard"));
}

QString LeaderboardDialogController::shownNumber(const QString &mobNo)
{
    if (mobNo.isEmpty())
        return {};
    // Starring by length keeps a short number's digits out of sight: "12345" becomes "*****",
    // while "0123456789" becomes "01234567**". The two stars are fixed, so a longer number does
    // not show its length.
    if (mobNo.size() < 8)
        return QString(mobNo.size(), QLatin1Char('*'));
    return mobNo.left(8) + QStringLiteral("**");
}

QString LeaderboardDialogController::backgroundFor(qint64 rank, bool own)
{
    // The own row is tested first, so a player at rank 2 gets "green" and not "golden2"; the badge
    // in rowFor is still set, since it looks at the rank alone.
    if (own)
        return QStringLiteral("green");
    if (rank >= 1 && rank <= 3)
        return QStringLiteral("golden%1").arg(rank);
    return QStringLiteral("row");
}

QVariantMap LeaderboardDialogController::rowFor(const LeaderboardModel &m) const
{
    QString avatar;
    QString picture;
    // An empty picture name is an absent one: the row keeps its default avatar.
    if (!m.Pic.isEmpty() && m.Pic.size() < 3) {
        avatar = m.Pic;
    } else if (m.Pic.size() >= 3) {
        // Three or more characters are taken as an uploaded file under the profile folder. An
        // address allowedUrl refuses leaves picture empty, and avatar is empty here too.
        const QString base = PreferenceManager::GetContactUsData().BaseUrl;
        if (const auto url = allowedUrl(base + QStringLiteral("uploads/profile/") + m.Pic, services().allowHttp))
            picture = url->toString();
    }
    // Fifteen significant digits keep large scores out of exponent form: 1250000 stays "1250000",
    // where the default six would give "1.25e+06". The own-row test needs a non-empty id, since
    // without a stored profile ownUserId() is empty and would match a record that has no id.
    return {{QStringLiteral("rank"), QString::number(m.Rank)},
            {QStringLiteral("name"), m.Name},
            // The plain number form, the same in every locale.
            {QStringLiteral("points"), QString::number(m.Points, 'g', 15)},
            {QStringLiteral("mobile"), shownNumber(m.MobNo)},
            {QStringLiteral("background"), backgroundFor(m.Rank, !m.UserId.isEmpty() && m.UserId == ownUserId())},
            {QStringLiteral("badge"), m.Rank >= 1 && m.Rank <= 3},
            {QStringLiteral("avatar"), avatar},
            {QStringLiteral("picture"), picture}};
}

QString LeaderboardDialogController::bannerUrl(const QString &img) const
{
    const auto url = allowedUrl(img, services().allowHttp);
    return url ? url->toString() : QString();
}

void LeaderboardDialogController::InitDialog()
{
    // Each opening starts on this month's refer view; the win period is left as it was last
    // chosen.
    m_referTab = true;
    m_lastMonth = false;
    Q_EMIT viewChanged();
    openPanel();
    if (services().rpc) {
        QPointer<LeaderboardDialogController> self(this);
        services().rpc->GetLeaderboardRules([self](const NoticeModel &rules) {
            if (!self)
                return;
            self->m_rulesText = rules.Msg;
            Q_EMIT self->rulesTextChanged();
        });
    }
    requestRefer();
}

void LeaderboardDialogController::requestRefer()
{
    if (!services().rpc)
        return;
    QPointer<LeaderboardDialogController> self(this);
    // One request with two possible receivers: a single ranking goes to onReferList, month groups
    // to onPreviousMonths.
    services().rpc->GetLeaderboardList(
        {{QStringLiteral("UserId"), ownUserId()},
         {QStringLiteral("Time"), m_lastMonth ? QStringLiteral("LastMonth") : QStringLiteral("CurrentMonth")}},
        [self](const LeaderboardDataModel &a) {
            if (self)
                self->onReferList(a);
        },
        [self](const QList<LeaderBoardPrevious> &a) {
            if (self)
                self->onPreviousMonths(a);
        });
}

void LeaderboardDialogController::requestWin()
{
    if (!services().rpc)
        return;
    QPointer<LeaderboardDialogController> self(this);
    services().rpc->GetLeaderboardWinList({{QStringLiteral("UserId"), ownUserId()}, {QStringLiteral("Time"), m_winPeriod}},
                                          [self](const LeaderBoardWin &a) {
                                              if (self)
                                                  self->onWinList(a);
                                          });
}

void LeaderboardDialogController::selectReferTab()
{
    if (m_referTab)
        return;
    playClick();
    m_referTab = true;
    Q_EMIT viewChanged();
    // banner() picks its value by tab but is notified through rowsChanged, so the switch has to
    // emit it before the new answer arrives.
    Q_EMIT rowsChanged();
    requestRefer();
}

void LeaderboardDialogController::selectWinTab()
{
    if (!m_referTab)
        return;
    playClick();
    m_referTab = false;
    Q_EMIT viewChanged();
    Q_EMIT rowsChanged();
    requestWin();
}

void LeaderboardDialogController::selectCurrentMonth()
{
    if (!m_referTab || !m_lastMonth)
        return;
    playClick();
    m_lastMonth = false;
    Q_EMIT viewChanged();
    requestRefer();
}

void LeaderboardDialogController::selectLastMonth()
{
    if (!m_referTab || m_lastMonth)
        return;
    playClick();
    m_lastMonth = true;
    Q_EMIT viewChanged();
    requestRefer();
}

void LeaderboardDialogController::selectWinPeriod(const QString &period)
{
    static const QStringList periods = {QStringLiteral("Daily"), QStringLiteral("Month"), QStringLiteral("All")};
    if (m_referTab || !periods.contains(period) || period == m_winPeriod)
        return;
    playClick();
    m_winPeriod = period;
    Q_EMIT viewChanged();
    requestWin();
}

void LeaderboardDialogController::showRules()
{
    playClick();
    Q_EMIT rulesRequested(NoticeDialogController::RulesTitle, m_rulesText);
}

void LeaderboardDialogController::onReferList(const LeaderboardDataModel &answer)
{
    m_storedRules = answer.Rules;
    m_referBanner = bannerUrl(answer.Img);
    m_rows.clear();
    for (const LeaderboardModel &m : answer.LeaderBoardData)
        m_rows << rowFor(m);
    Q_EMIT rowsChanged();
}

void LeaderboardDialogController::onPreviousMonths(const QList<LeaderBoardPrevious> &answer)
{
    m_groups.clear();
    for (const LeaderBoardPrevious &group : answer) {
        QVariantList players;
        // Rebuilt field by field in LeaderboardModel's order so that rowFor formats past months
        // like current rows.
        for (const LeaderboardModelPrevious &p : group.Players)
            players << rowFor(LeaderboardModel{p.UserId, p.Name, p.Rank, p.Points, p.Pic, p.MobNo});
        m_groups << QVariantMap{{QStringLiteral("caption"), group.MonthYear}, {QStringLiteral("rows"), players}};
    }
    Q_EMIT rowsChanged();
}

void LeaderboardDialogController::onWinList(const LeaderBoardWin &answer)
{
    m_winBanner = bannerUrl(answer.Img);
    m_rows.clear();
    for (const LeaderboardModel &m : answer.LeaderBoardData)
        m_rows << rowFor(m);
    Q_EMIT rowsChanged();
}

} // namespace ludo
