/*
 * Carries server frames as the answers of repeated HTTP POST requests, with one poll in flight at
 * a time. open() sends the first request; onAnswer() reports its body and then starts the next one
 * through poll(), at once or after longPollDelay. Sends run beside this loop and may bring frames
 * of their own. close(), fail() and the destructor set m_done before stopAll() cancels timers and
 * requests, so a callback that still runs finds it set and stops.
 */
#include "net/signalr/LongPollingTransport.h"

namespace ludo::signalr {

namespace {
const QByteArray FormContentType = QByteArrayLiteral("application/x-www-form-urlencoded; charset=UTF-8");
}

LongPollingTransport::LongPollingTransport(HttpClient *http, Scheduler *scheduler, QObject *parent)
    : Transport(parent), m_http(http), m_scheduler(scheduler)
{
}

LongPollingTransport::~LongPollingTransport()
{
    m_done = true;
    stopAll();
}

void LongPollingTransport::open(const TransportSession &session)
{
    stopAll();
    m_session = session;
    m_open = false;
    m_done = false;
    const Cursor cursor = m_session.cursor ? m_session.cursor() : Cursor{};
    if (m_session.reconnect) {
        // A held reconnect poll may stay silent for long, so three seconds without a failure count
        // as open. An earlier answer reaches markOpened() first and cancels this timer.
        m_grace = m_scheduler->after(ReconnectGrace, [this]() {
            m_grace = 0;
            markOpened();
        }, this);
        request(m_session.urls.reconnect(TransportKind::LongPolling, cursor));
    } else {
        request(m_session.urls.connect(TransportKind::LongPolling));
    }
}

void LongPollingTransport::request(const QUrl &url)
{
    // With the default connectionTimeout of 110 seconds this fires after 120. It is set anew for
    // each request, and onAnswer() cancels it.
    m_pollTimeout = m_scheduler->after(m_session.connectionTimeout + PollMargin, [this]() {
        m_pollTimeout = 0;
        fail(QStringLiteral("the poll was not answered in time"));
    }, this);
    m_poll = m_http->post(url, QByteArray(), FormContentType, [this](const HttpResponse &response) {
        m_poll = 0;
        onAnswer(response);
    });
}

void LongPollingTransport::onAnswer(const HttpResponse &response)
{
    m_scheduler->cancel(m_pollTimeout);
    m_pollTimeout = 0;
    if (m_done)
        return;
    if (!response.ok()) {
        fail(response.error.isEmpty() ? QStringLiteral("poll answered with status %1").arg(response.status)
                                      : response.error);
        return;
    }
    // Slots connected to opened() or frameReceived() may call close(), so m_done is read again
    // after each signal before going on.
    markOpened();
    if (m_done)
        return;
    if (!response.body.trimmed().isEmpty())
        Q_EMIT frameReceived(response.body);
    if (m_done)
        return;
    if (m_session.longPollDelay > 0)
        m_nextPoll = m_scheduler->after(m_session.longPollDelay, [this]() {
            m_nextPoll = 0;
            poll();
        }, this);
    else
        poll();
}

void LongPollingTransport::poll()
{
    if (m_done)
        return;
    request(m_session.urls.poll(m_session.cursor ? m_session.cursor() : Cursor{}));
}

void LongPollingTransport::markOpened()
{
    m_scheduler->cancel(m_grace);
    m_grace = 0;
    // The grace timer and successful answers both come through here; m_open keeps opened() to one
    // signal per open().
    if (m_open || m_done)
        return;
    m_open = true;
    Q_EMIT opened();
}

void LongPollingTransport::send(const QByteArray &message, SendCallback done)
{
    if (m_done || !m_open) {
        if (done)
            done(QStringLiteral("the long-polling transport is not open"));
        return;
    }
    // Characters such as & and + have a meaning of their own in a form body, so the message is
    // percent-encoded.
    const QByteArray body = QByteArrayLiteral("data=") + QUrl::toPercentEncoding(QString::fromUtf8(message));
    // The id is known only once post() returns, so the callback shares a holder that is filled
    // afterwards.
    auto id = std::make_shared<HttpClient::RequestId>(0);
    *id = m_http->post(m_session.urls.send(TransportKind::LongPolling), body, FormContentType,
                       [this, id, done = std::move(done)](const HttpResponse &response) {
                           m_sends.remove(*id);
                           // After close() or a failure the caller's callback is not called.
                           if (m_done)
                               return;
                           if (!response.ok()) {
                               if (done)
                                   done(response.error.isEmpty()
                                            ? QStringLiteral("send answered with status %1").arg(response.status)
                                            : response.error);
                               return;
                           }
                           if (done)
                               done(QString());
                           // The answer of /send is the hub result of the invocation.
                           if (!m_done && !response.body.trimmed().isEmpty())
                               Q_EMIT frameReceived(response.body);
                       });
    m_sends.insert(*id);
}

void LongPollingTransport::close()
{
    m_done = true;
    stopAll();
}

void LongPollingTransport::fail(const QString &reason)
{
    if (m_done)
        return;
    m_done = true;
    stopAll();
    Q_EMIT failed(reason);
}

void LongPollingTransport::stopAll()
{
    m_scheduler->cancel(m_pollTimeout);
    m_scheduler->cancel(m_nextPoll);
    m_scheduler->cancel(m_grace);
    m_pollTimeout = m_nextPoll = m_grace = 0;
    if (m_poll) {
        m_http->abort(m_poll);
        m_poll = 0;
    }
    // Iterating over a copy keeps the loop intact if a callback removes its id from m_sends
    // meanwhile.
    const auto sends = m_sends;
    m_sends.clear();
    for (HttpClient::RequestId id : sends)
        m_http->abort(id);
}

} // namespace ludo::signalr
