#pragma once

#include "platform/Tween.h"

#include <QEasingCurve>
#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

namespace ludo::game_ui {

// A value that goes from `from` to `to` and back for as long as `running`, for a view's purely
// decorative motion (a glow that breathes, a badge that pulses). It is a tween on the one clock,
// at its decorative cadence, where a QML animation would run a second clock and draw every display
// frame of its own.
//
//   DecorativeLoop { id: breath; running: glow.visible; from: 0.25; to: 0.85; duration: 600 }
//   opacity: breath.value
class DecorativeLoop : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(double from READ from WRITE setFrom NOTIFY shapeChanged)
    Q_PROPERTY(double to READ to WRITE setTo NOTIFY shapeChanged)
    // Milliseconds of one way, as QML animations count them.
    Q_PROPERTY(int duration READ duration WRITE setDuration NOTIFY shapeChanged)
    // A QEasingCurve type, as `Easing.InOutSine` names it in QML; the way back plays it mirrored.
    Q_PROPERTY(int easing READ easing WRITE setEasing NOTIFY shapeChanged)
    Q_PROPERTY(double value READ value NOTIFY valueChanged)
public:
    explicit DecorativeLoop(QObject *parent = nullptr);
    ~DecorativeLoop() override;

    bool running() const { return m_running; }
    void setRunning(bool running);
    double from() const { return m_from; }
    void setFrom(double value);
    double to() const { return m_to; }
    void setTo(double value);
    int duration() const { return m_duration; }
    void setDuration(int ms);
    int easing() const { return m_easing; }
    void setEasing(int type);
    double value() const { return m_value; }

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void runningChanged();
    void shapeChanged();
    void valueChanged();

private:
    void restart();
    void setValue(double value);

    bool m_running = false;
    bool m_complete = false;
    double m_from = 0;
    double m_to = 1;
    int m_duration = 250;
    int m_easing = QEasingCurve::InOutSine;
    double m_value = 0;
    Tween m_tween;
};

} // namespace ludo::game_ui
