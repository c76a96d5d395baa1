#include "platform/Log.h"

#include <QDebug>
#include <QRegularExpression>
#include <QStringList>
#include <QTime>

namespace ludo {

namespace {
QStringList &buffer()
{
    static QStringList lines;
    return lines;
}
constexpr int MaxRecent = 500;
} // namespace

QString Log::maskSecrets(const QString &line)
{
    // "Pin":"1234", "Otp": 123456, Pin=1234, NewPin: '1234' ... whatever the casing.
    static const QRegularExpression re(
        QStringLiteral(R"((\"?(?:\w*pin|\w*otp|password)\"?\s*[:=]\s*\"?)([^\",&\s}]+))"),
        QRegularExpression::CaseInsensitiveOption);
    QString out = line;
    out.replace(re, QStringLiteral("\\1****"));
    return out;
}

QString Log::timed(const char *className, const QString &text)
{
    return QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")) + QStringLiteral("::") +
           QLatin1String(className) + QStringLiteral("::") + text;
}

void Log::write(const QString &line)
{
    const QString masked = maskSecrets(line);
    auto &b = buffer();
    b.append(masked);
    if (b.size() > MaxRecent)
        b.removeFirst();
    qDebug().noquote() << masked;
}

QStringList Log::recent() { return buffer(); }
void Log::clearRecent() { buffer().clear(); }

} // namespace ludo
