/*
 * Runs a local table from opening to final standings: it seats the stored players, lets a
 * rules::LocalGame referee decide each turn and plays the answers out as walks, sounds and
 * signals. A turn goes from GetPlayerTurn through SetPlayerTurn to OnPlayerDiceRolled, then by a
 * player's or computer's choice to OnPawnClick, SetMovePawnData, MovePawn and OnMoveDone, which
 * schedules the next GetPlayerTurn. The referee keeps its own board state, copied from the seats
 * in GameStartAnimation, and the pieces follow it. Delayed steps hang on m_steps, which Stop
 * deletes. Online tables share the setup and turn display but return before the referee's work.
 */
#include "game/table/LGameController.h"

#include "game/pieces/Cell.h"
#include "game/pieces/DiceController.h"
#include "game/pieces/HomePanel.h"
#include "game/pieces/Pawn.h"
#include "game/table/GameMenuController.h"
#include "game/table/GameStartController.h"
#include "game/table/GameWinDialogController.h"
#include "game/table/LocalTable.h"
#include "game/table/LPlayerController.h"
#include "platform/json/Json.h"
#include "platform/Log.h"
#include "platform/Scheduler.h"
#include "platform/Tween.h"
#include "rules/LocalGame.h"
#include "rules/Rng.h"
#include "services/audio/AudioManager.h"
#include "services/preferences/PreferenceManager.h"
#include "services/text/Extensions.h"

#include <algorithm>

namespace ludo {

namespace {

const char *const ClassName = "LGameController";

QString timed(const QString &text) { return Log::timed(ClassName, text); }

// Without an AudioManager instance the sound is skipped, so the game steps can call this on a
// table that has no audio.
void play(AUDIO id)
{
    if (auto *audio = AudioManager::Instance())
        audio->Play(id);
}

// Builds the text by hand for log lines; an empty list gives [].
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

LGameController::LGameController(QObject *parent) : LGameController(Options{}, parent) {}

// m_ownRng wraps the base class's m_random, which already exists when this initialiser runs. m_rng
// may take its pointer from m_ownRng, so the class must declare m_ownRng before m_rng: members are
// initialised in declaration order, not in the order written here.
LGameController::LGameController(const Options &options, QObject *parent)
    : LBaseGameController(options, parent), m_ownRng(std::make_unique<rules::RngOf<Random>>(m_random)),
      m_rng(options.rng ? options.rng : m_ownRng.get()), m_steps(new QObject(this))
{
    // The menu's exit and the win dialog's callback both end in LeavePlayerResponse, so a table is
    // left in one way.
    connect(m_gameMenu, &GameMenuController::leaveRequested, this, &LGameController::LeavePlayerResponse);
}

// Defined in this file because the unique_ptr members need the complete rules types to delete what
// they hold.
LGameController::~LGameController() = default;

// Ties each delayed step to m_steps. Game steps should be scheduled through here and not on the
// Scheduler directly, or Stop has no hold on them and they can run into the next game.
void LGameController::after(double seconds, std::function<void()> fn)
{
    Scheduler::Instance()->after(seconds, std::move(fn), m_steps);
}

// Returns true only when a local table was opened. False means that no table is stored or that the
// stored one is online or private.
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
    // A missing player list counts as an empty one, and the table still opens.
    const QList<LPlayerData> players = PreferenceManager::GetPlayersGameData<LPlayerData>().value_or(QList<LPlayerData>{});
    OpenLocal(*table, players, localUserId());
    return true;
}

// Readies the table for a new local game but does not start it: StartGame comes as a scheduled
// step once the settings, the board angle and the player records are in place.
void LGameController::OpenLocal(const TableInfoModel &table, const QList<LPlayerData> &players, const QString &myUserId)
{
    // Runs first so that steps and walks of an earlier game cannot reach into the new one.
    Stop();
    TableInfoModel info = table;
    info.Plugin = pluginFor(info.gameMode, info.Plugin);
    m_myUserId = myUserId;
    // Kept until InitLocalGame hands the records to the seats after its setup delay.
    m_storedPlayers = players;
    m_local.reset();
    m_standings.clear();
    setTurn(std::nullopt);
    // The signal goes out only when a finished game is being replaced, so a first opening does not
    // report a change.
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

// Halts everything in motion but leaves the referee, the current turn, the standings and the
// pieces' places as they are; OpenLocal and StartGame clear those. It can be called again on a
// stopped table.
void LGameController::Stop()
{
    // Replacing the object drops the pending steps together and gives later calls of after() a
    // fresh one to hang on.
    delete m_steps;
    m_steps = new QObject(this);
    // Walks are run by the pawns and not through m_steps, so each pawn has to be stopped
    // separately.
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
    // With the walks stopped, no captured pawn is on its way home any more; a leftover entry would
    // make SetMovePawnData treat a pawn of the next game as still returning.
    m_walkingBack.clear();
    setPhase(false, false);
}

// Clears the game state and the pieces first, then seats, corners and colours, and joins the game
// last. The order matters because the later steps read the positions and colours set by the
// earlier ones.
void LGameController::StartGame()
{
    LUDO_LOG(timed(QStringLiteral("Game Start")));
    LBaseGameController::StartGame();
    m_local.reset();
    m_standings.clear();
    // SetPawnPosition sets this again when it restores pawns of an active seat; if it stays false,
    // GameStartAnimation sets up a fresh game.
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
        pawn->SetAsDefault(false);
        pawn->SetIsWin(false);
    }
    for (Cell *cell : std::as_const(m_cells)) {
        cell->Reset();
        cell->HideTrail();
    }
    m_trail.clear();
    SetDefaultPlayer();
    // The number passed is 4 whatever MaxPlayer says. MaxPlayer counts later, for the referee and
    // for the rank of a player who did not finish.
    SetGameMaxPlayers(4, m_tableInfo.gameMode);
    // Must come before SetBoardUI, which picks each seat's colour by its Position().
    SetPlayerPosition({{0}, {1}, {2}, {3}});
    SetYourTurnPanel(false);
    SetBoardUI(m_tableInfo.pinColor, m_tableInfo.gameType, m_tableInfo.gameMode);
    // The flag stays set when the table is opened again, so startedChanged marks the first start
    // only.
    if (!m_started) {
        m_started = true;
        Q_EMIT startedChanged();
    }
    // A tournament table stops here with its board laid out; no referee is started for it from
    // this method.
    if (m_tableInfo.gameMode != GameMode::TOURNAMENT)
        InitGameJoin();
}

// Goes through m_players, all five seat controllers, while SetPlayerPosition switches on only
// seats found in m_gamePlayers. A seat left over from an earlier layout therefore stays off.
void LGameController::SetDefaultPlayer()
{
    LUDO_LOG(timed(QStringLiteral("::SetDefaultTableView")));
    for (LPlayerController *seat : std::as_const(m_players))
        seat->SetActive(false);
}

// Each Pos is both the index into m_gamePlayers and the position given to that seat; entries out
// of range are skipped. The corners are then dealt with 0 as the starting position, so position p
// sits at corner p until the local player's record turns the table.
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
    SetPlayersTransformPosition(0, true);
    ResetAllPlayer();
}

