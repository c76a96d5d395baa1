/*
 * Counts down the game time of an online table and plays a warning when WarningSecond is reached.
 * applyGameTime turns a server message into the seconds left, shows them and schedules tick, which
 * lowers the number and schedules itself again until 0. m_next holds the one pending tick and must
 * be cancelled before a new one is set. show starts the warning animation and emits timeOut.
 */
#include "game/online/GameClockController.h"

#include "platform/Log.h"

#include <QDateTime>

#include <cmath>

namespace ludo {

namespace {
constexpr auto ClassName = "GameClockController";
constexpr double Day = 86400;
} // namespace

GameClockController::GameClockController(QObject *parent) : QObject(parent) {}

GameClockController::~GameClockController()
{
    // The pending tick captures this object, so it must not outlive it.
    if (m_next && Scheduler::Instance())
        Scheduler::Instance()->cancel(m_next);
    m_warning.kill();
}

// Both times come from the message, so the device clock plays no part. An end already past gives
// 0, an unreadable time gives nullopt, and whole days are dropped: 86700 s becomes 300 s.
std::optional<double> GameClockController::spanOf(const GameTimerModel &data)
{
    const QDateTime end = QDateTime::fromString(data.EndUtcTime, Qt::ISODateWithMs);
    const QDateTime now = QDateTime::fromString(data.UtcTime, Qt::ISODateWithMs);
    if (!end.isValid() || !now.isValid())
        return std::nullopt;
    const double span = double(now.msecsTo(end)) / 1000.0;
    if (span <= 0)
        return 0.0;
    return std::fmod(span, Day);
}

QString GameClockController::textOf(int seconds)
{
    // Hours are cut off and negative values count as 0: 3725 s leaves 125 and reads 02:05.
    const int s = qMax(0, seconds) % 3600;
    return QStringLiteral("%1:%2").arg(s / 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
}

void GameClockController::applyGameTime(const GameTimerModel &data)
{
    const std::optional<double> span = spanOf(data);
    // An unreadable message leaves a running clock as it is.
    if (!span) {
        LUDO_LOG(Log::timed(ClassName, QStringLiteral("unreadable game time %1 / %2").arg(data.EndUtcTime, data.UtcTime)));
        return;
    }
    if (m_next) {
        Scheduler::Instance()->cancel(m_next);
        m_next = 0;
    }
    // New game time lets the warning fire once more.
    m_fired = false;
    if (!m_visible) {
        m_visible = true;
        Q_EMIT visibleChanged();
    }
    // The whole seconds shown are those below the time left: 61.5 s reads 01:01 and changes to
    // 01:00 half a second later; 300 s reads 04:59 at once.
    const double left = *span;
    const int shown = left > 0 ? int(std::ceil(left)) - 1 : 0;
    show(shown);
    // The first wait is the fraction above the shown second, 0.5 s for 61.5 s; from then on tick
    // runs once a second.
    if (shown > 0 || left > 0)
        m_next = Scheduler::Instance()->after(left - shown, [this] { tick(); }, this);
}

void GameClockController::stop()
{
    if (m_next) {
        Scheduler::Instance()->cancel(m_next);
        m_next = 0;
    }
    m_warning.kill();
    // Killing the sequence skips its onComplete, so the warning is hidden here.
    setWarning(false, 0, 0);
    if (m_visible) {
        m_visible = false;
        Q_EMIT visibleChanged();
        Q_EMIT textChanged();
    }
}

void GameClockController::tick()
{
    // This handle has fired and is spent; clearing it keeps stop and applyGameTime from cancelling
    // it.
    m_next = 0;
    if (m_shown <= 0)
        return;
    show(m_shown - 1);
    if (m_shown > 0)
        m_next = Scheduler::Instance()->after(1.0, [this] { tick(); }, this);
}

void GameClockController::show(int seconds)
{
    m_shown = seconds;
    Q_EMIT textChanged();
    // The match is exact, so a clock that starts below WarningSecond gives no warning and no
    // timeOut.
    if (seconds == WarningSecond && !m_fired) {
        m_fired = true;
        LUDO_LOG(Log::timed(ClassName, QStringLiteral("one minute left")));
        playWarning();
        Q_EMIT timeOut();
    }
}

void GameClockController::playWarning()
{
    m_warning.kill();
    setWarning(true, 0, 0);
    // Pops up in 0.2 s, rises over 1 s; after 3 s it shrinks away in 0.5 s.
    m_warning = Sequence(this);
    // The joined tweens run side by side. Each changes scale or rise and passes on the other's
    // current value, so they do not overwrite each other.
    m_warning.append(Tween::custom(this, 0.2, [this](double t) { setWarning(true, t, m_warningRise); })
                         .ease(QEasingCurve::OutBack))
        .join(Tween::custom(this, 1.0, [this](double t) { setWarning(true, m_warningScale, WarningRise * t); }))
        .join(Tween::custom(this, 0.5, [this](double t) { setWarning(true, 1 - t, m_warningRise); }).delay(3.0))
        .onComplete([this] { setWarning(false, 0, 0); })
        .start();
}

void GameClockController::setWarning(bool visible, double scale, double rise)
{
    if (m_warningVisible == visible && m_warningScale == scale && m_warningRise == rise)
        return;
    m_warningVisible = visible;
    m_warningScale = scale;
    m_warningRise = rise;
    Q_EMIT warningChanged();
}

} // namespace ludo
