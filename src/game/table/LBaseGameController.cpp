/*
 * Builds and owns the pieces of a game table and answers questions about its seats. The
 * constructor creates cells, home panels, pawns and players in that order, since each later kind
 * refers to earlier ones, then the countdown, menu, exit question and win dialog. m_players holds
 * every seat object for good, while m_gamePlayers is the selection in play that SetGameMaxPlayers
 * replaces and the player lookups search. The remaining methods keep the drawing order of the
 * pawns and expose the pieces as plain QObject lists.
 */
#include "game/table/LBaseGameController.h"

#include "game/pieces/Cell.h"
#include "game/pieces/DiceController.h"
#include "game/pieces/HomePanel.h"
#include "game/pieces/Motion.h"
#include "game/pieces/Pawn.h"
#include "game/table/GameMenuController.h"
#include "game/table/GameStartController.h"
#include "game/table/GameWinDialogController.h"
#include "game/table/LPlayerController.h"
#include "platform/Log.h"
#include "rules/Board.h"
#include "services/audio/AudioManager.h"

#include <algorithm>

namespace ludo {

namespace {
// The name log lines are written under.
const char *const ClassName = "LGameController";
}

LBaseGameController::LBaseGameController(QObject *parent) : LBaseGameController(Options{}, parent) {}

// A given seed makes the dice repeatable; without one the generator is seeded from
// std::random_device.
LBaseGameController::LBaseGameController(const Options &options, QObject *parent)
    : QObject(parent), m_options(options), m_random(options.seed ? *options.seed : std::random_device{}())
{
    buildBoard();
}

LBaseGameController::~LBaseGameController() = default;

// Everything made here has this object as its parent, so Qt deletes it along with the table.
void LBaseGameController::buildBoard()
{
    const rules::Board &board = rules::Board::classic();
    for (const rules::CellData &data : board.cells()) {
        auto *cell = new Cell(data, this);
        cell->setAnimated(m_options.animated);
        m_cells.append(cell);
    }
    for (int corner = 0; corner < rules::CornerCount; ++corner) {
        // Path ids serve directly as indexes into m_cells, so the cells must be appended in id
        // order. Panels share these Cell objects; where two corners' paths cross, both hold the
        // same cell.
        QList<Cell *> path;
        for (qint8 id : board.path(corner))
            path.append(m_cells[id]);
        QList<QPointF> slots;
        for (int pawn = 0; pawn < rules::PawnsPerSeat; ++pawn)
            slots.append(board.homeSlot(corner, pawn));
        auto *panel = new HomePanel(corner, path, slots, this);
        panel->setAnimated(m_options.animated);
        m_homePanels.append(panel);
    }
    // Pawns are stored seat by seat, so seat 2 owns the slice that starts at 2 * PawnsPerSeat. The
    // players below and the tie-break in SortPawnOnBoard rely on this list keeping its order.
    for (int seat = 0; seat < SeatCount; ++seat) {
        for (int id = 0; id < rules::PawnsPerSeat; ++id)
            m_pawns.append(new Pawn(seat, id, this));
    }
    // Four screen seats and the tournament seat, which plays seat 0's pawns in its place.
    for (int seat = 0; seat <= SeatCount; ++seat) {
        auto *dice = new DiceController(this);
        // All dice draw from the one generator, so a seed fixes the rolls of the table as a whole
        // and the order of rolling matters. The dice keep a pointer to m_random, which must
        // outlive their use of it.
        dice->setRandom(&m_random);
        const int pawnsOf = seat < SeatCount ? seat : 0;
        auto *player = new LPlayerController(QStringLiteral("Player_%1").arg(seat), dice,
                                             m_pawns.mid(pawnsOf * rules::PawnsPerSeat, rules::PawnsPerSeat), this);
        player->setAnimated(m_options.animated);
        m_players.append(player);
    }
    // Until SetGameMaxPlayers is called, all four screen seats are in play and the tournament seat
    // is not.
    m_gamePlayers = m_players.mid(0, SeatCount);
    m_gameStart = new GameStartController(this);
    m_gameStart->setAnimated(m_options.animated);
    m_gameMenu = new GameMenuController(this);
    m_exitConfirmation = new ExitConfirmation(this);
    m_winDialog = new GameWinDialogController(this);
    m_winDialog->setAnimated(m_options.animated);
    connect(m_gameMenu, &GameMenuController::settingsRequested, this, &LBaseGameController::settingsRequested);
    connect(m_gameMenu, &GameMenuController::gameRulesRequested, this, &LBaseGameController::gameRulesRequested);
    // The menu's question for online tables goes straight to the confirmation, without passing
    // through this class.
    connect(m_gameMenu, &GameMenuController::confirmLeaveRequested, m_exitConfirmation, &ExitConfirmation::Show);
    placePieces();
}

// An id outside the board gives null, so callers must check the result.
Cell *LBaseGameController::cell(int id) const { return id >= 0 && id < m_cells.size() ? m_cells[id] : nullptr; }

HomePanel *LBaseGameController::GetHomePanel(int position) const
{
    if (m_homePanels.isEmpty()) {
        LUDO_LOG(Log::timed(ClassName, QStringLiteral("HomePanel Is Empty")));
        return nullptr;
    }
    return position >= 0 && position < m_homePanels.size() ? m_homePanels[position] : nullptr;
}

// A position without a panel gives an empty path, not an error.
QList<Cell *> LBaseGameController::GetPath(int position) const
{
    HomePanel *panel = GetHomePanel(position);
    return panel ? panel->GetPath() : QList<Cell *>();
}

QList<PinColor> LBaseGameController::GetBoardColorOrder(PinColor colorIndex)
{
    QList<PinColor> list;
    for (PinColor color : rules::getBoardColorOrder(colorIndex))
        list.append(color);
    return list;
}

void LBaseGameController::SetBoardAngle(PinColor color)
{
    const double angle = rules::boardAngle(color);
    if (m_boardAngle == angle)
        return;
    // Only the picture turns: the corners are the seats' screen places, so the cells on their
    // paths and the yards stay put.
    m_boardAngle = angle;
    Q_EMIT boardAngleChanged();
}

// Places cells and home slots from their grid coordinates. m_boardAngle plays no part, so turning
// the picture calls for no new placing.
void LBaseGameController::placePieces()
{
    for (Cell *cell : std::as_const(m_cells))
        cell->setPosition(rules::gridToWorld(cell->gridPosition(), 0));
    for (HomePanel *panel : std::as_const(m_homePanels)) {
        QList<QPointF> world;
        for (const QVariant &slot : panel->slotGridPositions())
            world.append(rules::gridToWorld(slot.toPointF(), 0));
        panel->setSlotPositions(world);
    }
}

double LBaseGameController::boardWorldSize() const { return rules::GridSize * rules::Board::CellWorldSize; }

QVariantList LBaseGameController::boardColorOrder() const
{
    QVariantList list;
    for (PinColor color : m_boardColors)
        list.append(QVariant::fromValue(color));
    return list;
}

QStringList LBaseGameController::boardColors() const
{
    QStringList list;
    for (PinColor color : m_boardColors)
        list.append(colorHex(color));
    return list;
}

// Lists the occupied seats in play, ordered by table position and not by seat index. The two can
// differ, so an index into this list is no index into m_players. The sort is stable: seats with
// equal positions keep their seat order.
QList<LPlayerController *> LBaseGameController::GetPlayers() const
{
    QList<LPlayerController *> list;
    for (LPlayerController *seat : m_gamePlayers) {
        if (seat->IsPlayer())
            list.append(seat);
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const LPlayerController *a, const LPlayerController *b) { return a->Position() < b->Position(); });
    return list;
}

