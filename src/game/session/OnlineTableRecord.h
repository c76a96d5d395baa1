#pragma once

#include "records/CurrentGameDataModel.h"
#include "records/TableInfoModel.h"
#include "records/Vocabulary.h"

#include <QString>

#include <optional>

namespace ludo {

// The table record an online table opens with, as the lobby's table dialogs fill it: ONLINE, the
// variant, the player count and the bet, with the lobby key "{type}_{mode}_{players}_{bet}" and the
// room name "{type}_{mode}_{bet}" (numbers in their plain form: 10, 12.5, 0.5), matchmaking on.
// Nothing for a variant that is not played at an online table of its own (TOURNAMENT), a player
// count other than 2, 3 or 4, or a negative or non-finite bet.
std::optional<TableInfoModel> onlineTableRecord(GameMode variant, double bet, int players,
                                                PinColor color = PinColor::red);

// The table record of a tournament entry, from the answer of "jointournament": ONLINE, joined by
// the room's ids (IsJoinRoom), red, the answer's variant, size, entry, room, lobby, searching flag,
// PluginUrl (the tournament's game server) and TId.
TableInfoModel tournamentTableRecord(const CurrentGameDataModel &game);

// The record "Play again" opens after a table that was opened with `played`: a local table (against
// the computer, pass-and-play) the same record again; an online matchmaking table a fresh search of
// the same variant, players, bet and colour (onlineTableRecord: no ids, not a join, the pattern
// names, a new joiner). Nothing for a private table, a resumed one (joined by its ids) or a
// tournament's: their rooms are finished or their codes stale.
std::optional<TableInfoModel> playAgainRecord(const TableInfoModel &played);

// The variant of a name as the command line and the developer menu spell it ("CLASSIC",
// "classic", "1goti" is not one): the member names of GameMode that online tables play.
std::optional<GameMode> onlineVariantNamed(const QString &name);

} // namespace ludo
