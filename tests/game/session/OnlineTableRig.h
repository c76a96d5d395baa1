/*
 * Runs an online table in a test with the server's side played by hand. Connecting, opening and
 * answering the join lead to GAME_INIT; after that, helpers wrap records into envelopes for the
 * joined room and push them through the hub to the client. What the client sends back is read from
 * the recorded envelopes, and the pawns' state straight from the table. The order matters: join
 * first, then seat and start, then a resync or single turns. Most event helpers ignore the
 * delivery result, so mistakes show up in the state read afterwards.
 */
#pragma once

// An online table as a player's phone runs it (the real game table, event controller and session,
// headless) over the real server session against the in-memory hub, with the test as the server:
// it pushes table events into the joined room and reads what the client raised.

#include "support/NetRig.h"
#include "support/WireFixtures.h"

#include "game/pieces/Cell.h"
#include "game/pieces/HomePanel.h"
#include "game/pieces/Pawn.h"
#include "game/session/LEventController.h"
#include "game/session/OnlineTableSession.h"
#include "game/table/LGameController.h"
#include "game/table/LPlayerController.h"
#include "records/EventRequests.h"
#include "rules/Rules.h"

#include <QJsonArray>

#include <functional>
#include <memory>

namespace ludo::test {

// Inline constants give the tests that include this header one shared object each. The two user
// ids also decide whose seat a record describes.
inline const QString Me = QStringLiteral("u-me");
inline const QString Rival = QStringLiteral("u-rival");
inline const QString LobbyId = QStringLiteral("lobby-2");
inline const QString RoomId = QStringLiteral("room-17");

// The defaults name the room the event helpers address; passing other ids gives a join answer for
// a different lobby or room.
inline RoomInfo joinedRoom(const QString &lobby = LobbyId, const QString &room = RoomId)
{
    RoomInfo info;
    info.LobbyId = lobby;
    info.RoomId = room;
    return info;
}

inline TableInfoModel onlineTable(GameMode mode, int players = 2)
{
    TableInfoModel info;
    info.gameType = GameType::ONLINE;
    info.gameMode = mode;
    info.MaxPlayer = players;
    info.LobbyName = QStringLiteral("ONLINE_CLASSIC_2_10");
    info.BetAmount = 10;
    info.MaxTurnSkip = 3;
    return info;
}

// The four pawns, with ids 0 to 3, all get the same position. A start of -1 means home.
inline LPlayerData seatRecord(const QString &userId, int pos, PlayerState state, int start)
{
    LPlayerData data;
    data.UserId = userId;
    data.Pos = pos;
    data.Name = userId;
    data.state = state;
    data.PawnData = {{0, start}, {1, start}, {2, start}, {3, start}};
    return data;
}

// Member order matters: the session holds pointers to the net rig's session and application and to
// the table. Members are destroyed in reverse, so the session goes before the objects it points
// to.
struct OnlineTableRig
{
    net::test::Rig net;
    std::unique_ptr<LGameController> table;
    std::unique_ptr<OnlineTableSession> session;

    OnlineTableRig()
    {
        LGameController::Options options;
        // Headless pieces need no drawing, yet their steps still take time, so tests have to
        // advance the clock for moves to finish.
        options.animated = false;
        table = std::make_unique<LGameController>(options);
        session = std::make_unique<OnlineTableSession>(net.session.get(), &net.application, table.get(), Me);
    }

    LEventController &events() { return *session->events(); }
    void advance(double seconds) { net.clock.advance(seconds); }

    // Opens the table and answers its join with the room; true once GAME_INIT went out.
    bool openAndJoin(const TableInfoModel &info)
    {
        return openAndJoin([this, &info] { return session->open(info); });
    }
    // The same with the table opened by open (a binding that opens it with its panels).
    bool openAndJoin(const std::function<bool()> &open)
    {
        // The connection comes first, and a failure there means the table is not opened at all.
        if (!net.connect() || !open())
            return false;
        // Pending work has to run before the hub can show the JoinRoom call, and the room is
        // answered only if that call was made.
        net.settle();
        if (net.sent(QStringLiteral("JoinRoom")).isEmpty())
            return false;
        if (!net.push(QStringLiteral("OnRoomJoined"), joinedRoom()))
            return false;
        // GAME_INIT has to be the latest envelope, not merely one among those sent, so anything
        // raised after it makes the join count as failed.
        return lastRaised().Method == eventMethod(LEventCode::GAME_INIT);
    }

