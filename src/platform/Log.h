#pragma once

#include <QString>

// Diagnostic lines. Off by default: the LUDO_LOG macro tests the switch before it formats, so a
// disabled log costs one branch. PINs and one-time passwords are masked before a line is written.
namespace ludo {

class Log
{
public:
    static bool enabled() { return s_enabled; }
    static void setEnabled(bool on) { s_enabled = on; }

    static void write(const QString &line);
    // Lines are also kept in memory (the newest ones) for tests and an in-app viewer.
    static QStringList recent();
    static void clearRecent();

    // "hh:mm:ss.zzz::Class::text", the form engine and screen lines use.
    static QString timed(const char *className, const QString &text);
    // Replaces the values of Pin/Otp-like keys in JSON or key=value text, and the digits of a
    // value passed explicitly as secret, by asterisks.
    static QString maskSecrets(const QString &line);
    static QString mask(const QString &secret) { return QString(secret.size(), QLatin1Char('*')); }

private:
    static inline bool s_enabled = false;
};

} // namespace ludo

#define LUDO_LOG(text)                                                                                        \
    do {                                                                                                      \
        if (::ludo::Log::enabled())                                                                           \
            ::ludo::Log::write(text);                                                                         \
    } while (0)
