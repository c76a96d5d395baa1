#include "LocalGame.h"

#include "ComputerOpponent.h"

namespace ludo::rules {

LocalGame::LocalGame(const BoardState &seated, int maxPlayer, Rng &rng, const RuleSet &rules)
    : m_state(seated), m_rules(rules), m_rng(rng), m_maxPlayer(maxPlayer)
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

void LocalGame::resetTurnProperties()
{
    m_player6Count = 0;
    m_isPlayerGet6 = false;
    m_isPlayerBite = false;
    m_isPlayerPawnInWinBox = false;
}

int LocalGame::manageTurnList()
{
    // The player who just played goes to the back of the rotation and the first unfinished player
    // of the rest plays: with the list kept in seat order, that is the next unfinished entry after
    // the current one, round the list.
    const int size = m_turnList.size();
    for (int step = 1; step <= size; ++step) {
        const int next = (m_current + step) % size;
        if (!m_turnList[next].IsWin)
            return next;
    }
    return -1;
}

LocalGame::Turn LocalGame::getPlayerTurn()
{
    m_rolled = 0;
    m_offered = {};
    Turn turn;
    // The game ends when at most one player is still playing (a table seated with fewer than two
    // players ends at once instead of waiting for a turn nobody can take).
    if (m_over || m_state.activeSeatCount() <= 1) {
        m_over = true;
        turn.gameOver = true;
        return turn;
    }

    const bool extra = m_current >= 0 && (m_isPlayerGet6 || m_isPlayerBite || m_isPlayerPawnInWinBox) &&
                       !m_turnList[m_current].IsWin && m_player6Count < Player6MaxLimit;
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
    current.DiceNumber = getDiceValue(m_state, current.Pos, m_diceInfo[current.Pos], m_rng);
    turn.seat = current.Pos;
    turn.diceNumber = current.DiceNumber;
    turn.extra = extra;
    return turn;
}

LocalGame::Roll LocalGame::onPlayerDiceRolled(int diceNumber)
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
    roll.candidates = findMoveablePawns(m_state, seat, diceNumber);
    m_isPlayerBite = false;
    m_isPlayerGet6 = diceNumber == 6;
    if (roll.candidates.isEmpty()) {
        // A six that cannot be played gives no extra turn.
        m_isPlayerGet6 = false;
        roll.kind = RollKind::NoMove;
        return roll;
    }
    roll.kind = isSingleChoice(m_state, seat, roll.candidates) ? RollKind::SingleChoice : RollKind::Choice;
    m_rolled = diceNumber;
    m_offered = roll.candidates;
    return roll;
}

const MoveResult &LocalGame::onPawnClick(int pawnId)
{
    MoveResult &result = m_move;
    if (m_rolled == 0 || !m_offered.contains(pawnId)) {
        result = MoveResult();
        return result;
    }
    const int seat = m_turnList[m_current].Pos;
    applyMove(m_state, seat, pawnId, m_rolled, m_rules, result);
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

int LocalGame::chooseComputerPawn(const Roll &roll) const
{
    if (roll.candidates.isEmpty() || m_current < 0)
        return -1;
    if (roll.kind == RollKind::SingleChoice)
        return roll.candidates.first();
    return chooseAIPawn(makeAIView(m_state, m_turnList[m_current].Pos, roll.candidates, m_rolled));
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
