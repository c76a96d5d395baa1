/*
 * Seals and opens single text entries with AES-256-GCM through OpenSSL. seal() builds nonce,
 * ciphertext and tag in one buffer and encodes it; open() undoes those steps in reverse and hands
 * out text only after the tag has matched. Both feed the entry name in as associated data, so they
 * must be given the same name and key. Failures come back as a null string or nullopt, without a
 * reason.
 */
#include "services/preferences/EntryCipher.h"

#include <QByteArray>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace ludo {

namespace entry_cipher {

namespace {

// These sizes and the prefix fix the stored layout; with other values, entries already written no
// longer open.
constexpr int NonceSize = 12;
constexpr int TagSize = 16;
constexpr QLatin1StringView Prefix("v1:");

struct CtxDeleter
{
    void operator()(EVP_CIPHER_CTX *ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxDeleter>;

const unsigned char *bytes(const QByteArray &a) { return reinterpret_cast<const unsigned char *>(a.constData()); }

} // namespace

QString seal(const SecretKey &key, const QString &plain, QStringView entryName)
{
    const QByteArray text = plain.toUtf8();
    const QByteArray aad = entryName.toUtf8();
    // GCM ciphertext is as long as its input, so the size is known beforehand: 5 bytes of text
    // need 12 + 5 + 16 = 33 bytes, which become 44 base64 characters after the prefix.
    QByteArray out(NonceSize + text.size() + TagSize, Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(out.data());
    auto *cipher = nonce + NonceSize;
    // GCM loses its protection if a nonce repeats under one key, so without random bytes nothing
    // is sealed.
    if (RAND_bytes(nonce, NonceSize) != 1)
        return {};

    Ctx ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    int total = 0;
    // The order matters: choose the cipher, set the nonce length, then supply key and nonce. The
    // update with a null output adds associated data, which must precede the text.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), nonce) != 1 ||
        EVP_EncryptUpdate(ctx.get(), nullptr, &len, bytes(aad), int(aad.size())) != 1 ||
        EVP_EncryptUpdate(ctx.get(), cipher, &len, bytes(text), int(text.size())) != 1)
        return {};
    total = len;
    if (EVP_EncryptFinal_ex(ctx.get(), cipher + total, &len) != 1)
        return {};
    total += len;
    // The tag exists only after the final step, and it goes directly behind the ciphertext.
    if (total != text.size() ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TagSize, cipher + total) != 1)
        return {};
    return Prefix + QString::fromLatin1(out.toBase64());
}

std::optional<QString> open(const SecretKey &key, const QString &sealed, QStringView entryName)
{
    if (!sealed.startsWith(Prefix))
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(
        QStringView(sealed).mid(Prefix.size()).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // A sealed empty text is exactly 28 bytes, nonce and tag alone; anything shorter cannot be
    // split.
    if (!decoded || decoded.decoded.size() < NonceSize + TagSize)
        return std::nullopt;
    const QByteArray &blob = decoded.decoded;
    const int cipherSize = int(blob.size()) - NonceSize - TagSize;
    const unsigned char *nonce = bytes(blob);
    const unsigned char *cipher = nonce + NonceSize;
    // A copy, because the control call below takes a non-const pointer.
    QByteArray tag = blob.right(TagSize);
    const QByteArray aad = entryName.toUtf8();
    QByteArray plain(cipherSize, Qt::Uninitialized);

    Ctx ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) != 1 ||
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), nonce) != 1 ||
        EVP_DecryptUpdate(ctx.get(), nullptr, &len, bytes(aad), int(aad.size())) != 1 ||
        EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(plain.data()), &len, cipher,
                          cipherSize) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, TagSize, tag.data()) != 1)
        return std::nullopt;
    int finalLen = 0;
    // The tag is checked here; nothing decrypted is used unless it matches.
    if (EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(plain.data()) + len, &finalLen) != 1) {
        OPENSSL_cleanse(plain.data(), plain.size());
        return std::nullopt;
    }
    // The string has its own memory, so wiping the byte buffer afterwards does not affect it.
    QString result = QString::fromUtf8(plain.constData(), len + finalLen);
    OPENSSL_cleanse(plain.data(), plain.size());
    return result;
}

} // namespace entry_cipher
} // namespace ludo
