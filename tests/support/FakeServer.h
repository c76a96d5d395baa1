/*
 * HTTP requests enter through get and post, transports through create and open, and both kinds are
 * recorded in one list in the order they were made. Replies are queued on the shared scheduler
 * with a delay of 0, so a test sees none until that clock runs them. The push, end and drop
 * helpers instead act at once on the newest live transport and return false when there is none, so
 * the client has to be connected first.
 */
#pragma once

#include "net/connection/Reachability.h"
#include "net/signalr/HttpClient.h"
#include "net/signalr/Transport.h"
#include "net/signalr/TransportFactory.h"
#include "platform/Scheduler.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSet>

#include <memory>

// An in-memory game server behind the protocol client's two seams (its HTTP requests and its
// transports). It answers negotiate, start and abort, brings transports up, records every hub
// invocation and can push client-method calls, end the connection or vanish. Every answer comes
// from the manual clock, never inside the call that asked for it.
namespace ludo::net::test {

class FakeReachability : public Reachability
{
    Q_OBJECT
public:
    bool isReachable() const override { return m_reachable; }
    void set(bool reachable)
    {
        // Stored before the signal, so a slot that asks isReachable sees the new state. The signal
        // goes out even when the value did not change.
        m_reachable = reachable;
        Q_EMIT reachabilityChanged();
    }

private:
    bool m_reachable = true;
};

class FakeServer;

// It is live from the moment the step queued by open sets m_open until close or fail. Closing is
// final because m_closed is never reset: afterwards frames are dropped and failures go unreported.
class FakeServerTransport : public signalr::Transport
{
    Q_OBJECT
public:
    FakeServerTransport(FakeServer &server, signalr::TransportKind kind, QObject *parent)
        : Transport(parent), m_server(server), m_kind(kind)
    {
    }
    signalr::TransportKind kind() const override { return m_kind; }
    bool supportsKeepAlive() const override { return false; }
    void open(const signalr::TransportSession &session) override;
    void send(const QByteArray &message, SendCallback done) override;
    void close() override { m_closed = true; }

    bool isLive() const { return m_open && !m_closed; }
    void deliver(const QByteArray &frame)
    {
        if (isLive())
            Q_EMIT frameReceived(frame);
    }
    void fail(const QString &reason)
    {
        if (m_closed)
            return;
        // Cleared before the signal, so live() already skips this transport when a slot reacts to
        // the failure.
        m_open = false;
        Q_EMIT failed(reason);
    }

private:
    friend class FakeServer;
    FakeServer &m_server;
    signalr::TransportKind m_kind;
    bool m_open = false;
    bool m_closed = false;
};

class FakeServer : public signalr::HttpClient, public signalr::TransportFactory
{
public:
    struct Request
    {
        QString action;
        double at = 0;
        QUrl url;
        QByteArray body;
    };
    struct Invocation
    {
        QString hub;
        QString method;
        QJsonArray arguments;
    };

    explicit FakeServer(Scheduler &clock) : m_clock(clock) {}

    // Down: every request and transport fails as a refused connection would.
    bool up = true;
    // Silent: requests and transports are taken and never answered, as by a host that drops every
    // packet; only the client's own time limits end them.
    bool silent = false;

    // Holds transport openings as well as HTTP requests: open enters them as connect or reconnect
    // with an empty url and body, so count and times work on them too.
    QList<Request> requests;
    QList<Invocation> invocations;

    int count(const QString &action) const
    {
        int n = 0;
        for (const Request &r : requests)
            n += r.action == action;
        return n;
    }
    QList<double> times(const QString &action) const
    {
        QList<double> list;
        for (const Request &r : requests) {
            if (r.action == action)
                list.append(r.at);
        }
        return list;
    }

    FakeServerTransport *live() const
    {
        // Goes from the newest transport back, because the list is never pruned and earlier ones
        // stay in it. Entries whose object was deleted read as null and are passed over.
        for (auto it = m_transports.crbegin(); it != m_transports.crend(); ++it) {
            if (*it && (*it)->isLive())
                return *it;
        }
        return nullptr;
    }

    // A client-method call of the hub "Event" with one argument.
    bool push(const QString &method, const QJsonValue &argument)
    {
        return pushArguments(method, QJsonArray{argument});
    }
    bool pushArguments(const QString &method, const QJsonArray &arguments)
    {
        FakeServerTransport *transport = live();
        if (!transport)
            return false;
        const QJsonObject call{{QStringLiteral("H"), QStringLiteral("Event")},
                               {QStringLiteral("M"), method},
                               {QStringLiteral("A"), arguments}};
        // The cursor grows by one per pushed frame, so the first push carries c-1, after the c-0
        // of the opening frame. A push without a live transport returns earlier and uses up no
        // number.
        const QJsonObject frame{{QStringLiteral("C"), QStringLiteral("c-%1").arg(++m_cursor)},
                                {QStringLiteral("M"), QJsonArray{call}}};
        transport->deliver(QJsonDocument(frame).toJson(QJsonDocument::Compact));
        return true;
    }
    // The server ends the connection for good ("D":1): the client reports closed.
    bool endConnection()
    {
        FakeServerTransport *transport = live();
        if (!transport)
            return false;
        transport->deliver(R"({"D":1})");
        return true;
    }
    // The transport drops; the client tries to reconnect it.
    bool dropTransport()
    {
        FakeServerTransport *transport = live();
        if (!transport)
            return false;
        transport->fail(QStringLiteral("dropped"));
        return true;
    }

