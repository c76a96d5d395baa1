// ludo-bench-tables: N online tables of four light bot clients against one ludo-server over real
// sockets, every game played through the referee, beside a raw WebSocket echo carrying the same
// number of deliveries a second to the same number of sockets, in the same run.
//
//   ludo-bench-tables --tables 100,500,1000,2500 --seconds 20
//   --variant QUICK, --think MS (a bot's time to tap), --pace P (the server's [lobby] Pace),
//   --perf FILE (perf record of the server while measuring), --settings TEXT (more server settings),
//   --no-relay, --json.
//
// The server runs with [lobby] StampEvents, so each table event carries the referee's send time on
// the machine's monotonic clock; the bot's receive time is taken when the frame is read, before it
// is decrypted. Prints a line per step, or one JSON line with --json.

#include "BenchNet.h"
#include "EchoRelay.h"
#include "ProcessStats.h"
#include "Served.h"
#include "TableBot.h"

#include "records/EventVocabulary.h"
#include "store/Database.h"
#include "store/UserStore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <thread>

using namespace bench;

namespace {

// Key and IV go both into the server's settings file and into the bots' target. The two sides must
// match, or neither can read the other's messages.
const QString HubKey = QStringLiteral("bench-tables-key-32-bytes-long!!");
const QByteArray CipherIV = QByteArray::fromHex("c0c1c2c3c4c5c6c7c8c9cacbcccdcecf");

// Settings of one run. main fills them from the command line and hands each step its own copy.
struct Options
{
    // One step per entry, run in the order given.
    QList<int> tables{4};
    QString server;
    QString variant = QStringLiteral("CLASSIC");
    double seconds = 10;
    double fillSeconds = 60;
    int threads = 4;
    int thinkMs = 300;
    double pace = 1;
    bool relay = true;
    bool json = false;
    QString perf;
    QString serverLog;
    QString extraSettings; // appended to the server's settings file
};

// Writes the users straight into the data directory, before a server is started on it. The list is
// empty when the database does not open, and shorter than count when single users fail, so callers
// must go by its size.
QList<ludo::server::UserStore::Credentials> createUsers(const QString &dataDir, int count)
{
    QList<ludo::server::UserStore::Credentials> users;
    QString error;
    auto db = ludo::server::Database::open(dataDir, &error);
    if (!db)
        return users;
    ludo::server::UserStore store(*db);
    for (int i = 0; i < count; ++i) {
        if (auto c = store.createUser(QStringLiteral("bot%1").arg(i)))
            users << *c;
    }
    return users;
}

// The key names carry the unit, and both the table figures and the relay figures use them, so the
// two can be compared directly.
QJsonObject summary(Latencies::Summary s)
{
    return {{"count", qint64(s.count)}, {"p50_ms", s.p50}, {"p99_ms", s.p99}, {"max_ms", s.max}};
}

// The machine's one-minute load average: the figures of a shared machine are read against it.
double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    // The line begins with the one-minute figure: "1.52 1.40 1.33 ..." gives 1.52. Where the file
    // can't be opened the result is 0.
    return file.open(QIODevice::ReadOnly) ? file.readLine().split(' ').value(0).toDouble() : 0;
}

// Whole milliseconds, with the rest cut off: 0.25 sleeps 250 ms.
void sleepSeconds(double s)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(qint64(s * 1000)));
}

// io threads and what lives on them.
class Threads
{
public:
    // Makes one io_context per thread, and at least one even for a count of 0. As a context is run
    // by a single thread, handlers on it never overlap, and what lives there needs no locks
    // against its neighbours.
    explicit Threads(int count)
    {
        for (int i = 0; i < std::max(1, count); ++i) {
            m_contexts.push_back(std::make_unique<asio::io_context>(1));
            // The guard keeps run() from returning while a context has nothing to do for a moment.
            m_guards.push_back(asio::make_work_guard(*m_contexts.back()));
        }
    }
    ~Threads() { stop(); }
    // Deals indexes out in turn: with four contexts, 0, 4 and 8 share the first one. runRelay
    // relies on this same mapping.
    asio::io_context &context(std::size_t i) { return *m_contexts[i % m_contexts.size()]; }
    std::size_t size() const { return m_contexts.size(); }
    // Work posted before this call waits in its context and starts here.
    void run()
    {
        for (auto &c : m_contexts)
            m_threads.emplace_back([c = c.get()] { c->run(); });
    }
    // Returns once all threads have ended, so no handler runs after it. A second call, as from the
    // destructor, finds nothing left to join.
    void stop()
    {
        m_guards.clear();
        for (auto &c : m_contexts)
            c->stop();
        for (auto &t : m_threads)
            t.join();
        m_threads.clear();
    }

private:
    // Held by pointer because an io_context can't be moved, and bots keep references to it while
    // the vector grows or not.
    std::vector<std::unique_ptr<asio::io_context>> m_contexts;
    // Declared after the contexts, so the guards are destroyed before what they refer to.
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> m_guards;
    std::vector<std::thread> m_threads;
};

