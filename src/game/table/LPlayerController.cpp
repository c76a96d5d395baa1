/*
 * Holds what one seat at the table shows and does: its occupant, panels, picture, skip marks,
 * pawns, dice and the effects of its turn. Most setters compare with the stored value first and
 * signal just a real change, so repeated updates are cheap. A turn starts in SetTurn, which lights
 * the seat and arms the dice; the roll comes back through rollReport to the caller's callback, and
 * HideTurn ends it all. The derived class adds logging, and on becoming active it also clears what
 * an earlier turn or occupant left. Filling a seat goes through SetAsActive before the data is
 * stored.
 */
#include "game/table/LPlayerController.h"

#include "game/pieces/DiceController.h"
#include "game/pieces/Motion.h"
#include "game/pieces/Pawn.h"
#include "game/table/Avatar.h"
#include "game/table/LocalTable.h"
#include "game/table/TurnTimerController.h"
#include "platform/json/Json.h"
#include "platform/Log.h"
#include "platform/Scheduler.h"
#include "platform/Tween.h"
#include "services/text/Extensions.h"

#include <utility>

namespace ludo {

// The three plain QObject children serve as keys for tweens, so the highlight, the hand and the
// rotation can each be stopped without touching the others.
LPlayerBaseController::LPlayerBaseController(QString name, DiceController *dice, QList<Pawn *> pawns, QObject *parent)
    : QObject(parent), m_seatName(std::move(name)), m_dice(dice), m_pawns(std::move(pawns)),
      m_avatar(new Avatar(this)), m_highlightKey(new QObject(this)), m_handKey(new QObject(this)),
      m_rotationKey(new QObject(this)), m_ring(new TurnTimerController(this))
{
    setObjectName(m_seatName);
    connect(m_ring, &TurnTimerController::warning, this, [this] {
        LUDO_LOG(QStringLiteral("Warning"));
        Q_EMIT timerWarning();
    });
    connect(m_ring, &TurnTimerController::runningChanged, this, &LPlayerBaseController::timerChanged);
    connect(m_ring, &TurnTimerController::timeOut, this, [this] {
        // The stored callback is taken out before it runs, so it fires at most once. If it starts
        // a new phase and stores another callback, that one survives; clearing after the call
        // would wipe it.
        if (std::function<void()> timeOut = std::exchange(m_ringTimeOut, {}))
            timeOut();
    });
    // Picture and colour go straight to the avatar here, because SetProfilePic and ResetData skip
    // a picture equal to the stored one and would not deliver this first value.
    m_profilePic = builtInPicture(QStringLiteral("user-profile"));
    m_avatar->setSource(m_profilePic);
    m_avatar->setSeatColor(m_color);
}

QObject *LPlayerBaseController::avatarObject() const { return m_avatar; }

// Dice and pawns follow the seat's flag, so one seat never mixes animated and headless pieces
// through this call. With the flag off, SetTurn starts no tweens and sets the end values directly.
void LPlayerBaseController::setAnimated(bool animated)
{
    m_animated = animated;
    m_dice->setAnimated(animated);
    for (Pawn *pawn : std::as_const(m_pawns))
        pawn->setAnimated(animated);
}

QObject *LPlayerBaseController::diceObject() const { return m_dice; }

QList<QObject *> LPlayerBaseController::pawnObjects() const
{
    QList<QObject *> list;
    for (Pawn *pawn : m_pawns)
        list.append(pawn);
    return list;
}

void LPlayerBaseController::SetState(PlayerState state)
{
    if (m_state != state) {
        m_state = state;
        Q_EMIT stateChanged();
    }
    // Runs even when the state did not change: each report of ACTIVE shows the skip panel again
    // and clears its marks.
    if (state == PlayerState::ACTIVE)
        SetActiveSkipTurnOption(true);
}

void LPlayerBaseController::SetRank(int rank)
{
    if (m_rank == rank)
        return;
    m_rank = rank;
    Q_EMIT rankChanged();
}

void LPlayerBaseController::SetHomePosition(int position)
{
    if (m_homePosition == position)
        return;
    m_homePosition = position;
    Q_EMIT homePositionChanged();
}

void LPlayerBaseController::SetActive(bool shown)
{
    if (m_shown == shown)
        return;
    m_shown = shown;
    Q_EMIT shownChanged();
}

void LPlayerBaseController::SetPosition(int position)
{
    if (m_position == position)
        return;
    m_position = position;
    Q_EMIT positionChanged();
}

QString LPlayerBaseController::seatNumberText() const
{
    // A negative position means no number and gives an empty text, while seat 0 gives "0".
    return m_position >= 0 ? QString::number(m_position) : QString();
}

void LPlayerBaseController::SetIsPlayer(bool on)
{
    if (m_isPlayer == on)
        return;
    m_isPlayer = on;
    Q_EMIT playerChanged();
}

void LPlayerBaseController::SetIsMine(bool on)
{
    if (m_isMine == on)
        return;
    m_isMine = on;
    Q_EMIT playerChanged();
}

void LPlayerBaseController::SetIsPlaying(bool on)
{
    if (m_isPlaying == on)
        return;
    m_isPlaying = on;
    Q_EMIT playerChanged();
}

void LPlayerBaseController::SetName(const QString &name)
{
    // QString treats null and empty as equal, so nullness is compared separately; going from an
    // empty name to a null one still counts as a change.
    if (m_name != name || m_name.isNull() != name.isNull()) {
        m_name = name;
        m_avatar->setName(name);
        Q_EMIT playerChanged();
    }
    // A null name clears the full name but keeps the last short text.
    if (name.isNull())
        return;
    const QString text = Extensions::ToShortner(name, 6);
    // Two names can shorten to the same text; then playerChanged is emitted without
    // nameTextChanged.
    if (m_nameText == text)
        return;
    m_nameText = text;
    Q_EMIT nameTextChanged();
}

void LPlayerBaseController::SetUserId(const QString &userId)
{
    if (m_userId == userId)
        return;
    m_userId = userId;
    // The pawns get the id before the signal, so a listener finds seat and pawns in agreement.
    for (Pawn *pawn : std::as_const(m_pawns))
        pawn->SetUserId(userId);
    Q_EMIT playerChanged();
}

void LPlayerBaseController::SetIsBot(bool on)
{
    if (m_isBot == on)
        return;
    m_isBot = on;
    Q_EMIT playerChanged();
}

void LPlayerBaseController::SetProfilePic(const QString &picUrl)
{
    if (picUrl.isNull())
        return;
    // Text of up to 6 characters is taken as the key of a built-in picture, longer text as an
    // address. So "12" is looked up, while a 7-character string is used as it stands. An empty,
    // non-null string also goes to the lookup.
    const QString address = picUrl.size() <= 6 ? builtInPicture(picUrl) : picUrl;
    if (m_profilePic == address)
        return;
    m_profilePic = address;
    m_avatar->setSource(address);
    Q_EMIT profilePicChanged();
}

void LPlayerBaseController::SetCoins(double coins)
{
    const QString text = QString::number(coins);
    // The text is compared too, because SetRebuyChipsTip replaces it alone. With 500 coins and a
    // tip showing, SetCoins(500) finds the same amount but another text, and so puts "500" back.
    if (m_coins == coins && m_coinsText == text)
        return;
    m_coins = coins;
    m_coinsText = text;
    Q_EMIT coinsChanged();
}

void LPlayerBaseController::SetRebuyChipsTip(const QString &text)
{
    if (m_coinsText == text)
        return;
    m_coinsText = text;
    Q_EMIT coinsChanged();
}

void LPlayerBaseController::SetIsReady(bool on)
{
    if (m_isReady == on)
        return;
    m_isReady = on;
    Q_EMIT readyChanged();
}

void LPlayerBaseController::SetHudData(const QString &hud)
{
    if (!hud.isNull())
        m_hudData = hud;
}

HudDataModel LPlayerBaseController::GetHudData() const
{
    // Parsed anew on each call; data that yields no model gives a default one.
    return json::read<HudDataModel>(m_hudData.toUtf8()).value_or(HudDataModel{});
}

void LPlayerBaseController::SetSittingOut(bool on)
{
    if (m_sittingOut == on)
        return;
    m_sittingOut = on;
    Q_EMIT sittingOutChanged();
}

QString LPlayerBaseController::colorHex() const { return ludo::colorHex(m_color); }

void LPlayerBaseController::SetPlayerColor(PinColor color)
{
    if (m_color != color) {
        m_color = color;
        Q_EMIT colorChanged();
    }
    // Sent on even when the colour is unchanged: the constructor colours the avatar but not the
    // pawns, so a first call with the starting colour must still reach them.
    m_avatar->setSeatColor(color);
    SetPawnColor(color);
}

void LPlayerBaseController::SetProfileRotation(double degrees)
{
    motion::value(m_rotationKey, 0.2, m_profileRotation, degrees,
                  [this](double value) {
                      if (m_profileRotation == value)
                          return;
                      m_profileRotation = value;
                      Q_EMIT profileRotationChanged();
                  },
                  m_animated);
}

// All seven flags change together under one signal, so listeners never see a half-switched layout.
// The single-panel setters pass the current value of the other six. The arguments are all bool, so
// a swapped pair compiles silently; keep the order.
void LPlayerBaseController::setPanels(bool profile, bool takeSeat, bool takeSeatButton, bool emptySeat, bool dicePanel,
                                      bool diceNumberPanel, bool skipPanel)
{
    if (m_profileVisible == profile && m_takeSeatVisible == takeSeat && m_takeSeatButton == takeSeatButton &&
        m_emptySeatVisible == emptySeat && m_dicePanelVisible == dicePanel &&
        m_diceNumberPanelVisible == diceNumberPanel && m_skipPanelVisible == skipPanel)
        return;
    m_profileVisible = profile;
    m_takeSeatVisible = takeSeat;
    m_takeSeatButton = takeSeatButton;
    m_emptySeatVisible = emptySeat;
    m_dicePanelVisible = dicePanel;
    m_diceNumberPanelVisible = diceNumberPanel;
    m_skipPanelVisible = skipPanel;
    Q_EMIT panelsChanged();
}

void LPlayerBaseController::SetActiveSkipTurnOption(bool shown)
{
    setPanels(m_profileVisible, m_takeSeatVisible, m_takeSeatButton, m_emptySeatVisible, m_dicePanelVisible,
              m_diceNumberPanelVisible, shown);
    // The marks are cleared when the panel is hidden as well as when it is shown.
    ResetSkipTurnOption();
}

void LPlayerBaseController::SetActiveDicePanel(bool shown)
{
    setPanels(m_profileVisible, m_takeSeatVisible, m_takeSeatButton, m_emptySeatVisible, shown,
              m_diceNumberPanelVisible, m_skipPanelVisible);
}

void LPlayerBaseController::SetActiveDiceNumberPanel(bool shown)
{
    setPanels(m_profileVisible, m_takeSeatVisible, m_takeSeatButton, m_emptySeatVisible, m_dicePanelVisible, shown,
              m_skipPanelVisible);
}

void LPlayerBaseController::SetActionTimeLayerIsActive(bool on)
{
    // On: the phase's ring starts with its length (startRing). Off: the phase is over.
    if (on)
        return;
    // The callback is dropped before the ring stops, so ending a phase early cannot run its
    // time-out.
    m_ringTimeOut = {};
    m_ring->stop();
}

QVariantList LPlayerBaseController::skipMarkers() const
{
    QVariantList list;
    for (int i = 0; i < m_skipMarkerCount; ++i)
        list.append(m_skipSet[i]);
    return list;
}

void LPlayerBaseController::ResetSkipTurnOption()
{
    if (!m_skipSet.contains(true))
        return;
    m_skipSet.fill(false);
    Q_EMIT skipMarkersChanged();
}

void LPlayerBaseController::SetSkipTurn(int index)
{
    // An index at or beyond the shown count but below MaxSkipMarkers is still stored, and appears
    // once SetMaxSkipTurn raises the count.
    if (index < 0 || index >= MaxSkipMarkers || m_skipSet[index])
        return;
    m_skipSet[index] = true;
    Q_EMIT skipMarkersChanged();
}

void LPlayerBaseController::SetMaxSkipTurn(int count)
{
    // Clamped so that skipMarkers stays inside the fixed set: a count of -1 shows none, and one
    // above MaxSkipMarkers shows them all. Marks already set are kept.
    const int shown = qBound(0, count, int(MaxSkipMarkers));
    if (m_skipMarkerCount == shown)
        return;
    m_skipMarkerCount = shown;
    Q_EMIT skipMarkersChanged();
}

void LPlayerBaseController::SetPawnColor(PinColor color)
{
    for (Pawn *pawn : std::as_const(m_pawns))
        pawn->SetPawnIocn(color);
    // The turn highlight is tinted with the seat colour through colorHex.
}

void LPlayerBaseController::SetIsEnablePinIndex(bool on)
{
    for (Pawn *pawn : std::as_const(m_pawns))
        pawn->SetActivePositionText(on);
}

void LPlayerBaseController::ResetPawn()
{
    for (Pawn *pawn : std::as_const(m_pawns))
        pawn->Reset();
}

void LPlayerBaseController::SetAsEmptySeat()
{
    setPanels(false, true, false, true, false, false, false);
    m_dice->Reset(true);
    ResetData();
}

void LPlayerBaseController::SetAsTakeSeat(bool isDefault)
{
    // The derived class uses this flag to decide whether to log; the layout is the same either
    // way.
    Q_UNUSED(isDefault)
    setPanels(false, true, true, false, false, false, false);
    m_dice->Reset(true);
    ResetData();
}

void LPlayerBaseController::SetAsDefault()
{
    setPanels(false, false, false, false, false, false, false);
    m_dice->Reset(true);
    ResetData();
}

void LPlayerBaseController::SetAsActive() { setPanels(true, false, false, false, true, true, true); }

void LPlayerBaseController::SetAsSittingOut(bool value) { SetSittingOut(value); }

// Clears the occupant, not the seat: position, colour, bot flag and state stay as they were.
void LPlayerBaseController::ResetData()
{
    SetUserId(QString());
    SetName(QString());
    SetCoins(0);
    // Set here and not through SetProfilePic, which would take this name, longer than 6
    // characters, for an address.
    const QString picture = builtInPicture(QStringLiteral("user-profile"));
    if (m_profilePic != picture) {
        m_profilePic = picture;
        m_avatar->setSource(picture);
        Q_EMIT profilePicChanged();
    }
    SetIsPlayer(false);
    SetIsReady(false);
    SetIsMine(false);
    SetIsPlaying(false);
    ResetSkipTurnOption();
    SetActionTimeLayerIsActive(false);
}

void LPlayerBaseController::SetData(const LPlayerData &data)
{
    SetIsPlayer(true);
    SetIsBot(data.IsBot);
    SetPosition(data.Pos);
    SetUserId(data.UserId);
    SetName(data.Name);
    SetCoins(data.Coins);
    SetProfilePic(data.PicUrl);
    // An ACTIVE state also shows the skip panel and clears its marks.
    SetState(data.state);
    SetHudData(data.HudData);
}

void LPlayerBaseController::setHighlight(bool visible, double scale)
{
    if (m_highlightVisible == visible && m_highlightScale == scale)
        return;
    m_highlightVisible = visible;
    m_highlightScale = scale;
    Q_EMIT turnHighlightChanged();
}

void LPlayerBaseController::setHand(bool visible, double progress)
{
    if (m_handVisible == visible && m_handProgress == progress)
        return;
    m_handVisible = visible;
    m_handProgress = progress;
    Q_EMIT handChanged();
}

void LPlayerBaseController::SetTurn(int diceNumber, std::function<void(const DiceRollData &)> onRollDice)
{
    setHighlight(true, 1);
    if (m_animated) {
        // t runs from 0 to 1, so the scale grows from 1 to HighlightScale; with a HighlightScale
        // of 1.2, t = 0.5 would give 1.1. The loop is endless and runs until stopTurnEffects kills
        // it by its key.
        Tween::custom(m_highlightKey, HighlightPeriod, [this](double t) { setHighlight(true, 1 + (HighlightScale - 1) * t); })
            .loops(-1)
            .decorative()
            .start();
    }
    LUDO_LOG(QStringLiteral("SetTurn"));
    if (!m_isBot) {
        setHand(true, 0);
        if (m_animated) {
            Tween::custom(m_handKey, HandPeriod, [this](double t) { setHand(true, t); })
                .loops(-1, Tween::LoopType::Yoyo)
                .decorative()
                .start();
        }
    }
    m_dice->Init(diceNumber, rollReport(std::move(onRollDice)), m_isBot, true);
    if (m_isBot) {
        // A roll still pending from an earlier call is cancelled, so a bot seat has one automatic
        // roll waiting at most.
        if (m_autoRoll)
            Scheduler::Instance()->cancel(m_autoRoll);
        m_autoRoll = Scheduler::Instance()->after(AutoRollDelay, [this] {
            // Zeroed before rolling, so a HideTurn reached from the roll does not cancel a timer
            // that has already fired.
            m_autoRoll = 0;
            AutoDiceRoll();
        }, this);
    }
}

std::function<void(int)> LPlayerBaseController::rollReport(std::function<void(const DiceRollData &)> onRollDice)
{
    // User id and position are read when the dice reports, not when the turn is set up, so the
    // data names whoever holds the seat at that moment.
    return [this, onRollDice = std::move(onRollDice)](int number) {
        DiceRollData data;
        data.UserId = m_userId;
        data.Pos = m_position;
        data.DiceNumber = number;
        // The tween must go before the hand is hidden, or its next tick would show the hand again.
        // The highlight stays until HideTurn.
        if (m_animated)
            Tween::killTweensOf(m_handKey);
        setHand(false, 0);
        if (onRollDice)
            onRollDice(data);
    };
}

// An automatic roll uses the same click as a person's, so it takes the same route through the dice
// to rollReport.
void LPlayerBaseController::AutoDiceRoll() { m_dice->OnClickDiceButton(); }

void LPlayerBaseController::stopTurnEffects()
{
    if (!m_animated)
        return; // a headless seat starts no effects
    Tween::killTweensOf(m_highlightKey);
    Tween::killTweensOf(m_handKey);
}

// Can be called at any time, also with no turn running. The pending roll and the tweens stop
// first, then the flags are cleared, since a live tween would switch them back on. The phase's
// ring ends without its time-out callback.
void LPlayerBaseController::HideTurn()
{
    if (m_autoRoll) {
        Scheduler::Instance()->cancel(m_autoRoll);
        m_autoRoll = 0;
    }
    stopTurnEffects();
    setHand(false, 0);
    // This flag needs its own signal, as setHand stays silent when the ordinary hand is already
    // hidden.
    if (m_turboHandVisible) {
        m_turboHandVisible = false;
        Q_EMIT handChanged();
    }
    setHighlight(false, 1);
    SetActionTimeLayerIsActive(false);
}

// ---------------------------------------------------------------------------------------------

void LPlayerController::SetAsEmptySeat()
{
    LUDO_LOG(m_seatName + QStringLiteral(":::SetAsEmptySeat:::"));
    LPlayerBaseController::SetAsEmptySeat();
}

void LPlayerController::SetAsTakeSeat(bool isDefault)
{
    if (!isDefault)
        LUDO_LOG(m_seatName + QStringLiteral(":::SetAsTakeSeat:::"));
    LPlayerBaseController::SetAsTakeSeat(isDefault);
}

void LPlayerController::SetAsDefault()
{
    LUDO_LOG(m_seatName + QStringLiteral(":::SetAsDefault:::"));
    LPlayerBaseController::SetAsDefault();
}

void LPlayerController::SetAsActive()
{
    LUDO_LOG(m_seatName + QStringLiteral(":::SetAsActive:::"));
    LPlayerBaseController::SetAsActive();
    ResetComponent();
}

void LPlayerController::SetAsSittingOut(bool value)
{
    LUDO_LOG(m_seatName + QStringLiteral(":::SetAsSittingOut:::"));
    LPlayerBaseController::SetAsSittingOut(value);
}

void LPlayerController::SetData(const LPlayerData &data)
{
    // Comes first, because it resets pawns, dice and skip marks and ends a running turn; the new
    // occupant's data then goes onto a cleared seat.
    SetAsActive();
    LPlayerBaseController::SetData(data);
}

void LPlayerController::ResetComponent()
{
    LUDO_LOG(m_seatName + QStringLiteral(":::ResetComponent:::"));
    // Before the dice reset, so that no automatic roll is left waiting to click a dice that has
    // just been cleared.
    HideTurn();
    ResetSkipTurnOption();
    ResetPawn();
    m_dice->Reset(true);
}

} // namespace ludo
