#pragma once

#include "records/TableInfoModel.h"
#include "records/Vocabulary.h"

#include <QString>

namespace ludo::server {

// Everything one table plays by: its kind, size and money, and the variant's timers and limits.
// Times in seconds on the server's scheduler. A lobby's bet level gives the kind and the money;
// forVariant fills in the rest.
struct TableConfig
{
    GameType type = GameType::ONLINE;
    GameMode mode = GameMode::CLASSIC;
    int maxPlayer = 2;
    qint64 betPaise = 0;  // the entry
    qint64 prizePaise = 0; // what rank 1 wins
    QString lobbyName;
    QString roomName;
    QString roomCode; // private tables: the code friends join with
    QString plugin = QStringLiteral("LudoPlugin");
    QString pluginUrl;
    QString tournamentId;
    qint64 tournamentEntry = 0; // the entry this table plays

    double rollTime = 10;
    double selectTime = 10;
    double turboTime = 10;
    double grace = 1.5;
    double autoRollDelay = 1;
    double autoRollDelayWithChances = 2;
    double noMoveDelay = 1.2;
    double autoMoveDelay = 0.8;
    double startDelay = 3;
    double winnerDelay = 2.6;
    double keepAfterGame = 60;
    double matchDeadline = 60;
    double matchDeadlineWithBots = 15;
    double privateWaiting = 300;
    double readyTimeout = 60;
    double gameLength = 300; // CLASSICFIXTIME's clock
    double botDelay = 1;
    // Every wait of the table times this: a development aid for fast games against real sockets.
    // The screens' animations assume 1.
    double pace = 1;

    int maxTurnSkip = 3;
    bool evenOddEnabled = true; // on tables that may have it at all (evenOddAllowed)
    int evenOddChances = 3;
    int evenOddPurchases = 2;
    bool autoDiceRollEnabled = true;
    bool botsEnabled = false;
    int turboListLength = 20;
    int tournamentRolls = 30;
    int playerTtl = 120;
    int roomTtl = 360;

    // The timers and limits of the variant, on top of the table's kind and money.
    static TableConfig forVariant(GameType type, GameMode mode, int maxPlayer, qint64 betPaise, qint64 prizePaise);

    bool isPrivate() const { return type == GameType::PRIVATE; }
    bool isTurbo() const { return mode == GameMode::TURBO; }
    bool isTournament() const { return mode == GameMode::TOURNAMENT; }
    bool hasPoints() const;
    bool hasClock() const { return mode == GameMode::CLASSICFIXTIME; }
    // Paid tables of the variants with a die the player throws.
    bool evenOddAllowed() const;
    qint64 evenOddCostPaise() const;
    // Whether a captured pawn goes back to the yard, with the client's longer walk back.
    bool capturedGoHome() const;
    // The longest wait for opponents.
    double matchmakingDeadline() const { return botsEnabled ? matchDeadlineWithBots : matchDeadline; }

    // The table record a player receives on GAME_INIT.
    TableInfoModel tableInfo(PinColor pinColor, bool started, bool searching) const;
};

} // namespace ludo::server
