// ludo-server: the development backend. One process on 127.0.0.1 serving the hub "Event" at
// /signalr, with its data in SQLite under --data.

#include <ConnectionManager.h>
#include <Database.h>
#include <Encrypt.h>
#include <EventHub.h>
#include <HubEndpoint.h>
#include <Log.h>
#include <RoomDirectory.h>
#include <Scheduler.h>
#include <Settings.h>
#include <UserStore.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_signalPipe[1], &byte, 1);
}

// SIGINT and SIGTERM end the event loop, so that the store is closed properly.
void quitOnSignals(QCoreApplication &app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] {
        char byte = 0;
        [[maybe_unused]] const auto got = ::read(g_signalPipe[0], &byte, 1);
        app.quit();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void printLine(FILE *stream, const QString &line)
{
    std::fputs(line.toUtf8().constData(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ludo-server"));
    QCoreApplication::setApplicationVersion(QStringLiteral(LUDO_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The development backend of ludo, on 127.0.0.1 only."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption configOption(QStringLiteral("config"), QStringLiteral("The settings file."),
                                          QStringLiteral("FILE"), QStringLiteral("config/private.ini"));
    const QCommandLineOption dataOption(QStringLiteral("data"), QStringLiteral("The folder of the server's data."),
                                        QStringLiteral("DIR"), QStringLiteral("var/server"));
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("The port (0: any free one); overrides the settings."),
                                        QStringLiteral("N"));
    const QCommandLineOption createUserOption(
        QStringLiteral("create-user"), QStringLiteral("Add a user, print its id and token as JSON, and exit."),
        QStringLiteral("NAME"));
    const QCommandLineOption quietOption(QStringLiteral("quiet"), QStringLiteral("No diagnostic log."));
    parser.addOptions({configOption, dataOption, portOption, createUserOption, quietOption});
    parser.process(app);

    ludo::Log::setEnabled(!parser.isSet(quietOption));

    const ludo::config::LoadResult settings = ludo::config::SettingsFile::load(parser.value(configOption));
    for (const QString &warning : settings.warnings)
        printLine(stderr, QStringLiteral("ludo-server: warning: ") + warning);
    if (!settings.ok()) {
        for (const QString &error : settings.errors)
            printLine(stderr, QStringLiteral("ludo-server: ") + error);
        return 2;
    }
    const ludo::config::DeploymentSettings &deployment = settings.settings.deployment;
    const ludo::config::ServerSettings &tunables = settings.settings.server;

    int port = tunables.port;
    if (parser.isSet(portOption)) {
        bool ok = false;
        port = parser.value(portOption).toInt(&ok);
        if (!ok || port < 0 || port > 65535) {
            printLine(stderr, QStringLiteral("ludo-server: --port must be a number from 0 to 65535"));
            return 2;
        }
    }

    QString error;
    std::unique_ptr<ludo::server::Database> database = ludo::server::Database::open(parser.value(dataOption), &error);
    if (!database) {
        printLine(stderr, QStringLiteral("ludo-server: ") + error);
        return 1;
    }
    ludo::server::UserStore users(*database);

    if (parser.isSet(createUserOption)) {
        const auto created = users.createUser(parser.value(createUserOption), &error);
        if (!created) {
            printLine(stderr, QStringLiteral("ludo-server: cannot create the user: ") + error);
            return 1;
        }
        const QJsonObject line{{QStringLiteral("UserId"), created->UserId},
                               {QStringLiteral("UserToken"), created->UserToken}};
        printLine(stdout, QString::fromUtf8(QJsonDocument(line).toJson(QJsonDocument::Compact)));
        return 0;
    }

    ludo::Scheduler scheduler(ludo::Scheduler::Driver::Real);
    ludo::Scheduler::setInstance(&scheduler);

    // Declared first so that it goes last: connections still holding a poll answer it while the
    // server's sockets exist.
    QHttpServer http;

    ludo::server::ConnectionManager::Options options;
    options.keepAliveTimeout = tunables.KeepAliveTimeout;
    options.disconnectTimeout = tunables.DisconnectTimeout;
    options.connectionTimeout = tunables.ConnectionTimeout;
    options.transportConnectTimeout = tunables.TransportConnectTimeout;
    options.longPollDelay = tunables.LongPollDelay;
    options.bufferSize = tunables.MessageBufferSize;
    options.maxConnections = tunables.MaxConnections;
    ludo::server::ConnectionManager connections(scheduler, options);
    ludo::server::RoomDirectory rooms(scheduler);
    ludo::server::EventHub hub(connections, users, rooms,
                               {deployment.GameServerKey.trimmed(), deployment.initVector()});

    ludo::server::HubEndpoint endpoint(connections, tunables.MaxMessageBytes);
    endpoint.install(http);
    // The address echo the client asks for its public address; here that is the loopback one.
    http.route(QStringLiteral("/ip"), [](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
        QHostAddress address = request.remoteAddress();
        bool mapped = false;
        const QHostAddress v4(address.toIPv4Address(&mapped));
        responder.write((mapped ? v4 : address).toString().toUtf8(), QByteArrayLiteral("text/plain; charset=UTF-8"));
    });

    const quint16 bound = http.listen(QHostAddress::LocalHost, quint16(port));
    if (!bound) {
        printLine(stderr, QStringLiteral("ludo-server: cannot listen on 127.0.0.1:%1").arg(port));
        return 1;
    }
    quitOnSignals(app);
    // The first line on stdout is how scripts and tests learn the port.
    printLine(stdout, QStringLiteral("listening on 127.0.0.1:%1").arg(bound));
    LUDO_LOG(QStringLiteral("ludo-server %1: data in %2, settings from %3")
                 .arg(QStringLiteral(LUDO_VERSION), database->filePath(), parser.value(configOption)));
    const int code = app.exec();
    ludo::Scheduler::setInstance(nullptr);
    return code;
}
