#pragma once

#include "hub/ConnectionManager.h"

#include <QByteArrayView>
#include <QHash>
#include <QObject>
#include <QString>

class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponder;

namespace ludo::server {

// The hub's HTTP face on Qt HTTP Server: the protocol's requests under /signalr and, because a
// path beginning with // loses its first segment on the way in, the same requests at the top level
// too; WebSocket upgrades for connect and reconnect; long polls held open until there is something
// to say.
class HubEndpoint : public QObject
{
    Q_OBJECT
public:
    enum class Command { Negotiate, Connect, Reconnect, Poll, Send, Start, Abort, Ping };

    HubEndpoint(ConnectionManager &connections, int maxMessageBytes, QObject *parent = nullptr);

    // Adds the routes to server (add them before any catch-all route) and takes its WebSockets.
    void install(QHttpServer &server);

    // Form decoding as browsers and jQuery write it: '+' is a space, %XX a byte.
    static QHash<QString, QString> decodeForm(QByteArrayView text);

private:
    void handle(Command command, const QHttpServerRequest &request, QHttpServerResponder &&responder);
    void takeWebSockets();

    ConnectionManager &m_connections;
    QHttpServer *m_server = nullptr;
    int m_maxMessageBytes;
};

} // namespace ludo::server
