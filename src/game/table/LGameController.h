#pragma once

#include "records/LGameRecords.h"
#include "records/TableInfoModel.h"
#include "records/Vocabulary.h"

#include "platform/Random.h"
#include "rules/Rules.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>
#include <optional>

namespace ludo {

namespace rules {
class LocalGame;
class Rng;
} // namespace rules

class Cell;
class DiceController;
class ExitConfirmation;
class GameMenuController;
class GameStartController;
class GameWinDialogController;
class HomePanel;
class LPlayerController;
class Pawn;

// The parts every table shares: the board (cells, corners, pawns), the seats, the dialogs and the
// current table settings, with the operations that need no referee.
class LBaseGameController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<QObject *> cells READ cellObjects CONSTANT)          // every Cell of the board (76), by id
    Q_PROPERTY(QList<QObject *> homePanels READ homePanelObjects CONSTANT) // the four HomePanel corners, by corner
    Q_PROPERTY(QList<QObject *> seats READ seatObjects CONSTANT)          // the four LPlayerController seats (GamePlayers), by seat number
    Q_PROPERTY(QList<QObject *> pawns READ pawnObjects CONSTANT)          // all sixteen Pawns, seat by seat, by id
    Q_PROPERTY(double boardAngle READ boardAngle NOTIFY boardAngleChanged) // turn of the board picture in degrees, counter-clockwise (QML rotation = -boardAngle); unturned the picture has blue at corner 0, red at 1, green at 2, yellow at 3
    Q_PROPERTY(double boardWorldSize READ boardWorldSize CONSTANT)        // side of the board in world units (7.5)
    Q_PROPERTY(QVariantList boardColorOrder READ boardColorOrder NOTIFY boardColorsChanged) // PinColor of corner 0..3
    Q_PROPERTY(QStringList boardColors READ boardColors NOTIFY boardColorsChanged) // "#RRGGBB" of corner 0..3
    Q_PROPERTY(ludo::GameType gameType READ gameType NOTIFY tableInfoChanged)   // table kind
    Q_PROPERTY(ludo::GameMode gameMode READ gameMode NOTIFY tableInfoChanged)   // rule variant
    Q_PROPERTY(ludo::PinColor pinColor READ pinColor NOTIFY tableInfoChanged)   // local player's colour
    Q_PROPERTY(int maxPlayer READ maxPlayer NOTIFY tableInfoChanged)            // seats in play
    Q_PROPERTY(bool isLocalGame READ isLocalGame NOTIFY tableInfoChanged)       // COMPUTER or LOCAL
    Q_PROPERTY(bool isOnlineGame READ isOnlineGame NOTIFY tableInfoChanged)     // ONLINE or PRIVATE
    Q_PROPERTY(QString variantLabel READ variantLabelText NOTIFY tableInfoChanged) // "Game Mode: ..." label text
    Q_PROPERTY(bool variantLabelVisible READ variantLabelVisible NOTIFY tableInfoChanged) // label panel shown (online, not tournament)
    Q_PROPERTY(QString prizeText READ prizeText NOTIFY tableInfoChanged)        // prize text of the table
    Q_PROPERTY(bool menuButtonVisible READ menuButtonVisible NOTIFY menuButtonVisibleChanged) // menu button shown
    Q_PROPERTY(bool yourTurnVisible READ yourTurnVisible NOTIFY yourTurnVisibleChanged)       // your-turn badge shown
    Q_PROPERTY(bool versionVisible READ versionVisible CONSTANT)                // version text shown (off on release tables)
    Q_PROPERTY(QObject *gameStart READ gameStartObject CONSTANT)                // GameStartController (the start countdown)
    Q_PROPERTY(QObject *gameMenu READ gameMenuObject CONSTANT)                  // GameMenuController
    Q_PROPERTY(QObject *exitConfirmation READ exitConfirmationObject CONSTANT)  // ExitConfirmation (online tables)
    Q_PROPERTY(QObject *winDialog READ winDialogObject CONSTANT)                // GameWinDialogController

