#pragma once

#include <QList>
#include <QString>

namespace ludo::server {

class Database;

// One player's outcome of one finished online game, as the referee settled it. Kind is the
// statistics dialog's kind of table (TWO_PLAYER, FOUR_PLAYER, PRIVATE).
struct GameResult
{
    QString handId;
    QString userId;
    QString kind;
    QString mode;        // the variant's member name
    qint64 betPaise = 0; // the entry
    int rank = 0;        // 1 is the winner
    qint64 winPaise = 0; // what the game paid this player
    qint64 finishedAt = 0; // seconds since the epoch, UTC
};

// A ranked player of a leaderboard, with what the board shows of them.
struct BoardEntry
{
    QString userId;
    QString name;
    QString pic;
    QString mobNo; // as stored; the caller masks it before it leaves the server
    qint64 points = 0; // paise for winnings, a count for referrals
};

// What a user's results add up to: the profile's statistics.
struct GameStats
{
    int played = 0;
    int won = 0;      // rank 1
    int twoPlayerWins = 0;
    int fourPlayerWins = 0;
    int privateWins = 0;
    bool operator==(const GameStats &) const = default;
};

// The results of finished games, kept for good, and the boards ranked from them and from the
// referrals the users table records. Every query binds its values.
class ResultStore
{
public:
    explicit ResultStore(Database &database) : m_database(database) {}

    static constexpr int MaxRows = 50;

    // Every row in one transaction; a hand written twice keeps its first rows.
    bool put(const QList<GameResult> &results, QString *error = nullptr);
    // How many finished online games the user played (every kind).
    int gamesPlayed(const QString &userId) const;
    // The user's own results of one kind, newest first.
    QList<GameResult> resultsOf(const QString &userId, const QString &kind, int limit = MaxRows) const;
    GameStats statsOf(const QString &userId) const;
    // Players by what they won from `from` (inclusive) to `to` (exclusive), best first; players
    // who won nothing are not ranked. Ties go to whoever got there first.
    QList<BoardEntry> winBoard(qint64 from, qint64 to, int limit = MaxRows) const;
    // Players by how many users signed up with their referral code in the span, best first.
    QList<BoardEntry> referralBoard(qint64 from, qint64 to, int limit = MaxRows) const;

private:
    Database &m_database;
};

} // namespace ludo::server
