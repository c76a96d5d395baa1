/*
 * Reads the settings file into a Settings value and checks it against the rules for an
 * installation. load fetches the bytes and hands them to parse, which has the INI reader fill the
 * deployment and server gadgets and then runs validate over the result. Syntax errors and broken
 * rules end up in one list. The settings come back even when that list is not empty, so a caller
 * must look at errors before using them.
 */
#include "platform/config/Settings.h"

#include "platform/config/IniSections.h"

#include <QFile>
#include <QFileDevice>
#include <QRegularExpression>
#include <QUrl>

namespace ludo::config {

namespace {

bool isHexIv(const QString &text)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{32}$"));
    return hex.match(text).hasMatch();
}

// A text whose UTF-8 encoding has a valid AES key length. The same rule as the payload cipher's,
// kept here so that this library needs nothing but Qt Core.
QString keyProblem(const char *name, const QString &key)
{
    const qsizetype size = key.toUtf8().size();
    // Tested before the length, so an absent key is reported as missing and not as encoding to 0
    // bytes.
    if (key.isEmpty())
        return QStringLiteral("%1 is missing or empty").arg(QLatin1String(name));
    if (size == 16 || size == 24 || size == 32)
        return {};
    return QStringLiteral("%1 must encode to 16, 24 or 32 bytes in UTF-8 (it encodes to %2 bytes)")
        .arg(QLatin1String(name))
        .arg(size);
}

// Looks only at the prefix, in either letter case; it does not check that a host follows.
bool hasScheme(const QString &address)
{
    return address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

// Empty when the service address may be used: empty (not configured), or an absolute address on
// https, or on http where the installation allows plain http.
QString serviceAddressProblem(const char *name, const QString &address, bool allowHttp)
{
    const QString text = address.trimmed();
    if (text.isEmpty())
        return {};
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // The host test matters for an address without a scheme: localhost:8080 parses with localhost
    // as its scheme and no host at all.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QStringLiteral("%1 must be an absolute http:// or https:// address").arg(QLatin1String(name));
    if (scheme == QLatin1String("http") && !allowHttp)
        return QStringLiteral("%1 must use https:// when IsAllowHttp is false").arg(QLatin1String(name));
    return {};
}

} // namespace

// Gives the comma-separated names trimmed and in lower case, so callers should compare with
// lower-case hosts.
QStringList DeploymentSettings::pluginHosts() const
{
    QStringList hosts;
    for (const QString &host : PluginHosts.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString name = host.trimmed().toLower();
        // SkipEmptyParts drops only pieces of length zero; a piece of spaces becomes empty after
        // trimming and is dropped here. "A.example, ,b.example" gives a.example and b.example.
        if (!name.isEmpty())
            hosts << name;
    }
    return hosts;
}

// Returns the 16 bytes behind the 32 digits, or an empty array when the text is malformed. The
// check has to come first because fromHex skips characters that are not hexadecimal and would
// return a shorter vector without an error.
QByteArray DeploymentSettings::initVector() const
{
    if (!isHexIv(CipherIV))
        return {};
    return QByteArray::fromHex(CipherIV.toLatin1());
}

// Collects the broken rules instead of stopping at the first, so an operator can correct them
// together. The messages carry no origin; parse puts it in front.
QStringList SettingsFile::validate(const Settings &settings)
{
    QStringList errors;
    const DeploymentSettings &d = settings.deployment;
    const ServerSettings &s = settings.server;

    if (d.serverAddress.trimmed().isEmpty())
        errors << QStringLiteral("serverAddress is missing or empty");
    else if (d.IsAllowHttp && hasScheme(d.serverAddress.trimmed()))
        errors << QStringLiteral("serverAddress must not carry a scheme when IsAllowHttp is true (\"http://\" is put in front)");
    else if (!d.IsAllowHttp && !hasScheme(d.serverAddress.trimmed()))
        errors << QStringLiteral("serverAddress must start with http:// or https:// when IsAllowHttp is false");

    // Pairs each address with its name in the file for the messages. These services are optional:
    // an empty address passes.
    const std::pair<const char *, const QString *> services[] = {{"APIBaseURL", &d.APIBaseURL},
                                                                 {"PredefinedBaseUrl", &d.PredefinedBaseUrl},
                                                                 {"TournamentApiUrl", &d.TournamentApiUrl},
                                                                 {"IpEchoUrl", &d.IpEchoUrl}};
    for (const auto &[name, address] : services) {
        const QString problem = serviceAddressProblem(name, *address, d.IsAllowHttp);
        if (!problem.isEmpty())
            errors << problem;
    }

    // The length is measured on the trimmed key, so code that uses these keys has to trim them as
    // well for the check to hold.
    for (const auto &[name, key] : {std::pair{"GameServerKey", &d.GameServerKey}, std::pair{"APIKey", &d.APIKey}}) {
        const QString problem = keyProblem(name, key->trimmed());
        if (!problem.isEmpty())
            errors << problem;
    }
    // Unlike the keys, the vector is not trimmed, so spaces kept by quotes make it invalid. The
    // message gives its length and not its text.
    if (d.CipherIV.isEmpty())
        errors << QStringLiteral("CipherIV is missing or empty");
    else if (!isHexIv(d.CipherIV))
        errors << QStringLiteral("CipherIV must be 32 hexadecimal digits (16 bytes), it has %1 characters")
                      .arg(d.CipherIV.size());

    if (s.port < 0 || s.port > 65535)
        errors << QStringLiteral("port must be between 0 and 65535");
    if (s.KeepAliveTimeout < 0)
        errors << QStringLiteral("KeepAliveTimeout must be 0 (off) or a positive number of seconds");
    const std::pair<const char *, double> positives[] = {{"DisconnectTimeout", s.DisconnectTimeout},
                                                         {"ConnectionTimeout", s.ConnectionTimeout},
                                                         {"TransportConnectTimeout", s.TransportConnectTimeout}};
    for (const auto &[name, value] : positives) {
        // Written as a negation so that NaN, for which every comparison is false, is refused as
        // well.
        if (!(value > 0))
            errors << QStringLiteral("%1 must be a positive number of seconds").arg(QLatin1String(name));
    }
    if (s.LongPollDelay < 0)
        errors << QStringLiteral("LongPollDelay must not be negative");
    if (s.MessageBufferSize < 1)
        errors << QStringLiteral("MessageBufferSize must be at least 1");
    if (s.MaxConnections < 0)
        errors << QStringLiteral("MaxConnections must be 0 (as many as the open-file limit allows) or a positive number");
    if (s.MaxMessageBytes < 1024)
        errors << QStringLiteral("MaxMessageBytes must be at least 1024");
    return errors;
}

LoadResult SettingsFile::parse(const QByteArray &text, const QString &origin, const QStringList &otherSections)
{
    LoadResult result;
    // The entries point into result, so the reader writes straight into the settings returned
    // below.
    const QList<IniSection> sections = {
        {QLatin1String(DeploymentSection), &result.settings.deployment, &DeploymentSettings::staticMetaObject},
        {QLatin1String(ServerSection), &result.settings.server, &ServerSettings::staticMetaObject}};
    // The file is shared with ludo-server: its own sections are not the client's to call unknown.
    static const QStringList backendSections{QStringLiteral("contact"), QStringLiteral("startup"),
                                             QStringLiteral("lobby"),   QStringLiteral("wallet"),
                                             QStringLiteral("admin"),   QStringLiteral("signin"),
                                             QStringLiteral("hub"),     QStringLiteral("tournament"),
                                             QStringLiteral("info"),    QStringLiteral("gifts")};
    const IniOutcome read = readIniSections(text, origin, sections, IniLayout::Report, otherSections + backendSections);
    result.errors = read.errors;
    result.warnings = read.warnings;
    // Runs even after read errors. A field whose line could not be converted still has its default
    // here, so the same key may be reported a second time.
    for (const QString &error : validate(result.settings))
        result.errors << origin + QStringLiteral(": ") + error;
    return result;
}

LoadResult SettingsFile::load(const QString &path, const QStringList &otherSections)
{
    LoadResult result;
    const std::optional<QByteArray> text = readSettingsFile(path, result.errors);
    // The reason is already in errors. The rules are not checked, which keeps complaints about
    // default values from hiding the real cause.
    if (!text)
        return result;
    // Replaces the whole result. Nothing is lost, since readSettingsFile adds an error only when
    // it returns no text.
    result = parse(*text, path, otherSections);
    // The file holds the cipher keys: nobody but its owner should be able to read it.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // Either bit is enough: mode 640 sets ReadGroup and warns, 600 does not. It stays a warning,
    // so the settings can still be used.
    if (QFile::permissions(path) & others)
        result.warnings << QStringLiteral("%1: can be read by other users; chmod 600 it").arg(path);
    return result;
}

} // namespace ludo::config
