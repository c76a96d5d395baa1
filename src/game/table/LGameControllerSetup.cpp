// The table's set-up: opening a table, the board and seats, seating the players and the start.
#include "game/table/LGameController.h"

#include "game/pieces/Cell.h"
#include "game/pieces/DiceController.h"
#include "game/pieces/HomePanel.h"
#include "game/pieces/Pawn.h"
#include "game/table/GameMenuController.h"
#include "game/table/GameStartController.h"
#include "game/table/GameWinDialogController.h"
#include "game/table/LGameControllerInternal.h"
#include "game/table/LocalTable.h"
#include "game/table/LPlayerController.h"
#include "platform/json/Json.h"
#include "platform/Scheduler.h"
#include "rules/LocalGame.h"
#include "rules/Rng.h"
#include "rules/Seating.h"
#include "services/preferences/PreferenceManager.h"
#include "services/text/Extensions.h"

#include <algorithm>

namespace ludo {

using gametable::play;
using gametable::timed;

// Opening a table runs in stages: openTable clears the previous game and stores the new data, then
// a zero-delay step runs StartGame, which empties the board. A local table goes on through
// InitGameJoin to InitLocalGame, which lays the stored records on seats and pawns after
// SetupDelay, builds the referee m_local from those seats and asks for the first turn after
// FirstTurnDelay. Other tables only signal that they want to join. The delayed steps are tied to
// m_steps, which Stop() deletes and replaces, so Stop() has to come before anything new is
// scheduled.
LGameController::LGameController(QObject *parent) : LGameController(Options{}, parent) {}

// The table's own generator is built in either case, but a generator passed in the options takes
// precedence. That one is held by plain pointer and not owned here, so it must outlive the table.
// Members initialise in declaration order, so m_ownRng has to be declared before m_rng, which may
// read it.
LGameController::LGameController(const Options &options, QObject *parent)
    : LBaseGameController(options, parent), m_ownRng(std::make_unique<rules::RngOf<Random>>(m_random)),
      m_rng(options.rng ? options.rng : m_ownRng.get()), m_steps(new QObject(this))
{
    connect(m_gameMenu, &GameMenuController::leaveRequested, this, &LGameController::LeavePlayerResponse);
    // The local user's online phase is running out.
    for (LPlayerController *seat : std::as_const(m_players)) {
        connect(seat, &LPlayerController::timerWarning, this, [seat] {
            if (seat->IsMine())
                play(AUDIO::WARNING);
        });
    }
}

// The walks hold steps on the clock, which may outlive the table.
LGameController::~LGameController() { stopWalks(); }

// Ties each step to the m_steps object that exists at the time of the call. A step scheduled after
// Stop() therefore belongs to the fresh object, not to the deleted one.
void LGameController::after(double seconds, std::function<void()> fn)
{
    Scheduler::Instance()->after(seconds, std::move(fn), m_steps);
}

// False means either that no table is stored or that the stored one is not local. A missing player
// list becomes an empty one and is left to OpenLocal's seating check.
bool LGameController::OpenFromPreferences()
{
    const std::optional<TableInfoModel> table = PreferenceManager::GetTableInfo();
    if (!table) {
        LUDO_LOG(timed(QStringLiteral("No table stored")));
        return false;
    }
    if (!ludo::isLocalGame(table->gameType)) {
        // Online and private tables are opened by the table session, which joins their room.
        LUDO_LOG(timed(QStringLiteral("Online table left to the table session")));
        return false;
    }
    const QList<LPlayerData> players =
        PreferenceManager::GetPlayersGameData<LPlayerData>().value_or(QList<LPlayerData>{});
    return OpenLocal(*table, players, localUserId());
}

// The check runs before openTable calls Stop(), so a refused call leaves the table on screen, its
// turn and its steps as they were.
bool LGameController::OpenLocal(const TableInfoModel &table, const QList<LPlayerData> &players,
                                const QString &myUserId)
{
    // Seat records that could stall the table (a player twice, seats the table size does not have)
    // are refused before anything is set up.
    if (const rules::SeatingFault fault = rules::checkSeating(players, table.MaxPlayer);
        fault != rules::SeatingFault::None) {
        LUDO_LOG(timed(QStringLiteral("OpenLocal refused: ") + rules::seatingFaultName(fault)));
        return false;
    }
    openTable(table, myUserId, players);
    return true;
}

void LGameController::openTable(TableInfoModel info, const QString &myUserId, const QList<LPlayerData> &players)
{
    // Must come first: the StartGame step at the end has to be tied to the new m_steps, and no old
    // walk may move pawns while the fields below are replaced.
    Stop();
    // The plugin is settled on this by-value copy before setTableInfo publishes it, so the
    // unadjusted value is never stored.
    info.Plugin = pluginFor(info.gameMode, info.Plugin);
    m_myUserId = myUserId;
    m_storedPlayers = players;
    m_local.reset();
    m_standings.clear();
    m_player6Count = 0;
    m_reportedRoll = 0;
    setTurn(std::nullopt);
    // The signal goes out only when a finished game is being replaced; a first opening changes
    // nothing for its listeners.
    if (m_gameOver) {
        m_gameOver = false;
        Q_EMIT gameOverChanged();
    }
    m_winDialog->setMyUserId(myUserId);
    m_winDialog->setEntryAmount(info.BetAmount);
    setMenuButtonVisible(false);
    setTableInfo(info);
    SetBoardAngle(info.pinColor);
    // The screen starts the game on its first frame.
    after(0, [this] { StartGame(); });
}

// Brings everything that moves or waits to rest, but keeps the referee, the current turn and the
// standings. openTable clears those itself, while FinishLeave leaves them in place.
void LGameController::Stop()
{
    // A new context object is made at once because after() passes m_steps on with every later
    // call.
    delete m_steps;
    m_steps = new QObject(this);
    stopWalks();
    for (Pawn *pawn : std::as_const(m_pawns))
        pawn->stopMotion();
    for (LPlayerController *seat : std::as_const(m_players)) {
        seat->HideTurn();
        seat->diceController()->StopRoll();
    }
    for (HomePanel *panel : std::as_const(m_homePanels))
        panel->StopBlink();
    m_gameStart->Stop();
    m_winDialog->Hide();
    m_walkingBack.clear();
    setPhase(false, false);
}

// Puts seats, pawns and cells back to empty before any record is applied. It repeats some of
// openTable's clearing, so it does not depend on what happened between the two calls.
void LGameController::StartGame()
{
    LUDO_LOG(timed(QStringLiteral("Game Start")));
    LBaseGameController::StartGame();
    m_local.reset();
    m_standings.clear();
    // Stays false unless SetPawnPosition meets a pawn record of an active seat. GameStartAnimation
    // reads it to tell a fresh game from a restored one.
    m_isTokenSet = false;
    m_activePawns.clear();
    m_turnPlayerList.clear();
    setTurn(std::nullopt);
    // A table opened again starts from an empty board: no ranks, no pawns out, no trails.
    for (LPlayerController *seat : std::as_const(m_players)) {
        seat->SetState(PlayerState::INACTIVE);
        seat->SetRank(0);
    }
    for (Pawn *pawn : std::as_const(m_pawns)) {
        pawn->Reset();
        // Hidden until its seat is seated: the pawns of empty seats are never drawn.
        pawn->SetAsHidden();
        pawn->SetIsWin(false);
    }
    for (Cell *cell : std::as_const(m_cells)) {
        cell->Reset();
        cell->HideTrail();
    }
    m_trail.clear();
    SetDefaultPlayer();
    // Four layouts are requested even for a smaller table. MaxPlayer limits the seating check and
    // the referee, not the layouts.
    SetGameMaxPlayers(4, m_tableInfo.gameMode);
    SetPlayerPosition({{0}, {1}, {2}, {3}});
    SetYourTurnPanel(false);
    SetBoardUI(m_tableInfo.pinColor, m_tableInfo.gameType, m_tableInfo.gameMode);
    // m_started is latched, so startedChanged is sent for the first game only and not when a table
    // is opened again.
    if (!m_started) {
        m_started = true;
        Q_EMIT startedChanged();
    }
    if (m_tableInfo.gameMode != GameMode::TOURNAMENT)
        InitGameJoin();
}

void LGameController::SetDefaultPlayer()
{
    LUDO_LOG(timed(QStringLiteral("::SetDefaultTableView")));
    for (LPlayerController *seat : std::as_const(m_players))
        seat->SetActive(false);
}

// The position doubles as the index into m_gamePlayers; entries outside that list are skipped.
// Seats not named here stay inactive, as SetDefaultPlayer left them.
void LGameController::SetPlayerPosition(const QList<PlayerPositionModel> &positions)
{
    LUDO_LOG(timed(QStringLiteral("::SetPlayerPosition")));
    for (const PlayerPositionModel &position : positions) {
        if (position.Pos < 0 || position.Pos >= m_gamePlayers.size())
            continue;
        LPlayerController *seat = m_gamePlayers[position.Pos];
        seat->SetPosition(position.Pos);
        seat->SetActive(true);
    }
    // Runs after the loop because the corners are worked out from the positions just set.
    SetPlayersTransformPosition(0);
    ResetAllPlayer();
}

// Turns the table so that the seat at defaultPosition gets corner 0 and the others follow in
// order. With defaultPosition 2, seats 2 and 3 sort ahead of 0 and 1, so seats 2, 3, 0, 1 get
// corners 0, 1, 2, 3.
void LGameController::SetPlayersTransformPosition(int defaultPosition)
{
    LUDO_LOG(
        timed(QStringLiteral("SetPlayersTransformPosition::::DefaultPosition:::%1").arg(defaultPosition)));
    // A copy is sorted, since m_gamePlayers itself must stay in position order: SetPlayerData
    // looks seats up by index.
    QList<LPlayerController *> order = m_gamePlayers;
    std::stable_sort(order.begin(), order.end(),
                     [defaultPosition](const LPlayerController *a, const LPlayerController *b) {
                         const bool aFirst = a->Position() >= defaultPosition;
                         const bool bFirst = b->Position() >= defaultPosition;
                         if (aFirst != bFirst)
                             return aFirst;
                         return a->Position() < b->Position();
                     });
    // With all four layouts in play, layout entry k is screen corner k.
    for (int k = 0; k < order.size(); ++k)
        order[k]->SetHomePosition(k);
}

void LGameController::ResetAllPlayer()
{
    LUDO_LOG(timed(QStringLiteral("ResetAllPlayer")));
    for (LPlayerController *seat : std::as_const(m_gamePlayers))
        seat->SetAsDefault();
}

// Panels are coloured by corner and seats by position. The two agree here because StartGame has
// just laid the seats out with default position 0; SetPlayerData colours a seat again once the
// table may have been turned.
void LGameController::SetBoardUI(PinColor defaultColor, GameType gameType, GameMode gameMode)
{
    m_boardColors = GetBoardColorOrder(defaultColor);
    Q_EMIT boardColorsChanged();
    for (int i = 0; i < m_homePanels.size(); ++i) {
        HomePanel *panel = m_homePanels[i];
        panel->setPlayerName(QString());
        panel->SetColor(m_boardColors[i]);
        panel->HideWinner();
    }
    for (LPlayerController *seat : std::as_const(m_gamePlayers)) {
        if (seat->Position() >= 0 && seat->Position() < m_boardColors.size())
            seat->SetPlayerColor(m_boardColors[seat->Position()]);
    }
    if (gameMode == GameMode::TOURNAMENT)
        return;
    // Pass-and-play players sit across the device from each other.
    const double angle = gameType == GameType::LOCAL ? 180 : 0;
    // The angle is written even when it is 0, so a table reopened as another game type loses the
    // rotation of an earlier pass-and-play game.
    m_homePanels[2]->setNameRotation(angle);
    for (LPlayerController *seat : std::as_const(m_gamePlayers)) {
        if (seat->Position() == 1 || seat->Position() == 2)
            seat->SetProfileRotation(angle);
    }
}

void LGameController::InitGameJoin()
{
    LUDO_LOG(QStringLiteral("InitGameJoin"));
    if (isLocalGame()) {
        SetTableStructure(m_tableInfo);
        InitLocalGame();
        return;
    }
    // Online and private tables join their room through the table session.
    Q_EMIT joinWanted();
}

void LGameController::SetTableStructure(const TableInfoModel &data)
{
    TableInfoModel info = data;
    m_prizeText = QString::number(info.WinAmount);
    // These two modes leave the label as it was.
    if (info.gameMode != GameMode::DICE_TURBO && info.gameMode != GameMode::TOURNAMENT)
        m_variantLabel = variantLabel(info.gameMode);
    setTableInfo(info);
    for (LPlayerController *seat : std::as_const(m_gamePlayers)) {
        seat->SetMaxSkipTurn(info.MaxTurnSkip);
        // In a tournament the seat at position 0 gets no pin indices even if the table enables
        // them.
        const bool indices =
            info.IsEnablePinIndex && !(info.gameMode == GameMode::TOURNAMENT && seat->Position() == 0);
        seat->SetIsEnablePinIndex(indices);
    }
}

void LGameController::InitLocalGame()
{
    LUDO_LOG(timed(QStringLiteral("::::InitGame")));
    // The delayed step holds its own copy of the records, so it seats the players known at this
    // moment.
    const QList<LPlayerData> players = m_storedPlayers;
    after(SetupDelay, [this, players] {
        SetPlayersData(players);
        GameStartAnimation();
        // Nested so that FirstTurnDelay counts from the start animation. If the referee refused
        // the seats, m_local is null by now and GetPlayerTurn returns without giving a turn.
        after(FirstTurnDelay, [this] {
            setTurn(std::nullopt);
            GetPlayerTurn();
        });
    });
}

// The local user's record is moved to the front because applying it turns the table. Seats handled
// before that would have put their pawns on the path of a corner they then lose.
void LGameController::SetPlayersData(const QList<LPlayerData> &players)
{
    setMenuButtonVisible(true);
    QList<LPlayerData> list = players;
    for (int i = 0; i < list.size(); ++i) {
        // With an empty user id nobody is the local user: the order stays and the table is not
        // turned.
        if (!m_myUserId.isEmpty() && list[i].UserId == m_myUserId) {
            list.move(i, 0);
            break;
        }
    }
    ClearActivePawns();
    if (!isLocalGame()) {
        // Seats announced by the server replace the board: a walk still running would land on it
        // afterwards and leave its pawn on a second cell.
        stopWalks();
        for (Pawn *pawn : std::as_const(m_pawns))
            pawn->stopMotion();
        m_walkingBack.clear();
    }
    for (HomePanel *panel : std::as_const(m_homePanels))
        panel->ResetPath();
    // The highest rank among the records needs no copy here: the referee counts on from the
    // seats' own ranks when it starts.
    for (const LPlayerData &data : std::as_const(list))
        SetPlayerData(data);
    after(1.0, [this] { SortAllPawnOnBoard(); });
}

// The steps build on each other: the own seat may change the corners, the corner decides colour,
// panel and path, and only then can pawns be placed.
void LGameController::SetPlayerData(const LPlayerData &data)
{
    if (data.Pos < 0 || data.Pos > 3) {
        LUDO_LOG(timed(QStringLiteral("invalid:::Player Position::::Data \n%1")
                           .arg(QString::fromUtf8(json::write(data)))));
        return;
    }
    LPlayerController *seat = m_gamePlayers.value(data.Pos);
    if (!seat)
        return;
    seat->SetData(data);
    seat->SetIsMine(!m_myUserId.isEmpty() && seat->UserId() == m_myUserId);
    if (seat->IsMine()) {
        if (m_tableInfo.gameMode != GameMode::TOURNAMENT)
            SetPlayersTransformPosition(data.Pos);
        for (LPlayerController *other : std::as_const(m_gamePlayers)) {
            // Vacant seats go back to defaults once the own seat is known. As that record comes
            // first, seats of later records may be reset here too, and their own call fills them.
            if (!other->IsPlayer()) {
                other->SetIsMine(false);
                other->SetIsPlaying(false);
                other->SetAsDefault();
            }
        }
    }
    // The colour follows the corner, not the position: a seat 2 turned to corner 0 takes colour 0.
    if (seat->HomePosition() >= 0 && seat->HomePosition() < m_boardColors.size())
        seat->SetPlayerColor(m_boardColors[seat->HomePosition()]);
    HomePanel *panel = GetHomePanel(seat->HomePosition());
    if (panel) {
        QString label = data.Name.isNull() ? QString() : Extensions::ToShortner(data.Name, 10);
        // Only the first eight characters of the number are shown, on a line above the name:
        // 1234567890 becomes 12345678**.
        if (!data.MobNo.isEmpty())
            label = data.MobNo.left(8) + QStringLiteral("**\n") + label;
        // The paths were emptied once for the whole list (SetPlayersData): emptying this corner's
        // path again would take the pawns seated before it off the cells they share with it.
        panel->setPlayerName(label);
    }
    SetPawnPosition(seat, data.PawnData);
    // The rank goes last because a non-zero one sets the seat to WIN, and SetPawnPosition places
    // pawns only for ACTIVE seats.
    SetWinRank({data.UserId, data.WinRank});
}

void LGameController::SetPawnPosition(LPlayerController *player, const QList<LPawnDataModel> &dataList)
{
    const QList<Cell *> path = GetPath(player->HomePosition());
    HomePanel *panel = GetHomePanel(player->HomePosition());
    for (const LPawnDataModel &data : dataList) {
        Pawn *pawn = player->pawn(data.Index);
        if (!pawn)
            continue;
        // Every pawn found gets its owner's id, even at a seat that is not active, since clicks
        // and logs identify the pawn by it.
        pawn->SetUserId(player->UserId());
        if (player->State() != PlayerState::ACTIVE)
            continue;
        m_isTokenSet = true;
        // Position -1 means the pawn is off the path and has no cell. Other values index the path
        // of the seat's corner, and value() gives null for one outside it, which the next check
        // skips.
        Cell *cell = data.Position == -1 ? nullptr : path.value(data.Position);
        if (data.Position != -1 && !cell)
            continue; // not a cell of its path
        placePawn(pawn, panel, cell, data.Position);
        if (data.Position == -1)
            continue;
        if (isLocalGame())
            ManageActivePawns(pawn, false);
    }
}

// Handles the seats GetActivePlayers() returns, so GameStartAnimation sets the states to ACTIVE
// before calling it.
void LGameController::SetPawnDefaultPosition()
{
    for (LPlayerController *seat : GetActivePlayers()) {
        HomePanel *panel = GetHomePanel(seat->HomePosition());
        for (Pawn *pawn : seat->Pawns()) {
            if (panel)
                pawn->MoveTo(panel->slotPosition(pawn->ID()), 0);
            pawn->SetAsDefault(false);
            pawn->SetIsWin(false);
        }
    }
}

// Adding a pawn that is already listed moves it to the end: with A, B in the list, adding A gives
// B, A. No pawn is listed twice.
void LGameController::ManageActivePawns(Pawn *pawn, bool isRemove)
{
    if (isRemove) {
        m_activePawns.removeAll(pawn);
        return;
    }
    // A pawn object stands for one owner and id, so the entry to replace is the pawn itself.
    m_activePawns.removeOne(pawn);
    m_activePawns.append(pawn);
}

void LGameController::ClearActivePawns() { m_activePawns.clear(); }

void LGameController::GameStartAnimation()
{
    // No pawn record was applied, so this is a fresh game and the seats become ACTIVE here. A
    // restored game keeps the states and places its records gave it.
    if (!m_isTokenSet) {
        for (LPlayerController *seat : GetPlayers()) {
            seat->SetState(PlayerState::ACTIVE);
            seat->SetActiveSkipTurnOption(!isLocalGame());
        }
        SetPawnDefaultPosition();
    }
    if (!isLocalGame()) {
        // The ready handshake is over.
        for (LPlayerController *seat : std::as_const(m_gamePlayers))
            seat->SetIsReady(false);
        Q_EMIT onlineGameStarted();
        return;
    }
    play(AUDIO::GAME_START_BEEP);
    m_gameStart->Start();

    // The referee starts from the seats as they now stand.
    const rules::BoardState state = boardFromSeats();
    // Built only after states, ranks and pawns are settled, because boardFromSeats reads them from
    // the seats.
    m_local = std::make_unique<rules::LocalGame>(state, m_tableInfo.MaxPlayer, *m_rng,
                                                 rules::ruleSetFor(m_tableInfo.gameMode));
    // Dropping the referee keeps the table idle: GetPlayerTurn and OnPlayerDiceRolled both return
    // when m_local is null.
    if (m_local->seating() != rules::SeatingFault::None) {
        LUDO_LOG(timed(QStringLiteral("GameStartAnimation: the rules refuse the seats: ") +
                       rules::seatingFaultName(m_local->seating())));
        m_local.reset();
        return;
    }
    m_turnPlayerList = GetDefaultTurnList();
    // gameWinRank() reads the referee, so its listeners are told once there is one.
    Q_EMIT ranksChanged();
}

} // namespace ludo
