#pragma once

#include <QJsonArray>
#include <QString>

#include <functional>

namespace ludo::server {

// Where text messages go. The development stand-in appends each message as one JSON line
// {id, at, to, purpose, text} to DATA/outbox/sms.jsonl (readable by its owner only) and logs it
// with the number masked; it is the only place a code appears in clear.
class SmsSender
{
public:
    virtual ~SmsSender() = default;
    // The message's id, or 0 when it could not be sent.
    virtual int send(const QString &to, const QString &purpose, const QString &text) = 0;
};

class SmsOutbox : public SmsSender
{
public:
    using Clock = std::function<qint64()>; // milliseconds since the epoch

    SmsOutbox(const QString &dataDir, Clock clock);

    int send(const QString &to, const QString &purpose, const QString &text) override;
    // The newest messages, oldest first.
    QJsonArray recent(int count = 50) const;
    QString filePath() const { return m_path; }

    // "98xxxxx210": the first two and the last three digits.
    static QString maskNumber(const QString &number);

private:
    QString m_path;
    Clock m_clock;
    int m_lastId = 0;
};

} // namespace ludo::server
