#pragma once

#include "records/Vocabulary.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace ludo::sim {

struct OnlineOptions
{
    qint64 games = 10;
    GameMode variant = GameMode::CLASSIC;
    int players = 2;    // seats of each table
    int tables = 4;     // tables played at the same time
    bool bots = false;  // one seat of each table is left to the server's bots
    bool faults = false;
    quint32 seed = 1;
    // Every wait of the referee is this share of its real length; the screens' clock runs at the
    // inverse rate, so both sides keep the same timing relative to each other.
    double pace = 0.1;
    double bet = 0;     // the entry in rupees; above 0 every screen starts with a deposit and the
                        // ledger rows of each game are checked against its result (TOURNAMENT:
                        // the entry fee, TournamentFee when 0; its tables are solo and always paid)
    QString serverExecutable;
    double stallSeconds = 60; // no table event for this long (real time) ends the run as stuck
};

struct OnlineResult
{
    qint64 games = 0;          // games that reached their winners
    qint64 boardsCompared = 0; // a screen's board set against the board rebuilt from its events
    qint64 mismatches = 0;
    qint64 crossCompared = 0;  // two screens' boards set against each other before the same move
    qint64 moves = 0;
    qint64 faults = 0;         // faults injected in games
    QMap<QString, qint64> faultsByKind;
    QMap<QString, qint64> recovered; // faults after which the screen had the server's resync
    QMap<QString, qint64> overFirst; // ... the game ended before any resync
    QMap<QString, qint64> putOut;    // ... the player was put out (its turns ran out while away)
    QMap<QString, qint64> gaveUp;    // ... the screen's table gave up and went back to the lobby
    qint64 tablesGivenUp = 0;
    qint64 differedWhileRecovering = 0; // boards that differed between a fault and the resync after it
    qint64 serverRestarts = 0;
    qint64 walkingAtMove = 0;
    qint64 unplannedResyncs = 0; // resyncs in a game that no injected fault asked for  // a move arrived while the screen still walked the previous one
    // The fair dice check of each screen at its game's end: verified, failed, or nothing to check
    // (no commitment, or no reveal reached the screen).
    qint64 fairVerified = 0;
    qint64 fairMismatches = 0;
    qint64 fairUnchecked = 0;
    // Paid tables: games whose ledger rows were read at the game's end, and games whose rows were
    // not exactly the entries of its players and the prize of its winner.
    qint64 moneyChecked = 0;
    qint64 moneyMismatches = 0;
    // Tournament tables: games whose end (TOURNY_GAME_END) was checked against the screen's points
    // and the board's, and against the entries the player has left; entries the server refused.
    qint64 scoresChecked = 0;
    qint64 scoreMismatches = 0;
    qint64 entriesRefused = 0;
    double seconds = 0;
    bool stuck = false;
    QString error;             // the run could not be made at all
    QStringList details;       // the first mismatches, with what differed
    QStringList givenUpWhy;    // the log line behind the first tables given up
};

// The entry fee of the simulation's tournament when --bet gives none, in rupees.
constexpr double TournamentFee = 10;

OnlineResult runOnline(const OnlineOptions &options);

// The result as the one JSON line of --json, and back (the processes of one run report this way).
QJsonObject onlineResultJson(const OnlineResult &result);
OnlineResult onlineResultFromJson(const QJsonObject &json);
// Adds another process's figures (the seconds are the run's own).
void addOnlineResult(OnlineResult &into, const OnlineResult &from);

// The run split over processes, each a ludo-sim --online of its own with its own ludo-server
// child, the tables and games shared out, process i with the seed + i and the player count
// playerCounts[i % size]. program is this executable.
OnlineResult runOnlineProcesses(const OnlineOptions &options, int processes, const QList<int> &playerCounts,
                                const QString &program);

} // namespace ludo::sim
