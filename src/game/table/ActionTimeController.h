#pragma once

#include <QObject>

#include <functional>

namespace ludo {

// The ring around a seat's profile on an online turn: it fills over the phase's length, warns once
// when three quarters of it are gone and ends the phase. It runs on the scheduler's fixed step.
class ActionTimeController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double fill READ fill NOTIFY fillChanged)       // 0..1, elapsed / total
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged)

public:
    using Action = std::function<void()>;

    explicit ActionTimeController(QObject *parent = nullptr);
    ~ActionTimeController() override;

    // Starts a phase of actionTime seconds of which remainingTime are left (a phase joined late has
    // used the rest already).
    void OnStartActionTime(Action onWarning, Action onTimeOut, double actionTime, double remainingTime);
    void Stop();

    double fill() const;
    bool isRunning() const { return m_step != 0; }
    double elapsed() const { return m_elapsed; }
    double total() const { return m_total; }

    // The warning's moment in whole seconds: 75 % of the total, rounded half to even.
    static int warningSecond(double total);

Q_SIGNALS:
    void fillChanged();
    void runningChanged();

private:
    void step();

    double m_elapsed = 0;
    double m_total = 0;
    bool m_warned = false;
    quint64 m_step = 0;
    Action m_onWarning;
    Action m_onTimeOut;
};

} // namespace ludo