// Deals the screen corners round the table, starting with the seat at defaultPosition. With
// defaultPosition 2 the sort gives positions 2, 3, 0, 1, which become corners 0, 1, 2, 3, so the
// seat asked for lands at corner 0 and the others keep their cyclic order.
void LGameController::SetPlayersTransformPosition(int defaultPosition, bool isDefaultSetup)
{
    Q_UNUSED(isDefaultSetup)
    LUDO_LOG(timed(QStringLiteral("SetPlayersTransformPosition::::DefaultPosition:::%1").arg(defaultPosition)));
    QList<LPlayerController *> order = m_gamePlayers;
    std::stable_sort(order.begin(), order.end(), [defaultPosition](const LPlayerController *a, const LPlayerController *b) {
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

// Colours are listed by corner. Seats are coloured by Position() here, which matches their corner
// only because SetPlayerPosition has just dealt the corners from 0; SetPlayerData colours again by
// HomePosition() after the table may have been turned.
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
    // The angle is written for every game type that gets this far, so a computer game opened after
    // a pass-and-play game turns the names and profiles back to 0.
    m_homePanels[2]->setNameRotation(angle);
    for (LPlayerController *seat : std::as_const(m_gamePlayers)) {
        if (seat->Position() == 1 || seat->Position() == 2)
            seat->SetProfileRotation(angle);
    }
}

void LGameController::UpdateBoardUI(GameMode gameMode)
{
    Q_UNUSED(gameMode)
    // The corner score, turbo and tournament panels belong to online variants; a classic table
    // shows none of them.
}

void LGameController::InitGameJoin()
{
    LUDO_LOG(QStringLiteral("InitGameJoin"));
    if (isLocalGame()) {
        SetTableStructure(m_tableInfo);
        InitLocalGame();
    }
    // Online and private tables join their room through the table session.
}

// Applies the table settings to the labels and the seats. InitGameJoin calls it before
// InitLocalGame, so the skip limit and the pin index option are in place when the player records
// arrive.
void LGameController::SetTableStructure(const TableInfoModel &data)
{
    TableInfoModel info = data;
    // prizeText and variantLabel share the tableInfoChanged notification with the settings, so
    // both are filled in before setTableInfo is called.
    m_prizeText = QString::number(info.WinAmount);
    if (info.gameMode != GameMode::DICE_TURBO && info.gameMode != GameMode::TOURNAMENT)
        m_variantLabel = variantLabel(info.gameMode);
    setTableInfo(info);
    for (LPlayerController *seat : std::as_const(m_gamePlayers)) {
        seat->SetMaxSkipTurn(info.MaxTurnSkip);
        // In a tournament the seat at position 0 gets no pin indices, even when the table enables
        // them.
        const bool indices = info.IsEnablePinIndex && !(info.gameMode == GameMode::TOURNAMENT && seat->Position() == 0);
        seat->SetIsEnablePinIndex(indices);
    }
    UpdateBoardUI(info.gameMode);
}

// Sets the opening timetable: after SetupDelay the records are seated and the referee is made, and
// FirstTurnDelay after that the first turn is asked for. The records are captured by value, and
// both steps end with Stop.
void LGameController::InitLocalGame()
{
    LUDO_LOG(timed(QStringLiteral("::::InitGame")));
    const QList<LPlayerData> players = m_storedPlayers;
    after(SetupDelay, [this, players] {
        SetPlayersData(players);
        GameStartAnimation();
        after(FirstTurnDelay, [this] {
            setTurn(std::nullopt);
            GetPlayerTurn();
        });
    });
}

// Seats the stored records with the local player's first. SetPlayerData turns all corners for that
// record, and pawns placed before the turn would lie on the path of a corner their seat no longer
// has. An own record at Pos 2, for example, moves seat 0 from corner 0 to corner 2.
void LGameController::SetPlayersData(const QList<LPlayerData> &players)
{
    setMenuButtonVisible(true);
    QList<LPlayerData> list = players;
    for (int i = 0; i < list.size(); ++i) {
        if (!m_myUserId.isEmpty() && list[i].UserId == m_myUserId) {
            list.move(i, 0);
            break;
        }
    }
    // The active list and the corner paths are emptied before the records refill them, so seating
    // players again does not add to old entries.
    ClearActivePawns();
    for (HomePanel *panel : std::as_const(m_homePanels))
        panel->ResetPath();
    // The highest rank among the records needs no copy here: the referee counts on from the
    // seats' own ranks when it starts.
    for (const LPlayerData &data : std::as_const(list))
        SetPlayerData(data);
    after(1.0, [this] { SortAllPawnOnBoard(); });
}

// Fills one seat in a fixed order: data, corner, colour, name, pawns, rank. The colour, the name
// panel and the pawn path all depend on the corner, so they follow the possible turn of the table.
void LGameController::SetPlayerData(const LPlayerData &data)
{
    if (data.Pos < 0 || data.Pos > 3) {
        LUDO_LOG(timed(QStringLiteral("invalid:::Player Position::::Data \n%1").arg(QString::fromUtf8(json::write(data)))));
        return;
    }
    LPlayerController *seat = m_gamePlayers.value(data.Pos);
    if (!seat)
        return;
    seat->SetData(data);
    // With an empty m_myUserId no seat is the local player's, and the corners stay as StartGame
    // dealt them.
    seat->SetIsMine(!m_myUserId.isEmpty() && seat->UserId() == m_myUserId);
    if (seat->IsMine()) {
        if (m_tableInfo.gameMode != GameMode::TOURNAMENT)
            SetPlayersTransformPosition(data.Pos, false);
        // Clears seats that hold no player. The own record comes first, so a seat reset here can
        // still be filled by a later record.
        for (LPlayerController *other : std::as_const(m_gamePlayers)) {
            if (!other->IsPlayer()) {
                other->SetIsMine(false);
                other->SetIsPlaying(false);
                other->SetAsDefault();
            }
        }
    }
    if (seat->HomePosition() >= 0 && seat->HomePosition() < m_boardColors.size())
        seat->SetPlayerColor(m_boardColors[seat->HomePosition()]);
    HomePanel *panel = GetHomePanel(seat->HomePosition());
    if (panel) {
        QString label = data.Name.isNull() ? QString() : Extensions::ToShortner(data.Name, 10);
        // A phone number appears as its first eight characters and two stars on a line above the
        // name: 1234567890 gives 12345678**.
        if (!data.MobNo.isEmpty())
            label = data.MobNo.left(8) + QStringLiteral("**\n") + label;
        panel->setPlayerName(label);
        panel->ResetPath();
    }
    SetPawnPosition(seat, data.PawnData);
    // A rank of 0 is ignored by SetWinRank. A restored winner is marked last because
    // SetPawnPosition places pawns only for an ACTIVE seat.
    SetWinRank({data.UserId, data.WinRank});
}

// Restores saved pawns without animation. For a seat that is not ACTIVE it only passes on the user
// id and leaves m_isTokenSet alone, which is how a new game is told from a resumed one.
void LGameController::SetPawnPosition(LPlayerController *player, const QList<LPawnDataModel> &dataList)
{
    const QList<Cell *> path = GetPath(player->HomePosition());
    HomePanel *panel = GetHomePanel(player->HomePosition());
    for (const LPawnDataModel &data : dataList) {
        Pawn *pawn = player->pawn(data.Index);
        if (!pawn)
            continue;
        pawn->SetUserId(player->UserId());
        if (player->State() != PlayerState::ACTIVE)
            continue;
        m_isTokenSet = true;
        // Position -1 means the pawn is still in its home corner, where its slot follows from its
        // id; other values index the seat's own path.
        if (data.Position == -1) {
            if (panel)
                pawn->MoveTo(panel->slotPosition(pawn->ID()), 0);
            pawn->SetAsDefault(false);
            continue;
        }
        // value() gives null for an index outside the path, so a saved position that does not fit
        // is skipped.
        Cell *cell = path.value(data.Position);
        if (!cell)
            continue;
        pawn->SetAsDefault(false);
        pawn->SetPosition(data.Position);
        pawn->MoveTo(cell->position(), 0);
        pawn->SetCellId(cell->Id());
        pawn->SetSortIndexOnBoard(cell->SortIndex());
        pawn->SetIsSafe(cell->IsSafe());
        // A pawn saved on the last position of the path has already finished.
        pawn->SetIsWin(data.Position == rules::TotalPosition);
        cell->AddPinToTile(pawn);
        if (isLocalGame())
            ManageActivePawns(pawn, false);
    }
}

// Visits active seats only, so GameStartAnimation has to set them to ACTIVE before calling it.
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

// Adding removes an earlier entry first, so a pawn is listed at most once and the one that moved
// last stands at the end.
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

// Activates the seats for a new game, or leaves restored ones as they are, and then builds the
// referee from the result. The pawns must be in place before the snapshot is taken, since later
// moves are judged on that copy.
void LGameController::GameStartAnimation()
{
    if (!m_isTokenSet) {
        for (LPlayerController *seat : GetPlayers()) {
            seat->SetState(PlayerState::ACTIVE);
            seat->SetActiveSkipTurnOption(!isLocalGame());
        }
        SetPawnDefaultPosition();
    }
    if (!isLocalGame())
        return;
    play(AUDIO::GAME_START_BEEP);
    m_gameStart->Start();

    // The referee starts from the seats as they now stand.
    rules::BoardState state;
    for (LPlayerController *seat : GetPlayers()) {
        const int pos = seat->Position();
        // Seats without a valid position stay out of the snapshot, so the referee does not count
        // them as players.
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
    // Each start makes a new referee. From here on, a move goes to it first and the pieces are
    // moved by its answer.
    m_local = std::make_unique<rules::LocalGame>(state, m_tableInfo.MaxPlayer, *m_rng,
                                                 rules::ruleSetFor(m_tableInfo.gameMode));
    m_turnPlayerList = GetDefaultTurnList();
    Q_EMIT ranksChanged();
}

// Seats that have already won stay in the list with IsWin set; SetWinRank flags later winners in
// the same list.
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

// Gives 0 as long as no referee exists.
int LGameController::gameWinRank() const { return m_local ? m_local->gameWinRank() : 0; }

// Sets both flags under one signal, so a listener does not see a half-changed phase. The first is
// true while a human has to roll, the second while a pawn has to be chosen; both are false during
// walks and computer turns.
void LGameController::setPhase(bool awaitingRoll, bool awaitingPawn)
{
    if (m_awaitingRoll == awaitingRoll && m_awaitingPawn == awaitingPawn)
        return;
    m_awaitingRoll = awaitingRoll;
    m_awaitingPawn = awaitingPawn;
    Q_EMIT phaseChanged();
}

// An equal turn raises no turnChanged. Code that has to notice a repeated turn can use turnGiven,
// which GetPlayerTurn emits for each turn it hands out.
void LGameController::setTurn(std::optional<LTurnModel> turn)
{
    if (m_currentTurn == turn)
        return;
    m_currentTurn = std::move(turn);
    Q_EMIT turnChanged();
}

// Asks the referee who plays next and either starts that turn or ends the game. Passed rolls and
// finished moves come back here through after(). Without a referee, or once the game is over, the
// call does nothing.
void LGameController::GetPlayerTurn()
{
    LUDO_LOG(timed(QStringLiteral("::::GetPlayerTurn::::")));
    if (!m_local || m_gameOver)
        return;
    for (LPlayerController *seat : std::as_const(m_gamePlayers)) {
        if (seat->IsPlayer() && seat->State() == PlayerState::ACTIVE)
            seat->HideTurn();
    }
    // The referee supplies the dice number along with the seat, so the result is fixed before the
    // dice is rolled on screen.
    const rules::LocalGame::Turn turn = m_local->getPlayerTurn();
    if (turn.gameOver) {
        QList<LWinningDataModel> list;
        for (LPlayerController *seat : GetPlayers()) {
            LWinningDataModel row;
            row.UserId = seat->UserId();
            row.Name = seat->Name();
            row.PicUrl = seat->ProfilePicUrl();
            row.Pos = seat->Position();
            // A player still without a rank takes the last place: on a table of four, rank 0
            // becomes 4 and sorts behind 1, 2 and 3.
            row.Rank = seat->Rank() != 0 ? seat->Rank() : m_tableInfo.MaxPlayer;
            row.WinAmt = 0;
            list.append(row);
        }
        std::stable_sort(list.begin(), list.end(),
                         [](const LWinningDataModel &a, const LWinningDataModel &b) { return a.Rank < b.Rank; });
        SetWinner(list);
        return;
    }
    LPlayerController *seat = GetPlayer(QString(), turn.seat);
    LTurnModel model;
    model.UserId = seat ? seat->UserId() : QString();
    model.Pos = turn.seat;
    model.DiceNumber = turn.diceNumber;
    model.IsExtra = turn.extra;
    // Must be set before SetPlayerTurn hands out the dice, because OnPlayerDiceRolled accepts a
    // roll only from the seat at currentTurnPos().
    setTurn(model);
    Q_EMIT turnGiven(turn.seat, turn.diceNumber, turn.extra);
    SetPlayerTurn(model);
}

// Closes the previous turn for all seats before opening this one. If the seat is not found, the
// table is left with no turn showing.
void LGameController::SetPlayerTurn(const LTurnModel &data)
{
    setMenuButtonVisible(true);
    LPlayerController *seat = GetPlayer(data.UserId, data.Pos);
    ResetActiveTurn();
    for (LPlayerController *other : std::as_const(m_gamePlayers)) {
        if (other != seat && other->IsPlayer() && other->State() == PlayerState::ACTIVE)
            other->diceController()->Reset(false);
    }
    if (!seat)
        return;
    if (HomePanel *panel = GetHomePanel(seat->HomePosition()))
        panel->StartBlink();
    if (!isLocalGame())
        return; // online turns come with their timer from the table session
    play(AUDIO::TURN);
    seat->SetTurn(data.DiceNumber, [this](const DiceRollData &roll) { OnPlayerDiceRolled(roll); });
    // A computer's seat leaves both flags false, so nobody is shown as having to act.
    setPhase(!seat->IsBot(), false);
}

// Takes back whatever the last turn left open: turn marks, offered pawns, blinking corners and the
// phase. SetPlayerTurn and SetWinner both begin with it.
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

// Withdraws the pawns offered for a roll. With none offered it returns before logging, since it is
// called for every player at each turn change.
void LGameController::ResetEnabledPawn(LPlayerController *player)
{
    if (!player)
        return;
    const auto isOffered = [](const Pawn *pawn) { return pawn->IsEnable(); };
    if (std::none_of(player->Pawns().begin(), player->Pawns().end(), isOffered))
        return;
    // Collected before the first Reset, so the log shows the offer as it stood.
    QList<Pawn *> offered;
    for (Pawn *pawn : player->Pawns()) {
        if (pawn->IsEnable())
            offered.append(pawn);
    }
    LUDO_LOG(timed(QStringLiteral("::::ResetEnabledPawn:::::%1").arg(pawnsJson(offered))));
    for (Pawn *pawn : std::as_const(offered))
        pawn->Reset();
}

// Passes the roll to the referee and keeps its answer in m_rollCandidates and m_rollSingle, from
// which FindMoveablePawn or PlayAIMove makes the choice.
void LGameController::OnPlayerDiceRolled(const DiceRollData &data)
{
    LUDO_LOG(timed(QStringLiteral("OnPlayerDiceRolled:::UserId:::%1:DiceNumber::%2").arg(data.UserId).arg(data.DiceNumber)));
    SetYourTurnPanel(false);
    LPlayerController *seat = GetPlayer(data.UserId, data.Pos);
    if (!seat || !m_local)
        return;
    if (!isLocalGame())
        return; // online rolls are answered by the server
    // Only the seat whose turn it is may roll; a late report from another die is stale.
    if (seat->Position() != currentTurnPos())
        return;
    setPhase(false, false);
    Q_EMIT diceRolled(seat->Position(), data.DiceNumber);
    const rules::LocalGame::Roll roll = m_local->onPlayerDiceRolled(data.DiceNumber);
    m_rolledNumber = data.DiceNumber;
    m_rollCandidates = roll.candidates.bits();
    m_rollSingle = roll.kind == rules::LocalGame::RollKind::SingleChoice;
    // A forfeited roll moves nothing; the next turn follows after PassDelay.
    if (roll.kind == rules::LocalGame::RollKind::Forfeited) {
        after(PassDelay, [this] { GetPlayerTurn(); });
        return;
    }
    if (seat->IsBot())
        PlayAIMove(seat, data.DiceNumber);
    else
        FindMoveablePawn(seat, data.DiceNumber);
}

// Handles a human's roll in three ways: no candidate passes the turn, a single choice is played at
// once without a tap, and otherwise the candidates are enabled and the method returns until one is
// tapped.
void LGameController::FindMoveablePawn(LPlayerController *player, int diceNumber)
{
    if (!player)
        return;
    QList<Pawn *> candidates;
    for (int id : rules::PawnSet::fromBits(m_rollCandidates))
        candidates.append(player->pawn(id));
    LUDO_LOG(timed(QStringLiteral("FindMoveablePawn Data \n%1").arg(pawnsJson(candidates))));
    if (candidates.isEmpty()) {
        after(PassDelay, [this] { GetPlayerTurn(); });
        return;
    }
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
        // The handler carries this roll's number, so a tap is played with the roll that offered
        // the pawn.
        pawn->SetAsEnable([this, diceNumber](Pawn *tapped) { OnPawnClick(tapped, diceNumber); });
        ids.append(pawn->ID());
    }
    // Set before pawnsOffered goes out, so a listener already finds the table waiting for a pawn.
    setPhase(false, true);
    Q_EMIT pawnsOffered(player->Position(), ids);
}

// Rebuilds the roll from the stored answer and lets the referee pick the pawn. The move then goes
// through OnPawnClick like a human's, so both follow the same rules and walks.
void LGameController::PlayAIMove(LPlayerController *player, int diceNumber)
{
    if (!player || !m_local)
        return;
    rules::LocalGame::Roll roll;
    roll.candidates = rules::PawnSet::fromBits(m_rollCandidates);
    roll.kind = m_rollSingle ? rules::LocalGame::RollKind::SingleChoice : rules::LocalGame::RollKind::Choice;
    if (roll.candidates.isEmpty()) {
        after(PassDelay, [this] { GetPlayerTurn(); });
        return;
    }
    Pawn *pawn = player->pawn(m_local->chooseComputerPawn(roll));
    if (!pawn)
        return;
    if (pawn->Position() != -1)
        pawn->SetDefaultScale(1, Pawn::LayoutTime);
    OnPawnClick(pawn, diceNumber);
}

// Common entry for taps, single choices and computer moves. The offer is withdrawn before the move
// starts, so the other offered pawns do not stay open for the same roll.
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
    ResetEnabledPawn(seat);
    setPhase(false, false);
    if (!isLocalGame())
        return; // online moves are sent to the server and walked on its answer
    PawnClickData data;
    data.UserId = seat->UserId();
    data.Index = pawn->ID();
    data.DiceNumber = diceNumber;
    SetMovePawnData(data);
}

// Has the referee judge the move, tidies the board and starts the walk. A refused move returns
// before any piece or trail is touched.
void LGameController::SetMovePawnData(const PawnClickData &data)
{
    LPlayerController *seat = GetPlayer(data.UserId, -1);
    if (!seat || !m_local)
        return;
    Pawn *pawn = seat->pawn(data.Index);
    if (!pawn)
        return;
    LUDO_LOG(timed(QStringLiteral("MovePawn::%1::PawnID::%2:::CurrentPosition::%3:::DiceNumber::%4")
                       .arg(data.UserId)
                       .arg(data.Index)
                       .arg(pawn->Position())
                       .arg(data.DiceNumber)));
    const rules::MoveResult result = m_local->onPawnClick(data.Index);
    if (!result.valid) {
        LUDO_LOG(timed(QStringLiteral("MovePawn refused::PawnID::%1").arg(data.Index)));
        return;
    }
    // A pawn captured a moment ago may still be on its way home: it arrives at once.
    if (m_walkingBack.contains(pawn)) {
        pawn->stopMotion();
        m_walkingBack.removeAll(pawn);
        if (HomePanel *panel = GetHomePanel(seat->HomePosition()))
            pawn->MoveTo(panel->slotPosition(pawn->ID()), 0);
        pawn->SetAsDefault(false);
    }
    const QList<Cell *> path = GetPath(seat->HomePosition());
    // The pawn leaves its old cell now because MovePawn changes Position() on the way, and the
    // cell could then no longer be found from it.
    if (pawn->Position() != -1) {
        if (Cell *from = path.value(pawn->Position()))
            from->RemovePinToTile(pawn);
    }
    // Brings the seat's other pawns back to their own scale; FindMoveablePawn may have enlarged
    // them when it offered them.
    for (Pawn *other : seat->Pawns()) {
        if (other != pawn && other->Position() != -1 && other->displayScale() != other->Scale())
            other->SetDefaultScale(other->Scale(), Pawn::LayoutTime);
    }
    for (Cell *cell : std::as_const(m_trail))
        cell->HideTrail();
    m_trail.clear();
    // Kept for OnMoveDone, which needs the finish and the captures once the walk has ended.
    m_move = result;
    Q_EMIT moveStarted(seat->Position(), pawn->ID(), result.from, result.to);
    // The walk starts one cell ahead: a pawn at 10 with a target of 14 visits 11, 12, 13 and 14.
    MovePawn(seat, pawn, pawn->Position() + 1, result.to);
}

// Walks one cell per call and calls itself from the step's callback until the source passes the
// target, then hands over to OnMoveDone. Position, blink and sorting are updated on each arrival,
// so the board matches the pawn throughout.
void LGameController::MovePawn(LPlayerController *player, Pawn *pawn, int sourcePosition, int targetPosition)
{
    const QList<Cell *> &path = m_homePanels[player->HomePosition()]->GetPath();
    const PinColor trail = player->PlayerColor();
    // Leaving home is one move to path cell 0, whatever number was rolled.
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
            LUDO_LOG(timed(QStringLiteral("Move On :::%1:::cell::%2").arg(pawn->objectName(), start->objectName())));
            OnMoveDone(player, pawn, start);
        });
        return;
    }
    // The walk is complete: after arriving at 14 the next call has source 15 and target 14.
    if (targetPosition < sourcePosition) {
        OnMoveDone(player, pawn, path.value(targetPosition));
        return;
    }
    Cell *next = path.value(sourcePosition);
    if (!next)
        return;
    if (!animated()) {
        // Headless: the whole walk in one step of the same length; nothing looks at the cells between.
        Cell *last = path.value(targetPosition);
        if (!last)
            return;
        // Going from 11 to 14 counts four steps, so the move takes 4 × 0.35 = 1.4 seconds, as long
        // as the animated walk.
        pawn->Move(last, (targetPosition - sourcePosition + 1) * moveDelay, false, [this, player, pawn, last, targetPosition] {
            pawn->SetPosition(targetPosition);
            pawn->SetIsSafe(last->IsSafe());
            OnMoveDone(player, pawn, last);
        });
        return;
    }
    pawn->Move(next, moveDelay, true, [this, player, pawn, next, sourcePosition, targetPosition, trail] {
        play(AUDIO::MOVE_PAWN);
        // The position is updated before the sort and before the next step is started.
        pawn->SetPosition(sourcePosition);
        next->Blink(trail);
        m_trail.append(next);
        pawn->SetIsSafe(next->IsSafe());
        LUDO_LOG(timed(QStringLiteral("Move On :::%1:::cell::%2").arg(pawn->objectName(), next->objectName())));
        SortPawnOnBoard(pawn);
        MovePawn(player, pawn, sourcePosition + 1, targetPosition);
    });
}

