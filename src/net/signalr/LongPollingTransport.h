#pragma once

#include "net/signalr/HttpClient.h"
#include "net/signalr/Transport.h"
#include "platform/Scheduler.h"

#include <QSet>

namespace ludo::signalr {

// Frames travel as answers to held POST requests (connect or reconnect first, then poll after
// poll); the client's messages go out as form posts to /send, whose answer is the hub result.
class LongPollingTransport : public Transport
{
    Q_OBJECT
public:
    // A reconnect poll is held by the server until something happens; when it has not failed
    // after this long, the connection counts as back, as the reference client does.
    static constexpr double ReconnectGrace = 3.0;
    // Margin over the server's ConnectionTimeout before a held poll is given up.
    static constexpr double PollMargin = 10.0;

    LongPollingTransport(HttpClient *http, Scheduler *scheduler, QObject *parent = nullptr);
    ~LongPollingTransport() override;

    TransportKind kind() const override { return TransportKind::LongPolling; }
    bool supportsKeepAlive() const override { return false; }
    void open(const TransportSession &session) override;
    void send(const QByteArray &message, SendCallback done) override;
    void close() override;
    void setLongPollDelay(double seconds) override { m_session.longPollDelay = std::max(0.0, seconds); }

private:
    void request(const QUrl &url);
    void onAnswer(const HttpResponse &response);
    void poll();
    void markOpened();
    void fail(const QString &reason);
    void stopAll();

    HttpClient *m_http;
    Scheduler *m_scheduler;
    TransportSession m_session;
    HttpClient::RequestId m_poll = 0;
    QSet<HttpClient::RequestId> m_sends;
    Scheduler::Handle m_pollTimeout = 0;
    Scheduler::Handle m_nextPoll = 0;
    Scheduler::Handle m_grace = 0;
    bool m_open = false;
    bool m_done = false;
};

} // namespace ludo::signalr