// Runs fn(i) for i in [0, count) from a few set-up threads; the count that returned true.
template <class Fn> int openAll(int count, std::size_t setupThreads, const Target &target, Fn fn)
{
    // The shared counter gives each index to exactly one thread, whatever the speed of the others.
    // fn runs on several threads at once, so it may write only to what belongs to its index.
    std::atomic<int> next{0}, ok{0};
    std::vector<std::thread> setup;
    for (std::size_t t = 0; t < setupThreads; ++t) {
        setup.emplace_back([&] {
            // Each set-up thread has its own context and HTTP line for the blocking sign-ins, and
            // uses the line again for all its indexes.
            asio::io_context io;
            HttpLine http(io, target);
            for (int i = next++; i < count; i = next++)
                ok += fn(i, http) ? 1 : 0;
        });
    }
    // The threads hold references to locals of this function, so they must be joined before it
    // returns.
    for (auto &t : setup)
        t.join();
    return ok;
}

QString settingsText(const Options &o, int users)
{
    // Port 0 lets the system pick a free port, which served.port() reports later. The connection
    // limit leaves room above the users: 400 users give 1400. The extra settings are appended
    // after the placeholders are filled, so a % in them stays as it is; lines without a section
    // header of their own fall under [lobby].
    return QStringLiteral("[deployment]\nserverAddress = 127.0.0.1:1\nIsAllowHttp = true\nGameServerKey = %1\n"
                          "APIKey = bench-api-key-16\nCipherIV = %2\n"
                          "[server]\nport = 0\nMaxConnections = %3\n"
                          "[lobby]\nPlayerCounts = 4\nBots = false\nMatchmakingWait = 120\nPace = %4\n"
                          "StampEvents = true\n")
        .arg(HubKey, QString::fromLatin1(CipherIV.toHex()))
        .arg(users + 1000)
        .arg(o.pace) +
           o.extraSettings;
}

// perf record of the server while the step measures, into file.
class Profiler
{
public:
    // Without a file no process is started, and the destructor then has nothing to wait for.
    Profiler(const QString &file, long pid, double seconds)
    {
        if (file.isEmpty())
            return;
        m_process.setProgram(QStringLiteral("perf"));
        // perf records for as long as its child "sleep" runs, which ends the recording after the
        // given seconds without a signal.
        m_process.setArguments({"record", "-F", "499", "-g", "-o", file, "-p", QString::number(pid), "--", "sleep",
                                QString::number(seconds)});
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start();
    }
    ~Profiler()
    {
        // perf still writes its file after the recording ends; the wait of up to 30 seconds gives
        // it time before the server is stopped.
        if (m_process.state() != QProcess::NotRunning)
            m_process.waitForFinished(30000);
    }

private:
    QProcess m_process;
};

