#include "rules/LocalGame.h"

#include "rules/ComputerOpponent.h"
#include "rules/TurnKernels.h"

namespace ludo::rules {

LocalGame::LocalGame(const BoardState &seated, int maxPlayer, Rng &rng, const RuleSet &rules)
    : m_state(seated), m_rules(rules), m_rng(rng), m_seededRng(dynamic_cast<SeededRng *>(&rng)),
      m_maxPlayer(maxPlayer)
{
    for (int seat = 0; seat < CornerCount; ++seat) {
        SeatState &player = m_state.seats[seat];
        if (!player.isPlayer)
            continue;
        if (player.homePosition < 0)
            player.homePosition = seat;
        if (player.state == PlayerState::INACTIVE)
            player.state = PlayerState::ACTIVE;
        m_gameWinRank = qMax(m_gameWinRank, int(player.rank));
        m_turnList.append({seat, 0, player.state == PlayerState::WIN});
    }
    // A board the rules cannot play on is a finished game, not a guess.
    m_over = !m_state.isValid();
}

Q_ALWAYS_INLINE void LocalGame::resetTurnProperties()
{
    m_player6Count = 0;
    m_isPlayerGet6 = false;
    m_isPlayerBite = false;
    m_isPlayerPawnInWinBox = false;
}

Q_ALWAYS_INLINE int LocalGame::manageTurnList()
{
    // The player who just played goes to the back of the rotation and the first unfinished player
    // of the rest plays: with the list kept in seat order, that is the next unfinished entry after
    // the current one, round the list.
    const int size = m_turnList.size();
    int next = m_current;
    for (int step = 1; step <= size; ++step) {
        next = (next + 1) & -int(next + 1 < size);
        if (!m_turnList[next].IsWin)
            return next;
    }
    return -1;
}

Q_ALWAYS_INLINE int LocalGame::drawDiceValue(int seat)
{
    if (m_seededRng)
        return detail::diceValue(m_state, seat, m_diceInfo[seat], *m_seededRng);
    return detail::diceValue(m_state, seat, m_diceInfo[seat], m_rng);
}

Q_ALWAYS_INLINE LocalGame::Turn LocalGame::nextTurn()
{
    m_rolled = 0;
    m_offered = {};
    Turn turn;
    // The game ends when at most one player is still playing (a table seated with fewer than two
    // players ends at once instead of waiting for a turn nobody can take).
    if (m_over || detail::activeSeats(m_state) <= 1) {
        m_over = true;
        turn.gameOver = true;
        return turn;
    }

    const bool extra = m_current >= 0 && ((m_isPlayerGet6 | m_isPlayerBite | m_isPlayerPawnInWinBox) &
                                          !m_turnList[m_current].IsWin & (m_player6Count < Player6MaxLimit));
    if (extra) {
        m_isPlayerPawnInWinBox = false;
        m_isPlayerBite = false;
    } else {
        m_current = manageTurnList();
        if (m_current < 0) {
            m_over = true;
            turn.gameOver = true;
            return turn;
        }
        resetTurnProperties();
    }
    TurnModel &current = m_turnList[m_current];
    current.DiceNumber = drawDiceValue(current.Pos);
    turn.seat = current.Pos;
    turn.diceNumber = current.DiceNumber;
    turn.extra = extra;
    return turn;
}

Q_ALWAYS_INLINE LocalGame::Roll LocalGame::rollWith(int diceNumber)
{
    Roll roll;
    m_rolled = 0;
    m_offered = {};
    if (m_over || m_current < 0)
        return roll;
    if (diceNumber == 6)
        ++m_player6Count;
    else
        resetTurnProperties();
    if (m_player6Count >= Player6MaxLimit) {
        roll.kind = RollKind::Forfeited;
        return roll;
    }

    const int seat = m_turnList[m_current].Pos;
    roll.candidates = detail::moveablePawns(m_state, seat, diceNumber);
    m_isPlayerBite = false;
    m_isPlayerGet6 = diceNumber == 6;
    if (roll.candidates.isEmpty()) {
        // A six that cannot be played gives no extra turn.
        m_isPlayerGet6 = false;
        roll.kind = RollKind::NoMove;
        return roll;
    }
    roll.kind = detail::singleChoice(detail::packedPositions(m_state.positions[seat]), roll.candidates.bits())
                    ? RollKind::SingleChoice
                    : RollKind::Choice;
    m_rolled = diceNumber;
    m_offered = roll.candidates;
    return roll;
}

Q_ALWAYS_INLINE const MoveResult &LocalGame::movePawn(int pawnId)
{
    MoveResult &result = m_move;
    if (m_rolled == 0 || !m_offered.contains(pawnId)) {
        result = MoveResult();
        return result;
    }
    const int seat = m_turnList[m_current].Pos;
    detail::applyMove(m_state, seat, pawnId, m_rolled, m_rules, result);
    m_rolled = 0;
    m_offered = {};
    if (!result.valid)
        return result;
    if (result.reachedWinBox)
        m_isPlayerPawnInWinBox = true;
    if (result.finished) {
        m_turnList[m_current].IsWin = true;
        setWinRank(m_state, seat, ++m_gameWinRank);
    }
    if (!result.captured.isEmpty())
        m_isPlayerBite = true;
    return result;
}

Q_ALWAYS_INLINE int LocalGame::computerPawn(const Roll &roll) const
{
    if (roll.candidates.isEmpty() || m_current < 0)
        return -1;
    if (roll.kind == RollKind::SingleChoice)
        return roll.candidates.first();
    return detail::choosePawn(m_state, m_turnList[m_current].Pos, roll.candidates, m_rolled);
}

LocalGame::Turn LocalGame::getPlayerTurn()
{
    return nextTurn();
}

LocalGame::Roll LocalGame::onPlayerDiceRolled(int diceNumber)
{
    return rollWith(diceNumber);
}

const MoveResult &LocalGame::onPawnClick(int pawnId)
{
    return movePawn(pawnId);
}

int LocalGame::chooseComputerPawn(const Roll &roll) const
{
    return computerPawn(roll);
}

Q_ALWAYS_INLINE LocalGame::Turn LocalGame::computerTurn()
{
    // getPlayerTurn() as it stands.
    const Turn turn = nextTurn();
    if (turn.gameOver)
        return turn;

    // onPlayerDiceRolled(): the turn is running, so the game is not over and a seat plays. A number
    // other than six resets the turn's flags; getPlayerTurn() has just cleared all but IsPlayerGet6,
    // and that one is set again below before anything reads it, so only the count of sixes is left.
    const int seat = turn.seat;
    const int diceNumber = turn.diceNumber;
    m_player6Count = (m_player6Count + 1) & -int(diceNumber == 6);
    if (m_player6Count >= Player6MaxLimit) // forfeited: nothing is offered, nothing moves
        return turn;
    const PawnSet candidates = detail::moveablePawns(m_state, seat, diceNumber);
    m_isPlayerBite = false;
    m_isPlayerGet6 = (diceNumber == 6) & !candidates.isEmpty();
    if (candidates.isEmpty()) // a six that cannot be played gives no extra turn
        return turn;

    // chooseComputerPawn() and onPawnClick() with its pawn, which is one of the candidates, so the move
    // is valid. Where the computer looked at the opponents, that view also tells whether the move can
    // capture at all.
    int pawn;
    quint64 opponents = ~quint64(0);
    if (detail::singleChoice(detail::packedPositions(m_state.positions[seat]), candidates.bits())) {
        pawn = candidates.first();
    } else {
        pawn = detail::choosePawnForRoll(m_state, seat, candidates, diceNumber, opponents);
    }
    MoveResult &result = m_move;
    detail::playMove(m_state, seat, pawn, m_state.positions[seat][pawn], diceNumber, m_rules, result, opponents);
    m_isPlayerPawnInWinBox = result.reachedWinBox;
    m_isPlayerBite = !result.captured.isEmpty();
    if (result.finished) {
        m_turnList[m_current].IsWin = true;
        setWinRank(m_state, seat, ++m_gameWinRank);
    }
    return turn;
}

LocalGame::Turn LocalGame::playComputerTurn()
{
    return computerTurn();
}

LocalGame::ComputerTurns LocalGame::playComputerTurns(int turnCap)
{
    ComputerTurns played;
    while (played.turns < turnCap) {
        const Turn turn = computerTurn();
        if (turn.gameOver)
            break;
        ++played.turns;
        played.sixes += turn.diceNumber == 6 ? 1 : 0;
    }
    return played;
}

FixedList<LocalGame::Standing, CornerCount> LocalGame::standings() const
{
    FixedList<Standing, CornerCount> list;
    for (int seat = 0; seat < CornerCount; ++seat) {
        const SeatState &player = m_state.seats[seat];
        if (!player.isPlayer)
            continue;
        const Standing standing{seat, player.rank != 0 ? player.rank : m_maxPlayer};
        int at = list.size();
        list.append(standing);
        while (at > 0 && list[at - 1].rank > standing.rank) {
            list[at] = list[at - 1];
            --at;
        }
        list[at] = standing;
    }
    return list;
}

} // namespace ludo::rules
