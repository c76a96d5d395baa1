#pragma once

#include "rules/DiceRule.h"
#include "rules/FixedList.h"
#include "rules/Rng.h"
#include "rules/Rules.h"
#include "rules/Seating.h"

namespace ludo::rules {

// The referee of a game played on the device: whose turn it is, which number the die will show,
// which pawns may move, and what a move changes, including extra turns, the forfeited third six and
// the ranks. It decides instantly; the game table paces the same steps on its scheduler.
//
// One turn: getPlayerTurn() -> the die reveals the number -> onPlayerDiceRolled(number) -> when the
// roll offers pawns, onPawnClick(chosen pawn) -> getPlayerTurn() again, until it reports the end.
// A step out of this order, or with other data than the turn's, is refused and changes nothing, so
// a referee may hand it whatever a client sends.
class LocalGame
{
public:
    struct TurnModel
    {
        qint32 Pos = -1;
        qint32 DiceNumber = 0;
        bool IsWin = false;

        bool operator==(const TurnModel &) const = default;
    };

    struct Turn
    {
        bool gameOver = false;
        qint32 seat = -1;
        qint32 diceNumber = 0;
        bool extra = false; // the same player rolls again

        bool operator==(const Turn &) const = default;
    };

    enum class RollKind {
        Refused,      // no turn waits for its roll, or not the number drawn for it: nothing changes
        Forfeited,    // third six in a row: no move, the turn passes
        NoMove,       // nothing can move by this number: the turn passes, even after a six
        SingleChoice, // the first candidate moves without asking
        Choice,       // the player (or the computer) picks one of the candidates
    };
    struct Roll
    {
        RollKind kind = RollKind::NoMove;
        PawnSet candidates;
    };

    struct Standing
    {
        qint32 seat = -1;
        qint32 rank = 0;

        bool operator==(const Standing &) const = default;
    };

    // Seated players become active; a seat that already has a rank keeps it; a seat without a corner
    // walks the corner of its number. maxPlayer is the rank of the player left at the end. Seats that
    // checkSeating() refuses make a refused game: over before it starts, without standings, and
    // seating() says why.
    LocalGame(const BoardState &seated, int maxPlayer, Rng &rng, const RuleSet &rules = {});

    // The next turn, with the number drawn for it.
    Turn getPlayerTurn();
    // The roll of the turn just given: once, and only with the number drawn for it.
    Roll onPlayerDiceRolled(int diceNumber);
    // Moves one of the last roll's candidates; anything else is refused with an invalid result. The
    // result stays readable until the next move.
    const MoveResult &onPawnClick(int pawnId);
    // The pawn a computer seat plays for the last roll (-1 when the roll offers none): the first
    // candidate of a single choice, otherwise the computer's preferences.
    int chooseComputerPawn(const Roll &roll) const;
    // One whole turn of a computer seat, through the steps above: getPlayerTurn(), onPlayerDiceRolled()
    // with the number given, and onPawnClick() with chooseComputerPawn()'s pawn when the roll offers
    // one. Returns the turn.
    Turn playComputerTurn();
    // playComputerTurn() until the game is over or turnCap turns have been given: the turns given and
    // how many of them rolled a six.
    struct ComputerTurns
    {
        qint64 turns = 0;
        qint64 sixes = 0;
    };
    ComputerTurns playComputerTurns(int turnCap);

    const BoardState &state() const { return m_state; }
    BoardState &state() { return m_state; }
    bool isOver() const { return m_over; }
    SeatingFault seating() const { return m_seating; }
    // Every seated player with its rank (the one left gets maxPlayer), ordered by rank; none when the
    // seating was refused.
    FixedList<Standing, CornerCount> standings() const;

    int currentSeat() const { return m_current >= 0 ? m_turnList[m_current].Pos : -1; }
    const DiceInfoData &diceInfo(int seat) const { return m_diceInfo[seat]; }
    int player6Count() const { return m_player6Count; }
    bool isPlayerGet6() const { return m_isPlayerGet6; }
    bool isPlayerBite() const { return m_isPlayerBite; }
    bool isPlayerPawnInWinBox() const { return m_isPlayerPawnInWinBox; }
    int gameWinRank() const { return m_gameWinRank; }

private:
    Turn endGame();
    void resetTurnProperties();
    int manageTurnList() const;

    BoardState m_state;
    RuleSet m_rules;
    Rng &m_rng;
    int m_maxPlayer = CornerCount;
    FixedList<TurnModel, CornerCount> m_turnList;
    std::array<DiceInfoData, CornerCount> m_diceInfo{};
    int m_current = -1; // entry of m_turnList playing now
    int m_awaited = 0;  // number drawn for the current turn until it is rolled, otherwise 0
    int m_rolled = 0;   // number of the last roll that offered pawns, 0 once used
    PawnSet m_offered;
    MoveResult m_move;
    int m_player6Count = 0;
    bool m_isPlayerGet6 = false;
    bool m_isPlayerBite = false;
    bool m_isPlayerPawnInWinBox = false;
    int m_gameWinRank = 0;
    bool m_over = false;
    SeatingFault m_seating = SeatingFault::None;
};

} // namespace ludo::rules
