// ludo-server: the development backend. One process on 127.0.0.1 serving the hub "Event" at
// /signalr with its RPCs, the form posts and the tournament endpoint, with its data in SQLite
// under --data.

#include "hub/ConnectionManager.h"
#include "hub/EventHub.h"
#include "hub/http/HttpRouter.h"
#include "hub/http/HttpServer.h"
#include "hub/HubEndpoint.h"
#include "hub/HubLimits.h"
#include "hub/LogMask.h"
#include "hub/RoomDirectory.h"
#include "platform/cipher/Encrypt.h"
#include "platform/config/Settings.h"
#include "platform/Log.h"
#include "platform/Scheduler.h"
#include "referee/TableRooms.h"
#include "referee/TournamentTables.h"
#include "referee/WalletBank.h"
#include "rest/AdminEndpoint.h"
#include "rest/DevEndpoint.h"
#include "rest/Media.h"
#include "rest/Pages.h"
#include "rest/RestEndpoint.h"
#include "rest/StartupCheck.h"
#include "rest/TournamentApi.h"
#include "rpc/AccountRpcs.h"
#include "rpc/BackendSettings.h"
#include "rpc/InfoRpcs.h"
#include "rpc/InputRules.h"
#include "rpc/LobbyRpcs.h"
#include "rpc/RoomIndex.h"
#include "rpc/RpcDispatcher.h"
#include "rpc/RpcPush.h"
#include "rpc/SignInRpcs.h"
#include "rpc/SmsOutbox.h"
#include "rpc/WalletRpcs.h"
#include "store/Database.h"
#include "store/FairStore.h"
#include "store/OperatorStore.h"
#include "store/ProfileStore.h"
#include "store/SignInStore.h"
#include "store/TournamentStore.h"
#include "store/ResultStore.h"
#include "store/UserStore.h"
#include "store/WalletStore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QRandomGenerator>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QSocketNotifier>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <malloc.h>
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

// Every diagnostic line is masked as it is formatted: no token, Guid, code or query string reaches the log.
void maskedMessages(QtMsgType, const QMessageLogContext &, const QString &message)
{
    const QByteArray line = ludo::server::LogMask::line(message).toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

// A key from the settings, or fresh random bytes that last for this run only.
QByteArray keyOrEphemeral(const QString &hex, const char *name, const std::function<void(const QString &)> &warn)
{
    QByteArray key = ludo::server::SignInSettings::keyBytes(hex);
    if (!key.isEmpty())
        return key;
    key.resize(32);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(key.data()),
                                         reinterpret_cast<quint32 *>(key.data() + key.size()));
    warn(QStringLiteral("[signin] %1 is not set: a key for this run only is used (config/make-private-settings writes one)")
             .arg(QLatin1String(name)));
    return key;
}

