#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QStringList>

namespace ludo::server {

// The [hub] section of the shared settings file: the bounds and limits of the hub's connections
// and of the HTTP serving under it. Every key has a default sized for one machine holding ten
// thousand players, so a file without the section gives a working server.
struct HubSettings
{
    Q_GADGET
    Q_PROPERTY(int IoThreads MEMBER IoThreads)
    Q_PROPERTY(int ConnectionCap MEMBER ConnectionCap)
    Q_PROPERTY(int PendingConnections MEMBER PendingConnections)
    Q_PROPERTY(double PendingTimeout MEMBER PendingTimeout)
    Q_PROPERTY(int MessageBufferBytes MEMBER MessageBufferBytes)
    Q_PROPERTY(double MessageBufferAge MEMBER MessageBufferAge)
    Q_PROPERTY(int OutboundBytes MEMBER OutboundBytes)
    Q_PROPERTY(int OutboundMessages MEMBER OutboundMessages)
    Q_PROPERTY(int SocketSendBuffer MEMBER SocketSendBuffer)
    Q_PROPERTY(int MaxUrlBytes MEMBER MaxUrlBytes)
    Q_PROPERTY(int MaxHeaderBytes MEMBER MaxHeaderBytes)
    Q_PROPERTY(double HeaderTimeout MEMBER HeaderTimeout)
    Q_PROPERTY(double BodyTimeout MEMBER BodyTimeout)
    Q_PROPERTY(double InvocationsPerSecond MEMBER InvocationsPerSecond)
    Q_PROPERTY(int InvocationBurst MEMBER InvocationBurst)
    Q_PROPERTY(int MaxBroadcastBytes MEMBER MaxBroadcastBytes)

public:
    // Threads serving the sockets; 0: half the cores, at most 4.
    int IoThreads = 0;
    // Connections held at once; 0: sized from the open-file limit (raised to its hard limit first).
    int ConnectionCap = 0;
    // Negotiated connections that never connected, kept at once; the oldest give way to newer
    // negotiations, and to connecting clients when the server is full. 0: ConnectionCap.
    int PendingConnections = 0;
    double PendingTimeout = 10.0; // seconds a negotiated connection waits for its first transport
    // The replay buffer of one connection, beside [server] MessageBufferSize (a count).
    int MessageBufferBytes = 256 * 1024;
    double MessageBufferAge = 120.0; // seconds a message is kept for a replay
    // Queued for one WebSocket and not yet written; a client further behind is dropped.
    int OutboundBytes = 1 << 20;
    int OutboundMessages = 2000;
    // The kernel's share of the same queue; 0: the system's autotuning, which lets a client that
    // does not read park megabytes there.
    int SocketSendBuffer = 256 * 1024;
    int MaxUrlBytes = 8 * 1024;     // the request line; 414 beyond
    int MaxHeaderBytes = 16 * 1024; // the header fields together; 431 beyond
    // Seconds to send a request's head (also the longest a kept-alive socket idles), and its body.
    double HeaderTimeout = 10.0;
    double BodyTimeout = 30.0;
    // Invocations of one connection: a bucket of InvocationBurst refilled at this rate.
    double InvocationsPerSecond = 50.0;
    int InvocationBurst = 100;
    int MaxBroadcastBytes = 4 * 1024; // one PublicBroadcast, as JSON text

    // What IoThreads and ConnectionCap come to on this machine, with this open-file limit.
    int ioThreads() const;
    int connectionCap(qint64 openFileLimit) const;
    // Open sockets of every kind; the connections leave a tenth of them to plain HTTP requests.
    static int socketCap(qint64 openFileLimit);
    int pendingConnections(int cap) const { return PendingConnections > 0 ? PendingConnections : cap; }

    bool operator==(const HubSettings &) const = default;
};

struct HubSettingsResult
{
    HubSettings settings;
    QStringList errors;
    QStringList warnings;
    bool ok() const { return errors.isEmpty(); }
};

class HubSettingsFile
{
public:
    static QStringList sectionNames() { return {QStringLiteral("hub")}; }
    static HubSettingsResult parse(const QByteArray &text, const QString &origin);
    static HubSettingsResult load(const QString &path);
};

} // namespace ludo::server

Q_DECLARE_METATYPE(ludo::server::HubSettings)
