/*
 * Plays a whole table in memory: a Referee is given a manual clock, seeded dice, a recording
 * output and a bank made of a map. Each message it sends is logged and passed to react(), which
 * updates the addressed player's mirror board and puts that player's answer on the clock.
 * Advancing the clock lets the answers reach the referee, which sends again, and so the game runs
 * on. Seat the players first, then drive the table with runUntil() or runUntilPhase().
 */
#pragma once

#include "referee/Referee.h"

#include "platform/json/Json.h"
#include "records/EventRequests.h"
#include "rules/ComputerOpponent.h"
#include "support/ManualClock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTest>

#include <memory>

namespace ludo::test {

using server::Referee;
using server::TableConfig;

struct Sent
{
    double at = 0;
    QString to;
    LEventCode code{};
    QJsonValue payload;
};

// Everything the referee sent, in order.
class RecordingOutput : public server::TableOutput
{
public:
    explicit RecordingOutput(Scheduler &clock) : m_clock(clock) {}
    void send(const QString &userId, LEventCode code, const QJsonValue &payload) override
    {
        // Logged before the callback, so a handler already finds the message in the list. The
        // handler gets a reference into that list, so it must not cause another send while it
        // still uses it.
        sent.append({m_clock.now(), userId, code, payload});
        if (onSend)
            onSend(sent.last());
    }
    QList<Sent> to(const QString &userId, std::optional<LEventCode> code = std::nullopt) const
    {
        QList<Sent> out;
        for (const Sent &s : sent) {
            if (s.to == userId && (!code || s.code == *code))
                out << s;
        }
        return out;
    }
    // Counts sends, so a message that goes to four players one by one counts four times.
    int count(LEventCode code) const
    {
        return int(std::count_if(sent.cbegin(), sent.cend(), [code](const Sent &s) { return s.code == code; }));
    }
    QList<Sent> sent;
    std::function<void(const Sent &)> onSend;

private:
    Scheduler &m_clock;
};

// Balances in paise, and the ledger's rows as the test sees them.
class FakeBank : public server::TableBank
{
public:
    // An unknown user gives nullopt here, while the charging methods below treat one as having
    // nothing.
    std::optional<qint64> balance(const QString &userId) const override
    {
        return balances.contains(userId) ? std::optional<qint64>(balances.value(userId)) : std::nullopt;
    }
    bool chargeEntries(const QString &, const QList<QString> &userIds, qint64 amount, QList<QString> *shortOf) override
    {
        // All or nothing: the first pass only lists who is short, and money is taken when nobody
        // is. With an amount of 500 and balances of 800 and 300, the second user is listed and
        // neither pays. shortOf must come in empty, as an id left in it would refuse the charge.
        for (const QString &id : userIds) {
            if (balances.value(id) < amount)
                shortOf->append(id);
        }
        if (!shortOf->isEmpty())
            return false;
        for (const QString &id : userIds)
            balances[id] -= amount;
        return true;
    }
    bool chargeEvenOdd(const QString &, const QString &userId, qint64 amount) override
    {
        if (balances.value(userId) < amount)
            return false;
        balances[userId] -= amount;
        return true;
    }
    void settle(const QString &, const QString &winnerId, qint64 prize, const QList<QString> &) override
    {
        // An empty winner pays nobody, yet the settlement is still counted.
        if (!winnerId.isEmpty())
            balances[winnerId] += prize;
        ++settlements;
    }
    QMap<QString, qint64> balances;
    int settlements = 0;
};

// Builds a request as the referee receives it, with numbers and flags as strings too. A "UserId"
// among the fields replaces the first argument.
inline QJsonObject request(const QString &userId, std::initializer_list<std::pair<const char *, QString>> fields = {})
{
    QJsonObject data{{QStringLiteral("UserId"), userId}};
    for (const auto &[key, value] : fields)
        data.insert(QLatin1String(key), value);
    return data;
}

// A screen at the table: it keeps its own board from the moves it is told of, capturing by
// itself as the real client does, and (when playing) rolls and clicks like a person would.
class MirrorClient
{
public:
    QString userId;
    int pos = -1;
    bool plays = true;
    double reaction = 0.5;
    rules::BoardState board;
    rules::RuleSet rules;
    // Moves after which this board disagreed with the message or with the referee's own board; it
    // stays 0 while both apply the same rules.
    int mismatches = 0;
    int moves = 0;

