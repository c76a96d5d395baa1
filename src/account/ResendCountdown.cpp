#include "account/ResendCountdown.h"

namespace ludo {

ResendCountdown::ResendCountdown(Scheduler *scheduler, QObject *parent)
    : QObject(parent), m_scheduler(scheduler ? scheduler : Scheduler::Instance())
{
}

void ResendCountdown::start()
{
    stop();
    m_remaining = Seconds;
    m_statusText = QStringLiteral("OTP sent successfully!");
    m_statusColor = QStringLiteral("#75F589");
    m_resendColor = QStringLiteral("#FFFFFF");
    m_resendEnabled = false;
    m_resendText = QStringLiteral("Resend %1s").arg(m_remaining);
    Q_EMIT changed();
    m_timer = m_scheduler->every(
        1.0, 1.0, [this] { tick(); }, this);
}

void ResendCountdown::stop()
{
    if (m_timer)
        m_scheduler->cancel(m_timer);
    m_timer = 0;
}

void ResendCountdown::tick()
{
    --m_remaining;
    if (m_remaining <= 0) {
        finish();
        return;
    }
    m_resendText = QStringLiteral("Resend %1s").arg(m_remaining);
    Q_EMIT changed();
}

void ResendCountdown::finish()
{
    stop();
    m_remaining = 0;
    m_statusText = QStringLiteral("Did not receive an OTP?");
    m_statusColor = QStringLiteral("#FFE500");
    m_resendColor = QStringLiteral("#FFE500");
    m_resendText = QStringLiteral("Resend OTP");
    m_resendEnabled = true;
    Q_EMIT changed();
}

} // namespace ludo
