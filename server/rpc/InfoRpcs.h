#pragma once

#include "records/BannerDataModel.h"
#include "records/GameRulesModel.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>

namespace ludo::server {

class OperatorStore;
class ResultStore;
class RpcDispatcher;

// What the information screens and the leaderboards show that is the operator's to say: the
// notice, the headlines per screen, the rules per variant, the leaderboard rules and banners, the
// lobby's banners. Addresses may hold {origin}, the server's own address.
struct InfoTexts
{
    QString notice = QStringLiteral("Welcome to the development server. Every game here is played with test coins.");
    QHash<QString, QStringList> headlines; // by HType name
    QList<GameRulesModel> rules;
    QString leaderboardRules = QStringLiteral(
        "Refer board: one point for every friend who signs up with your referral code this month. "
        "Win board: what you won at the online tables in the period. Ties go to whoever got there first.");
    QString referBanner = QStringLiteral("{origin}/media/leaderboard-refer.png");
    QString winBanner = QStringLiteral("{origin}/media/leaderboard-win.png");
    QList<BannerDataModel> banners;

    InfoTexts();
    void resolve(const QString &origin);
};

// The calls of the information screens and the leaderboards: notice, headlines, game rules, the
// caller's own game results, and the refer and win boards ranked from the store. Other players'
// mobile numbers leave the server masked.
class InfoRpcs
{
public:
    using Clock = std::function<QDateTime()>;

    InfoRpcs(InfoTexts texts, ResultStore &results, Clock now = {});

    void registerWith(RpcDispatcher &dispatcher);

    const InfoTexts &texts() const { return m_texts; }
    // With a store, a notice the operator set at run time replaces the settings' one.
    void setOperatorTexts(OperatorStore *store) { m_operator = store; }
    QString notice() const;

    // "98******12": the first and last two digits of a number of six or more, the rest starred;
    // a shorter number is all stars, so nothing of it is told.
    static QString maskedNumber(const QString &number);
    // Money as display text: whole rupees without decimals, otherwise two.
    static QString moneyText(qint64 paise);

private:
    InfoTexts m_texts;
    ResultStore &m_results;
    Clock m_now;
    OperatorStore *m_operator = nullptr;
};

} // namespace ludo::server