    void setUp(const TableConfig &config, const QList<int> &seats)
    {
        rules = rules::ruleSetFor(config.mode);
        board = rules::BoardState{};
        // Pawns begin at home where captured ones go back there and in TWOGOTI, otherwise on index
        // 0 of their path. This has to agree with the referee's start, since whole positions are
        // compared after each move.
        const int start = (config.capturedGoHome() || config.mode == GameMode::TWOGOTI) ? rules::AtHome : 0;
        for (int p : seats) {
            board.seats[p] = {true, PlayerState::ACTIVE, 0, p};
            board.positions[p] = {start, start, start, start};
        }
    }
};

// One table, its players as mirror clients, on the manual clock.
struct RefereeRig
{
    // The order of the members matters: output binds to the clock, and the referee, declared after
    // the objects it is given, is destroyed before them.
    ManualClock clock;
    RecordingOutput output{clock};
    server::SeededDice dice;
    FakeBank bank;
    TableConfig config;
    std::unique_ptr<Referee> referee;
    QList<MirrorClient> clients;

    explicit RefereeRig(TableConfig c, quint64 seed = 1) : dice(seed), config(std::move(c))
    {
        referee = std::make_unique<Referee>(config, clock, output, dice, &bank);
        // Connected once the referee exists, because react() reads from it. The lambda holds this,
        // so a rig must stay where it was built.
        output.onSend = [this](const Sent &s) { react(s); };
    }

    // The pointer leads into the list and may dangle once a client is added, so delayed work keeps
    // the id and looks the client up again.
    MirrorClient *client(const QString &userId)
    {
        for (MirrorClient &c : clients) {
            if (c.userId == userId)
                return &c;
        }
        return nullptr;
    }

    // Seats n people (u1, u2, ...) who each open the table; money enough for the bet.
    void seatPeople(int n, qint64 balance = 100000)
    {
        for (int i = 1; i <= n; ++i) {
            const QString id = QStringLiteral("u%1").arg(i);
            bank.balances[id] = balance;
            // The client is listed before seat() so that messages sent during seating find it, and
            // its pos is set before GAME_INIT, because react() needs it to choose pawns. A failed
            // QCOMPARE returns from here and leaves the rest unseated.
            MirrorClient c;
            c.userId = id;
            clients << c;
            const auto outcome = referee->seat({id, QStringLiteral("Player %1").arg(i), QString(), false});
            QCOMPARE(outcome, Referee::SeatOutcome::Seated);
            clients.last().pos = referee->posOf(id);
            referee->handle(id, LEventCode::GAME_INIT, request(id));
        }
    }

    void send(const QString &userId, LEventCode code, std::initializer_list<std::pair<const char *, QString>> fields = {})
    {
        referee->handle(userId, code, request(userId, fields));
    }

