/*
 * Plays Ludo as an automatic client, so that a bench can load a server with many live tables and
 * time its answers. start() queues the first join; from then on incoming frames drive the bot:
 * onFrame splits them into calls, onCall decrypts and counts them, and onEvent answers with a
 * roll, a click or a leave, mostly after a random delay. A finished or broken-off game goes
 * through leave() and OnLeaveRoom back to join(), which clears the table's state. The m_playing
 * and m_leaving flags keep the shared TableRun counters right when two events report the same end.
 * open() must have succeeded before start().
 */
#include "TableBot.h"

#include "rules/ComputerOpponent.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace bench {

namespace {

// Client events (the codes of records/EventVocabulary.h).
enum Code : int {
    // The values listed here are below TableRun::Codes (140), so they all have a slot in byCode.
    GAME_INIT = 1,
    SET_PLAYER_DATA = 5,
    GAME_START_RESPONSE = 106,
    SET_PLAYER_TURN = 7,
    ON_DICE_ROLL = 8,
    ON_PAWN_CLICK = 9,
    ON_PAWN_CLICK_RESPONSE = 109,
    GAME_LEAVE_RESPONSE = 110,
    STANDUP_RESPONSE = 111,
    SET_WINNER = 13,
    PAWN_SELECTION_TIMER = 14,
    SYNC_GAME_DATA = 23,
};

// Reads 4 and "4" alike. A missing field or unreadable text gives 0, so callers check the range of
// what they get.
int intOf(const QJsonValue &v)
{
    return v.isString() ? v.toString().toInt() : v.toInt();
}

// toBool() gives false for a string, so text is compared first: "True" and "true" both count as
// true, other text as false.
bool boolOf(const QJsonValue &v)
{
    return v.isString() ? v.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 : v.toBool();
}

// The payload may be JSON itself or JSON packed into a string, which needs a second parse. Text
// that does not parse comes back as an empty array, which later reads as an empty object or list.
QJsonValue dataOf(const QJsonObject &envelope)
{
    const QJsonValue data = envelope.value(QLatin1String("Data"));
    if (!data.isString())
        return data;
    const QJsonDocument document = QJsonDocument::fromJson(data.toString().toUtf8());
    return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
}

// Each client-method call of a frame: {"H":"event","M":"NAME","A":["CIPHER"]}.
template <class Fn> void forEachCall(const std::string &frame, Fn fn)
{
    // A plain text scan instead of a JSON parse for each frame. It relies on the key order H, M, A
    // and on values without escaped quotes; a frame without "H": makes no call at all.
    std::size_t at = 0;
    while ((at = frame.find("\"H\":", at)) != std::string::npos) {
        const auto m = frame.find("\"M\":\"", at);
        if (m == std::string::npos)
            return;
        const auto mEnd = frame.find('"', m + 5);
        // When mEnd is npos this search finds nothing either, so both can be tested together
        // afterwards.
        const auto a = frame.find("\"A\":[\"", mEnd);
        if (mEnd == std::string::npos || a == std::string::npos)
            return;
        const auto aEnd = frame.find('"', a + 6);
        if (aEnd == std::string::npos)
            return;
        // 5 and 6 are the lengths of the markers "M":" and "A":[", so the pieces start right after
        // the opening quote and end before the closing one.
        fn(frame.substr(m + 5, mEnd - m - 5), frame.substr(a + 6, aEnd - a - 6));
        // Going on from the end of the argument moves the scan forward, so a frame with two calls
        // gives two calls of fn and then ends.
        at = aEnd;
    }
}

} // namespace

// run.mode must be set by now, since the rule set is taken from it once. io and run are kept as
// references and must outlive the bot. The same seed gives the same sequence of think times.
TableBot::TableBot(asio::io_context &io, TableRun &run, const QString &userId, const QString &token, unsigned seed)
    : m_io(io), m_run(run), m_userId(userId.toStdString()), m_user(userId), m_token(token.toStdString()),
      m_random(seed), m_rules(ludo::rules::ruleSetFor(run.mode))
{
}

// The bot must already be held by a shared_ptr, or weak_from_this() gives an empty pointer and
// frames are dropped. The frame handler is in place before start() lets the peer run.
bool TableBot::open(HttpLine &http)
{
    m_peer = std::make_shared<Peer>(m_io, m_run.target, 0);
    if (!m_peer->open(http, m_user, QString::fromStdString(m_token), {}))
        return false;
    // The bot owns the peer and the peer owns this handler, so a shared pointer here would keep
    // both alive for good.
    std::weak_ptr<TableBot> self = weak_from_this();
    m_peer->setFrameHandler([self](const std::string &frame) {
        if (auto bot = self.lock())
            bot->onFrame(frame);
    });
    return true;
}