public:
    struct Options
    {
        bool animated = true;              // false: headless, no frame observers, same timing
        std::optional<quint64> seed;       // the table's random source; unseeded draws a seed
        rules::Rng *rng = nullptr;         // the referee's dice source instead of the table's own (outlives the table)
    };

    static constexpr int SeatCount = 4;
    static constexpr double moveDelay = 0.35;
    static constexpr double biteDelay = 0.3;

    explicit LBaseGameController(QObject *parent = nullptr);
    LBaseGameController(const Options &options, QObject *parent = nullptr);
    ~LBaseGameController() override;

    // Board.
    const QList<Cell *> &cellList() const { return m_cells; }
    Cell *cell(int id) const;
    HomePanel *GetHomePanel(int position) const;
    const QList<HomePanel *> &GetAllHomePanel() const { return m_homePanels; }
    QList<Cell *> GetPath(int position) const;
    static QList<PinColor> GetBoardColorOrder(PinColor colorIndex);
    void SetBoardAngle(PinColor color);
    double boardAngle() const { return m_boardAngle; }
    double boardWorldSize() const;
    QVariantList boardColorOrder() const;
    QStringList boardColors() const;
    const QList<PinColor> &BoardColorIndexList() const { return m_boardColors; }

    // Seats and pawns.
    const QList<LPlayerController *> &Players() const { return m_players; }
    const QList<LPlayerController *> &GetAllPlayers() const { return m_gamePlayers; }
    QList<LPlayerController *> GetPlayers() const;
    QList<LPlayerController *> GetActivePlayers() const;
    LPlayerController *GetPlayer(const QString &userId, int pos = -1) const;
    LPlayerController *GetMePlayer() const;
    const QList<Pawn *> &Pawns() const { return m_pawns; }
    void SetGameMaxPlayers(int maxPlayer, GameMode gameMode);
    void SortPawnOnBoard(Pawn *pawn);
    void SortAllPawnOnBoard();

    // Table.
    const TableInfoModel &tableInfo() const { return m_tableInfo; }
    GameType gameType() const { return m_tableInfo.gameType; }
    GameMode gameMode() const { return m_tableInfo.gameMode; }
    PinColor pinColor() const { return m_tableInfo.pinColor; }
    int maxPlayer() const { return m_tableInfo.MaxPlayer; }
    bool isLocalGame() const { return ludo::isLocalGame(m_tableInfo.gameType); }
    bool isOnlineGame() const { return ludo::isOnlineGame(m_tableInfo.gameType); }
    QString variantLabelText() const { return m_variantLabel; }
    bool variantLabelVisible() const;
    QString prizeText() const { return m_prizeText; }
    bool menuButtonVisible() const { return m_menuButtonVisible; }
    bool yourTurnVisible() const { return m_yourTurnVisible; }
    bool versionVisible() const { return false; }
    QString myUserId() const { return m_myUserId; }
    bool animated() const { return m_options.animated; }
    Random &random() { return m_random; }

    GameStartController *gameStartController() const { return m_gameStart; }
    GameMenuController *gameMenuController() const { return m_gameMenu; }
    ExitConfirmation *exitConfirmationController() const { return m_exitConfirmation; }
    GameWinDialogController *winDialogController() const { return m_winDialog; }

    virtual void StartGame();
    void DisplayVersion();
    void SetYourTurnPanel(bool shown);
    void setMenuButtonVisible(bool shown);

    // The menu button of the table.
    Q_INVOKABLE void openMenu();

    QList<QObject *> cellObjects() const;
    QList<QObject *> homePanelObjects() const;
    QList<QObject *> seatObjects() const;
    QList<QObject *> pawnObjects() const;
    QObject *gameStartObject() const;
    QObject *gameMenuObject() const;
    QObject *exitConfirmationObject() const;
    QObject *winDialogObject() const;

Q_SIGNALS:
    void boardAngleChanged();
    void boardColorsChanged();
    void tableInfoChanged();
    void menuButtonVisibleChanged();
    void yourTurnVisibleChanged();
    // The player leaves the table (menu exit, win dialog): the screen returns to the lobby.
    void leaveTable();
    // Feedback the application shell shows (toast, vibration); the table itself has no screen.
    void toastRequested(const QString &message);
    void vibrateRequested();
    void settingsRequested();
    void gameRulesRequested();

