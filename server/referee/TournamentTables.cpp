/*
 * Takes paid entries for the one tournament in the settings and follows each to a score or a
 * refund. A join request is entered in the store first, then gets a reserved solo table and a
 * deadline, with m_promises tying the room id to the paid entry. From there either the table is
 * joined and its game ends in finish, or deadlinePassed withdraws the room and gives the fee back.
 * The list, details and join answers share the same settings, store counts and clock. The
 * callbacks given to the dispatcher hold this object, so it must outlive their use.
 */
#include "referee/TournamentTables.h"

#include "referee/TableRooms.h"

#include "platform/Log.h"
#include "platform/json/Json.h"
#include "records/CurrentGameDataModel.h"
#include "records/ApiMethod.h"
#include "records/TournamentRecords.h"
#include "rpc/RpcDispatcher.h"
#include "store/TournamentStore.h"
#include "store/WalletStore.h"

#include <QJsonArray>
#include <QTimeZone>

namespace ludo::server {

namespace {

// A text without a zone parses as local time; setTimeZone keeps its clock reading and takes it as
// UTC, so 10:00 means 10:00 UTC whatever zone the machine is in. A text with its own offset is
// left alone. Empty or malformed text gives an invalid time, which isLive takes as no bound.
QDateTime parsed(const QString &text)
{
    QDateTime t = QDateTime::fromString(text, Qt::ISODate);
    if (t.isValid() && t.timeSpec() == Qt::LocalTime)
        t.setTimeZone(QTimeZone::utc());
    return t;
}

QString shown(const QDateTime &t) { return t.toUTC().toString(Qt::ISODate); }

// Rounds rather than truncates: 0.29 * 100 is 28.999... in binary floating point, and a plain cast
// would lose a paisa and give 28.
qint64 paise(double rupees) { return qRound64(rupees * 100); }

} // namespace

TournamentTables::TournamentTables(TableRooms &tables, TournamentStore &store, Scheduler &scheduler,
                                   TournamentSettings settings, QString pluginUrl, BalancePush push, QObject *parent)
    : QObject(parent), m_tables(tables), m_store(store), m_scheduler(scheduler), m_settings(std::move(settings)),
      m_pluginUrl(std::move(pluginUrl)), m_push(std::move(push)), m_clock([] { return QDateTime::currentDateTimeUtc(); })
{
    m_tables.setTournamentBoard(this);
    // No table outlives the process: an entry still open from an earlier run can never be played,
    // and its fee goes back.
    for (const qint64 entryId : m_store.openEntries()) {
        QString error;
        // A refund that fails is logged and the loop goes on, so one bad entry does not hold up
        // the others.
        if (m_store.refund(entryId, &error))
            LUDO_LOG(QStringLiteral("tournament::entry %1 left open by an earlier run: refunded").arg(entryId));
        else
            LUDO_LOG(QStringLiteral("tournament::entry %1 not refunded: %2").arg(entryId).arg(error));
    }
}

// The pending deadlines hold this object and must be cancelled before it goes. Nothing is refunded
// here: entries still open stay in the store, and the next constructor pays them back.
TournamentTables::~TournamentTables()
{
    m_tables.setTournamentBoard(nullptr);
    for (const Promise &p : std::as_const(m_promises))
        m_scheduler.cancel(p.deadline);
}

// The start belongs to the live time and the end does not: with 10:00 to 11:00, 10:00:00 is live
// and 11:00:00 is not. A bound that is empty or does not parse leaves that side open.
bool TournamentTables::isLive() const
{
    if (!m_settings.enabled())
        return false;
    const QDateTime now = m_clock();
    const QDateTime start = parsed(m_settings.StartTime);
    const QDateTime end = parsed(m_settings.EndTime);
    return (!start.isValid() || now >= start) && (!end.isValid() || now < end);
}

// Clamped at 0 because the stored count can exceed the limit: with MaxEntry lowered to 3 after 5
// entries, the difference is -2. Outside the live time the answer is 0 whatever was used.
int TournamentTables::entriesLeft(const QString &userId) const
{
    if (!isLive())
        return 0;
    return std::max(0, m_settings.MaxEntry - m_store.entriesOf(m_settings.Id, userId));
}

// With no leader yet the answer is a default record, not an error.
TournyTopPlayerInfo TournamentTables::leader(const QString &tournamentId) const
{
    const std::optional<TournamentStore::Leader> best = m_store.leader(tournamentId);
    return best ? TournyTopPlayerInfo{best->name, best->picUrl, best->score} : TournyTopPlayerInfo{};
}

// Stores the score, then compares the leader from before with the one after to decide whether the
// tables must be told. It also answers for a tournament id other than the current one, but then
// with no entries left.
TournyGameEndData TournamentTables::finish(const QString &tournamentId, qint64 entryId, const QString &userId, int score)
{
    // Must be read before m_store.finish, which may put this very score on top.
    const std::optional<TournamentStore::Leader> before = m_store.leader(tournamentId);
    if (!m_store.finish(entryId, score)) {
        // Kept once: a second end of the same entry answers what was stored.
        score = m_store.scoreOf(entryId).value_or(score);
    }
    const std::optional<TournamentStore::Leader> after = m_store.leader(tournamentId);
    LUDO_LOG(QStringLiteral("tournament::%1::entry %2 of %3 scored %4").arg(tournamentId).arg(entryId).arg(userId).arg(score));
    // Both user and score count: a leader who improves from 40 to 55 is announced again, while a
    // game that ends below the best changes neither and sends nothing.
    if (after && (!before || before->userId != after->userId || before->score != after->score))
        m_tables.tournamentLeaderChanged(tournamentId, TournyTopPlayerInfo{after->name, after->picUrl, after->score});
    TournyGameEndData end;
    end.YourScore = score;
    // Never below the player's own score, and equal to it when the store names no leader.
    end.TopScore = after ? std::max(after->score, score) : score;
    end.EntryLeft = tournamentId == m_settings.Id ? entriesLeft(userId) : 0;
    return end;
}

// Runs once for each promise unless the destructor cancels it. A promise stays in m_promises after
// its table is joined and is only cleared here, so an entry in the map does not mean that the
// table is still waiting.
void TournamentTables::deadlinePassed(const QString &roomId)
{
    const Promise promise = m_promises.take(roomId);
    // The room is withdrawn before the fee goes back. In the other order a refunded entry could
    // still have a table to join.
    if (!m_tables.dropTournamentRoom(roomId))
        return; // joined in time
    QString error;
    if (m_store.refund(promise.entryId, &error)) {
        LUDO_LOG(QStringLiteral("tournament::entry %1 of %2 not played in time: refunded").arg(promise.entryId).arg(promise.userId));
        if (m_push)
            m_push(promise.userId);
    } else {
        LUDO_LOG(QStringLiteral("tournament::entry %1 not refunded: %2").arg(promise.entryId).arg(error));
    }
}

void TournamentTables::registerApiWith(RpcDispatcher &dispatcher)
{
    // Shared by details and join: the tournament must be enabled and the request must name its id.
    // Whether it is live is a separate question, which join asks itself.
    const auto ours = [this](const RpcCall &call) {
        return m_settings.enabled() && call.data.value(QLatin1String("Tid")).toString() == m_settings.Id;
    };
    dispatcher.add(ApiMethod::GET_LIVE_TOURNAMENT_LIST, RpcDispatcher::Scope::User, [this](const RpcCall &call) {
        QJsonArray list;
        // The list holds one tournament or none; before the start and after the end it is empty.
        if (isLive()) {
            TournamentLiveDataModel live;
            live.TId = m_settings.Id;
            live.PrizePool = m_settings.PrizePool;
            live.TotalEntries = m_settings.TotalEntries;
            live.Entries = m_store.entriesOfAll(m_settings.Id);
            live.Prize = m_settings.FirstPrize;
            live.MaxEntry = m_settings.MaxEntry;
            live.StartTime = m_settings.StartTime.isEmpty() ? shown(m_clock()) : shown(parsed(m_settings.StartTime));
            live.EndTime = m_settings.EndTime.isEmpty() ? shown(m_clock().addDays(1)) : shown(parsed(m_settings.EndTime));
            live.CurrentTime = shown(m_clock());
            live.IsTop = m_store.entriesOf(m_settings.Id, call.userId) > 0;
            live.EntryFee = float(m_settings.EntryFee);
            list << json::toObject(live);
        }
        return RpcReply::ok(list);
    });
    dispatcher.add(ApiMethod::GET_TOURNAMENT_DETAILS, RpcDispatcher::Scope::User, [this, ours](const RpcCall &call) {
        // Details are also answered before the start and after the end, since isLive is not asked
        // here.
        if (!ours(call))
            return RpcReply::fail(QStringLiteral("No such tournament"));
        TournamentDetailsModel details;
        details.TId = m_settings.Id;
        details.PrizePool = m_settings.PrizePool;
        details.TotalEntries = m_settings.TotalEntries;
        details.Entries = m_store.entriesOfAll(m_settings.Id);
        details.Prize = m_settings.FirstPrize;
        details.MaxEntry = m_settings.MaxEntry;
        details.CurrentTime = shown(m_clock());
        details.StartTime = m_settings.StartTime.isEmpty() ? details.CurrentTime : shown(parsed(m_settings.StartTime));
        details.EndTime = m_settings.EndTime.isEmpty() ? shown(m_clock().addDays(1)) : shown(parsed(m_settings.EndTime));
        details.EntryFee = float(m_settings.EntryFee);
        // entriesLeft is 0 outside the live time too, so the same text is shown then, even to a
        // user who never entered.
        details.PlayStatus = entriesLeft(call.userId) > 0 ? QStringLiteral("Play") : QStringLiteral("No entries left");
        details.Notes = {QStringLiteral("%1 rolls per game; the best score of your entries counts.").arg(m_settings.Rolls)};
        return RpcReply::record(details);
    });
    dispatcher.add(ApiMethod::JOIN_TOURNAMENT, RpcDispatcher::Scope::User, [this, ours](const RpcCall &call) {
        // The dispatcher has refused any UserId but the proved one; call.userId is that user.
        if (!ours(call))
            return RpcReply::fail(QStringLiteral("No such tournament"));
        if (!isLive())
            return RpcReply::fail(QStringLiteral("The tournament is not live"));
        // Tables and store count in paise while the client's record carries rupees: a fee of 2.5
        // is 250 here and 2.5 in game.Bet.
        const TableConfig config = m_tables.catalog().tournamentTable(m_settings.Id, paise(m_settings.EntryFee),
                                                                      paise(m_settings.PrizePool), m_settings.Rolls);
        // Captures by reference, so it may only be called while this handler runs. The first join
        // and a repeated one both answer through it and get the same form of record.
        const auto answer = [&](const TableRooms::TournamentRoom &room) {
            CurrentGameDataModel game;
            game.gameMode = GameMode::TOURNAMENT;
            game.RoomName = room.roomName;
            game.LobbyId = room.lobbyId;
            game.LobbyName = room.lobbyName;
            game.RoomId = room.roomId;
            game.IsSearchingEnable = false;
            game.MaxPlayer = 1;
            game.Bet = m_settings.EntryFee;
            game.PluginUrl = m_pluginUrl;
            game.TId = m_settings.Id;
            return RpcReply::record(game);
        };
        // A second tap before the table was joined gets the same table, not a second entry.
        if (const QString waiting = m_tables.reservedRoomOf(call.userId, m_settings.Id); !waiting.isEmpty()) {
            if (const auto room = m_tables.reservation(waiting))
                return answer(*room);
        }
        // Asked after the reservation lookup, so that a waiting table is handed out again first,
        // and before m_store.enter, so that a user at another table is refused without paying.
        if (m_tables.isPlaying(call.userId))
            return RpcReply::fail(QStringLiteral("You are playing at another table"));
        TournamentStore::Limits limits;
        limits.feePaise = paise(m_settings.EntryFee);
        limits.entriesPerUser = m_settings.MaxEntry;
        limits.totalEntries = m_settings.TotalEntries;
        QString why;
        // The fee is taken here, so every refusal above costs the user nothing. From here on the
        // entry needs a promise, or no deadline would give its fee back.
        const std::optional<TournamentStore::Entry> entry = m_store.enter(m_settings.Id, call.userId, limits, &why);
        if (!entry)
            return RpcReply::fail(why.isEmpty() ? QStringLiteral("The entry could not be made") : why);
        TableConfig table = config;
        table.pluginUrl = m_pluginUrl;
        // The entry id travels with the table, because finish needs it to store the score under
        // the right entry.
        table.tournamentEntry = entry->id;
        const TableRooms::TournamentRoom room = m_tables.reserveTournamentRoom(call.userId, table);
        Promise promise{entry->id, call.userId, 0};
        // The callback takes its own copy of the room id, as room is gone when the deadline fires.
        promise.deadline = m_scheduler.after(JoinDeadline, [this, roomId = room.roomId] { deadlinePassed(roomId); }, this);
        m_promises.insert(room.roomId, promise);
        LUDO_LOG(QStringLiteral("tournament::%1::entry %2 for %3, table %4").arg(m_settings.Id).arg(entry->id).arg(call.userId, room.roomId));
        // A free entry leaves the balance as it was, so there is nothing to push.
        if (m_push && limits.feePaise > 0)
            m_push(call.userId);
        return answer(room);
    });
}

} // namespace ludo::server
