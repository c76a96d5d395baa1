#pragma once

#include <memory>

namespace ludo {

// One short haptic pulse. Whether the user wants it is decided by the caller; a Vibrator only
// performs it.
class Vibrator
{
public:
    virtual ~Vibrator() = default;
    virtual void vibrate() = 0;
};

// Desktops have no motor: the pulse becomes a "Vibrate" log line, and the pulses are counted so
// tests can see that one was asked for.
class DesktopVibrator : public Vibrator
{
public:
    void vibrate() override;
    int vibrationCount() const { return m_count; }

private:
    int m_count = 0;
};

#ifdef Q_OS_ANDROID
// The system vibrator service (needs android.permission.VIBRATE in the manifest).
class AndroidVibrator : public Vibrator
{
public:
    void vibrate() override;
};
#endif

// The form for the platform the application runs on.
std::unique_ptr<Vibrator> createPlatformVibrator();

} // namespace ludo
