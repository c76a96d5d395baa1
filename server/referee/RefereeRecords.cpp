// The records the referee sends, the set-up and state bundles, points and ranks.
#include "referee/Referee.h"

#include "platform/json/Json.h"

#include <QDateTime>
#include <QJsonArray>
#include <QMetaEnum>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace ludo::server {

namespace {

// Looks the key up by value in the enum's Qt meta-object, so T must be an enum registered with Qt.
// A value without a key yields a null pointer, which becomes a null string.
template <class T> QString enumName(T value)
{
    return QString::fromLatin1(QMetaEnum::fromType<T>().valueToKey(int(value)));
}

} // namespace

// Both toRoom and the single-seat senders end here, so the filter lives in one place: an empty
// seat, a bot, or a player whose screen has not sent GAME_INIT gets nothing, silently.
// removeFromGame clears initialised, which cuts a leaver off in the same way.
void Referee::toUser(int pos, LEventCode code, const QJsonValue &payload)
{
    const Seat *seat = seatAt(pos);
    if (seat && !seat->profile.isBot && seat->initialised)
        m_output.send(seat->profile.userId, code, payload);
}

// A value of -1 for except matches no seat and so leaves nobody out. roll and clearSeat pass a
// real seat where that player must not hear the message.
void Referee::toRoom(LEventCode code, const QJsonValue &payload, int except)
{
    for (int pos = 0; pos < 4; ++pos) {
        const Seat *seat = seatAt(pos);
        if (pos != except && seat && !seat->gone)
            toUser(pos, code, payload);
    }
}

void Referee::flash(int pos, const QString &message, const QString &type)
{
    toUser(pos, LEventCode::FLASH_MESSAGE, json::toObject(MsgModel{type, message}));
}

// Until the game is starting the board is not read: the record shows an inactive player with all
// pawns at home. WinRank stays 0 until the game is over, so no provisional rank leaks out.
LPlayerData Referee::playerData(const Seat &seat) const
{
    LPlayerData data;
    data.UserId = seat.profile.userId;
    data.Pos = seat.pos;
    data.Name = seat.profile.name;
    data.MobNo.clear(); // a phone number is nobody else's business
    data.PicUrl = seat.profile.picUrl;
    data.IsBot = seat.profile.isBot;
    const bool started = m_state == State::Running || m_state == State::Over || m_state == State::Starting;
    data.state = started ? m_board.seats[seat.pos].state : PlayerState::INACTIVE;
    data.WinRank = m_state == State::Over ? seat.rank : 0;
    data.PawnData.clear();
    for (int id = 0; id < rules::PawnsPerSeat; ++id)
        data.PawnData << LPawnDataModel{id, started ? m_board.position(seat.pos, id) : rules::AtHome};
    data.EOCount = seat.eoCount;
    data.IsCanBuyEO = started && m_config.evenOddAllowed() && seat.eoPurchases < m_config.evenOddPurchases;
    // The bank counts in hundredths, the record in whole units: 12550 is sent as 125.5. A balance
    // the bank cannot give is shown as 0.
    if (m_bank && !seat.profile.isBot)
        data.Coins = double(m_bank->balance(seat.profile.userId).value_or(0)) / 100.0;
    return data;
}

// Players who are out are left off, so a returning screen learns of them only through the
// STANDUP_RESPONSE messages that sendState sends before this list.
QJsonValue Referee::playerList() const
{
    QJsonArray list;
    for (const auto &seat : m_seats) {
        if (seat && !seat->gone)
            list << json::toObject(playerData(*seat));
    }
    return list;
}

QJsonValue Referee::pointsList() const
{
    QJsonArray list;
    for (const auto &seat : m_seats) {
        if (seat && !seat->gone)
            list << json::toObject(PlayerPointsDataModel{seat->profile.userId, seat->pos, points(seat->pos)});
    }
    return list;
}