// The first join waits a random think time, which spreads the joins of many bots. Posting it keeps
// the use of m_random with the peer's other work instead of on the caller's thread.
void TableBot::start()
{
    m_peer->run(true);
    m_peer->post([self = shared_from_this()] { self->later(self->think(), [self] { self->join(); }); });
}

void TableBot::close()
{
    // There is no peer before open() was called.
    if (m_peer)
        m_peer->close();
}

// With thinkMs at 300 the result is between 150 and 450 ms. With 0 it is 0, and later() then runs
// its step at once.
int TableBot::think()
{
    std::uniform_int_distribution<int> spread(m_run.thinkMs / 2, m_run.thinkMs * 3 / 2);
    return m_run.thinkMs > 0 ? spread(m_random) : 0;
}

// A delay of zero or less runs fn inside this call, before the caller goes on. Otherwise fn runs
// on the bot's io_context; callers capture shared_from_this() so that the bot is still there by
// then.
void TableBot::later(int ms, std::function<void()> fn)
{
    if (ms <= 0)
        return fn();
    auto timer = std::make_shared<asio::steady_timer>(m_io, std::chrono::milliseconds(ms));
    // The handler holds the timer, because destroying a steady_timer cancels its wait and fn would
    // not run.
    timer->async_wait([timer, fn = std::move(fn)](beast::error_code ec) {
        if (!ec)
            fn();
    });
}

// Forgets the previous table before asking for a new one. The answer comes as OnRoomJoined or
// OnRoomJoinFailed, both handled in onCall.
void TableBot::join()
{
    m_roomId.clear();
    m_lobbyId.clear();
    // -1 means not seated: pawn offers are ignored until seatPlayers finds this bot's user in the
    // list.
    m_pos = -1;
    m_leaving = false;
    m_board = ludo::rules::BoardState{};
    for (int pos = 0; pos < ludo::rules::CornerCount; ++pos)
        m_board.seats[pos].homePosition = pos;
    m_seatUser = {};
    const std::string join = "{\"lobby\":\"" + m_run.lobby +
                             "\",\"roomName\":\"bench\",\"Plugin\":\"LudoPlugin\",\"IsPublicRoom\":\"True\","
                             "\"roomOptions\":\"\",\"Method\":\"1\"}";
    m_peer->invoke("JoinRoom", join);
}

// Does nothing before a room is joined or when a leave is already under way, so several events may
// call it for the same game. OnLeaveRoom then starts the next join.
void TableBot::leave()
{
    if (m_leaving || m_roomId.empty())
        return;
    m_leaving = true;
    m_peer->invoke("LeaveRoom", "{\"LobbyId\":\"" + m_lobbyId + "\",\"RoomId\":\"" + m_roomId + "\"}");
}

void TableBot::onFrame(const std::string &frame)
{
    // One receive time serves all calls of the frame, so later ones are not charged for the
    // handling of earlier ones.
    const std::int64_t receivedAt = nowMicros();
    forEachCall(frame, [&](const std::string &method, const std::string &cipher) { onCall(method, cipher, receivedAt); });
}

void TableBot::onCall(const std::string &method, const std::string &cipher, std::int64_t receivedAt)
{
    const std::string plain = unseal(m_run.target, cipher);
    if (method == "EventResponse") {
        const QJsonObject envelope = QJsonDocument::fromJson(QByteArray::fromStdString(plain)).object();
        if (envelope.value(QLatin1String("Type")).toString() != QLatin1String("EVENT"))
            return;
        ++m_run.events;
        // The difference only means something when server and bench read the same clock. Sent at
        // 5,000,000 and received at 5,000,850 gives a sample of 850 microseconds.
        const QJsonValue sentAt = envelope.value(QLatin1String("SentAtUs"));
        if (sentAt.isUndefined())
            ++m_run.stampless;
        else if (m_run.target.measuring)
            m_run.refereeToClient.add(receivedAt - qint64(sentAt.toDouble()));
        // A Method that is not a number becomes 0, and the test below keeps that and codes from
        // 140 up out of the array.
        const int code = envelope.value(QLatin1String("Method")).toString().toInt();
        if (m_run.target.measuring && code > 0 && code < TableRun::Codes)
            ++m_run.byCode[std::size_t(code)];
        return onEvent(code, dataOf(envelope));
    }
    if (method == "OnRoomJoined") {
        ++m_run.joins;
        // Both ids must be stored before GAME_INIT goes out, because sendEvent copies them into
        // the envelope.
        m_roomId = field(plain, "RoomId");
        m_lobbyId = field(plain, "LobbyId");
        return sendEvent(GAME_INIT);
    }
    if (method == "OnRoomJoinFailed") {
        ++m_run.joinFailures;
        // The extra second keeps refused bots from asking in a tight loop, even when the think
        // time is 0.
        return later(1000 + think(), [self = shared_from_this()] { self->join(); });
    }
    if (method == "OnLeaveRoom") {
        // A bot can leave while its game still counts as running; without this, inGame would stay
        // one too high.
        if (m_playing) {
            m_playing = false;
            --m_run.inGame;
        }
        return later(think(), [self = shared_from_this()] { self->join(); });
    }
}

