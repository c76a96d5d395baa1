#pragma once

#include "net/signalr/ConnectionState.h"
#include "net/signalr/UrlBuilder.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

namespace ludo::signalr {

// What a transport needs to open: the URLs of the connection, whether this is a reconnect (and
// so goes to /reconnect with the cursor), and the negotiated timings.
struct TransportSession
{
    UrlBuilder urls;
    bool reconnect = false;
    // Read for every request that carries the cursor, so long polling always sends the latest.
    std::function<Cursor()> cursor;
    double connectionTimeout = 110.0; // seconds the server may hold a poll
    double longPollDelay = 0.0;       // seconds between polls
};

// One way of carrying frames between client and server. A transport reports opened() once,
// then frameReceived() for every server frame; failed() means it is gone (it could not open, or it
// dropped) and nothing follows it. close() ends it without any further signal.
class Transport : public QObject
{
    Q_OBJECT
public:
    using SendCallback = std::function<void(const QString &error)>; // empty error: handed over

    using QObject::QObject;

    virtual TransportKind kind() const = 0;
    // Whether the server sends keep-alives on it, so that silence means a dead transport.
    virtual bool supportsKeepAlive() const = 0;
    virtual void open(const TransportSession &session) = 0;
    virtual void send(const QByteArray &message, SendCallback done) = 0;
    virtual void close() = 0;
    // The server's "L": long polling waits this long before its next poll.
    virtual void setLongPollDelay(double seconds) { Q_UNUSED(seconds); }

Q_SIGNALS:
    void opened();
    void frameReceived(const QByteArray &frame);
    void failed(const QString &reason);
};

} // namespace ludo::signalr
