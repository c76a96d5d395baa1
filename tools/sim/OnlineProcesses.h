/*
 * Gives the simulation a real server to play against and a way to disturb each screen's connection
 * to it. ServerChild keeps settings, data and database in one temporary directory: writeSettings()
 * comes first, createUser() then runs the program once per user on that data, and start() launches
 * the long-running server and learns its ports from its output. A Relay listens on a port of its
 * own and pairs each accepted socket with one to the server, passing bytes through two buffers.
 * Its refusal time is measured on the Scheduler it is given, and its sockets need a running event
 * loop.
 */
#pragma once

// The processes and sockets around the online simulation's screens: ludo-server as a child
// process, and a loopback relay per screen through which the simulation drops, holds and refuses
// a screen's connection.

#include "OnlineSimulation.h"

#include "platform/Scheduler.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

namespace ludo::sim {

// These values go both into the server's settings file and into each screen's deployment settings,
// so the two ends agree as long as both take them from here.
inline const QString HubKey = QStringLiteral("simulation-hub-key-32-bytes-ok!!");
inline const QString ApiKey = QStringLiteral("simulation-api!!");
inline const QByteArray CipherIV = QByteArray::fromHex("b0b1b2b3b4b5b6b7b8b9babbbcbdbebf");
// The hub keeps a connection whose transport is gone this long (seconds, real time).
constexpr double HubDisconnectTimeout = 5;
// The winner's share of all entries on paid tables.
constexpr int PrizePercent = 90;
// The simulation's tournament (TOURNAMENT runs): its id, and entries enough for every game of a
// run to be one user's.
inline const QString TournamentId = QStringLiteral("SIM");
// 100 games allow 110 entries. The check at a game's end subtracts the bought entries from this
// same figure, so the settings and the check must both use this function.
inline qint64 tournamentMaxEntry(const OnlineOptions &options) { return options.games + 10; }
inline double tournamentFee(const OnlineOptions &options) { return options.bet > 0 ? options.bet : TournamentFee; }

// ludo-server as a child process with its own settings and data, on a free loopback port.
class ServerChild
{
public:
    QString executable;

