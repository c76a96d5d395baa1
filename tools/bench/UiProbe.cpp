#include "UiProbe.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <time.h>
#include <unistd.h>

#include <memory>

namespace ludo::bench {

namespace {

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The processor time of every thread of pid (those that ended too), in seconds: from the
// process's CPU clock, to the nanosecond, where the system lets us read it, else from
// /proc/PID/stat in clock ticks (10 ms: a few ticks over a quiet measurement).
std::optional<double> cpuSeconds(qint64 pid)
{
    clockid_t clock{};
    timespec used{};
    if (clock_getcpuclockid(pid_t(pid), &clock) == 0 && clock_gettime(clock, &used) == 0)
        return double(used.tv_sec) + double(used.tv_nsec) / 1e9;
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray stat = file.readAll();
    // The command name in parentheses may hold spaces: count the fields after its closing one.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    // Fields 14 and 15 of proc(5); the state (field 3) is the first one after the name.
    if (fields.size() < 13)
        return std::nullopt;
    const double ticks = double(fields[11].toLongLong() + fields[12].toLongLong());
    return ticks / double(sysconf(_SC_CLK_TCK));
}

std::optional<double> peakMegabytes(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return std::nullopt;
}

// The program's report lines ("ludo-bench ...") as they arrive on its output.
class ReportReader
{
public:
    explicit ReportReader(QProcess &process) : m_process(process) {}

    // Waits for the next report line that starts with prefix; empty when the program ended or
    // the time ran out first.
    std::optional<QByteArray> waitFor(const QByteArray &prefix, int timeoutMs)
    {
        const QByteArray wanted = QByteArray("ludo-bench ").append(prefix);
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            while (m_process.canReadLine()) {
                const QByteArray line = m_process.readLine().trimmed();
                if (line.startsWith(wanted))
                    return line.mid(wanted.size()).trimmed();
            }
            const qint64 left = timeoutMs - waited.elapsed();
            if (left <= 0 || m_process.state() != QProcess::Running)
                return std::nullopt;
            m_process.waitForReadyRead(int(left));
        }
    }

    std::optional<qint64> frames()
    {
        m_process.write("frames\n");
        const auto answer = waitFor("frames", 5000);
        if (!answer)
            return std::nullopt;
        return answer->toLongLong();
    }

private:
    QProcess &m_process;
};

// Sleeps, but notices when the program ends meanwhile.
bool stillRunningAfter(QProcess &process, double seconds)
{
    return !process.waitForFinished(int(seconds * 1000)) && process.state() == QProcess::Running;
}

void end(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

} // namespace

namespace {

// A started program that has shown its first frame, with that frame's figures.
struct Started
{
    std::unique_ptr<QProcess> process;
    std::unique_ptr<QTemporaryDir> data;
    ProbeResult result;
};

std::optional<Started> start(const ProbeTarget &target, const ProbeOptions &options, QString *why)
{
    Started started;
    started.data = std::make_unique<QTemporaryDir>();
    started.process = std::make_unique<QProcess>();
    QProcess &process = *started.process;
    QStringList arguments = target.arguments;
    if (target.wantsDataFolder) {
        if (!started.data->isValid()) {
            *why = QStringLiteral("no temporary folder");
            return std::nullopt;
        }
        arguments << QStringLiteral("--data") << started.data->path();
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    env.insert(QStringLiteral("LUDO_BENCH_REPORT"), QStringLiteral("1"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(options.verbose ? QProcess::ForwardedErrorChannel
                                                  : QProcess::SeparateChannels);
    if (!options.verbose)
        process.setStandardErrorFile(QProcess::nullDevice());

    ReportReader reader(process);
    QElapsedTimer sinceStart;
    sinceStart.start();
    const qint64 startedNs = monotonicNs();
    process.start(target.program, arguments);
    if (!process.waitForStarted(10000)) {
        *why = QStringLiteral("does not start (%1)").arg(process.errorString());
        return std::nullopt;
    }
    const auto firstFrame = reader.waitFor("first-frame", int(options.startTimeout * 1000));
    if (!firstFrame) {
        end(process);
        *why = QStringLiteral("showed no first frame (is it built with the frame report?)");
        return std::nullopt;
    }
    ProbeResult &result = started.result;
    result.firstFrameMs = double(sinceStart.nsecsElapsed()) / 1e6;
    // "<monotonic ns> <processor ns>" from a program that tells: its own clock reading is free
    // of the time this tool takes to wake up and read the line.
    const QList<QByteArray> told = firstFrame->split(' ');
    if (told.size() >= 2) {
        bool clockOk = false, cpuOk = false;
        const qint64 at = told[0].toLongLong(&clockOk), cpu = told[1].toLongLong(&cpuOk);
        if (clockOk && cpuOk && at >= startedNs) {
            result.firstFrameMs = double(at - startedNs) / 1e6;
            result.firstFrameCpuMs = double(cpu) / 1e6;
        }
    }
    if (const auto mapped = reader.waitFor("mapped", 5000))
        result.mapped = mapped->toDouble();
    return started;
}

} // namespace

std::optional<ProbeResult> probeStart(const ProbeTarget &target, const ProbeOptions &options, QString *error)
{
    QString why;
    auto started = start(target, options, &why);
    if (!started) {
        if (error)
            *error = target.program + QStringLiteral(": ") + why;
        return std::nullopt;
    }
    if (const auto peak = peakMegabytes(started->process->processId()))
        started->result.peakMB = *peak;
    end(*started->process);
    return started->result;
}

std::optional<ProbeResult> probe(const ProbeTarget &target, const ProbeOptions &options, QString *error)
{
    auto fail = [&](const QString &why) -> std::optional<ProbeResult> {
        if (error)
            *error = target.program + QStringLiteral(": ") + why;
        return std::nullopt;
    };

    QString why;
    auto started = start(target, options, &why);
    if (!started)
        return fail(why);
    QProcess &process = *started->process;
    ReportReader reader(process);
    ProbeResult result = started->result;

    if (!stillRunningAfter(process, options.settleSeconds))
        return fail(QStringLiteral("ended while settling"));
    const qint64 pid = process.processId();
    const auto frames0 = reader.frames();
    const auto cpu0 = cpuSeconds(pid);
    QElapsedTimer window;
    window.start();
    if (!frames0 || !cpu0) {
        end(process);
        return fail(QStringLiteral("does not answer"));
    }
    if (!stillRunningAfter(process, options.seconds))
        return fail(QStringLiteral("ended while measured"));
    const auto cpu1 = cpuSeconds(pid);
    const auto frames1 = reader.frames();
    const double elapsed = double(window.nsecsElapsed()) / 1e9;
    const auto peak = peakMegabytes(pid);
    end(process);
    if (!frames1 || !cpu1 || !peak)
        return fail(QStringLiteral("does not answer"));

    result.cpuPercent = 100.0 * (*cpu1 - *cpu0) / elapsed;
    result.fps = double(*frames1 - *frames0) / elapsed;
    result.peakMB = *peak;
    return result;
}

} // namespace ludo::bench