void printLine(FILE *stream, const QString &line)
{
    std::fputs(line.toUtf8().constData(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

// How a --push from another process finds the running server on the same data folder.
const char *const PortFileName = "ludo-server.port";

QString portFilePath(const QString &dataDir) { return QDir(dataDir).absoluteFilePath(QLatin1String(PortFileName)); }

bool writePortFile(const QString &dataDir, quint16 port)
{
    QSaveFile file(portFilePath(dataDir));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QByteArray::number(port) + '\n');
    return file.commit();
}

void removePortFile(const QString &dataDir, quint16 port)
{
    QFile file(portFilePath(dataDir));
    // Only our own: a later server on the same folder may have written its port since.
    if (file.open(QIODevice::ReadOnly) && file.readAll().trimmed() == QByteArray::number(port)) {
        file.close();
        file.remove();
    }
}

// An admin command (option names the command line's form of it), posted to the server that runs
// on dataDir; its answer is printed.
int postToRunningServer(const QString &dataDir, const ludo::server::AdminSettings &admin, const char *path,
                        const QJsonObject &command, const QString &option)
{
    if (!admin.enabled()) {
        printLine(stderr, QStringLiteral("ludo-server: %1 needs AdminToken in the [admin] section of the settings file").arg(option));
        return 2;
    }
    QFile file(portFilePath(dataDir));
    bool ok = false;
    const int port = file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt(&ok) : 0;
    if (!ok || port <= 0 || port > 65535) {
        printLine(stderr, QStringLiteral("ludo-server: no running server found for %1").arg(dataDir));
        return 1;
    }
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port) + QLatin1String(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("Authorization", "Bearer " + admin.AdminToken.toUtf8());
    request.setTransferTimeout(10000);
    QNetworkReply *reply = network.post(request, QJsonDocument(command).toJson(QJsonDocument::Compact));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray body = reply->readAll();
    const QJsonObject answer = QJsonDocument::fromJson(body).object();
    reply->deleteLater();
    if (answer.isEmpty()) {
        printLine(stderr, QStringLiteral("ludo-server: the server on port %1 did not answer: %2").arg(port).arg(reply->errorString()));
        return 1;
    }
    printLine(stdout, QString::fromUtf8(body));
    return answer.value(QLatin1String("Status")).toBool() ? 0 : 1;
}

// --push USER KIND: the admin push, sent to the server that runs on dataDir.
int pushToRunningServer(const QString &dataDir, const ludo::server::AdminSettings &admin, const QString &userId,
                        const QString &kind, const QString &message, const QString &credit)
{
    QJsonObject command{{QStringLiteral("UserId"), userId}, {QStringLiteral("Kind"), kind}};
    if (!message.isEmpty())
        command.insert(QStringLiteral("Message"), message);
    if (!credit.isEmpty()) {
        bool ok = false;
        const double amount = credit.toDouble(&ok);
        if (!ok) {
            printLine(stderr, QStringLiteral("ludo-server: --credit must be an amount in rupees"));
            return 2;
        }
        command.insert(QStringLiteral("Credit"), amount);
    }
    return postToRunningServer(dataDir, admin, ludo::server::AdminEndpoint::PushPath, command, QStringLiteral("--push"));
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
    const QCommandLineOption tournamentPortOption(
        QStringLiteral("tournament-port"),
        QStringLiteral("The second port, serving the same hub for the tournament tables (0: any free one); "
                       "overrides [tournament] Port."),
        QStringLiteral("N"));
    const QCommandLineOption createUserOption(
        QStringLiteral("create-user"), QStringLiteral("Add a user, print its id and token as JSON, and exit."),
        QStringLiteral("NAME"));
    const QCommandLineOption quietOption(QStringLiteral("quiet"), QStringLiteral("No diagnostic log."));
    const QCommandLineOption pushOption(
        QStringLiteral("push"),
        QStringLiteral("Send a connected user an unasked answer through the server running on --data, and exit. "
                       "KIND is n_logout, banner_list or getusercoinbalanceguid."),
        QStringLiteral("USER"));
    const QCommandLineOption messageOption(QStringLiteral("message"), QStringLiteral("With --push n_logout: the text shown."),
                                           QStringLiteral("TEXT"));
    const QCommandLineOption creditOption(
        QStringLiteral("credit"), QStringLiteral("With --push getusercoinbalanceguid: rupees put into the deposit wallet first; with "
                                          "--create-user: the new user's opening deposit."),
        QStringLiteral("RUPEES"));
    const QCommandLineOption mobileOption(
        QStringLiteral("mobile"), QStringLiteral("With --create-user: the new user's mobile number, taken as verified."),
        QStringLiteral("NUMBER"));
    const QCommandLineOption setLobbyGamesOption(
        QStringLiteral("set-lobby-games"),
        QStringLiteral("Give the user its own lobby layout (a JSON object of LobbyGames keys, over the settings' default) "
                       "through the server running on --data, and exit."),
        QStringLiteral("USER"));
    const QCommandLineOption clearLobbyGamesOption(
        QStringLiteral("clear-lobby-games"),
        QStringLiteral("Let the settings' lobby layout apply to the user again (through the running server), and exit."),
        QStringLiteral("USER"));
    const QCommandLineOption setNoticeOption(
        QStringLiteral("set-notice"),
        QStringLiteral("Set the notice text (plain text, kept across restarts) through the running server, and exit."),
        QStringLiteral("TEXT"));
    const QCommandLineOption clearNoticeOption(
        QStringLiteral("clear-notice"), QStringLiteral("Let the settings' notice apply again (through the running server), and exit."));
    parser.addOptions({configOption, dataOption, portOption, tournamentPortOption, createUserOption, quietOption, pushOption, messageOption,
                       creditOption, mobileOption, setLobbyGamesOption, clearLobbyGamesOption, setNoticeOption, clearNoticeOption});
    parser.addPositionalArgument(QStringLiteral("KIND"), QStringLiteral("With --push: what to send. With --set-lobby-games: the JSON."),
                                 QStringLiteral("[KIND|JSON]"));
    parser.process(app);

    ludo::Log::setEnabled(!parser.isSet(quietOption));
    qInstallMessageHandler(maskedMessages);

    // The shared reader knows [deployment] and [server]; the backend's own sections are read here.
    const ludo::config::LoadResult settings = ludo::config::SettingsFile::load(
        parser.value(configOption),
        ludo::server::BackendSettingsFile::sectionNames() + ludo::server::HubSettingsFile::sectionNames());
    ludo::server::BackendSettingsResult backend = ludo::server::BackendSettingsFile::load(parser.value(configOption));
    const ludo::server::HubSettingsResult hubFile = ludo::server::HubSettingsFile::load(parser.value(configOption));
    for (const QString &warning : settings.warnings + backend.warnings + hubFile.warnings)
        printLine(stderr, QStringLiteral("ludo-server: warning: ") + warning);
    if (!settings.ok() || !backend.ok() || !hubFile.ok()) {
        for (const QString &error : settings.errors + backend.errors + hubFile.errors)
            printLine(stderr, QStringLiteral("ludo-server: ") + error);
        return 2;
    }
    const ludo::server::HubSettings &limits = hubFile.settings;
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

    // The tournament tables' own port: off (-1) unless set here or in [tournament].
    int tournamentPort = backend.settings.tournament.Port > 0 ? backend.settings.tournament.Port : -1;
    if (parser.isSet(tournamentPortOption)) {
        bool ok = false;
        tournamentPort = parser.value(tournamentPortOption).toInt(&ok);
        if (!ok || tournamentPort < 0 || tournamentPort > 65535) {
            printLine(stderr, QStringLiteral("ludo-server: --tournament-port must be a number from 0 to 65535"));
            return 2;
        }
    }

    if (parser.isSet(pushOption)) {
        if (parser.positionalArguments().size() != 1) {
            printLine(stderr, QStringLiteral("ludo-server: --push USER takes one KIND"));
            return 2;
        }
        return pushToRunningServer(parser.value(dataOption), backend.settings.admin, parser.value(pushOption),
                                   parser.positionalArguments().first(), parser.value(messageOption),
                                   parser.value(creditOption));
    }
    if (parser.isSet(setLobbyGamesOption) || parser.isSet(clearLobbyGamesOption)) {
        const bool set = parser.isSet(setLobbyGamesOption);
        const QString option = set ? QStringLiteral("--set-lobby-games") : QStringLiteral("--clear-lobby-games");
        QJsonObject command{{QStringLiteral("UserId"), parser.value(set ? setLobbyGamesOption : clearLobbyGamesOption)},
                            {QStringLiteral("LobbyGames"), QJsonValue::Null}};
        if (set) {
            if (parser.positionalArguments().size() != 1) {
                printLine(stderr, QStringLiteral("ludo-server: --set-lobby-games USER takes one JSON object"));
                return 2;
            }
            QJsonParseError problem;
            const QJsonDocument layout = QJsonDocument::fromJson(parser.positionalArguments().first().toUtf8(), &problem);
            if (problem.error != QJsonParseError::NoError || !layout.isObject()) {
                printLine(stderr, QStringLiteral("ludo-server: --set-lobby-games: the layout is not a JSON object (%1)")
                                      .arg(problem.error != QJsonParseError::NoError ? problem.errorString()
                                                                                     : QStringLiteral("another JSON value")));
                return 2;
            }
            command.insert(QStringLiteral("LobbyGames"), layout.object());
        }
        return postToRunningServer(parser.value(dataOption), backend.settings.admin,
                                   ludo::server::AdminEndpoint::LobbyGamesPath, command, option);
    }
    if (parser.isSet(setNoticeOption) || parser.isSet(clearNoticeOption)) {
        const bool set = parser.isSet(setNoticeOption);
        const QJsonObject command{{QStringLiteral("Notice"), set ? QJsonValue(parser.value(setNoticeOption)) : QJsonValue::Null}};
        return postToRunningServer(parser.value(dataOption), backend.settings.admin, ludo::server::AdminEndpoint::NoticePath,
                                   command, set ? QStringLiteral("--set-notice") : QStringLiteral("--clear-notice"));
    }
    const QString tournamentPath = ludo::server::RestEndpoint::tournamentPath(deployment.TournamentApiUrl);
    if (const QString problem = ludo::server::RestEndpoint::checkTournamentPath(tournamentPath); !problem.isEmpty()) {
        printLine(stderr, QStringLiteral("ludo-server: TournamentApiUrl: ") + problem);
        return 2;
    }

    QString error;
    std::unique_ptr<ludo::server::Database> database = ludo::server::Database::open(parser.value(dataOption), &error);
    if (!database) {
        printLine(stderr, QStringLiteral("ludo-server: ") + error);
        return 1;
    }
    ludo::server::UserStore users(*database);
    ludo::server::ProfileStore profiles(*database);
    ludo::server::FairStore fairHands(*database);
    ludo::server::WalletStore wallet(*database);
    ludo::server::TournamentStore tournamentEntries(*database, wallet);
    ludo::server::ResultStore results(*database);
    ludo::server::OperatorStore operatorStore(*database);

    if (parser.isSet(createUserOption)) {
        std::optional<qint64> deposit;
        if (parser.isSet(creditOption)) {
            bool ok = false;
            const double rupees = parser.value(creditOption).toDouble(&ok);
            deposit = ok ? ludo::server::WalletStore::paiseFromRupees(rupees) : std::nullopt;
            if (!deposit) {
                printLine(stderr, QStringLiteral("ludo-server: --credit must be an amount in rupees"));
                return 2;
            }
        }
        using ludo::server::InputRules::Input;
        const QString mobile = ludo::server::InputRules::canonical(Input::Mobile, parser.value(mobileOption));
        if (parser.isSet(mobileOption) && !ludo::server::InputRules::check(Input::Mobile, mobile).isEmpty()) {
            printLine(stderr, QStringLiteral("ludo-server: --mobile must be a mobile number of 10 digits"));
            return 2;
        }
        const auto created = users.createUser(parser.value(createUserOption), &error);
        if (!created) {
            printLine(stderr, QStringLiteral("ludo-server: cannot create the user: ") + error);
            return 1;
        }
        // The operator vouches for the number: it is verified without a code, and no bonus comes with it.
        if (parser.isSet(mobileOption)) {
            ludo::server::SignInStore numbers(*database, QByteArray());
            if (numbers.verifyMobile(created->UserId, mobile, {}, 0, QDateTime::currentMSecsSinceEpoch(), &error) !=
                ludo::server::SignInStore::Verified::Ok) {
                printLine(stderr, QStringLiteral("ludo-server: the user was made, but the number was refused: ") + error);
                return 1;
            }
        }
        if (deposit && !wallet.credit(created->UserId, ludo::server::WalletStore::Wallet::Deposit, *deposit,
                                      QStringLiteral("deposit"), QStringLiteral("development"), &error)) {
            printLine(stderr, QStringLiteral("ludo-server: cannot credit the user: ") + error);
            return 1;
        }
        const QJsonObject line{{QStringLiteral("UserId"), created->UserId},
                               {QStringLiteral("UserToken"), created->UserToken}};
        printLine(stdout, QString::fromUtf8(QJsonDocument(line).toJson(QJsonDocument::Compact)));
        return 0;
    }

    ludo::Scheduler scheduler(ludo::Scheduler::Driver::Real);
    ludo::Scheduler::setInstance(&scheduler);

    // Declared first so that they go last: connections still holding a poll answer it while the
    // server's sockets exist.
    ludo::server::http::HttpRouter router;
    // Every socket is a file: the cap of connections follows the open-file limit, raised first.
    const qint64 files = ludo::server::http::HttpServer::raiseOpenFileLimit();
    const int cap = limits.connectionCap(files);
    // A [server] MaxConnections narrows the cap; [hub] ConnectionCap, where set, rules.
    const int configuredCap =
        tunables.MaxConnections > 0 && limits.ConnectionCap == 0 ? std::min(cap, tunables.MaxConnections) : cap;
    ludo::server::http::HttpServer::Limits io;
    io.ioThreads = limits.ioThreads();
    io.maxUrlBytes = limits.MaxUrlBytes;
    io.maxHeaderBytes = limits.MaxHeaderBytes;
    io.headerSeconds = limits.HeaderTimeout;
    io.bodySeconds = limits.BodyTimeout;
    io.maxWebSocketMessageBytes = tunables.MaxMessageBytes;
    io.maxOutboundBytes = limits.OutboundBytes;
    io.maxOutboundMessages = limits.OutboundMessages;
    io.socketSendBufferBytes = limits.SocketSendBuffer;
    // Sockets of every kind: the connections' and the plain HTTP requests' (start, send, polls).
    io.maxSockets = ludo::server::HubSettings::socketCap(files);
    // Both ports draw on one open-file limit: the second takes a quarter of the sockets.
    int tournamentSockets = 0;
    if (tournamentPort >= 0) {
        tournamentSockets = std::max(64, io.maxSockets / 4);
        io.maxSockets = std::max(64, io.maxSockets - tournamentSockets);
    }
    ludo::server::http::HttpServer http(router, io);

    ludo::server::ConnectionManager::Options options;
    options.keepAliveTimeout = tunables.KeepAliveTimeout;
    options.disconnectTimeout = tunables.DisconnectTimeout;
    options.connectionTimeout = tunables.ConnectionTimeout;
    options.transportConnectTimeout = tunables.TransportConnectTimeout;
    options.longPollDelay = tunables.LongPollDelay;
    options.bufferSize = tunables.MessageBufferSize;
    options.bufferBytes = limits.MessageBufferBytes;
    options.bufferAge = limits.MessageBufferAge;
    options.maxConnections = configuredCap;
    options.maxPendingConnections = limits.pendingConnections(configuredCap);
    options.pendingTimeout = limits.PendingTimeout;
    options.invocationsPerSecond = limits.InvocationsPerSecond;
    options.invocationBurst = limits.InvocationBurst;
    ludo::server::ConnectionManager connections(scheduler, options);
    ludo::server::RoomDirectory rooms(scheduler);
    ludo::server::RoomIndex roomIndex(rooms); // before the first room exists
    ludo::server::EventHub hub(connections, users, rooms,
                               {deployment.GameServerKey.trimmed(), deployment.initVector()});
    hub.setMaxBroadcastBytes(limits.MaxBroadcastBytes);

    ludo::server::HubEndpoint endpoint(connections, tunables.MaxMessageBytes);
    endpoint.install(router);
    // The address echo the client asks for its public address; here that is the loopback one.
    router.route(QStringLiteral("/ip"), [](const ludo::server::http::HttpRequest &request,
                                           ludo::server::http::HttpResponder &&responder) {
        bool mapped = false;
        const QHostAddress v4(request.peer.toIPv4Address(&mapped));
        responder.write(200, (mapped ? v4 : request.peer).toString().toUtf8(),
                        {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("text/plain; charset=UTF-8")}});
    });

    QString listenError;
    const quint16 bound = http.listen(QHostAddress::LocalHost, quint16(port), &listenError);
    if (!bound) {
        printLine(stderr, QStringLiteral("ludo-server: cannot listen on 127.0.0.1:%1: %2").arg(port).arg(listenError));
        return 1;
    }
    // The second port serves the same routes, so the same hub: a client's switch to a tournament's
    // PluginUrl really moves its connection, and lands where its tables are.
    std::unique_ptr<ludo::server::http::HttpServer> tournamentHttp;
    quint16 tournamentBound = 0;
    if (tournamentPort >= 0) {
        ludo::server::http::HttpServer::Limits second = io;
        second.ioThreads = std::min(io.ioThreads, 2);
        second.maxSockets = tournamentSockets;
        tournamentHttp = std::make_unique<ludo::server::http::HttpServer>(router, second);
        tournamentBound = tournamentHttp->listen(QHostAddress::LocalHost, quint16(tournamentPort), &listenError);
        if (!tournamentBound) {
            printLine(stderr, QStringLiteral("ludo-server: cannot listen on 127.0.0.1:%1: %2").arg(tournamentPort).arg(listenError));
            return 1;
        }
    }
    // The address the tournament tables are announced under, in the client's serverAddress form.
    const QString hostAndPort = QStringLiteral("127.0.0.1:%1").arg(tournamentBound ? tournamentBound : bound);
    const QString pluginUrl = deployment.IsAllowHttp ? hostAndPort : QStringLiteral("http://") + hostAndPort;

    // The contact links and start-up texts point at this server, whose port is known only now.
    ludo::server::BackendSettings &own = backend.settings;
    own.resolve(QStringLiteral("http://127.0.0.1:%1").arg(bound), deployment.BrandName);
    const auto guidOf = [&profiles](const QString &userId) { return profiles.guidOf(userId); };

    ludo::server::LobbyRpcs lobbyRpcs(own.contact, roomIndex);
    ludo::server::AccountRpcs accountRpcs(profiles, wallet, own.lobby, own.wallet);
    accountRpcs.setLayouts(&operatorStore);
    accountRpcs.setResults(&results);
    ludo::server::RpcDispatcher rpcs(guidOf);
    lobbyRpcs.registerWith(rpcs);
    accountRpcs.registerWith(rpcs);

    // Sign-in: device sessions, one-time codes by the SMS outbox, the identity provider's tokens.
    const auto clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
    const auto warn = [](const QString &text) { printLine(stderr, QStringLiteral("ludo-server: warning: ") + text); };
    ludo::server::SignInStore signin(*database, keyOrEphemeral(own.signin.OtpKey, "OtpKey", warn));
    const QByteArray idpKey = keyOrEphemeral(own.signin.IdpKey, "IdpKey", warn);
    own.signin.OtpKey.fill(QLatin1Char('\0'));
    own.signin.IdpKey.fill(QLatin1Char('\0'));
    // The house's referral code is shown once, when it is first stored (the first start on a data
    // folder, or a new code in the settings).
    if (const QString house = own.signin.HouseReferralCode.trimmed().toUpper(); !house.isEmpty()) {
        bool added = false;
        if (signin.addHouseCode(house, &error, &added) && added)
            printLine(stderr, QStringLiteral("ludo-server: the house referral code is %1").arg(house));
    }
    const auto isActive = [&signin](const QString &userId) {
        const auto account = signin.account(userId);
        return account && account->active;
    };
    rpcs.setActiveLookup(isActive);
    // Failed proofs count per socket address: after 30 in a minute the address proves nothing for the rest of it.
    hub.setSessionCheck([&](const QString &userId, const QString &deviceId, const QString &token, const QString &peer) {
        const QString key = QStringLiteral("connect:addr:") + peer;
        constexpr qint64 Window = 60 * 1000;
        constexpr int MaxFailures = 30;
        if (signin.exhausted(key, Window, MaxFailures, clock()))
            return false;
        const bool ok =
            isActive(userId) && (signin.checkSession(userId, deviceId, token, clock()) || users.verifyToken(userId, token));
        if (!ok)
            signin.hit(key, Window, MaxFailures, clock());
        return ok;
    });
    ludo::server::InfoTexts infoTexts;
    if (!own.info.Notice.isEmpty())
        infoTexts.notice = own.info.Notice;
    if (!own.info.LeaderboardRules.isEmpty())
        infoTexts.leaderboardRules = own.info.LeaderboardRules;
    infoTexts.resolve(QStringLiteral("http://127.0.0.1:%1").arg(bound));
    ludo::server::InfoRpcs infoRpcs(infoTexts, results);
    infoRpcs.setOperatorTexts(&operatorStore);
    infoRpcs.registerWith(rpcs);
    ludo::server::SmsOutbox outbox(parser.value(dataOption), clock);
    ludo::server::SignInRpcs::Options signinOptions;
    signinOptions.signin = own.signin;
    signinOptions.idpKey = idpKey;
    signinOptions.guestNumber = deployment.GuestAccountNumber.trimmed();
    signinOptions.freePlay = own.startup.IsFun;
    signinOptions.contact = own.contact;
    ludo::server::RpcPush push(hub, accountRpcs);
    signinOptions.balanceChanged = [&push](const QString &userId) { push.balance(userId); };
    // The lobby's banners follow every sign-in, after its answer.
    signinOptions.signedIn = [&push, &infoRpcs, &scheduler](const QString &userId) {
        scheduler.after(0, [&push, &infoRpcs, userId] { push.banners(userId, infoRpcs.texts().banners); });
    };
    ludo::server::SignInRpcs signinRpcs(signin, accountRpcs, &hub, outbox, signinOptions, clock);
    signinRpcs.registerWith(rpcs);
    ludo::server::WalletRpcs::Options walletOptions;
    walletOptions.contact = own.contact;
    walletOptions.gifts = own.gifts.gifts();
    walletOptions.balanceChanged = [&push](const QString &userId) { push.balance(userId); };
    ludo::server::WalletRpcs walletRpcs(signin, accountRpcs, &hub, walletOptions, clock);
    walletRpcs.registerWith(rpcs);
    rpcs.install(hub, &scheduler);
    ludo::server::DevEndpoint devEndpoint(outbox, idpKey, own.signin.GoogleClientId, own.signin.IdpAccounts, clock);
    devEndpoint.install(router);

    ludo::server::RpcDispatcher apiMethods(guidOf, {ludo::RequestType::API, QStringLiteral("Unknown user or Guid")});
    lobbyRpcs.registerApiWith(apiMethods);
    ludo::server::TournamentApi tournaments(apiMethods, profiles, deployment.APIKey.trimmed(), deployment.initVector());
    ludo::server::RestEndpoint rest(ludo::server::startupCheckAnswer(own.startup), profiles,
                                    tournaments, tournamentPath);
    rest.setBearerCheck([&](const QString &token) -> ludo::server::RestEndpoint::Bearer {
        const auto owner = signin.ownerOfToken(token, clock());
        if (!owner || !isActive(owner->userId))
            return {};
        return {owner->userId, owner->deviceId};
    });
    // The bet levels come from the tables, made further down; requests are served only after.
    ludo::server::TableRooms *tableRooms = nullptr;
    rest.setBetList([&tableRooms](const QString &userId, const QString &key) {
        return tableRooms ? tableRooms->betList(userId, key) : QList<ludo::OnlineGameBetResModel>{};
    });
    rest.setDeviceRecorder([&](const ludo::server::RestEndpoint::Bearer &bearer, const ludo::server::DeviceReport &report) {
        if (!bearer.deviceId.isEmpty())
            signin.recordDeviceReport(bearer.deviceId, report, clock());
    });
    if (const QString problem = rest.install(router); !problem.isEmpty()) {
        printLine(stderr, QStringLiteral("ludo-server: ") + problem);
        return 2;
    }
    const ludo::server::Pages pages(own.contact.BrandName);
    pages.install(router);
    const ludo::server::Media media;
    media.install(router);

    push.setRevoker([&](const QString &userId) { signin.revokeUser(userId, clock(), QStringLiteral("logout")); });

    // The online tables: a referee per room, money on the ledger, the balance pushed after a game.
    ludo::server::WalletBank bank(wallet, [&push](const QString &userId) { push.balance(userId); });
    const auto tableProfile = [&profiles](const QString &userId) {
        ludo::server::Referee::Profile profile;
        profile.userId = userId;
        if (const auto stored = profiles.profile(userId)) {
            profile.name = stored->UName;
            profile.picUrl = stored->PPic;
        }
        return profile;
    };
    ludo::server::TableRooms tables(hub, scheduler, ludo::server::LobbyCatalog(own.tables), &bank, tableProfile);
    tables.registerWith(rpcs);
    tableRooms = &tables;
    tables.attach(roomIndex);
    tables.setFairStore(&fairHands);
    tables.setResultStore(&results);
    tables.installFair(router);
    ludo::server::TournamentTables tournamentTables(tables, tournamentEntries, scheduler, own.tournament, pluginUrl,
                                                    [&push](const QString &userId) { push.balance(userId); });
    tournamentTables.registerApiWith(apiMethods);
    ludo::server::AdminEndpoint admin(push, wallet, own.admin.AdminToken, infoRpcs.texts().banners);
    admin.setOperatorStore(&operatorStore, own.lobby);
    own.admin.AdminToken.fill(QLatin1Char('\0'));
    admin.install(router);
    // Routes are complete before the first socket is served: the I/O threads read them unlocked.
    http.start();
    if (tournamentHttp)
        tournamentHttp->start();
    // Buffers of a burst are freed on another thread than the one that made them, and the
    // allocator keeps such memory for reuse; handing it back now and then brings the server back
    // to its size at rest once a load is over.
    scheduler.every(10.0, 10.0, [] { ::malloc_trim(0); });

    const QString dataDir = parser.value(dataOption);
    if (!writePortFile(dataDir, bound))
        printLine(stderr, QStringLiteral("ludo-server: warning: cannot write %1; --push will not find this server")
                              .arg(portFilePath(dataDir)));
    quitOnSignals(app);
    // The first line on stdout is how scripts and tests learn the port.
    printLine(stdout, QStringLiteral("listening on 127.0.0.1:%1").arg(bound));
    if (tournamentBound)
        printLine(stdout, QStringLiteral("tournament tables on 127.0.0.1:%1").arg(tournamentBound));
    LUDO_LOG(QStringLiteral("ludo-server %1: data in %2, settings from %3")
                 .arg(QStringLiteral(LUDO_VERSION), database->filePath(), parser.value(configOption)));
    LUDO_LOG(QStringLiteral("hub::up to %1 connections on %2 I/O threads").arg(configuredCap).arg(io.ioThreads));
    const int code = app.exec();
    // No socket outlives the loop: the I/O threads end before the objects they post to.
    if (tournamentHttp)
        tournamentHttp->stop();
    http.stop();
    // The dispatcher goes before the hub does.
    hub.handlers().remove(ludo::RequestType::RPC);
    removePortFile(dataDir, bound);
    ludo::Scheduler::setInstance(nullptr);
    return code;
}