// Takes fields by value and adds the user's id to that copy. Codes travel as text, so a dice roll
// goes out with "Method":"8".
void TableBot::sendEvent(int code, QJsonObject fields)
{
    fields.insert(QStringLiteral("UserId"), m_user);
    const QJsonObject envelope{{"Type", "EVENT"},
                               {"RoomId", QString::fromStdString(m_roomId)},
                               {"LobbyId", QString::fromStdString(m_lobbyId)},
                               {"Method", QString::number(code)},
                               {"Message", QJsonValue::Null},
                               {"Data", fields},
                               {"Status", false},
                               {"ActionCode", 0}};
    m_peer->invoke("OnRequestEvent", QJsonDocument(envelope).toJson(QJsonDocument::Compact).toStdString());
}

// Merges a player list into the bot's board. Seats not in the list keep what they had, and entries
// with a position outside the board are skipped.
void TableBot::seatPlayers(const QJsonArray &players, bool positions)
{
    for (const QJsonValue &entry : players) {
        const QJsonObject p = entry.toObject();
        const int pos = intOf(p.value(QLatin1String("Pos")));
        if (pos < 0 || pos >= ludo::rules::CornerCount)
            continue;
        const QString user = p.value(QLatin1String("UserId")).toString();
        m_seatUser[std::size_t(pos)] = user;
        if (user == m_user)
            m_pos = pos;
        const QJsonValue state = p.value(QLatin1String("state"));
        // Without a state the seat's flags stay as they are, though its pawns are still read.
        if (state.isString()) {
            const QString s = state.toString();
            m_board.seats[pos].isPlayer = true;
            m_board.seats[pos].state = s == QLatin1String("ACTIVE") ? ludo::PlayerState::ACTIVE
                                       : s == QLatin1String("WIN")  ? ludo::PlayerState::WIN
                                                                    : ludo::PlayerState::INACTIVE;
            if (s == QLatin1String("INACTIVE"))
                continue; // before the start every pawn is at home
        }
        if (!positions)
            continue;
        for (const QJsonValue &pawn : p.value(QLatin1String("PawnData")).toArray()) {
            const int id = intOf(pawn.toObject().value(QLatin1String("Index")));
            const int at = intOf(pawn.toObject().value(QLatin1String("Position")));
            // A pawn or position out of range is ignored, and the pawn keeps its earlier place.
            if (id >= 0 && id < ludo::rules::PawnsPerSeat && at >= ludo::rules::AtHome && at <= ludo::rules::TotalPosition)
                m_board.positions[pos][id] = at;
        }
    }
}

void TableBot::gameOver()
{
    // A repeated SET_WINNER finds m_playing false and is not counted again. The counter goes up
    // once per bot, so a full table adds four.
    if (m_playing) {
        m_playing = false;
        --m_run.inGame;
        ++m_run.gamesFinished;
    }
    // The win dialog's way out: LeaveRoom, then matchmaking afresh.
    later(think(), [self = shared_from_this()] { self->leave(); });
}

