// One client socket speaking HTTP/1.1 on its I/O thread: reads each request within its limits,
// hands it to the main thread and writes the answer the main thread gives, or passes the socket on
// to a WebSocket once its route accepts the handshake.

#include "hub/http/ServerInternals.h"

#include <QHostAddress>

#include <optional>
#include <sys/socket.h>

namespace ludo::server::http {

namespace {

// Verbs outside the six named here, such as PATCH, reach the handler as Other; they are not
// refused at this point.
HttpRequest::Method methodOf(bhttp::verb verb)
{
    switch (verb) {
    case bhttp::verb::get:
        return HttpRequest::Method::Get;
    case bhttp::verb::post:
        return HttpRequest::Method::Post;
    case bhttp::verb::head:
        return HttpRequest::Method::Head;
    case bhttp::verb::put:
        return HttpRequest::Method::Put;
    case bhttp::verb::delete_:
        return HttpRequest::Method::Delete;
    case bhttp::verb::options:
        return HttpRequest::Method::Options;
    default:
        return HttpRequest::Method::Other;
    }
}

// Makes a deep copy, because the view points into the parser, which readHeader() replaces for the
// next request.
QByteArray bytes(beast::string_view text)
{
    return QByteArray(text.data(), qsizetype(text.size()));
}

const char *const TextType = "text/plain; charset=UTF-8";

// A request goes through readHeader(), onHeader(), onBody() if a body is still to come, and
// dispatch(); then answer(), handOver() or peerLeft() ends the wait, whichever comes first. Each
// pending socket operation holds a shared pointer to the session, so it lives while one is
// outstanding or an Exchange refers to it. The request state belongs to the stream's executor,
// which is why respond() and upgrade() post their work there.
class HttpSession : public std::enable_shared_from_this<HttpSession>
{
public:
    // m_shared is read from the member m_slot, since the parameter has been moved from by then;
    // this needs m_slot to stay declared before m_shared.
    HttpSession(tcp::socket socket, SocketSlot slot)
        : m_stream(std::move(socket)), m_slot(std::move(slot)), m_shared(m_slot.shared())
    {
    }

    // Must run after the session is owned by a shared_ptr, because readHeader() calls
    // shared_from_this(). If the remote address cannot be read, m_peer stays null and the session
    // goes on.
    void start()
    {
        beast::error_code ec;
        const auto remote = m_stream.socket().remote_endpoint(ec);
        if (!ec)
            m_peer = QHostAddress(QString::fromStdString(remote.address().to_string()));
        // Small answers leave at once instead of waiting for earlier data to be acknowledged.
        m_stream.socket().set_option(tcp::no_delay(true), ec);
        readHeader();
    }

    // From the responder, on any thread.
    void respond(quint64 serial, HttpResponse response)
    {
        // The serial travels with the answer, so answer() can tell on the I/O thread whether that
        // request is still the one waiting.
        asio::post(m_stream.get_executor(),
                   [self = shared_from_this(), serial, r = std::move(response)]() mutable {
                       self->answer(serial, std::move(r));
                   });
    }

    // Returns the main thread's end before the socket has moved. Messages sent on it meanwhile
    // wait in the channel's queue until the WebSocket session attaches.
    std::shared_ptr<WebSocketChannel> upgrade(quint64 serial)
    {
        const int target = m_shared.webSocketContext();
        auto channel =
            newWebSocketChannel(m_shared.contexts[std::size_t(target)]->get_executor(), m_slot.pointer(), target);
        asio::post(m_stream.get_executor(), [self = shared_from_this(), serial, channel, target] {
            self->handOver(serial, channel, target);
        });
        return mainEndOf(channel);
    }

private:
    // Ties a responder to one request by its serial. It owns the session strongly while the
    // session keeps a weak pointer back, so the two do not keep each other alive.
    class Exchange final : public HttpExchange
    {
    public:
        Exchange(std::shared_ptr<HttpSession> session, quint64 serial)
            : m_session(std::move(session)), m_serial(serial)
        {
        }
        void respond(HttpResponse response) override { m_session->respond(m_serial, std::move(response)); }
        std::shared_ptr<WebSocketChannel> upgrade() override { return m_session->upgrade(m_serial); }

    private:
        std::shared_ptr<HttpSession> m_session;
        quint64 m_serial;
    };

