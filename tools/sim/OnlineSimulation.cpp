#include "OnlineSimulation.h"
#include "OnlineProcesses.h"

#include "game/online/TournamentPanelController.h"
#include "game/pieces/Cell.h"
#include "game/pieces/Pawn.h"
#include "game/session/LEventController.h"
#include "game/session/OnlineTableRecord.h"
#include "game/session/OnlineTableSession.h"
#include "game/table/LGameController.h"
#include "game/table/LPlayerController.h"
#include "net/connection/Reachability.h"
#include "net/rest/APIController.h"
#include "net/rpc/RpcController.h"
#include "net/session/ServerManager.h"
#include "platform/cipher/Encrypt.h"
#include "platform/json/Json.h"
#include "platform/Log.h"
#include "platform/Scheduler.h"
#include "records/EventRecords.h"
#include "records/EventVocabulary.h"
#include "records/LGameRecords.h"
#include "rules/Rules.h"
#include "services/core/ApplicationManager.h"
#include "services/core/DeviceManager.h"
#include "services/core/SceneManager.h"
#include "services/feedback/ApplicationDialogManager.h"
#include "services/feedback/ToastController.h"
#include "services/preferences/PreferenceManager.h"
#include "services/preferences/PreferenceStore.h"

#include <QCoreApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <array>
#include <cstdio>
#include <memory>
#include <vector>

namespace ludo::sim {

namespace {

using Board = std::array<std::array<int, 4>, 4>;
constexpr int NoSeat = -9;

class AlwaysReachable : public net::Reachability
{
public:
    bool isReachable() const override { return true; }
};

enum class Fault { ShortDrop, LongDrop, Background, Resync, Restart };

// One player's phone: its connection (through its relay when faults are injected, else straight to
// the server), and for each game a fresh online table.
struct Screen
{
    int index = 0;
    QString userId, token, name;
    std::unique_ptr<ApplicationManager> application;
    std::unique_ptr<Relay> relay;
    std::unique_ptr<AlwaysReachable> reachability;
    std::unique_ptr<net::ServerManager> server;
    std::unique_ptr<LGameController> table;
    std::unique_ptr<OnlineTableSession> session;
    // Tournament runs: the profile call that brings the Guid the entry calls prove the user with,
    // the entry calls, the score feed the screen shows, and the entries bought in this run.
    std::unique_ptr<net::RpcController> rpc;
    std::unique_ptr<net::APIController> api;
    std::unique_ptr<TournamentPanelController> panel;
    QString guid;
    int entries = 0;
    QString entryRoom; // the room of the entry bought last
    QRandomGenerator rng;

    bool signedIn = false;
    bool playing = false; // a table is open
    bool leaving = false; // between a table's end and the next one
    QString roomId, lobbyId;
    rules::BoardState mirror;
    bool mirrorReady = false;
    QHash<QString, int> posOf;
    int walks = 0;       // walks begun and not yet ended
    double walkBackUntil = 0; // a captured pawn walks back (off every cell) until then, table time
    int moves = 0;       // moves seen in this room
    bool crossCheck = true;
    int waitOuts = 0;    // timers this player let run out in this game
    std::optional<Fault> atNextMove;
    std::optional<Fault> awaitingSync; // a fault whose recovery (the server's resync) has not come yet
    std::optional<Fault> lastFault;
};

QString faultName(Fault f)
{
    switch (f) {
    case Fault::ShortDrop:
        return QStringLiteral("short drop");
    case Fault::LongDrop:
        return QStringLiteral("long drop");
    case Fault::Background:
        return QStringLiteral("background pause in a move");
    case Fault::Resync:
        return QStringLiteral("resync in a move");
    case Fault::Restart:
        return QStringLiteral("app restart");
    }
    return {};
}

class Runner
{
public:
    explicit Runner(const OnlineOptions &options)
        : m_options(options), m_rules(rules::ruleSetFor(options.variant)), m_rng(options.seed)
    {
    }

    OnlineResult run()
    {
        if (m_options.faults || qEnvironmentVariableIsSet("LUDO_SIM_LOG")) {
            // The clients' log is kept (not printed) so that a table that gives up can say why.
            // LUDO_SIM_LOG=1 prints it as well; LUDO_SIM_LOG=0 keeps it without faults too.
            Log::setEnabled(true);
            qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
                static const bool printAll = qEnvironmentVariableIntValue("LUDO_SIM_LOG") == 1;
                if (type != QtDebugMsg || printAll)
                    fprintf(stderr, "%s\n", qPrintable(message));
            });
        }
        if (!prepare())
            return m_result;
        const double started = m_net.now();
        m_lastEvent = started;
        m_net.every(0.004, 0.004, [this] { advanceTables(); });
        m_net.every(1.0, 1.0, [this] { watch(); });
        if (m_options.faults) {
            m_net.every(2.0, 1.5, [this] { maybeFault(); });
            m_net.every(0.2, 0.2, [this] { restartServerWhenIdle(); });
        }
        for (Screen &s : m_screens)
            m_signInQueue << s.index;
        signInNext();
        QCoreApplication::exec();
        m_result.seconds = m_net.now() - started;
        if (m_result.stuck || m_result.tablesGivenUp > 0)
            m_result.details << QStringLiteral("seed %1: %2").arg(m_options.seed).arg(m_server.state());
        for (Screen &s : m_screens)
            closeTable(s);
        m_screens.clear();
        if (m_ledger.isValid()) {
            m_ledger.close();
            m_ledger = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("ludo-sim-ledger"));
        }
        m_server.stop();
        PreferenceManager::setStore(nullptr);
        Encrypt::clearInitVector();
        Scheduler::setInstance(nullptr);
        return m_result;
    }

