#pragma once

#include "records/LGameRecords.h"
#include "rules/Rules.h"

#include <QList>

namespace ludo::rules {

// What is wrong with the seats of a table that is about to open. The local table writes its own
// seat records, but a referee takes them from the network, so nothing is played on seats that do
// not pass: a player twice would wait for a turn no seat takes, and a table size that does not
// match its seats would rank the player left over above one who finished.
enum class SeatingFault {
    None,
    TableSize,    // not a table of two, three or four players
    SeatNumber,   // a seat number outside 0..3
    SeatTaken,    // two records for one seat
    NoPlayerId,   // a record without a UserId: its moves would reach no seat
    PlayerTwice,  // two records with one UserId
    SeatsOfTable, // not the seats of the table's size (seatsInPlay: two players sit opposite)
    Rank,         // ranks that are not 1, 2, ... once each below the table size, or a finished
                  // player without one
    Pawn,         // a pawn record of no pawn, a pawn twice, or a position off the path
    Board,        // a board the rules cannot play on (BoardState::isValid)
};

// A short English name of the fault, for the log line of a refused table.
const char *seatingFaultName(SeatingFault fault);

// The seat records of a table of maxPlayer players, before anyone is seated.
SeatingFault checkSeating(const QList<LPlayerData> &records, int maxPlayer);
// The seats and pawns a game starts from: the seated seats must be the table's, each with the
// state its rank gives it (WIN exactly with a rank).
SeatingFault checkSeating(const BoardState &state, int maxPlayer);

} // namespace ludo::rules