// Runs one step: starts a fresh server, signs the bots in, waits until the tables are playing,
// measures for o.seconds and returns the figures. The data directory and the users are shared by
// all steps.
QJsonObject runTables(const Options &o, int tables, const QString &dir, const QString &settings,
                      const QList<ludo::server::UserStore::Credentials> &users)
{
    Served served;
    QStringList arguments{"--config", settings, "--data", dir + "/data"};
    // The server is kept quiet unless a log file was asked for.
    if (o.serverLog.isEmpty())
        arguments << "--quiet";
    // The object then holds nothing but "error", which main checks before it runs the relay.
    if (!served.start(o.server, arguments, o.serverLog))
        return {{"error", "the server did not start"}};
    const long pid = served.pid();
    TableRun run;
    run.target.port = served.port();
    run.target.key = HubKey;
    run.target.iv = CipherIV;
    // The cast needs a known name; main has already turned away the others.
    run.mode = ludo::GameMode(QMetaEnum::fromType<ludo::GameMode>().keyToValue(o.variant.toLatin1()));
    // QUICK gives the lobby ONLINE_QUICK_4_0.
    run.lobby = QStringLiteral("ONLINE_%1_4_0").arg(o.variant).toStdString();
    run.thinkMs = o.thinkMs;

    const int count = tables * 4;
    // Declared after run and before bots: waiting handlers may still hold bots when the contexts
    // are destroyed, and those refer to run.
    Threads threads(o.threads);
    // Full size from the start, so the set-up threads write to separate elements and the vector
    // never moves under them. A bot that fails to open stays null.
    std::vector<std::shared_ptr<TableBot>> bots(static_cast<std::size_t>(count));
    const auto begin = Clock::now();
    const int opened = openAll(count, threads.size() + 2, run.target, [&](int i, HttpLine &http) {
        // value() gives empty credentials past the end of the list, when fewer users exist than
        // bots.
        const auto &who = users.value(i);
        // The index is also the seed, so bot 7 draws the same think times in each run.
        auto bot = std::make_shared<TableBot>(threads.context(std::size_t(i)), run, who.UserId, who.UserToken, unsigned(i));
        if (!bot->open(http))
            return false;
        bots[std::size_t(i)] = bot;
        return true;
    });
    const double setup = std::chrono::duration<double>(Clock::now() - begin).count();
    // No io thread runs yet, so the first steps only queue up and all bots set off together, not
    // in the order of their sign-in.
    for (auto &b : bots) {
        if (b)
            b->start();
    }
    threads.run();
    // Until (nearly) every bot plays, then a little longer for the first turns.
    const auto fillStart = Clock::now();
    // With 400 bots opened this waits for 380 in a game. Some bots are always between two games,
    // so waiting for all of them might never end; fillSeconds is the limit in any case.
    while (run.inGame < long(opened) * 95 / 100 &&
           std::chrono::duration<double>(Clock::now() - fillStart).count() < o.fillSeconds)
        sleepSeconds(0.2);
    const double fill = std::chrono::duration<double>(Clock::now() - fillStart).count();
    sleepSeconds(2);

    // The counters and CPU times have been running since the start. The figures below are
    // differences from these values, so sign-in and filling don't count.
    const double cpu0 = cpuSeconds(pid), own0 = cpuSeconds(long(getpid()));
    const long events0 = run.events, moves0 = run.moves, finished0 = run.gamesFinished;
    double heldMin = 1e9, heldSum = 0;
    int samples = 0;
    // From here on the bots record latencies and counts by code.
    run.target.measuring = true;
    const auto t0 = Clock::now();
    {
        const Profiler profiler(o.perf, pid, o.seconds);
        while (std::chrono::duration<double>(Clock::now() - t0).count() < o.seconds) {
            // Four playing bots make one held table, so 398 bots count as 99.5. Samples are taken
            // about four times a second, and their mean and minimum show whether the load held.
            const double held = double(run.inGame) / 4.0;
            heldMin = std::min(heldMin, held);
            heldSum += held;
            ++samples;
            sleepSeconds(0.25);
        }
        // Cleared before the profiler's destructor waits for perf, so the latencies stop with the
        // measured seconds.
        run.target.measuring = false;
    }
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    QJsonObject byCode;
    // Starts at 1 because onCall counts no code 0. Codes that did not occur are left out of the
    // report.
    for (int code = 1; code < TableRun::Codes; ++code) {
        if (const long n = run.byCode[std::size_t(code)]; n > 0)
            byCode.insert(QMetaEnum::fromType<ludo::LEventCode>().valueToKey(code), double(n) / wall);
    }
    // CPU percent is relative to one core: 2 CPU seconds in 10 seconds are 20, and several busy
    // cores go above 100. Finished games are counted per bot and divided by four in whole numbers,
    // so 11 give 2. Stampless events, join failures, bots sent out and missed offers are totals
    // since the start of the step, not just of the measured part. All this is read while the
    // server still runs, as its process figures end with it.
    QJsonObject out{{"tables", tables},
                    {"load_average", loadAverage()},
                    {"events_per_s_by_code", byCode},
                    {"bots_opened", opened},
                    {"setup_s", setup},
                    {"fill_s", fill},
                    {"tables_held", samples ? heldSum / samples : 0.0},
                    {"tables_held_min", samples ? heldMin : 0.0},
                    {"events_per_s", double(run.events - events0) / wall},
                    {"moves_per_s", double(run.moves - moves0) / wall},
                    {"games_finished", qint64(run.gamesFinished - finished0) / 4},
                    {"referee", summary(run.refereeToClient.summary())},
                    {"click_to_move", summary(run.clickToMove.summary())},
                    {"stampless", qint64(run.stampless)},
                    {"join_failures", qint64(run.joinFailures)},
                    {"sent_out", qint64(run.sentOut)},
                    {"offers_missed", qint64(run.offersMissed)},
                    {"cpu_percent", 100.0 * (cpuSeconds(pid) - cpu0) / wall},
                    {"rss_mib", memoryMiB(pid)},
                    {"rss_peak_mib", memoryMiB(pid, "VmHWM:")},
                    {"bench_cpu_percent", 100.0 * (cpuSeconds(long(getpid())) - own0) / wall}};
    served.stop();
    for (auto &b : bots) {
        if (b)
            b->close();
    }
    // Last, so that no handler is still running when the bots and counters of this step are
    // destroyed.
    threads.stop();
    return out;
}

