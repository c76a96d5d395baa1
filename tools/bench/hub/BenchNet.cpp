/*
 * Opens WebSocket connections to a game hub or a plain relay, sends time-stamped messages through
 * them and measures how long these take to come back. A peer first goes through a blocking phase,
 * in which it connects, joins a room and may time single round trips, and then switches to
 * asynchronous reads and queued writes. Hub traffic is encrypted JSON wrapped in an invocation,
 * while relay traffic is bare text. Peers add their counts and delivery times to the shared
 * target, and the latency summary is taken from such samples.
 */
#include "BenchNet.h"

#include "platform/cipher/Encrypt.h"

#include <algorithm>

namespace bench {

namespace {

// Already percent-encoded JSON naming the hub "event", so it goes into the query strings without
// passing through urlEncode.
const std::string HubsData = "%5B%7B%22name%22%3A%22event%22%7D%5D";

// The encrypted argument of the first client-method call in a frame.
std::string firstArgument(const std::string &frame)
{
    const auto at = frame.find("\"A\":[\"");
    if (at == std::string::npos)
        return {};
    // The marker "A":[" is 6 characters long, so this is the first character inside the quotes.
    const auto start = at + 6;
    const auto end = frame.find('"', start);
    return end == std::string::npos ? std::string() : frame.substr(start, end - start);
}

// The send time in microseconds: "t":N in the relay's JSON, t=N in a hub chat line.
std::int64_t stampOf(const std::string &plain)
{
    if (const auto at = plain.find("\"t\":"); at != std::string::npos)
        return std::atoll(plain.c_str() + at + 4);
    // A chat line has no "t": key, so the search falls through to t=. Text with neither mark gives
    // -1, which onFrame ignores.
    const auto at = plain.find("t=");
    return at == std::string::npos ? -1 : std::atoll(plain.c_str() + at + 2);
}

} // namespace

// Plain text search, not a JSON parse: it finds the first occurrence of the key at any depth,
// needs a string value with no space after the colon, and leaves escapes as they are. A missing
// key and an empty value both give an empty string.
std::string field(const std::string &json, const std::string &key)
{
    const std::string marker = "\"" + key + "\":\"";
    const auto at = json.find(marker);
    if (at == std::string::npos)
        return {};
    const auto start = at + marker.size();
    const auto end = json.find('"', start);
    return end == std::string::npos ? std::string() : json.substr(start, end - start);
}

// A failed encryption comes back as an empty string, which a caller can't tell from an empty
// result.
std::string seal(const Target &t, const std::string &plain)
{
    const auto cipher = ludo::Encrypt::ToEncrypt(QString::fromStdString(plain), t.key, t.iv);
    return cipher ? cipher->toStdString() : std::string();
}

std::string unseal(const Target &t, const std::string &cipher)
{
    const auto plain = ludo::Encrypt::ToDecrypt(QString::fromStdString(cipher), t.key, t.iv);
    return plain ? plain->toStdString() : std::string();
}

std::string urlEncode(const std::string &text)
{
    static const char *hex = "0123456789ABCDEF";
    std::string out;
    // The unsigned type keeps bytes above 127 valid for isalnum and as table indexes. For example
    // '+' is 0x2B: c >> 4 gives 2 and c & 15 gives 11, so it becomes %2B.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Sorts the stored samples in place under the lock, so their arrival order is lost. Samples are in
// microseconds and the summary is in milliseconds. With no samples, just the count is set.
Latencies::Summary Latencies::summary()
{
    const std::lock_guard lock(m_mutex);
    Summary s;
    s.count = m_values.size();
    if (m_values.empty())
        return s;
    std::sort(m_values.begin(), m_values.end());
    // Takes an existing sample rather than interpolating. With 10 samples, 0.50 picks index 5, the
    // sixth smallest, and 0.99 picks index 9, the largest; the min keeps the index inside the
    // array.
    const auto at = [this](double q) {
        return double(m_values[std::min(m_values.size() - 1, std::size_t(q * double(m_values.size())))]) /
               1000.0;
    };
    s.p50 = at(0.50);
    s.p99 = at(0.99);
    s.max = double(m_values.back()) / 1000.0;
    return s;
}

// Reuses one kept-alive connection. If that fails, for instance because the server closed it while
// idle, the second attempt connects afresh. Status 0 means both attempts threw; an HTTP error
// status is returned as it is, without a retry.
std::pair<int, std::string> HttpLine::get(const std::string &target)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            if (!m_stream) {
                m_stream = std::make_unique<beast::tcp_stream>(m_io);
                m_stream->connect(tcp::endpoint(asio::ip::make_address(m_target.host), m_target.port));
                // Bytes left over from the previous connection would be parsed as the start of the
                // new response.
                m_buffer.clear();
            }
            bhttp::request<bhttp::empty_body> request(bhttp::verb::get, target, 11);
            request.set(bhttp::field::host, m_target.host);
            bhttp::write(*m_stream, request);
            bhttp::response<bhttp::string_body> response;
            bhttp::read(*m_stream, m_buffer, response);
            if (!response.keep_alive())
                m_stream.reset();
            return {int(response.result_int()), response.body()};
        } catch (const std::exception &) {
            m_stream.reset();
        }
    }
    return {0, {}};
}

