#pragma once

#include "platform/Scheduler.h"

#include <QObject>
#include <QString>

namespace ludo {

// The resend countdown of the OTP dialogs: the status line and the resend button while a code is
// fresh, counted down a second at a time on the scheduler.
class ResendCountdown : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(QString statusColor READ statusColor NOTIFY changed)
    Q_PROPERTY(QString resendText READ resendText NOTIFY changed)
    Q_PROPERTY(QString resendColor READ resendColor NOTIFY changed)
    Q_PROPERTY(bool resendEnabled READ resendEnabled NOTIFY changed)
    Q_PROPERTY(int remaining READ remaining NOTIFY changed)
public:
    static constexpr int Seconds = 60;

    explicit ResendCountdown(Scheduler *scheduler, QObject *parent = nullptr);

    void start();
    void stop();
    bool running() const { return m_timer && m_scheduler->isActive(m_timer); }

    QString statusText() const { return m_statusText; }
    QString statusColor() const { return m_statusColor; }
    // "Resend 59s" in the current language while counting, else the fixed English caption.
    QString resendText() const;
    QString resendColor() const { return m_resendColor; }
    bool resendEnabled() const { return m_resendEnabled; }
    int remaining() const { return m_remaining; }

Q_SIGNALS:
    void changed();

private:
    void tick();
    void finish();

    Scheduler *m_scheduler;
    Scheduler::Handle m_timer = 0;
    int m_remaining = 0;
    QString m_statusText;
    QString m_statusColor;
    QString m_resendText = QStringLiteral("Resend OTP");
    bool m_counting = false;
    QString m_resendColor = QStringLiteral("#FFE500");
    bool m_resendEnabled = true;
};

} // namespace ludo
