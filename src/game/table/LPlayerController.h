#pragma once

#include "records/HudDataModel.h"
#include "records/LGameRecords.h"
#include "records/Vocabulary.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <functional>

namespace ludo {

class TurnTimerController;
class Avatar;
class DiceController;
class Pawn;

// A seat: the player slot on the screen with its die, four pawns, skip markers, hand pointer and
// turn highlight. A player occupies it when it receives a player record (SetData).
class LPlayerBaseController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int position READ Position NOTIFY positionChanged)             // seat number 0..3 (-1 unassigned)
    Q_PROPERTY(QString seatNumberText READ seatNumberText NOTIFY positionChanged) // seat number text
    Q_PROPERTY(int homePosition READ HomePosition NOTIFY homePositionChanged) // corner and screen layout entry 0..3 (-1 unset)
    Q_PROPERTY(bool active READ IsShown NOTIFY shownChanged)                  // the whole seat is shown
    Q_PROPERTY(bool profileVisible READ profileVisible NOTIFY panelsChanged)  // profile panel shown
    Q_PROPERTY(bool takeSeatVisible READ takeSeatVisible NOTIFY panelsChanged) // take-seat panel shown
    Q_PROPERTY(bool takeSeatButtonVisible READ takeSeatButtonVisible NOTIFY panelsChanged) // its button shown and enabled
    Q_PROPERTY(bool emptySeatVisible READ emptySeatVisible NOTIFY panelsChanged) // empty-seat icon shown
    Q_PROPERTY(bool dicePanelVisible READ dicePanelVisible NOTIFY panelsChanged) // dice panel shown
    Q_PROPERTY(bool diceNumberPanelVisible READ diceNumberPanelVisible NOTIFY panelsChanged) // dice-number panel shown
    Q_PROPERTY(bool skipPanelVisible READ skipPanelVisible NOTIFY panelsChanged) // skip-turn panel shown
    Q_PROPERTY(int skipMarkerCount READ skipMarkerCount NOTIFY skipMarkersChanged) // skip markers shown (0..5)
    Q_PROPERTY(QVariantList skipMarkers READ skipMarkers NOTIFY skipMarkersChanged) // per shown marker: set (bool)
    Q_PROPERTY(bool isPlayer READ IsPlayer NOTIFY playerChanged)               // a player occupies the seat
    Q_PROPERTY(bool isMine READ IsMine NOTIFY playerChanged)                   // the local user's seat
    Q_PROPERTY(bool isBot READ IsBot NOTIFY playerChanged)                     // played by the computer
    Q_PROPERTY(bool isPlaying READ IsPlaying NOTIFY playerChanged)             // remove-player list flag
    Q_PROPERTY(QString userId READ UserId NOTIFY playerChanged)                // player's user identifier
    Q_PROPERTY(QString name READ Name NOTIFY playerChanged)                    // full name
    Q_PROPERTY(QString nameText READ nameText NOTIFY nameTextChanged)          // name as shown (shortened to 6)
    Q_PROPERTY(QString profilePic READ ProfilePicUrl NOTIFY profilePicChanged) // picture address ("default/User/<name>" for built-in ones)
    Q_PROPERTY(QObject *avatar READ avatarObject CONSTANT)                     // its Avatar
    Q_PROPERTY(double coins READ Coins NOTIFY coinsChanged)                    // coins
    Q_PROPERTY(QString coinsText READ coinsText NOTIFY coinsChanged)           // coins text
    Q_PROPERTY(ludo::PlayerState state READ State NOTIFY stateChanged)         // ACTIVE, INACTIVE or WIN
    Q_PROPERTY(int rank READ Rank NOTIFY rankChanged)                          // finishing rank, 0 = none
    Q_PROPERTY(ludo::PinColor playerColor READ PlayerColor NOTIFY colorChanged) // seat colour
    Q_PROPERTY(QString colorHex READ colorHex NOTIFY colorChanged)             // seat colour "#RRGGBB" (tints the turn highlight)
    Q_PROPERTY(bool isReady READ IsReady NOTIFY readyChanged)                  // ready marker shown (private tables)
    Q_PROPERTY(bool isSittingOut READ IsSittingOut NOTIFY sittingOutChanged)   // sit-out tag shown
    Q_PROPERTY(double profileRotation READ profileRotation NOTIFY profileRotationChanged) // profile turn in degrees (180 across the device)
    Q_PROPERTY(bool turnHighlightVisible READ turnHighlightVisible NOTIFY turnHighlightChanged) // local turn highlight shown
    Q_PROPERTY(double turnHighlightScale READ turnHighlightScale NOTIFY turnHighlightChanged)   // its pulsing scale 1..1.4
    Q_PROPERTY(bool handVisible READ handVisible NOTIFY handChanged)           // hand pointer shown
    Q_PROPERTY(double handProgress READ handProgress NOTIFY handChanged)       // hand between its anchor (0) and end point (1)
    Q_PROPERTY(bool turboHandVisible READ turboHandVisible NOTIFY handChanged) // turbo hand pointer shown
    Q_PROPERTY(bool timerVisible READ timerVisible NOTIFY timerChanged)        // turn timer ring shown (online turns)
    Q_PROPERTY(QObject *ring READ ringObject CONSTANT)                         // the ring's TurnTimerController (online phases)
    Q_PROPERTY(QObject *dice READ diceObject CONSTANT)                         // the seat's DiceController
    Q_PROPERTY(QList<QObject *> pawns READ pawnObjects CONSTANT)               // the seat's four Pawns, by id

