/*
 * Carries messages over one QWebSocket at a time. open() builds a fresh socket and wires its
 * signals to this object; incoming messages then go out through frameReceived, and the first error
 * or disconnect ends the attempt through fail(). Once m_done is set, late signals are ignored
 * until the next open().
 */
#include "net/signalr/WebSocketTransport.h"

#include <QMetaEnum>
#include <QNetworkRequest>
#include <QWebSocket>

namespace ludo::signalr {

WebSocketTransport::WebSocketTransport(QObject *parent) : Transport(parent) {}

WebSocketTransport::~WebSocketTransport() { dropSocket(true); }

void WebSocketTransport::open(const TransportSession &session)
{
    dropSocket(true);
    m_open = false;
    m_done = false;
    const QUrl url = session.reconnect ? session.urls.reconnect(TransportKind::WebSockets, session.cursor ? session.cursor() : Cursor{})
                                       : session.urls.connect(TransportKind::WebSockets);
    m_socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    m_socket->setMaxAllowedIncomingMessageSize(MaxMessageBytes);
    connect(m_socket, &QWebSocket::connected, this, [this]() {
        if (m_done || m_open)
            return;
        m_open = true;
        Q_EMIT opened();
    });
    connect(m_socket, &QWebSocket::textMessageReceived, this, [this](const QString &message) {
        if (!m_done)
            Q_EMIT frameReceived(message.toUtf8());
    });
    connect(m_socket, &QWebSocket::binaryMessageReceived, this, [this](const QByteArray &message) {
        if (!m_done)
            Q_EMIT frameReceived(message);
    });
    connect(m_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, [this](QAbstractSocket::SocketError error) {
        // The error text of a failed handshake quotes the URL, which carries the connection token.
        fail(QStringLiteral("WebSocket error: %1")
                 .arg(QLatin1String(QMetaEnum::fromType<QAbstractSocket::SocketError>().valueToKey(error))));
    });
    // The close code must be read here, because fail() drops the socket and clears m_socket.
    connect(m_socket, &QWebSocket::disconnected, this, [this]() {
        const int code = m_socket ? int(m_socket->closeCode()) : 0;
        fail(QStringLiteral("WebSocket closed (code %1)").arg(code));
    });
    QNetworkRequest request(url);
    m_socket->open(request);
}

// The callback runs before send() returns, with an empty text on success, which means that the
// socket took the message and not that it arrived. A result of 0 bytes is a refusal except for an
// empty message.
void WebSocketTransport::send(const QByteArray &message, SendCallback done)
{
    QString error;
    if (m_done || !m_open || !m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        error = QStringLiteral("the WebSocket is not open");
    else if (m_socket->sendTextMessage(QString::fromUtf8(message)) <= 0 && !message.isEmpty())
        error = QStringLiteral("the WebSocket did not take the message");
    if (done)
        done(error);
}

void WebSocketTransport::close()
{
    m_done = true;
    dropSocket(true);
}

// An error may be followed by a disconnect; m_done lets the first of them through. The old socket
// is gone before failed() goes out, so a listener may call open() again from its slot.
void WebSocketTransport::fail(const QString &reason)
{
    if (m_done)
        return;
    m_done = true;
    dropSocket(false);
    Q_EMIT failed(reason);
}

void WebSocketTransport::dropSocket(bool polite)
{
    if (!m_socket)
        return;
    QWebSocket *socket = m_socket;
    m_socket = nullptr;
    // Cut the signals first: close() and abort() can emit disconnected, which would lead back into
    // fail().
    socket->disconnect(this);
    // A close frame only makes sense on a socket that still works.
    if (polite && socket->state() == QAbstractSocket::ConnectedState)
        socket->close();
    else
        socket->abort();
    // Deleted later, because this can run inside one of the socket's own signals.
    socket->deleteLater();
}

} // namespace ludo::signalr
