#pragma once

#include "platform/keystore/KeyService.h"

namespace ludo {

// The key service through QtKeychain. Its jobs run on one thread of its own for the whole
// process, so a caller can give up after a bounded wait. A service that failed or hung once is
// not asked again in this process.
class QtKeychainService final : public KeyService
{
public:
    static QtKeychainService &instance();

    Answer read(const QString &service, const QString &name, int timeoutMs) override;
    Answer write(const QString &service, const QString &name, const QByteArray &secret, int timeoutMs) override;

private:
    QtKeychainService() = default;
};

} // namespace ludo
