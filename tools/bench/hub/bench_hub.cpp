// ludo-bench-hub: ludo-server's hub under load, beside a raw WebSocket relay driven the same way in
// the same run, so that every figure can be read as a ratio on a shared, noisy machine.
//
//   ludo-bench-hub --mode idle --connections 10000 --seconds 20
//   ludo-bench-hub --mode rooms --rooms 2500 --seconds 20
//   ludo-bench-hub --mode flood --seconds 10
//   ludo-bench-hub --mode limits
//   --server PATH runs another build of ludo-server (a baseline); --no-relay skips the relay.
// Prints one JSON line of figures.

#include "BenchNet.h"
#include "EchoRelay.h"
#include "ProcessStats.h"
#include "Served.h"

#include "store/Database.h"
#include "store/UserStore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <thread>

using namespace bench;

namespace {

// Both ends get the same bytes from here: main writes them into the server's settings (the IV as
// hex) and copies them into the Target whose peers seal with them.
const QString HubKey = QStringLiteral("bench-hub-key-32-bytes-long-ok!!");
const QByteArray CipherIV = QByteArray::fromHex("b0b1b2b3b4b5b6b7b8b9babbbcbdbebf");

// The values that count are the default strings given to the parser in main, which overwrites
// these fields one by one; a default changed here alone has no effect.
struct Options
{
    QString mode = QStringLiteral("idle");
    QString server;
    int connections = 100;
    int rooms = 10;
    double seconds = 5;
    int threads = 4;
    int payload = 64;
    double floodRate = 0;
    double invokeRate = 20000;
    bool relay = true;
    QString serverLog; // empty: the server runs quiet
};

struct Users
{
    QList<ludo::server::UserStore::Credentials> list;
};

// A user that cannot be created is skipped, which moves the later credentials down by one, and a
// database that does not open gives an empty list. Callers read the list with value(), which
// returns default credentials past the end. The database and the store are locals, gone before the
// server opens the same directory.
Users createUsers(const QString &dataDir, int count)
{
    Users users;
    QString error;
    auto db = ludo::server::Database::open(dataDir, &error);
    if (!db)
        return users;
    ludo::server::UserStore store(*db);
    for (int i = 0; i < count; ++i) {
        if (auto c = store.createUser(QStringLiteral("bench%1").arg(i)))
            users.list << *c;
    }
    return users;
}

// The client side of one run: io threads, their peers and the broadcast ticks.
class Load
{
public:
    Load(Target &target, int threads) : m_target(target)
    {
        // At least one context, because peers are placed by index modulo the number of contexts,
        // and zero would divide by zero.
        for (int i = 0; i < std::max(1, threads); ++i) {
            m_contexts.push_back(std::make_unique<asio::io_context>(1));
            // Without a guard, run() would return as soon as its context had no work, for instance
            // when none of its peers opened.
            m_guards.push_back(asio::make_work_guard(*m_contexts.back()));
        }
    }
    ~Load() { stop(); }

    // Opens count peers from setup threads; peer i is in room i / 4 when rooms is set.
    int open(int count, const Users &users, bool rooms, double *seconds)
    {
        const auto begin = Clock::now();
        // Sized before the threads start, so that each one writes its own slots and the vector
        // never moves under them. A peer that fails to open leaves its slot null, which the loops
        // below check for.
        m_peers.resize(std::size_t(count));
        std::atomic<int> next{0}, ok{0};
        std::vector<std::thread> setup;
        // Set-up blocks, so it has threads of its own, each with a kept-alive HTTP line; the
        // contexts that will own the peers are not running yet. That is why open() must come
        // before run().
        for (std::size_t t = 0; t < m_contexts.size() + 2; ++t) {
            setup.emplace_back([&, t] {
                asio::io_context io;
                HttpLine http(io, m_target);
                // The shared counter deals out the indices: a thread held up by a slow sign-in
                // takes fewer, and no index is taken twice.
                for (int i = next++; i < count; i = next++) {
                    // Peers go round the contexts in turn: with 4 threads, peers 0 to 3 form
                    // room-0 and sit on four different threads. tick() relies on this same
                    // placement.
                    auto peer =
                        std::make_shared<Peer>(*m_contexts[std::size_t(i) % m_contexts.size()], m_target, i);
                    const auto &who = users.list.value(i);
                    if (peer->open(http, who.UserId, who.UserToken,
                                   rooms ? "room-" + std::to_string(i / 4) : std::string())) {
                        m_peers[std::size_t(i)] = peer;
                        ++ok;
                    }
                }
                (void)t;
            });
        }
        for (auto &t : setup)
            t.join();
        *seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        return ok;
    }