// Reads the board directly, without playerData's fallback for a game not yet started. sendState
// therefore asks for it only when the game is running or over.
QJsonValue Referee::syncList() const
{
    QJsonArray list;
    for (const auto &seat : m_seats) {
        if (!seat || seat->gone)
            continue;
        SyncGameDataModel sync{seat->profile.userId, seat->pos, {}};
        for (int id = 0; id < rules::PawnsPerSeat; ++id)
            sync.PawnData << LPawnDataModel{id, m_board.position(seat->pos, id)};
        list << json::toObject(sync);
    }
    return list;
}

QJsonValue Referee::numberList(const Seat &seat) const
{
    return json::toObject(DiceNumbersDataModel{seat.profile.userId, seat.pos, seat.numbers});
}

QJsonValue Referee::evenOddRecord(const Seat &seat, double coins) const
{
    const bool canBuy = m_config.evenOddAllowed() && seat.eoPurchases < m_config.evenOddPurchases;
    return json::toObject(EvenOddDataModel{seat.profile.userId, seat.eoCount, coins, canBuy});
}

// Gives every seated player the same flag and does not look at who is ready. sendState passes
// false to set the buttons up, then reports each ready player with a message of their own.
QJsonValue Referee::readyList(bool ready) const
{
    QJsonArray list;
    for (const auto &seat : m_seats) {
        if (seat)
            list << json::toObject(ReadyDataModel{seat->profile.userId, ready});
    }
    return list;
}

QJsonValue Referee::gameTime() const
{
    // Both ends of the span in the server's clock: a phone's wrong clock cannot change it.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // m_gameEnd is in scheduler seconds, so only the time left is carried over to the calendar
    // clock: 90.5 seconds left puts the end 90500 ms after now. Once the end has passed, both
    // stamps are equal.
    const QDateTime end = now.addMSecs(qint64(std::max(0.0, m_gameEnd - m_scheduler.now()) * 1000));
    return json::toObject(GameTimerModel{end.toString(Qt::ISODate), now.toString(Qt::ISODate)});
}

// Whole seconds left, rounded down and never negative: a deadline at 15 gives 14 when the clock
// reads 0.2. The tiny addition keeps a floating-point result just under 15 from being shown as 14.
// Turn deadlines are passed without the grace, so the screen reaches zero before the referee acts.
int Referee::remaining(double clientDeadline) const
{
    return std::max(0, int(std::floor(clientDeadline - m_scheduler.now() + 1e-9)));
}

// Sends the turn to the whole table, or to one seat when onlyTo is not negative. The time left is
// worked out from phaseStart, so a repeated send continues the countdown instead of restarting it.
void Referee::sendTurn(bool timer, int onlyTo)
{
    const Seat &owner = *seatAt(m_turn.owner);
    LTurnModel turn;
    turn.UserId = owner.profile.userId;
    turn.Pos = owner.pos;
    turn.TableActionTime = m_turn.tableActionTime;
    turn.ActionTime = remaining(m_turn.phaseStart + m_turn.tableActionTime);
    turn.SetTimer = timer;
    turn.IsExtra = m_turn.extra;
    turn.Seq = m_turn.seq;
    for (int pos = 0; pos < 4; ++pos) {
        if (onlyTo >= 0 && pos != onlyTo)
            continue;
        // Only the owner learns the coming number.
        LTurnModel copy = turn;
        // The others get 0, which no die shows, so they can tell that a number is still to come.
        copy.DiceNumber = copy.DNumber = pos == owner.pos ? m_turn.number : 0;
        const Seat *seat = seatAt(pos);
        if (seat && !seat->gone)
            toUser(pos, LEventCode::SET_PLAYER_TURN, json::toObject(copy));
    }
}

