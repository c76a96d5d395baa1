/*
 * Answers the lobby's information requests: notice, rules, banners, headlines, a user's past wins
 * and the leaderboards. InfoTexts supplies the fixed texts, whose {origin} placeholders resolve()
 * must fill before they are sent; InfoRpcs combines them with rows from the result store.
 * registerWith() hands the dispatcher one handler per request, and each handler reads its texts,
 * store rows and clock when called. Periods are cut in UTC, and money stays in whole paise until a
 * reply is built.
 */
#include "rpc/InfoRpcs.h"

#include "rpc/RpcDispatcher.h"

#include "platform/json/Json.h"
#include "records/LeaderboardRecords.h"
#include "records/LobbyRecords.h"
#include "records/RpcNames.h"
#include "store/OperatorStore.h"
#include "store/ResultStore.h"

#include <QJsonArray>
#include <QLocale>

namespace ludo::server {

namespace {

template <class T> QJsonArray arrayOf(const QList<T> &list)
{
    QJsonArray out;
    for (const T &item : list)
        out << json::toObject(item);
    return out;
}

// The text of one key of the request, whatever the letter case of the key.
QString field(const QJsonObject &data, QLatin1StringView key)
{
    // The first key that matches wins. A missing key and a value that is not a string both give
    // empty text, so the handlers need no separate check for them.
    for (auto it = data.constBegin(); it != data.constEnd(); ++it) {
        if (it.key().compare(key, Qt::CaseInsensitive) == 0)
            return it.value().toString();
    }
    return {};
}

qint64 secs(const QDateTime &t) { return t.toSecsSinceEpoch(); }

QDateTime monthStart(const QDateTime &now, int monthsBack)
{
    // addMonths() shortens the day where needed (31 March less one month is the last of February),
    // which does no harm as only year and month are used. From 15 January, one month back gives 1
    // December of the year before; a negative monthsBack goes forward.
    const QDate d = now.toUTC().date().addMonths(-monthsBack);
    return QDateTime(QDate(d.year(), d.month(), 1), QTime(0, 0), Qt::UTC);
}

} // namespace

InfoTexts::InfoTexts()
{
    // The entry for requests that name no headline type. It has no lines but must exist, since a
    // key that is not found is answered with a failure.
    headlines.insert(QStringLiteral("NONE"), {});
    headlines.insert(QStringLiteral("LOBBY"), {QStringLiteral("New: timer tables every evening.")});
    headlines.insert(QStringLiteral("SHOP"), {QStringLiteral("Coins here are test coins.")});
    headlines.insert(QStringLiteral("WITHDRAW"), {QStringLiteral("Nothing is paid out on the development server.")});
    const std::pair<const char *, const char *> variants[] = {
        {"CLASSIC", "Bring all four pawns into the win box first. A six opens a pawn; a six, a capture or a pawn "
                    "reaching home gives another roll."},
        {"QUICK", "One pawn: the first player to bring a single pawn home wins."},
        {"TWOGOTI", "Two pawns: the first player to bring two pawns home wins."},
        {"TURBO", "Turbo: pawns start outside the yard and the numbers to come are shown. A captured pawn goes "
                  "back to its start cell."},
        {"CLASSICFIXTIME", "Timer: every step scores a point, captures and the win box score more. The highest "
                           "score when the clock runs out wins."},
        {"TOURNAMENT", "Tournament: play your rolls alone and score as many points as you can; the leaderboard "
                       "ranks every entry when the tournament ends."},
    };
    for (const auto &[mode, text] : variants)
        rules << GameRulesModel{QString::fromLatin1(mode), QString::fromLatin1(text)};
    banners << BannerDataModel{QStringLiteral("welcome"), QStringLiteral("{origin}/pages/about"),
                               QStringLiteral("{origin}/media/banner-welcome.png")}
            << BannerDataModel{QStringLiteral("rules"), QStringLiteral("{origin}/pages/rules"),
                               QStringLiteral("{origin}/media/banner-rules.png")};
}

// Replaces the placeholders in place, so a second call with another address finds nothing left to
// replace. A new text that uses {origin} has to be added here, or clients receive the placeholder
// itself.
void InfoTexts::resolve(const QString &origin)
{
    const auto fill = [&origin](QString &text) { text.replace(QLatin1String("{origin}"), origin); };
    fill(referBanner);
    fill(winBanner);
    for (BannerDataModel &b : banners) {
        fill(b.Url);
        fill(b.Img);
    }
}

// An empty Clock falls back to the system time in UTC; passing one lets the caller fix the time
// from which the leaderboard periods are reckoned.
InfoRpcs::InfoRpcs(InfoTexts texts, ResultStore &results, Clock now)
    : m_texts(std::move(texts)), m_results(results), m_now(now ? std::move(now) : [] { return QDateTime::currentDateTimeUtc(); })
{
}

QString InfoRpcs::notice() const
{
    // The operator's text goes before the configured one and is looked up on each call, so a
    // change shows with the next request. Without an operator store, or with no text set in it,
    // the configured notice stands.
    if (m_operator) {
        if (const auto set = m_operator->text(OperatorStore::NoticeKey))
            return *set;
    }
    return m_texts.notice;
}

QString InfoRpcs::maskedNumber(const QString &number)
{
    const QString digits = number.trimmed();
    // Below six characters the two at each end would leave at most one hidden, so all become
    // stars. 9876543210 turns into 98******10, which keeps the length; an empty number stays
    // empty.
    if (digits.size() < 6)
        return QString(digits.size(), QLatin1Char('*'));
    return digits.left(2) + QString(digits.size() - 4, QLatin1Char('*')) + digits.right(2);
}

QString InfoRpcs::moneyText(qint64 paise)
{
    // Whole rupees are written without decimals, others with two: 1000 paise gives "10", 1250
    // gives "12.50".
    if (paise % 100 == 0)
        return QString::number(paise / 100);
    return QString::number(double(paise) / 100.0, 'f', 2);
}

// The handlers capture this, so the object must live as long as the dispatcher may call them.
void InfoRpcs::registerWith(RpcDispatcher &dispatcher)
{
    using Scope = RpcDispatcher::Scope;
    dispatcher.add(RPC::NOTICE, Scope::User, [this](const RpcCall &) { return RpcReply::record(NoticeModel{notice()}); });
    dispatcher.add(RPC::LEADERBOARD_RULES, Scope::User,
                   [this](const RpcCall &) { return RpcReply::record(NoticeModel{m_texts.leaderboardRules}); });
    // The rules are asked before sign-in too (the settings dialog of a guest).
    dispatcher.add(RPC::GAME_RULES, Scope::Anyone, [this](const RpcCall &) { return RpcReply::ok(arrayOf(m_texts.rules)); });

    // The sign-in pushes the banners (RpcPush::banners); a client may also ask for them again.
    dispatcher.add(RPC::BANNER_LIST, Scope::User, [this](const RpcCall &) { return RpcReply::ok(arrayOf(m_texts.banners)); });

    dispatcher.add(RPC::GET_HEADLINES, Scope::User, [this](const RpcCall &call) {
        const QString type = field(call.data, QLatin1StringView("HType"));
        const auto it = m_texts.headlines.constFind(type.isEmpty() ? QStringLiteral("NONE") : type);
        if (it == m_texts.headlines.constEnd())
            return RpcReply::fail(QStringLiteral("Unknown headline type"));
        QList<HeadlinesDataModel> list;
        for (const QString &line : *it)
            list << HeadlinesDataModel{line};
        return RpcReply::ok(arrayOf(list));
    });

    dispatcher.add(RPC::GET_GAME_WIN_DETAILS, Scope::User, [this](const RpcCall &call) {
        const QString kind = field(call.data, QLatin1StringView("WinType"));
        static const QStringList kinds = {QStringLiteral("TWO_PLAYER"), QStringLiteral("FOUR_PLAYER"), QStringLiteral("PRIVATE")};
        // Unlike the key, the value must match in exact letter case. Checking it here keeps a
        // misspelt kind from looking like a player without wins.
        if (!kinds.contains(kind))
            return RpcReply::fail(QStringLiteral("Unknown win type"));
        // Display texts in one fixed form, whatever the process locale is.
        const QLocale display(QLocale::English, QLocale::India);
        QList<GameDetails> rows;
        for (const GameResult &r : m_results.resultsOf(call.userId, kind)) {
            // Both date fields below come from this one UTC time: Date is for display, WinDate is
            // the ISO 8601 form.
            const QDateTime at = QDateTime::fromSecsSinceEpoch(r.finishedAt, Qt::UTC);
            GameDetails d;
            d.Game = r.mode;
            d.UserId = r.userId;
            d.Bet = moneyText(r.betPaise);
            d.WinRank = QString::number(r.rank);
            d.WinAmt = moneyText(r.winPaise);
            d.Date = display.toString(at, QStringLiteral("dd-MM-yy hh:mm AP"));
            d.WinDate = at.toString(Qt::ISODate);
            rows << d;
        }
        return RpcReply::ok(arrayOf(rows));
    });

    // Rank is the place in the list, counted from 1, so the store's order decides it and equal
    // points still get different ranks. The scale divides the stored points: 1 leaves counts as
    // they are, 100 turns 12550 paise into 125.5 rupees. Numbers are masked here, so no board row
    // carries a full one.
    const auto boardRows = [](const QList<BoardEntry> &entries, double scale) {
        QList<LeaderboardModel> rows;
        qint64 rank = 0;
        for (const BoardEntry &e : entries) {
            LeaderboardModel m;
            m.UserId = e.userId;
            m.Name = e.name;
            m.Rank = ++rank;
            m.Points = double(e.points) / scale;
            m.Pic = e.pic;
            m.MobNo = maskedNumber(e.mobNo);
            rows << m;
        }
        return rows;
    };

    dispatcher.add(RPC::GET_LEADERBOARD_LIST, Scope::User, [this, boardRows](const RpcCall &call) {
        const QString time = field(call.data, QLatin1StringView("Time"));
        const QDateTime now = m_now();
        if (time == QLatin1String("CurrentMonth")) {
            LeaderboardDataModel board;
            board.Img = m_texts.referBanner;
            board.Rules = m_texts.leaderboardRules;
            // The -1 asks for the start of next month, so the period spans the whole current
            // month. Both bounds come from the same now; reading the clock twice could straddle
            // the turn of a month.
            board.LeaderBoardData =
                boardRows(m_results.referralBoard(secs(monthStart(now, 0)), secs(monthStart(now, -1))), 1);
            return RpcReply::record(board);
        }
        if (time == QLatin1String("LastMonth")) {
            // Answered under a name of its own: the client keeps a second slot for it.
            const QDateTime from = monthStart(now, 1);
            LeaderBoardPrevious group;
            group.Img = m_texts.referBanner;
            group.MonthYear = QLocale(QLocale::English).toString(from.date(), QStringLiteral("MMMM yyyy"));
            // This period ends at the very second where CurrentMonth begins, so the two leave no
            // gap. Each row repeats the month's name from the group.
            for (const LeaderboardModel &m : boardRows(m_results.referralBoard(secs(from), secs(monthStart(now, 0))), 1))
                group.Players << LeaderboardModelPrevious{m.Name, group.MonthYear, m.Rank, m.Points, m.Pic, m.MobNo, m.UserId};
            RpcReply reply = RpcReply::ok(arrayOf(QList<LeaderBoardPrevious>{group}));
            reply.Method = RPC::GET_LEADERBOARD_LIST_PREVIOUS;
            return reply;
        }
        return RpcReply::fail(QStringLiteral("Unknown period"));
    });

    dispatcher.add(RPC::GET_WIN_LEADERBOARD_LIST, Scope::User, [this, boardRows](const RpcCall &call) {
        const QString time = field(call.data, QLatin1StringView("Time"));
        const QDateTime now = m_now();
        // Stays 0, the epoch, for "All"; "Daily" and "Month" move it to the start of the UTC day
        // or month. Other values, empty text included, are refused.
        qint64 from = 0;
        if (time == QLatin1String("Daily"))
            from = secs(QDateTime(now.toUTC().date(), QTime(0, 0), Qt::UTC));
        else if (time == QLatin1String("Month"))
            from = secs(monthStart(now, 0));
        else if (time != QLatin1String("All"))
            return RpcReply::fail(QStringLiteral("Unknown period"));
        LeaderBoardWin board;
        board.Date = now.toString(Qt::ISODate);
        board.Type = time;
        board.Img = m_texts.winBanner;
        // Points are rupees won.
        board.LeaderBoardData = boardRows(m_results.winBoard(from, secs(now) + 1), 100.0);
        return RpcReply::record(board);
    });
}

} // namespace ludo::server
