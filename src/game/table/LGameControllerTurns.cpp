// The turn loop of a local table: whose turn it is, the dice, the choice of a pawn and the end.
#include "game/table/LGameController.h"

#include "game/pieces/DiceController.h"
#include "game/pieces/HomePanel.h"
#include "game/pieces/Pawn.h"
#include "game/table/Avatar.h"
#include "game/table/GameWinDialogController.h"
#include "game/table/LGameControllerInternal.h"
#include "game/table/LPlayerController.h"
#include "rules/LocalGame.h"

#include <algorithm>

namespace ludo {

using gametable::play;
using gametable::timed;

namespace {

// A local game runs as a loop of callbacks: GetPlayerTurn asks the referee m_local for the next
// seat and number, SetPlayerTurn arms that seat's die, and the die reports back to
// OnPlayerDiceRolled. The referee's answer is kept in m_rollCandidates and m_rollSingle, from
// which FindMoveablePawn or PlayAIMove brings one pawn to OnPawnClick, and SetMovePawnData starts
// the move. Online tables share these entry points but branch off to their own handlers or signals
// without asking m_local. The two phase flags tell whether a roll or a pawn is awaited from the
// player. When the referee reports the end, SetWinner shows the standings.
QString pawnsJson(const QList<Pawn *> &pawns)
{
    QStringList items;
    for (const Pawn *pawn : pawns)
        items.append(QStringLiteral("{\"UserId\":\"%1\",\"ID\":%2,\"Position\":%3}")
                         .arg(pawn->UserId())
                         .arg(pawn->ID())
                         .arg(pawn->Position()));
    return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
}

} // namespace

// Seats restored with a rank are already in the WIN state, so they enter the list as winners.
// SetWinRank keeps the flag current from then on.
QList<LTurnModel> LGameController::GetDefaultTurnList()
{
    QList<LTurnModel> list;
    for (LPlayerController *seat : GetPlayers()) {
        LTurnModel turn;
        turn.UserId = seat->UserId();
        turn.Pos = seat->Position();
        turn.IsWin = seat->State() == PlayerState::WIN;
        list.append(turn);
    }
    return list;
}

// Gives 0 while there is no referee, which covers online tables and a local one before its start
// animation.
int LGameController::gameWinRank() const { return m_local ? m_local->gameWinRank() : 0; }

// Both flags are stored before the one signal, so a listener never sees a new roll flag beside an
// old pawn flag.
void LGameController::setPhase(bool awaitingRoll, bool awaitingPawn)
{
    if (m_awaitingRoll == awaitingRoll && m_awaitingPawn == awaitingPawn)
        return;
    m_awaitingRoll = awaitingRoll;
    m_awaitingPawn = awaitingPawn;
    Q_EMIT phaseChanged();
}

// Setting an equal turn is silent. Callers that need the next turn to be announced clear it with
// nullopt first, as InitLocalGame does.
void LGameController::setTurn(std::optional<LTurnModel> turn)
{
    if (m_currentTurn == turn)
        return;
    m_currentTurn = std::move(turn);
    Q_EMIT turnChanged();
}

// Starts each local turn, often from a delayed step. The first check makes a late call harmless
// once the game is over or the referee is gone.
void LGameController::GetPlayerTurn()
{
    LUDO_LOG(timed(QStringLiteral("::::GetPlayerTurn::::")));
    if (!m_local || m_gameOver)
        return;
    for (LPlayerController *seat : std::as_const(m_gamePlayers)) {
        if (seat->IsPlayer() && seat->State() == PlayerState::ACTIVE)
            seat->HideTurn();
    }
    const rules::LocalGame::Turn turn = m_local->getPlayerTurn();
    if (turn.gameOver) {
        QList<LWinningDataModel> list;
        for (LPlayerController *seat : GetPlayers()) {
            LWinningDataModel row;
            row.UserId = seat->UserId();
            row.Name = seat->Name();
            row.PicUrl = seat->ProfilePicUrl();
            row.Pos = seat->Position();
            // A seat without a rank is listed last: with four players ranked 1, 2, 3 and 0, the 0
            // becomes 4.
            row.Rank = seat->Rank() != 0 ? seat->Rank() : m_tableInfo.MaxPlayer;
            row.WinAmt = 0;
            list.append(row);
        }
        // The stable sort keeps seats of equal rank in the order GetPlayers() gave them.
        std::stable_sort(
            list.begin(), list.end(),
            [](const LWinningDataModel &a, const LWinningDataModel &b) { return a.Rank < b.Rank; });
        SetWinner(list);
        return;
    }
    // The referee knows seats by position, so the lookup passes no user id. If no seat is found
    // the turn is still announced, and SetPlayerTurn stops after clearing the old one.
    LPlayerController *seat = GetPlayer(QString(), turn.seat);
    LTurnModel model;
    model.UserId = seat ? seat->UserId() : QString();
    model.Pos = turn.seat;
    model.DiceNumber = turn.diceNumber;
    model.IsExtra = turn.extra;
    setTurn(model);
    Q_EMIT turnGiven(turn.seat, turn.diceNumber, turn.extra);
    SetPlayerTurn(model);
}

// Serves local and online tables. Online data without SetTimer must not reach the reset below,
// which would end the running turn.
void LGameController::SetPlayerTurn(const LTurnModel &data)
{
    setMenuButtonVisible(true);
    LPlayerController *seat = GetPlayer(data.UserId, data.Pos);
    if (!isLocalGame() && !data.SetTimer) {
        // Only the die's number changes (an even/odd pick): the turn itself goes on.
        LUDO_LOG(timed(QStringLiteral("::::::Update Dice Number::::%1:::DiceNumber::%2")
                           .arg(data.UserId)
                           .arg(data.DiceNumber)));
        if (seat)
            seat->diceController()->SetDiceNumber(data.DiceNumber);
        return;
    }
    // Has to precede StartBlink and setPhase below, because it stops the blinking of every panel
    // and clears both phase flags.
    ResetActiveTurn();
    for (LPlayerController *other : std::as_const(m_gamePlayers)) {
        if (other != seat && other->IsPlayer() && other->State() == PlayerState::ACTIVE)
            other->diceController()->Reset(false);
    }
    if (!seat)
        return;
    if (HomePanel *panel = GetHomePanel(seat->HomePosition()))
        panel->StartBlink();
    if (!isLocalGame()) {
        setOnlineTurn(seat, data);
        return;
    }
    play(AUDIO::TURN);
    // The die is given the number the referee has already drawn. The roll only shows it and
    // reports it back for checking.
    seat->SetTurn(data.DiceNumber, [this](const DiceRollData &roll) { OnPlayerDiceRolled(roll); });
    // A bot's seat waits for no tap, so the roll phase is opened only for a person.
    setPhase(!seat->IsBot(), false);
}

// Clears the marks of a turn from all seats and panels, not just the current one, so it also works
// when the turn has already been changed or emptied.
void LGameController::ResetActiveTurn()
{
    for (LPlayerController *seat : std::as_const(m_gamePlayers)) {
        if (!seat->IsPlayer())
            continue;
        seat->HideTurn();
        ResetEnabledPawn(seat);
    }
    for (HomePanel *panel : std::as_const(m_homePanels))
        panel->StopBlink();
    setPhase(false, false);
}

void LGameController::ResetEnabledPawn(LPlayerController *player)
{
    if (!player)
        return;
    const auto isOffered = [](const Pawn *pawn) { return pawn->IsEnable(); };
    // Leaves early when no pawn is offered, which also keeps the log free of empty entries.
    if (std::none_of(player->Pawns().begin(), player->Pawns().end(), isOffered))
        return;
    QList<Pawn *> offered;
    for (Pawn *pawn : player->Pawns()) {
        if (pawn->IsEnable())
            offered.append(pawn);
    }
    LUDO_LOG(timed(QStringLiteral("::::ResetEnabledPawn:::::%1").arg(pawnsJson(offered))));
    for (Pawn *pawn : std::as_const(offered))
        pawn->Reset();
}

// The checks run from cheap to binding: a known seat, the online branch, a referee, the right
// turn, and last the referee's own verdict. Nothing of the turn is changed until the roll is
// accepted.
void LGameController::OnPlayerDiceRolled(const DiceRollData &data)
{
    LUDO_LOG(timed(QStringLiteral("OnPlayerDiceRolled:::UserId:::%1:DiceNumber::%2")
                       .arg(data.UserId)
                       .arg(data.DiceNumber)));
    SetYourTurnPanel(false);
    LPlayerController *seat = GetPlayer(data.UserId, data.Pos);
    if (!seat)
        return;
    if (!isLocalGame()) {
        onlineDiceRolled(seat, data);
        return;
    }
    if (!m_local)
        return;
    // Only the seat whose turn it is may roll; a late report from another die is stale.
    if (seat->Position() != currentTurnPos())
        return;
    // The rules take one roll a turn, of the number they drew; anything else changes nothing here.
    const rules::LocalGame::Roll roll = m_local->onPlayerDiceRolled(data.DiceNumber);
    if (roll.kind == rules::LocalGame::RollKind::Refused) {
        LUDO_LOG(timed(QStringLiteral("OnPlayerDiceRolled::refused %1 for seat %2").arg(data.DiceNumber).arg(seat->Position())));
        return;
    }
    // Closed only after acceptance, so a refused report leaves the player's roll still awaited.
    setPhase(false, false);
    Q_EMIT diceRolled(seat->Position(), data.DiceNumber);
    // The outcome is kept in members because the pawn is chosen in other methods, which rebuild
    // the candidate set from these bits.
    m_rollCandidates = roll.candidates.bits();
    m_rollSingle = roll.kind == rules::LocalGame::RollKind::SingleChoice;
    // A forfeited roll offers no pawn: the next turn follows after PassDelay.
    if (roll.kind == rules::LocalGame::RollKind::Forfeited) {
        after(PassDelay, [this] { GetPlayerTurn(); });
        return;
    }
    if (seat->IsBot())
        PlayAIMove(seat, data.DiceNumber);
    else
        FindMoveablePawn(seat, data.DiceNumber);
}

// Ends in one of three ways: no candidate passes the turn, a single choice moves by itself, and
// otherwise the player is asked to tap.
void LGameController::FindMoveablePawn(LPlayerController *player, int diceNumber)
{
    if (!player)
        return;
    if (!isLocalGame()) {
        findOnlineMoves(player, diceNumber);
        return;
    }
    QList<Pawn *> candidates;
    for (int id : rules::PawnSet::fromBits(m_rollCandidates))
        candidates.append(player->pawn(id));
    LUDO_LOG(timed(QStringLiteral("FindMoveablePawn Data \n%1").arg(pawnsJson(candidates))));
    if (candidates.isEmpty()) {
        after(PassDelay, [this] { GetPlayerTurn(); });
        return;
    }
    // The first candidate goes through OnPawnClick just as a tap would, so automatic moves follow
    // the same path.
    if (m_rollSingle) {
        Pawn *pawn = candidates.first();
        if (pawn->Position() != -1)
            pawn->SetDefaultScale(1, Pawn::LayoutTime);
        OnPawnClick(pawn, diceNumber);
        return;
    }
    QList<int> ids;
    for (Pawn *pawn : std::as_const(candidates)) {
        if (pawn->Position() != -1)
            pawn->SetDefaultScale(1, 0);
        // The callback carries this roll's number, so a later tap moves the pawn by the roll it
        // was offered for.
        pawn->SetAsEnable([this, diceNumber](Pawn *tapped) { OnPawnClick(tapped, diceNumber); });
        ids.append(pawn->ID());
    }
    // Announced after all candidates are enabled, so listeners that answer at once find the pawns
    // ready to be tapped.
    setPhase(false, true);
    Q_EMIT pawnsOffered(player->Position(), ids);
}

void LGameController::PlayAIMove(LPlayerController *player, int diceNumber)
{
    if (!player || !m_local)
        return;
    // Rebuilds the roll from the stored members for the referee. Forfeited rolls were dealt with
    // in OnPlayerDiceRolled, so only the two choice kinds remain.
    rules::LocalGame::Roll roll;
    roll.candidates = rules::PawnSet::fromBits(m_rollCandidates);
    roll.kind = m_rollSingle ? rules::LocalGame::RollKind::SingleChoice : rules::LocalGame::RollKind::Choice;
    if (roll.candidates.isEmpty()) {
        after(PassDelay, [this] { GetPlayerTurn(); });
        return;
    }
    // The referee picks the pawn, so none is enabled for tapping and the pawn phase stays closed.
    Pawn *pawn = player->pawn(m_local->chooseComputerPawn(roll));
    if (!pawn)
        return;
    if (pawn->Position() != -1)
        pawn->SetDefaultScale(1, Pawn::LayoutTime);
    OnPawnClick(pawn, diceNumber);
}

// Taps, single choices and computer moves all meet here.
void LGameController::OnPawnClick(Pawn *pawn, int diceNumber)
{
    if (!pawn)
        return;
    LUDO_LOG(timed(QStringLiteral("OnPawnClick UserId::%1::PawnID::%2:::CurrentPosition::%3:::DiceNumber::%4")
                       .arg(pawn->UserId())
                       .arg(pawn->ID())
                       .arg(pawn->Position())
                       .arg(diceNumber)));
    LPlayerController *seat = GetPlayer(pawn->UserId(), pawn->seat());
    if (!seat)
        return;
    // The offer is withdrawn before the move starts, so the other candidates of this roll do not
    // stay selectable while the pawn walks.
    ResetEnabledPawn(seat);
    setPhase(false, false);
    if (!isLocalGame()) {
        // The server answers with the move, which is walked then.
        Q_EMIT pawnClickReported(pawn->ID(), diceNumber);
        return;
    }
    PawnClickData data;
    data.UserId = seat->UserId();
    data.Index = pawn->ID();
    data.DiceNumber = diceNumber;
    SetMovePawnData(data);
}

// Used both for ranks in stored records and for later ones. Rank 0 means not ranked and changes
// nothing; the seat is found by user id alone, with -1 in place of a position.
void LGameController::SetWinRank(const PlayerRankModel &data)
{
    if (data.Rank == 0)
        return;
    LPlayerController *seat = GetPlayer(data.UserId, -1);
    if (!seat)
        return;
    seat->SetState(PlayerState::WIN);
    seat->SetRank(data.Rank);
    // While stored records are being applied this list is still empty; GetDefaultTurnList then
    // picks the winners up from the seat state.
    for (LTurnModel &turn : m_turnPlayerList) {
        if (turn.UserId == seat->UserId())
            turn.IsWin = true;
    }
    if (HomePanel *panel = GetHomePanel(seat->HomePosition()))
        panel->SetWinner(data.Rank);
    Q_EMIT ranksChanged();
}

void LGameController::SetWinner(const QList<LWinningDataModel> &list)
{
    ResetActiveTurn();
    play(AUDIO::WIN_PLAYER);
    // Standings and flag are set before either signal below, so listeners already read the
    // finished game. The flag also stops any GetPlayerTurn step still pending.
    m_standings = list;
    m_gameOver = true;
    setTurn(std::nullopt);
    Q_EMIT gameOverChanged();
    // The entry as the table ended: a friend who joined by code learnt it from the server.
    m_winDialog->setEntryAmount(m_tableInfo.BetAmount);
    m_winDialog->InitDialog(list, [this] { LeavePlayerResponse(); }, m_tableInfo.gameMode, isLocalGame());
    // The standings show each face as its seat did.
    for (WinnerItem *item : m_winDialog->items()) {
        if (LPlayerController *seat = GetPlayer(item->userId(), -1))
            item->avatar()->setSeatColor(seat->PlayerColor());
    }
}

// Both the menu's leave request and the closing of the win dialog end up here.
void LGameController::LeavePlayerResponse()
{
    // Local tables leave at once; an online table first leaves its room.
    if (!isLocalGame()) {
        Q_EMIT roomLeaveWanted();
        return;
    }
    FinishLeave();
}

// The table is brought to rest before the signal, so no walk or blink is running when listeners
// take it down.
void LGameController::FinishLeave()
{
    Stop();
    Q_EMIT leaveTable();
}

// Returns whether the tap was passed on. Without a current turn, or with a die that takes no
// input, it does nothing and gives false.
bool LGameController::tapDice()
{
    LPlayerController *seat = m_currentTurn ? GetPlayer(m_currentTurn->UserId, m_currentTurn->Pos) : nullptr;
    if (!seat || !seat->diceController()->isInteractable())
        return false;
    seat->diceController()->tap();
    return true;
}

// A seat or pawn id that does not exist gives false. The pawn must be both offered for this roll
// and open to input before the tap reaches the callback set in FindMoveablePawn.
bool LGameController::tapPawn(int seat, int pawnId)
{
    LPlayerController *player = m_gamePlayers.value(seat);
    Pawn *pawn = player ? player->pawn(pawnId) : nullptr;
    if (!pawn || !pawn->IsEnable() || !pawn->IsInteractable())
        return false;
    pawn->tap();
    return true;
}

} // namespace ludo