// Unlike sendTurn, this gives the number to everyone, because roll has already announced it.
// joiner is true when an offer is repeated, after a refused click or for a returning screen, and
// the remaining time still counts from the first offer.
void Referee::sendSelection(bool joiner, int onlyTo)
{
    const Seat &owner = *seatAt(m_turn.owner);
    const PawnSelectenTimeDataModel offer{owner.profile.userId, owner.pos, m_turn.tableActionTime,
                                          remaining(m_turn.phaseStart + m_turn.tableActionTime),
                                          m_turn.number, m_turn.number, joiner};
    if (onlyTo >= 0)
        toUser(onlyTo, LEventCode::PAWN_SELECTION_TIMER, json::toObject(offer));
    else
        toRoom(LEventCode::PAWN_SELECTION_TIMER, json::toObject(offer));
}

// The number is open to the whole table here, as a turbo turn has no roll to wait for. On a bonus
// turn turboIndex is -1, since the number comes from no list entry.
void Referee::sendTurboTurn(int onlyTo)
{
    const Seat &owner = *seatAt(m_turn.owner);
    const TurboTurnDataModel turn{owner.profile.userId, owner.pos, m_turn.tableActionTime,
                                  remaining(m_turn.phaseStart + m_turn.tableActionTime), m_turn.turboIndex,
                                  m_turn.number};
    if (onlyTo >= 0)
        toUser(onlyTo, LEventCode::SET_PLAYER_TURN_TURBO, json::toObject(turn));
    else
        toRoom(LEventCode::SET_PLAYER_TURN_TURBO, json::toObject(turn));
}

void Referee::sendPrivateInfo(int pos)
{
    const PrivateGameDataModel info{m_config.isPrivate() ? m_config.roomCode : QString(), remaining(m_waitingDeadline),
                                    QString::number(m_config.maxPlayer), enumName(m_config.mode)};
    toUser(pos, LEventCode::SET_PRIVATE_GAME_INFO, json::toObject(info));
}

// Sends what a screen needs before any state makes sense, which is why gameInit calls it first.
// Only the hash of the seed goes out: the seed itself would let a player work out coming draws.
void Referee::sendSetup(int pos)
{
    const Seat &seat = *seatAt(pos);
    const bool started = m_state != State::Waiting && m_state != State::Ready;
    const TableInfoModel info =
        m_config.tableInfo(seat.profile.pinColor, started, seat.profile.searching && !m_config.isPrivate());
    toUser(pos, LEventCode::TABLE_INFO, json::toObject(info));
    toUser(pos, LEventCode::GAME_HAND_ID, json::toObject(HandIdDataModel{m_handId, QString::fromLatin1(m_fair.record().seedHash.toHex())}));
    QJsonArray positions;
    for (int p : tablePositions())
        positions << json::toObject(PlayerPositionModel{p});
    toUser(pos, LEventCode::SEAT_POSITION, positions);
}