// Settles a finished walk: it places the pawn, marks a win, sends captured pawns home and
// schedules the next turn. Without a cell it stops at once, and no further turn is scheduled.
void LGameController::OnMoveDone(LPlayerController *player, Pawn *pawn, Cell *cell)
{
    if (!cell)
        return;
    LUDO_LOG(timed(QStringLiteral("OnMoveDone::%1::PawnID::%2:::CurrentPosition::%3")
                       .arg(pawn->UserId())
                       .arg(pawn->ID())
                       .arg(pawn->Position())));
    // The pawn must be on the cell before the sort, so that pawns sharing the cell are arranged
    // together.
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

    const rules::MoveResult move = m_move;
    // The player's last pawn is home. The rank comes from the referee's state, which already
    // counts this move.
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
        after(NextTurnDelay, [this] { GetPlayerTurn(); });
        return;
    }
    LUDO_LOG(timed(QStringLiteral("FindInsecurePawns Data \n%1").arg(move.captured.size())));
    for (const rules::PawnRef &victim : move.captured) {
        LPlayerController *victimSeat = GetPlayer(QString(), victim.seat);
        Pawn *victimPawn = victimSeat ? victimSeat->pawn(victim.id) : nullptr;
        if (!victimPawn)
            continue;
        // A captured pawn leaves the active list and is reported before its walk begins, while it
        // still has the position where it was caught.
        ManageActivePawns(victimPawn, true);
        Q_EMIT pawnCaptured(victim.seat, victim.id);
        BitePawn(victimSeat, victimPawn);
    }
    // The next turn comes after biteDelay, which covers the way back to path cell 0 but not the
    // last stretch into the corner. A captured pawn can therefore be chosen again while still
    // moving, the case SetMovePawnData checks for.
    after(biteDelay, [this] { GetPlayerTurn(); });
}

