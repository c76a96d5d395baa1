#pragma once

#include "referee/TableOutput.h"
#include "rpc/BackendSettings.h"

#include "platform/Scheduler.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

namespace ludo::server {

class RpcDispatcher;
class TableRooms;
class TournamentStore;

// The tournament of the settings on the tournament endpoint: its live list and details, and
// jointournament, which takes the fee from the server's own record (never from the request) in one
// transaction with the entry and promises the caller a solo table on the tournament's server
// (PluginUrl). A table not joined within JoinDeadline is withdrawn and the fee given back. As the
// tables' board it keeps each game's score, answers the tournament's best, and tells every live
// table of the tournament when the leader changes. Entries left open by an earlier run (their
// tables went with it) are refunded when it is made.
class TournamentTables : public QObject, public TournamentBoard
{
    Q_OBJECT
public:
    using BalancePush = std::function<void(const QString &userId)>;
    using Clock = std::function<QDateTime()>;

    static constexpr double JoinDeadline = 120;

    // pluginUrl: the address of the hub that serves the tables, in the form of the client's
    // serverAddress setting.
    TournamentTables(TableRooms &tables, TournamentStore &store, Scheduler &scheduler, TournamentSettings settings,
                     QString pluginUrl, BalancePush push = {}, QObject *parent = nullptr);
    ~TournamentTables() override;

    // jointournament, livetournamentlist and tournamentdetails; every one for the proved user only.
    void registerApiWith(RpcDispatcher &dispatcher);
    // The wall clock the tournament's start and end are read on (tests set their own).
    void setClock(Clock clock) { m_clock = std::move(clock); }

    bool isLive() const;
    const TournamentSettings &settings() const { return m_settings; }

    TournyTopPlayerInfo leader(const QString &tournamentId) const override;
    TournyGameEndData finish(const QString &tournamentId, qint64 entryId, const QString &userId, int score) override;

private:
    struct Promise
    {
        qint64 entryId = 0;
        QString userId;
        Scheduler::Handle deadline = 0;
    };
    int entriesLeft(const QString &userId) const;
    void deadlinePassed(const QString &roomId);

    TableRooms &m_tables;
    TournamentStore &m_store;
    Scheduler &m_scheduler;
    TournamentSettings m_settings;
    QString m_pluginUrl;
    BalancePush m_push;
    Clock m_clock;
    QHash<QString, Promise> m_promises; // room id -> the entry it was bought for
};

} // namespace ludo::server
