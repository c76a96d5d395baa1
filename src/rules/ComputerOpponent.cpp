#include "rules/ComputerOpponent.h"

#include "rules/TurnKernels.h"

namespace ludo::rules {

// The preferences run for most turns of a computer game, over positions that are as good as random:
// each is a selection over traits worked out once per candidate, not a search with early exits, so
// that it does not hinge on branches the processor cannot predict. The computer's whole choice
// (chooseAIPawn) folds them into one key per candidate (TurnKernels.h); the single preferences below
// read the same traits one at a time.

namespace {

using detail::NoKey;

// What each preference sees of one candidate, worked out once. Opponent bit i + 1 stands for index i.
struct Traits
{
    bool kills;      // an opponent stands at the index the move ends on (home pawns count from -1)
    bool opens;      // waits at home
    bool finishes;   // the move ends in the win box
    bool reachesSafe;
    int escapeKey;   // wrap threat: -order; opponent 0 to 5 behind: gap * 1024 + order; else NoKey
    int followKey;   // gap to the nearest opponent 1 to 4 behind, else NoKey
};

Traits traitsOf(const AIView &view, const AICandidate &pawn)
{
    const quint64 opponents = view.opponents;
    const int position = pawn.position;
    const int target = position + view.diceNumber;
    const quint64 behind = detail::atOrBehind(opponents, position);
    Traits traits;
    traits.kills = (opponents >> ((target + 1) & 63)) & 1u;
    traits.opens = position == AtHome;
    traits.finishes = target == TotalPosition;
    traits.reachesSafe = (SafePositionMask >> (target & 63)) & 1u; // a target lies within 0..56
    traits.escapeKey = detail::escapeKeyOf(opponents, behind, position, pawn.id, pawn.isSafe);
    traits.followKey = detail::followKeyOf(behind);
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
    const int corner = state.seats[seat].homePosition;
    const quint64 safe = state.board->safeIndexMask(corner);
    int count = 0;
    for (int id = 0; id < PawnsPerSeat; ++id) {
        const qint8 position = state.positions[seat][id];
        view.candidates[count] = {qint8(id), position, position < 0 || ((safe >> (position & 63)) & 1u)};
        count += (candidates.bits() >> id) & 1u;
    }
    view.candidates.resize(count);
    view.opponents = detail::opponentsOf(state, seat, corner);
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
    // All preferences at once: each candidate's key places it by the first preference it satisfies.
    const int count = view.candidates.size();
    const detail::PreferenceKeys keys(view.opponents, view.diceNumber);
    bool rolled = keys.applies();
    int best = NoKey;
    for (int slot = 0; rolled && slot < count; ++slot) {
        const AICandidate &pawn = view.candidates[slot];
        // A preference that picks a negative id counts as finding nothing, so those go the long way.
        rolled = keys.covers(pawn.position) && pawn.id >= 0;
        best = qMin(best, rolled ? keys.key(pawn.position, pawn.id, pawn.isSafe, slot) : NoKey);
    }
    if (rolled)
        return best == NoKey ? -1 : view.candidates[best & 3].id;

    // A view no roll gives (a number outside 1 to 6, a pawn that cannot move by it): the preferences
    // one after the other.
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
    return detail::choosePawn(state, seat, candidates, diceNumber);
}

} // namespace ludo::rules