// The relay with as many sockets in rooms of four, each sending so that the deliveries a second
// match the tables' events a second (every message reaches the four members of its room).
QJsonObject runRelay(const Options &o, int tables, double deliveriesPerSecond)
{
    Served served;
    // Starts this same program again as the relay; main looks for the argument before anything
    // else.
    if (!served.start(QCoreApplication::applicationFilePath(), {"--serve-echo"}))
        return {{"error", "the relay did not start"}};
    const long pid = served.pid();
    Target target;
    target.ludo = false;
    target.port = served.port();
    const int count = tables * 4;
    Threads threads(o.threads);
    std::vector<std::shared_ptr<Peer>> peers(static_cast<std::size_t>(count));
    // Indexes 0 to 3 share the room table-0, 4 to 7 table-1, and so on, to match tables of four.
    const int opened = openAll(count, threads.size() + 2, target, [&](int i, HttpLine &http) {
        auto peer = std::make_shared<Peer>(threads.context(std::size_t(i)), target, i);
        if (!peer->open(http, {}, {}, "table-" + std::to_string(i / 4)))
            return false;
        peers[std::size_t(i)] = peer;
        return true;
    });
    for (auto &p : peers) {
        if (p)
            p->run(true);
    }
    // Each context sends for its own peers from a 10 ms tick, each peer at its own phase.
    const double perPeer = std::max(1e-3, deliveriesPerSecond / 4.0 / std::max(1, opened));
    // At 4000 deliveries a second and 400 sockets, each socket sends 4000 / 4 / 400 = 2.5 messages
    // a second, one every 400 ms. The lower bound on the rate keeps this from dividing by zero
    // when the tables had no events.
    const auto period = std::chrono::microseconds(qint64(1e6 / perPeer));
    std::vector<std::shared_ptr<asio::steady_timer>> timers;
    // Read by the ticks on the io threads and set by this thread, hence atomic.
    std::atomic<bool> stop{false};
    for (std::size_t c = 0; c < threads.size(); ++c) {
        auto timer = std::make_shared<asio::steady_timer>(threads.context(c));
        timers.push_back(timer);
        // When each peer of this context sends next, in the order in which the loops below visit
        // the peers.
        auto due = std::make_shared<std::vector<Clock::time_point>>();
        std::mt19937 random(static_cast<unsigned>(c));
        // Steps by the number of contexts from c on, which picks just the peers that openAll
        // placed on context c. A random first time within one period keeps the sockets from
        // sending all at once.
        for (std::size_t i = c; i < peers.size(); i += threads.size())
            due->push_back(Clock::now() + std::chrono::microseconds(std::uniform_int_distribution<qint64>(0, period.count())(random)));
        // The tick has to outlive this pass of the loop, so it and what it uses are held by shared
        // pointers.
        auto tick = std::make_shared<std::function<void()>>();
        *tick = [&, c, timer, due, tick, period] {
            const auto now = Clock::now();
            std::size_t k = 0;
            for (std::size_t i = c; i < peers.size(); i += threads.size(), ++k) {
                // A peer sends at most once per tick. The next time is counted from the planned
                // one, not from now: planned for 100 ms and sent at 107, with a period of 400 ms,
                // the next is due at 500. Late ticks therefore don't lower the rate over time.
                if (peers[i] && (*due)[k] <= now) {
                    peers[i]->broadcast(64);
                    (*due)[k] += period;
                }
            }
            timer->expires_after(std::chrono::milliseconds(10));
            timer->async_wait([tick, &stop](beast::error_code ec) {
                if (!ec && !stop)
                    (*tick)();
            });
        };
        // Queued now, run when threads.run() starts, so the peers are used from their own thread
        // from the first message on.
        asio::post(threads.context(c), [tick] { (*tick)(); });
    }
    threads.run();
    sleepSeconds(2);
    const double cpu0 = cpuSeconds(pid);
    // As with the tables, the two seconds of warm-up are left out by taking differences.
    const long received0 = target.received;
    target.measuring = true;
    const auto t0 = Clock::now();
    sleepSeconds(o.seconds);
    target.measuring = false;
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    QJsonObject out{{"sockets", opened},
                    {"deliveries_per_s", double(target.received - received0) / wall},
                    {"echo", summary(target.deliveries.summary())},
                    {"cpu_percent", 100.0 * (cpuSeconds(pid) - cpu0) / wall},
                    {"rss_mib", memoryMiB(pid)}};
    // Set before the timers are cancelled: a tick whose timer has already expired gets no error
    // and would otherwise arm itself again.
    stop = true;
    // A timer must not be used from two threads at once, so the cancel runs on the thread of its
    // own context.
    for (auto &t : timers)
        asio::post(t->get_executor(), [t] { t->cancel(); });
    served.stop();
    for (auto &p : peers) {
        if (p)
            p->close();
    }
    // The ticks use peers, threads and stop by reference, so their threads must end before this
    // function returns.
    threads.stop();
    return out;
}

