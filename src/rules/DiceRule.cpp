#include "rules/DiceRule.h"

#include "rules/TurnKernels.h"

namespace ludo::rules {

using detail::NumberList;

namespace {

const NumberList &listOf(DiceList list) { return detail::DiceLists[int(list)]; }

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
    return detail::diceListFor(pawnsOnBoard, info);
}

unsigned stackingNumbers(const BoardState &state, int seat)
{
    return detail::stackingFrom(state.positions[seat], state.board->safeIndexMask(state.seats[seat].homePosition));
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
    return detail::diceValue(state, seat, info, rng);
}

} // namespace ludo::rules