    // Events travel as envelopes carrying the room they belong to. With another room id a test can
    // check how the client treats events for a table it is not at.
    bool event(LEventCode code, const QJsonValue &data = {}, const QString &room = RoomId)
    {
        BaseDataModel envelope;
        envelope.Type = RequestType::EVENT;
        envelope.RoomId = room;
        envelope.LobbyId = LobbyId;
        envelope.Method = eventMethod(code);
        envelope.Data = data;
        envelope.Status = true;
        return net.answer(envelope);
    }
    template <class T> bool send(LEventCode code, const T &record) { return event(code, json::toObject(record)); }
    template <class T> bool sendList(LEventCode code, const QList<T> &list)
    {
        // The list is written as JSON text and parsed again, because the envelope carries a JSON
        // value and not text.
        return event(code, QJsonDocument::fromJson(json::writeList(list)).array());
    }

    // Broadcasts use their own hub method and message type instead of the event envelope, and are
    // named by a free method string and not an event code.
    bool broadcast(const QString &method, const QJsonObject &data, const QString &room = RoomId)
    {
        BroadcastDataModel message;
        message.RoomId = room;
        message.LobbyId = LobbyId;
        message.Method = method;
        message.Data = data;
        return net.push(QStringLiteral("OnPublicBroadcast"), message);
    }

    QList<BaseDataModel> raised() { return net.envelopes(); }
    BaseDataModel lastRaised()
    {
        const QList<BaseDataModel> all = raised();
        // With nothing raised an empty envelope comes back, so a comparison of its method fails
        // without reading past the list.
        return all.isEmpty() ? BaseDataModel{} : all.last();
    }
    QList<BaseDataModel> raisedOf(LEventCode code)
    {
        QList<BaseDataModel> out;
        for (const BaseDataModel &e : raised()) {
            if (e.Method == eventMethod(code))
                out << e;
        }
        return out;
    }

    // The set-up the server sends on GAME_INIT, and the start: two seats (me at 0), pawns at start.
    void seatAndStart(int start, int myPos = 0)
    {
        // The two seats face each other at 0 and 2, so mine at 0 puts the rival at 2 and the
        // reverse. Other values of myPos do not fit this sum or the seat list below.
        const int theirs = 2 - myPos;
        sendList(LEventCode::SEAT_POSITION, QList<PlayerPositionModel>{{2}, {0}});
        // Players are sent twice: first inactive with their pawns home at -1, then active with the
        // pawns at start. The start event comes last, once both seats are filled.
        sendList(LEventCode::SET_PLAYER_DATA,
                 QList<LPlayerData>{seatRecord(Rival, theirs, PlayerState::INACTIVE, -1),
                                    seatRecord(Me, myPos, PlayerState::INACTIVE, -1)});
        sendList(LEventCode::SET_PLAYER_DATA,
                 QList<LPlayerData>{seatRecord(Rival, theirs, PlayerState::ACTIVE, start),
                                    seatRecord(Me, myPos, PlayerState::ACTIVE, start)});
        event(LEventCode::GAME_START_RESPONSE);
    }

    // The seat is found by its board position, not by user. pawn(), offered() and sameBoard() use
    // the result directly, so the position has to be one that is in play.
    LPlayerController *seat(int pos) const { return table->GetPlayer(QString(), pos); }
    Pawn *pawn(int pos, int id) const { return seat(pos)->pawn(id); }

