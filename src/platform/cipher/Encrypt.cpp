/*
 * Turns text into Base64 AES-CBC cipher text and back. Both directions go through runCipher, which
 * picks the AES variant from the key length and reports each failure as nullopt. The two-argument
 * ToEncrypt and ToDecrypt pass on the vector kept for the whole process, so setInitVector has to
 * succeed before they can return a text; until then runCipher refuses the vector for its size.
 */
#include "platform/cipher/Encrypt.h"

#include <QStringDecoder>

#include <openssl/evp.h>

#include <limits>
#include <memory>

namespace ludo {

namespace {

// Returns a reference, so setting and clearing act on the one copy that the two-argument forms
// read.
QByteArray &installedInitVector()
{
    static QByteArray iv;
    return iv;
}

const EVP_CIPHER *cipherForKeySize(qsizetype size)
{
    switch (size) {
    case 16: return EVP_aes_128_cbc();
    case 24: return EVP_aes_192_cbc();
    case 32: return EVP_aes_256_cbc();
    default: return nullptr;
    }
}

struct CipherContextDeleter
{
    void operator()(EVP_CIPHER_CTX *ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

// One pass of EVP over input; padding is PKCS#7 (EVP's default) in both directions, and a final
// block whose padding does not check out makes the decrypting pass fail.
std::optional<QByteArray> runCipher(bool encrypt, const QByteArray &key, const QByteArray &iv, const QByteArray &input)
{
    const EVP_CIPHER *cipher = cipherForKeySize(key.size());
    // EVP takes the key and the vector as bare pointers without lengths, so both sizes must be
    // checked before the init call; a shorter vector would be read past its end.
    if (!cipher || iv.size() != Encrypt::InitVectorSize)
        return std::nullopt;
    CipherContext ctx(EVP_CIPHER_CTX_new());
    if (!ctx)
        return std::nullopt;
    const auto *keyBytes = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *ivBytes = reinterpret_cast<const unsigned char *>(iv.constData());
    if (EVP_CipherInit_ex(ctx.get(), cipher, nullptr, keyBytes, ivBytes, encrypt ? 1 : 0) != 1)
        return std::nullopt;

    const int block = EVP_CIPHER_block_size(cipher);
    // EVP counts in int. The two blocks of headroom keep the cast below and the sum written + last
    // within range.
    if (input.size() > std::numeric_limits<int>::max() - 2 * block)
        return std::nullopt;
    // Padding adds 1 to 16 bytes, so 5 bytes become 16 and 16 become 32; one extra block is
    // enough.
    QByteArray output(input.size() + block, Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(output.data());
    int written = 0;
    if (EVP_CipherUpdate(ctx.get(), out, &written, reinterpret_cast<const unsigned char *>(input.constData()),
                         int(input.size()))
        != 1)
        return std::nullopt;
    int last = 0;
    if (EVP_CipherFinal_ex(ctx.get(), out + written, &last) != 1)
        return std::nullopt;
    // Cuts the unused tail. Decrypting 32 bytes that hold a 16-byte text starts with a 48-byte
    // buffer, gets 16 from the update and 0 from the final call.
    output.resize(written + last);
    return output;
}

} // namespace

QString Encrypt::validateKey(const QString &key)
{
    // Counts bytes, not characters: eight letters of two bytes each make a 16-byte key.
    const qsizetype size = key.toUtf8().size();
    if (size == 16 || size == 24 || size == 32)
        return {};
    return QStringLiteral("the cipher key text must encode to 16, 24 or 32 bytes in UTF-8, it encodes to %1")
        .arg(size);
}

QString Encrypt::validateInitVector(const QByteArray &initVector)
{
    if (initVector.size() == InitVectorSize)
        return {};
    return QStringLiteral("the cipher initialisation vector must be %1 bytes, it is %2")
        .arg(InitVectorSize)
        .arg(initVector.size());
}

QString Encrypt::validate(const QString &key, const QByteArray &initVector)
{
    QString error = validateKey(key);
    if (error.isEmpty())
        error = validateInitVector(initVector);
    return error;
}

QString Encrypt::setInitVector(const QByteArray &initVector)
{
    QString error = validateInitVector(initVector);
    if (error.isEmpty())
        installedInitVector() = initVector;
    return error;
}

bool Encrypt::hasInitVector() { return installedInitVector().size() == InitVectorSize; }

// Overwrites before clearing, because an emptied array has no bytes left to fill.
void Encrypt::clearInitVector() { installedInitVector().fill('\0').clear(); }

std::optional<QString> Encrypt::ToEncrypt(const QString &text, const QString &key)
{
    return ToEncrypt(text, key, installedInitVector());
}

std::optional<QString> Encrypt::ToDecrypt(const QString &text, const QString &key)
{
    return ToDecrypt(text, key, installedInitVector());
}

std::optional<QString> Encrypt::ToEncrypt(const QString &text, const QString &key, const QByteArray &initVector)
{
    // QString::toUtf8 writes no byte-order mark, which the peer would otherwise see as text.
    auto bytes = runCipher(true, key.toUtf8(), initVector, text.toUtf8());
    if (!bytes)
        return std::nullopt;
    return QString::fromLatin1(bytes->toBase64());
}

std::optional<QString> Encrypt::ToDecrypt(const QString &text, const QString &key, const QByteArray &initVector)
{
    // The strict decode fails on white space, so a trailing line break has to be trimmed first.
    const auto decoded =
        QByteArray::fromBase64Encoding(text.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Padded cipher text is whole 16-byte blocks and at least one of them, even for an empty text.
    // InitVectorSize serves here as the block size.
    if (!decoded || decoded.decoded.isEmpty() || decoded.decoded.size() % Encrypt::InitVectorSize != 0)
        return std::nullopt;
    auto plain = runCipher(false, key.toUtf8(), initVector, decoded.decoded);
    if (!plain)
        return std::nullopt;
    // A wrong key passes the padding check now and then; the strict decode catches most of those.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion to QString is what runs the decode, so hasError can only be asked afterwards.
    // Stateless makes a character cut off at the end an error.
    QString result = decoder.decode(*plain);
    if (decoder.hasError())
        return std::nullopt;
    return result;
}

} // namespace ludo