    // HttpClient
    RequestId get(const QUrl &url, Callback done) override { return add(url, {}, std::move(done)); }
    RequestId post(const QUrl &url, const QByteArray &body, const QByteArray &, Callback done) override
    {
        return add(url, body, std::move(done));
    }
    // Only notes the id; the queued answer looks it up when it runs and then skips the callback.
    // The request stays in the record, and an abort after the answer has no effect.
    void abort(RequestId id) override { m_aborted->insert(id); }

    // TransportFactory
    signalr::Transport *create(signalr::TransportKind kind, QObject *parent) override
    {
        auto *transport = new FakeServerTransport(*this, kind, parent);
        m_transports.append(transport);
        return transport;
    }

    Scheduler &clock() { return m_clock; }

private:
    friend class FakeServerTransport;

    RequestId add(const QUrl &url, const QByteArray &body, Callback done)
    {
        const RequestId id = m_next++;
        // The last path segment is the action: /signalr/negotiate?x=1 gives negotiate, as path()
        // leaves out the query.
        const QString action = url.path().section(QLatin1Char('/'), -1);
        requests.append(Request{action, m_clock.now(), url, body});
        if (silent)
            return id;
        // Copied because the answer runs later: the outcome is the one that held when the request
        // was made, even if the test flips the flag in between, and the shared set stays valid
        // without the lambda touching the server object.
        const bool up = this->up;
        auto aborted = m_aborted;
        m_clock.after(0, [id, aborted, up, action, done = std::move(done)]() {
            if (aborted->contains(id) || !done)
                return;
            if (!up) {
                done(signalr::HttpResponse{0, {}, QStringLiteral("Connection refused")});
                return;
            }
            if (action == QLatin1String("negotiate"))
                done(signalr::HttpResponse{200, negotiateBody(), {}});
            else if (action == QLatin1String("start"))
                done(signalr::HttpResponse{200, R"({"Response":"started"})", {}});
            else
                done(signalr::HttpResponse{200, "{}", {}});
        });
        return id;
    }

    static QByteArray negotiateBody()
    {
        // The token contains + and =, which carry meaning in a query string, so it has to be
        // percent-encoded to arrive there intact.
        return R"({"Url":"/signalr","ConnectionToken":"tok+/=","ConnectionId":"c-1","KeepAliveTimeout":null,)"
               R"("DisconnectTimeout":30.0,"ConnectionTimeout":110.0,"TryWebSockets":true,"ProtocolVersion":"1.5",)"
               R"("TransportConnectTimeout":5.0,"LongPollDelay":0.0})";
    }

    Scheduler &m_clock;
    RequestId m_next = 1;
    std::shared_ptr<QSet<RequestId>> m_aborted = std::make_shared<QSet<RequestId>>();
    QList<QPointer<FakeServerTransport>> m_transports;
    int m_cursor = 0;
};

inline void FakeServerTransport::open(const signalr::TransportSession &session)
{
    const bool reconnect = session.reconnect;
    m_server.requests.append({reconnect ? QStringLiteral("reconnect") : QStringLiteral("connect"),
                              m_server.clock().now(),
                              {},
                              {}});
    // The attempt is recorded before this check, so a test can count attempts while the server is
    // silent.
    if (m_server.silent)
        return;
    const bool up = m_server.up;
    QPointer<FakeServerTransport> self(this);
    m_server.clock().after(0, [self, up, reconnect]() {
        if (!self || self->m_closed)
            return;
        if (!up) {
            self->fail(QStringLiteral("Connection refused"));
            return;
        }
        // Set before opened is emitted, so a frame delivered from one of its slots is not dropped.
        // The opening frame with "S":1 follows on a first connect only, and deliver discards it if
        // a slot has closed the transport.
        self->m_open = true;
        Q_EMIT self->opened();
        if (!reconnect)
            self->deliver(R"({"C":"c-0","S":1,"M":[]})");
    });
}

inline void FakeServerTransport::send(const QByteArray &message, SendCallback done)
{
    const QJsonObject invocation = QJsonDocument::fromJson(message).object();
    m_server.invocations.append({invocation.value(QStringLiteral("H")).toString(),
                                 invocation.value(QStringLiteral("M")).toString(),
                                 invocation.value(QStringLiteral("A")).toArray()});
    if (done)
        done(QString());
    const QJsonValue id = invocation.value(QStringLiteral("I"));
    QPointer<FakeServerTransport> self(this);
    m_server.clock().after(0, [self, id]() {
        if (self)
            self->deliver(QJsonDocument(QJsonObject{{QStringLiteral("I"), QString::number(id.toInteger())}})
                              .toJson(QJsonDocument::Compact));
    });
}

} // namespace ludo::net::test
