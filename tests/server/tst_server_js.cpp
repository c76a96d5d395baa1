/*
 * Runs a Node script as a SignalR client against a live ludo-server and judges it by its exit code
 * and by a JSON report on the last line of its output. Set-up finds node, fills a build-tree
 * prefix with the npm packages, creates two users and starts the server; the data-driven test then
 * starts one Node process per scenario and transport. The rows share that one server and the same
 * two users. Key, IV, ids and tokens reach the script through its environment, while URL,
 * transport and scenario are arguments.
 */
#include "support/ServerProcess.h"

#include <QTest>
#include <QDir>
#include <QJsonArray>
#include <QProcessEnvironment>
#include <QStandardPaths>

using ludo::testing::ServerProcess;

// The official SignalR JavaScript client (npm "signalr" with jQuery, under Node with jsdom) is the
// reference peer: it must connect, call a hub method, receive the client-method calls and survive
// a dropped transport without losing or repeating a message, over both transports.
class TestServerJs : public QObject
{
    Q_OBJECT

    ServerProcess server;
    QJsonObject me;
    QJsonObject peer;
    QString node;
    const QString prefix = QStringLiteral(LUDO_JS_PREFIX);

    // A file that cannot be opened reads as empty, so a missing stamp differs from a lock file
    // with content and leads to an install.
    static QByteArray readAll(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // npm ci from the committed lock file, into the build tree; again only when the lock changes.
    QString install()
    {
        const QString lock = QStringLiteral(LUDO_JS_SOURCE "/package-lock.json");
        const QString stamp = prefix + QStringLiteral("/installed-lock.json");
        // The directory is checked as well as the stamp, so deleting node_modules brings a new
        // install even when the lock is unchanged. An empty return means success; other strings
        // are the reason for a failure.
        if (readAll(lock) == readAll(stamp) && QDir(prefix + QStringLiteral("/node_modules/signalr")).exists())
            return {};
        const QString npm = QStandardPaths::findExecutable(QStringLiteral("npm"));
        if (npm.isEmpty())
            return QStringLiteral("npm is not installed");
        QDir().mkpath(prefix);
        for (const char *name : {"package.json", "package-lock.json"}) {
            // QFile::copy refuses to overwrite, so the old copy has to go first. On a first run
            // there is nothing to remove, hence the ignored result.
            QFile::remove(prefix + QLatin1Char('/') + QLatin1String(name));
            if (!QFile::copy(QStringLiteral(LUDO_JS_SOURCE "/") + QLatin1String(name), prefix + QLatin1Char('/') + QLatin1String(name)))
                return QStringLiteral("cannot copy %1").arg(QLatin1String(name));
        }
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(npm, {QStringLiteral("ci"), QStringLiteral("--prefix"), prefix, QStringLiteral("--no-audit"),
                      QStringLiteral("--no-fund"), QStringLiteral("--loglevel=error")});
        if (!p.waitForFinished(240000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return QStringLiteral("npm ci failed: ") + QString::fromUtf8(p.readAll());
        // Written only after npm ci succeeded, so a failed install never records a changed lock as
        // installed.
        QFile::remove(stamp);
        QFile::copy(lock, stamp);
        return {};
    }

private Q_SLOTS:
    void initTestCase()
    {
        node = QStandardPaths::findExecutable(QStringLiteral("node"));
        if (node.isEmpty())
            node = QStandardPaths::findExecutable(QStringLiteral("nodejs"));
        const bool haveNpm = !QStandardPaths::findExecutable(QStringLiteral("npm")).isEmpty();
        const bool installed = QDir(prefix + QStringLiteral("/node_modules/signalr")).exists();
        // Without npm an existing install is still enough, because install() returns before
        // looking for npm when the stamp matches.
        if (node.isEmpty() || (!haveNpm && !installed))
            QSKIP("node and npm are not installed (Debian packages nodejs and npm)");
        const QString failure = install();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        me = server.createUser(QStringLiteral("Asha"));
        peer = server.createUser(QStringLiteral("Ravi"));
        QVERIFY(!me.isEmpty() && !peer.isEmpty());
        QVERIFY2(server.start(), server.errors().constData());
    }

    void referenceClient_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QString>("transport");
        for (const char *scenario : {"rooms", "reconnect"}) {
            for (const char *transport : {"webSockets", "longPolling"})
                QTest::addRow("%s over %s", scenario, transport) << QString::fromLatin1(scenario) << QString::fromLatin1(transport);
        }
    }
    void referenceClient()
    {
        QFETCH(QString, scenario);
        QFETCH(QString, transport);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // peer.js lies in the source tree and the packages in the build tree, so Node needs this
        // path to resolve them.
        env.insert(QStringLiteral("NODE_PATH"), prefix + QStringLiteral("/node_modules"));
        env.insert(QStringLiteral("LUDO_HUB_KEY"), server.key);
        env.insert(QStringLiteral("LUDO_HUB_IV"), QString::fromLatin1(server.iv.toHex()));
        env.insert(QStringLiteral("LUDO_USER_ID"), me.value(QLatin1String("UserId")).toString());
        env.insert(QStringLiteral("LUDO_USER_TOKEN"), me.value(QLatin1String("UserToken")).toString());
        env.insert(QStringLiteral("LUDO_PEER_ID"), peer.value(QLatin1String("UserId")).toString());
        env.insert(QStringLiteral("LUDO_PEER_TOKEN"), peer.value(QLatin1String("UserToken")).toString());
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(node, {QStringLiteral(LUDO_JS_SOURCE "/peer.js"), QStringLiteral("--url"),
                       QStringLiteral("http://127.0.0.1:%1//signalr").arg(server.port()), QStringLiteral("--transport"),
                       transport, QStringLiteral("--scenario"), scenario});
        // On a timeout the test ends here, and the destructor of p kills the script.
        QVERIFY(p.waitForFinished(90000));
        const QByteArray out = p.readAllStandardOutput();
        const QByteArray err = p.readAllStandardError();
        // Trimming drops the final newline, which would otherwise make the last element empty.
        // Output that is not JSON gives an empty object, whose "ok" reads as false.
        const QJsonObject report = QJsonDocument::fromJson(out.trimmed().split('\n').last()).object();
        QVERIFY2(p.exitCode() == 0 && report.value(QLatin1String("ok")).toBool(),
                 QByteArray(out + err + "\nserver log:\n" + server.errors().right(4000)).constData());
        // A script that stops early but reports success is caught by its short list of checks.
        QVERIFY(report.value(QLatin1String("checks")).toArray().size() >= 5);
        QVERIFY(server.running());
    }
};

QTEST_GUILESS_MAIN(TestServerJs)
#include "tst_server_js.moc"
