#include "platform/FrameReport.h"

#include <QFile>
#include <QSet>
#include <QSocketNotifier>

#include <time.h>
#include <unistd.h>

namespace ludo {

namespace {

void writeLine(const QByteArray &line)
{
    // Straight to the descriptor: the tool times the first frame by this line, so no buffer may
    // hold it back.
    const QByteArray text = "ludo-bench " + line + '\n';
    qsizetype done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, text.constData() + done, size_t(text.size() - done));
        if (n <= 0)
            return;
        done += n;
    }
}

// The shared objects the process has mapped (the dynamic loader's work before the first frame).
int mappedSharedObjects()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return -1;
    QSet<QByteArray> paths;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const qsizetype slash = line.indexOf('/');
        if (slash < 0)
            continue;
        const QByteArray path = line.mid(slash);
        if (path.contains(".so"))
            paths.insert(path);
    }
    return int(paths.size());
}

qint64 nanoseconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace

bool FrameReport::requested()
{
    return qEnvironmentVariableIsSet("LUDO_BENCH_REPORT");
}

FrameReport *FrameReport::attach(QObject *window)
{
    return window ? new FrameReport(window) : nullptr;
}

FrameReport::FrameReport(QObject *window) : QObject(window)
{
    // By name: the window's class is above this layer. A threaded render loop emits it on its
    // own thread; the count is kept on ours.
    connect(window, SIGNAL(frameSwapped()), this, SLOT(onFrame()));
    m_input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(m_input, &QSocketNotifier::activated, this, &FrameReport::onInput);
}

void FrameReport::onFrame()
{
    if (m_frames++ == 0) {
        // When (the system's monotonic clock, which the tool read when it started us) and the
        // processor time spent to get here: a loaded machine stretches the first, hardly the second.
        writeLine("first-frame " + QByteArray::number(nanoseconds(CLOCK_MONOTONIC)) + ' ' +
                  QByteArray::number(nanoseconds(CLOCK_PROCESS_CPUTIME_ID)));
        writeLine("mapped " + QByteArray::number(mappedSharedObjects()));
    }
}

void FrameReport::onInput()
{
    char buffer[256];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) {
        // The tool went away or closed our input: nobody asks any more.
        m_input->setEnabled(false);
        return;
    }
    m_pending.append(buffer, n);
    for (qsizetype end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n')) {
        const QByteArray line = m_pending.left(end).trimmed();
        m_pending.remove(0, end + 1);
        if (line == "frames")
            writeLine("frames " + QByteArray::number(m_frames));
    }
}

} // namespace ludo
