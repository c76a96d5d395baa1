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
    // "Pin":"1234", "Otp": 123456, Pin=1234, NewPin: '1234', "Guid":"...", "UserToken":"...",
    // DeviceToken=..., id_token ... whatever the casing. The Guid proves the user on service calls,
    // the tokens prove the session and the push registration.
    static const QRegularExpression re(
        QStringLiteral(R"((\"?(?:\w*pin|\w*otp|password|guid|\w*token)\"?\s*[:=]\s*\"?)([^\",&\s}]+))"),
        QRegularExpression::CaseInsensitiveOption);
    // The query of an address: page tokens, user ids and signatures travel there.
    static const QRegularExpression query(QStringLiteral(R"(((?:https?|wss?)://[^\s?#"']*)\?[^\s#"']*)"),
                                          QRegularExpression::CaseInsensitiveOption);
    QString out = line;
    out.replace(query, QStringLiteral("\\1?****"));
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
