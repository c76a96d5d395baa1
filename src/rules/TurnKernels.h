#pragma once

// The pieces of the turn path that the rule functions, the computer and the referee share, written
// to be inlined into one another. Not part of the rules' interface: include it from the rule sources
// only.
//
// A seat's four positions are read as one word, pawn id i in byte i, so that a test over all of a
// seat's pawns is a handful of word operations instead of four rounds of load, compare and branch.
// The positions on a real board are as good as random, so branches on them would mispredict.

#include "rules/Board.h"
#include "rules/ComputerOpponent.h"
#include "rules/DiceRule.h"
#include "rules/Rng.h"
#include "rules/Rules.h"

#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <type_traits>

namespace ludo::rules::detail {

inline constexpr quint32 ByteOnes = 0x01010101u;
inline constexpr quint32 ByteHighs = 0x80808080u;
inline constexpr quint32 ByteLows = 0x7F7F7F7Fu;

Q_ALWAYS_INLINE quint32 packedPositions(const std::array<qint8, PawnsPerSeat> &positions)
{
    static_assert(sizeof(positions) == sizeof(quint32));
    quint32 word;
    std::memcpy(&word, positions.data(), sizeof word);
    if constexpr (std::endian::native == std::endian::big)
        word = (word >> 24) | ((word >> 8) & 0xFF00u) | ((word << 8) & 0xFF0000u) | (word << 24);
    return word;
}

// The high bit of every byte that is zero. Exact: no borrow runs from one byte into the next.
constexpr quint32 zeroBytes(quint32 word)
{
    return ~(((word & ByteLows) + ByteLows) | word | ByteLows);
}
// The high bit of every byte whose value, read without sign, is below limit (0 to 128).
constexpr quint32 bytesBelow(quint32 word, quint32 limit)
{
    return ~(((word & ByteLows) + (128u - limit) * ByteOnes) | word) & ByteHighs;
}
// The high bit of every byte that holds 0xFF (AtHome): its low seven bits plus one carry into bit 7.
constexpr quint32 homeBytes(quint32 word)
{
    return word & ((word & ByteLows) + ByteOnes) & ByteHighs;
}
constexpr quint32 bytesEqual(quint32 word, int value)
{
    return zeroBytes(word ^ (quint32(quint8(value)) * ByteOnes));
}
// Byte high bits as pawn id bits 0..3: the multiplier moves bit 8i + 7 to bit 21 + i, without carries.
constexpr unsigned pawnBits(quint32 highs)
{
    return ((highs >> 7) * 0x00204081u) >> 21 & 0xFu;
}
constexpr int byteCount(quint32 highs)
{
    return int(((highs >> 7) * ByteOnes) >> 24);
}
constexpr int positionIn(quint32 word, int id)
{
    return qint8(quint8(word >> (8 * id)));
}

// Positions on the path and not finished.
constexpr quint32 onPathBytes(quint32 word)
{
    return bytesBelow(word, TotalPosition);
}
constexpr int finishedIn(quint32 word)
{
    return byteCount(bytesEqual(word, TotalPosition));
}

// The pawns that may move by diceNumber (1 to 6): on the path no further than the win box allows,
// or at home when it is a six.
constexpr unsigned moveableBits(quint32 word, int diceNumber)
{
    const quint32 walk = bytesBelow(word, quint32(PathLength - diceNumber));
    const quint32 open = homeBytes(word) & (0u - quint32(diceNumber == 6));
    return pawnBits(walk | open);
}

Q_ALWAYS_INLINE PawnSet moveablePawns(const BoardState &state, int seat, int diceNumber)
{
    if (seat < 0 || seat >= CornerCount || !state.seats[seat].isPlayer || diceNumber < 1 || diceNumber > 6)
        return {};
    return PawnSet::fromBits(quint8(moveableBits(packedPositions(state.positions[seat]), diceNumber)));
}

Q_ALWAYS_INLINE int activeSeats(const BoardState &state)
{
    int count = 0;
    for (const SeatState &seat : state.seats)
        count += int(seat.isPlayer) & int(seat.state == PlayerState::ACTIVE);
    return count;
}

constexpr bool singleChoice(quint32 word, unsigned bits)
{
    if (bits == 0)
        return false;
    if ((bits & (bits - 1)) == 0)
        return true;
    // Pawns of one seat share a cell exactly when they share a path index. Pawns at home are a group
    // of their own, so a home pawn among several candidates makes a real choice.
    const int first = positionIn(word, std::countr_zero(bits));
    return first != AtHome && (bits & ~pawnBits(bytesEqual(word, first))) == 0;
}

// Bit p for a position p on the path and not finished, nothing otherwise; indexed by the position's
// byte as it stands.
inline constexpr auto OnPathBit = [] {
    std::array<quint64, 256> bits{};
    for (int position = 0; position < TotalPosition; ++position)
        bits[position] = quint64(1) << position;
    return bits;
}();
// How far a set of path indices is shifted to bring the index after a position p on the path to
// bit 0; 63 (which leaves nothing of a set below index 56) for every other position.
inline constexpr auto NextIndexShift = [] {
    std::array<quint8, 256> shifts{};
    shifts.fill(63);
    for (int position = 0; position < TotalPosition; ++position)
        shifts[position] = quint8(position + 1);
    return shifts;
}();

// The stacking numbers (bit n for number n) of pawns at these positions; safe is the seat's safe
// index mask. Own pawns on the path as a set of indices; the ones outside safe cells are what a move
// may not land on, and for each pawn the next six indices of that set are the numbers it may not move.
Q_ALWAYS_INLINE unsigned stackingFrom(const std::array<qint8, PawnsPerSeat> &positions, quint64 safe)
{
    quint64 occupied = 0;
    for (qint8 position : positions)
        occupied |= OnPathBit[quint8(position)];
    const quint64 targets = occupied & ~safe;
    unsigned banned = 0;
    for (qint8 position : positions)
        banned |= unsigned(targets >> NextIndexShift[quint8(position)]);
    return (banned & 0x3Fu) << 1;
}

// The captures of a pawn of seat (walking corner) that has arrived at index on its own path: every
// other player with exactly one pawn on that cell, unless the cell is safe or on no other path.
// Filled in place: the list is read back at once. Captures are rare, so the other players are looked
// at without a branch per player and the list is only written when there is a victim. A caller that
// knows where the opponents stand (opponentsOf) passes that set, which settles most moves at once.
Q_ALWAYS_INLINE void capturesAt(const BoardState &state, int seat, int corner, int index, Victims &victims,
                                quint64 opponents = ~quint64(0))
{
    const Board &board = *state.board;
    if (!((board.captureIndexMask(corner) >> index) & (opponents >> (index + 1)) & 1u))
        return;
    // First where the other players have pawns on that cell at all, which is rarely the case.
    std::array<quint32, CornerCount> here{};
    quint32 anyHere = 0;
    for (int step = 1; step < CornerCount; ++step) {
        const int other = (seat + step) & (CornerCount - 1);
        if (!state.seats[other].isPlayer)
            continue;
        const int there = board.indexAcrossPath(corner, state.seats[other].homePosition, index);
        here[other] = bytesEqual(packedPositions(state.positions[other]), there) & (0u - quint32(there >= 0));
        anyHere |= here[other];
    }
    if (anyHere == 0) [[likely]]
        return;
    // A single pawn is captured; two or more form a block.
    for (int other = 0; other < CornerCount; ++other) {
        if (here[other] != 0 && (here[other] & (here[other] - 1)) == 0)
            victims.append({other, std::countr_zero(here[other]) >> 3});
    }
}

// The move of a pawn that can make it (canMove): the pawn walks to its target, finishes there or
// captures.
Q_ALWAYS_INLINE void playMove(BoardState &state, int seat, int pawnId, int from, int diceNumber, const RuleSet &rules,
                              MoveResult &result, quint64 opponents = ~quint64(0))
{
    const int to = (from + diceNumber) & -int(from != AtHome); // targetIndex: an opening ends at 0
    const int corner = state.seats[seat].homePosition;
    state.positions[seat][pawnId] = qint8(to);
    result = MoveResult();
    result.valid = true;
    result.seat = seat;
    result.pawnId = pawnId;
    result.from = from;
    result.to = to;
    result.cellId = state.board->path(corner)[to]; // a target lies within the path
    if (to == TotalPosition) {
        result.reachedWinBox = true;
        const int needed = qBound(1, rules.pawnsToFinish, PawnsPerSeat);
        result.finished = finishedIn(packedPositions(state.positions[seat])) == needed;
    }

    capturesAt(state, seat, corner, to, result.captured, opponents);
    const qint8 back = qint8(rules.capturedPawnToStart ? 0 : AtHome);
    for (const PawnRef &victim : result.captured)
        state.positions[victim.seat][victim.id] = back;
}

// Plays one move; a pawn that may not move by this number leaves the state untouched and gives an
// invalid result.
Q_ALWAYS_INLINE void applyMove(BoardState &state, int seat, int pawnId, int diceNumber, const RuleSet &rules,
                               MoveResult &result)
{
    if (seat < 0 || seat >= CornerCount || pawnId < 0 || pawnId >= PawnsPerSeat || !state.seats[seat].isPlayer ||
        !canMove(state.positions[seat][pawnId], diceNumber)) {
        result = MoveResult();
        return;
    }
    playMove(state, seat, pawnId, state.positions[seat][pawnId], diceNumber, rules, result);
}

// Where the opponents of seat stand, as a set over the computer's own path (bit i + 1 for index i,
// bit 0 for a cell the path does not pass); pawns at home are not on the board.
Q_ALWAYS_INLINE quint64 opponentsOf(const BoardState &state, int seat, int corner)
{
    const Board &board = *state.board;
    quint64 opponents = 0;
    for (int step = 1; step < CornerCount; ++step) {
        const int other = (seat + step) & (CornerCount - 1);
        if (!state.seats[other].isPlayer)
            continue;
        const int otherCorner = state.seats[other].homePosition;
        for (qint8 position : state.positions[other])
            opponents |= board.opponentMask(otherCorner, corner, position);
    }
    return opponents;
}

inline constexpr int NoKey = std::numeric_limits<int>::max();

// Opponents at or behind index position, that index's bit brought to the top: the leading zeros
// count the gap to the nearest of them. The bits below index -1 are zeros and give gaps beyond reach.
Q_ALWAYS_INLINE quint64 atOrBehind(quint64 opponents, int position)
{
    return opponents << qBound(7, TotalPosition + 6 - position, 63);
}
// What the escape preference weighs a threatened pawn by: -order for a threat across the wrap, gap
// * 1024 + order for an opponent 0 to 5 behind, NoKey otherwise; order is ascending position, then
// id. Opponent bit i + 1 stands for index i.
Q_ALWAYS_INLINE int escapeKeyOf(quint64 opponents, quint64 behind, int position, int id, bool isSafe)
{
    const int order = position * PawnsPerSeat + id;
    // The lowest bit keeps the count defined (and far beyond reach) when no opponent is there.
    const int gap = std::countl_zero(behind | 1u);
    // An opponent at least 48 indices further along stands just behind the start cell across the wrap
    // of the track (no opponent bit lies above 57, so a large shift leaves nothing).
    const bool acrossTheWrap = (opponents >> qBound(0, position + 49, 63)) != 0;
    const int nearKey = gap <= 5 ? (gap << 10) | order : NoKey;
    const int threatKey = acrossTheWrap ? -order - 1 : nearKey;
    return isSafe ? NoKey : threatKey;
}
// The gap to the nearest opponent 1 to 4 behind, NoKey when there is none.
Q_ALWAYS_INLINE int followKeyOf(quint64 behind)
{
    const int gap = std::countl_zero((behind << 1) | 1u) + 1;
    return gap <= 4 ? gap : NoKey;
}

// The computer's preferences folded into one key per candidate, so that the candidate with the
// smallest key over all candidates is the computer's choice: the first preference the pawn satisfies
// (level, bits 16 up: kill, open, win box, escape, safe cell, follow, furthest), that preference's own
// key (sub, bits 2 to 15, within -1024 and 15359) and the candidate's place in the list (bits 0 and
// 1), which keeps the first of equal keys as each preference does.
inline constexpr int keyOf(int level, int sub)
{
    return (level << 16) | ((sub + 1024) << 2);
}

// For a 6-bit window of opponents (bit 5: at a pawn's index, bit 5 - g: g behind it): the gap to the
// nearest one at or behind, 6 for none.
inline constexpr auto EscapeGaps = [] {
    std::array<quint8, 64> gaps{};
    for (int window = 0; window < 64; ++window)
        gaps[window] = quint8(window ? 5 - (31 - std::countl_zero(unsigned(window))) : 6);
    return gaps;
}();
// For the same window: the key of following the nearest opponent 1 to 4 behind (the gap), NoKey for
// none.
inline constexpr auto FollowKeys = [] {
    std::array<int, 64> keys{};
    for (int window = 0; window < 64; ++window) {
        const unsigned behind = unsigned(window) & 0x1Eu;
        keys[window] = behind ? keyOf(5, 5 - (31 - std::countl_zero(behind))) : NoKey;
    }
    return keys;
}();
// What depends only on the index and the number: opening, reaching the win box, reaching a safe
// index, and going furthest; by number 1 to 6 and index + 1 within 0 to 57 - number.
inline constexpr auto PlainKeys = [] {
    std::array<std::array<int, 64>, 7> keys{};
    for (int number = 1; number <= 6; ++number) {
        for (int q = 0; q <= PathLength - number; ++q) {
            const int position = q - 1;
            const int target = position + number;
            int key = keyOf(6, -position);
            if ((SafePositionMask >> target) & 1u)
                key = keyOf(4, -position);
            if (target == TotalPosition)
                key = keyOf(2, 0);
            if (number == 6 && position == AtHome)
                key = keyOf(1, 0);
            keys[number][q] = key;
        }
    }
    return keys;
}();

// The plain keys with bit 0 set where a pawn at index + 1 stands safe on a path whose safe indices
// are the safe positions (home counts as safe).
inline constexpr auto PlainKeysAndSafety = [] {
    auto keys = PlainKeys;
    for (auto &row : keys) {
        for (int q = 0; q < 64; ++q)
            row[q] |= int(q == 0 || ((SafePositionMask >> ((q - 1) & 63)) & 1u));
    }
    return keys;
}();
// For the window and whether the pawn stands safe (bit 6): the key of the nearest threat or follow
// preference, and a mask of the pawn's order (times four) to add to it: an exposed pawn with an
// opponent 0 to 5 behind escapes (its key grows with its order), any other follows if it can.
struct WindowKey
{
    int key;
    unsigned orderMask;
};
inline constexpr auto WindowKeys = [] {
    std::array<WindowKey, 128> keys{};
    for (int window = 0; window < 64; ++window) {
        const int gap = EscapeGaps[window];
        keys[window] = gap <= 5 ? WindowKey{keyOf(3, gap << 10), ~0u} : WindowKey{FollowKeys[window], 0u};
        keys[window | 64] = {FollowKeys[window], 0u};
    }
    return keys;
}();

// The keys for the views a real roll gives: a number from 1 to 6, candidates that can make the move
// (covers) and opponents on real indices (applies). Every preference's trait is then a bit of a set
// worked out once for the whole choice, and the key is the smallest of those the pawn satisfies: the
// ones that depend on the index and the number alone (a table) and the ones that depend on the
// opponents near the index, all read from one window of the opponent set (q below is the index + 1,
// the opponent bit of the index).
class PreferenceKeys
{
public:
    Q_ALWAYS_INLINE PreferenceKeys(quint64 opponents, int diceNumber)
        : m_applies(diceNumber >= 1 && diceNumber <= 6 && !(opponents >> 63))
    {
        const int number = m_applies ? diceNumber : 1;
        // Bits q to q + 5 of the window: the opponents from 5 behind the index up to it; bit q + 5 +
        // number: the opponent at the move's end (opponent bits reach 57 at most on a real path).
        m_window = opponents << 5;
        m_killBit = quint64(1) << (5 + number);
        m_kills = opponents >> number;
        // A threat across the wrap is an opponent at least 48 indices further along.
        m_wrapLimit = opponents ? 63 - std::countl_zero(opponents) - 48 : -1;
        m_finish = PathLength - number;
        m_plain = PlainKeys[number].data();
        m_safePlain = PlainKeysAndSafety[number].data();
    }