public:
    static constexpr int MaxSkipMarkers = 5;
    static constexpr double HighlightScale = 1.4;
    static constexpr double HighlightPeriod = 0.7;
    static constexpr double HandPeriod = 0.3;
    static constexpr double AutoRollDelay = 0.5;

    LPlayerBaseController(QString name, DiceController *dice, QList<Pawn *> pawns, QObject *parent = nullptr);

    // State.
    PlayerState State() const { return m_state; }
    void SetState(PlayerState state);
    int Rank() const { return m_rank; }
    void SetRank(int rank);
    int HomePosition() const { return m_homePosition; }
    void SetHomePosition(int position);
    bool IsShown() const { return m_shown; }
    void SetActive(bool shown);
    int Position() const { return m_position; }
    void SetPosition(int position);
    QString seatNumberText() const;
    bool IsPlayer() const { return m_isPlayer; }
    void SetIsPlayer(bool on);
    bool IsMine() const { return m_isMine; }
    void SetIsMine(bool on);
    bool IsPlaying() const { return m_isPlaying; }
    void SetIsPlaying(bool on);
    QString Name() const { return m_name; }
    QString nameText() const { return m_nameText; }
    // A null name leaves the shown text as it is.
    void SetName(const QString &name);
    QString UserId() const { return m_userId; }
    void SetUserId(const QString &userId);
    bool IsBot() const { return m_isBot; }
    void SetIsBot(bool on);
    QString ProfilePicUrl() const { return m_profilePic; }
    Avatar *avatar() const { return m_avatar; }
    QObject *avatarObject() const;
    // Null is ignored; a text of 6 characters or fewer names a built-in picture.
    void SetProfilePic(const QString &picUrl);
    double Coins() const { return m_coins; }
    QString coinsText() const { return m_coinsText; }
    void SetCoins(double coins);
    void SetRebuyChipsTip(const QString &text);
    bool IsReady() const { return m_isReady; }
    void SetIsReady(bool on);
    QString HudData() const { return m_hudData; }
    void SetHudData(const QString &hud);
    bool IsSittingOut() const { return m_sittingOut; }
    void SetSittingOut(bool on);
    PinColor PlayerColor() const { return m_color; }
    QString colorHex() const;
    void SetPlayerColor(PinColor color);
    double profileRotation() const { return m_profileRotation; }
    void SetProfileRotation(double degrees);

    bool profileVisible() const { return m_profileVisible; }
    bool takeSeatVisible() const { return m_takeSeatVisible; }
    bool takeSeatButtonVisible() const { return m_takeSeatButton; }
    bool emptySeatVisible() const { return m_emptySeatVisible; }
    bool dicePanelVisible() const { return m_dicePanelVisible; }
    bool diceNumberPanelVisible() const { return m_diceNumberPanelVisible; }
    bool skipPanelVisible() const { return m_skipPanelVisible; }
    int skipMarkerCount() const { return m_skipMarkerCount; }
    QVariantList skipMarkers() const;
    bool turnHighlightVisible() const { return m_highlightVisible; }
    double turnHighlightScale() const { return m_highlightScale; }
    bool handVisible() const { return m_handVisible; }
    double handProgress() const { return m_handProgress; }
    bool turboHandVisible() const { return m_turboHandVisible; }
    bool timerVisible() const;

    DiceController *diceController() const { return m_dice; }
    QObject *diceObject() const;
    const QList<Pawn *> &Pawns() const { return m_pawns; }
    QList<QObject *> pawnObjects() const;
    Pawn *pawn(int id) const { return id >= 0 && id < m_pawns.size() ? m_pawns[id] : nullptr; }

    void setAnimated(bool animated);
    bool animated() const { return m_animated; }

    // Panels.
    void SetActiveSkipTurnOption(bool shown);
    void SetActiveDicePanel(bool shown);
    void SetActiveDiceNumberPanel(bool shown);
    void SetActionTimeLayerIsActive(bool on);
    void ResetSkipTurnOption();
    void SetSkipTurn(int index);
    void SetMaxSkipTurn(int count);
    void SetPawnColor(PinColor color);
    void SetIsEnablePinIndex(bool on);
    void ResetPawn();

    virtual void SetAsEmptySeat();
    virtual void SetAsTakeSeat(bool isDefault);
    virtual void SetAsDefault();
    virtual void SetAsActive();
    virtual void SetAsSittingOut(bool value);
    void ResetData();
    HudDataModel GetHudData() const;
    virtual void SetData(const LPlayerData &data);

    // A local turn: highlight, hand pointer for people, the die armed; a computer rolls 0.5 s later.
    virtual void SetTurn(int diceNumber, std::function<void(const DiceRollData &)> onRollDice);
    void AutoDiceRoll();
    // An online roll phase: the local user's seat shows the hand and arms the die (tappable when
    // allowToRoll); every seat shows the ring of actionTime seconds with remainingTime left. At its
    // end the die is locked and onTimeOut runs; the roll itself is then the server's.
    void SetTurn(int diceNumber, int actionTime, int remainingTime, std::function<void()> onTimeOut,
                 std::function<void(const DiceRollData &)> onRollDice, bool allowToRoll);
    // The pawn choice after an online roll, timed by the ring; a returning player (isNewJoiner) sees
    // the die's face at once.
    void SetDiceTimer(int diceNumber, bool isNewJoiner, int actionTime, int remainingTime,
                      std::function<void()> onTimeOut);
    // A turbo turn's choice: as SetDiceTimer, the turn display kept and the face always shown.
    void SetTurboDiceTimer(int diceNumber, int actionTime, int remainingTime, std::function<void()> onTimeOut);
    void SetTurboHandVisible(bool shown);
    TurnTimerController *ring() const { return m_ring; }
    QObject *ringObject() const;
    virtual void HideTurn();