void TableBot::onEvent(int code, const QJsonValue &data)
{
    const QJsonObject d = data.toObject();
    // For events whose data is a list, the object is empty and this is false.
    const bool mine = d.value(QLatin1String("UserId")).toString() == m_user;
    switch (code) {
    case SET_PLAYER_DATA: return seatPlayers(data.toArray(), true);
    case SYNC_GAME_DATA: return seatPlayers(data.toArray(), true);
    case GAME_START_RESPONSE:
        if (!m_playing) {
            m_playing = true;
            ++m_run.inGame;
            ++m_run.gamesStarted;
        }
        return;
    case SET_PLAYER_TURN: {
        if (!mine || !boolOf(d.value(QLatin1String("SetTimer"))))
            return;
        const int number = intOf(d.value(QLatin1String("DiceNumber")));
        // A new turn starts a new count of tries and drops a click that was never answered, so it
        // can't be timed against a later move.
        m_tries = 0;
        m_clickSent = 0;
        if (number < 1 || number > 6)
            return;
        // The dice number came with the turn; the bot sends the same number back after its think
        // time.
        return later(think(), [self = shared_from_this(), number] {
            ++self->m_run.rolls;
            self->sendEvent(ON_DICE_ROLL, {{"DiceNumber", QString::number(number)}});
        });
    }
    case PAWN_SELECTION_TIMER: {
        if (!mine || m_pos < 0)
            return;
        const int number = intOf(d.value(QLatin1String("DiceNumber")));
        const ludo::rules::PawnSet candidates = ludo::rules::findMoveablePawns(m_board, m_pos, number);
        int index = -1;
        // The first offer of a turn trusts the bot's own board. A further offer before the next
        // turn means the first click did not settle it.
        if (m_tries == 0 && !candidates.isEmpty()) {
            index = ludo::rules::playAIMove(m_board, m_pos, number);
            // A choice outside the movable pawns is replaced with the first of them.
            if (!candidates.contains(index))
                index = candidates.first();
        } else {
            // The board here went wrong somewhere: try each pawn in turn.
            ++m_run.offersMissed;
            // If the first click chose by the board, the next tries are pawns 1, 2, 3 and 0, so
            // four more offers cover all pawns.
            index = m_tries % ludo::rules::PawnsPerSeat;
        }
        ++m_tries;
        return later(think(), [self = shared_from_this(), index, number] {
            // Taken after the delay, so click_to_move leaves out the bot's think time.
            self->m_clickSent = nowMicros();
            self->sendEvent(ON_PAWN_CLICK, {{"Index", QString::number(index)}, {"DiceNumber", QString::number(number)}});
        });
    }
    case ON_PAWN_CLICK_RESPONSE: {
        const QString user = d.value(QLatin1String("UserId")).toString();
        int seat = -1;
        for (int pos = 0; pos < ludo::rules::CornerCount; ++pos) {
            if (m_seatUser[std::size_t(pos)] == user)
                seat = pos;
        }
        const int index = intOf(d.value(QLatin1String("Index")));
        const int number = intOf(d.value(QLatin1String("DiceNumber")));
        const int to = intOf(d.value(QLatin1String("ToPos")));
        if (seat < 0 || index < 0 || index >= ludo::rules::PawnsPerSeat)
            return;
        // Replays the move under the same rules, but only when this board finds it possible. The
        // server's ToPos is written afterwards and wins, so a board that had drifted is right
        // again for this pawn.
        if (ludo::rules::canMove(m_board.position(seat, index), number))
            ludo::rules::applyMove(m_board, seat, index, number, m_rules);
        if (to >= ludo::rules::AtHome && to <= ludo::rules::TotalPosition)
            m_board.positions[seat][index] = to;
        if (mine) {
            ++m_run.moves;
            // Zero means no click is waiting for its answer. Clearing it below keeps one click
            // from giving two samples.
            if (m_clickSent && m_run.target.measuring)
                m_run.clickToMove.add(nowMicros() - m_clickSent);
            m_clickSent = 0;
        }
        return;
    }
    case STANDUP_RESPONSE: {
        const int pos = intOf(d.value(QLatin1String("Pos")));
        if (pos >= 0 && pos < ludo::rules::CornerCount) {
            m_board.seats[pos].isPlayer = false;
            m_board.seats[pos].state = ludo::PlayerState::INACTIVE;
            // The pawns go home too, so later choices don't reckon with pawns of a player who
            // left.
            m_board.positions[pos] = {ludo::rules::AtHome, ludo::rules::AtHome, ludo::rules::AtHome, ludo::rules::AtHome};
        }
        return;
    }
    case SET_WINNER: return gameOver();
    case GAME_LEAVE_RESPONSE:
        // After the bot's own leave this is just the confirmation, and OnLeaveRoom carries on from
        // there.
        if (m_leaving)
            return;
        ++m_run.sentOut;
        // Counted as ended but not as finished. Clearing m_playing here also stops OnLeaveRoom
        // from lowering inGame a second time.
        if (m_playing) {
            m_playing = false;
            --m_run.inGame;
        }
        return leave();
    default: return;
    }
}

} // namespace bench
