#pragma once

#include "platform/keystore/SecretKey.h"

#include <QString>
#include <QStringView>

#include <optional>

// Authenticated encryption of one stored entry: AES-256-GCM with a fresh 12-byte nonce per write.
// The entry's name is bound in as associated data, so a sealed value moved to another entry does
// not open. Sealed form: "v1:" + base64(nonce | ciphertext | tag).
namespace ludo::entry_cipher {

// Null QString when the cipher fails.
QString seal(const SecretKey &key, const QString &plain, QStringView entryName);
// nullopt for anything that is not a value sealed with this key for this entry.
std::optional<QString> open(const SecretKey &key, const QString &sealed, QStringView entryName);

} // namespace ludo::entry_cipher
