#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace ludo {

// The payload cipher shared with the backend: AES-CBC with PKCS#7 padding over the UTF-8 text,
// carried as standard Base64. The key is the UTF-8 encoding of a key text (16, 24 or 32 bytes pick
// AES-128/192/256); the 16-byte initialisation vector is one deployment setting used for every
// message in both directions, so equal plain texts give equal cipher texts.
//
// Neither keys nor the vector live in the source: the composition root (or the server's start-up)
// reads them from the settings, checks them with validate() and installs the vector with
// setInitVector(). Every failure (misconfiguration, bad Base64, wrong key, bad padding, text that
// is not UTF-8) comes back as nullopt; nothing here throws or logs key material.
class Encrypt
{
public:
    static constexpr int InitVectorSize = 16;

    // An empty text when the pair is usable, otherwise what is wrong with it (never the values).
    static QString validate(const QString &key, const QByteArray &initVector);
    static QString validateKey(const QString &key);
    static QString validateInitVector(const QByteArray &initVector);

    // The process-wide vector used by the two-argument forms. Returns validateInitVector()'s text;
    // an invalid vector is not installed.
    static QString setInitVector(const QByteArray &initVector);
    static bool hasInitVector();
    static void clearInitVector();

    static std::optional<QString> ToEncrypt(const QString &text, const QString &key);
    static std::optional<QString> ToDecrypt(const QString &text, const QString &key);

    static std::optional<QString> ToEncrypt(const QString &text, const QString &key, const QByteArray &initVector);
    static std::optional<QString> ToDecrypt(const QString &text, const QString &key, const QByteArray &initVector);
};

} // namespace ludo
