/*
 * Plain value records that carry tournament data out of the API answers. Each struct pairs public
 * fields with a matching Q_PROPERTY list, so code can reach a field directly in C++ or by name
 * through the Qt meta-object. The leaderboard answer owns its rows by value, and copies of it
 * share the list until one of them changes it. The types have no signals, so a changed field
 * announces nothing and a holder has to compare old and new records with the defaulted equality.
 */
#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

// The records of the tournament API answers. Date-times stay the texts the server sent; the screens
// parse them where they show them.
namespace ludo {

// One entry of the live list.
struct TournamentLiveDataModel
{
    // Q_GADGET leaves the access level at private, so the "public:" after the property list is
    // what keeps the fields reachable. A renamed field must be renamed in its MEMBER clause as
    // well.
    Q_GADGET
    Q_PROPERTY(QString TId MEMBER TId)
    Q_PROPERTY(double PrizePool MEMBER PrizePool)
    Q_PROPERTY(qint32 TotalEntries MEMBER TotalEntries)
    Q_PROPERTY(qint32 Entries MEMBER Entries)
    Q_PROPERTY(double Prize MEMBER Prize)
    Q_PROPERTY(qint32 MaxEntry MEMBER MaxEntry)
    Q_PROPERTY(QString EndTime MEMBER EndTime)
    Q_PROPERTY(QString StartTime MEMBER StartTime)
    Q_PROPERTY(QString CurrentTime MEMBER CurrentTime)
    Q_PROPERTY(bool IsTop MEMBER IsTop)
    Q_PROPERTY(float EntryFee MEMBER EntryFee)
    Q_PROPERTY(qint32 AssuredWinners MEMBER AssuredWinners)
public:
    QString TId;
    double PrizePool = 0;
    qint32 TotalEntries = 0;
    qint32 Entries = 0;
    double Prize = 0;
    qint32 MaxEntry = 0;
    // Equality compares the times character by character, so two spellings of the same instant
    // count as different.
    QString EndTime;
    QString StartTime;
    QString CurrentTime;
    bool IsTop = false;
    // A float holds every whole number exactly only up to 16777216; 16777217 would be stored as
    // 16777216.
    float EntryFee = 0;
    qint32 AssuredWinners = 0;

    bool operator==(const TournamentLiveDataModel &) const = default;
};

// The answer of "tournamentdetails".
struct TournamentDetailsModel
{
    // Repeats the fields of the live entry except AssuredWinners without a shared base, so a
    // change to a common field has to be made in both structs.
    Q_GADGET
    Q_PROPERTY(QString TId MEMBER TId)
    Q_PROPERTY(double PrizePool MEMBER PrizePool)
    Q_PROPERTY(qint32 TotalEntries MEMBER TotalEntries)
    Q_PROPERTY(qint32 Entries MEMBER Entries)
    Q_PROPERTY(double Prize MEMBER Prize)
    Q_PROPERTY(qint32 MaxEntry MEMBER MaxEntry)
    Q_PROPERTY(QString EndTime MEMBER EndTime)
    Q_PROPERTY(QString StartTime MEMBER StartTime)
    Q_PROPERTY(QString CurrentTime MEMBER CurrentTime)
    Q_PROPERTY(bool IsTop MEMBER IsTop)
    Q_PROPERTY(float EntryFee MEMBER EntryFee)
    Q_PROPERTY(QString PlayStatus MEMBER PlayStatus)
    Q_PROPERTY(QStringList Notes MEMBER Notes)
public:
    QString TId;
    double PrizePool = 0;
    qint32 TotalEntries = 0;
    qint32 Entries = 0;
    double Prize = 0;
    qint32 MaxEntry = 0;
    QString EndTime;
    QString StartTime;
    QString CurrentTime;
    bool IsTop = false;
    float EntryFee = 0;
    QString PlayStatus;
    QStringList Notes;

    bool operator==(const TournamentDetailsModel &) const = default;
};

// One entry of the completed list.
struct TournamentCompletedDataModel
{
    Q_GADGET
    Q_PROPERTY(QString TId MEMBER TId)
    Q_PROPERTY(double PrizePool MEMBER PrizePool)
    Q_PROPERTY(double FirstPrize MEMBER FirstPrize)
    Q_PROPERTY(double EntryAmt MEMBER EntryAmt)
    Q_PROPERTY(double WinAmt MEMBER WinAmt)
    Q_PROPERTY(qint32 EntriesPlayed MEMBER EntriesPlayed)
    Q_PROPERTY(QString CompletedTime MEMBER CompletedTime)
public:
    QString TId;
    double PrizePool = 0;
    double FirstPrize = 0;
    double EntryAmt = 0;
    double WinAmt = 0;
    qint32 EntriesPlayed = 0;
    QString CompletedTime;

    bool operator==(const TournamentCompletedDataModel &) const = default;
};

// One row of the prize table.
struct TournamentWinningsDataModel
{
    Q_GADGET
    Q_PROPERTY(QString Rank MEMBER Rank)
    Q_PROPERTY(double Winning MEMBER Winning)
public:
    // Text here but a number in the leaderboard row: sorted as text, "10" comes before "9".
    QString Rank;
    double Winning = 0;

    bool operator==(const TournamentWinningsDataModel &) const = default;
};

// Row type of TournamentLeaderboardModel, defined before it because that struct's defaulted
// comparison walks the rows with this operator==.
struct TournamentLeaderboardDataModel
{
    Q_GADGET
    Q_PROPERTY(bool IsTop MEMBER IsTop)
    Q_PROPERTY(QString PlayerName MEMBER PlayerName)
    Q_PROPERTY(qint32 Entry MEMBER Entry)
    Q_PROPERTY(double WinAmt MEMBER WinAmt)
    Q_PROPERTY(qint32 Score MEMBER Score)
    Q_PROPERTY(qint32 Rank MEMBER Rank)
public:
    bool IsTop = false;
    QString PlayerName;
    qint32 Entry = 0;
    double WinAmt = 0;
    qint32 Score = 0;
    qint32 Rank = 0;

    bool operator==(const TournamentLeaderboardDataModel &) const = default;
};

// The answer of "tournamentleaderboardlist".
struct TournamentLeaderboardModel
{
    Q_GADGET
    Q_PROPERTY(QList<ludo::TournamentLeaderboardDataModel> LeaderboardList MEMBER LeaderboardList)
    Q_PROPERTY(bool IsCompletedTournament MEMBER IsCompletedTournament)
public:
    // Order counts in the comparison: the same rows in another order make two answers unequal.
    QList<TournamentLeaderboardDataModel> LeaderboardList;
    bool IsCompletedTournament = false;

    bool operator==(const TournamentLeaderboardModel &) const = default;
};

} // namespace ludo

// Stands after the closing namespace because the macro specialises a global Qt template, hence the
// qualified names. It lets the records travel in a QVariant.
Q_DECLARE_METATYPE(ludo::TournamentLiveDataModel)
Q_DECLARE_METATYPE(ludo::TournamentDetailsModel)
Q_DECLARE_METATYPE(ludo::TournamentCompletedDataModel)
Q_DECLARE_METATYPE(ludo::TournamentWinningsDataModel)
Q_DECLARE_METATYPE(ludo::TournamentLeaderboardDataModel)
Q_DECLARE_METATYPE(ludo::TournamentLeaderboardModel)
