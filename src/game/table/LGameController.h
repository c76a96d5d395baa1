#pragma once

#include "game/table/LBaseGameController.h"
#include "platform/Tween.h"
#include "records/EventRecords.h"
#include "records/LGameRecords.h"
#include "rules/Rules.h"

#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace ludo {

namespace rules {
class LocalGame;
class Rng;
} // namespace rules

class Cell;
class LPlayerController;
class Pawn;

// The game table. On a local table it is the referee: the pure rules (LocalGame) decide every
// number, move and rank at once, and this object paces the same steps on the scheduler with the
// board's timing (0.2 s set-up, 3.5 s to the first turn, 0.5 s before a computer's roll, 0.35 s per
// cell, 0.3 s walk back). Online tables use the same display operations driven by table events.
// Its source is split by concern: LGameControllerSetup.cpp (opening, seats, the start),
// LGameControllerTurns.cpp (turns, dice, the turn order, the end) and LGameControllerWalks.cpp
// (pawn walks, captures walking back, arrival).
class LGameController : public LBaseGameController
{
    Q_OBJECT
    Q_PROPERTY(int currentTurnPos READ currentTurnPos NOTIFY turnChanged)          // seat number of the turn being played, -1 none
    Q_PROPERTY(QString currentTurnUserId READ currentTurnUserId NOTIFY turnChanged) // its player's user identifier
    Q_PROPERTY(int currentDiceNumber READ currentDiceNumber NOTIFY turnChanged)    // number the current roll will show
    Q_PROPERTY(bool awaitingRoll READ awaitingRoll NOTIFY phaseChanged)            // the current seat's die waits for a tap
    Q_PROPERTY(bool awaitingPawn READ awaitingPawn NOTIFY phaseChanged)            // pawns are offered, waiting for a tap
    Q_PROPERTY(bool started READ isStarted NOTIFY startedChanged)                 // the game has been started
    Q_PROPERTY(bool gameOver READ isGameOver NOTIFY gameOverChanged)              // the standings are out
    Q_PROPERTY(int gameWinRank READ gameWinRank NOTIFY ranksChanged)              // highest rank given so far
    Q_PROPERTY(QString handId READ handId NOTIFY handIdChanged)                   // the game's hand identifier
    Q_PROPERTY(bool autoDiceRoll READ autoDiceRoll WRITE SetAutoDiceRoll NOTIFY autoDiceRollChanged) // the server rolls for the local user
    Q_PROPERTY(bool syncLoaderVisible READ syncLoaderVisible NOTIFY syncLoaderChanged) // the board is being redrawn from the server

public:
    static constexpr double SetupDelay = 0.2;
    static constexpr double FirstTurnDelay = 3.5;
    static constexpr double PassDelay = 0.5;
    static constexpr double NextTurnDelay = 0.1;
    static constexpr double HomeDelay = 0.1;

    explicit LGameController(QObject *parent = nullptr);
    LGameController(const Options &options, QObject *parent = nullptr);
    ~LGameController() override;

    // Opens the stored table: PK_GAME_DATA and, for local tables, PK_PLAYERS_GAME_DATA, with the
    // signed-in profile as the local user. False (and nothing started) when no table is stored.
    bool OpenFromPreferences();
    // Opens a local table from its records (the simulator and tests use this directly).
    // Opens a local table; false (nothing opened) for seat records the rules refuse.
    bool OpenLocal(const TableInfoModel &table, const QList<LPlayerData> &players, const QString &myUserId);

    // Set-up.
    void StartGame() override;
    void SetBoardUI(PinColor defaultColor, GameType gameType, GameMode gameMode);
    void InitGameJoin();
    void SetTableStructure(const TableInfoModel &data);
    void InitLocalGame();
    void GameStartAnimation();
    void SetDefaultPlayer();
    void SetPlayerPosition(const QList<PlayerPositionModel> &positions);
    void SetPlayersTransformPosition(int defaultPosition);
    void ResetAllPlayer();
    void SetPlayersData(const QList<LPlayerData> &players);
    void SetPlayerData(const LPlayerData &data);
    void SetPawnDefaultPosition();
    void SetPawnPosition(LPlayerController *player, const QList<LPawnDataModel> &dataList);
    void ManageActivePawns(Pawn *pawn, bool isRemove);
    void ClearActivePawns();
    const QList<Pawn *> &GameActivePawns() const { return m_activePawns; }
    // Stops every pending step of this table (the screen closes).
    void Stop();

