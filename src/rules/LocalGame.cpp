#include "rules/LocalGame.h"

#include "rules/ComputerOpponent.h"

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
    // Seats the rules cannot play on make a finished game, not a guess.
    m_seating = checkSeating(m_state, m_maxPlayer);
    m_over = m_seating != SeatingFault::None;
}

LocalGame::Turn LocalGame::getPlayerTurn()
{
    m_awaited = 0;
    m_rolled = 0;
    m_offered = {};
    // The game ends when at most one player is still playing (a game resumed with all but one
    // player ranked ends at once instead of waiting for a turn nobody can take).
    if (m_over || m_state.activeSeatCount() <= 1)
        return endGame();

    Turn turn;
    const bool again = m_isPlayerGet6 | m_isPlayerBite | m_isPlayerPawnInWinBox;
    turn.extra =
        m_current >= 0 && (again & !m_turnList[m_current].IsWin & (m_player6Count < Player6MaxLimit));
    if (turn.extra) {
        // The count of sixes carries over into the extra turn.
        m_isPlayerPawnInWinBox = false;
        m_isPlayerBite = false;
    } else {
        m_current = manageTurnList();
        if (m_current < 0)
            return endGame();
        resetTurnProperties();
    }
    TurnModel &current = m_turnList[m_current];
    current.DiceNumber = getDiceValue(m_state, current.Pos, m_diceInfo[current.Pos], m_rng);
    turn.seat = current.Pos;
    turn.diceNumber = current.DiceNumber;
    m_awaited = current.DiceNumber;
    return turn;
}

LocalGame::Roll LocalGame::onPlayerDiceRolled(int diceNumber)
{
    Roll roll;
    // A second roll, or a number the die was not given, would let a client choose its move.
    if ((m_awaited == 0) | (diceNumber != m_awaited)) {
        roll.kind = RollKind::Refused;
        return roll;
    }
    m_awaited = 0;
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
    if (m_rolled == 0 || !m_offered.contains(pawnId)) {
        m_move = MoveResult();
        return m_move;
    }
    const int seat = m_turnList[m_current].Pos;
    m_move = applyMove(m_state, seat, pawnId, m_rolled, m_rules);
    m_rolled = 0;
    m_offered = {};
    if (!m_move.valid)
        return m_move;
    if (m_move.reachedWinBox)
        m_isPlayerPawnInWinBox = true;
    if (m_move.finished) {
        m_turnList[m_current].IsWin = true;
        setWinRank(m_state, seat, ++m_gameWinRank);
    }
    if (!m_move.captured.isEmpty())
        m_isPlayerBite = true;
    return m_move;
}

int LocalGame::chooseComputerPawn(const Roll &roll) const
{
    if (roll.candidates.isEmpty() || m_current < 0)
        return -1;
    if (roll.kind == RollKind::SingleChoice)
        return roll.candidates.first();
    return chooseAIPawn(makeAIView(m_state, m_turnList[m_current].Pos, roll.candidates, m_rolled));
}

LocalGame::Turn LocalGame::playComputerTurn()
{
    const Turn turn = getPlayerTurn();
    if (turn.gameOver)
        return turn;
    const int pawn = chooseComputerPawn(onPlayerDiceRolled(turn.diceNumber));
    if (pawn >= 0)
        onPawnClick(pawn);
    return turn;
}

LocalGame::ComputerTurns LocalGame::playComputerTurns(int turnCap)
{
    ComputerTurns played;
    while (played.turns < turnCap) {
        const Turn turn = playComputerTurn();
        if (turn.gameOver)
            break;
        ++played.turns;
        if (turn.diceNumber == 6)
            ++played.sixes;
    }
    return played;
}

LocalGame::Turn LocalGame::endGame()
{
    m_over = true;
    Turn turn;
    turn.gameOver = true;
    return turn;
}

void LocalGame::resetTurnProperties()
{
    m_player6Count = 0;
    m_isPlayerGet6 = false;
    m_isPlayerBite = false;
    m_isPlayerPawnInWinBox = false;
}

int LocalGame::manageTurnList() const
{
    // The player who just played goes to the back of the rotation and the first unfinished player
    // of the rest plays: with the list kept in seat order, that is the next unfinished entry after
    // the current one, round the list.
    int next = m_current;
    for (int step = 0; step < m_turnList.size(); ++step) {
        next = next + 1 < m_turnList.size() ? next + 1 : 0;
        if (!m_turnList[next].IsWin)
            return next;
    }
    return -1;
}

FixedList<LocalGame::Standing, CornerCount> LocalGame::standings() const
{
    FixedList<Standing, CornerCount> list;
    if (m_seating != SeatingFault::None)
        return list;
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
