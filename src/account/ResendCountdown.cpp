/*
 * Drives a resend button through a one-minute wait: start() resets the display and registers a
 * repeating task, tick() counts down, and finish() cancels the task and enables the button. Each
 * change sets its fields first and emits changed() last, so bound views never read a half-updated
 * state.
 */
#include "account/ResendCountdown.h"

#include "services/localization/LocalizationManager.h"

namespace ludo {

ResendCountdown::ResendCountdown(Scheduler *scheduler, QObject *parent)
    : QObject(parent), m_scheduler(scheduler ? scheduler : Scheduler::Instance())
{
    LocalizationManager::OnLanguageChanged(this, [this] { Q_EMIT changed(); });
}

QString ResendCountdown::resendText() const
{
    return m_counting ? LocalizationManager::Text(QStringLiteral("account.otp.resend_in")).arg(m_remaining) : m_resendText;
}

void ResendCountdown::start()
{
    // Without this a restart would leave two timers running, and the count would drop twice as
    // fast.
    stop();
    m_remaining = Seconds;
    m_statusText = QStringLiteral("OTP sent successfully!");
    m_statusColor = QStringLiteral("#75F589");
    m_resendColor = QStringLiteral("#FFFFFF");
    m_resendEnabled = false;
    m_counting = true;
    Q_EMIT changed();
    m_timer = m_scheduler->every(
        1.0, 1.0, [this] { tick(); }, this);
}

// Ends only the timer; the count, captions and button state stay as they were.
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
    Q_EMIT changed();
}

void ResendCountdown::finish()
{
    stop();
    m_remaining = 0;
    m_statusText = QStringLiteral("Did not receive an OTP?");
    m_statusColor = QStringLiteral("#FFE500");
    m_resendColor = QStringLiteral("#FFE500");
    m_counting = false;
    m_resendText = QStringLiteral("Resend OTP");
    m_resendEnabled = true;
    Q_EMIT changed();
}

} // namespace ludo
