#pragma once

#include <QByteArray>
#include <QObject>

namespace ludo::server {

// One way of reaching a client: a WebSocket that stays open (streaming) or one held long poll that
// answers once (polling). The connection manager owns it while it is the connection's transport.
class Transport : public QObject
{
    Q_OBJECT
public:
    enum class Kind { Streaming, Polling };

    explicit Transport(Kind kind, QObject *parent = nullptr) : QObject(parent), m_kind(kind) {}
    Kind kind() const { return m_kind; }

    // Streaming: one frame. Polling: the answer of the poll, after which the transport is spent.
    virtual void send(const QByteArray &frame) = 0;
    // Ends the transport from the server's side (a newer transport replaced it, or an abort).
    virtual void close() = 0;

Q_SIGNALS:
    // A frame from the client (streaming transports only).
    void received(const QByteArray &frame);
    // The client went away.
    void closed();

private:
    Kind m_kind;
};

} // namespace ludo::server
