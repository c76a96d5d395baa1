/*
 * Moves an online table into its server room, out of it and back in after an interruption. The
 * table's signals start a join, a tournament table first moving the connection to its own server;
 * a granted join hands the room to the event controller and asks for the game's initial state. A
 * return to the foreground or a new connection leads to a rejoin or a fresh join, as m_canRejoin
 * decides. m_joining, m_switching and m_leaving keep these asynchronous paths apart, and callbacks
 * hold a QPointer since answers can outlive the session. Failures meet in giveUp(), which restores
 * the default server before the table finishes.
 */
#include "game/session/OnlineTableSession.h"

#include "game/session/LEventController.h"
#include "game/table/LGameController.h"
#include "net/session/ServerManager.h"
#include "platform/Log.h"
#include "services/core/ApplicationManager.h"
#include "services/feedback/ApplicationDialogManager.h"
#include "services/preferences/Constant.h"
#include "records/Vocabulary.h"

#include <QUuid>

namespace ludo {

namespace {

QString timed(const QString &text) { return Log::timed("LGameController", text); }

void showLoader(const QString &text)
{
    if (ApplicationDialogManager *dialogs = ApplicationDialogManager::Instance())
        dialogs->ShowLoader(text);
}

void hideLoader()
{
    if (ApplicationDialogManager *dialogs = ApplicationDialogManager::Instance())
        dialogs->HideLoader();
}

QString roomIds(const RoomInfo &room)
{
    return QStringLiteral(":::LobbyId::%1::RoomId:%2").arg(room.LobbyId, room.RoomId);
}

} // namespace

OnlineTableSession::OnlineTableSession(net::ServerManager *server, ApplicationManager *application,
                                       LGameController *table, const QString &userId, QObject *parent)
    : QObject(parent), m_server(server), m_table(table), m_events(new LEventController(server, table, userId, this)),
      m_userId(userId)
{
    m_events->activate();
    connect(m_table, &LGameController::joinWanted, this, &OnlineTableSession::InitGameJoin);
    // A tournament table asks for no join: its session moves to the tournament's server once the
    // table has started, and joins there.
    connect(m_table, &LGameController::startedChanged, this, [this] {
        // The state is read back here, so a change to "not started" does not trigger a join.
        if (m_table && m_table->isStarted() && isTournamentTable())
            InitGameJoin();
    });
    connect(m_table, &LGameController::roomLeaveWanted, this, &OnlineTableSession::leaveRoom);
    if (application)
        connect(application, &ApplicationManager::OnApplicationForground, this,
                &OnlineTableSession::OnApplicationForground);
    if (m_server) {
        connect(m_server, &net::ServerManager::ConnectionStateChanged, this,
                [this](signalr::HubConnection *, signalr::ConnectionState, signalr::ConnectionState state) {
                    // Only the arrival in Connected counts; the other transitions of the
                    // connection are ignored.
                    if (state == signalr::ConnectionState::Connected)
                        OnReconnectedToServer();
                });
    }
}

// m_events is a child of this object, so it still exists here: QObject deletes children only after
// this body has run.
OnlineTableSession::~OnlineTableSession() { m_events->deactivate(); }

bool OnlineTableSession::open(const TableInfoModel &table)
{
    // Clears what belonged to the previous table; otherwise recoveryRoom() could fall back on the
    // ids of a room already left. m_switching and m_onTournamentServer stay as they are, because
    // they describe the connection and not the table.
    m_currentRoom = RoomInfo{};
    m_canRejoin = false;
    m_leaving = false;
    m_joining = false;
    return m_table && m_table->OpenOnline(table, m_userId);
}

bool OnlineTableSession::isTournamentTable() const
{
    return m_table && m_table->tableInfo().gameMode == GameMode::TOURNAMENT;
}

// Expects m_table and m_server to be set, which InitGameJoin has checked before it comes here.
void OnlineTableSession::InitGameServer()
{
    const QString address = m_table->tableInfo().PluginUrl;
    LUDO_LOG(timed(QStringLiteral("InitGameServer::") + address));
    QPointer<OnlineTableSession> self(this);
    // The switch refuses a host the installation does not name (the server's answer named it);
    // the connection then never left the default server.
    m_onTournamentServer = m_server->IsAllowedServer(address);
    m_switching = true;
    m_server->SwitchServer(
        false, address,
        [self] {
            if (!self)
                return;
            // Has to be cleared before InitGameJoin, which returns at once while a switch is
            // running. With m_onTournamentServer set, that second pass skips the server move and
            // sends the join itself.
            self->m_switching = false;
            self->InitGameJoin();
        },
        [self](const QString &why) {
            if (!self)
                return;
            // Cleared first because giveUp() may start a switch of its own, back to the default
            // server.
            self->m_switching = false;
            self->giveUp(QStringLiteral("::::SwitchServer failed::") + why, why);
        });
}

// Runs `then` whether the switch was needed, succeeded or failed, and even if the session has been
// destroyed meanwhile. A caller's `then` must therefore check its own QPointer before it touches
// the session.
void OnlineTableSession::InitDefaultServer(std::function<void()> then)
{
    if (!m_onTournamentServer || !m_server) {
        if (then)
            then();
        return;
    }
    // Cleared before the switch is answered, so a second call in the meantime starts no other
    // switch and runs its `then` at once.
    m_onTournamentServer = false;
    m_switching = true;
    QPointer<OnlineTableSession> self(this);
    const auto done = [self, then](bool ok, const QString &why) {
        if (self)
            self->m_switching = false;
        // A failed return is only reported to the player; `then` still runs, so the table can
        // close all the same.
        if (!ok)
            if (ApplicationManager *application = ApplicationManager::Instance())
                application->ShowToast(why, true);
        if (then)
            then();
    };
    m_server->SwitchServer(
        true, QString(), [done] { done(true, {}); }, [done](const QString &why) { done(false, why); });
}

bool OnlineTableSession::isConnected() const
{
    return m_server && m_server->ConnectionState() == signalr::ConnectionState::Connected;
}

// --- joining ---

void OnlineTableSession::InitGameJoin()
{
    if (!m_table || !m_server)
        return;
    // One join at a time: the connection coming up while a join waits for it must not start a
    // second one (two create-and-joins would make two rooms).
    if (m_joining || m_switching)
        return;
    // A tournament table is joined on the tournament's server.
    if (isTournamentTable() && !m_onTournamentServer && !m_table->tableInfo().PluginUrl.isEmpty())
        return InitGameServer();
    // Stays set until a final answer: joinedAction and the callbacks made by refused() are the
    // places that clear it during a join.
    m_joining = true;
    LUDO_LOG(QStringLiteral("InitGameJoin"));
    const TableInfoModel info = m_table->tableInfo();
    // The answers may come after this session is gone (the table closed while its join was out):
    // like the rejoin's and the leave's, they then do nothing.
    QPointer<OnlineTableSession> self(this);
    const auto joinedAction = [self](const net::ServerManager::RoomRef &room) {
        if (!self)
            return;
        self->m_joining = false;
        if (room)
            self->OnJoinGame(*room);
    };
    const auto message = [](const net::ServerManager::RoomRef &room) { return room ? room->Msg : QString(); };
    // Builds the failure callback for a join: `why` is the prefix for the log, the server's
    // message is appended to it, and `toast` decides whether the player sees that message too.
    const auto refused = [self, message](const QString &why, bool toast) {
        return [self, message, why, toast](const net::ServerManager::RoomRef &room) {
            if (!self)
                return;
            self->m_joining = false;
            self->giveUp(why + message(room), toast ? message(room) : QString());
        };
    };
    // The room is already known, so there is no search, and a refusal ends the table instead of
    // creating another room.
    if (info.IsJoinRoom) {
        m_server->JoinGame(info.LobbyId, info.RoomId, info.LobbyName, info.RoomName, info.Plugin, info.IsNewJoiner,
                           joinedAction, refused(QStringLiteral("join by ids refused::"), true));
        return;
    }
    // A refused create-and-join (a private table's code, or the last try of matchmaking: a locked
    // level, a short balance) goes back with the server's reason on the toast line.
    if (info.gameType == GameType::PRIVATE) {
        m_server->JoinGame(info, GameJoinMode::CreateAndJoin, joinedAction, refused(QStringLiteral("::::"), true),
                           false);
        return;
    }
    // A random join that finds no room creates one, named by a fresh GUID.
    m_server->JoinGame(
        info, GameJoinMode::RandomJoin, joinedAction,
        [self, joinedAction, refused](const net::ServerManager::RoomRef &) {
            if (!self || !self->m_table)
                return;
            // A refused random join is not the end of the join: the create-and-join takes its
            // place, and the flag has to stay up until that one is answered.
            self->m_joining = true;
            // Works on a copy, so the generated room name goes to the server without changing the
            // table's own record.
            TableInfoModel created = self->m_table->tableInfo();
            created.RoomName = QUuid::createUuid().toString(QUuid::WithoutBraces);
            self->m_server->JoinGame(created, GameJoinMode::CreateAndJoin, joinedAction,
                                     refused(QStringLiteral("::::"), true), true);
        },
        true);
}

// From here on recovery rejoins this room instead of joining afresh. The event controller gets the
// room before InitGame() is called on it, and the background mark is cleared because a newly
// joined table has nothing to recover.
void OnlineTableSession::OnJoinGame(const RoomInfo &room)
{
    m_currentRoom.LobbyId = room.LobbyId;
    m_currentRoom.RoomId = room.RoomId;
    m_canRejoin = true;
    m_events->SetActiveRoom(room);
    LUDO_LOG(timed(QStringLiteral("OnJoinGame")));
    hideLoader();
    m_events->SetAppFromBackground(false);
    m_events->InitGame();
    LUDO_LOG(timed(QStringLiteral("OnJoinGame::::HideLoader")));
    Q_EMIT joined(room);
}

// --- leaving ---

void OnlineTableSession::leaveRoom()
{
    // Without a server there is no room to leave and no answer to wait for, so the table finishes
    // immediately.
    if (!m_server) {
        if (m_table)
            m_table->FinishLeave();
        return;
    }
    if (m_leaving)
        return;
    // Makes repeated leave requests harmless and keeps OnReconnectedToServer from rejoining the
    // room that is being left.
    m_leaving = true;
    showLoader(Constant::MESSAGE_LOADING_EXIT_TO_LOBBY);
    QPointer<OnlineTableSession> self(this);
    m_server->LeaveRoom([self](const net::ServerManager::RoomRef &) {
        if (!self)
            return;
        // Cleared before the switch back, so that returning to the foreground from now on does not
        // try to rejoin the room.
        self->m_canRejoin = false;
        // The table finishes only after the return to the default server has been answered,
        // because the lobby it goes back to works on that server.
        self->InitDefaultServer([self] {
            if (!self)
                return;
            self->m_leaving = false;
            hideLoader();
            if (self->m_table)
                self->m_table->FinishLeave();
        });
    });
}

// The common end of failed joins, switches and rejoins. `why` goes to the log only, while `toast`
// is shown when it is not empty. No leave is sent to the room; the table finishes once
// InitDefaultServer calls back.
void OnlineTableSession::giveUp(const QString &why, const QString &toast)
{
    LUDO_LOG(timed(why));
    if (!toast.isEmpty())
        if (ApplicationManager *application = ApplicationManager::Instance())
            application->ShowToast(toast, true);
    showLoader(Constant::MESSAGE_LOADING_DATA);
    m_canRejoin = false;
    QPointer<OnlineTableSession> self(this);
    InitDefaultServer([self] {
        if (self && self->m_table)
            self->m_table->FinishLeave();
    });
}

// --- recovery ---

bool OnlineTableSession::IsAppFromBackground() const { return m_events->IsAppFromBackground(); }

// Each id falls back separately. A table that found its room by a random join may carry no ids in
// its record, and then those kept by OnJoinGame are used; without a table, both come from there.
RoomInfo OnlineTableSession::recoveryRoom() const
{
    RoomInfo room;
    const TableInfoModel info = m_table ? m_table->tableInfo() : TableInfoModel{};
    room.LobbyId = info.LobbyId.isEmpty() ? m_currentRoom.LobbyId : info.LobbyId;
    room.RoomId = info.RoomId.isEmpty() ? m_currentRoom.RoomId : info.RoomId;
    return room;
}

void OnlineTableSession::OnReJoinGame(const RoomInfo &room)
{
    m_currentRoom.LobbyId = room.LobbyId;
    m_currentRoom.RoomId = room.RoomId;
    Q_EMIT rejoined(room);
}

// Callers must have checked m_server. The foreground path passes true and hides the loader as soon
// as the room is rejoined; the reconnect path passes false and leaves it up until the state
// requested at the end arrives.
void OnlineTableSession::rejoin(bool hideLoaderOnSuccess)
{
    const RoomInfo room = recoveryRoom();
    m_events->SetActiveRoom(room);
    QPointer<OnlineTableSession> self(this);
    m_server->ReJoinRoom(
        room,
        [self, room, hideLoaderOnSuccess](const net::ServerManager::RoomRef &joined) {
            if (!self)
                return;
            // An answer without a room counts as success for the room that was asked for.
            const RoomInfo answered = joined ? *joined : room;
            self->m_events->SetActiveRoom(answered);
            self->OnReJoinGame(answered);
            LUDO_LOG(timed(QStringLiteral("::::Rejoin Successfully") + roomIds(room)));
            if (hideLoaderOnSuccess)
                hideLoader();
            // Asked on both paths: the server's answer is the table as it stands, and only that
            // answer hides the loader.
            self->m_events->OnApplicationForground();
        },
        [self, room](const net::ServerManager::RoomRef &) {
            if (self)
                self->giveUp(QStringLiteral("::::Rejoin Failed") + roomIds(room));
        });
}

void OnlineTableSession::OnApplicationForground()
{
    LUDO_LOG(timed(QStringLiteral(":::OnApplicationPause::::IsCanReJoin::%1").arg(m_canRejoin)));
    // Set before the checks below, so the event controller learns of the return even when no
    // recovery follows.
    m_events->SetAppFromBackground(true);
    if (!m_table || !m_server || !m_table->isOnlineGame() || m_switching)
        return;
    // No room was entered yet, so there is nothing to rejoin. With the connection down nothing is
    // sent here: OnReconnectedToServer starts the join once it is up again.
    if (!m_canRejoin) {
        if (isConnected())
            InitGameJoin();
        return;
    }
    showLoader(QString());
    m_table->ResetActiveTurn();
    // The connection survived the background, so asking for the current state of the table is
    // enough and no rejoin is sent.
    if (isConnected()) {
        m_events->OnApplicationForground();
        return;
    }
    QPointer<OnlineTableSession> self(this);
    const auto failed = [self](const QString &) {
        if (self)
            self->giveUp(QStringLiteral("::Failed to connect server"));
    };
    // The order matters: the old connection is closed, a new one opened, the user signed in on it,
    // and only then the room rejoined. A failed connect or sign-in ends the table through
    // giveUp().
    m_server->Disconnect([self, failed] {
        if (!self)
            return;
        self->m_server->Connect(
            [self] {
                if (!self)
                    return;
                self->m_server->ConnectUser(
                    self->m_userId,
                    [self] {
                        if (!self)
                            return;
                        LUDO_LOG(timed(QStringLiteral("::::UserConnected")));
                        self->rejoin(true);
                    },
                    [self] {
                        if (self)
                            self->giveUp(QStringLiteral("::::ConnectUser failed"));
                    });
            },
            failed);
    });
}

void OnlineTableSession::OnReconnectedToServer()
{
    // A switch signs in itself; the connection coming up on its way is not a reconnect.
    if (!m_table || !m_server || !m_table->isOnlineGame() || m_leaving || m_switching)
        return;
    LUDO_LOG(timed(QStringLiteral(":::::::OnReconnectedToServer")));
    // The loader and the turn reset are only for a table that was already in its room; one still
    // waiting to join has no turn to reset.
    if (m_canRejoin) {
        showLoader(QString());
        m_table->ResetActiveTurn();
    }
    QPointer<OnlineTableSession> self(this);
    m_server->ConnectUser(
        m_userId,
        [self] {
            if (!self)
                return;
            LUDO_LOG(timed(QStringLiteral("::::UserConnected")));
            // Read again rather than remembered from above, since a leave or a failure can clear
            // it while the sign-in is out.
            if (!self->m_canRejoin) {
                self->InitGameJoin();
                return;
            }
            self->rejoin(false);
        },
        [self] {
            if (self)
                self->giveUp(QStringLiteral("::::ConnectUser failed"));
        });
}

} // namespace ludo