QList<LPlayerController *> LBaseGameController::GetActivePlayers() const
{
    // Filtering keeps the order, so this list too runs by position.
    QList<LPlayerController *> list = GetPlayers();
    list.removeIf([](const LPlayerController *seat) { return seat->State() != PlayerState::ACTIVE; });
    return list;
}

// A user id takes precedence: when one is given and not found the result is null, and pos is not
// tried as a fallback. Only with an empty id is the seat looked up by pos, which is compared with
// Position() and is not a seat index.
LPlayerController *LBaseGameController::GetPlayer(const QString &userId, int pos) const
{
    if (!userId.isEmpty()) {
        for (LPlayerController *seat : m_gamePlayers) {
            if (seat->UserId() == userId)
                return seat;
        }
        return nullptr;
    }
    if (pos < 0)
        return nullptr;
    for (LPlayerController *seat : m_gamePlayers) {
        if (seat->Position() == pos)
            return seat;
    }
    return nullptr;
}

LPlayerController *LBaseGameController::GetMePlayer() const
{
    // Without this check an empty id would match the first seat that has no user id.
    if (m_myUserId.isEmpty())
        return nullptr;
    for (LPlayerController *seat : m_gamePlayers) {
        if (seat->UserId() == m_myUserId)
            return seat;
    }
    return nullptr;
}

// The count is held between 1 and 4: 0 gives one seat and 6 gives four. At least one seat always
// remains, which the replacement of seat 0 below needs. Because the list is cut afresh from
// m_players, a call for another mode also takes the tournament seat out again. For a tournament of
// two the seats in play are m_players[4] and m_players[1].
void LBaseGameController::SetGameMaxPlayers(int maxPlayer, GameMode gameMode)
{
    const int count = qBound(1, maxPlayer, int(SeatCount));
    m_gamePlayers = m_players.mid(0, count);
    if (gameMode == GameMode::TOURNAMENT)
        m_gamePlayers[0] = m_players[SeatCount];
}