std::string Peer::invocation(const char *method, const std::string &plain, int id)
{
    return "{\"H\":\"event\",\"M\":\"" + std::string(method) + "\",\"A\":[\"" + seal(m_target, plain) +
           "\"],\"I\":" + std::to_string(id) + "}";
}

// Blocks on the socket and drops frames that lack the needle, giving up after maxFrames. A failed
// read throws, so callers need their own try block.
bool Peer::readUntil(const std::string &needle, std::string *frame, int maxFrames)
{
    for (int i = 0; i < maxFrames; ++i) {
        m_buffer.clear();
        m_ws.read(m_buffer);
        std::string text = beast::buffers_to_string(m_buffer.data());
        if (text.find(needle) != std::string::npos) {
            if (frame)
                *frame = std::move(text);
            return true;
        }
    }
    return false;
}

// The hub steps depend on each other: negotiate yields the token, the socket connects with it, and
// start is requested once the "S":1 frame has arrived. Then the user is announced and the room
// joined, each waiting for its reply. The relay just needs one join line and sends no reply that
// is waited for.
bool Peer::open(HttpLine &http, const QString &userId, const QString &userToken, const std::string &room)
{
    try {
        std::string path = "/";
        if (m_target.ludo) {
            const auto [status, body] =
                http.get("/signalr/negotiate?clientProtocol=1.5&connectionData=" + HubsData);
            const std::string token = field(body, "ConnectionToken");
            if (status != 200 || token.empty())
                return false;
            const std::string query =
                "transport=webSockets&clientProtocol=1.5&connectionToken=" + urlEncode(token) +
                "&connectionData=" + HubsData;
            path = "/signalr/connect?" + query;
            m_ws.next_layer().connect(tcp::endpoint(asio::ip::make_address(m_target.host), m_target.port));
            // Without this, small frames could be held back to be merged, which would show up in
            // the measured times.
            m_ws.next_layer().set_option(tcp::no_delay(true));
            m_ws.handshake(m_target.host, path);
            if (!readUntil("\"S\":1"))
                return false;
            if (http.get("/signalr/start?" + query).first != 200)
                return false;
            const std::string actor = "{\"UserId\":\"" + userId.toStdString() +
                                      "\",\"IpAddress\":\"\",\"Lat\":0,\"Long\":0,"
                                      "\"DeviceId\":\"bench\",\"UserToken\":\"" +
                                      userToken.toStdString() + "\"}";
            m_ws.write(asio::buffer(invocation("ConnectUser", actor, m_calls++)));
            if (!readUntil("OnConnectUser"))
                return false;
            if (!room.empty()) {
                const std::string join = "{\"lobby\":\"bench\",\"roomName\":\"" + room +
                                         "\",\"Plugin\":\"\",\"IsPublicRoom\":\"True\",\"roomOptions\":\"{"
                                         "\\\"MaxPlayers\\\":4}\",\"Method\":\"1\"}";
                m_ws.write(asio::buffer(invocation("JoinRoom", join, m_calls++)));
                std::string frame;
                if (!readUntil("OnRoomJoined", &frame))
                    return false;
                // The ids in the join reply are kept because broadcast has to put them in its
                // messages.
                const std::string info = unseal(m_target, firstArgument(frame));
                m_roomId = field(info, "RoomId");
                m_lobbyId = field(info, "LobbyId");
            }
            return true;
        }
        m_ws.next_layer().connect(tcp::endpoint(asio::ip::make_address(m_target.host), m_target.port));
        m_ws.next_layer().set_option(tcp::no_delay(true));
        m_ws.handshake(m_target.host, path);
        m_ws.write(asio::buffer("join:" + room));
        m_roomId = room;
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// Times one blocking round trip in microseconds, including the sealing of the request. It reads
// the socket itself, so it belongs before run(true) starts the asynchronous reads. Other frames
// arriving meanwhile are skipped, up to 1000.
std::optional<std::int64_t> Peer::probe(int id)
{
    try {
        const std::int64_t start = nowMicros();
        if (m_target.ludo) {
            const std::string envelope =
                "{\"Type\":\"RPC\",\"RoomId\":\"\",\"LobbyId\":\"\",\"Method\":\"bench_probe_" +
                std::to_string(id) + "\",\"Message\":null,\"Data\":null,\"Status\":false,\"ActionCode\":0}";
            m_ws.write(asio::buffer(invocation("OnRequestEvent", envelope, m_calls++)));
            if (!readUntil("EventResponse", nullptr, 1000))
                return std::nullopt;
        } else {
            const std::string text = "probe " + std::to_string(id);
            m_ws.write(asio::buffer(text));
            if (!readUntil(text, nullptr, 1000))
                return std::nullopt;
        }
        return nowMicros() - start;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

void Peer::run(bool reads)
{
    m_reads = reads;
    m_buffer.clear();
    // Posting makes the first read start on the stream's executor, whichever thread calls run. The
    // captured shared pointer keeps the peer alive, so it must be owned by one.
    if (reads)
        asio::post(m_ws.get_executor(), [self = shared_from_this()] { self->readNext(); });
}

void Peer::readNext()
{
    m_ws.async_read(m_buffer, [self = shared_from_this()](beast::error_code ec, std::size_t) {
        // An error, including the one caused by close, ends the read loop and releases its hold on
        // the peer.
        if (ec)
            return;
        ++self->m_frames;
        // A handler replaces onFrame, so frames it takes are not added to the target's received
        // count or deliveries here.
        if (self->m_handler)
            self->m_handler(beast::buffers_to_string(self->m_buffer.data()));
        else
            self->onFrame(beast::buffers_to_string(self->m_buffer.data()));
        // async_read appends to the buffer, so the handled frame must be removed before the next
        // read.
        self->m_buffer.consume(self->m_buffer.size());
        self->readNext();
    });
}

void Peer::onFrame(const std::string &frame)
{
    std::int64_t stamp = -1;
    if (m_target.ludo) {
        // Filtering on the method name first avoids decrypting unrelated frames.
        if (frame.find("OnPublicBroadcast") == std::string::npos)
            return;
        stamp = stampOf(unseal(m_target, firstArgument(frame)));
    } else {
        stamp = stampOf(frame);
    }
    if (stamp < 0)
        return;
    // Stamped frames are counted at all times, but their latency is kept only while measuring is
    // on. The difference holds because the stamp came from the same nowMicros clock.
    ++m_target.received;
    if (m_target.measuring)
        m_target.deliveries.add(nowMicros() - stamp);
}

// Counts the message as sent when it is queued, not when it is written. A payload of 3 on the
// relay gives {"t":N,"p":"xxx"}; payloadBytes must not be negative, since it is cast to an
// unsigned size.
void Peer::broadcast(int payloadBytes)
{
    const std::string data = "{\"t\":" + std::to_string(nowMicros()) + ",\"p\":\"" +
                             std::string(std::size_t(payloadBytes), 'x') + "\"}";
    ++m_target.sent;
    if (!m_target.ludo)
        return sendRaw(data);
    // The hub relays only its own broadcasts (chat and emoji), with the sender rewritten: the
    // stamp travels in the chat line.
    const std::string chat = "{\"UserId\":\"\",\"Message\":\"t=" + std::to_string(nowMicros()) + " " +
                             std::string(std::size_t(payloadBytes), 'x') + "\"}";
    const std::string message = "{\"RoomId\":\"" + m_roomId + "\",\"LobbyId\":\"" + m_lobbyId +
                                "\",\"Method\":\"ChatMessage\",\"Data\":" + chat + "}";
    sendRaw(invocation("PublicBroadcast", message, m_calls++));
}

void Peer::sendRaw(std::string text)
{
    m_out.push_back(std::move(text));
    writeNext();
}

// A WebSocket stream allows one asynchronous write at a time, so m_busy holds further messages in
// m_out until the completion handler calls back here. The queue has no lock, so calls must not run
// concurrently with that handler.
void Peer::writeNext()
{
    if (m_busy || m_out.empty())
        return;
    m_busy = true;
    // asio::buffer doesn't own its bytes; the member keeps them alive until the write completes.
    m_writing = std::move(m_out.front());
    m_out.erase(m_out.begin());
    m_ws.async_write(asio::buffer(m_writing), [self = shared_from_this()](beast::error_code ec, std::size_t) {
        self->m_busy = false;
        if (ec) {
            // One failed write counts once, however many queued messages are dropped with it.
            ++self->m_target.failures;
            self->m_out.clear();
            return;
        }
        self->writeNext();
    });
}

// Closes the TCP socket without a WebSocket closing handshake, on the stream's executor so it
// doesn't race with the handlers. Pending operations then finish with an error, and a write in
// flight counts as a failure.
void Peer::close()
{
    asio::post(m_ws.get_executor(), [self = shared_from_this()] {
        beast::error_code ignored;
        self->m_ws.next_layer().close(ignored);
    });
}

} // namespace bench
