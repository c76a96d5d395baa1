#pragma once

#include "hub/ConnectionManager.h"

#include <QByteArrayView>
#include <QHash>
#include <QObject>
#include <QString>

namespace ludo::server {

namespace http {
class HttpRouter;
struct HttpRequest;
class HttpResponder;
} // namespace http

// The hub's HTTP face: the protocol's requests under /signalr and, for clients that learnt the
// collapsed form of //signalr, the same requests at the top level too; WebSocket handshakes for
// connect and reconnect; long polls held open until there is something to say.
class HubEndpoint : public QObject
{
    Q_OBJECT
public:
    enum class Command { Negotiate, Connect, Reconnect, Poll, Send, Start, Abort, Ping };

    HubEndpoint(ConnectionManager &connections, int maxMessageBytes, QObject *parent = nullptr);

    // Adds the routes (send takes bodies up to maxMessageBytes).
    void install(http::HttpRouter &router);

    // Form decoding as browsers and jQuery write it: '+' is a space, %XX a byte.
    static QHash<QString, QString> decodeForm(QByteArrayView text);

private:
    void handle(Command command, const http::HttpRequest &request, http::HttpResponder &&responder);
    void upgrade(bool reconnect, const QHash<QString, QString> &fields, http::HttpResponder &&responder);

    ConnectionManager &m_connections;
    int m_maxMessageBytes;
};

} // namespace ludo::server