    bool applies() const { return m_applies; }
    // The candidate can move by the number: index -1 (home) to 56 - number.
    bool covers(int position) const { return unsigned(position + 1) <= unsigned(m_finish); }

    Q_ALWAYS_INLINE int key(int position, int id, bool isSafe, int slot) const
    {
        const int q = position + 1;
        const quint64 window = m_window >> q;
        const int escapeGap = EscapeGaps[window & 63u];
        const bool acrossTheWrap = q <= m_wrapLimit;
        const bool threatened = (!isSafe) & (acrossTheWrap | (escapeGap <= 5));
        const int order = position * PawnsPerSeat + id;
        const int escapeSub = acrossTheWrap ? -order - 1 : (escapeGap << 10) | order;
        int near = threatened ? keyOf(3, escapeSub) : FollowKeys[window & 63u];
        near = (window & m_killBit) ? keyOf(0, 0) : near;
        return qMin(m_plain[q], near) | slot;
    }

    // The same for a candidate of a roll (covers holds) on a path whose safe indices are the safe
    // positions, which gives its safety from the plain table. Each preference that applies offers its
    // key, and the smallest wins; they are merged without a branch as unsigned numbers, a preference
    // that does not apply offering all ones.
    Q_ALWAYS_INLINE unsigned rolledKey(int position, int id) const
    {
        const int q = position + 1;
        const quint64 window = m_window >> q;
        const int plain = m_safePlain[q];
        const unsigned safe = unsigned(plain & 1);
        const WindowKey &near = WindowKeys[(unsigned(window) & 63u) | (safe << 6)];
        // A threatened pawn is not at home, so its order is positive and the gap and the order add up.
        const unsigned order4 = unsigned(position * PawnsPerSeat + id) << 2;
        unsigned key = qMin(unsigned(plain & ~3), unsigned(near.key) + (order4 & near.orderMask));
        key = qMin(key, (unsigned(keyOf(3, -1)) - order4) | (0u - unsigned((q > m_wrapLimit) | safe)));
        key = qMin(key, unsigned(keyOf(0, 0)) | ((unsigned(m_kills >> q) & 1u) - 1u));
        return key | unsigned(id);
    }

private:
    quint64 m_window;
    quint64 m_killBit;
    const int *m_safePlain;
    quint64 m_kills; // bit q: an opponent stands where the move ends
    const int *m_plain;
    int m_wrapLimit;
    int m_finish;
    bool m_applies;
};

// The computer's choice among the seat's candidates for the number, as its preferences make it over
// the view of the board with these opponents (opponentsOf): the candidate with the smallest key.
Q_ALWAYS_INLINE int choosePawnAmong(const BoardState &state, int seat, PawnSet candidates, int diceNumber,
                                    quint64 opponents)
{
    const quint64 safe = state.board->safeIndexMask(state.seats[seat].homePosition);
    const auto &positions = state.positions[seat];
    // The view lists the candidates in id order, so the id is the place in the list.
    const PawnSet listed = PawnSet::fromBits(candidates.bits() & 0xFu);
    const PreferenceKeys keys(opponents, diceNumber);
    int best = NoKey;
    bool covered = keys.applies();
    if (covered) {
        // Home (bit 0) and the safe indices, at index + 1.
        const quint64 safeAt = (safe << 1) | 1u;
        for (int id : listed) {
            const int position = positions[id];
            if (!keys.covers(position)) [[unlikely]] {
                covered = false;
                break;
            }
            best = qMin(best, keys.key(position, id, (safeAt >> (position + 1)) & 1u, id));
        }
    }
    if (!covered) // a roll no real turn gives: the preferences' own reading
        return chooseAIPawn(makeAIView(state, seat, candidates, diceNumber));
    return best == NoKey ? -1 : (best & 3);
}

// The same for the candidates of a roll of diceNumber (moveablePawns, not empty), looking at the
// opponents itself and handing them back.
Q_ALWAYS_INLINE int choosePawnForRoll(const BoardState &state, int seat, PawnSet candidates, int diceNumber,
                                            quint64 &opponentsSeen)
{
    const quint64 opponents = opponentsOf(state, seat, state.seats[seat].homePosition);
    opponentsSeen = opponents;
    if (state.board->safeIndexMask(state.seats[seat].homePosition) != SafePositionMask) [[unlikely]]
        return choosePawnAmong(state, seat, candidates, diceNumber, opponents);
    const auto &positions = state.positions[seat];
    const PreferenceKeys keys(opponents, diceNumber);
    unsigned best = ~0u;
    for (unsigned rest = candidates.bits(); rest; rest &= rest - 1) {
        const int id = std::countr_zero(rest);
        best = qMin(best, keys.rolledKey(positions[id], id));
    }
    return int(best & 3u);
}

// The same from the board alone (-1 when there is no candidate).
Q_ALWAYS_INLINE int choosePawn(const BoardState &state, int seat, PawnSet candidates, int diceNumber)
{
    if (seat < 0 || seat >= CornerCount || !state.seats[seat].isPlayer)
        return -1;
    const quint64 opponents = opponentsOf(state, seat, state.seats[seat].homePosition);
    return choosePawnAmong(state, seat, candidates, diceNumber, opponents);
}

// ---- The dice rule ----

// Six share thresholds in percent between the low, middle and high lists.
inline constexpr int ShareLow = 0;
inline constexpr int ShareMiddle = 5;
inline constexpr int ShareHigh = 15;
// A player with no pawn out gets the six-rich list after this many numbers without a six.
inline constexpr int WaitingTurns = 3;

struct NumberList
{
    std::array<qint8, DiceNumbers::capacity()> numbers;
    int size;
};

inline constexpr NumberList DiceLists[] = {
    {{6, 6, 4, 6, 5, 6, 6, 1, 6, 2, 3, 6}, 12}, // waiting
    {{6, 4, 6, 5, 6, 1, 6, 2, 3, 6}, 10},       // base
    {{1, 6, 2, 4, 6, 5, 3, 6}, 8},              // low
    {{2, 6, 5, 1, 4, 6, 3}, 7},                 // middle
    {{1, 2, 1, 3, 2, 4, 3, 5, 4, 6, 5}, 11},    // high
};

// Every list with each set of stacking numbers removed (index: bit n - 1 for number n). A set that
// would remove every number keeps the whole list: stacking cannot be avoided then, and a draw from
// nothing is no draw.
inline constexpr auto FilteredDiceLists = [] {
    std::array<std::array<NumberList, 64>, std::size(DiceLists)> table{};
    for (std::size_t list = 0; list < std::size(DiceLists); ++list) {
        for (unsigned banned = 0; banned < 64; ++banned) {
            NumberList kept{{}, 0};
            for (int i = 0; i < DiceLists[list].size; ++i) {
                const int number = DiceLists[list].numbers[i];
                if (!((banned >> (number - 1)) & 1u))
                    kept.numbers[kept.size++] = qint8(number);
            }
            table[list][banned] = kept.size > 0 ? kept : DiceLists[list];
        }
    }
    return table;
}();

constexpr DiceList diceListFor(int pawnsOnBoard, const DiceInfoData &info)
{
    // Worked out both ways and chosen without a branch: whether a pawn is out is as good as random.
    const DiceList waiting = info.LastNon6Turn >= WaitingTurns ? DiceList::Waiting : DiceList::Base;
    // The share is floor(100 * S / N); floor(x) <= t exactly when 100 * S < (t + 1) * N, which
    // spares the division. Base, low, middle and high follow each other, so every threshold reached
    // moves one list on.
    static_assert(int(DiceList::Low) == int(DiceList::Base) + 1 && int(DiceList::Middle) == int(DiceList::Low) + 1 &&
                  int(DiceList::High) == int(DiceList::Middle) + 1);
    const qint64 sixes = 100 * qint64(info.SixCount);
    const qint64 turns = qMax(info.TurnCount, 1);
    const DiceList share = DiceList(int(DiceList::Base) + int(sixes >= (ShareLow + 1) * turns) +
                                    int(sixes >= (ShareMiddle + 1) * turns) + int(sixes >= (ShareHigh + 1) * turns));
    return pawnsOnBoard == 0 ? waiting : share;
}

// The number of the seat's next turn; Source is any object with range(low, high) (a Rng, or the
// seeded source itself, which spares the virtual call).
template <typename Source>
Q_ALWAYS_INLINE int diceValue(const BoardState &state, int seat, DiceInfoData &info, Source &rng)
{
    ++info.TurnCount;
    int onBoard = 0;
    unsigned banned = 0;
    if (seat >= 0 && seat < CornerCount && state.seats[seat].isPlayer) {
        const auto &positions = state.positions[seat];
        onBoard = byteCount(onPathBytes(packedPositions(positions)));
        // Nothing stacks with fewer than two pawns on the path.
        if (onBoard >= 2)
            banned = stackingFrom(positions, state.board->safeIndexMask(state.seats[seat].homePosition));
    }
    const NumberList &numbers = FilteredDiceLists[int(diceListFor(onBoard, info))][(banned >> 1) & 63u];

    // The draw's upper bound stops one short of the list's end, so its last number is never drawn.
    const int last = numbers.size - 1;
    int drawn = rng.range(0, last);
    // The seeded source keeps to the range it is given; any other is held to it.
    if constexpr (!std::is_same_v<Source, SeededRng>)
        drawn = qBound(0, drawn, last);
    const int number = numbers.numbers[drawn];
    // Numbers other than six count while no pawn is out; a six resets the count.
    const bool six = number == 6;
    info.SixCount += int(six);
    info.LastNon6Turn = (info.LastNon6Turn + int(onBoard == 0)) & (int(six) - 1);
    return number;
}

} // namespace ludo::rules::detail
