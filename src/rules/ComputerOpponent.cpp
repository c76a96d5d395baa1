#include "rules/ComputerOpponent.h"

#include <limits>

namespace ludo::rules {

AIView makeAIView(const BoardState &state, int seat, PawnSet candidates, int diceNumber)
{
    AIView view;
    view.diceNumber = diceNumber;
    if (seat < 0 || seat >= CornerCount || !state.seats[seat].isPlayer)
        return view;
    for (int id = 0; id < PawnsPerSeat; ++id)
        view.pawns[id] = {candidates.contains(id), state.position(seat, id), state.isSafe(seat, id)};

    // The other seats, from the one after the computer's on (which seat plays changes every turn,
    // so a test for it in the loop would often be mispredicted).
    const int corner = state.seats[seat].homePosition;
    quint64 opponents = 0;
    for (int step = 1; step < CornerCount; ++step) {
        const int other = (seat + step) % CornerCount;
        if (!state.seats[other].isPlayer)
            continue;
        const int otherCorner = state.seats[other].homePosition;
        for (int id = 0; id < PawnsPerSeat; ++id)
            opponents |= state.board->acrossSet(otherCorner, corner, state.position(other, id));
    }
    view.addOpponents(opponents);
    return view;
}

// Each preference weighs every candidate by a key and keeps the smallest. A key orders by what the
// preference looks at first and by pawn id last (its two lowest bits), so that of equal keys the
// first in id order wins. Keeping the smallest key is a plain minimum, which costs no branch:
// where the candidates stand is as good as random, so a branch on it would often be mispredicted.

namespace {

constexpr int NoKey = std::numeric_limits<int>::max();

// when ? a : b, worked out without a branch. The compiler keeps many a plain ?: on these keys as a
// jump, and jumps on where pawns stand are often mispredicted.
constexpr int pick(bool when, int a, int b)
{
    return b ^ ((a ^ b) & -int(when));
}

constexpr int keyOf(int value, int id)
{
    return value * PawnsPerSeat + id;
}

// The candidate with the smallest key, -1 when none has one.
template <typename Key>
int smallestKey(const AIView &view, Key key)
{
    int best = NoKey;
    for (int id = 0; id < PawnsPerSeat; ++id) {
        // Every pawn is weighed, and only a candidate's key counts.
        const AIPawn &pawn = view.pawns[id];
        const int k = key(pawn, id);
        best = pick(pawn.isCandidate & (k < best), k, best);
    }
    return best == NoKey ? -1 : best & (PawnsPerSeat - 1);
}

} // namespace

int getAIPawnToKillOpponent(const AIView &view)
{
    // The first candidate whose move ends on an opponent. A plain index match: safe cells and blocks
    // are not looked at, and a pawn at home counts from -1.
    return smallestKey(view, [&view](const AIPawn &pawn, int id) {
        return view.hasOpponentAt(pawn.position + view.diceNumber) ? keyOf(0, id) : NoKey;
    });
}

int getAIPawnToOpen(const AIView &view)
{
    return smallestKey(
        view, [](const AIPawn &pawn, int id) { return pawn.position == AtHome ? keyOf(0, id) : NoKey; });
}

int getAIPawnToSetWinBox(const AIView &view)
{
    return smallestKey(view, [&view](const AIPawn &pawn, int id) {
        return pawn.position + view.diceNumber == TotalPosition ? keyOf(0, id) : NoKey;
    });
}

int getAIInsucurePawn(const AIView &view)
{
    // The threatened candidates (off safe cells) are weighed in ascending order of position, equal
    // positions in id order. A threat across the wrap beats any near one, and the last one in that
    // order wins; otherwise the opponent 0 to 5 cells behind at the smallest gap wins, the first in
    // that order on ties. So threats across the wrap weigh below zero, the later the less, and near
    // ones by gap, then position, then id.
    constexpr int PositionsPerGap = PathLength + 1;
    return smallestKey(view, [&view](const AIPawn &pawn, int id) {
        const int order = pawn.position + 1; // 0 for a pawn at home
        // An opponent 48 or more indices further along stands just behind the computer's start cell,
        // across the wrap of the track.
        const bool acrossTheWrap = view.hasOpponentFrom(pawn.position + 48);
        const int gap = view.gapToOpponentBehind(pawn.position);
        const int nearKey = pick(gap <= 5, keyOf(gap * PositionsPerGap + order, id), NoKey);
        // Later in the order weighs less; the id stays in the lowest bits as in every key.
        const int wrapKey = keyOf(-keyOf(order, id) - 1, id);
        const int threatKey = pick(acrossTheWrap, wrapKey, nearKey);
        return pick(pawn.isSafe, NoKey, threatKey);
    });
}

int getAIPawnToMoveSafeCell(const AIView &view)
{
    // Of the candidates that reach a safe cell, the furthest; the first on ties.
    return smallestKey(view, [&view](const AIPawn &pawn, int id) {
        return isSafePosition(pawn.position + view.diceNumber) ? keyOf(-pawn.position, id) : NoKey;
    });
}

int getAIPawnToFollowOpponent(const AIView &view)
{
    // An opponent 1 to 4 cells behind: the smallest gap wins, the first on ties.
    return smallestKey(view, [&view](const AIPawn &pawn, int id) {
        const int gap = view.gapToOpponentBehind(pawn.position - 1) + 1;
        return gap <= 4 ? keyOf(gap, id) : NoKey;
    });
}

int getAIHighestIndexPawn(const AIView &view)
{
    // The furthest candidate, the first on ties.
    return smallestKey(view, [](const AIPawn &pawn, int id) { return keyOf(-pawn.position, id); });
}

int chooseAIPawn(const AIView &view)
{
    int pawn = getAIPawnToKillOpponent(view);
    if (pawn < 0 && view.diceNumber == 6)
        pawn = getAIPawnToOpen(view);
    if (pawn < 0)
        pawn = getAIPawnToSetWinBox(view);
    if (pawn < 0)
        pawn = getAIInsucurePawn(view);
    if (pawn < 0)
        pawn = getAIPawnToMoveSafeCell(view);
    if (pawn < 0)
        pawn = getAIPawnToFollowOpponent(view);
    if (pawn < 0)
        pawn = getAIHighestIndexPawn(view);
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