// Numbers the pawns on the board from 1 upward, by board index and then by index within the cell.
// Pawns at position -1 are off the board and keep their old number. Full ties keep the order of
// m_pawns.
void LBaseGameController::SortAllPawnOnBoard()
{
    if (!m_options.animated)
        return; // drawing order only matters on a screen
    QList<Pawn *> onBoard;
    for (Pawn *pawn : std::as_const(m_pawns)) {
        if (pawn->Position() != -1)
            onBoard.append(pawn);
    }
    std::stable_sort(onBoard.begin(), onBoard.end(), [](const Pawn *a, const Pawn *b) {
        if (a->SortIndexOnBoard() != b->SortIndexOnBoard())
            return a->SortIndexOnBoard() < b->SortIndexOnBoard();
        return a->SortIndexOnCell() < b->SortIndexOnCell();
    });
    for (int i = 0; i < onBoard.size(); ++i)
        onBoard[i]->setDrawOrder(i + 1);
}

// Finds one pawn's place without sorting, by counting the pawns that belong before it. For board
// indexes 5, 8, 8 with cell indexes 0, 1, 0, the second pawn has two before it and gets 3. The
// other pawns keep their numbers, so after wider changes SortAllPawnOnBoard is needed.
void LBaseGameController::SortPawnOnBoard(Pawn *pawn)
{
    if (!m_options.animated || !pawn || pawn->Position() == -1)
        return;
    int before = 0;
    const int index = int(m_pawns.indexOf(pawn));
    for (int i = 0; i < m_pawns.size(); ++i) {
        const Pawn *other = m_pawns[i];
        if (other == pawn || other->Position() == -1)
            continue;
        // The comparison must match SortAllPawnOnBoard; the final test on list index stands in for
        // its stable sort, so both give a pawn the same number.
        const bool earlier = other->SortIndexOnBoard() < pawn->SortIndexOnBoard() ||
                             (other->SortIndexOnBoard() == pawn->SortIndexOnBoard() &&
                              (other->SortIndexOnCell() < pawn->SortIndexOnCell() ||
                               (other->SortIndexOnCell() == pawn->SortIndexOnCell() && i < index)));
        before += earlier ? 1 : 0;
    }
    pawn->setDrawOrder(before + 1);
}

bool LBaseGameController::variantLabelVisible() const
{
    return isOnlineGame() && m_tableInfo.gameMode != GameMode::TOURNAMENT;
}

void LBaseGameController::setTableInfo(const TableInfoModel &table)
{
    m_tableInfo = table;
    Q_EMIT tableInfoChanged();
}

void LBaseGameController::StartGame() {}

void LBaseGameController::SetYourTurnPanel(bool shown)
{
    if (m_yourTurnVisible == shown)
        return;
    m_yourTurnVisible = shown;
    Q_EMIT yourTurnVisibleChanged();
}

void LBaseGameController::setMenuButtonVisible(bool shown)
{
    if (m_menuButtonVisible == shown)
        return;
    m_menuButtonVisible = shown;
    Q_EMIT menuButtonVisibleChanged();
}

void LBaseGameController::openMenu()
{
    AudioManager::PlayIfLive(AUDIO::BUTTON_CLICK);
    // The menu is handed the game type as it is now, so setTableInfo has to come before the menu
    // is opened.
    m_gameMenu->Show(m_tableInfo.gameType);
}

// A QList<T *> does not convert to QList<QObject *>, even though each pointer does, so the
// pointers are copied into a new list. The objects themselves are shared and stay owned by the
// table.
template <class T> static QList<QObject *> objects(const QList<T *> &list)
{
    QList<QObject *> out;
    out.reserve(list.size());
    for (T *item : list)
        out.append(item);
    return out;
}

QList<QObject *> LBaseGameController::cellObjects() const { return objects(m_cells); }
QList<QObject *> LBaseGameController::homePanelObjects() const { return objects(m_homePanels); }
// Lists the four screen seats however many are in play; the tournament seat is left out, even
// while it replaces seat 0 in m_gamePlayers.
QList<QObject *> LBaseGameController::seatObjects() const { return objects(m_players.mid(0, SeatCount)); }
QList<QObject *> LBaseGameController::pawnObjects() const { return objects(m_pawns); }
QObject *LBaseGameController::gameStartObject() const { return m_gameStart; }
QObject *LBaseGameController::gameMenuObject() const { return m_gameMenu; }
QObject *LBaseGameController::exitConfirmationObject() const { return m_exitConfirmation; }
QObject *LBaseGameController::winDialogObject() const { return m_winDialog; }

} // namespace ludo