protected:
    void setTableInfo(const TableInfoModel &table);
    void placePieces();
    void buildBoard();

    Options m_options;
    Random m_random;
    TableInfoModel m_tableInfo;
    QString m_myUserId;
    QList<Cell *> m_cells;
    QList<HomePanel *> m_homePanels;
    QList<LPlayerController *> m_players;     // the five seat controllers (4 screen seats + tournament seat)
    QList<LPlayerController *> m_gamePlayers; // the seats in play
    QList<Pawn *> m_pawns;
    QList<PinColor> m_boardColors;
    double m_boardAngle = 0;
    QString m_variantLabel;
    QString m_prizeText;
    bool m_menuButtonVisible = false;
    bool m_yourTurnVisible = false;
    GameStartController *m_gameStart = nullptr;
    GameMenuController *m_gameMenu = nullptr;
    ExitConfirmation *m_exitConfirmation = nullptr;
    GameWinDialogController *m_winDialog = nullptr;
};

// The game table. On a local table it is the referee: the pure rules (LocalGame) decide every
// number, move and rank at once, and this object paces the same steps on the scheduler with the
// board's timing (0.2 s set-up, 3.5 s to the first turn, 0.5 s before a computer's roll, 0.35 s per
// cell, 0.3 s walk back). Online tables use the same display operations driven by table events.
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
    void OpenLocal(const TableInfoModel &table, const QList<LPlayerData> &players, const QString &myUserId);

    void StartGame() override;
    void SetBoardUI(PinColor defaultColor, GameType gameType, GameMode gameMode);
    void UpdateBoardUI(GameMode gameMode);
    void InitGameJoin();
    void SetTableStructure(const TableInfoModel &data);
    void InitLocalGame();
    void GameStartAnimation();
    void SetDefaultPlayer();
    void SetPlayerPosition(const QList<PlayerPositionModel> &positions);
    void SetPlayersTransformPosition(int defaultPosition, bool isDefaultSetup);
    void ResetAllPlayer();
    void SetPlayersData(const QList<LPlayerData> &players);
    void SetPlayerData(const LPlayerData &data);
    void SetPawnDefaultPosition();
    void SetPawnPosition(LPlayerController *player, const QList<LPawnDataModel> &dataList);
    void ManageActivePawns(Pawn *pawn, bool isRemove);
    void ClearActivePawns();
    const QList<Pawn *> &GameActivePawns() const { return m_activePawns; }

    // Turns.
    void GetPlayerTurn();
    void SetPlayerTurn(const LTurnModel &data);
    void ResetActiveTurn();
    void ResetEnabledPawn(LPlayerController *player);
    void OnPlayerDiceRolled(const DiceRollData &data);
    void FindMoveablePawn(LPlayerController *player, int diceNumber);
    void PlayAIMove(LPlayerController *player, int diceNumber);
    void OnPawnClick(Pawn *pawn, int diceNumber);
    void SetMovePawnData(const PawnClickData &data);
    void SetWinRank(const PlayerRankModel &data);
    void SetWinner(const QList<LWinningDataModel> &list);
    // Leaves the table (menu exit on local tables, the win dialog).
    void LeavePlayerResponse();
    // Stops every pending step of this table (the screen closes).
    void Stop();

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

private:
    void MovePawn(LPlayerController *player, Pawn *pawn, int sourcePosition, int targetPosition);
    void OnMoveDone(LPlayerController *player, Pawn *pawn, Cell *cell);
    void BitePawn(LPlayerController *victimSeat, Pawn *pawn);
    void after(double seconds, std::function<void()> fn);
    void setPhase(bool awaitingRoll, bool awaitingPawn);
    void setTurn(std::optional<LTurnModel> turn);
    QList<LTurnModel> GetDefaultTurnList();
    void playSound(int audio) const;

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
    int m_rolledNumber = 0;
    quint8 m_rollCandidates = 0; // pawn ids the last roll offered (bits)
    bool m_rollSingle = false;   // ... and whether it needed no choice
    rules::MoveResult m_move;    // the move being walked, as the rules applied it
    QList<Pawn *> m_walkingBack; // captured pawns still on their way home
    QList<Cell *> m_trail;       // cells showing the last move's trail
    QObject *m_steps = nullptr; // context of every pending step: deleting it cancels them all
};

} // namespace ludo
