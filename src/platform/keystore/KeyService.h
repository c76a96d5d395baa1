#pragma once

#include <QByteArray>
#include <QString>

namespace ludo {

// The platform's key service (Secret Service, Android Keystore, Keychain) as the key store needs
// it: read and write one binary secret by service and name, within a bounded wait. The QtKeychain
// form is a library of its own (QtKeychainService), so only the application links it; programs
// without one use the key file alone.
class KeyService
{
public:
    enum class Outcome {
        Done,     // read: found (data holds it); write: stored
        NotFound, // read only: no such entry
        Failed,   // the service refused or is not there
        TimedOut  // no answer within the wait
    };
    struct Answer
    {
        Outcome outcome = Outcome::Failed;
        QByteArray data;   // the secret read; the caller wipes it
        QString error;     // the service's reason, for the log; never a secret
    };

    virtual ~KeyService() = default;
    virtual Answer read(const QString &service, const QString &name, int timeoutMs) = 0;
    virtual Answer write(const QString &service, const QString &name, const QByteArray &secret, int timeoutMs) = 0;
};

} // namespace ludo