// Sends a captured pawn back along its own path to cell 0 and from there into its home slot, or
// leaves it on cell 0 if the rule variant says so. The referee has already recorded the capture;
// this only brings the pieces into line.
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
    if (Cell *cell = path.value(from))
        cell->RemovePinToTile(pawn);
    pawn->SetDefaultScale(1.2, Pawn::LayoutTime);
    // Marks the pawn as returning. The later steps look for this entry, so removing it cancels the
    // rest of the way home.
    m_walkingBack.append(pawn);
    HomePanel *panel = GetHomePanel(victimSeat->HomePosition());
    const bool toStart = rules::ruleSetFor(m_tableInfo.gameMode).capturedPawnToStart;
    // Runs when the pawn stands at path cell 0. It captures by value because it can run long after
    // BitePawn has returned.
    auto atDoor = [this, pawn, panel, path, toStart] {
        if (toStart) {
            m_walkingBack.removeAll(pawn);
            Cell *start = path.value(0);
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
            return;
        }
        after(HomeDelay, [this, pawn, panel] {
            // The pawn may have been played again during HomeDelay; SetMovePawnData then took it
            // off the list and this step must not pull it back.
            if (!m_walkingBack.contains(pawn))
                return;
            pawn->MoveTo(panel ? panel->slotPosition(pawn->ID()) : pawn->worldPosition(), moveDelay, [this, pawn] {
                // removeAll returns how many entries it took out; 0 means the pawn was claimed by
                // a new move on the way.
                if (!m_walkingBack.removeAll(pawn))
                    return;
                pawn->SetAsDefault(false);
            });
        });
    };
    // Already on cell 0, so there is nothing to walk; this also keeps the division by from below
    // away from zero.
    if (from == 0) {
        atDoor();
        return;
    }
    if (!animated()) {
        // Headless: the same walk in one step of the whole walk's length.
        pawn->Move(path.value(0), biteDelay, atDoor);
        return;
    }
    // Back along its own path, one plain step per cell, the whole walk taking biteDelay.
    const double step = biteDelay / from;
    // The walk is a function that calls itself, held in shared memory because its steps outlast
    // this method. For a pawn caught at 6 each step takes 0.3 / 6 = 0.05 seconds, and the six
    // steps visit cells 5 down to 0.
    auto walk = std::make_shared<std::function<void(int)>>();
    *walk = [pawn, path, step, atDoor, weak = std::weak_ptr<std::function<void(int)>>(walk)](int index) {
        Cell *cell = path.value(index);
        auto self = weak.lock();
        if (!cell || !self)
            return;
        // Each pending step holds the walk; the walk itself holds only a weak reference.
        pawn->Move(cell, step, [index, atDoor, self] {
            if (index == 0)
                atDoor();
            else
                (*self)(index - 1);
        });
    };
    (*walk)(from - 1);
}