    void readHeader()
    {
        // A parser serves a single message, so each request gets a new one. m_buffer is kept, as
        // it may already hold the start of the next request.
        m_parser.emplace();
        // The parser has one limit for the whole head, so it gets the sum here; onHeader() then
        // checks the two parts separately.
        m_parser->header_limit(std::uint32_t(m_shared.limits.maxUrlBytes + m_shared.limits.maxHeaderBytes));
        m_parser->body_limit(boost::none); // known only once the route is
        // On a kept connection this also bounds the idle time before the next request, since
        // answer() comes straight back here.
        m_stream.expires_after(millis(m_shared.limits.headerSeconds));
        bhttp::async_read_header(
            m_stream, m_buffer, *m_parser,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onHeader(ec); });
    }

    // Whether a request head over the limit broke it in its request line (414) or its fields (431):
    // the parser has the target once the request line is complete.
    bool requestLineTooLong() const { return m_parser->get().target().empty(); }

    // Runs the checks from cheapest to most specific, so a request that is too large, unroutable
    // or malformed is answered on the I/O thread without the main thread hearing of it.
    void onHeader(beast::error_code ec)
    {
        if (ec == bhttp::error::header_limit)
            return refuse(requestLineTooLong() ? 414 : 431, requestLineTooLong()
                                                                ? "The request line is too long."
                                                                : "The request headers are too large.");
        // The client left or stayed silent too long, so there is nobody to answer and the socket
        // is closed without a word.
        if (ec == bhttp::error::end_of_stream || ec == beast::error::timeout ||
            ec == asio::error::operation_aborted || ec == asio::error::connection_reset ||
            ec == asio::error::eof)
            return shutdown();
        if (ec)
            return refuse(400, "The request is not HTTP/1.1.");

        const auto &request = m_parser->get();
        const beast::string_view target = request.target();
        // The summed limit lets one part borrow from the other. With limits of 100 and 400 bytes,
        // a target of 150 with 50 bytes of fields passes the parser's 500 and is caught here.
        if (target.size() > std::size_t(m_shared.limits.maxUrlBytes))
            return refuse(414, "The request line is too long.");
        qint64 fieldBytes = 0;
        // The 4 stands for the colon, the space and the line end: "Host: a" counts 4 + 1 + 4 = 9
        // bytes, as on the wire.
        for (const auto &field : request)
            fieldBytes += qint64(field.name_string().size() + field.value().size() + 4);
        if (fieldBytes > m_shared.limits.maxHeaderBytes)
            return refuse(431, "The request headers are too large.");

        m_path = HttpRouter::normalisedPath(QByteArrayView(target.data(), qsizetype(target.size())));
        m_route = m_shared.router.find(m_path);
        // A request without a body is already done here, so nothing unread remains and the socket
        // can close without lingering.
        if (!m_route)
            return refuse(404, "Not found.", !m_parser->is_done());
        // An upgrade goes to the main thread with its head alone; the body limits below are not
        // applied and no body is read.
        if (websocket::is_upgrade(request)) {
            if (request[bhttp::field::sec_websocket_key].empty() ||
                request[bhttp::field::sec_websocket_version] != "13")
                return refuse(400,
                              "A WebSocket handshake needs Sec-WebSocket-Key and Sec-WebSocket-Version 13.");
            return dispatch(true);
        }
        // A declared length over the route's limit is refused before any more of the body is read,
        // with the answer the route itself supplies.
        const auto length = m_parser->content_length();
        if (length && *length > std::uint64_t(m_route->maxBodyBytes))
            return refuse(m_route->tooLarge);
        // A chunked body declares no length, so the parser has to count it while reading; passing
        // the limit then surfaces in onBody().
        m_parser->body_limit(std::uint64_t(m_route->maxBodyBytes));
        if (m_parser->is_done())
            return dispatch(false);
        // Replaces the header deadline with one for the whole body, not one per read.
        m_stream.expires_after(millis(m_shared.limits.bodySeconds));
        bhttp::async_read(
            m_stream, m_buffer, *m_parser,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onBody(ec); });
    }

    void onBody(beast::error_code ec)
    {
        if (ec == bhttp::error::body_limit)
            return refuse(m_route->tooLarge);
        // A body that breaks off, is malformed or comes too slowly gets no answer; the connection
        // just ends.
        if (ec)
            return shutdown();
        dispatch(false);
    }