    // Runs inside the referee's send, so it only updates the mirror and schedules answers.
    // Messages to ids without a client, such as bots, are ignored.
    void react(const Sent &s)
    {
        MirrorClient *c = client(s.to);
        if (!c)
            return;
        const QJsonObject o = s.payload.toObject();
        switch (s.code) {
        case LEventCode::GAME_START_RESPONSE: {
            QList<int> seats;
            for (int p = 0; p < 4; ++p) {
                if (referee->board().seats[p].isPlayer)
                    seats << p;
            }
            c->setUp(config, seats);
            break;
        }
        case LEventCode::ON_PAWN_CLICK_RESPONSE: {
            const auto click = json::fromObject<PawnClickData>(o);
            const int seat = referee->posOf(click.UserId);
            const rules::MoveResult r = rules::applyMove(c->board, seat, click.Index, click.DiceNumber, c->rules);
            ++c->moves;
            // The referee's board is read while its send is still running, so it must have made
            // the move before announcing it.
            if (!r.valid || r.from != click.FromPos || r.to != click.ToPos || c->board.positions != referee->board().positions)
                ++c->mismatches;
            break;
        }
        case LEventCode::STANDUP_RESPONSE: {
            const auto info = json::fromObject<PlayerInfoModel>(o);
            c->board.seats[info.Pos].isPlayer = false;
            // The pawns are taken off as well, or they could still be captured here and spoil the
            // next comparison.
            c->board.positions[info.Pos] = {-1, -1, -1, -1};
            break;
        }
        case LEventCode::SET_PLAYER_TURN: {
            const auto turn = json::fromObject<LTurnModel>(o);
            // Only the player's own turn is answered, and only when its timer is set. The roll
            // repeats the number that came with the turn.
            if (c->plays && turn.UserId == c->userId && turn.SetTimer && config.mode != GameMode::DICE_TURBO) {
                const QString id = c->userId;
                const int number = turn.DiceNumber;
                clock.after(c->reaction, [this, id, number] {
                    // Asked again when the delay is over, since the player may have been told to
                    // stop in the meantime.
                    if (client(id)->plays)
                        send(id, LEventCode::ON_DICE_ROLL, {{"DiceNumber", QString::number(number)}});
                });
            }
            break;
        }
        case LEventCode::PAWN_SELECTION_TIMER:
        case LEventCode::SET_PLAYER_TURN_TURBO: {
            const QString owner = o.value(QLatin1String("UserId")).toString();
            const int number = o.value(QLatin1String("DiceNumber")).toInt();
            if (!c->plays || owner != c->userId)
                break;
            const rules::PawnSet candidates = rules::findMoveablePawns(c->board, c->pos, number);
            if (candidates.isEmpty())
                break;
            int choice = rules::chooseAIPawn(rules::makeAIView(c->board, c->pos, candidates, number));
            // A choice outside the movable pawns is replaced by the first of them, so a click
            // always names a pawn this board can move.
            if (!candidates.contains(choice))
                choice = candidates.first();
            const QString id = c->userId;
            clock.after(c->reaction, [this, id, choice, number] {
                if (client(id)->plays)
                    send(id, LEventCode::ON_PAWN_CLICK,
                     {{"Index", QString::number(choice)}, {"DiceNumber", QString::number(number)}});
            });
            break;
        }
        default:
            break;
        }
    }

    // Answers already on the clock are dropped too, as they check plays when they fire. The boards
    // go on following the game.
    void stopPlaying()
    {
        for (MirrorClient &c : clients)
            c.plays = false;
    }

    // Runs the clock until the table is over (or the limit), in small steps.
    bool runUntil(Referee::State state, double limit = 4000)
    {
        // The limit is clock time counted from now, not real time. The state is looked at after
        // each step of 0.05, so one that comes and goes within a step is missed.
        const double end = clock.now() + limit;
        while (referee->state() != state && clock.now() < end)
            clock.advance(0.05);
        return referee->state() == state;
    }
    bool runUntilPhase(Referee::Phase phase, const QString &owner = {}, double limit = 600)
    {
        const double end = clock.now() + limit;
        // An empty owner accepts anyone's phase. A closed table ends the wait early instead of
        // using up the limit.
        while (!(referee->phase() == phase && (owner.isEmpty() || referee->ownerId() == owner)) && clock.now() < end &&
               referee->state() != Referee::State::Closed)
            clock.advance(0.05);
        return referee->phase() == phase;
    }
};

} // namespace ludo::test
