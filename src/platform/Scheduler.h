#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <unordered_map>
#include <vector>

namespace ludo {

class FramePulse;

// The one clock of the application. Every delay, repetition, per-frame update and tween goes through
// it, so the same code paces the screen (real driver) and runs a whole game in a test in
// milliseconds (manual driver). Work due at the same moment runs in the order it was scheduled.
//
// The real driver takes its frames from Qt's animation timer, the one that advances the QML
// animations (and follows the display where the render loop drives it): a frame observer and a
// QML animation then change the scene in the same tick, so the window draws once per display
// frame, not once for each of two clocks. Decorative frame observers (loops that decide nothing: a
// glow, a pulse, a blink) are served together at a slower cadence; while only they animate, the
// window draws at that cadence and the animation timer sleeps. Without frame observers the driver
// sleeps until the next due call.
class Scheduler : public QObject
{
    Q_OBJECT
public:
    enum class Driver { Real, Manual };
    using Handle = quint64; // 0 is never a valid handle

    static constexpr double FixedStep = 0.02;
    static constexpr double FrameInterval = 1.0 / 60.0;
    // How often a frame observer needs its frames. The manual driver serves every observer every
    // frame, so what a test sees does not depend on it.
    enum class Cadence { Display, Decorative };
    static constexpr double DecorativeInterval = 1.0 / 20.0;

    explicit Scheduler(Driver driver, QObject *parent = nullptr);
    ~Scheduler() override;

    static Scheduler *Instance();
    static void setInstance(Scheduler *scheduler);

    Driver driver() const { return m_driver; }
    double now() const;

    // Runs fn once, seconds from now. With a context object the call is dropped when it dies.
    Handle after(double seconds, std::function<void()> fn, QObject *context = nullptr);
    // Runs fn first seconds from now and then every period seconds until cancelled.
    Handle every(double first, double period, std::function<void()> fn, QObject *context = nullptr);
    // Runs fn on every frame with the seconds since its previous frame. Frames only run while at
    // least one frame observer exists; otherwise the real driver sleeps until the next due call.
    Handle onFrame(std::function<void(double)> fn, QObject *context = nullptr,
                   Cadence cadence = Cadence::Display);
    // Runs fn every FixedStep seconds.
    Handle onFixedStep(std::function<void()> fn, QObject *context = nullptr);

    void cancel(Handle handle);
    bool isActive(Handle handle) const;
    int pendingCount() const { return int(m_tasks.size()); }
    int frameObserverCount() const { return int(m_frames.size()); }

    // Manual driver only: moves the clock forward, running everything that falls due in time order
    // (and the frames between when frame observers exist).
    void advance(double seconds);
    // Manual driver only: advances until nothing is pending or maxSeconds have passed; returns
    // whether the queue ran empty.
    bool runUntilIdle(double maxSeconds = 3600.0);

private:
    struct Task
    {
        double due = 0;
        double period = 0; // > 0: repeats
        std::function<void()> fn;
        QPointer<QObject> context;
        bool hasContext = false;
    };
    struct Frame
    {
        std::function<void(double)> fn;
        QPointer<QObject> context;
        bool hasContext = false;
        Cadence cadence = Cadence::Display;
    };
    struct QueueEntry
    {
        double due;
        quint64 seq;
        Handle handle;
        bool operator>(const QueueEntry &o) const { return due > o.due || (due == o.due && seq > o.seq); }
    };

    Handle schedule(double due, double period, std::function<void()> fn, QObject *context);
    void push(double due, Handle handle);
    // Runs every task due at or before target, in order; the clock reads each task's due time
    // while it runs, so chains of delays do not drift.
    void runDue(double target);
    // Calls the frame observers at time t; decorative ones only with decorative.
    void runFrame(double t, bool decorative);
    bool hasObservers(Cadence cadence) const;
    double nextDecorativeFrame() const;
    double nextDue();
    void realTick();
    void realFrame();
    void rearm();
    void stopPulseWhenIdle();
    double wallNow() const;

    Driver m_driver;
    mutable double m_now = 0;
    bool m_running = false;
    quint64 m_nextHandle = 1;
    quint64 m_seq = 0;
    std::vector<QueueEntry> m_queue; // binary min-heap
    std::unordered_map<Handle, Task> m_tasks;
    std::unordered_map<Handle, Frame> m_frames;
    std::vector<Handle> m_frameOrder;
    double m_lastFrame = 0;
    double m_lastDecorative = 0;
    QElapsedTimer m_wall;
    QTimer *m_timer = nullptr;     // due calls, and decorative frames while nothing else animates
    FramePulse *m_pulse = nullptr; // display frames, while display-rate observers exist
    friend class FramePulse;
};

} // namespace ludo