// Rebuilds one screen from nothing: who has left, who sits where, the pawns and counters, then
// whatever the current phase is waiting for. It changes no game state, so it may be repeated at
// will.
void Referee::sendState(int pos, bool focus)
{
    // Pawns still walking on the screens are not re-placed: the state waits for the move's end.
    if (m_phase == Phase::Moving) {
        // afterMove replays these entries through flushDeferredStates. A player who asks twice
        // during one move is queued twice and gets the state twice.
        m_deferredStates.append({pos, focus});
        return;
    }
    const Seat &seat = *seatAt(pos);
    const bool started = m_state == State::Running || m_state == State::Over;
    // The seat is checked again because m_vacated holds only positions: one that is empty now, or
    // whose player is not gone, must not be reported as left.
    for (int vacated : std::as_const(m_vacated)) {
        const Seat *gone = seatAt(vacated);
        if (gone && gone->gone)
            toUser(pos, LEventCode::STANDUP_RESPONSE, json::toObject(PlayerInfoModel{gone->profile.userId, vacated}));
    }
    toUser(pos, LEventCode::SET_PLAYER_DATA, playerList());
    if (started) {
        toUser(pos, LEventCode::GAME_START_RESPONSE, QJsonObject{});
        toUser(pos, LEventCode::SYNC_GAME_DATA, syncList());
        for (const auto &other : m_seats) {
            if (other && !other->gone && other->skips > 0)
                toUser(pos, LEventCode::TURN_SKIP,
                       json::toObject(TurnSkipDataModel{other->profile.userId, other->pos, other->skips}));
        }
        if (m_config.hasClock() && m_state == State::Running)
            toUser(pos, LEventCode::SET_GAME_TIME, gameTime());
        if (m_config.isTurbo())
            toUser(pos, LEventCode::SET_NUMBER_LIST, numberList(seat));
        if (m_config.isTurbo() || m_config.isTournament())
            toUser(pos, LEventCode::SET_TOTAL_GAME_MOVE, json::toObject(MoveLeftDataModel{movesLeft(seat)}));
        if (m_config.hasPoints())
            toUser(pos, LEventCode::SET_PLAYER_POINTS, pointsList());
        if (m_config.isTournament())
            toUser(pos, LEventCode::SET_TOURNY_HIGH_SCORE_DATA, json::toObject(tournamentLeader()));
    } else {
        sendPrivateInfo(pos);
        if (m_state == State::Ready) {
            toUser(pos, LEventCode::SET_READY_BUTTON_IS_ENABLE, readyList(false));
            for (const auto &other : m_seats) {
                if (other && other->ready)
                    toUser(pos, LEventCode::PLAYER_READY_STATUS_RESPONSE,
                           json::toObject(ReadyDataModel{other->profile.userId, true}));
            }
        }
    }
    // The phase between two steps has no branch, because nothing can be chosen then. The next turn
    // or offer goes to the whole room when it begins and reaches this player too.
    if (m_state == State::Running) {
        if (m_phase == Phase::Roll) {
            sendTurn(true, pos);
            if (pos == m_turn.owner && seat.eoCount > 0 && m_config.evenOddAllowed())
                toUser(pos, LEventCode::UPDATE_EVEN_ODD_COUNT, evenOddRecord(seat));
        } else if (m_phase == Phase::Select) {
            sendSelection(true, pos);
        } else if (m_phase == Phase::TurboSelect) {
            sendTurboTurn(pos);
        }
    } else if (m_state == State::Over && m_winnersSent) {
        if (m_config.isTournament())
            toUser(pos, LEventCode::TOURNY_GAME_END, json::toObject(m_tournamentEnd));
        else
            toUser(pos, LEventCode::SET_WINNER, winners());
    }
    // Sent last, so that the answer to a focus request follows the complete state.
    if (focus)
        toUser(pos, LEventCode::ON_APPLICATION_FOCUS_RESPONSE, QJsonObject{});
}

// The list is taken out before the loop, because sendState appends to the same member when a pawn
// is walking. Players who went out while waiting are dropped.
void Referee::flushDeferredStates()
{
    const auto deferred = std::exchange(m_deferredStates, {});
    for (const auto &[pos, focus] : deferred) {
        if (seatAt(pos) && !seatAt(pos)->gone)
            sendState(pos, focus);
    }
}

TournyTopPlayerInfo Referee::tournamentLeader() const
{
    return m_tournamentBoard ? m_tournamentBoard->leader(m_config.tournamentId) : TournyTopPlayerInfo{};
}

// Adds up the pawns' positions, with negative ones counted as 0, then 20 for each capture and 50
// for each finished pawn. Pawns at 12, 30, 5 and 0 with two captures and none finished give 47 +
// 40 = 87.
int Referee::points(int pos) const
{
    const Seat *seat = seatAt(pos);
    if (!seat)
        return 0;
    // Always from the state, so that a resync gives the same figure.
    int sum = 0;
    for (int id = 0; id < rules::PawnsPerSeat; ++id)
        sum += std::max(m_board.position(pos, id), 0);
    return sum + 20 * seat->captures + 50 * m_board.finishedPawns(pos);
}

