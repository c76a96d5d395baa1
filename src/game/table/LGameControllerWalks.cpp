// Pawn walks: a move walked cell by cell, its arrival (finish, captures, the next turn), and a
// captured pawn's walk back. A walk of several steps is one Sequence, built whole before the pawn
// sets off, so it reads as one recipe and stops as a whole.
#include "game/table/LGameController.h"

#include "game/pieces/Cell.h"
#include "game/pieces/HomePanel.h"
#include "game/pieces/Pawn.h"
#include "game/table/LGameControllerInternal.h"
#include "game/table/LPlayerController.h"
#include "rules/LocalGame.h"

#include <utility>

namespace ludo {

using gametable::play;
using gametable::timed;

namespace {

// Queues one step of a walk: setOff starts the pawn's own step of `seconds`, arrive runs once the
// pawn has arrived.
void appendStep(Sequence &walk, Pawn *pawn, double seconds, std::function<void()> setOff,
                std::function<void()> arrive = {})
{
    walk.appendCallback(std::move(setOff));
    // The pawn's own arrival (the cell it now stands on) must come before the walk reads it, so the
    // wait ends just after the pawn's step does. A drawn pawn steps with a tween, which begins on
    // the clock's next pass: a tween launched right after it begins and ends right after it. A
    // headless pawn queues its arrival at once: an interval queued right after it ends after it.
    if (pawn->animated())
        walk.append(Tween::custom(pawn, seconds, [](double) {}));
    else
        walk.appendInterval(seconds);
    if (arrive)
        walk.appendCallback(std::move(arrive));
}

} // namespace

Sequence &LGameController::walkOf(Pawn *pawn)
{
    return m_walks[pawn->seat() * rules::PawnsPerSeat + pawn->ID()];
}

void LGameController::startWalk(Pawn *pawn, Sequence walk)
{
    Sequence &slot = walkOf(pawn);
    slot.kill();
    slot = walk;
    walk.start();
}

void LGameController::stopWalk(Pawn *pawn)
{
    if (m_walking && m_walking->pawn == pawn)
        m_walking.reset();
    walkOf(pawn).kill();
}

void LGameController::stopWalks()
{
    m_walking.reset();
    for (Sequence &walk : m_walks)
        walk.kill();
}

void LGameController::landWalks()
{
    if (const std::optional<Walking> walking = std::exchange(m_walking, std::nullopt)) {
        LPlayerController *seat = walking->seat;
        Pawn *pawn = walking->pawn;
        const int target = walking->target;
        stopWalk(pawn);
        pawn->stopMotion();
        if (Cell *cell = GetPath(seat->HomePosition()).value(target)) {
            LUDO_LOG(timed(QStringLiteral("MovePawn landed::%1::PawnID::%2:::ToPos::%3")
                               .arg(pawn->UserId())
                               .arg(pawn->ID())
                               .arg(target)));
            pawn->Move(cell, 0, false, [this, seat, pawn, cell, target] {
                pawn->SetPosition(target);
                pawn->SetIsSafe(cell->IsSafe());
                SortPawnOnBoard(pawn);
                OnMoveDone(seat, pawn, cell);
            });
        }
    }
    // The walks back play to their ends (the pawn home, or on its start cell) and the pawns stand
    // where those end.
    const QList<Pawn *> back = m_walkingBack;
    for (Pawn *pawn : back) {
        walkOf(pawn).kill(true);
        pawn->stopMotion();
        LPlayerController *seat = nullptr;
        for (LPlayerController *candidate : std::as_const(m_gamePlayers)) {
            if (candidate->Pawns().contains(pawn))
                seat = candidate;
        }
        if (!seat)
            continue;
        if (pawn->Position() == 0 && rules::ruleSetFor(m_tableInfo.gameMode).capturedPawnToStart) {
            if (Cell *start = GetPath(seat->HomePosition()).value(0))
                pawn->MoveTo(start->position(), 0);
        } else if (HomePanel *panel = GetHomePanel(seat->HomePosition())) {
            pawn->MoveTo(panel->slotPosition(pawn->ID()), 0);
        }
    }
    m_walkingBack.clear();
}

void LGameController::SetMovePawnData(const PawnClickData &data)
{
    LPlayerController *seat = GetPlayer(data.UserId, -1);
    if (!seat || (!m_local && isLocalGame()))
        return;
    Pawn *pawn = seat->pawn(data.Index);
    if (!pawn)
        return;
    LUDO_LOG(timed(QStringLiteral("MovePawn::%1::PawnID::%2:::CurrentPosition::%3:::DiceNumber::%4")
                       .arg(data.UserId)
                       .arg(data.Index)
                       .arg(pawn->Position())
                       .arg(data.DiceNumber)));
    if (!isLocalGame()) {
        // The server decided the target; the captures are found on arrival from the cells.
        landWalks();
        if (!acceptOnlineTarget(pawn, data))
            return;
        m_move = rules::MoveResult{};
        m_move.valid = true;
        m_move.seat = seat->Position();
        m_move.pawnId = pawn->ID();
        m_move.from = pawn->Position();
        m_move.to = pawn->Position() == -1 ? 0 : data.ToPos;
        startMove(seat, pawn, m_move.to);
        return;
    }
    const rules::MoveResult result = m_local->onPawnClick(data.Index);
    if (!result.valid) {
        LUDO_LOG(timed(QStringLiteral("MovePawn refused::PawnID::%1").arg(data.Index)));
        return;
    }
    m_move = result;
    startMove(seat, pawn, result.to);
}

void LGameController::startMove(LPlayerController *seat, Pawn *pawn, int target)
{
    // A pawn captured a moment ago may still be on its way home: it arrives at once.
    if (m_walkingBack.contains(pawn)) {
        stopWalk(pawn);
        pawn->stopMotion();
        m_walkingBack.removeAll(pawn);
        if (HomePanel *panel = GetHomePanel(seat->HomePosition()))
            pawn->MoveTo(panel->slotPosition(pawn->ID()), 0);
        pawn->SetAsDefault(false);
    }
    const QList<Cell *> path = GetPath(seat->HomePosition());
    if (pawn->Position() != -1) {
        if (Cell *from = path.value(pawn->Position()))
            from->RemovePinToTile(pawn);
    }
    for (Pawn *other : seat->Pawns()) {
        if (other != pawn && other->Position() != -1 && other->displayScale() != other->Scale())
            other->SetDefaultScale(other->Scale(), Pawn::LayoutTime);
    }
    for (Cell *cell : std::as_const(m_trail))
        cell->HideTrail();
    m_trail.clear();
    Q_EMIT moveStarted(seat->Position(), pawn->ID(), pawn->Position(), target);
    m_walking = Walking{seat, pawn, target};
    MovePawn(seat, pawn, pawn->Position() + 1, target);
}

// A walk of one step (an opening, a headless move) needs no sequence: the pawn's own arrival ends
// it, and stopping the pawn stops it.
void LGameController::MovePawn(LPlayerController *player, Pawn *pawn, int sourcePosition, int targetPosition)
{
    const QList<Cell *> &path = m_homePanels[player->HomePosition()]->GetPath();
    const PinColor trail = player->PlayerColor();
    if (pawn->Position() == -1) {
        Cell *start = path.value(0);
        if (!start)
            return;
        play(AUDIO::OPEN_PAWN);
        pawn->Move(start, moveDelay, false, [this, player, pawn, start, trail] {
            pawn->SetPosition(0);
            start->Blink(trail);
            m_trail.append(start);
            pawn->SetIsSafe(start->IsSafe());
            SortPawnOnBoard(pawn);
            LUDO_LOG(timed(
                QStringLiteral("Move On :::%1:::cell::%2").arg(pawn->objectName(), start->objectName())));
            OnMoveDone(player, pawn, start);
        });
        return;
    }
    if (targetPosition < sourcePosition) {
        OnMoveDone(player, pawn, path.value(targetPosition));
        return;
    }
    if (!path.value(sourcePosition))
        return;
    Cell *last = path.value(targetPosition);
    if (!animated()) {
        // Headless: the whole walk in one step of the same length; nothing looks at the cells between.
        if (!last)
            return;
        const double seconds = (targetPosition - sourcePosition + 1) * moveDelay;
        pawn->Move(last, seconds, false, [this, player, pawn, last, targetPosition] {
            pawn->SetPosition(targetPosition);
            pawn->SetIsSafe(last->IsSafe());
            OnMoveDone(player, pawn, last);
        });
        return;
    }
    Sequence walk(pawn);
    for (int index = sourcePosition; index <= targetPosition; ++index) {
        Cell *cell = path.value(index);
        if (!cell)
            break;
        appendStep(
            walk, pawn, moveDelay, [pawn, cell] { pawn->Move(cell, moveDelay, true, {}); },
            [this, pawn, cell, index, trail] {
                play(AUDIO::MOVE_PAWN);
                pawn->SetPosition(index);
                cell->Blink(trail);
                m_trail.append(cell);
                pawn->SetIsSafe(cell->IsSafe());
                LUDO_LOG(timed(
                    QStringLiteral("Move On :::%1:::cell::%2").arg(pawn->objectName(), cell->objectName())));
                SortPawnOnBoard(pawn);
            });
    }
    // A target past the end of the path (never on a whole board) leaves the pawn on its last cell.
    if (last)
        walk.appendCallback([this, player, pawn, last] { OnMoveDone(player, pawn, last); });
    startWalk(pawn, walk);
}

void LGameController::OnMoveDone(LPlayerController *player, Pawn *pawn, Cell *cell)
{
    if (m_walking && m_walking->pawn == pawn)
        m_walking.reset();
    if (!cell)
        return;
    LUDO_LOG(timed(QStringLiteral("OnMoveDone::%1::PawnID::%2:::CurrentPosition::%3")
                       .arg(pawn->UserId())
                       .arg(pawn->ID())
                       .arg(pawn->Position())));
    cell->AddPinToTile(pawn);
    ManageActivePawns(pawn, false);
    SortAllPawnOnBoard();
    if (cell->Type() == CellType::Star)
        play(AUDIO::SAFE_PLACE);
    if (cell->Type() == CellType::WinBox) {
        play(AUDIO::PAWN_AT_WIN_BOX);
        pawn->SetIsWin(true);
        cell->PlayEffect();
    }
    Q_EMIT moveDone(player->Position(), pawn->ID(), pawn->Position());

    rules::MoveResult move = m_move;
    if (!isLocalGame()) {
        // Online the client captures by itself, from the cells as they now stand.
        const rules::BoardState state = boardFromSeats();
        move.captured = rules::findInsecurePawns(state, cell->Id(), player->Position());
        move.finished = false;
    }
    if (move.finished && m_local) {
        if (m_currentTurn) {
            LTurnModel turn = *m_currentTurn;
            turn.IsWin = true;
            setTurn(turn);
        }
        SetWinRank({player->UserId(), m_local->state().seats[player->Position()].rank});
        player->HideTurn();
    }
    if (move.captured.isEmpty()) {
        if (isLocalGame())
            after(NextTurnDelay, [this] { GetPlayerTurn(); });
        return;
    }
    LUDO_LOG(timed(QStringLiteral("FindInsecurePawns Data \n%1").arg(move.captured.size())));
    for (const rules::PawnRef &victim : move.captured) {
        LPlayerController *victimSeat = GetPlayer(QString(), victim.seat);
        Pawn *victimPawn = victimSeat ? victimSeat->pawn(victim.id) : nullptr;
        if (!victimPawn)
            continue;
        ManageActivePawns(victimPawn, true);
        Q_EMIT pawnCaptured(victim.seat, victim.id);
        BitePawn(victimSeat, victimPawn);
    }
    if (isLocalGame())
        after(biteDelay, [this] { GetPlayerTurn(); });
}

void LGameController::BitePawn(LPlayerController *victimSeat, Pawn *pawn)
{
    play(AUDIO::BITE_PAWN);
    const int from = pawn->Position();
    LUDO_LOG(QStringLiteral("BitePawn::%1::PawnID::%2:::CurrentPosition::%3:::moveSpeed::%4")
                 .arg(pawn->UserId())
                 .arg(pawn->ID())
                 .arg(from)
                 .arg(biteDelay));
    if (from < 0)
        return;
    const QList<Cell *> path = GetPath(victimSeat->HomePosition());
    if (path.size() < from)
        return; // not a cell of its path: nowhere to walk back along
    if (Cell *cell = path.value(from))
        cell->RemovePinToTile(pawn);
    pawn->SetDefaultScale(1.2, Pawn::LayoutTime);
    m_walkingBack.append(pawn);
    Sequence walk(pawn);
    if (from > 0 && !animated()) {
        // Headless: the same walk in one step of the whole walk's length.
        appendStep(walk, pawn, biteDelay, [pawn, start = path[0]] { pawn->Move(start, biteDelay, {}); });
    } else if (from > 0) {
        // Back along its own path, one plain step per cell, the whole walk taking biteDelay.
        const double step = biteDelay / from;
        for (int index = from - 1; index >= 0; --index)
            appendStep(walk, pawn, step, [pawn, cell = path[index], step] { pawn->Move(cell, step, {}); });
    }
    if (rules::ruleSetFor(m_tableInfo.gameMode).capturedPawnToStart) {
        walk.appendCallback([this, pawn, start = path.value(0)] {
            m_walkingBack.removeAll(pawn);
            pawn->SetPosition(0);
            if (start) {
                pawn->SetCellId(start->Id());
                pawn->SetSortIndexOnBoard(start->SortIndex());
                pawn->SetIsSafe(true);
                start->AddPinToTile(pawn);
            }
            SortAllPawnOnBoard();
            if (isLocalGame())
                ManageActivePawns(pawn, false);
        });
    } else {
        HomePanel *panel = GetHomePanel(victimSeat->HomePosition());
        walk.appendInterval(HomeDelay);
        appendStep(
            walk, pawn, moveDelay,
            [pawn, panel] {
                pawn->MoveTo(panel ? panel->slotPosition(pawn->ID()) : pawn->worldPosition(), moveDelay);
            },
            [this, pawn] {
                if (m_walkingBack.removeAll(pawn))
                    pawn->SetAsDefault(false);
            });
    }
    startWalk(pawn, walk);
}

} // namespace ludo
