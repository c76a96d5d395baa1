/*
 * Builds keys from OpenSSL's random source or from given bytes and wipes them on destruction.
 */
#include "platform/keystore/SecretKey.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <algorithm>

namespace ludo {

// Unlike a plain memset, this wipe is not optimised away.
SecretKey::~SecretKey() { OPENSSL_cleanse(m_bytes.data(), m_bytes.size()); }

std::unique_ptr<SecretKey> SecretKey::random()
{
    // make_unique cannot reach the private constructor.
    std::unique_ptr<SecretKey> key(new SecretKey);
    if (RAND_bytes(key->m_bytes.data(), Size) != 1)
        return nullptr;
    return key;
}

std::unique_ptr<SecretKey> SecretKey::fromBytes(QByteArrayView bytes)
{
    if (bytes.size() != Size)
        return nullptr;
    std::unique_ptr<SecretKey> key(new SecretKey);
    std::copy(bytes.begin(), bytes.end(), key->m_bytes.begin());
    return key;
}

} // namespace ludo
