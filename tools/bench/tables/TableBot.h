#pragma once

// One light client of an online table for ludo-bench-tables: a hub peer of BenchNet that joins a
// free table of the lobby, sends GAME_INIT, rolls when SET_PLAYER_TURN names it, clicks a pawn when
// PAWN_SELECTION_TIMER offers one (from its own copy of the board, kept with the rules of
// src/rules), and after SET_WINNER leaves and joins again for the next game. No Qt objects: it
// lives on one io_context thread of the bench.

#include "BenchNet.h"

#include "rules/Rules.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <array>
#include <atomic>
#include <memory>
#include <random>

namespace bench {

// What the bots of one run share: the server, the lobby and the counters.
struct TableRun
{
    Target target;
    std::string lobby = "ONLINE_CLASSIC_4_0";
    ludo::GameMode mode = ludo::GameMode::CLASSIC;
    int thinkMs = 300; // a bot's time to tap, 0.5 to 1.5 times this

    Latencies refereeToClient;            // stamped events, while measuring
    Latencies clickToMove;                // own ON_PAWN_CLICK to its ON_PAWN_CLICK_RESPONSE, while measuring
    std::atomic<long> events{0};          // table events received
    std::atomic<long> stampless{0};       // table events without a send time
    std::atomic<long> moves{0};           // own pawn moves seen (one per move of the table)
    std::atomic<long> rolls{0};           // own rolls sent
    std::atomic<long> gamesStarted{0};    // per bot
    std::atomic<long> gamesFinished{0};   // per bot: SET_WINNER
    std::atomic<long> inGame{0};          // bots between GAME_START_RESPONSE and the end
    std::atomic<long> joins{0};           // OnRoomJoined
    std::atomic<long> joinFailures{0};    // OnRoomJoinFailed
    std::atomic<long> sentOut{0};         // GAME_LEAVE_RESPONSE the bot did not ask for
    std::atomic<long> offersMissed{0};    // a selection the bot's board had no candidate for
    static constexpr int Codes = 140;
    std::array<std::atomic<long>, Codes> byCode{}; // table events received by code, while measuring
};

class TableBot : public std::enable_shared_from_this<TableBot>
{
public:
    TableBot(asio::io_context &io, TableRun &run, const QString &userId, const QString &token, unsigned seed);

    // Signs in (blocking, on the calling thread); false when it failed.
    bool open(HttpLine &http);
    // Reads and joins, on the io_context's thread.
    void start();
    void close();

private:
    void join();
    void leave();
    void onFrame(const std::string &frame);
    void onCall(const std::string &method, const std::string &cipher, std::int64_t receivedAt);
    void onEvent(int code, const QJsonValue &data);
    void sendEvent(int code, QJsonObject fields = {});
    void later(int ms, std::function<void()> fn);
    int think();
    void gameOver();
    void seatPlayers(const QJsonArray &players, bool positions);

    asio::io_context &m_io;
    TableRun &m_run;
    std::string m_userId;
    QString m_user;
    std::string m_token;
    std::shared_ptr<Peer> m_peer;
    std::mt19937 m_random;
    std::string m_roomId, m_lobbyId;
    bool m_playing = false;
    bool m_leaving = false;
    int m_pos = -1;
    int m_tries = 0; // clicks refused in this selection
    std::int64_t m_clickSent = 0; // when the pending click went out
    ludo::rules::BoardState m_board;
    ludo::rules::RuleSet m_rules;
    std::array<QString, 4> m_seatUser;
};

} // namespace bench