    void run(bool reads = true)
    {
        // The read loops are set going before the threads exist; the handlers begin to run once
        // the threads below enter their contexts.
        for (auto &p : m_peers) {
            if (p)
                p->run(reads);
        }
        for (auto &c : m_contexts)
            m_threads.emplace_back([c = c.get()] { c->run(); });
    }

    // Every peer broadcasts rate times a second, spread over 10 ms slots.
    void startBroadcasts(double rate, int payload)
    {
        // One timer per context, so that its handler runs on the thread that also owns the peers
        // it serves.
        for (std::size_t c = 0; c < m_contexts.size(); ++c) {
            auto timer = std::make_shared<asio::steady_timer>(*m_contexts[c]);
            m_timers.push_back(timer);
            tick(c, timer, rate, payload, 0);
        }
    }

    // The pointer stays owned by Load and is good until stop(). It is null for an index out of
    // range and for a peer that did not open.
    Peer *peer(std::size_t i) { return i < m_peers.size() ? m_peers[i].get() : nullptr; }

    // Runs again from the destructor after an explicit call; by then the thread and peer lists are
    // empty, so the second pass has nothing to join or close.
    void stop()
    {
        // Posted rather than called here, because a timer must not be touched from two threads at
        // once and its handler may be running.
        for (auto &t : m_timers)
            asio::post(t->get_executor(), [t] { t->cancel(); });
        for (auto &p : m_peers) {
            if (p)
                p->close();
        }
        m_guards.clear();
        // Dropping the guards lets an idle context finish, but a pending read would still hold one
        // open; stop() makes run() return regardless, so that the joins below end.
        for (auto &c : m_contexts)
            c->stop();
        for (auto &t : m_threads)
            t.join();
        m_threads.clear();
        // Peers are released after the joins, when no handler can still be using them.
        m_peers.clear();
    }

private:
    void tick(std::size_t context, std::shared_ptr<asio::steady_timer> timer, double rate, int payload,
              long slot)
    {
        const long slotsPerSecond = 100;
        // Steps through the peers that open() placed on this context: with 4 contexts, context 1
        // serves peers 1, 5, 9 and so on.
        for (std::size_t i = context; i < m_peers.size(); i += m_contexts.size()) {
            // Peer i sends in the slots its phase picks, rate times a second.
            const long phase = long(i * 7919) % slotsPerSecond;
            // At rate 1, every is 100. Peer 1 has phase 7919 % 100 = 19 and so sends in slots 81,
            // 181, 281; peer 2 has phase 38 and sends in slots 62, 162. The lower bound of 1 caps
            // a peer at one broadcast per slot, 100 a second, and whole slots round other rates: 3
            // becomes every 33rd slot.
            const long every = std::max(1L, long(double(slotsPerSecond) / rate));
            if (m_peers[i] && (slot + phase) % every == 0)
                m_peers[i]->broadcast(payload);
        }
        // Each deadline is counted from the last one and not from now, so lateness does not add
        // up; a late tick is followed by quick ones until it has caught up. Slot 0 has no earlier
        // deadline to count from, so it starts from the present.
        timer->expires_at(timer->expiry() + std::chrono::milliseconds(10));
        if (slot == 0)
            timer->expires_after(std::chrono::milliseconds(10));
        timer->async_wait([this, context, timer, rate, payload, slot](beast::error_code ec) {
            if (!ec)
                tick(context, timer, rate, payload, slot + 1);
        });
    }