    // Turns.
    void GetPlayerTurn();
    void SetPlayerTurn(const LTurnModel &data);
    void ResetActiveTurn();
    void ResetEnabledPawn(LPlayerController *player);
    void OnPlayerDiceRolled(const DiceRollData &data);
    void FindMoveablePawn(LPlayerController *player, int diceNumber);
    void PlayAIMove(LPlayerController *player, int diceNumber);
    void OnPawnClick(Pawn *pawn, int diceNumber);
    void SetWinRank(const PlayerRankModel &data);
    void SetWinner(const QList<LWinningDataModel> &list);
    // Leaves the table (menu exit on local tables, the win dialog).
    void LeavePlayerResponse();

    // Walks.
    void SetMovePawnData(const PawnClickData &data);

    // Online tables (LGameControllerOnline.cpp): the server referees, the table shows what it
    // announces with the same seats, pawns and walks as a local table, and reports the local
    // user's taps (diceRollReported, pawnClickReported) for the table session to send. The ready
    // button and the other side panels are the online panels' (game/online), not the table's.
    // Opens an ONLINE or PRIVATE table; false for any other kind. Joining is the session's
    // (joinWanted once the table has started).
    bool OpenOnline(const TableInfoModel &table, const QString &myUserId);
    // TABLE_INFO: the table's settings, keeping the kind and variant the table was joined with.
    void OnTableInfo(const TableInfoModel &data);
    // SEAT_POSITION, in any order.
    void OnSeatPositions(QList<PlayerPositionModel> positions);
    // GAME_START_RESPONSE.
    void OnGameStart();
    void OnDiceRollResponse(const DiceRollData &data);
    void SetPlayerDiceTimer(const PawnSelectenTimeDataModel &data);
    void SetPlayerTurboTurn(const TurboTurnDataModel &data);
    // TURN_SKIP: the seat's markers 0 to TurnSkiped - 1 set and the ones above cleared, so the seat
    // shows the server's whole-game count (a resync may bring a lower one after a new seating).
    void SetTurnSkip(const TurnSkipDataModel &data);
    void StandUpPlayerResponse(const PlayerInfoModel &data);
    void SyncGameData(const QList<SyncGameDataModel> &list);
    // PLAYER_READY_STATUS_RESPONSE: the seat's ready marker.
    void SetReadyStatus(const ReadyDataModel &data);
    void SetGameHandId(const HandIdDataModel &data);
    void SetAutoDiceRoll(bool on);
    // The leave the server confirmed (or the win dialog's): the table stops and the screen goes.
    void FinishLeave();

    QString handId() const { return m_handId; }
    bool autoDiceRoll() const { return m_autoDiceRoll; }
    bool syncLoaderVisible() const { return m_syncLoader; }
    int sixesInARow() const { return m_player6Count; }

    int currentTurnPos() const { return m_currentTurn ? m_currentTurn->Pos : -1; }
    QString currentTurnUserId() const { return m_currentTurn ? m_currentTurn->UserId : QString(); }
    int currentDiceNumber() const { return m_currentTurn ? m_currentTurn->DiceNumber : 0; }
    bool awaitingRoll() const { return m_awaitingRoll; }
    bool awaitingPawn() const { return m_awaitingPawn; }
    bool isStarted() const { return m_started; }
    bool isGameOver() const { return m_gameOver; }
    int gameWinRank() const;
    const QList<LTurnModel> &turnPlayerList() const { return m_turnPlayerList; }
    const QList<LWinningDataModel> &standings() const { return m_standings; }
    const rules::LocalGame *localGame() const { return m_local.get(); }