private:
    struct Room
    {
        bool started = false;
        bool done = false;
        QHash<int, Board> beforeMove; // move number -> the board the first screen had
        QString handId;
        QSet<QString> putOut; // players sent out of the game
    };

    bool prepare()
    {
        Scheduler::setInstance(&m_tableClock);
        PreferenceStore::Options store;
        store.settingsPath = m_dir.filePath(QStringLiteral("prefs.ini"));
        store.keys.keyFilePath = m_dir.filePath(QStringLiteral("prefs.key"));
        store.keys.keyService = nullptr;
        m_store = std::make_unique<PreferenceStore>(store);
        PreferenceManager::setStore(m_store.get());

        m_server.executable = m_options.serverExecutable;
        if (!m_server.writeSettings(m_options))
            return fail(QStringLiteral("cannot write the server's settings"));
        const int perTable = tournament() ? 1 : m_options.bots ? std::max(1, m_options.players - 1) : m_options.players;
        const int count = perTable * m_options.tables;
        // Enough for every game of the run at the table's entry (the tournament's fee).
        const double entry = tournament() ? tournamentFee(m_options) : m_options.bet;
        const double deposit = entry > 0 ? entry * double(m_options.games + 10) : 0;
        for (int i = 0; i < count; ++i) {
            const QJsonObject user = m_server.createUser(QStringLiteral("Sim %1").arg(i + 1), deposit);
            if (user.isEmpty())
                return fail(QStringLiteral("ludo-server --create-user failed (%1)").arg(m_server.executable));
            Screen s;
            s.index = i;
            s.userId = user.value(QLatin1String("UserId")).toString();
            s.token = user.value(QLatin1String("UserToken")).toString();
            s.name = QStringLiteral("Sim %1").arg(i + 1);
            s.rng.seed(m_options.seed * 7919u + quint32(i));
            m_screens.push_back(std::move(s));
        }
        if (!m_server.start())
            return fail(QStringLiteral("ludo-server did not start: ") + QString::fromUtf8(m_server.errors()));
        if (m_options.bet > 0 || tournament()) {
            // The server's own database, read beside it (it writes in WAL mode, so a reader never
            // blocks it): the ledger rows of each game.
            m_ledger = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("ludo-sim-ledger"));
            m_ledger.setDatabaseName(m_server.databasePath());
            m_ledger.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
            if (!m_ledger.open())
                return fail(QStringLiteral("cannot read the server's ledger: ") + m_ledger.lastError().text());
        }
        for (Screen &s : m_screens)
            connectScreen(s);
        return true;
    }
    bool fail(const QString &why)
    {
        m_result.error = why;
        return false;
    }

    config::DeploymentSettings settingsFor(quint16 port) const
    {
        config::DeploymentSettings d;
        d.serverAddress = QStringLiteral("127.0.0.1:%1").arg(port);
        d.IsAllowHttp = true;
        d.APIBaseURL = QStringLiteral("http://127.0.0.1:%1/api/method").arg(port);
        d.BrandName = QStringLiteral("Ludo");
        d.GameServerKey = HubKey;
        d.APIKey = ApiKey;
        d.CipherIV = QString::fromLatin1(CipherIV.toHex());
        return d;
    }

    // The phone's connection objects, made again after a restart of the phone.
    void connectScreen(Screen &s)
    {
        s.application = std::make_unique<ApplicationManager>(&m_toast, nullptr);
        // The relay is there to cut and hold a connection; without faults it would only copy bytes,
        // and its sockets would triple the ones this process polls.
        if (m_options.faults)
            s.relay = std::make_unique<Relay>(m_net, m_server.port());
        s.reachability = std::make_unique<AlwaysReachable>();
        s.server = std::make_unique<net::ServerManager>(settingsFor(s.relay ? s.relay->port() : m_server.port()),
                                                        net::SignalRConnection::Dependencies{&m_net, s.reachability.get()});
        s.server->setTransports({signalr::TransportKind::WebSockets});
        s.server->activate();
        s.signedIn = false;
        if (tournament())
            connectTournamentCalls(s);
    }

    // The store is the process's: the screen that signs in (or reconnects after a fault) has its
    // token and profile there while it does.
    void useIdentity(const Screen &s)
    {
        PreferenceManager::SetSignedInUser(s.userId, s.name, s.token);
    }

    void signInNext()
    {
        if (m_signingIn || m_signInQueue.isEmpty())
            return;
        const int index = m_signInQueue.takeFirst();
        Screen &s = m_screens[size_t(index)];
        m_signingIn = true;
        useIdentity(s);
        s.server->Connect(
            [this, index] {
                Screen &s = m_screens[size_t(index)];
                s.server->ConnectUser(
                    s.userId,
                    [this, index] {
                        Screen &s = m_screens[size_t(index)];
                        s.signedIn = true;
                        openTable(s);
                        m_signingIn = false;
                        m_net.after(0, [this] { signInNext(); });
                    },
                    [this] {
                        m_result.error = QStringLiteral("a screen could not sign in");
                        QCoreApplication::exit(1);
                    });
            },
            [this](const QString &why) {
                m_result.error = QStringLiteral("a screen could not connect: ") + why;
                QCoreApplication::exit(1);
            });
    }

    TableInfoModel tableInfo() const
    {
        return onlineTableRecord(m_options.variant, m_options.bet, m_options.players, PinColor::red).value_or(TableInfoModel{});
    }

    void openTable(Screen &s, const QString &rejoinLobby = {}, const QString &rejoinRoom = {})
    {
        if (m_result.games >= m_options.games)
            return;
        // Once enough games have started no new table opens: the run ends when they are over, not
        // after another round of every table. With faults a started game may end without a winner
        // for the screens (all put out), so a round's worth more may start.
        if (rejoinRoom.isEmpty() && m_startedGames >= m_options.games + (m_options.faults ? m_options.tables : 0))
            return;
        if (m_restartPending && rejoinRoom.isEmpty())
            return; // every screen signs in again once the server is back
        if (!s.server || !s.signedIn)
            return;
        s.leaving = false;
        closeTable(s);
        LGameController::Options options;
        options.animated = false;
        s.table = std::make_unique<LGameController>(options);
        s.session = std::make_unique<OnlineTableSession>(s.server.get(), s.application.get(), s.table.get(), s.userId);
        s.playing = true;
        s.mirror = rules::BoardState{};
        s.mirrorReady = false;
        s.posOf.clear();
        s.walks = 0;
        s.moves = 0;
        s.waitOuts = 0;
        s.crossCheck = rejoinRoom.isEmpty();
        s.atNextMove.reset();
        const int index = s.index;
        LEventController *events = s.session->events();
        s.server->AttachEvent([this, index, events](const BaseDataModel &envelope) {
            before(m_screens[size_t(index)], envelope);
            events->EventResponse(envelope);
            after(m_screens[size_t(index)], envelope);
        });
        QObject::connect(events, &LEventController::fairDiceChecked, events, [this, index](const FairDiceCheck::Result &r) {
            switch (r.state) {
            case FairDiceCheck::Result::Verified: ++m_result.fairVerified; break;
            case FairDiceCheck::Result::Mismatch:
                ++m_result.fairMismatches;
                if (m_result.details.size() < 10)
                    m_result.details << QStringLiteral("seed %1, room %2, %3: fair dice: %4")
                                            .arg(m_options.seed)
                                            .arg(m_screens[size_t(index)].roomId, m_screens[size_t(index)].name, r.problem);
                break;
            case FairDiceCheck::Result::None: ++m_result.fairUnchecked; break;
            }
        });
        QObject::connect(s.session.get(), &OnlineTableSession::joined, s.session.get(), [this, index](const RoomInfo &room) {
            Screen &s = m_screens[size_t(index)];
            s.roomId = room.RoomId;
            s.lobbyId = room.LobbyId;
        });
        QObject::connect(s.table.get(), &LGameController::moveStarted, s.table.get(), [this, index] { ++m_screens[size_t(index)].walks; });
        // A captured pawn leaves its cell at once and keeps its number until it is back: the walk
        // back, and on the variants that send it home the pause and the step into the yard.
        QObject::connect(s.table.get(), &LGameController::pawnCaptured, s.table.get(), [this, index] {
            m_screens[size_t(index)].walkBackUntil = m_tableClock.now() + LGameController::biteDelay +
                                                     LGameController::HomeDelay + LGameController::moveDelay;
        });
        QObject::connect(s.table.get(), &LGameController::moveDone, s.table.get(), [this, index] {
            Screen &s = m_screens[size_t(index)];
            s.walks = std::max(0, s.walks - 1);
        });
        // The table gave up (a rejoin refused, a sign-in that failed): the screen is back in the lobby.
        QObject::connect(s.table.get(), &LGameController::leaveTable, s.table.get(), [this, index] {
            Screen &s = m_screens[size_t(index)];
            if (!s.playing)
                return;
            ++m_result.tablesGivenUp;
            if (m_result.givenUpWhy.size() < 5) {
                const QStringList lines = Log::recent();
                for (qsizetype i = lines.size() - 1; i >= 0; --i) {
                    if (lines[i].contains(QLatin1String("refused")) || lines[i].contains(QLatin1String("Failed")) ||
                        lines[i].contains(QLatin1String("failed"))) {
                        m_result.givenUpWhy << s.name + QStringLiteral(": ") + lines[i].left(300);
                        break;
                    }
                }
            }
            if (s.awaitingSync)
                ++m_result.gaveUp[faultName(*std::exchange(s.awaitingSync, std::nullopt))];
            finish(index);
        });
        QObject::connect(s.table.get(), &LGameController::phaseChanged, s.table.get(), [this, index] { act(m_screens[size_t(index)]); });
        QObject::connect(s.table.get(), &LGameController::pawnsOffered, s.table.get(),
                         [this, index](int pos, const QList<int> &ids) { choose(m_screens[size_t(index)], pos, ids); });
        if (tournament()) {
            openTournamentTable(s);
            return;
        }
        TableInfoModel info = tableInfo();
        if (!rejoinRoom.isEmpty()) {
            info.IsJoinRoom = true;
            info.IsNewJoiner = false;
            info.LobbyId = rejoinLobby;
            info.RoomId = rejoinRoom;
            info.IsSearchingEnable = false;
        } else {
            s.roomId.clear();
            s.lobbyId.clear();
        }
        if (!s.session->open(info))
            s.playing = false;
    }

    void closeTable(Screen &s)
    {
        if (s.server)
            s.server->DetachEvent();
        s.session.reset();
        s.table.reset();
        s.playing = false;
    }

    // The screen leaves a finished table and, while games are wanted, opens the next one.
    void finish(int index)
    {
        Screen &s = m_screens[size_t(index)];
        if (!s.playing)
            return;
        if (tournament())
            return finishTournament(index);
        s.playing = false;
        s.leaving = true;
        m_net.after(0, [this, index] {
            Screen &s = m_screens[size_t(index)];
            const QString lobby = s.lobbyId, room = s.roomId;
            closeTable(s);
            if (!s.server)
                return;
            s.server->LeaveRoom(lobby, room, [this, index](const net::ServerManager::RoomRef &) {
                m_net.after(0.05, [this, index] {
                    Screen &s = m_screens[size_t(index)];
                    s.leaving = false;
                    openTable(s);
                });
            });
        });
    }

    // --- the player's taps ---

    bool waitsOut(Screen &s)
    {
        // Now and then a timer runs out, never so often that the player is put out of the game.
        // With faults the outages run the timers out instead, and the skips are theirs.
        if (!m_options.faults && s.waitOuts < 2 && s.rng.bounded(40) == 0) {
            ++s.waitOuts;
            return true;
        }
        return false;
    }
    void act(Screen &s)
    {
        if (!s.table || !s.table->awaitingRoll() || s.table->currentTurnUserId() != s.userId || waitsOut(s))
            return;
        const double reaction = 0.1 + s.rng.bounded(0.7);
        QPointer<LGameController> table = s.table.get();
        const QString me = s.userId;
        m_tableClock.after(reaction, [table, me] {
            if (table && table->awaitingRoll() && table->currentTurnUserId() == me)
                table->tapDice();
        }, table);
    }
    void choose(Screen &s, int pos, const QList<int> &ids)
    {
        if (!s.table || ids.isEmpty() || s.posOf.value(s.userId, -1) != pos || waitsOut(s))
            return;
        const int id = ids.at(int(s.rng.bounded(quint32(ids.size()))));
        const double reaction = 0.1 + s.rng.bounded(0.9);
        QPointer<LGameController> table = s.table.get();
        m_tableClock.after(reaction, [table, pos, id] {
            if (table && table->awaitingPawn())
                table->tapPawn(pos, id);
        }, table);
    }

    // --- the boards ---

    bool walking(const Screen &s) const
    {
        if (s.walks > 0 || m_tableClock.now() < s.walkBackUntil)
            return true;
        for (int pos = 0; pos < 4; ++pos) {
            if (LPlayerController *seat = s.table->GetPlayer(QString(), pos)) {
                for (Pawn *p : seat->Pawns()) {
                    if (p->isMoving())
                        return true;
                }
            }
        }
        return false;
    }

    // The screen's board by seat, with every pawn checked against its cell's list and no cell
    // listing a pawn that is not there.
    Board boardOf(const Screen &s, QString *problem) const
    {
        Board board;
        int onCells = 0;
        QSet<Cell *> cells;
        for (int pos = 0; pos < 4; ++pos) {
            board[pos] = {NoSeat, NoSeat, NoSeat, NoSeat};
            LPlayerController *seat = s.table->GetPlayer(QString(), pos);
            if (!seat || !s.mirror.seats[pos].isPlayer)
                continue;
            const QList<Cell *> path = s.table->GetPath(seat->HomePosition());
            for (Cell *c : path)
                cells.insert(c);
            for (Pawn *p : seat->Pawns()) {
                const int at = p->Position();
                board[pos][p->ID()] = at;
                Cell *cell = at >= 0 ? path.value(at) : nullptr;
                if (cell) {
                    ++onCells;
                    if (!cell->PawnList().contains(p) && problem->isEmpty())
                        *problem = QStringLiteral("seat %1 pawn %2 at %3 is not on its cell's list").arg(pos).arg(p->ID()).arg(at);
                }
            }
        }
        int listed = 0;
        for (Cell *c : std::as_const(cells))
            listed += int(c->PawnList().size());
        if (listed != onCells && problem->isEmpty())
            *problem = QStringLiteral("the cells list %1 pawns, %2 stand on them").arg(listed).arg(onCells);
        return board;
    }
    static QString describe(const Board &b)
    {
        QStringList seats;
        for (int pos = 0; pos < 4; ++pos) {
            if (b[pos][0] == NoSeat)
                continue;
            seats << QStringLiteral("%1:[%2 %3 %4 %5]").arg(pos).arg(b[pos][0]).arg(b[pos][1]).arg(b[pos][2]).arg(b[pos][3]);
        }
        return seats.join(QLatin1Char(' '));
    }
    Board mirrorBoard(const Screen &s) const
    {
        Board b;
        for (int pos = 0; pos < 4; ++pos)
            b[pos] = s.mirror.seats[pos].isPlayer ? s.mirror.positions[pos] : std::array<int, 4>{NoSeat, NoSeat, NoSeat, NoSeat};
        return b;
    }
    void mismatch(const Screen &s, const QString &what)
    {
        ++m_result.mismatches;
        if (m_result.details.size() < 20)
            m_result.details << QStringLiteral("seed %1, room %2, %3 (move %4, last fault: %5): %6")
                                    .arg(m_options.seed)
                                    .arg(s.roomId, s.name)
                                    .arg(s.moves)
                                    .arg(s.lastFault ? faultName(*s.lastFault) : QStringLiteral("none"), what);
    }

    void before(Screen &s, const BaseDataModel &envelope)
    {
        m_lastEvent = m_net.now();
        if (!s.table || envelope.RoomId != s.roomId || s.roomId.isEmpty())
            return;
        const std::optional<LEventCode> code = parseEventMethod(envelope.Method);
        const bool isMove = code == LEventCode::ON_PAWN_CLICK_RESPONSE;
        if (!s.mirrorReady)
            return;
        if (walking(s)) {
            if (isMove)
                ++m_result.walkingAtMove;
            return;
        }
        QString problem;
        const Board mine = boardOf(s, &problem);
        const Board expected = mirrorBoard(s);
        if (s.awaitingSync) {
            // Recovering: the screen may have set events aside until the server's resync; what
            // counts is the board after it.
            if (!problem.isEmpty() || mine != expected)
                ++m_result.differedWhileRecovering;
            return;
        }
        ++m_result.boardsCompared;
        if (!problem.isEmpty())
            mismatch(s, problem);
        else if (mine != expected)
            mismatch(s, QStringLiteral("before %1 the screen has %2, the events give %3")
                            .arg(envelope.Method, describe(mine), describe(expected)));
        if (isMove && s.crossCheck) {
            Room &room = m_rooms[s.roomId];
            const int k = s.moves + 1;
            if (const auto it = room.beforeMove.constFind(k); it != room.beforeMove.constEnd()) {
                ++m_result.crossCompared;
                if (*it != mine)
                    mismatch(s, QStringLiteral("before move %1 another screen had %2, this one %3")
                                    .arg(k).arg(describe(*it), describe(mine)));
            } else {
                room.beforeMove.insert(k, mine);
            }
        }
    }

    template <class T> static QList<T> listOf(const QJsonValue &value)
    {
        return json::readList<T>(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)).value_or(QList<T>{});
    }

    void after(Screen &s, const BaseDataModel &envelope)
    {
        if (!s.table || envelope.RoomId != s.roomId || s.roomId.isEmpty())
            return;
        const std::optional<LEventCode> code = parseEventMethod(envelope.Method);
        if (!code)
            return;
        const int index = s.index;
        Room &room = m_rooms[s.roomId];
        switch (*code) {
        case LEventCode::SET_PLAYER_DATA:
            for (const LPlayerData &p : listOf<LPlayerData>(envelope.Data)) {
                if (p.Pos < 0 || p.Pos > 3)
                    continue;
                s.posOf.insert(p.UserId, p.Pos);
                s.mirror.seats[p.Pos] = {true, p.state, p.WinRank, p.Pos};
                if (p.state != PlayerState::WIN && p.PawnData.size() == 4) {
                    for (const LPawnDataModel &pawn : p.PawnData)
                        s.mirror.positions[p.Pos][pawn.Index & 3] = pawn.Position;
                }
            }
            break;
        case LEventCode::SYNC_GAME_DATA: {
            bool moved = s.moves > 0; // the resync places pawns that moves this screen never saw put there
            for (const SyncGameDataModel &p : listOf<SyncGameDataModel>(envelope.Data)) {
                if (p.Pos < 0 || p.Pos > 3)
                    continue;
                s.posOf.insert(p.UserId, p.Pos);
                s.mirror.seats[p.Pos].isPlayer = true;
                s.mirror.seats[p.Pos].homePosition = p.Pos;
                for (const LPawnDataModel &pawn : p.PawnData) {
                    moved = moved || s.mirror.positions[p.Pos][pawn.Index & 3] != pawn.Position ||
                            pawn.Position != startPosition();
                    s.mirror.positions[p.Pos][pawn.Index & 3] = pawn.Position;
                }
            }
            s.walks = 0; // a resync stops every walk
            if (s.awaitingSync) {
                ++m_result.recovered[faultName(*std::exchange(s.awaitingSync, std::nullopt))];
            } else if (moved) {
                // A resync no fault asked for after moves this screen did not see: its connection
                // was lost and the events in between not replayed, or its join started the game
                // and the first move came before its state (the state it gets before any move
                // changes nothing). Its board is still checked against its events; its move count
                // is no longer in step with the others'.
                ++m_result.unplannedResyncs;
                s.crossCheck = false;
            }
            break;
        }
        case LEventCode::GAME_HAND_ID:
            if (room.handId.isEmpty())
                room.handId = json::fromObject<HandIdDataModel>(envelope.Data.toObject()).HandId;
            break;
        case LEventCode::GAME_START_RESPONSE:
            if (!room.started) {
                room.started = true;
                ++m_startedGames;
            }
            break;
        case LEventCode::SET_PLAYER_TURN:
        case LEventCode::SET_PLAYER_TURN_TURBO:
            s.mirrorReady = true;
            break;
        case LEventCode::STANDUP_RESPONSE: {
            const auto info = json::fromObject<PlayerInfoModel>(envelope.Data.toObject());
            if (info.Pos >= 0 && info.Pos < 4) {
                s.mirror.seats[info.Pos].isPlayer = false;
                s.mirror.positions[info.Pos] = {-1, -1, -1, -1};
            }
            break;
        }
        case LEventCode::ON_PAWN_CLICK_RESPONSE: {
            const auto click = json::fromObject<PawnClickData>(envelope.Data.toObject());
            const int pos = s.posOf.value(click.UserId, -1);
            ++s.moves;
            if (&s == &m_screens[size_t(firstOf(s.roomId))])
                ++m_result.moves;
            if (pos < 0) {
                mismatch(s, QStringLiteral("a move of %1, who has no seat").arg(click.UserId));
                break;
            }
            const rules::MoveResult r = rules::applyMove(s.mirror, pos, click.Index & 3, click.DiceNumber, m_rules);
            if (!r.valid || r.to != click.ToPos || (r.from != click.FromPos && r.from >= 0))
                mismatch(s, QStringLiteral("move %1 of seat %2 pawn %3 by %4 from %5 to %6 is not what the rules play (%7 to %8)")
                                .arg(s.moves).arg(pos).arg(click.Index).arg(click.DiceNumber).arg(click.FromPos)
                                .arg(click.ToPos).arg(r.valid ? QString::number(r.from) : QStringLiteral("no move"))
                                .arg(r.to));
            if (s.atNextMove) {
                const Fault f = *std::exchange(s.atNextMove, std::nullopt);
                if (f == Fault::Resync) {
                    s.session->events()->OnApplicationForground();
                } else if (f == Fault::Background) {
                    // The phone goes to the background while the pawn walks: nothing in or out, then back.
                    s.relay->hold(true);
                    m_net.after((2 + s.rng.bounded(2.0)) * m_options.pace, [this, index] {
                        Screen &s = m_screens[size_t(index)];
                        s.relay->hold(false);
                        if (s.application)
                            Q_EMIT s.application->OnApplicationForground();
                    });
                }
            }
            break;
        }
        case LEventCode::SET_WINNER:
        case LEventCode::TOURNY_GAME_END:
            if (!room.done) {
                room.done = true;
                ++m_result.games;
                if (m_options.bet > 0 && *code == LEventCode::SET_WINNER)
                    checkMoney(s, room, listOf<LWinningDataModel>(envelope.Data));
                if (tournament() && *code == LEventCode::TOURNY_GAME_END)
                    checkTournamentEnd(s, json::fromObject<TournyGameEndData>(envelope.Data.toObject()));
                if (m_options.faults && m_result.games % 10 == 0)
                    m_restartPending = true;
                if (m_result.games >= m_options.games)
                    m_net.after(0, [] { QCoreApplication::exit(0); });
            }
            if (s.awaitingSync)
                ++m_result.overFirst[faultName(*std::exchange(s.awaitingSync, std::nullopt))];
            finish(index);
            break;
        case LEventCode::GAME_LEAVE_RESPONSE:
            room.putOut.insert(s.userId);
            if (s.awaitingSync)
                ++m_result.putOut[faultName(*std::exchange(s.awaitingSync, std::nullopt))];
            finish(index);
            break;
        default:
            break;
        }
    }
    // Where the pawns stand when a game starts: on the start cell where a captured pawn goes back
    // there, else at home.
    int startPosition() const
    {
        return m_rules.capturedPawnToStart && m_options.variant != GameMode::TWOGOTI ? 0 : rules::AtHome;
    }

    // The money of one paid game, read from the ledger when its winners are announced (the prize
    // is written before they are sent): each player's entry under the game's hand id, the winner's
    // prize (none for a winner who was sent out), the prize the screens show, and no other row.
    void checkMoney(const Screen &s, const Room &room, const QList<LWinningDataModel> &winners)
    {
        ++m_result.moneyChecked;
        const qint64 bet = qRound64(m_options.bet * 100);
        const qint64 prize = bet * m_options.players * PrizePercent / 100;
        QStringList problems;
        if (room.handId.isEmpty() || winners.isEmpty())
            problems << QStringLiteral("no hand id or no winners");
        QHash<QString, qint64> entries;
        QHash<QString, qint64> prizes;
        const QList<LedgerRow> ledger = ledgerRows(room.handId, problems);
        const int rows = int(ledger.size());
        for (const LedgerRow &row : ledger) {
            const QString &user = row.userId;
            const QString &kind = row.kind;
            const qint64 amount = row.amount;
            if (kind == QLatin1String("entry"))
                entries[user] += amount;
            else if (kind == QLatin1String("winning"))
                prizes[user] += amount;
            else
                problems << QStringLiteral("a row of kind %1 for %2").arg(kind, user);
        }
        for (const LWinningDataModel &w : winners) {
            if (entries.value(w.UserId) != -bet)
                problems << QStringLiteral("%1 paid %2 paise, the entry is %3").arg(w.UserId).arg(-entries.value(w.UserId)).arg(bet);
        }
        if (entries.size() != winners.size())
            problems << QStringLiteral("%1 entries for %2 players").arg(entries.size()).arg(winners.size());
        const LWinningDataModel *first = nullptr;
        for (const LWinningDataModel &w : winners) {
            if (w.Rank == 1)
                first = &w;
        }
        if (first) {
            const bool paid = !room.putOut.contains(first->UserId);
            const qint64 expected = paid ? prize : 0;
            if (prizes.value(first->UserId) != expected || prizes.size() != (paid ? 1 : 0))
                problems << QStringLiteral("the winner %1 got %2 paise of %3 prize rows, the prize is %4")
                                .arg(first->UserId).arg(prizes.value(first->UserId)).arg(prizes.size()).arg(expected);
            if (paid && qRound64(first->WinAmt * 100) != prize)
                problems << QStringLiteral("the screens show a prize of %1").arg(first->WinAmt);
        }
        if (problems.isEmpty())
            return;
        ++m_result.moneyMismatches;
        if (m_result.details.size() < 20)
            m_result.details << QStringLiteral("seed %1, room %2, %3, hand %4 (%5 rows): money: %6")
                                    .arg(m_options.seed)
                                    .arg(s.roomId, s.name, room.handId)
                                    .arg(rows)
                                    .arg(problems.join(QStringLiteral("; ")));
    }

    struct LedgerRow
    {
        QString userId, kind;
        qint64 amount = 0;
    };
    // The ledger rows written under one reference (a hand id, a tournament entry's).
    QList<LedgerRow> ledgerRows(const QString &reference, QStringList &problems) const
    {
        QList<LedgerRow> rows;
        QSqlQuery q(m_ledger);
        q.prepare(QStringLiteral("SELECT UserId, Kind, Amount FROM ledger WHERE Reference = ?"));
        q.addBindValue(reference);
        if (!q.exec())
            problems << QStringLiteral("the ledger cannot be read: ") + q.lastError().text();
        while (q.next())
            rows << LedgerRow{q.value(0).toString(), q.value(1).toString(), q.value(2).toLongLong()};
        return rows;
    }

    // --- tournament tables: each game an entry bought with jointournament, played solo on the
    // tournament's port, and its end checked against the screen, the board and the ledger ---

    void connectTournamentCalls(Screen &s)
    {
        net::RpcController::Options rpc;
        rpc.network = &m_network;
        rpc.allowHttp = true;
        rpc.server = s.server.get();
        rpc.scheduler = &m_net;
        s.rpc = std::make_unique<net::RpcController>(rpc);
        s.rpc->activate();
        s.api = std::make_unique<net::APIController>(s.server.get(), &m_net);
        s.api->activate();
        // The connection signs the user in from the process's profile each time it comes up (the
        // moves to the tournament's port and back): this screen's profile, set as it comes up.
        const int index = s.index;
        // (The notifying signal: the one with the states keeps still while the connection switches.)
        QObject::connect(s.server.get(), &net::ServerManager::connectionStateChanged, s.server.get(), [this, index] {
            Screen &s = m_screens[size_t(index)];
            if (s.server && s.server->ConnectionState() == signalr::ConnectionState::Connected)
                useTournamentIdentity(s);
        });
    }
    // The signed-in user with the Guid the entry calls prove it by.
    void useTournamentIdentity(const Screen &s)
    {
        UserProfileModel profile;
        profile.UserId = s.userId;
        profile.UName = s.name;
        profile.Name = s.name;
        profile.Guid = s.guid;
        PreferenceManager::SetUserProfile(profile);
        PreferenceManager::SetUserToken(s.token);
    }

    void openTournamentTable(Screen &s)
    {
        // The score feed above the board, fed as the table binding feeds it.
        s.panel = std::make_unique<TournamentPanelController>();
        s.panel->setLocalUserId(s.userId);
        TournamentPanelController *panel = s.panel.get();
        QObject::connect(s.session->events(), &LEventController::pointsReceived, panel,
                         [panel](const QList<PlayerPointsDataModel> &points, bool) { panel->applyPoints(points); });
        s.roomId.clear();
        s.lobbyId.clear();
        buyEntry(s.index, s.session.get());
    }

    void tournamentProblem(const Screen &s, const QString &what)
    {
        ++m_result.scoreMismatches;
        if (m_result.details.size() < 20)
            m_result.details << QStringLiteral("seed %1, room %2, %3: tournament: %4").arg(m_options.seed).arg(s.roomId, s.name, what);
    }

    // The entry, bought as the shell buys it: the profile first (for the Guid), then jointournament;
    // its answer opens the table, whose session moves to the tournament's port and joins there.
    void buyEntry(int index, QPointer<OnlineTableSession> session)
    {
        Screen &s = m_screens[size_t(index)];
        if (!session || session != s.session.get() || !s.playing)
            return;
        if (s.guid.isEmpty()) {
            useIdentity(s);
            s.rpc->GetUserData(s.userId, [this, index, session](const UserProfileModel &profile) {
                Screen &s = m_screens[size_t(index)];
                if (profile.Guid.isEmpty()) {
                    m_result.error = QStringLiteral("getprofile gave %1 no Guid").arg(s.name);
                    QCoreApplication::exit(1);
                    return;
                }
                s.guid = profile.Guid;
                buyEntry(index, session);
            });
            return;
        }
        useTournamentIdentity(s);
        s.api->JoinTournament(
            TournamentId,
            [this, index, session](const CurrentGameDataModel &game) {
                Screen &s = m_screens[size_t(index)];
                // A table not joined yet is answered again, not bought again.
                if (game.RoomId != std::exchange(s.entryRoom, game.RoomId))
                    ++s.entries;
                if (!session || session != s.session.get() || !s.playing)
                    return; // never joined: the server withdraws the table and refunds the fee
                const QString port = QStringLiteral("127.0.0.1:%1").arg(m_server.tournamentPort());
                if (qRound64(game.Bet * 100) != qRound64(tournamentFee(m_options) * 100) || game.TId != TournamentId ||
                    game.PluginUrl != port || game.gameMode != GameMode::TOURNAMENT || game.MaxPlayer != 1)
                    tournamentProblem(s, QStringLiteral("the entry's answer names fee %1, tournament %2, server %3 (not %4)")
                                             .arg(game.Bet).arg(game.TId, game.PluginUrl, port));
                if (!s.session->open(tournamentTableRecord(game)))
                    s.playing = false;
            },
            [this, index, session] {
                // Refused (the server's reason went to the toast); tried again a moment later.
                ++m_result.entriesRefused;
                m_net.after(1.0, [this, index, session] { buyEntry(index, session); });
            });
    }

    // The end of a tournament game: the score is the points the screen showed and the points the
    // board gives (no captures at a solo table: the pawns' cells and 50 for each pawn home), the
    // entries left are the limit less the entries bought, and the entry is stored with that score
    // and paid by exactly its fee.
    void checkTournamentEnd(const Screen &s, const TournyGameEndData &end)
    {
        ++m_result.scoresChecked;
        QStringList problems;
        const int pos = s.posOf.value(s.userId, -1);
        int points = 0;
        if (pos >= 0) {
            for (int id = 0; id < 4; ++id)
                points += std::max(s.mirror.positions[pos][id], 0);
            points += 50 * s.mirror.finishedPawns(pos);
        }
        if (s.panel && end.YourScore != s.panel->yourScore())
            problems << QStringLiteral("the screen shows %1 points").arg(s.panel->yourScore());
        if (end.YourScore != points)
            problems << QStringLiteral("the board gives %1 points").arg(points);
        const qint64 left = tournamentMaxEntry(m_options) - s.entries;
        if (end.EntryLeft != left)
            problems << QStringLiteral("%1 entries left, the user bought %2 of %3").arg(end.EntryLeft).arg(s.entries).arg(tournamentMaxEntry(m_options));
        if (end.TopScore < end.YourScore)
            problems << QStringLiteral("the best score %1 is below this one").arg(end.TopScore);
        if (!problems.isEmpty())
            tournamentProblem(s, QStringLiteral("the end says %1 points: ").arg(end.YourScore) + problems.join(QStringLiteral("; ")));

        ++m_result.moneyChecked;
        QStringList money;
        QSqlQuery q(m_ledger);
        q.prepare(QStringLiteral("SELECT Reference, State, Score FROM tournament_entries WHERE TId = ? AND UserId = ?"
                                 " ORDER BY Id DESC LIMIT 1"));
        q.addBindValue(TournamentId);
        q.addBindValue(s.userId);
        if (!q.exec() || !q.next()) {
            money << QStringLiteral("no entry stored");
        } else {
            const QString reference = q.value(0).toString();
            if (q.value(1).toString() != QLatin1String("done") || q.value(2).toInt() != end.YourScore)
                money << QStringLiteral("the entry is %1 with score %2").arg(q.value(1).toString(), q.value(2).toString());
            const qint64 fee = qRound64(tournamentFee(m_options) * 100);
            qint64 paid = 0;
            const QList<LedgerRow> rows = ledgerRows(reference, money);
            for (const LedgerRow &row : rows) {
                if (row.kind == QLatin1String("tournament_entry") && row.userId == s.userId)
                    paid -= row.amount;
                else
                    money << QStringLiteral("a row of kind %1 for %2").arg(row.kind, row.userId);
            }
            if (paid != fee || rows.isEmpty())
                money << QStringLiteral("%1 paise paid in %2 rows, the fee is %3").arg(paid).arg(rows.size()).arg(fee);
        }
        if (money.isEmpty())
            return;
        ++m_result.moneyMismatches;
        if (m_result.details.size() < 20)
            m_result.details << QStringLiteral("seed %1, room %2, %3: tournament money: %4")
                                    .arg(m_options.seed).arg(s.roomId, s.name, money.join(QStringLiteral("; ")));
    }

    // Out of the room and back to the default server as the end dialog's buttons leave, then the
    // next entry. A table that gave up is back on the default server already.
    void finishTournament(int index)
    {
        Screen &s = m_screens[size_t(index)];
        s.playing = false;
        s.leaving = true;
        const auto next = [this, index] {
            m_net.after(0, [this, index] {
                Screen &s = m_screens[size_t(index)];
                closeTable(s);
                s.leaving = false;
                openTable(s);
            });
        };
        if (!s.session || !s.session->IsOnTournamentServer())
            return next();
        QPointer<LGameController> table = s.table.get();
        QObject::connect(table, &LGameController::leaveTable, table, next);
        m_net.after(0, [table] {
            if (table)
                table->LeavePlayerResponse();
        });
    }

    int firstOf(const QString &roomId) const
    {
        for (const Screen &s : m_screens) {
            if (s.playing && s.roomId == roomId && s.crossCheck)
                return s.index;
        }
        return 0;
    }

    // --- faults, one at a time ---

    void maybeFault()
    {
        if (m_faultBusy || m_signingIn || !m_signInQueue.isEmpty())
            return;
        QList<int> candidates;
        for (const Screen &s : m_screens) {
            if (s.playing && !s.leaving && s.server && s.mirrorReady && !s.roomId.isEmpty() &&
                !m_rooms.value(s.roomId).done)
                candidates << s.index;
        }
        if (candidates.isEmpty() || m_rng.bounded(3) != 0)
            return;
        const int index = candidates.at(int(m_rng.bounded(quint32(candidates.size()))));
        Screen &s = m_screens[size_t(index)];
        const Fault fault = Fault(m_rng.bounded(5));
        ++m_result.faults;
        ++m_result.faultsByKind[faultName(fault)];
        s.awaitingSync = fault;
        s.lastFault = fault;
        // Events of the outage may never reach this screen: its moves are no longer counted in
        // step with the others'.
        s.crossCheck = false;
        m_faultBusy = true;
        useIdentity(s);
        double settle = 3;
        switch (fault) {
        case Fault::ShortDrop:
            s.relay->drop(0.3);
            settle = HubDisconnectTimeout;
            break;
        case Fault::LongDrop:
            s.relay->drop(HubDisconnectTimeout + 1.5);
            settle = HubDisconnectTimeout + 8;
            break;
        case Fault::Background:
        case Fault::Resync:
            s.atNextMove = fault;
            settle = 6;
            break;
        case Fault::Restart: {
            // The app is killed and started again: a new connection and a new table that joins its
            // room by ids.
            const QString lobby = s.lobbyId, room = s.roomId;
            closeTable(s);
            s.server.reset();
            s.relay.reset();
            s.signedIn = false;
            m_net.after(0.5, [this, index, lobby, room] {
                Screen &s = m_screens[size_t(index)];
                connectScreen(s);
                useIdentity(s);
                s.server->Connect(
                    [this, index, lobby, room] {
                        Screen &s = m_screens[size_t(index)];
                        s.server->ConnectUser(s.userId, [this, index, lobby, room] {
                            Screen &s = m_screens[size_t(index)];
                            s.signedIn = true;
                            if (m_rooms.value(room).done)
                                openTable(s);
                            else
                                openTable(s, lobby, room);
                        }, {});
                    },
                    {});
            });
            settle = 8;
            break;
        }
        }
        m_net.after(settle, [this] { m_faultBusy = false; });
    }

    // --- the clocks ---

    void advanceTables()
    {
        const double now = m_net.now();
        if (m_lastWall > 0)
            m_tableClock.advance((now - m_lastWall) / m_options.pace);
        m_lastWall = now;
    }
    // Between games: once no game runs, the server stops and starts again on its data, and every
    // screen connects and signs in anew.
    void restartServerWhenIdle()
    {
        if (!m_restartPending || m_faultBusy || m_signingIn || !m_signInQueue.isEmpty())
            return;
        for (const Screen &s : m_screens) {
            if (s.leaving || (s.playing && m_rooms.value(s.roomId).started && !m_rooms.value(s.roomId).done))
                return;
        }
        for (Screen &s : m_screens) {
            closeTable(s);
            s.server.reset();
            s.relay.reset();
            s.signedIn = false;
            s.awaitingSync.reset();
        }
        m_server.stop();
        if (!m_server.start()) {
            m_result.error = QStringLiteral("ludo-server did not start again");
            QCoreApplication::exit(1);
            return;
        }
        ++m_result.serverRestarts;
        m_restartPending = false;
        for (Screen &s : m_screens) {
            connectScreen(s);
            m_signInQueue << s.index;
        }
        signInNext();
    }
    void watch()
    {
        if (m_net.now() - m_lastEvent > m_options.stallSeconds) {
            m_result.stuck = true;
            QCoreApplication::exit(1);
        }
    }

    bool tournament() const { return m_options.variant == GameMode::TOURNAMENT; }

    OnlineOptions m_options;
    rules::RuleSet m_rules;
    QRandomGenerator m_rng;
    OnlineResult m_result;
    // The network and the relays run on real time; the tables on a clock that runs 1/pace as fast,
    // matching the referee's paced waits.
    Scheduler m_net{Scheduler::Driver::Real};
    Scheduler m_tableClock{Scheduler::Driver::Manual};
    double m_lastWall = 0;
    double m_lastEvent = 0;
    QTemporaryDir m_dir;
    std::unique_ptr<PreferenceStore> m_store;
    ToastController m_toast;
    ApplicationDialogManager m_dialogs;
    SceneManager m_scenes;
    DeviceManager m_device{nullptr};
    QNetworkAccessManager m_network; // the screens' profile calls
    ServerChild m_server;
    QSqlDatabase m_ledger;
    std::vector<Screen> m_screens;
    QHash<QString, Room> m_rooms;
    QList<int> m_signInQueue;
    bool m_signingIn = false;
    bool m_faultBusy = false;
    bool m_restartPending = false;
    qint64 m_startedGames = 0;
};

} // namespace

OnlineResult runOnline(const OnlineOptions &options)
{
    Runner runner(options);
    return runner.run();
}

} // namespace ludo::sim
