/*
 * Stores the outcome of finished games, one row per player and hand, and derives statistics,
 * histories and leaderboards from those rows on each call, with no running totals to keep in step.
 * put writes a batch as a unit; the reads return zeros or an empty list when a query fails. Both
 * boards shape their SELECT for the same helper, which turns rows into entries by column position.
 */
#include "store/ResultStore.h"

#include "store/Database.h"

#include <QSqlError>
#include <QSqlQuery>

namespace ludo::server {

bool ResultStore::put(const QList<GameResult> &results, QString *error)
{
    QSqlDatabase db = m_database.db();
    // The message is built as an argument, before the rollback runs and can replace the
    // connection's last error.
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        db.rollback();
        return false;
    };
    if (!db.transaction())
        return fail(db.lastError().text());
    for (const GameResult &r : results) {
        QSqlQuery q(db);
        // A row ignored as a duplicate does not fail the batch, so the same results can be put
        // again after an uncertain outcome.
        q.prepare(QStringLiteral("INSERT OR IGNORE INTO game_results"
                                 " (HandId, UserId, Kind, Mode, BetPaise, WinRank, WinPaise, FinishedAt)"
                                 " VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        q.addBindValue(r.handId);
        q.addBindValue(r.userId);
        q.addBindValue(r.kind);
        q.addBindValue(r.mode);
        q.addBindValue(r.betPaise);
        q.addBindValue(r.rank);
        q.addBindValue(r.winPaise);
        q.addBindValue(r.finishedAt);
        if (!q.exec())
            return fail(q.lastError().text());
    }
    if (!db.commit())
        return fail(db.lastError().text());
    return true;
}

int ResultStore::gamesPlayed(const QString &userId) const { return statsOf(userId).played; }

GameStats ResultStore::statsOf(const QString &userId) const
{
    QSqlQuery q(m_database.db());
    // A comparison is 0 or 1 in SQLite, so SUM counts the rows where it holds; over no rows it
    // gives NULL, hence ifnull. Three TWO_PLAYER games ranked 1, 3 and 1 give played 3, won 2,
    // two-player wins 2 and zeros for the rest.
    q.prepare(QStringLiteral("SELECT COUNT(*), ifnull(SUM(WinRank = 1), 0),"
                             " ifnull(SUM(WinRank = 1 AND Kind = 'TWO_PLAYER'), 0),"
                             " ifnull(SUM(WinRank = 1 AND Kind = 'FOUR_PLAYER'), 0),"
                             " ifnull(SUM(WinRank = 1 AND Kind = 'PRIVATE'), 0)"
                             " FROM game_results WHERE UserId = ?"));
    q.addBindValue(userId);
    GameStats s;
    if (!q.exec() || !q.next())
        return s;
    s.played = q.value(0).toInt();
    s.won = q.value(1).toInt();
    s.twoPlayerWins = q.value(2).toInt();
    s.fourPlayerWins = q.value(3).toInt();
    s.privateWins = q.value(4).toInt();
    return s;
}

QList<GameResult> ResultStore::resultsOf(const QString &userId, const QString &kind, int limit) const
{
    QSqlQuery q(m_database.db());
    // FinishedAt has whole seconds, so rowid settles games that ended in the same second: the one
    // inserted later comes first.
    q.prepare(QStringLiteral("SELECT HandId, UserId, Kind, Mode, BetPaise, WinRank, WinPaise, FinishedAt"
                             " FROM game_results WHERE UserId = ? AND Kind = ?"
                             " ORDER BY FinishedAt DESC, rowid DESC LIMIT ?"));
    q.addBindValue(userId);
    q.addBindValue(kind);
    q.addBindValue(limit);
    QList<GameResult> out;
    if (!q.exec())
        return out;
    // Values fill GameResult by position. The SELECT list and the order of the struct's fields
    // must agree; swapping two strings would still compile.
    while (q.next())
        out << GameResult{q.value(0).toString(),   q.value(1).toString(),   q.value(2).toString(),
                          q.value(3).toString(),   q.value(4).toLongLong(), q.value(5).toInt(),
                          q.value(6).toLongLong(), q.value(7).toLongLong()};
    return out;
}

namespace {

// Expects a prepared and bound query whose first five columns are id, name, picture, number and
// points. The sixth, First, serves only the ordering and is not read.
QList<BoardEntry> board(QSqlQuery &q)
{
    QList<BoardEntry> out;
    if (!q.exec())
        return out;
    while (q.next())
        out << BoardEntry{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                          q.value(4).toLongLong()};
    return out;
}

} // namespace

QList<BoardEntry> ResultStore::winBoard(qint64 from, qint64 to, int limit) const
{
    QSqlQuery q(m_database.db());
    // First is the player's earliest paying game inside the span, which orders players with equal
    // winnings. The open upper end keeps a game on the border of two adjoining spans from counting
    // in both.
    q.prepare(QStringLiteral("SELECT u.UserId, u.Name, u.PPic, u.MobNo, SUM(r.WinPaise) AS Won, MIN(r.FinishedAt) AS First"
                             " FROM game_results r JOIN users u ON u.UserId = r.UserId"
                             " WHERE r.FinishedAt >= ? AND r.FinishedAt < ? AND r.WinPaise > 0"
                             " GROUP BY u.UserId ORDER BY Won DESC, First ASC LIMIT ?"));
    q.addBindValue(from);
    q.addBindValue(to);
    q.addBindValue(limit);
    return board(q);
}

QList<BoardEntry> ResultStore::referralBoard(qint64 from, qint64 to, int limit) const
{
    QSqlQuery q(m_database.db());
    // Here u is the user who signed up and r the owner of the code. The test for '' keeps users
    // without a referral from joining to an owner whose code is empty, and nobody scores by
    // referring themselves.
    q.prepare(QStringLiteral("SELECT r.UserId, r.Name, r.PPic, r.MobNo, COUNT(*) AS Referred, MIN(u.CreatedAt) AS First"
                             " FROM users u JOIN users r ON r.RefferCode = u.ReferredBy"
                             " WHERE u.ReferredBy <> '' AND u.UserId <> r.UserId AND u.CreatedAt >= ? AND u.CreatedAt < ?"
                             " GROUP BY r.UserId ORDER BY Referred DESC, First ASC LIMIT ?"));
    q.addBindValue(from);
    q.addBindValue(to);
    q.addBindValue(limit);
    return board(q);
}

} // namespace ludo::server