// Marks a seat as finished, both for restored records and for a win during play. Rank 0 means not
// finished and changes nothing.
void LGameController::SetWinRank(const PlayerRankModel &data)
{
    if (data.Rank == 0)
        return;
    LPlayerController *seat = GetPlayer(data.UserId, -1);
    if (!seat)
        return;
    seat->SetState(PlayerState::WIN);
    seat->SetRank(data.Rank);
    // The turn list holds copies of the seat data, so the win has to be entered there as well.
    for (LTurnModel &turn : m_turnPlayerList) {
        if (turn.UserId == seat->UserId())
            turn.IsWin = true;
    }
    if (HomePanel *panel = GetHomePanel(seat->HomePosition()))
        panel->SetWinner(data.Rank);
    Q_EMIT ranksChanged();
}

// Ends the game. The standings and the flag are stored before gameOverChanged goes out, so a
// listener can read both, and the flag makes any later GetPlayerTurn return at once.
void LGameController::SetWinner(const QList<LWinningDataModel> &list)
{
    ResetActiveTurn();
    play(AUDIO::WIN_PLAYER);
    m_standings = list;
    m_gameOver = true;
    setTurn(std::nullopt);
    Q_EMIT gameOverChanged();
    m_winDialog->InitDialog(list, [this] { LeavePlayerResponse(); }, m_tableInfo.gameMode, isLocalGame());
}

void LGameController::LeavePlayerResponse()
{
    // Local tables leave at once; the online leave handshake belongs to the table session.
    Stop();
    // Sent after Stop, so the table is already at rest when the screen changes.
    Q_EMIT leaveTable();
}

// Taps the dice of the current turn and reports whether the tap was passed on. With no turn
// running, or with dice that take no input, it returns false and changes nothing.
bool LGameController::tapDice()
{
    LPlayerController *seat = m_currentTurn ? GetPlayer(m_currentTurn->UserId, m_currentTurn->Pos) : nullptr;
    if (!seat || !seat->diceController()->isInteractable())
        return false;
    seat->diceController()->tap();
    return true;
}

// Passes a tap to a pawn only while it is both offered and open to input. A seat or pawn number
// that does not exist also gives false, since value() returns null for a seat out of range.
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
