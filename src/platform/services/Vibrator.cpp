/*
 * Performs one pulse: a log line and a count on desktops, a JNI call to the system service on
 * Android. The build target decides which class the factory returns.
 */
#include "platform/services/Vibrator.h"

#include "platform/Log.h"

#ifdef Q_OS_ANDROID
#include <QCoreApplication>
#include <QtCore/qcoreapplication_platform.h>
#include <QJniEnvironment>
#include <QJniObject>
#endif

namespace ludo {

void DesktopVibrator::vibrate()
{
    ++m_count;
    LUDO_LOG(QStringLiteral("Vibrate"));
}

#ifdef Q_OS_ANDROID
void AndroidVibrator::vibrate()
{
    // Roughly what a phone gives for a default "vibrate" call; short enough to feel like a tap.
    constexpr jlong PulseMs = 400;
    const QJniObject context = QNativeInterface::QAndroidApplication::context();
    // Without a context there is no service to ask, so the pulse is silently dropped.
    if (!context.isValid())
        return;
    const QJniObject name = QJniObject::getStaticObjectField("android/content/Context", "VIBRATOR_SERVICE",
                                                             "Ljava/lang/String;");
    const QJniObject service = context.callObjectMethod("getSystemService", "(Ljava/lang/String;)Ljava/lang/Object;",
                                                        name.object<jstring>());
    // The order matters: hasVibrator is called only on a valid object, and a device without a
    // motor is skipped without a log line.
    if (service.isValid() && service.callMethod<jboolean>("hasVibrator", "()Z"))
        service.callMethod<void>("vibrate", "(J)V", PulseMs);
    // A pending Java exception would upset later JNI calls on this thread, so it is cleared here.
    QJniEnvironment env;
    if (env.checkAndClearExceptions())
        LUDO_LOG(QStringLiteral("Vibrate failed"));
}
#endif

std::unique_ptr<Vibrator> createPlatformVibrator()
{
#ifdef Q_OS_ANDROID
    return std::make_unique<AndroidVibrator>();
#else
    return std::make_unique<DesktopVibrator>();
#endif
}

} // namespace ludo
