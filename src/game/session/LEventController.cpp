/*
 * Carries events between the server connection and the table. Going out, table signals and direct
 * calls build a request that raise logs, announces and sends. Coming in, EventResponse filters by
 * room and code, then dispatch decodes the payload and hands it to the table, the dice check or a
 * signal; chat and emoji travel as broadcasts on a path of their own. activate attaches the
 * listeners and SetActiveRoom decides whose events pass, so both come before play. Server and
 * table may each be null and are tested before use.
 */
#include "game/session/LEventController.h"

#include "game/session/EventPayload.h"
#include "game/table/GameMenuController.h"
#include "game/table/GameWinDialogController.h"
#include "game/table/LGameController.h"
#include "game/table/LPlayerController.h"
#include "net/session/ServerManager.h"
#include "platform/json/Json.h"
#include "platform/Log.h"
#include "records/EventRequests.h"
#include "services/feedback/ApplicationDialogManager.h"

#include <QDateTime>

#include <optional>
#include <utility>

namespace ludo {

using session::numbers;
using session::record;
using session::records;

namespace {

// Set by activate, not by the constructor, and cleared when the live controller is deactivated.
LEventController *g_instance = nullptr;

const QString ChatMethod = QStringLiteral("ChatMessage");
const QString EmojiMethod = QStringLiteral("SendEmoji");

void logDropped(LEventCode code, const QString &why)
{
    LUDO_LOG(QStringLiteral("EventResponse::[%1]:%2::dropped::%3").arg(eventName(code)).arg(int(code)).arg(why));
}

} // namespace

LEventController::LEventController(net::ServerManager *server, LGameController *table, const QString &userId,
                                   QObject *parent)
    : QObject(parent), m_server(server), m_table(table), m_userId(userId)
{
    if (!m_table)
        return;
    // The table reports what the player did and these slots send it on; with this as context the
    // connections end with the controller.
    connect(m_table, &LGameController::diceRollReported, this, &LEventController::OnDiceRoll);
    connect(m_table, &LGameController::pawnClickReported, this, &LEventController::OnPawnClick);
    connect(m_table, &LGameController::autoDiceRollToggled, this, &LEventController::SetAutoDiceRoll);
    // The game menu's exit, once confirmed, asks the server; its answer leaves the table.
    connect(m_table->exitConfirmationController(), &ExitConfirmation::accepted, this,
            &LEventController::GameLeaveRequest);
}

// The server's listeners capture this, so a live controller detaches them before it goes.
LEventController::~LEventController() { deactivate(); }

LEventController *LEventController::Instance() { return g_instance; }

void LEventController::activate()
{
    if (m_active)
        return;
    m_active = true;
    // Takes over from a controller that is still active; that one's deactivate then sees another
    // instance and leaves the server alone.
    g_instance = this;
    if (!m_server)
        return;
    m_server->AttachEvent([this](const BaseDataModel &envelope) { EventResponse(envelope); });
    m_server->AttachPublicBroadcast([this](const BroadcastDataModel &broadcast) { OnBroadcastResponse(broadcast); });
}

void LEventController::deactivate()
{
    if (!m_active)
        return;
    // Cleared before the instance test, so a replaced controller ends inactive too and a second
    // call does nothing.
    m_active = false;
    // A controller that is no longer the live one leaves its successor's listeners alone.
    if (g_instance != this)
        return;
    g_instance = nullptr;
    if (m_server)
        m_server->DetachEvent();
}

// Events and broadcasts are matched against this room's id, so it has to be set before those of a
// new room arrive, or they are dropped.
void LEventController::SetActiveRoom(const RoomInfo &room) { m_activeRoom = room; }

// --- sending ---

void LEventController::raise(LEventCode code, QJsonObject data)
{
    const QString line = QStringLiteral("RaiseEvent::[%1]:%2:data::").arg(eventName(code)).arg(int(code)) +
                         QStringLiteral("\n") + json::textOf(data);
    if (code == LEventCode::ON_APPLICATION_FOCUS)
        LUDO_LOG(QDateTime::currentDateTime().toString(Qt::ISODate) + QStringLiteral("::") + line);
    else
        LUDO_LOG(line);
    // Emitted with or without a server, and before the send, so a listener sees the request ahead
    // of the connection.
    Q_EMIT eventRaised(code, data);
    if (m_server)
        m_server->RaiseEvent(eventMethod(code), data, 0, RequestType::EVENT);
}

void LEventController::InitGame() { raise(LEventCode::GAME_INIT, requestData(UserRequest{m_userId})); }

void LEventController::OnDiceRoll(int diceNumber)
{
    // The tap enters the dice log before the request leaves, so a correcting response finds the
    // entry it has to replace.
    m_fair.rolledHere(m_userId, diceNumber);
    raise(LEventCode::ON_DICE_ROLL, requestData(DiceRollRequest{m_userId, diceNumber}));
}

void LEventController::OnPawnClick(int pawnId, int diceNumber)
{
    raise(LEventCode::ON_PAWN_CLICK, requestData(PawnClickRequest{m_userId, pawnId, diceNumber}));
}

void LEventController::PurchasesEvenOdd(int eoCost)
{
    raise(LEventCode::PURCHASES_EVEN_ODD, requestData(EvenOddPurchaseRequest{m_userId, eoCost}));
}

void LEventController::SetEvenOdd(NumberChoice choice)
{
    raise(LEventCode::SET_EVEN_ODD, requestData(EvenOddChoiceRequest{m_userId, choice}));
}

void LEventController::SetAutoDiceRoll(bool on)
{
    raise(LEventCode::SET_AUTO_DICE_ROLL, requestData(AutoDiceRollRequest{m_userId, on}));
}

void LEventController::GameLeaveRequest()
{
    raise(LEventCode::GAME_LEAVE_REQUEST, requestData(UserRequest{m_userId}));
}

void LEventController::OnClickReadyButton(bool isReady)
{
    raise(LEventCode::SET_PLAYER_READY_STATUS, requestData(ReadyStatusRequest{m_userId, isReady}));
}

void LEventController::OnApplicationForground()
{
    // The matching HideLoader is in dispatch, run when ON_APPLICATION_FOCUS_RESPONSE arrives.
    if (ApplicationDialogManager *dialogs = ApplicationDialogManager::Instance())
        dialogs->ShowLoader(QString());
    raise(LEventCode::ON_APPLICATION_FOCUS, requestData(UserRequest{m_userId}));
}

void LEventController::SendMessage(const ChatModel &chat)
{
    // Chat goes out as a public broadcast, not through raise, so eventRaised does not fire for it.
    if (m_server)
        m_server->PublicBroadcast(ChatMethod, json::toObject(chat));
}

void LEventController::SendEmoji(const EmojiDataModel &emoji)
{
    LUDO_LOG(QStringLiteral("Send Emoji From:::%1::To:::%2:::EmojiType:::%3:::EmojiCost:::0")
                 .arg(emoji.FromUserId, emoji.ToUserId)
                 .arg(int(emoji.emojiType)));
    if (m_server)
        m_server->PublicBroadcast(EmojiMethod, json::toObject(emoji));
}

void LEventController::sendChat(const QString &text)
{
    // Trimming is for the test alone: a text of blanks is dropped, while " hi " is sent with its
    // spaces.
    if (text.trimmed().isEmpty())
        return;
    SendMessage(ChatModel{m_userId, text});
}

void LEventController::sendEmoji(const QString &toUserId, int toPosition, int emojiType)
{
    // Checked before the cast, so a number outside Like to Tea, both included, never becomes an
    // Emoji here.
    if (emojiType < int(Emoji::Like) || emojiType > int(Emoji::Tea))
        return;
    SendEmoji(EmojiDataModel{m_userId, toUserId, toPosition, Emoji(emojiType)});
}

void LEventController::purchaseEvenOdd()
{
    // Without a table there is no known price and 0 is sent.
    PurchasesEvenOdd(m_table ? m_table->tableInfo().EvenOddCost : 0);
}

void LEventController::setReady(bool isReady) { OnClickReadyButton(isReady); }

// Going through the table keeps its toggle and the server in step; sending here as well would
// raise the event twice.
void LEventController::setAutoDiceRoll(bool on)
{
    // The table's toggle reports the change, which sends it.
    if (m_table)
        m_table->SetAutoDiceRoll(on);
    else
        SetAutoDiceRoll(on);
}

void LEventController::leave() { GameLeaveRequest(); }

// --- receiving ---

void LEventController::EventResponse(const BaseDataModel &envelope)
{
    // The room is tested first, before the method or the data is read. The log keeps 64 characters
    // of the foreign id, which bounds the line's length.
    if (envelope.RoomId != m_activeRoom.RoomId) {
        LUDO_LOG(QStringLiteral("EventResponse::another room dropped::") + envelope.RoomId.left(64));
        return;
    }
    const std::optional<LEventCode> code = parseEventMethod(envelope.Method);
    if (!code) {
        LUDO_LOG(QStringLiteral("EventResponse::not an event code::") + envelope.Method.left(32));
        return;
    }
    LUDO_LOG(QStringLiteral("EventResponse::[%1]:%2:Data::").arg(eventName(*code)).arg(int(*code)) +
             QStringLiteral("\n") + json::textOf(envelope.Data));
    // Codes that acceptedFromServer refuses stop here, after logging, so the log shows them too.
    if (!acceptedFromServer(*code))
        return;
    dispatch(*code, envelope.Data);
}

// Decodes the payload by code and passes it on. The record cases decode before they look at the
// table, so a bad payload is logged even when there is no table. Where both the table and a signal
// are served, the table goes first, so listeners find it up to date.
void LEventController::dispatch(LEventCode code, const QJsonValue &data)
{
    LGameController *table = m_table;
    const auto bad = [code] { logDropped(code, QStringLiteral("the payload does not decode")); };
// Declares an optional called name and returns from dispatch when the data is not an object that
// decodes, so the lines after it can dereference it. The declaration is why each case using it has
// its own braces.
#define LUDO_RECORD(Type, name)                                                                          \
    const std::optional<Type> name = record<Type>(data);                                                 \
    if (!name)                                                                                           \
        return bad();
#define LUDO_RECORDS(Type, name)                                                                         \
    const std::optional<QList<Type>> name = records<Type>(data);                                         \
    if (!name)                                                                                           \
        return bad();

    switch (code) {
    case LEventCode::TABLE_INFO: {
        LUDO_RECORD(TableInfoModel, info)
        if (table)
            table->OnTableInfo(*info);
        return;
    }
    case LEventCode::SEAT_POSITION: {
        LUDO_RECORDS(PlayerPositionModel, positions)
        if (table)
            table->OnSeatPositions(*positions);
        return;
    }
    case LEventCode::FLASH_MESSAGE: {
        LUDO_RECORD(MsgModel, message)
        Q_EMIT flashMessageReceived(*message);
        return;
    }
    // Seats go to the dice check first and need no table, since check can place a roll only when
    // its user's seat is known.
    case LEventCode::SET_PLAYER_DATA: {
        LUDO_RECORDS(LPlayerData, players)
        for (const LPlayerData &player : *players)
            m_fair.seat(player.UserId, player.Pos);
        if (table)
            table->SetPlayersData(*players);
        Q_EMIT playersDataReceived(*players);
        return;
    }
    case LEventCode::GAME_START_RESPONSE:
        if (table)
            table->OnGameStart();
        return;
    case LEventCode::SET_PLAYER_TURN: {
        LUDO_RECORD(LTurnModel, turn)
        m_fair.turnGiven(turn->UserId, turn->Pos, turn->Seq);
        // The decoded record is const, so a copy takes DiceNumber into DNumber, replacing what the
        // payload had there; the same happens for rolls and the selection timer.
        LTurnModel filled = *turn;
        filled.DNumber = filled.DiceNumber;
        if (table)
            table->SetPlayerTurn(filled);
        return;
    }
    case LEventCode::ON_DICE_ROLL_RESPONSE: {
        LUDO_RECORD(DiceRollData, roll)
        m_fair.rollShown(roll->UserId, roll->Pos, roll->DiceNumber);
        DiceRollData filled = *roll;
        filled.DNumber = filled.DiceNumber;
        if (table)
            table->OnDiceRollResponse(filled);
        return;
    }
    case LEventCode::ON_PAWN_CLICK_RESPONSE: {
        LUDO_RECORD(PawnClickData, move)
        if (table)
            table->SetMovePawnData(*move);
        return;
    }
    case LEventCode::GAME_LEAVE_RESPONSE:
        if (table)
            table->LeavePlayerResponse();
        return;
    case LEventCode::STANDUP_RESPONSE: {
        LUDO_RECORD(PlayerInfoModel, player)
        if (table)
            table->StandUpPlayerResponse(*player);
        return;
    }
    case LEventCode::TURN_SKIP: {
        LUDO_RECORD(TurnSkipDataModel, skip)
        if (table)
            table->SetTurnSkip(*skip);
        return;
    }
    case LEventCode::SET_WINNER: {
        LUDO_RECORDS(LWinningDataModel, standings)
        if (table) {
            table->SetWinner(*standings);
            // An exit question still open would send a leave request if confirmed after the game
            // is decided, so it is closed.
            table->exitConfirmationController()->Hide();
        }
        return;
    }
    case LEventCode::PAWN_SELECTION_TIMER: {
        LUDO_RECORD(PawnSelectenTimeDataModel, timer)
        PawnSelectenTimeDataModel filled = *timer;
        filled.DNumber = filled.DiceNumber;
        if (table)
            table->SetPlayerDiceTimer(filled);
        return;
    }
    case LEventCode::SET_PRIVATE_GAME_INFO: {
        LUDO_RECORD(PrivateGameDataModel, info)
        Q_EMIT privateGameInfoReceived(*info);
        return;
    }
    case LEventCode::ON_APPLICATION_FOCUS_RESPONSE:
        if (ApplicationDialogManager *dialogs = ApplicationDialogManager::Instance())
            dialogs->HideLoader();
        Q_EMIT focusAnswered();
        return;
    case LEventCode::PURCHASES_EVEN_ODD_RESPONSE: {
        LUDO_RECORD(EvenOddDataModel, bought)
        // Only the buyer's own answer counts; a copy for someone else changes nothing here.
        if (bought->UserId != m_userId)
            return logDropped(code, QStringLiteral("not the local user's purchase"));
        // The seat shows the balance; whether another purchase is possible is the even/odd panel's.
        if (LPlayerController *seat = table ? table->GetPlayer(bought->UserId, -1) : nullptr)
            seat->SetCoins(bought->Coins);
        Q_EMIT evenOddPurchased(*bought);
        return;
    }
    // Unlike a purchase answer, a count is passed on whichever user it names.
    case LEventCode::UPDATE_EVEN_ODD_COUNT: {
        LUDO_RECORD(EvenOddDataModel, count)
        Q_EMIT evenOddCountReceived(*count);
        return;
    }
    case LEventCode::SET_READY_BUTTON_IS_ENABLE: {
        LUDO_RECORDS(ReadyDataModel, ready)
        Q_EMIT readyButtonsReceived(*ready);
        return;
    }
    case LEventCode::PLAYER_READY_STATUS_RESPONSE: {
        LUDO_RECORD(ReadyDataModel, ready)
        if (table)
            table->SetReadyStatus(*ready);
        Q_EMIT readyStatusReceived(*ready);
        return;
    }
    // The hand is registered first, so the seed request leaves before the table and listeners hear
    // of it. If the same hand is announced again, committed returns the same seed and it is sent
    // once more.
    case LEventCode::GAME_HAND_ID: {
        LUDO_RECORD(HandIdDataModel, hand)
        // The server committed to its dice: this screen adds its own seed before the first number.
        if (const QString seed = m_fair.committed(hand->HandId, hand->SeedHash); !seed.isEmpty())
            raise(LEventCode::SET_PLAYER_SEED, requestData(PlayerSeedRequest{m_userId, seed}));
        if (table)
            table->SetGameHandId(*hand);
        Q_EMIT handIdReceived(*hand);
        return;
    }
    case LEventCode::SYNC_GAME_DATA: {
        LUDO_RECORDS(SyncGameDataModel, seats)
        if (table)
            table->SyncGameData(*seats);
        return;
    }
    case LEventCode::SET_GAME_TIME: {
        LUDO_RECORD(GameTimerModel, time)
        Q_EMIT gameTimeReceived(*time);
        return;
    }
    case LEventCode::SET_TOTAL_GAME_MOVE: {
        LUDO_RECORD(MoveLeftDataModel, moves)
        Q_EMIT moveLeftReceived(*moves);
        return;
    }
    case LEventCode::SET_NUMBER_LIST: {
        LUDO_RECORD(DiceNumbersDataModel, list)
        Q_EMIT numberListReceived(*list);
        return;
    }
    case LEventCode::SET_PLAYER_TURN_TURBO: {
        LUDO_RECORD(TurboTurnDataModel, turn)
        if (table)
            table->SetPlayerTurboTurn(*turn);
        Q_EMIT turboTurnReceived(*turn);
        return;
    }
    // m_fromBackground is read and cleared in one step: if it is set, this update is emitted with
    // withEffect false and the next with true, unless the flag is set again. A payload that does
    // not decode leaves the flag as it was.
    case LEventCode::SET_PLAYER_POINTS: {
        LUDO_RECORDS(PlayerPointsDataModel, points)
        const bool withEffect = !std::exchange(m_fromBackground, false);
        Q_EMIT pointsReceived(*points, withEffect);
        return;
    }
    case LEventCode::SET_TURBO_SKIPED_NUMBER: {
        // One entry that is not a number rejects the whole list: [1, "2"] gives nothing.
        const std::optional<QList<int>> indices = numbers(data);
        if (!indices)
            return bad();
        Q_EMIT turboSkippedNumbersReceived(*indices);
        return;
    }
    case LEventCode::SET_GAME_OVER: {
        // Data that is not an object gives no Fair value. That is a mismatch if the server made a
        // commitment and None otherwise, and the end of the game is still announced.
        const FairDiceCheck::Result fair = m_fair.check(data.toObject().value(QLatin1String("Fair")));
        if (fair.state == FairDiceCheck::Result::Mismatch)
            LUDO_LOG(QStringLiteral("fair dice::hand %1 does not verify: %2").arg(fair.handId, fair.problem));
        // Filled before gameOverReceived, so the win dialog has the result when listeners react.
        // With None it is not touched.
        if (table && fair.state != FairDiceCheck::Result::None)
            table->winDialogController()->setFairDice(fair.state == FairDiceCheck::Result::Verified, fair.rolls,
                                                      fair.handId, fair.seed, fair.hash);
        Q_EMIT fairDiceChecked(fair);
        Q_EMIT gameOverReceived();
        return;
    }
    case LEventCode::SET_TOURNY_HIGH_SCORE_DATA: {
        LUDO_RECORD(TournyTopPlayerInfo, info)
        Q_EMIT tournamentHighScoreReceived(*info);
        return;
    }
    case LEventCode::TOURNY_GAME_END: {
        LUDO_RECORD(TournyGameEndData, end)
        Q_EMIT tournamentGameEndReceived(*end);
        return;
    }
    default:
        return; // SET_SCORE, and the codes the client itself raises
    }
#undef LUDO_RECORD
#undef LUDO_RECORDS
}

void LEventController::OnBroadcastResponse(const BroadcastDataModel &broadcast)
{
    // Broadcasts of another room (a room left a moment ago, a server that relays too widely) are
    // none of this table's business.
    if (broadcast.RoomId != m_activeRoom.RoomId) {
        LUDO_LOG(QStringLiteral("OnBroadcastResponse::another room dropped::") + broadcast.RoomId.left(64));
        return;
    }
    if (broadcast.Data.isNull() || broadcast.Data.isUndefined() || broadcast.Method.isEmpty()) {
        LUDO_LOG(QStringLiteral("Something went wrong please check Brodcast response data"));
        return;
    }
    if (broadcast.Method == ChatMethod) {
        // Whether the sender sits at the table is the chat panel's to check, as it shows the line.
        const std::optional<ChatModel> chat = record<ChatModel>(broadcast.Data);
        // A chat line that does not decode or names no sender is dropped without a log line,
        // unlike a bad event payload.
        if (!chat || chat->UserId.isEmpty())
            return;
        Q_EMIT chatReceived(*chat);
        return;
    }
    // Methods other than the two names end here with no effect.
    if (broadcast.Method == EmojiMethod) {
        const std::optional<EmojiDataModel> emoji = record<EmojiDataModel>(broadcast.Data);
        // Same rule as for chat: the sender is required, the addressee is not.
        if (!emoji || emoji->FromUserId.isEmpty())
            return;
        LUDO_LOG(QStringLiteral("SendEmoji::From::%1::To::%2::Type::%3")
                     .arg(emoji->FromUserId, emoji->ToUserId)
                     .arg(int(emoji->emojiType)));
        Q_EMIT emojiReceived(*emoji);
    }
}

} // namespace ludo
