/*
 * Lets a test drive a ConnectionManager without sockets. The attach helpers make a fake transport,
 * offer it to the manager and return a guarded pointer together with the manager's verdict. From
 * then on the test acts as the client by emitting the transport's signals, and reads what the
 * manager sent from the recorded frames. The JSON readers take the token and id out of a
 * negotiation reply, and that token is what the attach helpers expect.
 */
#pragma once

#include "hub/ConnectionManager.h"
#include "hub/Transport.h"

#include <QByteArrayList>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <memory>

// A transport that records what the server sends and lets a test play the client.
class FakeTransport : public ludo::server::Transport
{
    Q_OBJECT
public:
    explicit FakeTransport(Kind kind = Kind::Streaming) : Transport(kind) {}

    void send(const QByteArray &frame) override { sent << frame; }
    void close() override { closedByServer = true; }

    void deliver(const QByteArray &frame) { Q_EMIT received(frame); }
    void drop() { Q_EMIT closed(); }

    QByteArrayList sent;
    bool closedByServer = false;
};

// The manager owns transports; tests keep a guarded pointer to look at them.
struct Attached
{
    QPointer<FakeTransport> transport;
    bool ok = false;
};

inline Attached attachStreaming(ludo::server::ConnectionManager &m, const QString &token, bool reconnect = false,
                                const QString &messageId = {})
{
    auto *t = new FakeTransport(ludo::server::Transport::Kind::Streaming);
    std::unique_ptr<ludo::server::Transport> owned(t);
    // Braced initialisers are evaluated left to right, so the guarded pointer already watches the
    // transport when the manager is called and turns null if it is deleted during the call.
    Attached a{t, m.attachStreaming(token, reconnect, messageId, owned)};
    if (!a.ok)
        a.transport = nullptr; // still owned here, and gone with owned
    return a;
}

inline Attached poll(ludo::server::ConnectionManager &m, const QString &token, const QString &messageId = {})
{
    auto *t = new FakeTransport(ludo::server::Transport::Kind::Polling);
    std::unique_ptr<ludo::server::Transport> owned(t);
    Attached a{t, m.poll(token, messageId, owned)};
    if (!a.ok)
        a.transport = nullptr;
    return a;
}

inline QJsonObject objectOf(const QByteArray &text) { return QJsonDocument::fromJson(text).object(); }

// A body that is not a JSON object, or that lacks the field, gives an empty string rather than an
// error.
inline QString tokenOf(const ludo::server::ConnectionManager::Reply &negotiation)
{
    return objectOf(negotiation.body).value(QLatin1String("ConnectionToken")).toString();
}

inline QString idOf(const ludo::server::ConnectionManager::Reply &negotiation)
{
    return objectOf(negotiation.body).value(QLatin1String("ConnectionId")).toString();
}
