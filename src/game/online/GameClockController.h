#pragma once

#include "platform/Scheduler.h"
#include "platform/Tween.h"
#include "records/EventRecords.h"

#include <QObject>
#include <QString>

#include <optional>

namespace ludo {

// The clock of a timed game ("mm:ss"). It counts down the span between the two times the server
// wrote (the end of the game and its own clock when sending), so a phone whose clock is wrong shows
// the same time as every other. When it reads one minute left it warns once per start, with a
// pop-up; it stops at 00:00, and the server announces the end.
class GameClockController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool visible READ isVisible NOTIFY visibleChanged)     // the clock panel is shown
    Q_PROPERTY(QString text READ text NOTIFY textChanged)             // "04:59"
    Q_PROPERTY(int secondsLeft READ secondsLeft NOTIFY textChanged)   // whole seconds shown
    Q_PROPERTY(bool lastMinute READ lastMinute NOTIFY textChanged)    // one minute or less is left
    Q_PROPERTY(bool warningVisible READ warningVisible NOTIFY warningChanged) // the warning pop-up
    Q_PROPERTY(double warningScale READ warningScale NOTIFY warningChanged)   // its scale 0..1
    Q_PROPERTY(double warningRise READ warningRise NOTIFY warningChanged)     // its rise in layout units

public:
    static constexpr int WarningSecond = 60;
    static constexpr double WarningRise = 300;

    explicit GameClockController(QObject *parent = nullptr);
    ~GameClockController() override;

    // Seconds from UtcTime to EndUtcTime (ISO 8601), whole days dropped, never below 0; nothing
    // when either time does not read.
    static std::optional<double> spanOf(const GameTimerModel &data);
    // "mm:ss" of whole seconds; hours are not shown.
    static QString textOf(int seconds);

    bool isVisible() const { return m_visible; }
    QString text() const { return textOf(m_shown); }
    int secondsLeft() const { return m_shown; }
    bool lastMinute() const { return m_visible && m_shown <= WarningSecond; }
    bool warningVisible() const { return m_warningVisible; }
    double warningScale() const { return m_warningScale; }
    double warningRise() const { return m_warningRise; }

    // SET_GAME_TIME: shows the clock and starts it; a start with times that do not read is
    // ignored.
    void applyGameTime(const GameTimerModel &data);
    void stop();

Q_SIGNALS:
    void visibleChanged();
    void textChanged();
    void warningChanged();
    // The clock reads 01:00: once per start (a clock started below a minute never gives it).
    void timeOut();

private:
    void tick();
    void show(int seconds);
    void playWarning();
    void setWarning(bool visible, double scale, double rise);

    bool m_visible = false;
    int m_shown = 0;
    bool m_fired = false;
    Scheduler::Handle m_next = 0;
    bool m_warningVisible = false;
    double m_warningScale = 0;
    double m_warningRise = 0;
    Sequence m_warning;
};

} // namespace ludo
