/*
 * Appends each text message as one JSON line to a file under the data directory and reads the
 * newest ones back from that file's tail. The constructor reads the last stored message to seed
 * the id counter, and sending advances the counter only after a flushed write, so numbering
 * carries on across restarts. Reading opens the file afresh each time and keeps no cache.
 */
#include "rpc/SmsOutbox.h"

#include "platform/Log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFileInfo>
#include <QTimeZone>

namespace ludo::server {

namespace {

constexpr qint64 MaxReadBytes = 256 * 1024; // the tail read for the newest messages

} // namespace

SmsOutbox::SmsOutbox(const QString &dataDir, Clock clock)
    : m_path(QDir(dataDir).absoluteFilePath(QStringLiteral("outbox/sms.jsonl"))), m_clock(std::move(clock))
{
    const QJsonArray last = recent(1);
    if (!last.isEmpty())
        m_lastId = last.first().toObject().value(QLatin1String("id")).toInt();
}

QString SmsOutbox::maskNumber(const QString &number)
{
    // Below six characters the two kept ends would leave nothing to hide, so the whole number is
    // masked.
    if (number.size() < 6)
        return QString(number.size(), QLatin1Char('x'));
    return number.left(2) + QString(number.size() - 5, QLatin1Char('x')) + number.right(3);
}

int SmsOutbox::send(const QString &to, const QString &purpose, const QString &text)
{
    const QString dir = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(dir))
        return 0;
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile file(m_path);
    // Made readable by its owner only from the first byte on.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return 0;
    // The id is only tentative here: a failed write returns 0 and leaves m_lastId as it was, so
    // the next message tries the same id.
    const int id = m_lastId + 1;
    const qint64 at = m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
    const QJsonObject line{{QStringLiteral("id"), id},
                           {QStringLiteral("at"), QDateTime::fromMSecsSinceEpoch(at, Qt::UTC).toString(Qt::ISODateWithMs)},
                           {QStringLiteral("to"), to},
                           {QStringLiteral("purpose"), purpose},
                           {QStringLiteral("text"), text}};
    if (file.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n') < 0 || !file.flush())
        return 0;
    m_lastId = id;
    // The code is the message's last word: the log shows it, the number only masked.
    LUDO_LOG(QStringLiteral("sms#%1 to %2 (%3): %4 [dev outbox]")
                 .arg(id)
                 .arg(maskNumber(to), purpose, text.section(QLatin1Char(' '), -1)));
    return id;
}

QJsonArray SmsOutbox::recent(int count) const
{
    QFile file(m_path);
    if (count <= 0 || !file.open(QIODevice::ReadOnly))
        return {};
    // The seek may land inside a line; that fragment does not parse as an object and is skipped
    // below.
    if (file.size() > MaxReadBytes)
        file.seek(file.size() - MaxReadBytes);
    QList<QByteArray> lines = file.readAll().split('\n');
    QJsonArray out;
    // The newline ending the last message yields an empty final piece, hence one piece more than
    // count: for two messages and count 1, the three pieces are read from index 1.
    for (qsizetype i = std::max<qsizetype>(0, lines.size() - count - 1); i < lines.size(); ++i) {
        const QJsonDocument doc = QJsonDocument::fromJson(lines[i]);
        if (doc.isObject())
            out.append(doc.object());
    }
    // Without that final newline the extra piece is a real message, so the oldest is dropped.
    while (out.size() > count)
        out.removeFirst();
    return out;
}

} // namespace ludo::server
