/*
 * Turns the [hub] section's text into checked settings and resolves the zero defaults into real
 * thread, socket and connection counts. Loading reads the file and hands its text to parsing,
 * which fills the struct through its meta-object and then checks the ranges. Problems are
 * collected rather than thrown, so a result can carry settings and errors together, and ok() has
 * to be asked before the settings are used.
 */
#include "hub/HubLimits.h"

#include "platform/config/IniSections.h"

#include <algorithm>
#include <thread>

namespace ludo::server {

namespace {

// Descriptors kept back from the connections: the store, the log, the signal pipe, the loops.
constexpr qint64 ReservedFiles = 64;

QStringList validate(const HubSettings &s)
{
    QStringList errors;
    const auto atLeast = [&errors](qint64 value, qint64 low, const char *key) {
        if (value < low)
            errors << QStringLiteral("%1 must be at least %2").arg(QLatin1String(key)).arg(low);
    };
    atLeast(s.IoThreads, 0, "IoThreads");
    atLeast(s.ConnectionCap, 0, "ConnectionCap");
    atLeast(s.PendingConnections, 0, "PendingConnections");
    atLeast(s.MessageBufferBytes, 1024, "MessageBufferBytes");
    atLeast(s.OutboundBytes, 4096, "OutboundBytes");
    atLeast(s.OutboundMessages, 16, "OutboundMessages");
    atLeast(s.SocketSendBuffer, 0, "SocketSendBuffer");
    atLeast(s.MaxUrlBytes, 256, "MaxUrlBytes");
    atLeast(s.MaxHeaderBytes, 1024, "MaxHeaderBytes");
    atLeast(s.InvocationBurst, 1, "InvocationBurst");
    atLeast(s.MaxBroadcastBytes, 64, "MaxBroadcastBytes");
    // Written as "not greater than zero" so that NaN, which fails every comparison, is refused as
    // well.
    if (!(s.PendingTimeout > 0) || !(s.MessageBufferAge > 0) || !(s.HeaderTimeout > 0) ||
        !(s.BodyTimeout > 0))
        errors << QStringLiteral(
            "PendingTimeout, MessageBufferAge, HeaderTimeout and BodyTimeout must be positive");
    if (!(s.InvocationsPerSecond > 0))
        errors << QStringLiteral("InvocationsPerSecond must be positive");
    return errors;
}

} // namespace

int HubSettings::ioThreads() const
{
    if (IoThreads > 0)
        return IoThreads;
    // hardware_concurrency may answer 0 when the count is unknown; the clamp still gives one
    // thread. 6 cores give 3, 16 give 4.
    return std::clamp(int(std::thread::hardware_concurrency() / 2), 1, 4);
}

int HubSettings::socketCap(qint64 openFileLimit)
{
    // Clamped while still 64 bits wide, so a huge limit ends at 1 << 24 instead of overflowing
    // int.
    return int(std::clamp<qint64>(openFileLimit - ReservedFiles, 16, 1 << 24));
}

int HubSettings::connectionCap(qint64 openFileLimit) const
{
    // With 1024 files: 1024 - 64 = 960 sockets, nine tenths of which are 864 connections.
    const qint64 fromFiles = std::max<qint64>(8, socketCap(openFileLimit) * 9 / 10);
    // A configured cap can only lower the figure: with 864 from the files, 500 stays 500 and 5000
    // becomes 864.
    return int(std::min<qint64>(ConnectionCap > 0 ? ConnectionCap : fromFiles, fromFiles));
}

HubSettingsResult HubSettingsFile::parse(const QByteArray &text, const QString &origin)
{
    HubSettingsResult result;
    const QList<config::IniSection> sections = {
        {QStringLiteral("hub"), &result.settings, &HubSettings::staticMetaObject}};
    const config::IniOutcome read = config::readIniSections(text, origin, sections, config::IniLayout::Skip);
    result.errors = read.errors;
    result.warnings = read.warnings;
    // Runs even after read errors, so that one start reports both kinds.
    for (const QString &error : validate(result.settings))
        result.errors << origin + QStringLiteral(": [hub] ") + error;
    return result;
}

HubSettingsResult HubSettingsFile::load(const QString &path)
{
    HubSettingsResult result;
    if (const std::optional<QByteArray> text = config::readSettingsFile(path, result.errors))
        return parse(*text, path);
    return result;
}

} // namespace ludo::server
