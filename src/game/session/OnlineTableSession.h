#pragma once

#include "records/RoomInfo.h"
#include "records/TableInfoModel.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

namespace ludo {

class ApplicationManager;
class LEventController;
class LGameController;
namespace net {
class ServerManager;
} // namespace net

// An online table's way into its room and back: the join (random, create-and-join, or by known
// ids), GAME_INIT once in, the leave, and the two recovery paths of a phone game (the application
// back in the foreground, the hub connection up again), each ending with the room rejoined and
// ON_APPLICATION_FOCUS asking the server for the table as it stands. Every failure ends the table
// (the screen returns to the lobby).
//
// A tournament table lives on the tournament's own game server (the table's PluginUrl): the hub
// connection moves there before the join (only to a host the installation allows) and back to the
// default server on every way out, so the lobby is always on the default server again.
class OnlineTableSession : public QObject
{
    Q_OBJECT
public:
    OnlineTableSession(net::ServerManager *server, ApplicationManager *application, LGameController *table,
                       const QString &userId, QObject *parent = nullptr);
    ~OnlineTableSession() override;

    LEventController *events() const { return m_events; }
    LGameController *table() const { return m_table; }

    // Opens the table (it joins its room once started); false when the table is not an online one.
    bool open(const TableInfoModel &table);

    // Joining.
    void InitGameJoin();
    // Recovery.
    void OnApplicationForground();
    void OnReconnectedToServer();

    const RoomInfo &CurrentRoomInfo() const { return m_currentRoom; }
    // Whether the hub connection is on this tournament table's server now (or moving there).
    bool IsOnTournamentServer() const { return m_onTournamentServer; }
    // The table goes without having left (its screen was replaced): the connection goes back to
    // the default server now, before a next table moves it anywhere.
    void ReturnToDefaultServer() { InitDefaultServer({}); }
    bool IsCanReJoinGame() const { return m_canRejoin; }
    bool IsAppFromBackground() const;
    // The room to rejoin: the table's own ids where it has them, else the room joined last.
    RoomInfo recoveryRoom() const;

Q_SIGNALS:
    void joined(const ludo::RoomInfo &room);
    void rejoined(const ludo::RoomInfo &room);

private:
    void OnJoinGame(const RoomInfo &room);
    void OnReJoinGame(const RoomInfo &room);
    void rejoin(bool hideLoaderOnSuccess);
    void giveUp(const QString &why, const QString &toast = {});
    void leaveRoom();
    bool isConnected() const;
    bool isTournamentTable() const;
    void InitGameServer();
    // Back to the default server (at once when the connection is there already), then then.
    void InitDefaultServer(std::function<void()> then);

    QPointer<net::ServerManager> m_server; // the session outlives the table, but not a shutdown
    QPointer<LGameController> m_table;
    LEventController *m_events;
    QString m_userId;
    RoomInfo m_currentRoom;
    bool m_canRejoin = false;
    bool m_leaving = false;
    bool m_joining = false;
    bool m_switching = false;          // the connection moves between servers
    bool m_onTournamentServer = false; // it was moved to the tournament's server
};

} // namespace ludo
