#include "UiProbe.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

namespace ludo::bench {

namespace {

// utime + stime of every thread of pid, in seconds.
std::optional<double> cpuSeconds(qint64 pid)
{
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

std::optional<ProbeResult> probe(const ProbeTarget &target, const ProbeOptions &options, QString *error)
{
    auto fail = [&](const QString &why) -> std::optional<ProbeResult> {
        if (error)
            *error = target.program + QStringLiteral(": ") + why;
        return std::nullopt;
    };

    QTemporaryDir data;
    QStringList arguments = target.arguments;
    if (target.wantsDataFolder) {
        if (!data.isValid())
            return fail(QStringLiteral("no temporary folder"));
        arguments << QStringLiteral("--data") << data.path();
    }

    QProcess process;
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
    process.start(target.program, arguments);
    if (!process.waitForStarted(10000))
        return fail(QStringLiteral("does not start (%1)").arg(process.errorString()));
    if (!reader.waitFor("first-frame", int(options.startTimeout * 1000))) {
        end(process);
        return fail(QStringLiteral("showed no first frame (is it built with the frame report?)"));
    }
    ProbeResult result;
    result.firstFrameMs = double(sinceStart.nsecsElapsed()) / 1e6;
    if (const auto mapped = reader.waitFor("mapped", 5000))
        result.mapped = mapped->toDouble();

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