    // Copies the parsed request into Qt types, so the handler on the main thread touches nothing
    // that the parser or m_buffer owns, then starts waiting for the answer.
    void dispatch(bool upgrade)
    {
        const auto &r = m_parser->get();
        HttpRequest request;
        request.method = methodOf(r.method());
        request.path = m_path;
        const beast::string_view target = r.target();
        // Splits at the first question mark: "/a?x=1?y" gives the query "x=1?y", and a target
        // without one leaves the query empty.
        const auto question = target.find('?');
        if (question != beast::string_view::npos)
            request.query = bytes(target.substr(question + 1));
        for (const auto &field : r)
            request.headers.append({bytes(field.name_string()), bytes(field.value())});
        request.body = QByteArray(r.body().data(), qsizetype(r.body().size()));
        request.peer = m_peer;
        request.webSocketUpgrade = upgrade;
        m_keepAlive = r.keep_alive() && !upgrade; // a refused handshake leaves nothing to keep
        m_version = r.version();

        // Serials start at 1 and grow with each dispatched request, so an answer meant for an
        // earlier one no longer matches.
        const quint64 serial = ++m_serial;
        m_waiting = true;
        auto exchange = std::make_shared<Exchange>(shared_from_this(), serial);
        m_exchange = exchange;
        // The pointer is copied out so that the main thread does not read m_route, which belongs
        // to the I/O thread.
        const HttpRouter::Route *route = m_route;
        m_shared.queue.post([route, exchange, request = std::move(request)]() mutable {
            route->handler(request, HttpResponder(std::move(exchange)));
        });
        // The handler may hold its answer as long as it likes, so no deadline runs until answer()
        // sets one for the write.
        m_stream.expires_never();
        watchPeer(serial);
    }