    Target &m_target;
    // Declared first and so destroyed last: the guards, peers and timers below all refer to these
    // contexts.
    std::vector<std::unique_ptr<asio::io_context>> m_contexts;
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> m_guards;
    std::vector<std::thread> m_threads;
    std::vector<std::shared_ptr<Peer>> m_peers;
    std::vector<std::shared_ptr<asio::steady_timer>> m_timers;
};

// The count is cast because QJsonValue has no constructor for size_t, and the conversion would be
// ambiguous.
QJsonObject summary(Latencies::Summary s)
{
    return {{"count", qint64(s.count)}, {"p50_ms", s.p50}, {"p99_ms", s.p99}, {"max_ms", s.max}};
}

// Probes one at a time from a peer of its own, every 20 ms, until stop.
class Prober
{
public:
    Prober(Target &target, const ludo::server::UserStore::Credentials &who) : m_target(target), m_who(who) {}
    // The peer's run() is never called: probe() reads its answer itself, and a read loop would
    // compete for the same frames. The io_context therefore needs no thread. After true, finish()
    // must be called before the Prober goes, as destroying a joinable std::thread terminates the
    // program.
    bool start()
    {
        HttpLine http(m_io, m_target);
        m_peer = std::make_shared<Peer>(m_io, m_target, -1);
        if (!m_peer->open(http, m_who.UserId, m_who.UserToken, "probe"))
            return false;
        m_thread = std::thread([this] {
            for (int id = 0; !m_stop; ++id) {
                // Round trips count only inside the measuring window, while lost probes count from
                // the start. The next probe goes out 20 ms after the last one ended, so a slow
                // server is also probed less often.
                if (const auto rtt = m_peer->probe(id)) {
                    if (m_target.measuring)
                        m_rtts.add(*rtt);
                } else {
                    ++m_lost;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        return true;
    }
    // Works after a failed start() too: there is no thread to join, and the summary covers no
    // samples.
    QJsonObject finish()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        QJsonObject o = summary(m_rtts.summary());
        o.insert("lost", m_lost.load());
        return o;
    }

private:
    Target &m_target;
    ludo::server::UserStore::Credentials m_who;
    asio::io_context m_io;
    std::shared_ptr<Peer> m_peer;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_lost{0};
    Latencies m_rtts;
};

void sleepSeconds(double s)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(qint64(s * 1000)));
}

// The server is stopped in here, so the caller cannot read its memory or CPU time afterwards.
QJsonObject runLoad(const Options &o, Target &target, Served &served, const Users &users, bool rooms)
{
    const long pid = served.pid();
    QJsonObject out;
    const int count = rooms ? o.rooms * 4 : o.connections;
    Load load(target, o.threads);
    double setup = 0;
    const int opened = load.open(count, users, rooms, &setup);
    out.insert("opened", opened);
    out.insert("setup_s", setup);
    // The load uses users 0 to count - 1, so the prober takes the next one; main creates four more
    // users than the largest load needs.
    Prober prober(target, users.list.value(count));
    const bool probing = prober.start();
    load.run();
    if (rooms)
        load.startBroadcasts(1.0, o.payload);
    sleepSeconds(2); // settle
    // CPU time and received are running totals that include set-up and settling, so both are noted
    // here and the differences taken below.
    const double cpu0 = cpuSeconds(pid);
    const long received0 = target.received;
    target.measuring = true;
    const auto t0 = Clock::now();
    sleepSeconds(o.seconds);
    target.measuring = false;
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    // 100 means one core kept busy: 5 CPU seconds over a window of 20 seconds give 25, and a
    // server with several threads can pass 100.
    out.insert("cpu_percent", 100.0 * (cpuSeconds(pid) - cpu0) / wall);
    out.insert("rss_mib", memoryMiB(pid));
    if (rooms) {
        out.insert("deliveries_per_s", double(target.received - received0) / wall);
        out.insert("delivery", summary(target.deliveries.summary()));
    }
    out.insert("probe", probing ? prober.finish() : QJsonObject{{"error", "probe did not connect"}});
    // Read before the server is stopped, since its /proc entry goes with it and memoryMiB() would
    // return 0.
    out.insert("rss_end_mib", memoryMiB(pid));
    // With every connection still open: how long a SIGTERM takes.
    out.insert("stop_s", served.stop());
    load.stop();
    return out;
}

// Three threads negotiate without ever connecting, while this thread signs in as user 0 again and
// again. The result shows whether a real user still gets in, and how long that takes.
QJsonObject negotiateFlood(const Options &o, Target &target, long pid, const Users &users)
{
    QJsonObject out;
    std::atomic<bool> stop{false};
    std::atomic<long> negotiated{0}, refused{0};
    std::vector<std::thread> flooders;
    for (int t = 0; t < 3; ++t) {
        flooders.emplace_back([&] {
            asio::io_context io;
            HttpLine http(io, target);
            const auto begin = Clock::now();
            long n = 0;
            while (!stop) {
                // Whatever is not a 200 counts as refused, including status 0 for an exchange that
                // failed.
                const auto [status, body] = http.get("/signalr/negotiate?clientProtocol=1.5");
                (status == 200 ? negotiated : refused)++;
                ++n;
                if (o.floodRate > 0) {
                    // The rate is shared by three threads: at 300 a second, request n of each is
                    // due n * 10 ms after its start. The due time counts from the start, so a
                    // thread that fell behind does not sleep until it has caught up.
                    const auto due = begin + std::chrono::microseconds(qint64(n * 3e6 / o.floodRate));
                    std::this_thread::sleep_until(due);
                }
            }
        });
    }
    int attempts = 0, served = 0;
    Latencies signIn;
    const double cpu0 = cpuSeconds(pid);
    const auto t0 = Clock::now();
    while (std::chrono::duration<double>(Clock::now() - t0).count() < o.seconds) {
        // A new context and HTTP line for each attempt, so that the time includes opening the
        // connection, as it would for a user who has just arrived.
        asio::io_context io;
        HttpLine http(io, target);
        auto peer = std::make_shared<Peer>(io, target, 0);
        const auto start = nowMicros();
        ++attempts;
        if (peer->open(http, users.list.value(0).UserId, users.list.value(0).UserToken, {})) {
            ++served;
            // Failed attempts add no latency; they show as the gap between attempts and served.
            signIn.add(nowMicros() - start);
        }
        sleepSeconds(0.25);
    }
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    stop = true;
    for (auto &t : flooders)
        t.join();
    out = QJsonObject{{"negotiated_per_s", double(negotiated) / wall},
                      {"refused_per_s", double(refused) / wall},
                      {"cpu_percent", 100.0 * (cpuSeconds(pid) - cpu0) / wall},
                      {"real_user_attempts", attempts},
                      {"real_user_served", served},
                      {"real_user_sign_in", summary(signIn.summary())}};
    return out;
}

// One connection sends wrong-token ConnectUser calls at --invoke-rate while a probe measures.
QJsonObject invokeFlood(const Options &o, Target &target, long pid, const Users &users)
{
    Load load(target, 1);
    double setup = 0;
    load.open(1, users, false, &setup);
    Prober prober(target, users.list.value(1));
    const bool probing = prober.start();
    load.run();
    Peer *flooder = load.peer(0);
    const std::string wrongToken =
        R"({"UserId":"nobody","IpAddress":"","Lat":0,"Long":0,"DeviceId":"flood","UserToken":"wrong"})";
    // Sealed once and sent over and over with the same call id, so that the client's own cipher
    // work does not hold the rate down. Without a flooder the pump ends at once.
    const std::string frame =
        flooder ? flooder->sealedInvocation("ConnectUser", wrongToken, 7) : std::string();
    std::atomic<bool> flooding{true};
    const long before = target.sent;
    std::thread pump([&] {
        const auto begin = Clock::now();
        long n = 0;
        while (flooding && flooder) {
            // Works from the total due and not from a fixed batch: at 20000 a second, a wake-up
            // after 1 ms posts about 20 frames, and one after 5 ms about 100, so uneven sleeps do
            // not lower the rate.
            const long due = long(std::chrono::duration<double>(Clock::now() - begin).count() * o.invokeRate);
            if (due > n) {
                const long batch = due - n;
                n = due;
                // The raw pointer is good for as long as the handler can run: load owns the peer
                // and joins its threads before releasing it.
                flooder->post([flooder, frame, batch, &target] {
                    for (long i = 0; i < batch; ++i)
                        flooder->sendRaw(frame);
                    // Counts frames handed to the peer's queue, which may be ahead of those
                    // written to the socket.
                    target.sent += batch;
                });
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    // The flood runs for a second before the window opens, so that CPU time and probes are taken
    // under steady load.
    sleepSeconds(1);
    const double cpu1 = cpuSeconds(pid);
    target.measuring = true;
    const auto t1 = Clock::now();
    sleepSeconds(o.seconds);
    target.measuring = false;
    const double wall1 = std::chrono::duration<double>(Clock::now() - t1).count();
    flooding = false;
    pump.join();
    QJsonObject invoke = prober.finish();
    invoke.insert("cpu_percent", 100.0 * (cpuSeconds(pid) - cpu1) / wall1);
    // The sent count began a second before the window, hence the extra 1: with --seconds 10 the
    // total is divided by about 11.
    invoke.insert("sent_per_s", double(target.sent - before) / (wall1 + 1));
    invoke.insert("probing", probing);
    // Answers the flooding connection read: all of them on a server without a limit.
    invoke.insert("flooder_answers_per_s", flooder ? double(flooder->framesRead()) / (wall1 + 1) : 0.0);
    return invoke;
}

// The invocation flood first: negotiations that never connect may fill an old server for its
// DisconnectTimeout.
QJsonObject runFlood(const Options &o, Target &target, long pid, const Users &users)
{
    QJsonObject out;
    out.insert("invoke_flood", invokeFlood(o, target, pid, users));
    sleepSeconds(1);
    out.insert("negotiate_flood", negotiateFlood(o, target, pid, users));
    return out;
}

// The largest resident size of a process while a step runs, sampled every 10 ms.
class PeakSampler
{
public:
    // The thread starts inside the initialiser list and uses the other members at once, so
    // m_thread must stay the last one declared.
    explicit PeakSampler(long pid)
        : m_pid(pid), m_thread([this] {
              while (!m_stop) {
                  // A load and a store are enough here, as this thread is the one writer.
                  m_peak = std::max(m_peak.load(), memoryMiB(m_pid));
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              }
          })
    {
    }
    // To be called exactly once: a second join() throws, and destroying the sampler with its
    // thread unjoined terminates the program. The last reading gives a figure even if the step was
    // shorter than one interval.
    double finish()
    {
        m_stop = true;
        m_thread.join();
        return std::max(m_peak.load(), memoryMiB(m_pid));
    }

private:
    long m_pid;
    std::atomic<bool> m_stop{false};
    std::atomic<double> m_peak{0};
    std::thread m_thread;
};

// Writes head, then bodyBytes of body in pieces (as far as the server lets it), and reads the
// status line of the answer.
int rawExchange(const Target &target, const std::string &head, qint64 bodyBytes = 0)
{
    try {
        asio::io_context io;
        tcp::socket socket(io);
        socket.connect(tcp::endpoint(asio::ip::make_address(target.host), target.port));
        timeval timeout{20, 0};
        setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        beast::error_code ec;
        asio::write(socket, asio::buffer(head), ec);
        const std::string piece(1 << 20, 'x');
        // A failed write ends the sending but not the exchange: a server that refuses a body may
        // answer and close before it has read it all, and that answer is what the caller wants.
        for (qint64 sent = 0; !ec && sent < bodyBytes; sent += qint64(piece.size()))
            asio::write(socket,
                        asio::buffer(piece.data(),
                                     std::size_t(std::min<qint64>(qint64(piece.size()), bodyBytes - sent))),
                        ec);
        std::string answer(64, '\0');
        const std::size_t n = socket.read_some(asio::buffer(answer), ec);
        answer.resize(n);
        // In "HTTP/1.1 413 ..." the status starts at offset 9, so atoi yields 413. No answer, or
        // one that is not HTTP/1.x, gives 0, as does a failed connect.
        return answer.rfind("HTTP/1.", 0) == 0 ? std::atoi(answer.c_str() + 9) : 0;
    } catch (const std::exception &) {
        return 0;
    }
}

// Each block has its own sampler, so a peak belongs to one step, but it starts from whatever
// memory the earlier steps left resident. Reordering the blocks can change the figures.
QJsonObject runLimits(Target &target, long pid, const Users &users)
{
    QJsonObject out;
    out.insert("rss_start_mib", memoryMiB(pid));
    {
        PeakSampler peak(pid);
        const int status =
            rawExchange(target, "GET /signalr/negotiate?clientProtocol=1.5&x=" + std::string(8 << 20, 'a') +
                                    " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        out.insert("url_8mb", QJsonObject{{"status", status}, {"rss_peak_mib", peak.finish()}});
    }
    {
        PeakSampler peak(pid);
        std::string head = "GET /signalr/ping HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        for (int i = 0; i < 100; ++i)
            head += "X-Big-" + std::to_string(i) + ": " + std::string(1 << 20, 'h') + "\r\n";
        const int status = rawExchange(target, head + "\r\n");
        out.insert("headers_100x1mb", QJsonObject{{"status", status}, {"rss_peak_mib", peak.finish()}});
    }
    {
        PeakSampler peak(pid);
        const qint64 size = 100LL << 20;
        const std::string head =
            "POST /signalr/send?transport=longPolling&connectionToken=x HTTP/1.1\r\nHost: 127.0.0.1\r\n"
            "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
            std::to_string(size) + "\r\n\r\n";
        QJsonArray statuses;
        std::vector<std::thread> posts;
        // Each thread writes its own element, so no lock is needed; the JSON array is filled after
        // the joins.
        std::vector<int> got(4, 0);
        const auto t0 = Clock::now();
        for (int i = 0; i < 4; ++i)
            posts.emplace_back([&, i] { got[std::size_t(i)] = rawExchange(target, head, size); });
        for (auto &t : posts)
            t.join();
        for (int g : got)
            statuses.append(g);
        out.insert("post_4x100mb",
                   QJsonObject{{"status", statuses},
                               {"rss_peak_mib", peak.finish()},
                               {"seconds", std::chrono::duration<double>(Clock::now() - t0).count()}});
    }
    asio::io_context io;
    HttpLine http(io, target);
    {
        // A member that never reads, and 100,000 broadcasts of 1 kB to its room.
        PeakSampler peak(pid);
        asio::io_context loop;
        // run() is not called on this peer, so nothing takes its frames off the socket and they
        // pile up on the way to it.
        auto stalled = std::make_shared<Peer>(loop, target, 0);
        auto talker = std::make_shared<Peer>(loop, target, 1);
        const bool ok =
            stalled->open(http, users.list.value(0).UserId, users.list.value(0).UserToken, "slow") &&
            talker->open(http, users.list.value(1).UserId, users.list.value(1).UserToken, "slow");
        talker->run(true);
        const long before = target.received;
        // There is no work guard here, and run_for() returns early when the loop has no work. The
        // talker's read loop is therefore started first, to keep the loop alive between batches.
        std::thread thread([&loop] { loop.run_for(std::chrono::seconds(40)); });
        // Small batches, so that the talker reads its own answers as it goes: a client that falls
        // a queue behind is dropped too, and this one is meant to be served throughout.
        for (int batch = 0; batch < 1000; ++batch) {
            talker->post([talker] {
                for (int i = 0; i < 100; ++i)
                    talker->broadcast(1000);
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
        }
        // Until the talker has heard all that is coming.
        for (long last = -1; target.received != last;) {
            last = target.received;
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        const long heard = target.received - before;
        stalled->close();
        talker->close();
        loop.stop();
        thread.join();
        out.insert("slow_consumer", QJsonObject{{"joined", ok},
                                                {"rss_peak_mib", peak.finish()},
                                                {"talker_heard", qint64(heard)},
                                                {"rss_after_mib", memoryMiB(pid)}});
    }
    {
        // A room of two, 400 broadcasts of 700 kB, then both leave.
        PeakSampler peak(pid);
        asio::io_context loop;
        auto a = std::make_shared<Peer>(loop, target, 2);
        auto b = std::make_shared<Peer>(loop, target, 3);
        const bool ok = a->open(http, users.list.value(2).UserId, users.list.value(2).UserToken, "big") &&
                        b->open(http, users.list.value(3).UserId, users.list.value(3).UserToken, "big");
        a->run(true);
        b->run(true);
        std::thread thread([&loop] { loop.run_for(std::chrono::seconds(60)); });
        for (int i = 0; i < 400; ++i) {
            // 400 broadcasts make 280 MB, and twice that if both members are sent each one. The 5
            // ms pause spreads the posts over at least 2 seconds.
            a->post([a] { a->broadcast(700 * 1000); });
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::this_thread::sleep_for(std::chrono::seconds(5));
        // Taken before the peers leave, so that the peak covers the broadcasts and the later
        // reading shows what is still resident after them.
        const double during = peak.finish();
        a->close();
        b->close();
        // The loop keeps running through this pause, so that work left by the closes can finish
        // and the server has time to let go of the room before it is read again.
        std::this_thread::sleep_for(std::chrono::seconds(5));
        loop.stop();
        thread.join();
        out.insert(
            "big_broadcasts",
            QJsonObject{{"joined", ok}, {"rss_peak_mib", during}, {"rss_after_leave_mib", memoryMiB(pid)}});
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    // The relay is this same program started again by measure(). Checked before Qt is set up,
    // which the relay does not need; port 0 has the system choose a free one.
    if (argc >= 2 && std::string(argv[1]) == "--serve-echo")
        return serveEchoRelay(0);
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption mode("mode", "idle, rooms, flood or limits.", "MODE", "idle");
    // LUDO_BENCH_SERVER has to be defined by the build as a string literal.
    const QCommandLineOption server("server", "The ludo-server to run.", "PATH",
                                    QStringLiteral(LUDO_BENCH_SERVER));
    const QCommandLineOption connections("connections", "Idle connections.", "N", "100");
    const QCommandLineOption rooms("rooms", "Rooms of four.", "N", "10");
    const QCommandLineOption seconds("seconds", "Seconds measured.", "S", "5");
    const QCommandLineOption threads("threads", "Client threads.", "N", "4");
    const QCommandLineOption payload("payload", "Bytes of each broadcast's padding.", "B", "64");
    const QCommandLineOption floodRate(
        "flood-rate", "Negotiations a second in flood mode (0: as fast as possible).", "N", "0");
    const QCommandLineOption invokeRate("invoke-rate", "Invocations a second of the flooding connection.",
                                        "N", "20000");
    const QCommandLineOption noRelay("no-relay", "Skip the raw relay baseline.");
    const QCommandLineOption serverLog("server-log", "Let the server log, into FILE.", "FILE");
    parser.addOptions({mode, server, connections, rooms, seconds, threads, payload, floodRate, invokeRate,
                       noRelay, serverLog});
    parser.process(app);
    // Text that is not a number turns into 0 instead of an error; for --threads, Load raises that
    // to 1.
    Options o;
    o.mode = parser.value(mode);
    o.server = parser.value(server);
    o.connections = parser.value(connections).toInt();
    o.rooms = parser.value(rooms).toInt();
    o.seconds = parser.value(seconds).toDouble();
    o.threads = parser.value(threads).toInt();
    o.payload = parser.value(payload).toInt();
    o.floodRate = parser.value(floodRate).toDouble();
    o.invokeRate = parser.value(invokeRate).toDouble();
    o.relay = !parser.isSet(noRelay);
    o.serverLog = parser.value(serverLog);

    // Each connection takes a descriptor here and another in the server. The soft limit is raised
    // to the hard one before a server starts, because child processes inherit it.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);

    // /dev/shm is held in memory, which keeps disk speed out of the figures; without it Qt picks
    // its default temporary directory.
    QTemporaryDir dir(QFileInfo::exists(QStringLiteral("/dev/shm"))
                          ? QStringLiteral("/dev/shm/ludo-bench-hub-XXXXXX")
                          : QString());
    // With --rooms 2500 and 100 connections this is 10000 + 4 users, and MaxConnections below
    // becomes 11004. The four extra cover the prober, and the limits mode, which uses users 0 to 3
    // whatever the options say.
    const int userCount = std::max(o.connections, o.rooms * 4) + 4;
    const Users users = createUsers(dir.filePath("data"), userCount);
    QFile settings(dir.filePath("settings.ini"));
    settings.open(QIODevice::WriteOnly);
    settings.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    settings.write(
        "[deployment]\nserverAddress = 127.0.0.1:1\nIsAllowHttp = true\nGameServerKey = " + HubKey.toUtf8() +
        "\nAPIKey = bench-api-key-16\nCipherIV = " + CipherIV.toHex() +
        "\n[server]\nport = 0\nMaxConnections = " + QByteArray::number(userCount + 1000) + "\n" +
        // The memory bounds are measured apart from the rate limit, which would stop the load first.
        (o.mode == "limits" ? "[hub]\nInvocationsPerSecond = 10000000\nInvocationBurst = 10000000\n" : "") +
        // Rooms of any name, without tables: the bare hub is measured.
        "[lobby]\nFreeRooms = true\n");
    settings.close();

    QJsonObject report{{"mode", o.mode}, {"server", o.server}, {"users", int(users.list.size())}};
    // Each call has its own server and Target, so counters start from zero. Served stops its
    // process when the call returns, so the server and the relay never run side by side and take
    // CPU from each other.
    const auto measure = [&](bool ludo) -> QJsonObject {
        Served served;
        QStringList arguments{"--config", settings.fileName(), "--data", dir.filePath("data")};
        if (o.serverLog.isEmpty())
            arguments << "--quiet";
        const bool up = ludo ? served.start(o.server, arguments, o.serverLog)
                             : served.start(QCoreApplication::applicationFilePath(), {"--serve-echo"});
        if (!up)
            return {{"error", "did not start"}};
        Target target;
        target.ludo = ludo;
        target.port = served.port();
        target.key = HubKey;
        target.iv = CipherIV;
        QJsonObject out;
        if (o.mode == "idle" || o.mode == "rooms")
            out = runLoad(o, target, served, users, o.mode == "rooms");
        else if (o.mode == "flood" && ludo)
            out = runFlood(o, target, served.pid(), users);
        else if (o.mode == "limits" && ludo)
            out = runLimits(target, served.pid(), users);
        // runLoad() has already reported this and stopped its server; the other modes leave theirs
        // running until the return.
        if (!out.contains("rss_end_mib"))
            out.insert("rss_end_mib", memoryMiB(served.pid()));
        return out;
    };
    report.insert("ludo", measure(true));
    // Flood and limits exercise negotiation and the hub's own bounds, for which the relay has no
    // counterpart.
    if (o.relay && (o.mode == "idle" || o.mode == "rooms"))
        report.insert("relay", measure(false));
    std::printf("%s\n", QJsonDocument(report).toJson(QJsonDocument::Compact).constData());
    return 0;
}
