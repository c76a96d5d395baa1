#pragma once

// ludo-server as a process on an ephemeral loopback port, with its own settings and data folder,
// for the integration tests of the server and of the client's network layers. LUDO_SERVER_EXE
// names the server's executable.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <sys/resource.h>

namespace ludo::testing {

// Test-only cipher settings, shared by the server's settings file and the clients under test. The
// files live in a temporary folder and die with it.
inline const QString HubKey = QStringLiteral("integration-hub-key-32-bytes-ok!");
inline const QString ApiKey = QStringLiteral("integration-api!");
inline const QByteArray CipherIV = QByteArray::fromHex("a0a1a2a3a4a5a6a7a8a9aaabacadaeaf");

// Short enough that the client tests see a dropped transport forgotten and a silent server noticed.
inline const QByteArray ClientTimeouts = "DisconnectTimeout = 2\nKeepAliveTimeout = 6\n";

class ServerProcess
{
public:
    const QString key = HubKey;
    const QString apiKey = ApiKey;
    const QByteArray iv = CipherIV;

    // extraDeployment: more lines of [deployment]; extraServer: more lines of [server] (and whole
    // sections after it). A quiet server logs nothing.
    explicit ServerProcess(const QByteArray &extraDeployment = {}, const QByteArray &extraServer = {},
                           bool quiet = false)
        : m_extraDeployment(extraDeployment), m_quiet(quiet)
    {
        writeSettings(extraServer);
    }
    ~ServerProcess() { stop(); }

