/*
 * Declares the WebSocket form of Transport, which holds at most one current socket and reports
 * through signals inherited from its base.
 */
#pragma once

#include "net/signalr/Transport.h"

#include <QPointer>

class QWebSocket;

namespace ludo::signalr {

class WebSocketTransport : public Transport
{
    Q_OBJECT
public:
    static constexpr qint64 MaxMessageBytes = 16 * 1024 * 1024;

    explicit WebSocketTransport(QObject *parent = nullptr);
    ~WebSocketTransport() override;

    TransportKind kind() const override { return TransportKind::WebSockets; }
    bool supportsKeepAlive() const override { return true; }
    void open(const TransportSession &session) override;
    void send(const QByteArray &message, SendCallback done) override;
    void close() override;

private:
    void fail(const QString &reason);
    void dropSocket(bool polite);

    QPointer<QWebSocket> m_socket;
    bool m_open = false;
    // Set by close() and by the first failure, cleared by open(). m_open is not reset with it, so
    // the two must be read together.
    bool m_done = false;
};

} // namespace ludo::signalr
