#pragma once

#include "platform/keystore/KeyService.h"
#include "platform/keystore/SecretKey.h"

#include <QString>

#include <memory>

namespace ludo {

// Holds the keys of the protected preference entries: the one in the platform's key service
// where a service answers, and a key file readable only by the user where none does. Which key
// sealed a value travels with the value, so a run that had to fall back to the file (a locked or
// slow key service) does not make the values of other runs unreadable, nor the other way round.
// Keys are loaded on first use and kept until the store closes; they are wiped then.
class KeyStore
{
public:
    enum class Source { Keychain, File };

    struct Options
    {
        // Fallback key file; created 0600 (its folder 0700 when it is created too).
        QString keyFilePath;
        // The platform's key service; none: the key file alone. Not owned.
        KeyService *keyService = nullptr;
        QString keychainService = QStringLiteral("ludo");
        QString keychainKey = QStringLiteral("preferences-key");
        // The caller blocks while the key service is asked, so keep this short. A service that
        // fails or does not answer in time is not asked again during this run.
        int keychainTimeoutMs = 2000;
    };

    explicit KeyStore(Options options);
    ~KeyStore();

    // The key new values are sealed with, created on first use; nullptr when no key can be had.
    const SecretKey *sealingKey(Source *source);
    // The key that opens values sealed under source; nullptr when it does not exist. Never
    // creates one.
    const SecretKey *openingKey(Source source);

    static QString defaultKeyFilePath();

private:
    enum class State { Unknown, Missing, Present, Unavailable };
    void queryKeychain();
    void createKeychainKey();
    const SecretKey *fileKey(bool create);

    Options m_options;
    State m_keychainState = State::Unknown;
    std::unique_ptr<SecretKey> m_keychainKey;
    std::unique_ptr<SecretKey> m_fileKey;
};

} // namespace ludo
