// What players may ask of the table, and what the referee answers. A request that fails a check
// changes nothing; only the answers below go out, so a modified client learns nothing from its
// refusals while an honest one that was merely late gets back in step.
#include "referee/Referee.h"

#include "platform/Log.h"
#include "platform/json/Json.h"
#include "records/EventRequests.h"

namespace ludo::server {

namespace {

constexpr double EventRate = 10;     // table events per second and connection
constexpr double FocusInterval = 2;  // one focus request per this many seconds
constexpr double ParityInFlight = 1; // a roll of the number a parity update replaced, this soon

} // namespace

void Referee::handle(const QString &userId, LEventCode code, const QJsonValue &data)
{
    const auto drop = [&](const char *why) {
        LUDO_LOG(QStringLiteral("referee::%1::%2 from %3 dropped: %4")
                     .arg(m_handId, eventName(code), userId.left(64), QLatin1String(why)));
    };
    if (!acceptedFromClient(code))
        return drop("not a client event");
    // The payload names its sender only as a claim: it must be the proved user.
    if (!data.isObject() || data.toObject().value(QLatin1String("UserId")) != QJsonValue(userId))
        return drop("not the sender's own");
    const int pos = seatOf(userId);
    if (pos < 0 || m_state == State::Closed) {
        if (code == LEventCode::ON_APPLICATION_FOCUS) {
            m_output.send(userId, LEventCode::ON_APPLICATION_FOCUS_RESPONSE, QJsonObject{});
            m_output.send(userId, LEventCode::GAME_LEAVE_RESPONSE, QJsonObject{});
        }
        return drop("no seat");
    }
    Seat &seat = *seatAt(pos);
    const double now = m_scheduler.now();
    if (code == LEventCode::ON_APPLICATION_FOCUS ? !seat.focus.take(now, 1 / FocusInterval, 1)
                                                 : !seat.events.take(now, EventRate, EventRate))
        return drop("too many");
    switch (code) {
    case LEventCode::GAME_INIT: return gameInit(pos);
    case LEventCode::ON_DICE_ROLL: return diceRoll(pos, data);
    case LEventCode::ON_PAWN_CLICK: return pawnClick(pos, data);
    case LEventCode::GAME_LEAVE_REQUEST: return leaveRequest(pos);
    case LEventCode::ON_APPLICATION_FOCUS: return focus(pos);
    case LEventCode::PURCHASES_EVEN_ODD: return purchaseEvenOdd(pos, data);
    case LEventCode::SET_EVEN_ODD: return setEvenOdd(pos, data);
    case LEventCode::SET_PLAYER_READY_STATUS: return readyStatus(pos, data);
    case LEventCode::SET_AUTO_DICE_ROLL: return autoDiceRoll(pos, data);
    default: return drop("not a table request");
    }
}

void Referee::gameInit(int pos)
{
    Seat &seat = *seatAt(pos);
    seat.initialised = true;
    seat.autoRoll = false; // a new screen starts with its toggle off
    sendSetup(pos);
    const bool waiting = m_state == State::Waiting || m_state == State::Ready;
    if (seat.greeted || !waiting)
        return sendState(pos, false);
    seat.greeted = true;
    toRoom(LEventCode::SET_PLAYER_DATA, playerList());
    sendPrivateInfo(pos);
    flash(pos, QStringLiteral("Waiting for players…"), QStringLiteral("Wait"));
    if (m_state == State::Ready)
        toUser(pos, LEventCode::SET_READY_BUTTON_IS_ENABLE, readyList(false));
}

void Referee::diceRoll(int pos, const QJsonValue &data)
{
    const auto request = parseRequest<DiceRollRequest>(data);
    if (!request || m_state != State::Running || m_phase != Phase::Roll || pos != m_turn.owner ||
        m_config.isTurbo() || m_turn.rolled)
        return;
    if (request->DiceNumber == m_turn.number)
        return roll(m_turn.number, true);
    // The die may have shown the number a parity update replaced while the update was on its way.
    if (m_turn.parityApplied && request->DiceNumber == m_turn.replaced &&
        m_scheduler.now() - m_turn.replacedAt < ParityInFlight)
        return roll(m_turn.replaced, true);
    // Any other number is not the server's: the roll is the server's, and the owner hears it too.
    LUDO_LOG(QStringLiteral("referee::%1::roll of %2 corrected to %3").arg(m_handId).arg(request->DiceNumber).arg(m_turn.number));
    roll(m_turn.number, false);
}

void Referee::pawnClick(int pos, const QJsonValue &data)
{
    const auto request = parseRequest<PawnClickRequest>(data);
    const bool choosing = m_phase == Phase::Select || m_phase == Phase::TurboSelect;
    if (m_state != State::Running || !choosing || pos != m_turn.owner)
        return;
    if (request && request->Index >= 0 && request->Index < rules::PawnsPerSeat &&
        m_turn.candidates.contains(request->Index) && request->DiceNumber == m_turn.number)
        return move(request->Index, false);
    // The screen withdrew its offer at the tap: offer again, with the time that is left.
    if (m_phase == Phase::Select)
        sendSelection(true, pos);
    else
        sendTurboTurn(pos);
}

void Referee::leaveRequest(int pos)
{
    leave(seatAt(pos)->profile.userId);
}

void Referee::focus(int pos)
{
    sendState(pos, true);
}

void Referee::purchaseEvenOdd(int pos, const QJsonValue &data)
{
    const auto request = parseRequest<EvenOddPurchaseRequest>(data);
    Seat &seat = *seatAt(pos);
    const auto refuse = [&](const QString &why) { flash(pos, why); };
    if (!request || m_state != State::Running || !m_config.evenOddAllowed())
        return refuse(QStringLiteral("Even/odd is not available at this table"));
    if (seat.eoCount > 0 || m_board.seats[pos].state != PlayerState::ACTIVE)
        return refuse(QStringLiteral("You still have even/odd chances"));
    if (seat.eoPurchases >= m_config.evenOddPurchases)
        return refuse(QStringLiteral("No more even/odd purchases in this game"));
    const qint64 cost = m_config.evenOddCostPaise();
    // The price is the table's, whatever the screen says it agreed to.
    if (qint64(request->EOCost) * 100 != cost)
        return refuse(QStringLiteral("The price of even/odd has changed"));
    if (!m_bank || !m_bank->chargeEvenOdd(m_handId, seat.profile.userId, cost))
        return refuse(QStringLiteral("Not enough balance"));
    seat.eoCount = m_config.evenOddChances;
    ++seat.eoPurchases;
    const double coins = double(m_bank->balance(seat.profile.userId).value_or(0)) / 100.0;
    toUser(pos, LEventCode::PURCHASES_EVEN_ODD_RESPONSE, evenOddRecord(seat, coins));
}

void Referee::setEvenOdd(int pos, const QJsonValue &data)
{
    const auto request = parseRequest<EvenOddChoiceRequest>(data);
    Seat &seat = *seatAt(pos);
    if (!request || m_config.isTurbo() || m_config.isTournament() || !m_config.evenOddAllowed() || seat.eoCount <= 0)
        return;
    // The numbers were drawn at the start of the turn: trying the toggles again draws nothing new.
    const bool applies = m_state == State::Running && m_phase == Phase::Roll && pos == m_turn.owner &&
                         !m_turn.rolled && !m_turn.parityApplied && request->NumberType != NumberChoice::ALL;
    if (applies) {
        m_turn.replaced = m_turn.number;
        m_turn.replacedAt = m_scheduler.now();
        m_turn.number = request->NumberType == NumberChoice::EVEN ? m_turn.nEven : m_turn.nOdd;
        m_turn.parityApplied = true;
        --seat.eoCount;
        sendTurn(false, pos);
    }
    toUser(pos, LEventCode::UPDATE_EVEN_ODD_COUNT, evenOddRecord(seat));
}

void Referee::readyStatus(int pos, const QJsonValue &data)
{
    const auto request = parseRequest<ReadyStatusRequest>(data);
    if (!request || !m_config.isPrivate() || m_state != State::Ready)
        return;
    Seat &seat = *seatAt(pos);
    seat.ready = request->IsReady;
    toRoom(LEventCode::PLAYER_READY_STATUS_RESPONSE, json::toObject(ReadyDataModel{seat.profile.userId, seat.ready}));
    for (const auto &other : m_seats) {
        if (other && !other->ready)
            return;
    }
    startGame();
}

void Referee::autoDiceRoll(int pos, const QJsonValue &data)
{
    const auto request = parseRequest<AutoDiceRollRequest>(data);
    if (!request || !m_config.autoDiceRollEnabled || m_config.isTurbo())
        return;
    Seat &seat = *seatAt(pos);
    seat.autoRoll = request->IsDiceAuto;
    if (seat.autoRoll && m_state == State::Running && m_phase == Phase::Roll && pos == m_turn.owner && !m_turn.rolled) {
        const double delay = seat.eoCount > 0 ? m_config.autoRollDelayWithChances : m_config.autoRollDelay;
        later(delay, [this] { roll(m_turn.number, false); });
    }
}

} // namespace ludo::server
