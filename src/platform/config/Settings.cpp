#include "platform/config/Settings.h"

#include <QFile>
#include <QFileDevice>
#include <QMetaProperty>
#include <QRegularExpression>
#include <QSet>

#include <cmath>
#include <limits>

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
    if (key.isEmpty())
        return QStringLiteral("%1 is missing or empty").arg(QLatin1String(name));
    if (size == 16 || size == 24 || size == 32)
        return {};
    return QStringLiteral("%1 must encode to 16, 24 or 32 bytes in UTF-8 (it encodes to %2 bytes)")
        .arg(QLatin1String(name))
        .arg(size);
}

bool hasScheme(const QString &address)
{
    return address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

QString unquote(QString value)
{
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        return value.mid(1, value.size() - 2);
    return value;
}

// Converts one text value to the property's type; an empty text on success, else the reason.
QString assign(void *gadget, const QMetaProperty &property, const QString &text)
{
    switch (property.metaType().id()) {
    case QMetaType::QString:
        property.writeOnGadget(gadget, text);
        return {};
    case QMetaType::Bool: {
        const QString t = text.toLower();
        if (t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("yes")) {
            property.writeOnGadget(gadget, true);
            return {};
        }
        if (t == QLatin1String("false") || t == QLatin1String("0") || t == QLatin1String("no")) {
            property.writeOnGadget(gadget, false);
            return {};
        }
        return QStringLiteral("expects true or false");
    }
    case QMetaType::Int: {
        bool ok = false;
        const int value = text.toInt(&ok, 10);
        if (!ok)
            return QStringLiteral("expects a whole number");
        property.writeOnGadget(gadget, value);
        return {};
    }
    case QMetaType::Double: {
        bool ok = false;
        const double value = text.toDouble(&ok);
        if (!ok || !std::isfinite(value))
            return QStringLiteral("expects a number");
        property.writeOnGadget(gadget, value);
        return {};
    }
    default:
        return QStringLiteral("has a type this reader does not know");
    }
}

struct Section
{
    void *gadget;
    const QMetaObject *meta;
    QSet<QString> seen;
};

} // namespace

QByteArray DeploymentSettings::initVector() const
{
    if (!isHexIv(CipherIV))
        return {};
    return QByteArray::fromHex(CipherIV.toLatin1());
}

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

    for (const auto &[name, key] : {std::pair{"GameServerKey", &d.GameServerKey}, std::pair{"APIKey", &d.APIKey}}) {
        const QString problem = keyProblem(name, key->trimmed());
        if (!problem.isEmpty())
            errors << problem;
    }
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
        if (!(value > 0))
            errors << QStringLiteral("%1 must be a positive number of seconds").arg(QLatin1String(name));
    }
    if (s.LongPollDelay < 0)
        errors << QStringLiteral("LongPollDelay must not be negative");
    if (s.MessageBufferSize < 1)
        errors << QStringLiteral("MessageBufferSize must be at least 1");
    if (s.MaxConnections < 1)
        errors << QStringLiteral("MaxConnections must be at least 1");
    if (s.MaxMessageBytes < 1024)
        errors << QStringLiteral("MaxMessageBytes must be at least 1024");
    return errors;
}

LoadResult SettingsFile::parse(const QByteArray &text, const QString &origin)
{
    LoadResult result;
    Section deployment{&result.settings.deployment, &DeploymentSettings::staticMetaObject, {}};
    Section server{&result.settings.server, &ServerSettings::staticMetaObject, {}};
    Section *current = nullptr;
    bool inUnknownSection = false;

    const auto where = [&origin](int line) { return QStringLiteral("%1:%2: ").arg(origin).arg(line); };

    const QList<QByteArray> lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNo = i + 1;
        QString line = QString::fromUtf8(lines[i]).trimmed();
        if (i == 0 && line.startsWith(QChar(0xFEFF)))
            line.remove(0, 1);
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            if (!line.endsWith(QLatin1Char(']'))) {
                result.errors << where(lineNo) + QStringLiteral("a section header must end with ]");
                current = nullptr;
                inUnknownSection = true;
                continue;
            }
            const QString name = line.mid(1, line.size() - 2).trimmed();
            inUnknownSection = false;
            if (name == QLatin1String(DeploymentSection)) {
                current = &deployment;
            } else if (name == QLatin1String(ServerSection)) {
                current = &server;
            } else {
                current = nullptr;
                inUnknownSection = true;
                result.warnings << where(lineNo) + QStringLiteral("unknown section [%1] is ignored").arg(name);
            }
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0) {
            result.errors << where(lineNo) + QStringLiteral("expected key = value");
            continue;
        }
        const QString key = line.left(eq).trimmed();
        const QString value = unquote(line.mid(eq + 1).trimmed());
        if (inUnknownSection)
            continue;
        if (!current) {
            result.errors << where(lineNo) + QStringLiteral("%1 stands before any section").arg(key);
            continue;
        }
        const int index = current->meta->indexOfProperty(key.toUtf8().constData());
        if (index < 0) {
            result.warnings << where(lineNo) + QStringLiteral("unknown key %1 is ignored").arg(key);
            continue;
        }
        if (current->seen.contains(key)) {
            result.errors << where(lineNo) + QStringLiteral("%1 is given twice").arg(key);
            continue;
        }
        current->seen.insert(key);
        const QString problem = assign(current->gadget, current->meta->property(index), value);
        if (!problem.isEmpty())
            result.errors << where(lineNo) + QStringLiteral("%1 %2").arg(key, problem);
    }

    for (const QString &error : validate(result.settings))
        result.errors << origin + QStringLiteral(": ") + error;
    return result;
}

LoadResult SettingsFile::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        LoadResult result;
        result.errors << QStringLiteral("%1: cannot be read (%2)").arg(path, file.errorString());
        return result;
    }
    const qint64 maxSize = 1 << 20;
    if (file.size() > maxSize) {
        LoadResult result;
        result.errors << QStringLiteral("%1: is larger than a settings file can be").arg(path);
        return result;
    }
    LoadResult result = parse(file.readAll(), path);
    // The file holds the cipher keys: nobody but its owner should be able to read it.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (file.permissions() & others)
        result.warnings << QStringLiteral("%1: can be read by other users; chmod 600 it").arg(path);
    return result;
}

} // namespace ludo::config
