/*
 * Carries one table from the first join to its closing, mostly through timers that call back into
 * the object. Joins fill the seats; a full table starts at once, or, if private, first passes
 * through Ready with a deadline of its own. startGame() charges the entries, sets up the board and
 * hands over to the turns; endGame() ranks the seats and reveals the dice seed, announceWinners()
 * settles the money, and close() ends it. m_state decides what each step may do, so it changes
 * before the messages and calls that depend on it.
 */
#include "referee/Referee.h"

#include "platform/Log.h"
#include "platform/json/Json.h"

#include <QJsonArray>
#include <QUuid>

#include <algorithm>

namespace ludo::server {

namespace {

// Sixteen random bytes as a version 4 UUID.
QByteArray versioned(QByteArray bytes)
{
    // The high half of byte 6 becomes 4 and the top two bits of byte 8 become binary 10, as RFC
    // 4122 asks: 0xff turns into 0x4f and 0xbf. The other bits stay random.
    bytes[6] = char((bytes[6] & 0x0f) | 0x40);
    bytes[8] = char((bytes[8] & 0x3f) | 0x80);
    return bytes;
}

} // namespace

// Token bucket: one token per event, refilled by elapsed time up to burst. With rate 2, an emptied
// bucket holds one token again half a unit later. A refused call still stores the time and the
// part token gained, so frequent attempts do not lose the refill.
bool Referee::Bucket::take(double now, double rate, double burst)
{
    // Below zero means never used, so the first call starts with a full bucket. Later values
    // cannot fall below zero, as a token is taken only when at least one is there.
    if (tokens < 0)
        tokens = burst;
    else
        tokens = std::min(burst, tokens + (now - last) * rate);
    last = now;
    if (tokens < 1)
        return false;
    tokens -= 1;
    return true;
}

// Members are initialised in the order the class declares them: m_handId must precede m_fair,
// which takes it, and m_config must precede m_rules. The config argument has been moved from by
// then, so the mode is read from m_config.
Referee::Referee(TableConfig config, Scheduler &scheduler, TableOutput &output, DiceSource &dice, TableBank *bank,
                 QObject *parent)
    : QObject(parent), m_config(std::move(config)), m_scheduler(scheduler), m_output(output), m_dice(dice),
      m_bank(bank), m_handId(QUuid::fromRfc4122(versioned(dice.bytes(16))).toString(QUuid::WithoutBraces)),
      m_fair(dice.bytes(rules::fair::ServerSeedSize), m_handId), m_rules(rules::ruleSetFor(m_config.mode))
{
    m_board = rules::BoardState{};
    for (int pos = 0; pos < rules::CornerCount; ++pos)
        m_board.seats[pos].homePosition = pos;
}

Referee::~Referee()
{
    // These callbacks capture this, so they must not fire once the object is gone.
    m_scheduler.cancel(m_waitingTimer);
    m_scheduler.cancel(m_clockTimer);
    for (Scheduler::Handle h : std::as_const(m_turnTimers))
        m_scheduler.cancel(h);
}

// A player marked gone is not found, though the seat record may still be there. The result -1 can
// go straight into seatAt(), which answers it with null.
int Referee::seatOf(const QString &userId) const
{
    for (int pos = 0; pos < 4; ++pos) {
        if (m_seats[pos] && !m_seats[pos]->gone && m_seats[pos]->profile.userId == userId)
            return pos;
    }
    return -1;
}

bool Referee::hasFreeSeat() const
{
    if (m_state != State::Waiting)
        return false;
    for (int pos : tablePositions()) {
        if (!m_seats[pos])
            return true;
    }
    return false;
}

rules::FixedList<int, 4> Referee::tablePositions() const
{
    return m_config.isTournament() ? rules::FixedList<int, 4>{0} : rules::seatsInPlay(m_config.maxPlayer);
}

int Referee::seatedCount() const
{
    return int(players().size());
}

QList<QString> Referee::players() const
{
    QList<QString> out;
    for (const auto &seat : m_seats) {
        if (seat && !seat->gone)
            out << seat->profile.userId;
    }
    return out;
}

QString Referee::ownerId() const
{
    const Seat *seat = seatAt(m_turn.owner);
    return seat ? seat->profile.userId : QString();
}

int Referee::skipsOf(const QString &userId) const
{
    const Seat *seat = seatAt(seatOf(userId));
    return seat ? seat->skips : 0;
}

int Referee::pointsOf(const QString &userId) const
{
    return points(seatOf(userId));
}

Referee::SeatOutcome Referee::seat(const Profile &profile)
{
    if (m_state == State::Closed)
        return SeatOutcome::Closed;
    // Checked before the state, so a seated player gets the seat back in a running game too.
    // Someone who is gone is not found here and falls through to Started.
    if (const int own = seatOf(profile.userId); own >= 0) {
        m_seats[own]->profile.pinColor = profile.pinColor;
        return SeatOutcome::Returned;
    }
    if (m_state != State::Waiting)
        return SeatOutcome::Started;
    // The tournament entrant sits at 0; the seats of a table fill in join order.
    int free = -1;
    for (int pos : tablePositions()) {
        if (!m_seats[pos]) {
            free = pos;
            break;
        }
    }
    if (free < 0)
        return SeatOutcome::Full;
    // A tournament's fee was taken with the entry; its table asks for nothing more.
    if (!profile.isBot && m_config.betPaise > 0 && !m_config.isTournament()) {
        // Only a look at the balance; the money is taken in startGame(), where it may turn out
        // short after all. Without a bank no human can sit at a paid table.
        const std::optional<qint64> balance = m_bank ? m_bank->balance(profile.userId) : std::nullopt;
        if (!balance || *balance < m_config.betPaise)
            return SeatOutcome::CannotPay;
    }
    Seat seat;
    seat.profile = profile;
    seat.pos = free;
    // A bot has no screen that would ask for the set-up, so both flags start as done.
    seat.initialised = profile.isBot;
    seat.greeted = profile.isBot;
    m_seats[free] = seat;
    // A bot's seed comes from the server's source; a player's is its own (SET_PLAYER_SEED).
    m_fair.setPlayerSeed(free, profile.isBot ? m_dice.bytes(rules::fair::ServerSeedSize) : QByteArray());
    if (m_creator.isEmpty())
        m_creator = profile.userId;
    LUDO_LOG(QStringLiteral("referee::%1::%2 sits at %3").arg(m_handId, profile.userId).arg(free));
    // The first to sit starts the wait; later joins find the timer running and do not extend it.
    if (!m_waitingTimer)
        armWaitingDeadline();
    // Bots are seated by the referee itself: the room hears of them at once.
    if (profile.isBot)
        toRoom(LEventCode::SET_PLAYER_DATA, playerList());
    // If this seat was the last one, the game may start inside this call, before the caller sees
    // Seated. The seat must be complete by now.
    seatingChanged();
    return SeatOutcome::Seated;
}

void Referee::connectionChanged(const QString &userId)
{
    if (Seat *seat = seatAt(seatOf(userId)))
        seat->initialised = false;
}

void Referee::rejoined(const QString &userId)
{
    Seat *seat = seatAt(seatOf(userId));
    if (!seat)
        return;
    seat->initialised = true;
    sendState(seat->pos, false);
}

void Referee::armWaitingDeadline()
{
    const double wait = m_config.isPrivate() ? m_config.privateWaiting : m_config.matchmakingDeadline();
    // Kept as a point in scheduler time beside the timer. The pace scales both: a wait of 30 at
    // pace 0.5 ends after 15.
    m_waitingDeadline = m_scheduler.now() + wait * m_config.pace;
    // A table that falls back to waiting gets the full wait again, and the old timer must not cut
    // it short.
    m_scheduler.cancel(m_waitingTimer);
    m_waitingTimer = m_scheduler.after(wait * m_config.pace, [this] { waitingDeadline(); }, this);
}

void Referee::seatingChanged()
{
    if (m_state != State::Waiting || hasFreeSeat())
        return;
    if (!m_config.isPrivate())
        return startGame();
    // A full private room: the ready handshake, with its own deadline.
    m_state = State::Ready;
    for (auto &seat : m_seats) {
        if (seat)
            seat->ready = false;
    }
    toRoom(LEventCode::SET_READY_BUTTON_IS_ENABLE, readyList(false));
    m_scheduler.cancel(m_waitingTimer);
    // The ready deadline uses the same handle as the waiting deadline, since only one of them runs
    // at a time.
    m_waitingTimer = m_scheduler.after(m_config.readyTimeout * m_config.pace, [this] { readyDeadline(); }, this);
}

void Referee::waitingDeadline()
{
    // The timer has fired, so its handle is spent; seat() arms a new one only when this is zero.
    m_waitingTimer = 0;
    if (m_state != State::Waiting)
        return;
    if (m_config.isPrivate()) {
        LUDO_LOG(QStringLiteral("referee::%1::private room closes unfilled").arg(m_handId));
        return sendEveryoneOut(QString());
    }
    if (m_config.botsEnabled && seatedCount() > 0)
        return fillWithBots();
    sendEveryoneOut(QStringLiteral("No opponents found"));
}

// The seats are not emptied, so players() still names everyone when closed() is emitted.
void Referee::sendEveryoneOut(const QString &message)
{
    for (int pos = 0; pos < 4; ++pos) {
        if (m_seats[pos] && !m_seats[pos]->gone)
            sendOut(pos, message);
    }
    close();
}

void Referee::fillWithBots()
{
    int n = 1;
    // Seating the last bot calls seatingChanged(), which starts the game; the state is then no
    // longer Waiting and the loop ends. Any answer but Seated also stops it, as the free seat
    // would otherwise keep it going forever.
    while (hasFreeSeat()) {
        Profile bot;
        bot.userId = QStringLiteral("bot-%1-%2").arg(m_handId.left(8)).arg(n);
        bot.name = QStringLiteral("Bot %1").arg(n);
        bot.picUrl = QStringLiteral("bot");
        bot.isBot = true;
        ++n;
        if (seat(bot) != SeatOutcome::Seated)
            break;
    }
}

void Referee::readyDeadline()
{
    m_waitingTimer = 0;
    if (m_state != State::Ready)
        return;
    for (int pos = 0; pos < 4; ++pos) {
        if (m_seats[pos] && !m_seats[pos]->ready) {
            sendOut(pos, QStringLiteral("You were not ready in time"));
            freeSeat(pos);
        }
    }
    // The unready seats are already free, so a creator who missed the deadline is no longer found,
    // and the room closes for the others as well.
    if (m_config.isPrivate() && seatOf(m_creator) < 0)
        return sendEveryoneOut(QStringLiteral("The table was closed by its creator"));
    if (seatedCount() == 0)
        return close();
    backToWaiting();
}

void Referee::backToWaiting()
{
    m_state = State::Waiting;
    for (auto &seat : m_seats) {
        if (seat)
            seat->ready = false;
    }
    // Each player's own record marked ready hides its ready button; then the markers are cleared
    // and the waiting dialog opens again.
    for (int pos = 0; pos < 4; ++pos) {
        if (!m_seats[pos])
            continue;
        toUser(pos, LEventCode::SET_READY_BUTTON_IS_ENABLE,
               QJsonArray{json::toObject(ReadyDataModel{m_seats[pos]->profile.userId, true})});
    }
    for (int pos = 0; pos < 4; ++pos) {
        if (m_seats[pos])
            toRoom(LEventCode::PLAYER_READY_STATUS_RESPONSE,
                   json::toObject(ReadyDataModel{m_seats[pos]->profile.userId, false}));
    }
    armWaitingDeadline();
    for (int pos = 0; pos < 4; ++pos) {
        if (m_seats[pos])
            sendPrivateInfo(pos);
    }
}

// Only tells the player; the seat stays taken until the caller frees it or closes the table. The
// message goes first, ahead of the order to leave.
void Referee::sendOut(int pos, const QString &message)
{
    if (!message.isEmpty())
        flash(pos, message);
    toUser(pos, LEventCode::GAME_LEAVE_RESPONSE, QJsonObject{});
}

void Referee::freeSeat(int pos)
{
    Seat *seat = seatAt(pos);
    if (!seat)
        return;
    // Copied before the reset, which destroys the seat that the pointer refers to.
    const PlayerInfoModel info{seat->profile.userId, pos};
    m_seats[pos].reset();
    toRoom(LEventCode::STANDUP_RESPONSE, json::toObject(info));
}

void Referee::leave(const QString &userId)
{
    const int pos = seatOf(userId);
    if (pos < 0)
        return;
    switch (m_state) {
    case State::Waiting:
    case State::Ready:
        toUser(pos, LEventCode::GAME_LEAVE_RESPONSE, QJsonObject{});
        if (m_config.isPrivate() && userId == m_creator) {
            // The creator takes the private room with it.
            for (int other = 0; other < 4; ++other) {
                if (other != pos && m_seats[other])
                    sendOut(other, QStringLiteral("The table was closed by its creator"));
            }
            // No stand-up notice is sent, as the others have just been sent out and the table
            // closes.
            m_seats[pos].reset();
            return close();
        }
        // While waiting, the running deadline carries on for those who stay. In Ready, one free
        // seat ends the handshake, and backToWaiting() starts a new wait.
        freeSeat(pos);
        if (seatedCount() == 0)
            return close();
        if (m_state == State::Ready)
            backToWaiting();
        return;
    case State::Starting:
    case State::Running:
        toUser(pos, LEventCode::GAME_LEAVE_RESPONSE, QJsonObject{});
        // During a game the seat is not simply freed: the board and the turn order still involve
        // it, so removeFromGame() handles the departure.
        return removeFromGame(pos, false);
    case State::Over:
        toUser(pos, LEventCode::GAME_LEAVE_RESPONSE, QJsonObject{});
        // The seat itself stays, because announceWinners() still reads every seat listed in
        // m_winnerOrder.
        m_seats[pos]->initialised = false;
        return;
    case State::Closed:
        return;
    }
}

void Referee::startGame()
{
    m_scheduler.cancel(m_waitingTimer);
    m_waitingTimer = 0;
    m_state = State::Starting;
    if (m_bank && m_config.betPaise > 0 && !m_config.isTournament()) {
        // Bots pay no entry, which is why prizeToPay() later scales the prize by the share of
        // human seats.
        QList<QString> payers;
        for (const auto &seat : m_seats) {
            if (seat && !seat->profile.isBot)
                payers << seat->profile.userId;
        }
        QList<QString> shortOf;
        if (!m_bank->chargeEntries(m_handId, payers, m_config.betPaise, &shortOf)) {
            // Whoever cannot pay is out before anything is charged; the rest wait again.
            for (const QString &userId : std::as_const(shortOf)) {
                // Looked up again for each name, since seats are being freed as the loop runs.
                const int pos = seatOf(userId);
                if (pos >= 0) {
                    sendOut(pos, QStringLiteral("Not enough balance to play"));
                    freeSeat(pos);
                }
            }
            m_state = State::Waiting;
            // Must come before the test of shortOf: when nobody is left there is no one to inform,
            // and the table just closes.
            if (seatedCount() == 0)
                return close();
            if (shortOf.isEmpty()) // the store failed: nobody can play here
                return sendEveryoneOut(QStringLiteral("The table cannot start now"));
            armWaitingDeadline();
            for (int pos = 0; pos < 4; ++pos) {
                if (m_seats[pos])
                    sendPrivateInfo(pos);
            }
            return;
        }
    }
    // Where captured pawns go home, and in TWOGOTI, pawns begin at home; in the other modes they
    // begin on position 0.
    const int start = (m_config.capturedGoHome() || m_config.mode == GameMode::TWOGOTI) ? rules::AtHome : 0;
    for (int pos = 0; pos < 4; ++pos) {
        Seat *seat = seatAt(pos);
        m_board.seats[pos].isPlayer = seat != nullptr;
        m_board.seats[pos].state = seat ? PlayerState::ACTIVE : PlayerState::INACTIVE;
        m_board.positions[pos] = {start, start, start, start};
        // Pawns of an empty seat are at home in every mode, so they never stand on the track.
        if (!seat)
            m_board.positions[pos] = {rules::AtHome, rules::AtHome, rules::AtHome, rules::AtHome};
    }
    m_state = State::Running;
    m_phase = Phase::Between;
    toRoom(LEventCode::SET_PLAYER_DATA, playerList());
    toRoom(LEventCode::GAME_START_RESPONSE, QJsonObject{});
    if (m_config.hasClock()) {
        // The clock starts here and not with the first turn, so the start delay counts as playing
        // time.
        m_gameEnd = m_scheduler.now() + m_config.gameLength * m_config.pace;
        m_clockTimer = m_scheduler.after(m_config.gameLength * m_config.pace, [this] { clockRanOut(); }, this);
        toRoom(LEventCode::SET_GAME_TIME, gameTime());
    }
    for (int pos = 0; pos < 4; ++pos) {
        const Seat *seat = seatAt(pos);
        if (!seat)
            continue;
        if (m_config.isTournament())
            toUser(pos, LEventCode::SET_TOTAL_GAME_MOVE, json::toObject(MoveLeftDataModel{movesLeft(*seat)}));
        if (m_config.isTournament())
            toUser(pos, LEventCode::SET_TOURNY_HIGH_SCORE_DATA, json::toObject(tournamentLeader()));
    }
    if (m_config.hasPoints())
        toRoom(LEventCode::SET_PLAYER_POINTS, pointsList());
    LUDO_LOG(QStringLiteral("referee::%1::game starts with %2 players").arg(m_handId).arg(seatedCount()));
    Q_EMIT started();
    later(m_config.startDelay, [this] {
        // The turbo lists are the game's first numbers: dealt after the start's wait, so that the
        // seed of the player whose join started the game is in them too.
        if (m_config.isTurbo()) {
            dealTurboLists();
            for (int pos = 0; pos < 4; ++pos) {
                if (const Seat *seat = seatAt(pos)) {
                    toUser(pos, LEventCode::SET_NUMBER_LIST, numberList(*seat));
                    toUser(pos, LEventCode::SET_TOTAL_GAME_MOVE, json::toObject(MoveLeftDataModel{movesLeft(*seat)}));
                }
            }
        }
        beginTurn(nextPlayer(-1), false);
    });
}

void Referee::endGame()
{
    // Makes a second call harmless: the ranks, the tournament score and the reveal must happen
    // once.
    if (m_state == State::Over || m_state == State::Closed)
        return;
    for (Scheduler::Handle h : std::as_const(m_turnTimers))
        m_scheduler.cancel(h);
    m_turnTimers.clear();
    m_scheduler.cancel(m_clockTimer);
    m_clockTimer = 0;
    // Has to be set before fairRecord() is called below, which gives out only the commitment until
    // the state is Over.
    m_state = State::Over;
    m_phase = Phase::None;
    m_winnerOrder = rankOrder();
    for (int i = 0; i < m_winnerOrder.size(); ++i)
        m_seats[m_winnerOrder[i]]->rank = i + 1;
    if (m_config.isTournament() && m_seats[0]) {
        // The score is kept as the game ends, also when the player left it: what was played counts.
        const int score = m_tournamentLeftScore.value_or(points(0));
        m_tournamentEnd = m_tournamentBoard ? m_tournamentBoard->finish(m_config.tournamentId, m_config.tournamentEntry,
                                                                        m_seats[0]->profile.userId, score)
                                            : TournyGameEndData{score, score, 0};
    }
    // The reveal: with the server seed every player can recompute every number of the game.
    toRoom(LEventCode::SET_GAME_OVER, QJsonObject{{QStringLiteral("Fair"), fairRecord().toJson()}});
    m_scheduler.after(m_config.winnerDelay * m_config.pace, [this] { announceWinners(); }, this);
}

// The prize shrinks with the bots at the table: 3600 paise with 2 humans in 4 seats pays 3600 * 2
// / 4 = 1800. Multiplying before dividing loses less than one paisa.
qint64 Referee::prizeToPay() const
{
    int seats = 0;
    int paying = 0;
    for (int pos : std::as_const(m_winnerOrder)) {
        ++seats;
        paying += m_seats[pos]->profile.isBot ? 0 : 1;
    }
    return seats > 0 ? m_config.prizePaise * paying / seats : 0;
}

void Referee::announceWinners()
{
    if (m_bank) {
        QList<QString> humans;
        QString winner;
        // m_winnerOrder runs from rank 1 down, so the bank gets the human players by rank.
        for (int pos : std::as_const(m_winnerOrder)) {
            if (!m_seats[pos]->profile.isBot)
                humans << m_seats[pos]->profile.userId;
        }
        const Seat &first = *m_seats[m_winnerOrder.first()];
        // A tournament pays from its board when it closes, never from a table.
        const bool paid = m_config.betPaise > 0 && !first.profile.isBot && !first.gone && !m_config.isTournament();
        // The hand is settled even when nobody is paid: a free table, a tournament, or a first
        // place held by a bot or by a player who is gone gives an empty winner and 0.
        m_bank->settle(m_handId, paid ? first.profile.userId : QString(), paid ? prizeToPay() : 0, humans);
    }
    m_winnersSent = true;
    if (m_config.isTournament()) {
        toUser(0, LEventCode::TOURNY_GAME_END, json::toObject(m_tournamentEnd));
    } else {
        toRoom(LEventCode::SET_WINNER, winners());
    }
    Q_EMIT finished();
    // The table stays open for a while so that the result can be looked at, then closes itself.
    m_scheduler.after(m_config.keepAfterGame * m_config.pace, [this] { close(); }, this);
}

void Referee::tournamentLeaderChanged(const TournyTopPlayerInfo &leader)
{
    if (!m_config.isTournament() || (m_state != State::Starting && m_state != State::Running))
        return;
    // seatAt() also returns a seat whose player is gone, unlike seatOf(), so this is tested here.
    if (const Seat *seat = seatAt(0); seat && !seat->gone)
        toUser(0, LEventCode::SET_TOURNY_HIGH_SCORE_DATA, json::toObject(leader));
}

rules::fair::HandRecord Referee::fairRecord() const
{
    if (m_state != State::Over && m_state != State::Closed)
        return m_fair.committed();
    rules::fair::HandRecord record = m_fair.revealed();
    // Flips four bits of the first byte, so the revealed seed no longer matches the commitment and
    // the players' check has something to catch.
    if (m_tamper == Tamper::OtherSeed)
        record.serverSeed[0] = char(record.serverSeed[0] ^ 0x5a);
    return record;
}

void Referee::close()
{
    // Several paths lead here, and closed() must be emitted once only.
    if (m_state == State::Closed)
        return;
    for (Scheduler::Handle h : std::as_const(m_turnTimers))
        m_scheduler.cancel(h);
    m_turnTimers.clear();
    m_scheduler.cancel(m_waitingTimer);
    m_scheduler.cancel(m_clockTimer);
    m_waitingTimer = m_clockTimer = 0;
    m_state = State::Closed;
    m_phase = Phase::None;
    LUDO_LOG(QStringLiteral("referee::%1::closed").arg(m_handId));
    // Comes last, when timers are cancelled and the state is Closed, because a listener may
    // dispose of the table on this signal.
    Q_EMIT closed();
}

} // namespace ludo::server