// Missing values read as 0, so a skipped relay or a step that failed prints zeros in its columns.
void printStep(const QJsonObject &s)
{
    const QJsonObject r = s.value("referee").toObject();
    const QJsonObject e = s.value("relay").toObject().value("echo").toObject();
    std::printf("tables %5d  held %7.1f  events/s %8.0f  referee p50 %6.2f p99 %7.2f ms  echo p50 %6.2f p99 %7.2f ms  "
                "server cpu %5.1f%% rss %6.1f MiB  relay cpu %5.1f%%  load %.1f\n",
                s.value("tables").toInt(), s.value("tables_held").toDouble(), s.value("events_per_s").toDouble(),
                r.value("p50_ms").toDouble(), r.value("p99_ms").toDouble(), e.value("p50_ms").toDouble(),
                e.value("p99_ms").toDouble(), s.value("cpu_percent").toDouble(), s.value("rss_mib").toDouble(),
                s.value("relay").toObject().value("cpu_percent").toDouble(), s.value("load_average").toDouble());
    // Shows each step as soon as it is done, also when the output goes to a pipe or file.
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    // Comes before the Qt set-up and the option parser, which does not know this argument.
    if (argc >= 2 && std::string(argv[1]) == "--serve-echo")
        return serveEchoRelay(0);
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption tables("tables", "Tables of four, one step each: 100,500,1000.", "LIST", "4");
    const QCommandLineOption server("server", "The ludo-server to run.", "PATH", QStringLiteral(LUDO_BENCH_SERVER));
    const QCommandLineOption variant("variant", "The variant of the tables (CLASSIC, QUICK, ...).", "NAME", "CLASSIC");
    const QCommandLineOption seconds("seconds", "Seconds measured per step.", "S", "10");
    const QCommandLineOption fill("fill", "Longest wait for the tables to fill.", "S", "60");
    const QCommandLineOption threads("threads", "Client threads.", "N", "4");
    const QCommandLineOption think("think", "A bot's time to tap, in ms (0.5 to 1.5 times this).", "MS", "300");
    const QCommandLineOption pace("pace", "The server's [lobby] Pace (1: the screens' own timing).", "P", "1");
    const QCommandLineOption noRelay("no-relay", "Skip the relay baseline.");
    const QCommandLineOption jsonOut("json", "One JSON line of figures.");
    const QCommandLineOption perf("perf", "perf record of the server while the last step measures.", "FILE");
    const QCommandLineOption serverLog("server-log", "Let the server log, into FILE.", "FILE");
    const QCommandLineOption extra("settings", "Lines added to the server's settings, \\n between lines "
                                               "(\"[server]\\nMessageBufferAge = 10\").", "TEXT");
    parser.addOptions({tables, server, variant, seconds, fill, threads, think, pace, noRelay, jsonOut, perf, serverLog, extra});
    parser.process(app);
    Options o;
    o.tables.clear();
    // Empty entries are skipped, and an entry that is not a number or is below 1 counts as one
    // table: "100,,x" gives 100 and 1.
    for (const QString &n : parser.value(tables).split(u',', Qt::SkipEmptyParts))
        o.tables << std::max(1, n.trimmed().toInt());
    o.server = parser.value(server);
    // The enum's names are compared with case, so "quick" is accepted through this.
    o.variant = parser.value(variant).toUpper();
    o.seconds = parser.value(seconds).toDouble();
    o.fillSeconds = parser.value(fill).toDouble();
    o.threads = parser.value(threads).toInt();
    o.thinkMs = parser.value(think).toInt();
    o.pace = parser.value(pace).toDouble();
    o.relay = !parser.isSet(noRelay);
    o.json = parser.isSet(jsonOut);
    o.perf = parser.value(perf);
    o.serverLog = parser.value(serverLog);
    // A shell argument carries \n as two characters, which become a real line break here. The last
    // line gets one too.
    o.extraSettings = parser.value(extra).replace(QLatin1String("\\n"), QLatin1String("\n")) + u'\n';
    // keyToValue gives -1 for an unknown name. The check comes before any user or file is made.
    if (QMetaEnum::fromType<ludo::GameMode>().keyToValue(o.variant.toLatin1()) < 0) {
        std::fprintf(stderr, "unknown variant %s\n", qPrintable(o.variant));
        return 2;
    }

    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    // Raises the open-file limit as far as the system lets this process go: 2500 tables need 10000
    // client sockets here and as many on the other side. Child processes inherit the limit, so the
    // server and the relay get it as well.
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);

    // On Linux /dev/shm is held in memory, so the speed of the disk stays out of the figures. The
    // directory is removed when main returns.
    QTemporaryDir dir(QFileInfo::exists(QStringLiteral("/dev/shm")) ? QStringLiteral("/dev/shm/ludo-bench-tables-XXXXXX")
                                                                     : QString());
    // The users are made once, for the largest step: 100,500 needs 2000, and the smaller step uses
    // the first 400 of them.
    const int most = *std::max_element(o.tables.cbegin(), o.tables.cend());
    const auto users = createUsers(dir.filePath("data"), most * 4);
    QFile settings(dir.filePath("settings.ini"));
    settings.open(QIODevice::WriteOnly);
    // Set before the content is written, because the file holds the keys.
    settings.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    settings.write(settingsText(o, int(users.size())).toUtf8());
    settings.close();

    QJsonArray steps;
    for (qsizetype i = 0; i < o.tables.size(); ++i) {
        Options step = o;
        // All steps would write to the same file, each over the one before.
        if (i + 1 < o.tables.size())
            step.perf.clear(); // the last step only
        QJsonObject s = runTables(step, o.tables[i], dir.path(), settings.fileName(), users);
        // The relay is paced by the event rate just measured, so it has to run after the tables of
        // the same step, and there is nothing to pace it by after an error.
        if (o.relay && !s.contains("error"))
            s.insert("relay", runRelay(o, o.tables[i], s.value("events_per_s").toDouble()));
        if (!o.json)
            printStep(s);
        steps.append(s);
    }
    const QJsonObject report{{"tool", "ludo-bench-tables"}, {"variant", o.variant}, {"think_ms", o.thinkMs},
                             {"pace", o.pace}, {"seconds", o.seconds}, {"steps", steps}};
    // With --json this is the only output of the run, since the lines per step are then left out,
    // and it can be parsed as a whole.
    if (o.json)
        std::printf("%s\n", QJsonDocument(report).toJson(QJsonDocument::Compact).constData());
    return 0;
}
