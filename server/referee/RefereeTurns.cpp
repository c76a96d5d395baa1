// The turn loop: rolls, offers, moves, skips and the game clock.
#include "referee/Referee.h"

#include "platform/Log.h"
#include "platform/json/Json.h"
#include "rules/ComputerOpponent.h"

#include <QJsonArray>

#include <algorithm>

namespace ludo::server {

// The delay is multiplied by the table's pace, so 3 seconds at a pace of 0.5 become 1.5. The
// handle is also kept in m_turnTimers, which lets a roll or a move cancel the waits of its own
// turn; the sequence check alone would not stop those.
Scheduler::Handle Referee::later(double seconds, std::function<void()> fn)
{
    // Every wait belongs to one turn: once the turn has moved on it does nothing.
    const int seq = m_turn.seq;
    const Scheduler::Handle handle = m_scheduler.after(
        seconds * m_config.pace,
        [this, seq, fn = std::move(fn)] {
            if (seq == m_turn.seq && m_state == State::Running)
                fn();
        },
        this);
    m_turnTimers << handle;
    return handle;
}

// Every turn starts here, and so does the end of the game when nobody can play on or the clock has
// run out. extra means that the same player goes again.
void Referee::beginTurn(int pos, bool extra)
{
    for (Scheduler::Handle h : std::as_const(m_turnTimers))
        m_scheduler.cancel(h);
    m_turnTimers.clear();
    if (m_state != State::Running)
        return;
    if (pos < 0 || m_clockOver)
        return endGame();
    // Saved before the reset, which would otherwise wipe it. The new value is what makes callbacks
    // from the previous turn do nothing.
    const int seq = m_turn.seq + 1;
    m_turn = Turn{};
    m_turn.seq = seq;
    m_turn.owner = pos;
    m_turn.extra = extra;
    if (m_config.isTurbo())
        beginTurboTurn(pos, extra);
    else
        beginRollTurn(pos, extra);
}

// All three numbers are fixed before the player chooses anything, so setEvenOdd only picks between
// them. Each draw has its own label under the turn's sequence number, which keeps the three apart.
void Referee::drawTurnNumbers()
{
    // A third six in a row is never dealt where the client does not count sixes itself.
    const bool barred = !rules::countsSixes(m_config.mode) && seatAt(m_turn.owner)->sixes >= 2;
    const quint32 seq = quint32(m_turn.seq);
    m_turn.nAll = m_fair.draw(seq, "n_all", 1, barred ? 5 : 6);
    // Doubling 1 to 3 gives 2, 4 or 6, and the barred range of 1 to 2 leaves out the 6. The odd
    // number, twice 1 to 3 less one, is 1, 3 or 5 and needs no bar.
    m_turn.nEven = 2 * m_fair.draw(seq, "n_even", 1, barred ? 2 : 3);
    m_turn.nOdd = 2 * m_fair.draw(seq, "n_odd", 1, 3) - 1;
    // Works once and then switches itself off. The number moves to the next face, 3 to 4 and 6 to
    // 1, so it always differs from the one drawn.
    if (m_tamper == Tamper::ChangeNumber) {
        m_tamper = Tamper::None;
        m_turn.nAll = m_turn.nAll % 6 + 1;
    }
    m_turn.number = m_turn.nAll;
}

void Referee::beginRollTurn(int pos, bool extra)
{
    Seat &seat = *seatAt(pos);
    // Only regular turns use up the tournament's rolls; an extra turn is free. With a limit of 20,
    // the twenty-first regular turn ends the game instead of starting.
    if (m_config.isTournament() && !extra) {
        if (m_rollsUsed >= m_config.tournamentRolls)
            return endGame();
        ++m_rollsUsed;
    }
    drawTurnNumbers();
    m_phase = Phase::Roll;
    // Must be set before sendTurn, which works out the remaining time from it.
    m_turn.phaseStart = m_scheduler.now();
    const bool serverRolls = m_config.mode == GameMode::DICE_TURBO;
    m_turn.tableActionTime = serverRolls ? 1 : int(m_config.rollTime);
    sendTurn(true);
    if (seat.eoCount > 0 && m_config.evenOddAllowed())
        toUser(pos, LEventCode::UPDATE_EVEN_ODD_COUNT, evenOddRecord(seat));
    if (serverRolls || seat.autoRoll) {
        // A player who holds even/odd chances gets a delay of their own, because setEvenOdd works
        // only before the roll. The callback reads the number when it fires, so a choice made
        // during the wait counts.
        const double delay = seat.eoCount > 0 ? m_config.autoRollDelayWithChances : m_config.autoRollDelay;
        later(delay, [this] { roll(m_turn.number, false); });
    }
    later(m_turn.tableActionTime + m_config.grace, [this] { rollTimeout(); });
    scheduleBot();
}

// A tap, the automatic roll and the timeout all end up here, and the first one wins: rolled turns
// the others away. number may be the one a parity update replaced, so it is written back to the
// turn and that value is recorded and played.
void Referee::roll(int number, bool tapped)
{
    if (m_phase != Phase::Roll || m_turn.rolled)
        return;
    for (Scheduler::Handle h : std::as_const(m_turnTimers))
        m_scheduler.cancel(h);
    m_turnTimers.clear();
    m_turn.rolled = true;
    m_turn.number = number;
    const Seat &seat = *seatAt(m_turn.owner);
    m_fair.rolled(quint32(m_turn.seq), seat.pos, number);
    const DiceRollData rolled{seat.profile.userId, seat.pos, number, number};
    // A player who tapped has seen the die already: an echo would make its screen roll twice.
    toRoom(LEventCode::ON_DICE_ROLL_RESPONSE, json::toObject(rolled), tapped ? seat.pos : -1);
    resolveRoll();
}

void Referee::resolveRoll()
{
    Seat &seat = *seatAt(m_turn.owner);
    const int number = m_turn.number;
    // Any other number breaks the run. An extra turn does not pass through nextTurn, so the count
    // carries over from one six to the next.
    seat.sixes = number == 6 ? seat.sixes + 1 : 0;
    m_phase = Phase::Between;
    if (rules::countsSixes(m_config.mode) && seat.sixes >= rules::Player6MaxLimit)
        return passTurn(m_config.noMoveDelay);
    m_turn.candidates = rules::findMoveablePawns(m_board, seat.pos, number);
    if (m_turn.candidates.isEmpty())
        return passTurn(m_config.noMoveDelay);
    // Where the client offers nothing, the referee plays the one move itself.
    const int first = m_turn.candidates.first();
    const bool offersAll = m_config.isTournament();
    // A single choice is played for the player only when the pawn is already on the track; one
    // still at home is offered even if it is the only choice. A tournament offers every move.
    if (!offersAll && rules::isSingleChoice(m_board, seat.pos, m_turn.candidates) &&
        m_board.position(seat.pos, first) != rules::AtHome) {
        // The phase stays Between during this delay, so pawnClick turns away a click that would
        // compete with the automatic move.
        later(m_config.autoMoveDelay, [this, first] { move(first, false); });
        return;
    }
    offer();
}

// The choice gets a full time of its own, however long the roll took. phaseStart has to be renewed
// before the offer is sent.
void Referee::offer()
{
    m_phase = Phase::Select;
    m_turn.phaseStart = m_scheduler.now();
    m_turn.tableActionTime = int(m_config.selectTime);
    sendSelection(false);
    later(m_config.selectTime + m_config.grace, [this] { selectTimeout(); });
    scheduleBot();
}

// A regular turn plays the first number still active in the player's list, and nextPlayer passes
// over players who have none left. A bonus turn draws a fresh number and leaves the list alone.
void Referee::beginTurboTurn(int pos, bool bonus)
{
    Seat &seat = *seatAt(pos);
    m_turn.turboIndex = bonus ? -1 : nextTurboIndex(seat);
    m_turn.number = bonus ? m_fair.draw(quint32(m_turn.seq), "bonus", 1, 6) : seat.numbers[m_turn.turboIndex].Number;
    m_phase = Phase::TurboSelect;
    m_turn.phaseStart = m_scheduler.now();
    m_turn.tableActionTime = int(m_config.turboTime);
    m_turn.candidates = rules::findMoveablePawns(m_board, pos, m_turn.number);
    sendTurboTurn();
    // The number is shown even though no pawn can use it. Clicks are refused during the wait, and
    // then the entry is used up; left active, it would come round again on this player's next
    // turn.
    if (m_turn.candidates.isEmpty()) {
        m_phase = Phase::Between;
        later(m_config.noMoveDelay, [this] {
            Seat &owner = *seatAt(m_turn.owner);
            if (m_turn.turboIndex >= 0) {
                owner.numbers[m_turn.turboIndex].IsActive = false;
                owner.numbers[m_turn.turboIndex].IsSkip = true;
                toUser(owner.pos, LEventCode::SET_TURBO_SKIPED_NUMBER, QJsonArray{m_turn.turboIndex});
            }
            nextTurn();
        });
        return;
    }
    later(m_config.turboTime + m_config.grace, [this] { selectTimeout(); });
    scheduleBot();
}

void Referee::rollTimeout()
{
    if (m_phase != Phase::Roll || m_turn.rolled)
        return;
    // True means that the player has been removed and the turn has already been passed on or the
    // game ended, so nothing here may touch the turn any more.
    if (countSkip())
        return;
    // The player may be back for the choice: a normal selection follows.
    roll(m_turn.number, false);
}

// In turbo the number is lost and no pawn moves; in the other modes the referee makes the move for
// the player.
void Referee::selectTimeout()
{
    if (m_phase != Phase::Select && m_phase != Phase::TurboSelect)
        return;
    if (countSkip())
        return;
    if (m_phase == Phase::TurboSelect) {
        Seat &seat = *seatAt(m_turn.owner);
        if (m_turn.turboIndex >= 0) {
            seat.numbers[m_turn.turboIndex].IsActive = false;
            seat.numbers[m_turn.turboIndex].IsSkip = true;
            toUser(seat.pos, LEventCode::SET_TURBO_SKIPED_NUMBER, QJsonArray{m_turn.turboIndex});
        }
        return passTurn(0);
    }
    move(automaticChoice(), true);
}

// Returns true only when the player was removed. If both the roll and the choice run out in one
// turn, timedOut keeps it at one skip. A maxTurnSkip of 0 switches removal off.
bool Referee::countSkip()
{
    Seat &seat = *seatAt(m_turn.owner);
    if (!m_turn.timedOut) {
        // However many phases of one turn run out, it is one missed turn.
        m_turn.timedOut = true;
        ++seat.skips;
        toRoom(LEventCode::TURN_SKIP, json::toObject(TurnSkipDataModel{seat.profile.userId, seat.pos, seat.skips}));
    }
    if (m_config.maxTurnSkip > 0 && seat.skips >= m_config.maxTurnSkip) {
        // Has to come before the removal, which clears initialised and so closes toUser to this
        // player.
        sendOut(seat.pos, QStringLiteral("You missed too many turns"));
        removeFromGame(seat.pos, true);
        return true;
    }
    return false;
}

// The suggestion is used only if it is among the current candidates. There must be at least one
// candidate, which holds in both selection phases because an empty list never gets that far.
int Referee::automaticChoice() const
{
    const int chosen = rules::playAIMove(m_board, m_turn.owner, m_turn.number);
    return m_turn.candidates.contains(chosen) ? chosen : m_turn.candidates.first();
}

// The board changes at once, while the screens still need time to show it. The timers go first, or
// a selection timeout could fire for a choice already made.
void Referee::move(int pawnId, bool)
{
    for (Scheduler::Handle h : std::as_const(m_turnTimers))
        m_scheduler.cancel(h);
    m_turnTimers.clear();
    Seat &seat = *seatAt(m_turn.owner);
    const rules::MoveResult result = rules::applyMove(m_board, seat.pos, pawnId, m_turn.number, m_rules);
    if (!result.valid)
        return passTurn(0);
    toRoom(LEventCode::ON_PAWN_CLICK_RESPONSE,
           json::toObject(PawnClickData{seat.profile.userId, pawnId, m_turn.number, result.from, result.to}));
    seat.captures += int(result.captured.size());
    if (m_config.isTurbo() && m_turn.turboIndex >= 0)
        seat.numbers[m_turn.turboIndex].IsActive = false;
    // The screens walk the pawn cell by cell and send captured ones back: nothing else moves
    // pawns until they are done.
    m_phase = Phase::Moving;
    // Four cells take 0.35 × 4 + 0.3 = 1.7 seconds, and 2.45 if a captured pawn also goes home.
    // The minimum of one step covers moves whose positions differ by less.
    double window = 0.35 * std::max(1, result.to - result.from) + 0.3;
    if (!result.captured.isEmpty())
        window += 0.3 + (m_config.capturedGoHome() ? 0.45 : 0);
    later(window, [this, result] { afterMove(result); });
}

// The order matters: players who left during the move are cleared first, which may end the game,
// and only then do waiting screens get the state. The phase is already Between, so those states
// are not put off again.
void Referee::afterMove(rules::MoveResult result)
{
    m_phase = Phase::Between;
    // The turn is not passed from here even if its owner left, because the rest of this method
    // decides who is next.
    for (int pos : std::exchange(m_outAfterMove, {}))
        clearSeat(pos, false);
    if (m_state != State::Running)
        return;
    flushDeferredStates();
    const Seat *seat = seatAt(m_turn.owner);
    if (m_config.hasPoints())
        toRoom(LEventCode::SET_PLAYER_POINTS, pointsList());
    if ((m_config.isTurbo() || m_config.isTournament()) && seat && !seat->gone)
        toUser(seat->pos, LEventCode::SET_TOTAL_GAME_MOVE, json::toObject(MoveLeftDataModel{movesLeft(*seat)}));
    if (result.finished || m_clockOver)
        return endGame();
    if (!seat || seat->gone)
        return nextTurn();
    const bool captured = !result.captured.isEmpty();
    // In turbo a capture or reaching the win box earns another turn, but a six does not. In a
    // tournament a six or the win box does, but a capture does not. Elsewhere all three count.
    bool again = captured || result.reachedWinBox;
    if (m_config.isTournament())
        again = m_turn.number == 6 || result.reachedWinBox;
    else if (!m_config.isTurbo())
        again = again || m_turn.number == 6;
    if (again)
        return beginTurn(seat->pos, true);
    nextTurn();
}

// A second call for the same seat does nothing, so a departure is counted once. gone is set before
// the seat is cleared, because activeCount relies on it.
void Referee::removeFromGame(int pos, bool eliminated)
{
    Seat *seat = seatAt(pos);
    if (!seat || seat->gone)
        return;
    // A tournament entrant who leaves keeps the score played so far (the board is cleared next).
    if (m_config.isTournament() && !m_tournamentLeftScore)
        m_tournamentLeftScore = points(pos);
    seat->gone = true;
    seat->eliminated = eliminated;
    seat->outOrder = ++m_outCount;
    seat->initialised = false;
    LUDO_LOG(QStringLiteral("referee::%1::%2 out (%3)").arg(m_handId, seat->profile.userId,
                                                          eliminated ? QStringLiteral("skips") : QStringLiteral("left")));
    // A pawn still walking on the screens: the seat is cleared once the move is done.
    if (m_phase == Phase::Moving) {
        m_outAfterMove << pos;
        return;
    }
    clearSeat(pos, true);
}

void Referee::clearSeat(int pos, bool passIfOwner)
{
    // The pawns leave the board as the other screens take them off their cells.
    m_board.seats[pos].isPlayer = false;
    m_board.seats[pos].state = PlayerState::INACTIVE;
    m_board.positions[pos] = {rules::AtHome, rules::AtHome, rules::AtHome, rules::AtHome};
    m_vacated << pos;
    toRoom(LEventCode::STANDUP_RESPONSE, json::toObject(PlayerInfoModel{seatAt(pos)->profile.userId, pos}), pos);
    // A tournament goes on with one player; other tables need two. Ending the game returns before
    // the turn can be passed.
    const int needed = m_config.isTournament() ? 1 : 2;
    if (activeCount() < needed)
        return endGame();
    if (passIfOwner && m_turn.owner == pos)
        passTurn(0);
}

int Referee::activeCount() const
{
    int count = 0;
    for (const auto &seat : m_seats)
        count += int(seat && !seat->gone);
    return count;
}

// The phase changes first, so rolls and clicks that arrive during the wait are ignored. Without a
// delay the next turn begins inside this call, so callers must not use the old turn afterwards.
void Referee::passTurn(double delay)
{
    m_phase = Phase::Between;
    if (delay <= 0)
        return nextTurn();
    later(delay, [this] { nextTurn(); });
}

void Referee::nextTurn()
{
    if (Seat *seat = seatAt(m_turn.owner))
        seat->sixes = 0;
    beginTurn(nextPlayer(m_turn.owner), false);
}

// The fourth step comes back to the starting seat, so a lone player gets the turn again. From seat
// 3 the first step gives seat 0. A result of -1 makes beginTurn end the game.
int Referee::nextPlayer(int from) const
{
    for (int step = 1; step <= 4; ++step) {
        const int pos = ((from + step) % 4 + 4) % 4;
        const Seat *seat = seatAt(pos);
        if (!seat || seat->gone || m_board.seats[pos].state != PlayerState::ACTIVE)
            continue;
        if (m_config.isTurbo() && nextTurboIndex(*seat) < 0)
            continue;
        return pos;
    }
    return -1;
}

// A bot acts through handle and passes the same checks as a person, so its request must carry its
// own UserId. Phase and number are read when the timer fires.
void Referee::scheduleBot()
{
    const Seat *seat = seatAt(m_turn.owner);
    if (!seat || !seat->profile.isBot)
        return;
    const QString id = seat->profile.userId;
    later(m_config.botDelay, [this, id] {
        QJsonObject data{{QStringLiteral("UserId"), id}, {QStringLiteral("DiceNumber"), QString::number(m_turn.number)}};
        if (m_phase == Phase::Roll)
            return handle(id, LEventCode::ON_DICE_ROLL, data);
        data.insert(QStringLiteral("Index"), QString::number(automaticChoice()));
        handle(id, LEventCode::ON_PAWN_CLICK, data);
    });
}

// A walking pawn is left to afterMove, which sees m_clockOver and ends the game then.
void Referee::clockRanOut()
{
    m_clockTimer = 0;
    m_clockOver = true;
    // A move already on its way finishes first; nothing new begins.
    if (m_state == State::Running && m_phase != Phase::Moving)
        endGame();
}

void Referee::dealTurboLists()
{
    // One multiset for the table, shuffled for each player: everyone moves by the same total.
    // Dealt before the first turn, as turn 0.
    QList<int> numbers;
    for (int i = 0; i < m_config.turboListLength; ++i)
        numbers << m_fair.draw(0, QByteArray("turbo_list/" + QByteArray::number(i)), 1, 6);
    for (auto &seat : m_seats) {
        if (!seat)
            continue;
        QList<int> mine = numbers;
        // Walks down from the end and swaps each place with one at or below it: three numbers take
        // a draw from 0 to 2, then one from 0 to 1. The seat in the label gives each player a
        // separate shuffle.
        for (int i = int(mine.size()) - 1; i > 0; --i) {
            const QByteArray purpose = QByteArray("shuffle/") + QByteArray::number(seat->pos) + '/' + QByteArray::number(i);
            std::swap(mine[i], mine[m_fair.draw(0, purpose, 0, i)]);
        }
        seat->numbers.clear();
        // Index must equal the place in the list, because nextTurboIndex returns it and the turn
        // uses it as a subscript.
        for (int i = 0; i < mine.size(); ++i)
            seat->numbers << DNumbers{i, true, false, mine[i]};
    }
}

int Referee::nextTurboIndex(const Seat &seat) const
{
    for (const DNumbers &entry : seat.numbers) {
        if (entry.IsActive)
            return entry.Index;
    }
    return -1;
}

// A tournament counts the rolls left at the table, whichever seat is passed. Otherwise it is the
// number of list entries neither played nor skipped.
int Referee::movesLeft(const Seat &seat) const
{
    if (m_config.isTournament())
        return std::max(0, m_config.tournamentRolls - m_rollsUsed);
    return int(std::count_if(seat.numbers.cbegin(), seat.numbers.cend(), [](const DNumbers &e) { return e.IsActive; }));
}

} // namespace ludo::server