// Everyone still playing ranks above everyone who is out, whatever the progress. The two groups
// are sorted by different rules and then joined.
QList<int> Referee::rankOrder() const
{
    // Counts only as many of the furthest pawns as the mode looks at. With pawns at 40, 10, 5 and
    // 0, QUICK gives 40, TWOGOTI 50 and the other modes 55.
    const auto progress = [this](int pos) {
        std::array<int, 4> p = m_board.positions[pos];
        std::sort(p.begin(), p.end(), std::greater<>());
        switch (m_config.mode) {
        case GameMode::QUICK: return p[0];
        case GameMode::TWOGOTI: return p[0] + p[1];
        default: return p[0] + p[1] + p[2] + p[3];
        }
    };
    QList<int> playing, out;
    for (int pos = 0; pos < 4; ++pos) {
        if (const Seat *seat = seatAt(pos))
            (seat->gone ? out : playing) << pos;
    }
    // Ties go to the later mover, which offsets the first mover's advantage.
    const auto key = [&](int pos) {
        // Tuples compare from left to right, so a later field matters only when all earlier ones
        // are equal. pos comes last and differs for each seat, so no two keys are equal and the
        // order is the same on every call.
        const Seat &seat = *seatAt(pos);
        // Having enough finished pawns outranks any progress. The cap at PawnsPerSeat keeps the
        // target reachable when the rules name a larger number.
        const bool finished = !m_config.hasPoints() &&
                              m_board.finishedPawns(pos) >= std::min(m_rules.pawnsToFinish, rules::PawnsPerSeat);
        if (m_config.hasPoints())
            return std::make_tuple(0, points(pos), m_board.finishedPawns(pos), seat.captures, pos);
        return std::make_tuple(int(finished), progress(pos), 0, 0, pos);
    };
    std::sort(playing.begin(), playing.end(), [&](int a, int b) { return key(a) > key(b); });
    // outOrder grows with each departure, so the last to go ranks best among those who are out.
    std::sort(out.begin(), out.end(), [this](int a, int b) { return seatAt(a)->outOrder > seatAt(b)->outOrder; });
    return playing + out;
}

// Empty until the winner order is known. Bots are left out but still take up their rank: behind a
// winning bot, the first human is listed with rank 2 and no prize.
QList<Referee::Standing> Referee::standings() const
{
    QList<Standing> out;
    if (m_winnerOrder.isEmpty())
        return out;
    const Seat &first = *seatAt(m_winnerOrder.first());
    // The same rule as the settlement: a prize only for a paid table's winner still at it.
    const bool paid = m_config.betPaise > 0 && !first.profile.isBot && !first.gone;
    for (int i = 0; i < m_winnerOrder.size(); ++i) {
        const Seat &seat = *seatAt(m_winnerOrder[i]);
        if (!seat.profile.isBot)
            out << Standing{seat.profile.userId, i + 1, i == 0 && paid ? prizeToPay() : 0};
    }
    return out;
}

QJsonValue Referee::winners() const
{
    QJsonArray list;
    const bool showPoints = m_config.isTurbo() || m_config.hasClock();
    for (int i = 0; i < m_winnerOrder.size(); ++i) {
        const Seat &seat = *seatAt(m_winnerOrder[i]);
        LWinningDataModel row;
        row.UserId = seat.profile.userId;
        row.Name = seat.profile.name;
        row.Rank = i + 1;
        row.Pos = seat.pos;
        row.Points = showPoints ? points(seat.pos) : 0;
        // Each row below the first shows the stake as a loss: a bet of 5000 appears as -50.0. At a
        // free table the field keeps its default.
        if (m_config.betPaise > 0)
            row.WinAmt = i == 0 ? double(prizeToPay()) / 100.0 : -double(m_config.betPaise) / 100.0;
        row.PicUrl = seat.profile.picUrl;
        list << json::toObject(row);
    }
    return list;
}

} // namespace ludo::server
