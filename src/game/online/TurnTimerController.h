#pragma once

#include "platform/Scheduler.h"
#include "records/EventRecords.h"
#include "records/LGameRecords.h"

#include <QList>
#include <QObject>

namespace ludo {

// The ring around a seat's picture that shows how much of an online phase is gone (roll, pawn
// choice, turbo pawn choice). It counts on the fixed step, warns once when three quarters of the
// phase are gone and ends at its length; what it shows follows at the decorative cadence. The server decides what a missed turn costs; at the end
// the seat only stops taking input.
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

// The rings of the four seats, by seat number, driven by the table events of timed phases. One
// phase runs at a time: a new phase stops the ring of the previous one.
class TurnTimers : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<QObject *> rings READ rings CONSTANT) // TurnTimerController by seat number 0..3

public:
    explicit TurnTimers(QObject *parent = nullptr);

    QList<QObject *> rings() const;
    Q_INVOKABLE QObject *ringAt(int pos) const;
    TurnTimerController *ring(int pos) const;

    // SET_PLAYER_TURN: the roll phase. An update with SetTimer false only re-arms the die; the
    // phase keeps its ring.
    void applyPlayerTurn(const LTurnModel &turn);
    // PAWN_SELECTION_TIMER.
    void applyPawnSelection(const PawnSelectenTimeDataModel &data);
    // SET_PLAYER_TURN_TURBO.
    void applyTurboTurn(const TurboTurnDataModel &data);
    void stopAll();

Q_SIGNALS:
    void warning(int pos);
    void timeOut(int pos);

private:
    void startAt(int pos, double total, double remaining);

    QList<TurnTimerController *> m_rings;
};

} // namespace ludo
