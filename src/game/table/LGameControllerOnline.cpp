// The online table: the server referees and announces every turn, roll, move, skip and result; the
// table shows them with the local table's seats, pawns, walks and rules of the board (candidates,
// single choices, captures), and reports the local user's taps for the table session to send.
#include "game/table/LGameController.h"

#include "game/pieces/Cell.h"
#include "game/pieces/DiceController.h"
#include "game/pieces/HomePanel.h"
#include "game/pieces/Pawn.h"
#include "game/table/GameWinDialogController.h"
#include "game/table/LGameControllerInternal.h"
#include "game/table/LPlayerController.h"
#include "platform/json/Json.h"
#include "platform/Scheduler.h"
#include "rules/LocalGame.h"

#include <QMetaEnum>

#include <algorithm>

namespace ludo {

using gametable::play;
using gametable::timed;

namespace {

constexpr double SyncSortDelay = 0.5;

template <class E> QString enumName(E value)
{
    return QString::fromLatin1(QMetaEnum::fromType<E>().valueToKey(int(value)));
}

} // namespace

rules::BoardState LGameController::boardFromSeats() const
{
    rules::BoardState state;
    for (LPlayerController *seat : GetPlayers()) {
        const int pos = seat->Position();
        if (pos < 0 || pos >= rules::CornerCount)
            continue;
        rules::SeatState &s = state.seats[pos];
        s.isPlayer = true;
        s.state = seat->State();
        s.rank = seat->Rank();
        s.homePosition = seat->HomePosition();
        for (Pawn *pawn : seat->Pawns())
            state.positions[pos][pawn->ID()] = qint8(pawn->Position());
    }
    return state;
}

bool LGameController::OpenOnline(const TableInfoModel &table, const QString &myUserId)
{
    if (!ludo::isOnlineGame(table.gameType)) {
        LUDO_LOG(timed(QStringLiteral("OpenOnline refused: not an online table")));
        return false;
    }
    m_joinedType = table.gameType;
    m_joinedMode = table.gameMode;
    openTable(table, myUserId, {});
    return true;
}

void LGameController::OnTableInfo(const TableInfoModel &data)
{
    TableInfoModel info = data;
    // The kind and variant are the ones joined: a record that says otherwise (a COMPUTER table would
    // make this device the referee of an online table) changes neither.
    if (info.gameType != m_joinedType || info.gameMode != m_joinedMode) {
        LUDO_LOG(timed(QStringLiteral("TABLE_INFO::kept the joined table kind::%1/%2, not %3/%4")
                           .arg(enumName(m_joinedType), enumName(m_joinedMode), enumName(info.gameType),
                                enumName(info.gameMode))));
        info.gameType = m_joinedType;
        info.gameMode = m_joinedMode;
    }
    info.Plugin = pluginFor(info.gameMode, info.Plugin);
    SetTableStructure(info);
}

void LGameController::OnSeatPositions(QList<PlayerPositionModel> positions)
{
    std::stable_sort(positions.begin(), positions.end(),
                     [](const PlayerPositionModel &a, const PlayerPositionModel &b) { return a.Pos < b.Pos; });
    // Only the table's own seats are shown.
    SetDefaultPlayer();
    SetPlayerPosition(positions);
}

void LGameController::OnGameStart() { GameStartAnimation(); }

void LGameController::setOnlineTurn(LPlayerController *seat, const LTurnModel &data)
{
    LUDO_LOG(timed(QStringLiteral("::::::SetPlayerTurn::::%1").arg(QString::fromUtf8(json::write(data)))));
    if (seat->IsMine()) {
        Q_EMIT vibrateRequested();
        play(AUDIO::TURN);
    } else {
        m_player6Count = 0;
    }
    m_reportedRoll = 0;
    setTurn(data);
    seat->SetTurn(
        // The roll's ring ends the roll only: a choice the local roll offered before the server's
        // selection timer came stays offered (on DICE_TURBO the ring is 1 s).
        data.DiceNumber, data.TableActionTime, data.ActionTime, [this] { setPhase(false, m_awaitingPawn); },
        [this](const DiceRollData &roll) { OnPlayerDiceRolled(roll); }, true);
    // With the automatic roll on, the server rolls for the local user.
    if (seat->IsMine() && m_autoDiceRoll)
        seat->diceController()->SetIsInteractable(false);
    setPhase(seat->IsMine() && seat->diceController()->isInteractable(), false);
    Q_EMIT turnGiven(seat->Position(), data.DiceNumber, data.IsExtra);
}

void LGameController::onlineDiceRolled(LPlayerController *seat, const DiceRollData &data)
{
    if (!seat->IsMine()) {
        // Another seat's roll, announced by the server: shown, nothing more.
        seat->diceController()->SetDiceNumber(data.DiceNumber);
        seat->diceController()->Roll(data.DiceNumber);
        Q_EMIT diceRolled(seat->Position(), data.DiceNumber);
        return;
    }
    // The local user's die: the server hears the number it showed, which a parity update may
    // have changed after the turn began.
    setPhase(false, false);
    m_reportedRoll = data.DiceNumber;
    Q_EMIT diceRollReported(data.DiceNumber);
    Q_EMIT diceRolled(seat->Position(), data.DiceNumber);
    ownRollResult(seat, data.DiceNumber);
}

void LGameController::ownRollResult(LPlayerController *seat, int diceNumber)
{
    Q_EMIT evenOddChoiceLocked();
    if (diceNumber != 6)
        m_player6Count = 0;
    else if (rules::countsSixes(m_tableInfo.gameMode))
        ++m_player6Count;
    if (m_player6Count >= rules::Player6MaxLimit) {
        // The third six is forfeited; the server passes the turn.
        m_player6Count = 0;
        return;
    }
    FindMoveablePawn(seat, diceNumber);
}

void LGameController::OnDiceRollResponse(const DiceRollData &data)
{
    SetYourTurnPanel(false);
    LPlayerController *seat = GetPlayer(data.UserId, -1);
    if (!seat)
        return;
    if (seat->IsMine() && m_reportedRoll != 0) {
        if (data.DiceNumber == m_reportedRoll) {
            // The echo of the local user's own roll, handled when the die stopped.
            LUDO_LOG(timed(QStringLiteral("OnDiceRollResponse::echo of the own roll ignored::%1").arg(data.DiceNumber)));
            return;
        }
        // The server corrects the number: the offers of the reported one are withdrawn, and its six
        // no longer counts.
        LUDO_LOG(timed(QStringLiteral("OnDiceRollResponse::correction %1 -> %2").arg(m_reportedRoll).arg(data.DiceNumber)));
        ResetEnabledPawn(seat);
        setPhase(false, false);
        if (m_reportedRoll == 6 && rules::countsSixes(m_tableInfo.gameMode) && m_player6Count > 0)
            --m_player6Count;
    }
    if (seat->IsMine())
        m_reportedRoll = data.DiceNumber;
    DiceController *die = seat->diceController();
    die->SetIsInteractable(false);
    die->SetDiceNumber(data.DiceNumber);
    const int number = data.DiceNumber;
    const bool mine = seat->IsMine();
    die->Roll(number, [this, seat, number, mine](int) {
        if (mine)
            ownRollResult(seat, number);
    });
    Q_EMIT diceRolled(seat->Position(), number);
}

void LGameController::findOnlineMoves(LPlayerController *player, int diceNumber)
{
    // The server gives a roll only once the last move is over: the offer is made on that board.
    landWalks();
    const rules::BoardState state = boardFromSeats();
    const rules::PawnSet candidates = rules::findMoveablePawns(state, player->Position(), diceNumber);
    QStringList ids;
    for (int id : candidates)
        ids.append(QString::number(id));
    LUDO_LOG(timed(QStringLiteral("FindMoveablePawn Data \n[%1]").arg(ids.join(QLatin1Char(',')))));
    if (candidates.isEmpty())
        return;
    const bool offerEverything =
        m_tableInfo.gameMode == GameMode::TURBO || m_tableInfo.gameMode == GameMode::TOURNAMENT;
    if (!offerEverything && rules::isSingleChoice(state, player->Position(), candidates)) {
        // A single choice on the board is the server's to play; one at home is offered.
        if (player->pawn(candidates.first())->Position() != -1)
            return;
    }
    offerPawns(player, candidates, diceNumber);
}

void LGameController::offerPawns(LPlayerController *player, rules::PawnSet candidates, int diceNumber)
{
    QList<int> ids;
    for (int id : candidates) {
        Pawn *pawn = player->pawn(id);
        if (pawn->Position() != -1)
            pawn->SetDefaultScale(1, 0);
        pawn->SetAsEnable([this, diceNumber](Pawn *tapped) { OnPawnClick(tapped, diceNumber); });
        ids.append(id);
    }
    setPhase(false, true);
    Q_EMIT pawnsOffered(player->Position(), ids);
}

bool LGameController::acceptOnlineTarget(Pawn *pawn, const PawnClickData &data) const
{
    const int position = pawn->Position();
    if (position == -1)
        return true; // an opening always ends on the start cell, whatever ToPos says
    // A target at or behind the pawn, or past the win box, would register the pawn on a cell it is
    // not standing on: refused, and the next resynchronisation puts the board right.
    const bool ahead = data.ToPos > position && data.ToPos <= position + 6;
    const bool onPath = data.ToPos >= 0 && data.ToPos <= rules::TotalPosition;
    if (ahead && onPath)
        return true;
    LUDO_LOG(timed(QStringLiteral("MovePawn refused::%1::PawnID::%2:::Position::%3:::ToPos::%4")
                       .arg(data.UserId)
                       .arg(data.Index)
                       .arg(position)
                       .arg(data.ToPos)));
    return false;
}

void LGameController::SetPlayerDiceTimer(const PawnSelectenTimeDataModel &data)
{
    LPlayerController *seat = GetPlayer(data.UserId, -1);
    if (!seat)
        return;
    LUDO_LOG(timed(QStringLiteral("::::::SetPlayerDiceTimer::::%1").arg(QString::fromUtf8(json::write(data)))));
    if (seat->IsMine())
        Q_EMIT evenOddChoiceLocked();
    if (HomePanel *panel = GetHomePanel(seat->HomePosition()))
        panel->StartBlink();
    seat->SetDiceTimer(data.DiceNumber, data.IsJoiner, data.TableActionTime, data.ActionTime, [this, seat] {
        LUDO_LOG(timed(QStringLiteral("::::::Pawn Selection Time Out")));
        ResetEnabledPawn(seat);
        setPhase(false, false);
    });
    if (data.IsJoiner && seat->IsMine()) {
        // Back during the own choice: the moves are offered again.
        LUDO_LOG(timed(QStringLiteral("::::SetPlayerDiceTimer::FindMoveablePawn::::%1").arg(data.DiceNumber)));
        m_reportedRoll = data.DiceNumber;
        FindMoveablePawn(seat, data.DiceNumber);
    }
}

void LGameController::SetPlayerTurboTurn(const TurboTurnDataModel &data)
{
    setMenuButtonVisible(true);
    ResetActiveTurn();
    LPlayerController *seat = GetPlayer(data.UserId, -1);
    if (!seat)
        return;
    if (HomePanel *panel = GetHomePanel(seat->HomePosition()))
        panel->StartBlink();
    LTurnModel turn;
    turn.UserId = seat->UserId();
    turn.Pos = seat->Position();
    turn.DiceNumber = data.DiceNumber;
    turn.IsExtra = data.Index < 0;
    setTurn(turn);
    m_reportedRoll = 0;
    if (seat->IsMine()) {
        seat->SetTurboHandVisible(true);
        Q_EMIT vibrateRequested();
        play(AUDIO::TURN);
    }
    seat->SetTurboDiceTimer(data.DiceNumber, data.TableActionTime, data.ActionTime, [this, seat] {
        seat->SetTurboHandVisible(false);
        LUDO_LOG(timed(QStringLiteral("::::::Pawn Selection Time Out")));
        ResetEnabledPawn(seat);
        setPhase(false, false);
    });
    Q_EMIT turnGiven(seat->Position(), data.DiceNumber, data.Index < 0);
    if (seat->IsMine())
        FindMoveablePawn(seat, data.DiceNumber);
}

void LGameController::SetTurnSkip(const TurnSkipDataModel &data)
{
    LPlayerController *seat = data.UserId.isEmpty() ? nullptr : GetPlayer(data.UserId, -1);
    if (!seat)
        return;
    seat->ResetSkipTurnOption();
    for (int i = 0; i < qMin(data.TurnSkiped, int(LPlayerBaseController::MaxSkipMarkers)); ++i)
        seat->SetSkipTurn(i);
}

void LGameController::StandUpPlayerResponse(const PlayerInfoModel &data)
{
    LPlayerController *seat = nullptr;
    for (LPlayerController *candidate : std::as_const(m_gamePlayers)) {
        if (candidate->Position() == data.Pos)
            seat = candidate;
    }
    // Nobody there, or someone else by now (a late stand-up for a seat taken again): nothing to do.
    if (!seat || !seat->IsPlayer() || (!data.UserId.isEmpty() && data.UserId != seat->UserId())) {
        LUDO_LOG(timed(QStringLiteral("StandUpPlayerResponse::no such player at %1").arg(data.Pos)));
        return;
    }
    Q_EMIT playerStoodUp(data);
    if (HomePanel *panel = GetHomePanel(seat->HomePosition()))
        panel->setPlayerName(QString());
    const QList<Cell *> path = GetPath(seat->HomePosition());
    seat->SetAsDefault();
    seat->SetState(PlayerState::INACTIVE);
    for (Pawn *pawn : seat->Pawns()) {
        stopWalk(pawn);
        pawn->stopMotion();
        m_walkingBack.removeAll(pawn);
        if (pawn->Position() >= 0) {
            for (Cell *cell : path) {
                if (cell->Id() == pawn->CellId()) {
                    cell->RemovePinToTile(pawn);
                    break;
                }
            }
        }
        pawn->SetAsDefault(false);
        pawn->Reset();
        pawn->SetAsHidden();
    }
    SortAllPawnOnBoard();
}

void LGameController::SyncGameData(const QList<SyncGameDataModel> &list)
{
    setSyncLoader(true);
    // A walk still running would land after the pawns were placed and apply its move (and its
    // captures) a second time: every walk and pawn motion stops first.
    stopWalks();
    for (Pawn *pawn : std::as_const(m_pawns))
        pawn->stopMotion();
    m_walkingBack.clear();
    if (!list.isEmpty()) {
        for (HomePanel *panel : std::as_const(m_homePanels))
            panel->ResetPath();
    }
    bool placed = false;
    for (const SyncGameDataModel &record : list) {
        LPlayerController *seat = GetPlayer(record.UserId, -1);
        if (!seat || record.UserId.isEmpty())
            continue;
        const QList<Cell *> path = GetPath(seat->HomePosition());
        HomePanel *panel = GetHomePanel(seat->HomePosition());
        QList<LPawnDataModel> pawns = record.PawnData;
        std::stable_sort(pawns.begin(), pawns.end(),
                         [](const LPawnDataModel &a, const LPawnDataModel &b) { return a.Position < b.Position; });
        for (const LPawnDataModel &entry : std::as_const(pawns)) {
            Pawn *pawn = seat->pawn(entry.Index);
            if (!pawn)
                continue;
            Cell *cell = entry.Position == -1 ? nullptr : path.value(entry.Position);
            if (entry.Position != -1 && !cell) {
                LUDO_LOG(timed(QStringLiteral("SyncGameData::no cell %1 for %2").arg(entry.Position).arg(record.UserId)));
                continue;
            }
            placePawn(pawn, panel, cell, entry.Position);
            placed = placed || cell;
        }
        if (placed) {
            if (m_syncSort)
                Scheduler::Instance()->cancel(m_syncSort);
            m_syncSort = Scheduler::Instance()->after(SyncSortDelay, [this] {
                m_syncSort = 0;
                SortAllPawnOnBoard();
                setSyncLoader(false);
            }, m_steps);
        } else {
            setSyncLoader(false);
        }
    }
}

void LGameController::unlistPawn(Pawn *pawn)
{
    for (Cell *listing : std::as_const(m_cells)) {
        if (listing->PawnList().contains(pawn))
            listing->RemovePinToTile(pawn);
    }
}

void LGameController::placePawn(Pawn *pawn, HomePanel *panel, Cell *cell, int position)
{
    unlistPawn(pawn);
    pawn->SetAsDefault(false);
    if (position == -1 || !cell) {
        pawn->SetPosition(-1);
        if (panel)
            pawn->MoveTo(panel->slotPosition(pawn->ID()), 0);
        pawn->SetIsWin(false);
        return;
    }
    pawn->SetPosition(position);
    pawn->MoveTo(cell->position(), 0);
    pawn->SetCellId(cell->Id());
    pawn->SetSortIndexOnBoard(cell->SortIndex());
    pawn->SetIsSafe(cell->IsSafe());
    pawn->SetIsWin(position == rules::TotalPosition);
    cell->AddPinToTile(pawn);
}

void LGameController::setSyncLoader(bool shown)
{
    if (m_syncLoader == shown)
        return;
    m_syncLoader = shown;
    Q_EMIT syncLoaderChanged();
}

void LGameController::SetReadyStatus(const ReadyDataModel &data)
{
    LPlayerController *seat = GetPlayer(data.UserId, -1);
    if (!seat)
        return;
    seat->SetIsReady(data.IsReady);
}

void LGameController::SetGameHandId(const HandIdDataModel &data)
{
    m_handId = data.HandId;
    Q_EMIT handIdChanged();
}

void LGameController::SetAutoDiceRoll(bool on)
{
    if (m_autoDiceRoll == on)
        return;
    m_autoDiceRoll = on;
    Q_EMIT autoDiceRollChanged();
    Q_EMIT autoDiceRollToggled(on);
}

} // namespace ludo