    // Must run before createUser() and start(), which both name this file on their command line.
    // It also sets m_tournament, on which start() decides whether to expect a second port.
    bool writeSettings(const OnlineOptions &options)
    {
        QFile f(m_dir.filePath(QStringLiteral("settings.ini")));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QByteArray lobby = "PlayerCounts = 2, 3, 4\n";
        // A bet of 50 gives the list "0, 50", so free tables stay on offer beside the paid ones;
        // without a bet the list is just "0".
        const QByteArray bets = options.bet > 0 ? "0, " + QByteArray::number(options.bet, 'g', 15) : QByteArray("0");
        for (const char *key : {"ClassicBets", "QuickBets", "TwoGotiBets", "TurboBets", "ClassicFixTimeBets",
                                "DiceTurboBets", "PrivateBets"})
            lobby += QByteArray(key) + " = " + bets + "\n";
        lobby += "PrizePercent = " + QByteArray::number(PrizePercent) + "\n";
        lobby += QByteArray("Bots = ") + (options.bots ? "true" : "false") + "\n";
        lobby += "Pace = " + QByteArray::number(options.pace) + "\n";
        f.write("[deployment]\nserverAddress = 127.0.0.1:1\nIsAllowHttp = true\nGameServerKey = " + HubKey.toUtf8() +
                "\nAPIKey = " + ApiKey.toUtf8() + "\nCipherIV = " + CipherIV.toHex() +
                "\n[server]\nport = 0\nDisconnectTimeout = " + QByteArray::number(HubDisconnectTimeout) +
                "\nKeepAliveTimeout = 6\n[lobby]\n" + lobby);
        if (options.variant == GameMode::TOURNAMENT) {
            // The tables are served on a second port (--tournament-port 0 at the start).
            m_tournament = true;
            f.write("[tournament]\nId = " + TournamentId.toUtf8() + "\nName = Simulation\nEntryFee = " +
                    QByteArray::number(tournamentFee(options), 'g', 15) + "\nPrizePool = 1000\nFirstPrize = 300\n" +
                    "MaxEntry = " + QByteArray::number(tournamentMaxEntry(options)) + "\nTotalEntries = " +
                    QByteArray::number(options.games * 2 + options.tables + 10) + "\n");
        }
        return true;
    }
    // Users and server share the same --config and --data, which is why an account made by
    // createUser() exists when the server starts.
    QStringList arguments(const QStringList &extra = {}) const
    {
        return QStringList{QStringLiteral("--config"), m_dir.filePath(QStringLiteral("settings.ini")),
                           QStringLiteral("--data"), m_dir.filePath(QStringLiteral("data")), QStringLiteral("--quiet")} +
               extra;
    }
    // A user with an opening deposit in rupees (none for 0).
    QJsonObject createUser(const QString &name, double credit = 0) const
    {
        // Blocks until the program ends, for 20 seconds at most. A timeout, a failed start, a
        // nonzero status or output that is not a JSON object all come back as an empty object,
        // which the caller takes as failure.
        QStringList extra{QStringLiteral("--create-user"), name};
        if (credit > 0)
            extra << QStringLiteral("--credit") << QString::number(credit, 'f', 2);
        QProcess p;
        p.start(executable, arguments(extra));
        if (!p.waitForFinished(20000) || p.exitCode() != 0)
            return {};
        return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    }
    // Returns true only once the port has been read, so port() is valid from then on. With port 0
    // no --port is passed and the settings' own port = 0 applies. It can be called again after
    // stop(), on the same data but perhaps with another port.
    bool start(quint16 port = 0)
    {
        m_process.setProgram(executable);
        QStringList extra = port ? QStringList{QStringLiteral("--port"), QString::number(port)} : QStringList{};
        if (m_tournament)
            extra << QStringLiteral("--tournament-port") << QStringLiteral("0");
        m_process.setArguments(arguments(extra));
        // Standard output is parsed line by line below, so error text must not mix into it; it
        // stays apart for errors().
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start();
        if (!m_process.waitForStarted(10000))
            return false;
        // waitForReadyRead() may return with only part of a line, hence the loop until a whole one
        // is there. It gives up after about 15 seconds (150 times 100 ms) or as soon as the
        // process ends.
        for (int i = 0; i < 150 && !m_process.canReadLine() && m_process.state() == QProcess::Running; ++i)
            m_process.waitForReadyRead(100);
        const QByteArray line = m_process.readLine().trimmed();
        if (!line.startsWith("listening on 127.0.0.1:"))
            return false;
        m_port = quint16(line.mid(line.lastIndexOf(':') + 1).toUInt());
        if (m_tournament) {
            // The second line names the tournament tables' port.
            for (int i = 0; i < 50 && !m_process.canReadLine() && m_process.state() == QProcess::Running; ++i)
                m_process.waitForReadyRead(100);
            const QByteArray second = m_process.readLine().trimmed();
            if (!second.startsWith("tournament tables on 127.0.0.1:"))
                return false;
            m_tournamentPort = quint16(second.mid(second.lastIndexOf(':') + 1).toUInt());
            if (m_tournamentPort == 0)
                return false;
        }
        return m_port != 0;
    }
    // Asks the server to end, waits up to 10 seconds, then kills it. Does nothing when it is not
    // running, so the destructor may follow an explicit stop().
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
    // Reading empties the buffer: a later call, also the one inside state(), returns only what was
    // printed since.
    QByteArray errors() { return m_process.readAllStandardError(); }
    // Whether the server still runs, and if not how it ended, with the end of what it printed.
    QString state()
    {
        const QString tail = QString::fromUtf8(errors().right(400)).simplified();
        if (m_process.state() == QProcess::Running)
            return QStringLiteral("ludo-server runs") + (tail.isEmpty() ? QString() : QStringLiteral("; it printed: ") + tail);
        return QStringLiteral("ludo-server ended (%1, status %2)%3")
            .arg(m_process.exitStatus() == QProcess::CrashExit ? QStringLiteral("crashed") : QStringLiteral("exited"))
            .arg(m_process.exitCode())
            .arg(tail.isEmpty() ? QString() : QStringLiteral("; it printed: ") + tail);
    }
    quint16 port() const { return m_port; }
    quint16 tournamentPort() const { return m_tournamentPort; }
    // The server's database file (the ledger is read from it).
    QString databasePath() const { return m_dir.filePath(QStringLiteral("data/ludo-server.sqlite")); }
    ~ServerChild() { stop(); }

private:
    // Removed with this object; the destructor stops the server before that, so the files do not
    // vanish under a running process.
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    bool m_tournament = false;
    quint16 m_tournamentPort = 0;
};

// A loopback relay in front of the server for one screen: it can cut the screen's sockets, refuse
// new ones for a while (a transport drop), or hold the bytes both ways (a phone in the background).
class Relay
{
public:
    Relay(Scheduler &clock, quint16 upstream) : m_clock(clock), m_upstream(upstream)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { accept(); });
    }
    ~Relay() { dropAll(); }
    quint16 port() const { return m_server.serverPort(); }
    // Affects connections accepted from now on; pairs that exist keep the server socket they have.
    void setUpstream(quint16 port) { m_upstream = port; }

    // The relay goes on listening, but accept() aborts whatever arrives before the time set here.
    // drop(0.3) at clock time 10 cuts all pairs at once and refuses new ones until 10.3.
    void drop(double refuseFor)
    {
        m_refuseUntil = m_clock.now() + refuseFor;
        dropAll();
    }
    // While held, both directions pile up in the pairs' buffers and the sockets stay open. m_held
    // has to be cleared before the flushes, as flush() does nothing while it is set.
    void hold(bool on)
    {
        m_held = on;
        if (!on) {
            for (auto &pair : m_pairs)
                flush(*pair);
        }
    }

