#pragma once

#include "referee/TableConfig.h"
#include "referee/TableOutput.h"

#include "platform/Scheduler.h"
#include "records/EventRecords.h"
#include "records/LGameRecords.h"
#include "rules/FairDice.h"
#include "rules/Rules.h"

#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>

#include <array>
#include <optional>

namespace ludo::server {

// The referee of one online table: it seats the players, decides every number, move, capture,
// skip, point and result, and tells each player what the table's screen needs, in the order the
// screen needs it. Everything it waits for is on the scheduler, so a test runs a whole game on the
// manual clock. Players act through handle(); the hub only says who joined, came back or went.
class Referee : public QObject
{
    Q_OBJECT
public:
    enum class State { Waiting, Ready, Starting, Running, Over, Closed };
    enum class Phase { None, Roll, Select, TurboSelect, Moving, Between };
    Q_ENUM(State)
    Q_ENUM(Phase)

    struct Profile
    {
        QString userId;
        QString name;
        QString picUrl;
        bool isBot = false;
        PinColor pinColor = PinColor::red; // the colour the player's own screen draws it in
        bool searching = true;             // the player came by matchmaking
    };
    enum class SeatOutcome { Seated, Returned, Full, Started, Closed, CannotPay };

    Referee(TableConfig config, Scheduler &scheduler, TableOutput &output, DiceSource &dice,
            TableBank *bank = nullptr, QObject *parent = nullptr);
    ~Referee() override;

    // A join: a free seat by join order, or the user's own seat again.
    SeatOutcome seat(const Profile &profile);
    // The user's connection changed (a new screen, a reconnect): nothing reaches it before its
    // GAME_INIT, except the state after a rejoin.
    void connectionChanged(const QString &userId);
    // A successful ReJoinRoom: the state bundle at once.
    void rejoined(const QString &userId);
    // The user wants out (LeaveRoom, a connection gone past the disconnect timeout). Before the start
    // the seat is freed; in a game it is a leave that forfeits the entry.
    void leave(const QString &userId);
    // One table event from the proved user; data is the envelope's Data.
    void handle(const QString &userId, LEventCode code, const QJsonValue &data);

    // Tournament tables: where the leader comes from and the score goes.
    void setTournamentBoard(TournamentBoard *board) { m_tournamentBoard = board; }
    // Another table of the tournament changed its leader: the player here is told while playing.
    void tournamentLeaderChanged(const TournyTopPlayerInfo &leader);

    const TableConfig &config() const { return m_config; }
    State state() const { return m_state; }
    Phase phase() const { return m_phase; }
    const rules::BoardState &board() const { return m_board; }
    QString handId() const { return m_handId; }
    bool isSeated(const QString &userId) const { return seatOf(userId) >= 0; }
    // Whether a new player may still sit down.
    bool hasFreeSeat() const;
    int seatedCount() const;
    QList<QString> players() const; // seated and not gone, by Pos
    int posOf(const QString &userId) const { return seatOf(userId); }
    QString ownerId() const;
    int currentNumber() const { return m_turn.number; }
    int skipsOf(const QString &userId) const;
    int pointsOf(const QString &userId) const;
    QString creatorId() const { return m_creator; }
    // The game's dice: the commitment, the seeds and every number drawn so far. The server seed is
    // in it once the game is over, never before.
    rules::fair::HandRecord fairRecord() const;
    // Once the game is over: each human player's rank and what the game paid them, by rank.
    struct Standing
    {
        QString userId;
        int rank = 0;
        qint64 wonPaise = 0;
    };
    QList<Standing> standings() const;

    // A broken server, for the tests of the players' checks: the next turn plays another number
    // than the one drawn, or the end reveals another seed than the one committed to.
    enum class Tamper { None, ChangeNumber, OtherSeed };
    void tamperForTest(Tamper tamper) { m_tamper = tamper; }

Q_SIGNALS:
    void started();
    void finished(); // the winners are out
    void closed();   // nothing more happens at this table; it may be deleted

private:
    struct Bucket
    {
        double tokens = -1;
        double last = 0;
        bool take(double now, double rate, double burst);
    };
    struct Seat
    {
        Profile profile;
        int pos = -1;
        bool initialised = false; // sent GAME_INIT on its current connection
        bool greeted = false;     // the set-up bundle went out once
        bool gone = false;        // left or eliminated during the game
        bool eliminated = false;
        int outOrder = 0;
        int sixes = 0;
        int skips = 0;
        bool autoRoll = false;
        bool ready = false;
        int eoCount = 0;
        int eoPurchases = 0;
        int captures = 0;
        QList<DNumbers> numbers; // turbo list
        int rank = 0;
        Bucket events;
        Bucket focus;
    };
    struct Turn
    {
        int seq = 0;
        int owner = -1;
        bool extra = false;
        int number = 0;
        int nAll = 0, nEven = 0, nOdd = 0;
        bool rolled = false;
        bool parityApplied = false;
        int replaced = 0; // the number a parity update replaced
        double replacedAt = -1;
        double phaseStart = 0;
        int tableActionTime = 0;
        bool timedOut = false;
        int turboIndex = -1;
        rules::PawnSet candidates;
        bool sixForfeit = false;
        bool bonus = false; // a capture or the win box: the owner plays again
    };

