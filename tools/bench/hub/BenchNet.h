#pragma once

// The pieces of ludo-bench-hub that speak to a server: Boost.Beast on plain sockets, one
// io_context per thread, so that each connection lives on one thread and needs no lock.

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace bench {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
namespace websocket = boost::beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

inline std::int64_t nowMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

// Latencies in microseconds, merged from the threads at the end.
class Latencies
{
public:
    void add(std::int64_t micros)
    {
        const std::lock_guard lock(m_mutex);
        m_values.push_back(micros);
    }
    struct Summary
    {
        std::size_t count = 0;
        double p50 = 0, p99 = 0, max = 0; // milliseconds
    };
    Summary summary();
    void clear()
    {
        const std::lock_guard lock(m_mutex);
        m_values.clear();
    }

private:
    std::mutex m_mutex;
    std::vector<std::int64_t> m_values;
};

// What the peers of one run share: where the server is, how to seal payloads, and the counters.
struct Target
{
    bool ludo = true; // false: the raw echo relay
    std::string host = "127.0.0.1";
    unsigned short port = 0;
    QString key;
    QByteArray iv;
    Latencies deliveries;
    std::atomic<long> received{0};
    std::atomic<long> sent{0};
    std::atomic<long> failures{0};
    std::atomic<bool> measuring{false};
};

// One HTTP/1.1 exchange on a kept-alive stream (reconnected when the server closed it).
class HttpLine
{
public:
    explicit HttpLine(asio::io_context &io, const Target &target) : m_io(io), m_target(target) {}
    // Status and body; status 0 when the exchange failed.
    std::pair<int, std::string> get(const std::string &target);

private:
    asio::io_context &m_io;
    const Target &m_target;
    std::unique_ptr<beast::tcp_stream> m_stream;
    beast::flat_buffer m_buffer;
};

// One client of the hub (or of the relay). Set-up runs blocking on the calling thread; after it
// the peer reads on its io_context's thread, and sends from there too.
class Peer : public std::enable_shared_from_this<Peer>
{
public:
    Peer(asio::io_context &io, Target &target, int index) : m_ws(io), m_target(target), m_index(index) {}

    // Negotiate, connect, start and sign in (ludo-server), or connect and join (relay); with a
    // room name the peer also joins that room. false when any step failed.
    bool open(HttpLine &http, const QString &userId, const QString &userToken, const std::string &room);
    // Starts the read loop (on the io_context's thread); a peer that never reads is a slow consumer.
    void run(bool reads = true);
    // Sends one broadcast stamped with the time now; on the io_context's thread.
    void broadcast(int payloadBytes);
    // Sends a probe and blocks until its answer (before run() only); the round trip in microseconds.
    std::optional<std::int64_t> probe(int id);
    // A text frame as it is, on the io_context's thread.
    void sendRaw(std::string text);
    // One hub method called with plain sealed as its argument, on the io_context's thread.
    void invoke(const char *method, const std::string &plain) { sendRaw(invocation(method, plain, m_calls++)); }
    // Every frame read after run() goes to handler instead of the broadcast count (on the
    // io_context's thread); set before run().
    void setFrameHandler(std::function<void(const std::string &frame)> handler) { m_handler = std::move(handler); }
    // Runs fn on the peer's thread.
    void post(std::function<void()> fn) { asio::post(m_ws.get_executor(), std::move(fn)); }
    std::string sealedInvocation(const char *method, const std::string &plain, int id)
    {
        return invocation(method, plain, id);
    }
    // Frames that arrived once run() started.
    long framesRead() const { return m_frames; }
    void close();

    const std::string &roomId() const { return m_roomId; }

private:
    std::string invocation(const char *method, const std::string &plain, int id);
    bool readUntil(const std::string &needle, std::string *frame = nullptr, int maxFrames = 50);
    void readNext();
    void onFrame(const std::string &frame);
    void writeNext();

    websocket::stream<tcp::socket> m_ws;
    Target &m_target;
    int m_index;
    int m_calls = 0;
    std::string m_roomId;
    std::string m_lobbyId;
    beast::flat_buffer m_buffer;
    std::vector<std::string> m_out;
    std::string m_writing;
    bool m_busy = false;
    bool m_reads = true;
    long m_frames = 0;
    std::function<void(const std::string &)> m_handler;
};

std::string urlEncode(const std::string &text);
// The hub's payload cipher with the run's key, and the JSON text inside.
std::string seal(const Target &target, const std::string &plain);
std::string unseal(const Target &target, const std::string &cipher);
// The text value of key in flat JSON text, without parsing it.
std::string field(const std::string &json, const std::string &key);

} // namespace bench
