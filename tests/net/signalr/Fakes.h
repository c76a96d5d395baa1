/*
 * Records what a hub connection asks of the network and leaves the outcome to the test. Requests
 * gather in one list with their callbacks until answer() picks one by the last segment of its URL
 * and runs the callback on the spot. Transports come from the factory, which keeps track of them
 * so that a test can reach the newest, look at what it was given and raise its signals as a server
 * would. No threads, timers or sockets are involved, so the test alone sets the order of network
 * events.
 */
#pragma once

#include "net/signalr/HttpClient.h"
#include "net/signalr/Transport.h"
#include "net/signalr/TransportFactory.h"

#include <QList>
#include <QPointer>
#include <QUrlQuery>

#include <memory>

// Stand-ins for the network: requests and transports that the test answers by hand.
namespace ludo::signalr::test {

class FakeHttpClient : public HttpClient
{
public:
    struct Request
    {
        RequestId id = 0;
        QByteArray verb;
        QUrl url;
        QByteArray body;
        QByteArray contentType;
        Callback done;
        bool answered = false;
        // Set by abort(). The callback stays stored, but answer() passes the request over and so
        // never runs it.
        bool aborted = false;

        // The last path segment: negotiate, start, connect, poll, send, abort, ...
        QString action() const { return url.path().section(QLatin1Char('/'), -1); }
        QString query(const QString &key) const
        {
            return QUrlQuery(url).queryItemValue(key, QUrl::FullyDecoded);
        }
    };

    RequestId get(const QUrl &url, Callback done) override { return add("GET", url, {}, {}, std::move(done)); }
    RequestId post(const QUrl &url, const QByteArray &body, const QByteArray &contentType, Callback done) override
    {
        return add("POST", url, body, contentType, std::move(done));
    }
    void abort(RequestId id) override
    {
        for (auto &request : *m_requests) {
            if (request.id == id)
                request.aborted = true;
        }
    }

    const QList<Request> &requests() const { return *m_requests; }
    // Includes answered and aborted requests, so it tells how many were ever made.
    int count(const QString &action) const
    {
        int n = 0;
        for (const auto &request : *m_requests)
            n += request.action() == action;
        return n;
    }
    // The oldest request of that kind still waiting for an answer.
    const Request *open(const QString &action) const
    {
        for (const auto &request : *m_requests) {
            if (request.action() == action && !request.answered && !request.aborted)
                return &request;
        }
        return nullptr;
    }
    // Unlike open(), this also finds answered and aborted requests. Both return a pointer into the
    // list, which a later request can invalidate.
    const Request *last(const QString &action) const
    {
        for (auto it = m_requests->crbegin(); it != m_requests->crend(); ++it) {
            if (it->action() == action)
                return &*it;
        }
        return nullptr;
    }
    // Answers the oldest open request of that kind; false when there is none.
    bool answer(const QString &action, int status, const QByteArray &body, const QString &error = {})
    {
        for (auto &request : *m_requests) {
            if (request.action() == action && !request.answered && !request.aborted) {
                // Marked before the callback runs, so a nested answer() cannot pick the same
                // request again.
                request.answered = true;
                Callback done = request.done; // the list may grow while it runs
                if (done)
                    done(HttpResponse{status, body, error});
                // Leave at once: the callback may have added requests, and the loop's iterators
                // would then be invalid.
                return true;
            }
        }
        return false;
    }

private:
    RequestId add(const QByteArray &verb, const QUrl &url, const QByteArray &body, const QByteArray &type, Callback done)
    {
        const RequestId id = m_next++;
        m_requests->append(Request{id, verb, url, body, type, std::move(done)});
        return id;
    }

    // Starts at 1, so the default id 0 never belongs to a recorded request.
    RequestId m_next = 1;
    std::shared_ptr<QList<Request>> m_requests = std::make_shared<QList<Request>>();
};

class FakeTransport : public Transport
{
    Q_OBJECT
public:
    FakeTransport(TransportKind kind, QObject *parent) : Transport(parent), m_kind(kind) {}

    TransportKind kind() const override { return m_kind; }
    bool supportsKeepAlive() const override { return m_kind == TransportKind::WebSockets; }
    void open(const TransportSession &session) override
    {
        this->session = session;
        ++opens;
    }
    // Runs done before returning, with whatever sendError holds at that moment; the message is
    // recorded even when the test sets an error.
    void send(const QByteArray &message, SendCallback done) override
    {
        sent.append(message);
        if (done)
            done(sendError);
    }
    void close() override { closed = true; }
    void setLongPollDelay(double seconds) override { longPollDelay = seconds; }

    // What the server side does.
    void serverOpens() { Q_EMIT opened(); }
    void serverSends(const QByteArray &frame) { Q_EMIT frameReceived(frame); }
    void drop(const QString &reason = QStringLiteral("dropped")) { Q_EMIT failed(reason); }

    TransportSession session;
    int opens = 0;
    QList<QByteArray> sent;
    QString sendError;
    bool closed = false;
    // Stays at -1 until the setter is called, which tells a delay of 0 from no call.
    double longPollDelay = -1;

private:
    TransportKind m_kind;
};

class FakeTransportFactory : public TransportFactory
{
public:
    Transport *create(TransportKind kind, QObject *parent) override
    {
        auto *transport = new FakeTransport(kind, parent);
        made.append(transport);
        return transport;
    }
    FakeTransport *last() const { return made.isEmpty() ? nullptr : made.last().data(); }

    // The parent owns the transports. A deleted one turns null but still counts in size().
    QList<QPointer<FakeTransport>> made;
};

} // namespace ludo::signalr::test
