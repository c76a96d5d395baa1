// ludo-bench-minimal: the yardstick ludo-bench-ui measures the client against - the smallest Qt
// Quick program that keeps animating: one window of the client's size with one spinning square.
// It reports its frames the way the client does (platform/FrameReport), so both are measured
// alike.
#include "platform/FrameReport.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

namespace {

const char *const scene = R"(
import QtQuick
Window {
    width: 360
    height: 640
    visible: true
    color: "#0b3d2e"
    Rectangle {
        anchors.centerIn: parent
        width: 80
        height: 80
        color: "#f4b400"
        RotationAnimation on rotation { from: 0; to: 360; duration: 2000; loops: Animation.Infinite }
    }
}
)";

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    if (ludo::FrameReport::requested())
        QObject::connect(&engine, &QQmlApplicationEngine::objectCreated, &app, [](QObject *object) {
            if (qobject_cast<QQuickWindow *>(object))
                ludo::FrameReport::attach(object);
        });
    engine.loadData(scene);
    if (engine.rootObjects().isEmpty())
        return 1;
    return app.exec();
}