private:
    struct Pair
    {
        QPointer<QTcpSocket> down, up;
        QByteArray toUp, toDown;
    };
    void accept()
    {
        // One newConnection signal may stand for several waiting sockets, so all of them are
        // taken.
        while (QTcpSocket *down = m_server.nextPendingConnection()) {
            if (m_clock.now() < m_refuseUntil) {
                down->abort();
                down->deleteLater();
                continue;
            }
            auto pair = std::make_shared<Pair>();
            pair->down = down;
            // As a child of down, the server socket is deleted together with it.
            pair->up = new QTcpSocket(down);
            Pair *p = pair.get();
            QObject::connect(down, &QTcpSocket::readyRead, down, [this, p] {
                p->toUp += p->down->readAll();
                flush(*p);
            });
            // The screen may send before the server side is connected; those bytes wait in toUp
            // and leave here.
            QObject::connect(p->up, &QTcpSocket::connected, down, [this, p] { flush(*p); });
            QObject::connect(p->up, &QTcpSocket::readyRead, down, [this, p] {
                p->toDown += p->up->readAll();
                flush(*p);
            });
            const auto close = [this, p] { closePair(p); };
            QObject::connect(down, &QTcpSocket::disconnected, down, close);
            QObject::connect(p->up, &QTcpSocket::disconnected, down, close);
            QObject::connect(p->up, &QTcpSocket::errorOccurred, down, close);
            // Stored before connecting, so that closePair() finds the pair even if the connection
            // fails at once.
            m_pairs.push_back(pair);
            p->up->connectToHost(QHostAddress::LocalHost, m_upstream);
        }
    }
    void flush(Pair &p)
    {
        if (m_held)
            return;
        if (p.up && p.up->state() == QAbstractSocket::ConnectedState && !p.toUp.isEmpty())
            p.up->write(std::exchange(p.toUp, {}));
        if (p.down && !p.toDown.isEmpty())
            p.down->write(std::exchange(p.toDown, {}));
    }
    void closePair(Pair *p)
    {
        for (auto it = m_pairs.begin(); it != m_pairs.end(); ++it) {
            if (it->get() != p)
                continue;
            // abort() can emit disconnected, which calls closePair() again for the same pair.
            // Erasing first makes that inner call find nothing, and keep holds the pair alive
            // until both sockets are dealt with. Bytes still buffered are lost, as in a real drop.
            const std::shared_ptr<Pair> keep = *it;
            m_pairs.erase(it);
            if (keep->up)
                keep->up->abort();
            if (keep->down) {
                keep->down->abort();
                // Deleted later because this may be running inside a signal of that very socket.
                keep->down->deleteLater();
            }
            return;
        }
    }
    void dropAll()
    {
        // Each closePair() erases the front entry, so the loop ends; iterating over the vector
        // would break as entries go.
        while (!m_pairs.empty())
            closePair(m_pairs.front().get());
    }

    Scheduler &m_clock;
    quint16 m_upstream;
    QTcpServer m_server;
    std::vector<std::shared_ptr<Pair>> m_pairs;
    double m_refuseUntil = 0;
    bool m_held = false;
};

} // namespace ludo::sim
