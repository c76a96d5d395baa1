#pragma once

#include "platform/Random.h"
#include "records/TableInfoModel.h"
#include "records/Vocabulary.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace ludo {

namespace rules {
class Rng;
} // namespace rules

class Cell;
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
    QString myUserId() const { return m_myUserId; }
    bool animated() const { return m_options.animated; }
    Random &random() { return m_random; }

    GameStartController *gameStartController() const { return m_gameStart; }
    GameMenuController *gameMenuController() const { return m_gameMenu; }
    ExitConfirmation *exitConfirmationController() const { return m_exitConfirmation; }
    GameWinDialogController *winDialogController() const { return m_winDialog; }

    virtual void StartGame();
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

} // namespace ludo
