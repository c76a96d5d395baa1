#include "DiceRule.h"

namespace ludo::rules {

namespace {

// Six share thresholds in percent between the low, middle and high lists.
constexpr int ShareLow = 0;
constexpr int ShareMiddle = 5;
constexpr int ShareHigh = 15;
// A player with no pawn out gets the six-rich list after this many numbers without a six.
constexpr int WaitingTurns = 3;

struct NumberList
{
    std::array<qint8, DiceNumbers::capacity()> numbers;
    int size;
};

constexpr NumberList Lists[] = {
    {{6, 6, 4, 6, 5, 6, 6, 1, 6, 2, 3, 6}, 12}, // waiting
    {{6, 4, 6, 5, 6, 1, 6, 2, 3, 6}, 10},       // base
    {{1, 6, 2, 4, 6, 5, 3, 6}, 8},              // low
    {{2, 6, 5, 1, 4, 6, 3}, 7},                 // middle
    {{1, 2, 1, 3, 2, 4, 3, 5, 4, 6, 5}, 11},    // high
};

const NumberList &listOf(DiceList list) { return Lists[int(list)]; }

// Every list with each set of stacking numbers removed (index: bit n - 1 for number n). A set that
// would remove every number keeps the whole list: stacking cannot be avoided then, and a draw from
// nothing is no draw.
constexpr auto FilteredLists = [] {
    std::array<std::array<NumberList, 64>, std::size(Lists)> table{};
    for (std::size_t list = 0; list < std::size(Lists); ++list) {
        for (unsigned banned = 0; banned < 64; ++banned) {
            NumberList kept{{}, 0};
            for (int i = 0; i < Lists[list].size; ++i) {
                const int number = Lists[list].numbers[i];
                if (!((banned >> (number - 1)) & 1u))
                    kept.numbers[kept.size++] = qint8(number);
            }
            table[list][banned] = kept.size > 0 ? kept : Lists[list];
        }
    }
    return table;
}();

// The stacking numbers (bit n for number n) of pawns at these positions; safe is the seat's safe
// index mask. Written without branches: which pawns stack is as good as random.
unsigned stackingFrom(const std::array<qint8, PawnsPerSeat> &positions, quint64 safe)
{
    // Own pawns on the path as a set of indices; the ones outside safe cells are what a move may not
    // land on. For each pawn the next six indices of that set are the numbers it may not move.
    quint64 occupied = 0;
    for (qint8 position : positions)
        occupied |= quint64(unsigned(int(position)) < unsigned(TotalPosition)) << (position & 63);
    const quint64 targets = occupied & ~safe;
    unsigned banned = 0;
    for (qint8 position : positions) {
        const unsigned onPath = 0u - unsigned(unsigned(int(position)) < unsigned(TotalPosition));
        banned |= unsigned(targets >> ((position + 1) & 63)) & 0x3Fu & onPath;
    }
    return banned << 1;
}

} // namespace

DiceNumbers diceNumbers(DiceList list)
{
    DiceNumbers numbers;
    const NumberList &fixed = listOf(list);
    for (int i = 0; i < fixed.size; ++i)
        numbers.append(fixed.numbers[i]);
    return numbers;
}

DiceList chooseDiceList(int pawnsOnBoard, const DiceInfoData &info)
{
    if (pawnsOnBoard == 0)
        return info.LastNon6Turn >= WaitingTurns ? DiceList::Waiting : DiceList::Base;
    // The share is floor(100 * S / N); floor(x) <= t exactly when 100 * S < (t + 1) * N, which
    // spares the division.
    const qint64 sixes = 100 * qint64(info.SixCount);
    const qint64 turns = qMax(info.TurnCount, 1);
    if (sixes < (ShareLow + 1) * turns)
        return DiceList::Base;
    if (sixes < (ShareMiddle + 1) * turns)
        return DiceList::Low;
    if (sixes < (ShareHigh + 1) * turns)
        return DiceList::Middle;
    return DiceList::High;
}

unsigned stackingNumbers(const BoardState &state, int seat)
{
    return stackingFrom(state.positions[seat], state.board->safeIndexMask(state.seats[seat].homePosition));
}

DiceNumbers getUnMergeDiceNumber(DiceNumbers numbers, const BoardState &state, int seat)
{
    const unsigned banned = stackingNumbers(state, seat);
    if (banned == 0)
        return numbers;
    DiceNumbers kept;
    for (qint8 number : numbers) {
        if (!((banned >> number) & 1u))
            kept.append(number);
    }
    return kept;
}

int getDiceValue(const BoardState &state, int seat, DiceInfoData &info, Rng &rng)
{
    ++info.TurnCount;
    int onBoard = 0;
    unsigned banned = 0;
    if (seat >= 0 && seat < CornerCount && state.seats[seat].isPlayer) {
        onBoard = state.pawnsOnBoard(seat);
        if (onBoard >= 2)
            banned = stackingNumbers(state, seat);
    }
    const bool counting = onBoard == 0;
    const NumberList &numbers = FilteredLists[int(chooseDiceList(onBoard, info))][(banned >> 1) & 63u];

    // The draw's upper bound stops one short of the list's end, so its last number is never drawn.
    const int last = numbers.size - 1;
    const int number = numbers.numbers[qBound(0, rng.range(0, last), last)];
    if (number == 6) {
        ++info.SixCount;
        info.LastNon6Turn = 0;
    } else if (counting) {
        ++info.LastNon6Turn;
    }
    return number;
}

} // namespace ludo::rules
