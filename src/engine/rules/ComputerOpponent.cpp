#include "ComputerOpponent.h"

#include <bit>
#include <limits>

namespace ludo::rules {

// The preferences run for most turns of a computer game, over positions that are as good as random:
// each is a selection over traits worked out once per candidate, not a search with early exits, so
// that it does not hinge on branches the processor cannot predict.

namespace {

constexpr int NoKey = std::numeric_limits<int>::max();

// What each preference sees of one candidate, worked out once. Opponent bit i + 1 stands for index i.
struct Traits
{
    bool kills;      // an opponent stands at the index the move ends on (home pawns count from -1)
    bool opens;      // waits at home
    bool finishes;   // the move ends in the win box
    bool reachesSafe;
    int escapeKey;   // wrap threat: -order; opponent 0 to 5 behind: gap * 1024 + order; else NoKey
    int followKey;   // gap to the nearest opponent 1 to 4 behind, else NoKey
    int order;       // ascending position, then id
};

Traits traitsOf(const AIView &view, const AICandidate &pawn)
{
    const quint64 opponents = view.opponents;
    const int position = pawn.position;
    const int target = position + view.diceNumber;
    Traits traits;
    traits.kills = (opponents >> ((target + 1) & 63)) & 1u;
    traits.opens = position == AtHome;
    traits.finishes = target == TotalPosition;
    traits.reachesSafe = (SafePositionMask >> (target & 63)) & 1u; // a target lies within 0..56
    traits.order = position * PawnsPerSeat + pawn.id;

    // Bringing the bit of index position to the top, the leading zeros count the gap to the nearest
    // opponent at or behind it; the bits below index -1 are zeros and give gaps beyond reach.
    const quint64 atOrBehind = opponents << qBound(7, TotalPosition + 6 - position, 63);
    // The lowest bit keeps the count defined (and far beyond reach) when no opponent is there.
    const int escapeGap = std::countl_zero(atOrBehind | 1u);
    const int followGap = std::countl_zero((atOrBehind << 1) | 1u) + 1;
    // An opponent at least 48 indices further along stands just behind the start cell across the wrap
    // of the track (no opponent bit lies above 57, so a large shift leaves nothing).
    const bool acrossTheWrap = (opponents >> qBound(0, position + 49, 63)) != 0;
    const int nearKey = escapeGap <= 5 ? (escapeGap << 10) | traits.order : NoKey;
    const int threatKey = acrossTheWrap ? -traits.order - 1 : nearKey;
    traits.escapeKey = pawn.isSafe ? NoKey : threatKey;
    traits.followKey = followGap <= 4 ? followGap : NoKey;
    return traits;
}

// The candidates with their traits, worked out once for all preferences.
struct Evaluated
{
    int count = 0;
    std::array<AICandidate, PawnsPerSeat> pawns;
    std::array<Traits, PawnsPerSeat> traits;
};

Evaluated evaluate(const AIView &view)
{
    Evaluated e;
    e.count = view.candidates.size();
    for (int i = 0; i < e.count; ++i) {
        e.pawns[i] = view.candidates[i];
        e.traits[i] = traitsOf(view, view.candidates[i]);
    }
    return e;
}

// The candidate with the smallest key; equal keys keep the first in list order. -1 when every key
// is NoKey.
template <typename Key>
int smallestKey(const Evaluated &e, Key key)
{
    int chosen = -1;
    int best = NoKey;
    for (int i = 0; i < e.count; ++i) {
        const int k = key(e.pawns[i], e.traits[i]);
        const bool better = k < best;
        best = better ? k : best;
        chosen = better ? e.pawns[i].id : chosen;
    }
    return chosen;
}

int toKill(const Evaluated &e)
{
    // A plain index match: safe cells and blocks are not looked at.
    return smallestKey(e, [](const AICandidate &, const Traits &t) { return t.kills ? 0 : NoKey; });
}
int toOpen(const Evaluated &e)
{
    return smallestKey(e, [](const AICandidate &, const Traits &t) { return t.opens ? 0 : NoKey; });
}
int toWinBox(const Evaluated &e)
{
    return smallestKey(e, [](const AICandidate &, const Traits &t) { return t.finishes ? 0 : NoKey; });
}
int toEscape(const Evaluated &e)
{
    // Threatened pawns (not on a safe cell) are weighed in ascending order of position, equal
    // positions in id order. Once a threat across the wrap is found only another one replaces it, so
    // the last one in that order wins; without one, the opponent 0 to 5 cells behind at the smallest
    // gap wins, the first in that order on ties.
    return smallestKey(e, [](const AICandidate &, const Traits &t) { return t.escapeKey; });
}
int toSafeCell(const Evaluated &e)
{
    // The furthest candidate that reaches a safe cell, the first on ties.
    return smallestKey(e, [](const AICandidate &pawn, const Traits &t) { return t.reachesSafe ? -pawn.position : NoKey; });
}
int toFollow(const Evaluated &e)
{
    // An opponent 1 to 4 cells behind: the smallest gap wins, the first on ties.
    return smallestKey(e, [](const AICandidate &, const Traits &t) { return t.followKey; });
}
int toHighest(const Evaluated &e)
{
    return smallestKey(e, [](const AICandidate &pawn, const Traits &) { return -pawn.position; });
}

} // namespace

AIView makeAIView(const BoardState &state, int seat, PawnSet candidates, int diceNumber)
{
    AIView view;
    view.diceNumber = diceNumber;
    if (seat < 0 || seat >= CornerCount || !state.seats[seat].isPlayer)
        return view;
    const Board &board = *state.board;
    const int corner = state.seats[seat].homePosition;
    const quint64 safe = board.safeIndexMask(corner);
    int count = 0;
    for (int id = 0; id < PawnsPerSeat; ++id) {
        const qint8 position = state.positions[seat][id];
        view.candidates[count] = {qint8(id), position, position < 0 || ((safe >> (position & 63)) & 1u)};
        count += (candidates.bits() >> id) & 1u;
    }
    view.candidates.resize(count);
    for (int other = 0; other < CornerCount; ++other) {
        if (other == seat || !state.seats[other].isPlayer)
            continue;
        const int otherCorner = state.seats[other].homePosition;
        for (qint8 position : state.positions[other])
            view.opponents |= quint64(1) << board.opponentBit(otherCorner, corner, position);
    }
    view.opponents &= ~(quint64(1) << Board::AtHomeBit);
    return view;
}

int getAIPawnToKillOpponent(const AIView &view) { return toKill(evaluate(view)); }
int getAIPawnToOpen(const AIView &view) { return toOpen(evaluate(view)); }
int getAIPawnToSetWinBox(const AIView &view) { return toWinBox(evaluate(view)); }
int getAIInsucurePawn(const AIView &view) { return toEscape(evaluate(view)); }
int getAIPawnToMoveSafeCell(const AIView &view) { return toSafeCell(evaluate(view)); }
int getAIPawnToFollowOpponent(const AIView &view) { return toFollow(evaluate(view)); }
int getAIHighestIndexPawn(const AIView &view) { return toHighest(evaluate(view)); }

int chooseAIPawn(const AIView &view)
{
    const Evaluated e = evaluate(view);
    int pawn = toKill(e);
    if (pawn < 0 && view.diceNumber == 6)
        pawn = toOpen(e);
    if (pawn < 0)
        pawn = toWinBox(e);
    if (pawn < 0)
        pawn = toEscape(e);
    if (pawn < 0)
        pawn = toSafeCell(e);
    if (pawn < 0)
        pawn = toFollow(e);
    if (pawn < 0)
        pawn = toHighest(e);
    return pawn;
}

int playAIMove(const BoardState &state, int seat, int diceNumber)
{
    const PawnSet candidates = findMoveablePawns(state, seat, diceNumber);
    if (candidates.isEmpty())
        return -1;
    if (isSingleChoice(state, seat, candidates))
        return candidates.first();
    return chooseAIPawn(makeAIView(state, seat, candidates, diceNumber));
}

} // namespace ludo::rules
