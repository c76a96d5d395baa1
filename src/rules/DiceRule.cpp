#include "rules/DiceRule.h"

#include <array>
#include <cstddef>
#include <iterator>

namespace ludo::rules {

namespace {

// Six shares in percent: up to the first the low list, up to the second the middle list, above it
// the high list.
constexpr int LowShare = 5;
constexpr int MiddleShare = 15;
// A player with no pawn out gets the six-rich list after this many numbers without a six.
constexpr int WaitingTurns = 3;

constexpr DiceNumbers NumberLists[] = {
    {6, 6, 4, 6, 5, 6, 6, 1, 6, 2, 3, 6}, // waiting
    {6, 4, 6, 5, 6, 1, 6, 2, 3, 6},       // base
    {1, 6, 2, 4, 6, 5, 3, 6},             // low
    {2, 6, 5, 1, 4, 6, 3},                // middle
    {1, 2, 1, 3, 2, 4, 3, 5, 4, 6, 5},    // high
};

const DiceNumbers &fixedList(DiceList list)
{
    return NumberLists[int(list)];
}

// The numbers (bit n for number n) that would carry one of the seat's pawns exactly onto another of
// its pawns further along, outside a safe cell. The seat must be a player's.
unsigned stackingNumbers(const BoardState &state, int seat)
{
    // The seat's pawns on the path (not finished), as a set of path indices (bit i for index i), and
    // the ones among them that do not stand on a safe cell.
    quint64 out = 0;
    for (int id = 0; id < PawnsPerSeat; ++id)
        out |= quint64(state.isOnBoard(seat, id)) << (state.position(seat, id) & 63);
    const quint64 exposed = out & ~state.board->safeIndices(state.seats[seat].homePosition);
    // Seen from a pawn, that set shifted down to the pawn's index holds the gaps to them: bit n set
    // means a move of n would stack. A pawn at home looks at nothing, a finished one has nothing
    // ahead, and pawns sharing a position do not count (gap 0), so fewer than two pawns on the path
    // never stack.
    unsigned stacks = 0;
    for (int id = 0; id < PawnsPerSeat; ++id) {
        const int position = state.position(seat, id);
        const int from = position >= 0 && position <= TotalPosition ? position : 63;
        stacks |= unsigned(exposed >> from) & 0x7Eu;
    }
    return stacks;
}

constexpr void dropNumbers(DiceNumbers &numbers, unsigned dropped)
{
    if (dropped != 0) {
        numbers.removeIf(
            [dropped](int number) { return number >= 1 && number <= 6 && ((dropped >> number) & 1u); });
    }
}

// Each fixed list with the numbers of every set of stacking numbers dropped (by the set as
// stackingNumbers() gives it, moved down by one: bit n - 1 for number n), or whole where that would
// leave nothing, since stacking cannot be avoided then. A turn looks its list up instead of
// filtering a copy.
constexpr int StackingSets = 1 << 6;
constexpr auto UnstackedLists = [] {
    std::array<std::array<DiceNumbers, StackingSets>, std::size(NumberLists)> lists{};
    for (std::size_t list = 0; list < std::size(NumberLists); ++list) {
        for (unsigned set = 0; set < StackingSets; ++set) {
            DiceNumbers numbers = NumberLists[list];
            dropNumbers(numbers, set << 1);
            lists[list][set] = numbers.isEmpty() ? NumberLists[list] : numbers;
        }
    }
    return lists;
}();

// One entry of a non-empty list. The draw's upper bound stops one short of the list's end, so its
// last number is never drawn.
int drawFrom(const DiceNumbers &numbers, Rng &rng)
{
    const int last = numbers.size() - 1;
    return numbers[qBound(0, rng.range(0, last), last)];
}

} // namespace

DiceNumbers diceNumbers(DiceList list)
{
    return fixedList(list);
}

DiceList chooseDiceList(int pawnsOnBoard, const DiceInfoData &info)
{
    if (pawnsOnBoard == 0)
        return info.LastNon6Turn >= WaitingTurns ? DiceList::Waiting : DiceList::Base;
    // The six share in percent, rounded down, is at most t exactly when 100 * S < (t + 1) * N: the
    // thresholds are compared without a division.
    const qint64 sixes = 100 * qint64(info.SixCount);
    const qint64 turns = qMax(info.TurnCount, 1);
    const auto shareAtMost = [sixes, turns](int percent) { return sixes < (percent + 1) * turns; };
    if (shareAtMost(0))
        return DiceList::Base;
    if (shareAtMost(LowShare))
        return DiceList::Low;
    if (shareAtMost(MiddleShare))
        return DiceList::Middle;
    return DiceList::High;
}

DiceNumbers &getUnMergeDiceNumber(DiceNumbers &numbers, const BoardState &state, int seat)
{
    if (seat < 0 || seat >= CornerCount || !state.seats[seat].isPlayer)
        return numbers;
    dropNumbers(numbers, stackingNumbers(state, seat));
    return numbers;
}

int getDiceValue(const BoardState &state, int seat, DiceInfoData &info, Rng &rng)
{
    ++info.TurnCount;
    const bool seated = seat >= 0 && seat < CornerCount && state.seats[seat].isPlayer;
    const int onBoard = seated ? state.pawnsOnBoard(seat) : 0;
    const DiceList list = chooseDiceList(onBoard, info);
    const unsigned stacks = seated ? stackingNumbers(state, seat) : 0u;
    // The list without the numbers that would stack two of the seat's pawns.
    const int number = drawFrom(UnstackedLists[int(list)][stacks >> 1], rng);
    // A six resets the wait; other numbers count towards it while no pawn is out.
    const bool six = number == 6;
    info.SixCount += int(six);
    info.LastNon6Turn = (info.LastNon6Turn + int(onBoard == 0)) * int(!six);
    return number;
}

} // namespace ludo::rules