    // Seats (Referee.cpp)
    int seatOf(const QString &userId) const;
    Seat *seatAt(int pos) { return pos >= 0 && pos < 4 && m_seats[pos] ? &*m_seats[pos] : nullptr; }
    const Seat *seatAt(int pos) const { return pos >= 0 && pos < 4 && m_seats[pos] ? &*m_seats[pos] : nullptr; }
    rules::FixedList<int, 4> tablePositions() const;
    void freeSeat(int pos);
    void seatingChanged();
    void armWaitingDeadline();
    void waitingDeadline();
    void readyDeadline();
    void backToWaiting();
    void fillWithBots();
    void startGame();
    void removeFromGame(int pos, bool eliminated);
    void clearSeat(int pos, bool passIfOwner);
    void endGame();
    void announceWinners();
    // The prize of this game: the level's prize for a full table of paying players, and that share
    // of it for the seats people paid for when bots sat at a paid table (a bot pays no entry, so
    // its seat adds nothing to the pot).
    qint64 prizeToPay() const;
    void close();
    void sendOut(int pos, const QString &flash);
    void sendEveryoneOut(const QString &flash);

    // Turns (RefereeTurns.cpp)
    void beginTurn(int pos, bool extra);
    void beginRollTurn(int pos, bool extra);
    void beginTurboTurn(int pos, bool bonus);
    void roll(int number, bool tapped);
    void resolveRoll();
    void offer();
    void move(int pawnId, bool timedOutChoice);
    void afterMove(rules::MoveResult result);
    void passTurn(double delay);
    void nextTurn();
    int nextPlayer(int from) const;
    void rollTimeout();
    void selectTimeout();
    bool countSkip(); // true when the owner was eliminated by it
    int automaticChoice() const;
    void scheduleBot();
    void clockRanOut();
    int activeCount() const;
    void drawTurnNumbers();
    void dealTurboLists();
    int nextTurboIndex(const Seat &seat) const;
    int movesLeft(const Seat &seat) const;
    Scheduler::Handle later(double seconds, std::function<void()> fn);

    // Events (RefereeEvents.cpp)
    void gameInit(int pos);
    void diceRoll(int pos, const QJsonValue &data);
    void pawnClick(int pos, const QJsonValue &data);
    void leaveRequest(int pos);
    void focus(int pos);
    void purchaseEvenOdd(int pos, const QJsonValue &data);
    void setEvenOdd(int pos, const QJsonValue &data);
    void readyStatus(int pos, const QJsonValue &data);
    void autoDiceRoll(int pos, const QJsonValue &data);
    void playerSeed(int pos, const QJsonValue &data);

    // Records and bundles (RefereeRecords.cpp)
    void toUser(int pos, LEventCode code, const QJsonValue &payload);
    void toRoom(LEventCode code, const QJsonValue &payload, int except = -1);
    void flash(int pos, const QString &message, const QString &type = QStringLiteral("Flash"));
    LPlayerData playerData(const Seat &seat) const;
    QJsonValue playerList() const;
    QJsonValue pointsList() const;
    QJsonValue syncList() const;
    QJsonValue numberList(const Seat &seat) const;
    QJsonValue evenOddRecord(const Seat &seat, double coins = 0) const;
    QJsonValue readyList(bool ready) const;
    QJsonValue winners() const;
    QJsonValue gameTime() const;
    void sendTurn(bool timer, int onlyTo = -1);
    void sendSelection(bool joiner, int onlyTo = -1);
    void sendTurboTurn(int onlyTo = -1);
    void sendPrivateInfo(int pos);
    void sendSetup(int pos);
    void sendState(int pos, bool focus);
    void flushDeferredStates();
    int remaining(double clientDeadline) const;
    int points(int pos) const;
    QList<int> rankOrder() const;
    TournyTopPlayerInfo tournamentLeader() const;

    TableConfig m_config;
    Scheduler &m_scheduler;
    TableOutput &m_output;
    DiceSource &m_dice;
    TableBank *m_bank = nullptr;
    QString m_handId;
    rules::fair::FairDice m_fair;
    Tamper m_tamper = Tamper::None;
    QString m_creator;
    State m_state = State::Waiting;
    Phase m_phase = Phase::None;
    rules::BoardState m_board;
    rules::RuleSet m_rules;
    std::array<std::optional<Seat>, 4> m_seats;
    QList<int> m_vacated;      // seats emptied during the game
    QList<int> m_outAfterMove; // seats left while a pawn walked, cleared when it is done
    Turn m_turn;
    int m_outCount = 0;
    int m_rollsUsed = 0;
    bool m_clockOver = false;
    bool m_winnersSent = false;
    double m_waitingDeadline = 0;
    double m_gameEnd = 0; // scheduler time the clock runs out
    Scheduler::Handle m_waitingTimer = 0;
    Scheduler::Handle m_clockTimer = 0;
    QList<Scheduler::Handle> m_turnTimers;
    QList<std::pair<int, bool>> m_deferredStates;
    QList<int> m_winnerOrder;
    TournamentBoard *m_tournamentBoard = nullptr;
    std::optional<int> m_tournamentLeftScore; // the entrant's score when it left the game
    TournyGameEndData m_tournamentEnd;
};

} // namespace ludo::server
