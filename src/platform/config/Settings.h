#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QStringList>

// The one settings file that the client and ludo-server both read: an INI file with a [deployment]
// section (addresses, brand, the payload-cipher keys and vector) and a [server] section (the
// backend's own tunables). The property names below are the keys of the file, spelled as written.
namespace ludo::config {

struct DeploymentSettings
{
    Q_GADGET
    Q_PROPERTY(QString serverAddress MEMBER serverAddress)
    Q_PROPERTY(bool IsAllowHttp MEMBER IsAllowHttp)
    Q_PROPERTY(QString APIBaseURL MEMBER APIBaseURL)
    Q_PROPERTY(QString PredefinedBaseUrl MEMBER PredefinedBaseUrl)
    Q_PROPERTY(QString TournamentApiUrl MEMBER TournamentApiUrl)
    Q_PROPERTY(QString IpEchoUrl MEMBER IpEchoUrl)
    Q_PROPERTY(QString BrandName MEMBER BrandName)
    Q_PROPERTY(QString GameServerKey MEMBER GameServerKey)
    Q_PROPERTY(QString APIKey MEMBER APIKey)
    Q_PROPERTY(QString CipherIV MEMBER CipherIV)
    Q_PROPERTY(QString GuestAccountNumber MEMBER GuestAccountNumber)
    Q_PROPERTY(QString GuestEmail MEMBER GuestEmail)
    Q_PROPERTY(QString PluginHosts MEMBER PluginHosts)
public:
    QString serverAddress;
    bool IsAllowHttp = false;
    QString APIBaseURL;
    QString PredefinedBaseUrl;
    QString TournamentApiUrl;
    QString IpEchoUrl;
    QString BrandName;
    QString GameServerKey;
    QString APIKey;
    QString CipherIV; // 32 hexadecimal digits
    QString GuestAccountNumber;
    QString GuestEmail;
    // Hosts besides serverAddress's own that the hub connection may be moved to (a tournament's
    // game server), separated by commas. An address from a server's answer is followed only when
    // its host is one of these.
    QString PluginHosts;

    // The 16 bytes of CipherIV; empty when it is not 32 hexadecimal digits.
    QByteArray initVector() const;
    // The host names of PluginHosts, lower case.
    QStringList pluginHosts() const;

    bool operator==(const DeploymentSettings &) const = default;
};

struct ServerSettings
{
    Q_GADGET
    Q_PROPERTY(int port MEMBER port)
    Q_PROPERTY(double KeepAliveTimeout MEMBER KeepAliveTimeout)
    Q_PROPERTY(double DisconnectTimeout MEMBER DisconnectTimeout)
    Q_PROPERTY(double ConnectionTimeout MEMBER ConnectionTimeout)
    Q_PROPERTY(double TransportConnectTimeout MEMBER TransportConnectTimeout)
    Q_PROPERTY(double LongPollDelay MEMBER LongPollDelay)
    Q_PROPERTY(int MessageBufferSize MEMBER MessageBufferSize)
    Q_PROPERTY(int MaxConnections MEMBER MaxConnections)
    Q_PROPERTY(int MaxMessageBytes MEMBER MaxMessageBytes)
public:
    int port = 0;                         // 0: any free port
    double KeepAliveTimeout = 20.0;       // seconds of silence after which a client gives up; 0: no keep-alive
    double DisconnectTimeout = 30.0;      // seconds without a transport before a connection is forgotten
    double ConnectionTimeout = 110.0;     // seconds a long poll is held open
    double TransportConnectTimeout = 5.0; // seconds a client waits for a transport to start
    double LongPollDelay = 0.0;           // seconds a long-polling client waits between polls
    int MessageBufferSize = 1000;         // messages kept per connection for replay on reconnect
    int MaxConnections = 0;               // connections held at once, 0: as many as open files allow
    int MaxMessageBytes = 1 << 20;        // largest message a client may send

    bool operator==(const ServerSettings &) const = default;
};

struct Settings
{
    DeploymentSettings deployment;
    ServerSettings server;
    bool operator==(const Settings &) const = default;
};

struct LoadResult
{
    Settings settings;
    QStringList errors;   // the settings must not be used when there is any
    QStringList warnings; // worth telling, harmless
    bool ok() const { return errors.isEmpty(); }
};

class SettingsFile
{
public:
    static constexpr const char *DeploymentSection = "deployment";
    static constexpr const char *ServerSection = "server";

    // Reads and validates the file. Messages name the file, the line and the key, never a value of
    // a key or the vector. Sections named in otherSections are another reader's (ludo-server's own)
    // and are not called unknown.
    static LoadResult load(const QString &path, const QStringList &otherSections = {});
    // The same over text already read; origin names it in messages.
    static LoadResult parse(const QByteArray &text, const QString &origin, const QStringList &otherSections = {});
    // The checks load() and parse() run after reading; exposed so that settings built in code go
    // through the same rules.
    static QStringList validate(const Settings &settings);
};

} // namespace ludo::config
