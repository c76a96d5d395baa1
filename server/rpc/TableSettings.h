#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

// The online tables' keys of the [lobby] section, next to the play-button keys of LobbyGames: which
// bet levels each variant has, the player counts, the prize share, the timers and the bots.
// Bet lists are entries in rupees separated by commas ("0, 10, 25"); 0 is a free table.
namespace ludo::server {

struct TableSettings
{
    Q_GADGET
    Q_PROPERTY(QString PlayerCounts MEMBER PlayerCounts)
    Q_PROPERTY(QString ClassicBets MEMBER ClassicBets)
    Q_PROPERTY(QString QuickBets MEMBER QuickBets)
    Q_PROPERTY(QString TwoGotiBets MEMBER TwoGotiBets)
    Q_PROPERTY(QString TurboBets MEMBER TurboBets)
    Q_PROPERTY(QString ClassicFixTimeBets MEMBER ClassicFixTimeBets)
    Q_PROPERTY(QString DiceTurboBets MEMBER DiceTurboBets)
    Q_PROPERTY(QString PrivateBets MEMBER PrivateBets)
    Q_PROPERTY(qint32 PrizePercent MEMBER PrizePercent)
    Q_PROPERTY(double LockedFrom MEMBER LockedFrom)
    Q_PROPERTY(qint32 GamesToUnlock MEMBER GamesToUnlock)
    Q_PROPERTY(bool Bots MEMBER Bots)
    Q_PROPERTY(bool BotsOnPaidTables MEMBER BotsOnPaidTables)
    Q_PROPERTY(double MatchmakingWait MEMBER MatchmakingWait)
    Q_PROPERTY(double MatchmakingWaitWithBots MEMBER MatchmakingWaitWithBots)
    Q_PROPERTY(double DisconnectTimeout MEMBER DisconnectTimeout)
    Q_PROPERTY(double RollTime MEMBER RollTime)
    Q_PROPERTY(double SelectTime MEMBER SelectTime)
    Q_PROPERTY(double Grace MEMBER Grace)
    Q_PROPERTY(double GameLength MEMBER GameLength)
    Q_PROPERTY(qint32 MaxTurnSkip MEMBER MaxTurnSkip)
    Q_PROPERTY(bool EvenOdd MEMBER EvenOdd)
    Q_PROPERTY(bool FreeRooms MEMBER FreeRooms)
    Q_PROPERTY(double Pace MEMBER Pace)
    Q_PROPERTY(bool StampEvents MEMBER StampEvents)

public:
    QString PlayerCounts = QStringLiteral("2, 4");
    QString ClassicBets = QStringLiteral("0, 10, 25, 50, 100");
    QString QuickBets = QStringLiteral("0, 10, 25, 50");
    QString TwoGotiBets = QStringLiteral("0, 10, 25");
    QString TurboBets = QStringLiteral("0, 10, 25, 50");
    QString ClassicFixTimeBets = QStringLiteral("0, 10, 25, 50");
    QString DiceTurboBets = QStringLiteral("0, 10, 25");
    QString PrivateBets = QStringLiteral("0, 10, 25, 50, 100");
    qint32 PrizePercent = 90; // of all entries, to rank 1
    // Online entries of this many rupees or more are locked for a player who has finished fewer
    // than GamesToUnlock online games (0: nothing is locked). The bet lists say so (IsLocked) and
    // the join refuses them.
    double LockedFrom = 50;
    qint32 GamesToUnlock = 3;
    bool Bots = false;        // a development aid: empty seats fill with bots after the wait
    bool BotsOnPaidTables = false;
    double MatchmakingWait = 60;
    double MatchmakingWaitWithBots = 15;
    double DisconnectTimeout = 30; // a waiting player gone this long is stood up
    double RollTime = 10;
    double SelectTime = 10;
    double Grace = 1.5;
    double GameLength = 300; // the timer variant's clock
    qint32 MaxTurnSkip = 3;
    bool EvenOdd = true;
    // Rooms in lobbies of any name, without a table: the bare hub, for its own tests and benchmarks.
    bool FreeRooms = false;
    // Every wait of every table times this (0.05 to 1): fast games for tests against real sockets.
    double Pace = 1;
    // For ludo-bench-tables only: every table event carries "SentAtUs", the referee's send time in
    // microseconds of the machine's monotonic clock, beside the envelope's keys (the client reads
    // none it does not know). Off in every deployment.
    bool StampEvents = false;

    // The entries of a bet list in paise; nullopt when the text is not a list of amounts.
    static std::optional<QList<qint64>> betsOf(const QString &text);
    QList<int> playerCounts() const;
    // What is wrong with the values, one text per problem.
    QStringList problems() const;

    bool operator==(const TableSettings &) const = default;
};

} // namespace ludo::server

Q_DECLARE_METATYPE(ludo::server::TableSettings)