    // Both action times are 10 s, while the dice number and whether the timer is set are left to
    // the test.
    void turn(const QString &userId, int pos, int dice, bool setTimer = true)
    {
        LTurnModel turn;
        turn.UserId = userId;
        turn.Pos = pos;
        turn.TableActionTime = 10;
        turn.ActionTime = 10;
        turn.DiceNumber = dice;
        turn.SetTimer = setTimer;
        send(LEventCode::SET_PLAYER_TURN, turn);
    }
    void roll(const QString &userId, int pos, int dice)
    {
        DiceRollData data;
        data.UserId = userId;
        data.Pos = pos;
        data.DiceNumber = dice;
        send(LEventCode::ON_DICE_ROLL_RESPONSE, data);
    }
    void selection(const QString &userId, int pos, int dice, bool joiner = false)
    {
        PawnSelectenTimeDataModel data;
        data.UserId = userId;
        data.Pos = pos;
        data.TableActionTime = 10;
        data.ActionTime = 10;
        data.DiceNumber = dice;
        data.IsJoiner = joiner;
        send(LEventCode::PAWN_SELECTION_TIMER, data);
    }
    // Nothing here derives the target from the dice, so the caller has to keep the numbers
    // consistent: a plain move of 4 from 5 gives 9 as the target.
    void move(const QString &userId, int id, int dice, int from, int to)
    {
        PawnClickData data;
        data.UserId = userId;
        data.Index = id;
        data.DiceNumber = dice;
        data.FromPos = from;
        data.ToPos = to;
        send(LEventCode::ON_PAWN_CLICK_RESPONSE, data);
    }

    // A pawn counts as offered while it is enabled, so this reads the choice the player is
    // actually given and not what the rules would allow.
    QList<int> offered(int pos) const
    {
        QList<int> ids;
        for (Pawn *p : seat(pos)->Pawns()) {
            if (p->IsEnable())
                ids << p->ID();
        }
        return ids;
    }

    // Whether every pawn of the seats in play stands where the model says, and is on that cell's list.
    bool sameBoard(const rules::BoardState &model, const QList<int> &seats, QString *why = nullptr) const
    {
        for (int pos : seats) {
            LPlayerController *s = seat(pos);
            // Positions count along each seat's own path, so the same number means different cells
            // for different seats and the path has to be fetched per seat.
            const QList<Cell *> path = table->GetPath(s->HomePosition());
            for (Pawn *p : s->Pawns()) {
                const int expected = model.positions[pos][p->ID()];
                // A pawn at home has a negative position and no path cell, so just its number is
                // checked. Otherwise the position must lie within the path, as value() yields a
                // null cell beyond its end.
                const bool onCell = expected < 0 || path.value(expected)->PawnList().contains(p);
                // The number and the cell's list are kept separately and can drift apart; a pawn
                // numbered correctly but missing from its cell's list still fails.
                if (p->Position() != expected || !onCell) {
                    // The text describes the first mismatch found; when the boards agree, the
                    // caller's string is left as it was.
                    if (why)
                        *why = QStringLiteral("seat %1 pawn %2 at %3 (on its cell: %4), expected %5")
                                   .arg(pos)
                                   .arg(p->ID())
                                   .arg(p->Position())
                                   .arg(onCell)
                                   .arg(expected);
                    return false;
                }
            }
        }
        return true;
    }
};

// A resync of a two-player table: me at seat 0, the rival at seat 2, pawns where the lists say.
inline QList<SyncGameDataModel> syncOf(const QList<int> &mine, const QList<int> &rivals)
{
    QList<SyncGameDataModel> list;
    for (int pos : {0, 2}) {
        SyncGameDataModel record;
        record.UserId = pos == 0 ? Me : Rival;
        record.Pos = pos;
        const QList<int> &positions = pos == 0 ? mine : rivals;
        // Both lists need at least four entries, where the index is the pawn's id: {5, -1, -1, -1}
        // puts pawn 0 at 5 and leaves the others home.
        for (int id = 0; id < 4; ++id)
            record.PawnData.append({id, positions[id]});
        list << record;
    }
    return list;
}

// A started two-player table (me at seat 0) with the pawns where the test wants them; false when
// the table did not open.
inline bool startTwoSeatTable(OnlineTableRig &rig, const QList<int> &mine, const QList<int> &rivals,
                              GameMode mode = GameMode::CLASSIC)
{
    TableInfoModel info = onlineTable(mode);
    info.EvenOddCost = 2;
    if (!rig.openAndJoin(info))
        return false;
    // Everyone starts from home; the resync that follows then puts each pawn at its wanted
    // position, so the layout passes through the client's own resync handling.
    rig.seatAndStart(-1);
    rig.sendList(LEventCode::SYNC_GAME_DATA, syncOf(mine, rivals));
    // Half a second lets movement and timers set off by the resync settle before the test takes
    // over.
    rig.advance(0.5);
    return true;
}

} // namespace ludo::test
