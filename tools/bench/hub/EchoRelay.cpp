/*
 * Runs the relay on a single thread: acceptNext starts a RelaySession for each socket, whose read
 * loop hands each text to dispatch, which either records the room or queues the text on sessions
 * through send. The Rooms map lives in serveEchoRelay's frame and is shared by reference; it needs
 * no lock because the handlers all run inside the one io.run(). Pending handlers hold a shared_ptr
 * to their session, while the map holds weak ones, so a session ends once nothing is pending on
 * it.
 */
#include "EchoRelay.h"

#include "BenchNet.h"

#include <cstdio>
#include <deque>
#include <unordered_map>

namespace bench {

namespace {

class RelaySession;
using Rooms = std::unordered_map<std::string, std::vector<std::weak_ptr<RelaySession>>>;

class RelaySession : public std::enable_shared_from_this<RelaySession>
{
public:
    RelaySession(tcp::socket socket, Rooms &rooms) : m_ws(std::move(socket)), m_rooms(rooms) {}

    void start()
    {
        m_ws.async_accept([self = shared_from_this()](beast::error_code ec) {
            if (!ec)
                self->read();
        });
    }

    void send(const std::shared_ptr<const std::string> &text)
    {
        // A WebSocket stream allows one async_write at a time. A size of 1 after the push means
        // nothing was in flight; otherwise the running write's handler carries on with the queue.
        // The front entry stays queued until its write completes, because the buffer points into
        // it.
        m_out.push_back(text);
        if (m_out.size() == 1)
            write();
    }

private:
    void read()
    {
        m_ws.async_read(m_buffer, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec)
                return;
            auto text = std::make_shared<const std::string>(beast::buffers_to_string(self->m_buffer.data()));
            self->m_buffer.consume(self->m_buffer.size());
            self->dispatch(text);
            self->read();
        });
    }

    void dispatch(const std::shared_ptr<const std::string> &text)
    {
        // "join:room-7" gives the room "room-7". Once a room is set, a further "join:" is relayed
        // as ordinary text.
        if (m_room.empty() && text->rfind("join:", 0) == 0) {
            m_room = text->substr(5);
            m_rooms[m_room].push_back(weak_from_this());
            return;
        }
        if (text->rfind("probe", 0) == 0 || m_room.empty())
            return send(text);
        auto &members = m_rooms[m_room];
        for (const auto &member : members) {
            if (auto m = member.lock())
                m->send(text);
        }
    }

    void write()
    {
        m_ws.text(true);
        m_ws.async_write(asio::buffer(*m_out.front()),
                         [self = shared_from_this()](beast::error_code ec, std::size_t) {
                             if (ec)
                                 return;
                             self->m_out.pop_front();
                             if (!self->m_out.empty())
                                 self->write();
                         });
    }

    websocket::stream<tcp::socket> m_ws;
    Rooms &m_rooms;
    beast::flat_buffer m_buffer;
    std::deque<std::shared_ptr<const std::string>> m_out;
    std::string m_room;
};

void acceptNext(tcp::acceptor &acceptor, Rooms &rooms)
{
    acceptor.async_accept([&acceptor, &rooms](beast::error_code ec, tcp::socket socket) {
        if (!ec) {
            socket.set_option(tcp::no_delay(true), ec);
            std::make_shared<RelaySession>(std::move(socket), rooms)->start();
        }
        acceptNext(acceptor, rooms);
    });
}

} // namespace

int serveEchoRelay(unsigned short port)
{
    asio::io_context io(1);
    tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    Rooms rooms;
    acceptNext(acceptor, rooms);
    // Port 0 lets the system pick, so the bound port is read back. Stdout to a pipe is
    // block-buffered, and the parent waits for this line, hence the flush.
    std::printf("listening on 127.0.0.1:%u\n", unsigned(acceptor.local_endpoint().port()));
    std::fflush(stdout);
    io.run();
    return 0;
}

} // namespace bench
