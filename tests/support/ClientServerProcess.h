#pragma once

// ludo-server as a process on an ephemeral loopback port, for the integration tests of the client's
// network layers. LUDO_SERVER_EXE names the server's executable.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace ludo::testing {

// Test-only cipher settings, shared by the server's settings file and the clients under test.
inline const QString HubKey = QStringLiteral("integration-hub-key-32-bytes-ok!");
inline const QString ApiKey = QStringLiteral("integration-api!");
inline const QByteArray CipherIV = QByteArray::fromHex("a0a1a2a3a4a5a6a7a8a9aaabacadaeaf");

class ServerProcess
{
public:
    // extraDeployment: more "key = value" lines for the [deployment] section.
    explicit ServerProcess(const QByteArray &extraDeployment = {})
    {
        QFile f(m_dir.filePath(QStringLiteral("settings.ini")));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            f.write("[deployment]\nserverAddress = 127.0.0.1:1\nIsAllowHttp = true\n" + extraDeployment +
                    "GameServerKey = " + HubKey.toUtf8() + "\nAPIKey = " + ApiKey.toUtf8() +
                    "\nCipherIV = " + CipherIV.toHex() +
                    "\n[server]\nport = 0\nDisconnectTimeout = 2\nKeepAliveTimeout = 6\n");
        }
    }
    ~ServerProcess() { kill(); }

    QStringList arguments(const QStringList &extra) const
    {
        return QStringList{QStringLiteral("--config"), m_dir.filePath(QStringLiteral("settings.ini")),
                           QStringLiteral("--data"), m_dir.filePath(QStringLiteral("data")),
                           QStringLiteral("--quiet")} +
               extra;
    }

    // Before start(): the store must not be open twice.
    QJsonObject createUser(const QString &name) const
    {
        QProcess p;
        p.start(QStringLiteral(LUDO_SERVER_EXE), arguments({QStringLiteral("--create-user"), name}));
        if (!p.waitForFinished(20000) || p.exitCode() != 0)
            return {};
        return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    }

    bool start(quint16 port = 0)
    {
        m_process.start(QStringLiteral(LUDO_SERVER_EXE),
                        arguments({QStringLiteral("--port"), QString::number(port)}));
        if (!m_process.waitForStarted(10000))
            return false;
        QDeadlineTimer deadline(15000);
        while (!m_process.canReadLine() && !deadline.hasExpired() && m_process.state() == QProcess::Running)
            m_process.waitForReadyRead(100);
        const QByteArray line = m_process.readLine().trimmed();
        if (!line.startsWith("listening on 127.0.0.1:"))
            return false;
        m_port = quint16(line.mid(line.lastIndexOf(':') + 1).toUInt());
        return m_port != 0;
    }

    // No goodbye: the process dies as a crashed server would.
    void kill()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    quint16 port() const { return m_port; }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
};

} // namespace ludo::testing
