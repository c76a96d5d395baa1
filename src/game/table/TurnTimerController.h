#pragma once

#include "platform/Scheduler.h"

#include <QObject>

namespace ludo {

// The ring around a seat's picture that shows how much of an online phase is gone (roll, pawn
// choice, turbo pawn choice). It counts on the fixed step, warns once when three quarters of the
// phase are gone and ends at its length; what it shows follows at the decorative cadence. The
// server decides what a missed turn costs; at the end the seat only stops taking input.
class TurnTimerController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)    // the ring is shown and runs
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged) // gone part of the phase, 0..1
    Q_PROPERTY(bool warned READ warned NOTIFY warnedChanged)       // three quarters are gone
    Q_PROPERTY(double total READ total NOTIFY runningChanged)      // length of the phase in seconds

public:
    explicit TurnTimerController(QObject *parent = nullptr);
    ~TurnTimerController() override;

    // The whole second at which a phase of this length warns: 75 % of it, rounded half to even
    // (10 s warns at 8, 15 s at 11).
    static int warningSecond(double total);

    bool running() const { return m_running; }
    double progress() const { return m_progress; }
    bool warned() const { return m_warned; }
    double total() const { return m_totalMs / 1000.0; }
    double elapsed() const { return m_elapsedMs / 1000.0; }

    // Starts a phase of total seconds of which remaining are left (a player who joins late sees the
    // part already gone). A running phase is replaced.
    void start(double total, double remaining);
    void stop();

Q_SIGNALS:
    void runningChanged();
    void progressChanged();
    void warnedChanged();
    void warning();
    void timeOut();

private:
    void step();
    void showProgress();
    void stopClocks();
    void setProgress(double progress);

    bool m_running = false;
    bool m_warned = false;
    qint64 m_totalMs = 0;
    qint64 m_elapsedMs = 0;
    double m_progress = 0;
    Scheduler::Handle m_step = 0;
    Scheduler::Handle m_draw = 0;
};

} // namespace ludo