    // While the main thread decides, a client that hangs up is noticed (a held long poll must
    // hear of it); bytes of a pipelined next request stay unread until the answer is out.
    void watchPeer(quint64 serial)
    {
        m_stream.socket().async_wait(tcp::socket::wait_read, [self = shared_from_this(),
                                                              serial](beast::error_code ec) {
            // answer() and handOver() cancel this wait, which ends it with an error; the other
            // tests cover a completion that was already queued by then.
            if (ec || !self->m_waiting || serial != self->m_serial || self->m_handedOver)
                return;
            char byte = 0;
            // Peeking leaves the bytes for the parser. A result of 0 means the client closed its
            // side, and a negative one is either a false alarm or a broken connection.
            const auto n = ::recv(self->m_stream.socket().native_handle(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
            // The watch ends here because the unread bytes would complete another wait at once,
            // and the thread would spin.
            if (n > 0)
                return;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                return self->watchPeer(serial);
            self->peerLeft();
        });
    }

    void peerLeft()
    {
        // From here on a late answer() or handOver() for this request finds nobody waiting and
        // does nothing.
        m_waiting = false;
        // The lock fails when no responder holds the exchange any more, and then there is nobody
        // to tell.
        if (auto exchange = m_exchange.lock()) {
            // The answered flag is tested on the main thread, when the item runs, since an answer
            // may have been given after the hang-up was seen. Moving the callback out first means
            // it runs at most once.
            m_shared.queue.post([exchange] {
                if (!exchange->answered && exchange->peerGone) {
                    auto gone = std::move(exchange->peerGone);
                    gone();
                }
            });
        }
        beast::error_code ignored;
        m_stream.socket().close(ignored);
    }

    void answer(quint64 serial, HttpResponse response)
    {
        // Drops an answer that comes second, after the client has left, after the hand-over or for
        // an earlier request.
        if (!m_waiting || serial != m_serial || m_handedOver)
            return;
        m_waiting = false;
        beast::error_code ignored;
        // Ends the wait of watchPeer(). It has to come before the write starts, because cancel()
        // aborts whatever is pending on the socket.
        m_stream.socket().cancel(ignored);
        // The message must outlive the asynchronous write, so the completion handler shares its
        // ownership.
        auto message = std::make_shared<bhttp::response<bhttp::string_body>>();
        message->version(m_version);
        message->result(unsigned(response.status));
        for (const auto &[name, value] : response.headers)
            message->set(beast::string_view(name.constData(), std::size_t(name.size())),
                         beast::string_view(value.constData(), std::size_t(value.size())));
        message->body().assign(response.body.constData(), std::size_t(response.body.size()));
        // Set after the version, which decides how keep-alive is expressed, while
        // prepare_payload() needs the finished body to set the length.
        message->keep_alive(m_keepAlive);
        message->prepare_payload();
        m_stream.expires_after(millis(m_shared.limits.bodySeconds));
        bhttp::async_write(m_stream, *message,
                           [self = shared_from_this(), message](beast::error_code ec, std::size_t) {
                               if (ec || !message->keep_alive())
                                   return self->shutdown();
                               // Bytes of a pipelined request that are already in m_buffer are
                               // parsed first, before the socket is read again.
                               self->readHeader();
                           });
    }

    // The socket moves to the I/O thread of its channel.
    void handOver(quint64 serial, const std::shared_ptr<WsChannel> &channel, int target)
    {
        // The same guard as in answer(): the first reply to a request wins, be it an answer or an
        // upgrade.
        if (!m_waiting || serial != m_serial || m_handedOver)
            return;
        m_waiting = false;
        m_handedOver = true;
        beast::error_code ec;
        m_stream.socket().cancel(ec);
        // Read while the socket is still open, since release() takes the descriptor away and the
        // new socket object needs the protocol.
        const auto protocol = m_stream.socket().local_endpoint(ec).protocol();
        // An Asio socket is bound to its io_context, so the bare descriptor is released here and
        // wrapped again on the target's thread.
        const auto fd = m_stream.socket().release(ec);
        if (ec)
            return;
        asio::io_context &io = *m_shared.contexts[std::size_t(target)];
        // The slot moves along with the descriptor, so the client counts as one open socket
        // throughout. The parsed request goes too, because the WebSocket handshake is answered
        // from it.
        asio::post(io, [&io, protocol, fd, request = m_parser->release(), slot = std::move(m_slot), channel]() mutable {
            tcp::socket socket(io, protocol, fd);
            startWebSocket(beast::tcp_stream(std::move(socket)), std::move(request), std::move(slot), channel);
        });
    }

    void refuse(int status, const char *text, bool unreadBody = true)
    {
        refuse({status, QByteArray(text), {{QByteArrayLiteral("Content-Type"), QByteArray(TextType)}}},
               unreadBody);
    }

    // An answer of the server's own; the rest of the request is not read, and the socket goes.
    void refuse(const HttpResponse &response, bool unreadBody = true)
    {
        // 11 is Beast's form of HTTP/1.1. It is fixed here because a refusal may come before
        // dispatch() has stored the request's version.
        auto message =
            std::make_shared<bhttp::response<bhttp::string_body>>(bhttp::status(response.status), 11);
        for (const auto &[name, value] : response.headers)
            message->set(beast::string_view(name.constData(), std::size_t(name.size())),
                         beast::string_view(value.constData(), std::size_t(value.size())));
        message->set(bhttp::field::connection, "close");
        message->body().assign(response.body.constData(), std::size_t(response.body.size()));
        message->prepare_payload();
        // Bounds the write, so a client that does not read its refusal cannot hold the socket
        // open.
        m_stream.expires_after(millis(m_shared.limits.headerSeconds));
        // The write's result is ignored because the connection ends either way; what matters is
        // whether request bytes may still be arriving.
        bhttp::async_write(m_stream, *message,
                           [self = shared_from_this(), message, unreadBody](beast::error_code, std::size_t) {
                               if (unreadBody)
                                   self->linger();
                               else
                                   self->shutdown();
                           });
    }

    // Closing a socket with unread bytes resets it, and the client may lose the answer before it
    // reads it; so the sending side closes first and what still comes is read and thrown away for
    // a moment.
    void linger()
    {
        beast::error_code ignored;
        m_stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        // One deadline for the whole drain: drain() does not renew it, so a client that keeps
        // sending is cut off after a second.
        m_stream.expires_after(std::chrono::seconds(1));
        m_discard.resize(16 * 1024);
        drain();
    }

    void drain()
    {
        // Repeats until an error ends it, which is the client's own close, a broken connection or
        // the deadline.
        m_stream.async_read_some(asio::buffer(m_discard),
                                 [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                     if (ec)
                                         return self->close();
                                     self->drain();
                                 });
    }

    void shutdown()
    {
        beast::error_code ignored;
        m_stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        close();
    }

    void close()
    {
        beast::error_code ignored;
        m_stream.socket().close(ignored);
    }

    beast::tcp_stream m_stream;
    SocketSlot m_slot;
    // Refers to the object that m_slot holds, rather than owning it.
    HttpServer::Shared &m_shared;
    // Lives across requests, since a read may take in bytes beyond the end of the current one.
    beast::flat_buffer m_buffer;
    std::optional<bhttp::request_parser<bhttp::string_body>> m_parser;
    std::vector<char> m_discard;
    QHostAddress m_peer;
    QByteArray m_path;
    const HttpRouter::Route *m_route = nullptr;
    std::weak_ptr<HttpExchange> m_exchange;
    quint64 m_serial = 0;
    unsigned m_version = 11;
    bool m_keepAlive = true;
    // True from dispatch() until the first of answer(), handOver() or peerLeft(); whichever clears
    // it settles the request.
    bool m_waiting = false;
    // Once set, the descriptor belongs to another I/O thread and this session must not use the
    // socket again.
    bool m_handedOver = false;
};

} // namespace

// The local pointer goes at the end of the statement; the pending header read then keeps the
// session alive.
void startHttpSession(tcp::socket socket, SocketSlot slot)
{
    std::make_shared<HttpSession>(std::move(socket), std::move(slot))->start();
}

} // namespace ludo::server::http
