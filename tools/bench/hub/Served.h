#pragma once

// A benchmark's server (ludo-server or the relay) as a child process serving on a port it prints.

#include "BenchNet.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace bench {

// A child process serving on a port it prints.
class Served
{
public:
    bool start(const QString &program, const QStringList &arguments, const QString &log = {})
    {
        m_process.setProgram(program);
        m_process.setArguments(arguments);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.setStandardErrorFile(log.isEmpty() ? QProcess::nullDevice() : log);
        m_process.start();
        if (!m_process.waitForStarted(10000))
            return false;
        while (!m_process.canReadLine() && m_process.state() == QProcess::Running)
            m_process.waitForReadyRead(100);
        const QByteArray line = m_process.readLine().trimmed();
        m_port = quint16(line.mid(line.lastIndexOf(':') + 1).toUInt());
        return line.startsWith("listening on") && m_port;
    }
    ~Served() { stop(); }
    // SIGTERM, and the seconds until the process was gone.
    double stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return 0;
        const auto begin = Clock::now();
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished(3000);
        return std::chrono::duration<double>(Clock::now() - begin).count();
    }
    long pid() const { return long(m_process.processId()); }
    quint16 port() const { return m_port; }

private:
    QProcess m_process;
    quint16 m_port = 0;
};

} // namespace bench