    static QString executable() { return QStringLiteral(LUDO_SERVER_EXE); }
    QString settingsPath() const { return m_dir.filePath(QStringLiteral("settings.ini")); }
    QString dataPath() const { return m_dir.filePath(QStringLiteral("data")); }
    quint16 port() const { return m_port; }
    // Before start(): the server also serves the same hub on a second, free port (its tournament
    // tables' PluginUrl), read from its second line.
    void enableTournamentPort() { m_withTournamentPort = true; }
    quint16 tournamentPort() const { return m_tournamentPort; }
    QByteArray errors() { return m_stderr += m_process.readAllStandardError(); }
    // The code of the newest message the development SMS stand-in wrote for the number (its last
    // word), empty when it wrote none.
    QString lastCodeSentTo(const QString &mobile) const
    {
        QFile file(dataPath() + QStringLiteral("/outbox/sms.jsonl"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
        for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
            const QJsonObject sms = QJsonDocument::fromJson(*it).object();
            if (sms.value(QStringLiteral("to")).toString() == mobile)
                return sms.value(QStringLiteral("text")).toString().section(QLatin1Char(' '), -1);
        }
        return {};
    }

    // Rewrites the settings file, keeping the [deployment] lines given at construction.
    void writeSettings(const QByteArray &serverExtra = {})
    {
        QFile f(settingsPath());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        f.write("[deployment]\nserverAddress = 127.0.0.1:1\nIsAllowHttp = true\n" + m_extraDeployment +
                "GameServerKey = " + key.toUtf8() + "\nAPIKey = " + apiKey.toUtf8() + "\nCipherIV = " + iv.toHex() +
                "\n[server]\nport = 0\n" + serverExtra +
                // The hub's own tests use rooms of any name; a test of the tables names its lobby section.
                (serverExtra.contains("[lobby]") ? QByteArray() : QByteArray("[lobby]\nFreeRooms = true\n")));
    }

    QStringList arguments(const QStringList &extra = {}) const
    {
        QStringList arguments{QStringLiteral("--config"), settingsPath(), QStringLiteral("--data"), dataPath()};
        if (m_quiet)
            arguments << QStringLiteral("--quiet");
        return arguments + extra;
    }

    // Starts the server (on port, or on any free one) and reads the port from its first line;
    // false if it does not come up.
    bool start(quint16 port = 0)
    {
        m_process.setProgram(executable());
        QStringList extra = port ? QStringList{QStringLiteral("--port"), QString::number(port)} : QStringList{};
        if (m_withTournamentPort)
            extra << QStringLiteral("--tournament-port") << QStringLiteral("0");
        m_process.setArguments(arguments(extra));
        m_process.start();
        if (!m_process.waitForStarted(10000))
            return false;
        QDeadlineTimer deadline(15000);
        while (!m_process.canReadLine() && !deadline.hasExpired() && m_process.state() == QProcess::Running)
            m_process.waitForReadyRead(100);
        const QByteArray line = m_process.readLine().trimmed();
        if (!line.startsWith("listening on 127.0.0.1:"))
            return false;
        m_port = quint16(line.mid(line.lastIndexOf(':') + 1).toUInt());
        if (m_withTournamentPort) {
            while (!m_process.canReadLine() && !deadline.hasExpired() && m_process.state() == QProcess::Running)
                m_process.waitForReadyRead(100);
            const QByteArray second = m_process.readLine().trimmed();
            if (!second.startsWith("tournament tables on 127.0.0.1:"))
                return false;
            m_tournamentPort = quint16(second.mid(second.lastIndexOf(':') + 1).toUInt());
        }
        return m_port != 0;
    }

    bool running() const { return m_process.state() == QProcess::Running; }

    // Before start(): the server runs under this hard limit of open files (its cap follows it).
    void setOpenFileLimit(rlim_t files)
    {
        m_process.setChildProcessModifier([files] {
            const rlimit limit{files, files};
            ::setrlimit(RLIMIT_NOFILE, &limit);
        });
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    // No goodbye: the process dies as a crashed server would.
    void kill()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    int exitCode() const { return m_process.exitCode(); }

    // Runs the server once with extra arguments (it must not be running on the same data).
    struct Run
    {
        int code = -1;
        QByteArray out;
        QByteArray err;
    };
    Run runOnce(const QStringList &extra) const
    {
        QProcess p;
        p.start(executable(), arguments(extra));
        Run run;
        if (!p.waitForFinished(20000))
            return run;
        run.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        run.out = p.readAllStandardOutput();
        run.err = p.readAllStandardError();
        return run;
    }

    // Before start(): the store must not be open twice.
    QJsonObject createUser(const QString &name) const
    {
        const Run run = runOnce({QStringLiteral("--create-user"), name, QStringLiteral("--quiet")});
        return run.code == 0 ? QJsonDocument::fromJson(run.out).object() : QJsonObject();
    }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QByteArray m_extraDeployment;
    QByteArray m_stderr;
    bool m_quiet = false;
    quint16 m_port = 0;
    quint16 m_tournamentPort = 0;
    bool m_withTournamentPort = false;
};

// One HTTP/1.1 exchange over a raw socket, so that the request line goes out exactly as written.
struct RawResponse
{
    int status = 0;
    QByteArray head;
    QByteArray body;
};

inline RawResponse rawRequest(quint16 port, const QByteArray &request, int timeoutMs = 10000)
{
    RawResponse response;
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(timeoutMs))
        return response;
    socket.write(request);
    QByteArray data;
    QDeadlineTimer deadline(timeoutMs);
    qsizetype headEnd = -1;
    qsizetype length = -1;
    while (!deadline.hasExpired()) {
        if (headEnd < 0 && (headEnd = data.indexOf("\r\n\r\n")) >= 0) {
            response.head = data.left(headEnd);
            const QList<QByteArray> lines = response.head.split('\n');
            response.status = lines.value(0).split(' ').value(1).toInt();
            for (const QByteArray &line : lines) {
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            }
        }
        if (headEnd >= 0 && length >= 0 && data.size() >= headEnd + 4 + length)
            break;
        if (socket.state() != QAbstractSocket::ConnectedState && !socket.bytesAvailable())
            break;
        if (socket.waitForReadyRead(100) || socket.bytesAvailable())
            data += socket.readAll();
    }
    if (headEnd >= 0)
        response.body = data.mid(headEnd + 4, length >= 0 ? length : -1);
    return response;
}

inline QByteArray get(const QByteArray &target)
{
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
}

// extraHeaders: whole lines, each ending in \r\n (an Authorization header, say).
inline QByteArray postForm(const QByteArray &target, const QByteArray &body, const QByteArray &extraHeaders = {})
{
    return "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + extraHeaders +
           "Content-Type: application/x-www-form-urlencoded; charset=UTF-8\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

} // namespace ludo::testing
