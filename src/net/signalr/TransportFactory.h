#pragma once

#include "net/signalr/ConnectionState.h"

#include <QList>
#include <QObject>

namespace ludo {
class Scheduler;
}

namespace ludo::signalr {

class HttpClient;
class Transport;

// Makes the transports of a connection; tests hand in their own to replace the network.
class TransportFactory
{
public:
    virtual ~TransportFactory() = default;
    virtual Transport *create(TransportKind kind, QObject *parent) = 0;

    // The order in which transports are tried: WebSockets first unless the server says not to,
    // then long polling.
    static QList<TransportKind> order(bool tryWebSockets);
};

class DefaultTransportFactory : public TransportFactory
{
public:
    DefaultTransportFactory(HttpClient *http, Scheduler *scheduler) : m_http(http), m_scheduler(scheduler) {}
    Transport *create(TransportKind kind, QObject *parent) override;

private:
    HttpClient *m_http;
    Scheduler *m_scheduler;
};

} // namespace ludo::signalr