    // Taps from the view: the die of the seat whose turn it is, and a pawn of a seat.
    Q_INVOKABLE bool tapDice();
    Q_INVOKABLE bool tapPawn(int seat, int pawnId);

Q_SIGNALS:
    void turnChanged();
    void phaseChanged();
    void startedChanged();
    void gameOverChanged();
    void ranksChanged();
    // Steps of the game, for whoever follows it (tests, the simulator, sound-free logs).
    void turnGiven(int pos, int diceNumber, bool extra);
    void diceRolled(int pos, int diceNumber);
    void pawnsOffered(int pos, const QList<int> &pawnIds);
    void moveStarted(int pos, int pawnId, int from, int to);
    void moveDone(int pos, int pawnId, int position);
    void pawnCaptured(int pos, int pawnId);
    void handIdChanged();
    void autoDiceRollChanged();
    void syncLoaderChanged();
    // Online: the started table wants its room; the local user's die showed a number; the local
    // user chose a pawn; the automatic-roll toggle changed; the table asks to leave its room (the
    // leave answer, the win dialog).
    void joinWanted();
    void diceRollReported(int diceNumber);
    void pawnClickReported(int pawnId, int diceNumber);
    void autoDiceRollToggled(bool on);
    void roomLeaveWanted();
    // Online: a seat was vacated; the game has started (the waiting panels close).
    void playerStoodUp(const ludo::PlayerInfoModel &data);
    void onlineGameStarted();
    // Online: the local user's die result arrived or its choice began; the even/odd toggles lock.
    void evenOddChoiceLocked();

private:
    void after(double seconds, std::function<void()> fn);
    // A table opened afresh for myUserId (local tables with their seat records): the last game's
    // state goes, the board turns to the user's colour and the game starts on the first frame.
    void openTable(TableInfoModel info, const QString &myUserId, const QList<LPlayerData> &players);
    void setPhase(bool awaitingRoll, bool awaitingPawn);
    void setTurn(std::optional<LTurnModel> turn);
    QList<LTurnModel> GetDefaultTurnList();
    void MovePawn(LPlayerController *player, Pawn *pawn, int sourcePosition, int targetPosition);
    void OnMoveDone(LPlayerController *player, Pawn *pawn, Cell *cell);
    void BitePawn(LPlayerController *victimSeat, Pawn *pawn);
    // A walk of several steps is one sequence; a pawn walks one walk at a time, so a new one
    // replaces its last.
    Sequence &walkOf(Pawn *pawn);
    void startWalk(Pawn *pawn, Sequence walk);
    void stopWalk(Pawn *pawn);
    void stopWalks();
    // The board as the rules read it, from the seats and pawns as they stand.
    rules::BoardState boardFromSeats() const;
    void setOnlineTurn(LPlayerController *seat, const LTurnModel &data);
    void onlineDiceRolled(LPlayerController *seat, const DiceRollData &data);
    void ownRollResult(LPlayerController *seat, int diceNumber);
    void findOnlineMoves(LPlayerController *player, int diceNumber);
    void offerPawns(LPlayerController *player, rules::PawnSet candidates, int diceNumber);
    bool acceptOnlineTarget(Pawn *pawn, const PawnClickData &data) const;
    void startMove(LPlayerController *seat, Pawn *pawn, int target);
    // Online, a move can arrive before the walk of the one before has ended (events held up on the
    // way arrive together): that walk ends at once, captures included, and so does every captured
    // pawn's walk back, so that the moves land in the server's order on the board they were made on.
    void landWalks();
    void setSyncLoader(bool shown);
    // Takes a pawn off every cell that lists it, before it is placed anew (a record that names the
    // same pawn twice must not leave it on two cells).
    void unlistPawn(Pawn *pawn);
    // Puts a pawn at position, at once: in its home slot of panel for -1, else on cell (the cell of
    // that position on its path).
    void placePawn(Pawn *pawn, HomePanel *panel, Cell *cell, int position);

    std::unique_ptr<rules::Rng> m_ownRng;
    rules::Rng *m_rng = nullptr;
    std::unique_ptr<rules::LocalGame> m_local;
    QList<LPlayerData> m_storedPlayers;
    QList<LTurnModel> m_turnPlayerList;
    std::optional<LTurnModel> m_currentTurn;
    QList<Pawn *> m_activePawns;
    QList<LWinningDataModel> m_standings;
    bool m_isTokenSet = false;
    bool m_awaitingRoll = false;
    bool m_awaitingPawn = false;
    bool m_started = false;
    bool m_gameOver = false;
    quint8 m_rollCandidates = 0; // pawn ids the last roll offered (bits)
    bool m_rollSingle = false;   // ... and whether it needed no choice
    rules::MoveResult m_move;    // the move being walked, as the rules applied it
    struct Walking
    {
        LPlayerController *seat = nullptr;
        Pawn *pawn = nullptr;
        int target = 0;
    };
    std::optional<Walking> m_walking; // the move being walked, until its arrival
    QList<Pawn *> m_walkingBack; // captured pawns still on their way home
    std::array<Sequence, SeatCount * rules::PawnsPerSeat> m_walks; // each pawn's last walk, by seat and id
    QList<Cell *> m_trail;       // cells showing the last move's trail
    QObject *m_steps = nullptr; // context of every pending step: deleting it cancels them all
    // Online state.
    GameType m_joinedType = GameType::COMPUTER;
    GameMode m_joinedMode = GameMode::CLASSIC;
    int m_player6Count = 0;   // sixes the local user rolled in a row (variants that count them)
    int m_reportedRoll = 0;   // the number the local user's die showed this turn, 0 none
    QString m_handId;
    bool m_autoDiceRoll = false;
    bool m_syncLoader = false;
    quint64 m_syncSort = 0;
};

} // namespace ludo