Q_SIGNALS:
    void positionChanged();
    void homePositionChanged();
    void shownChanged();
    void panelsChanged();
    void skipMarkersChanged();
    void playerChanged();
    void nameTextChanged();
    void profilePicChanged();
    void coinsChanged();
    void stateChanged();
    void rankChanged();
    void colorChanged();
    void readyChanged();
    void sittingOutChanged();
    void profileRotationChanged();
    void turnHighlightChanged();
    void handChanged();
    void timerChanged();
    // Three quarters of an online phase are gone.
    void timerWarning();

protected:
    void setPanels(bool profile, bool takeSeat, bool takeSeatButton, bool emptySeat, bool dicePanel,
                   bool diceNumberPanel, bool skipPanel);
    void setHighlight(bool visible, double scale);
    void setHand(bool visible, double progress);
    // What the die does when it stops on number: the hand goes and onRollDice hears the roll.
    std::function<void(int)> rollReport(std::function<void(const DiceRollData &)> onRollDice);
    void stopTurnEffects();
    void startRing(int actionTime, int remainingTime, std::function<void()> onTimeOut, const QString &timeOutLog);

    QString m_seatName;
    DiceController *m_dice;
    QList<Pawn *> m_pawns;
    PlayerState m_state = PlayerState::INACTIVE;
    int m_rank = 0;
    int m_homePosition = -1;
    int m_position = -1;
    bool m_shown = true;
    bool m_isPlayer = false;
    bool m_isMine = false;
    bool m_isPlaying = false;
    QString m_name;
    QString m_nameText;
    QString m_userId;
    QString m_profilePic;
    Avatar *m_avatar;
    bool m_isBot = false;
    double m_coins = 0;
    QString m_coinsText = QStringLiteral("0");
    bool m_isReady = false;
    QString m_hudData;
    bool m_sittingOut = false;
    PinColor m_color = PinColor::red;
    double m_profileRotation = 0;
    bool m_profileVisible = false;
    bool m_takeSeatVisible = false;
    bool m_takeSeatButton = false;
    bool m_emptySeatVisible = false;
    bool m_dicePanelVisible = false;
    bool m_diceNumberPanelVisible = false;
    bool m_skipPanelVisible = false;
    int m_skipMarkerCount = 0;
    QList<bool> m_skipSet = QList<bool>(MaxSkipMarkers, false);
    bool m_highlightVisible = false;
    double m_highlightScale = 1;
    bool m_handVisible = false;
    double m_handProgress = 0;
    bool m_turboHandVisible = false;
    bool m_animated = true;
    quint64 m_autoRoll = 0;
    QObject *m_highlightKey = nullptr;
    QObject *m_handKey = nullptr;
    QObject *m_rotationKey = nullptr;
    TurnTimerController *m_ring = nullptr;
    std::function<void()> m_ringTimeOut; // what the running phase does when its ring ends
};

// The seat as the game table uses it.
class LPlayerController : public LPlayerBaseController
{
    Q_OBJECT
public:
    using LPlayerBaseController::LPlayerBaseController;

    void SetAsEmptySeat() override;
    void SetAsTakeSeat(bool isDefault) override;
    void SetAsDefault() override;
    void SetAsActive() override;
    void SetAsSittingOut(bool value) override;
    void SetData(const LPlayerData &data) override;
    // Turn effects off, skip markers cleared, pawns withdrawn, idle die face.
    void ResetComponent();
};

} // namespace ludo
