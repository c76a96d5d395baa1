/*
 * Checks text encryption with AES in CBC mode against fixed cipher texts, then checks that bad
 * keys, vectors and cipher texts are refused. Qt Test calls each data-driven slot once per row of
 * its _data partner. The initialisation vector is either passed with the call or installed
 * beforehand through setInitVector(), which is state shared by the whole process. cleanup()
 * therefore clears it after each row, so no test depends on what an earlier one installed. Failure
 * arrives as an empty optional or, from validate() and setInitVector(), as a non-empty error text.
 */
#include "platform/cipher/Encrypt.h"

#include <QTest>

using ludo::Encrypt;

// The expected cipher texts were produced with the openssl command line (enc -aes-N-cbc -K .. -iv ..
// -base64), not with this code, so they pin the wire format the backend shares.
namespace {
// Sixteen ASCII characters make 16 bytes, the AES block size, which CBC needs whatever the key
// length.
const QByteArray Iv = QByteArrayLiteral("fedcba9876543210");
const QString Key32 = QStringLiteral("0123456789abcdef0123456789abcdef");
// Belongs to the first row below: 36 UTF-8 bytes of plain text are padded to 48, which Base64
// writes as 64 characters.
const QString Vector32 = QStringLiteral("hKogOspkNITZ/OPV3I9fTRsFw6Rij9EuCuA5fKW8pfLhw74xUUn6PR6YzqDtSUgP");
} // namespace

class TestCipher : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { Encrypt::clearInitVector(); }

    void knownVectors_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("cipher");
        QTest::newRow("aes-256, UTF-8 text") << Key32 << QStringLiteral("{\"Type\":\"RPC\",\"Method\":\"h\u00e9llo \u20b9\"}")
                                             << Vector32;
        QTest::newRow("aes-128") << QStringLiteral("Sixteen byte key") << QStringLiteral("ludo")
                                 << QStringLiteral("Es41OjdUulsT5o212DW+EA==");
        QTest::newRow("aes-192, empty text is one padding block")
            << QStringLiteral("twenty-four byte key!!!!") << QString() << QStringLiteral("8TZck0GziTp2/edPhZMuHQ==");
        // Padding must add at least one byte, so 16 bytes of text grow to 32. Otherwise decryption
        // could not tell text from padding.
        QTest::newRow("full block gets a whole padding block")
            << Key32 << QStringLiteral("exactly 16 bytes")
            << QStringLiteral("GqzOiqKIggQG50k2bPgp3YZAEV+uai7NTgc02kkx5P0=");
    }
    void knownVectors()
    {
        QFETCH(QString, key);
        QFETCH(QString, plain);
        QFETCH(QString, cipher);
        // Comparing optionals keeps a failure apart from a successful empty text, which the
        // aes-192 row needs.
        QCOMPARE(Encrypt::ToEncrypt(plain, key, Iv), std::optional<QString>(cipher));
        QCOMPARE(Encrypt::ToDecrypt(cipher, key, Iv), std::optional<QString>(plain));

        // The installed vector gives the same, and the same text always gives the same cipher text.
        QVERIFY(Encrypt::setInitVector(Iv).isEmpty());
        QCOMPARE(Encrypt::ToEncrypt(plain, key), std::optional<QString>(cipher));
        // The second call would differ if the first had moved the vector on, for example to its
        // last cipher block.
        QCOMPARE(Encrypt::ToEncrypt(plain, key), std::optional<QString>(cipher));
        QCOMPARE(Encrypt::ToDecrypt(cipher, key), std::optional<QString>(plain));
    }

    void decryptFailsCleanly_data()
    {
        QTest::addColumn<QString>("cipher");
        QTest::addColumn<QString>("key");

        QByteArray raw = QByteArray::fromBase64(QStringLiteral("GqzOiqKIggQG50k2bPgp3YZAEV+uai7NTgc02kkx5P0=").toLatin1());
        // CBC decryption XORs each cipher block into the plain block after it, so flipping a bit
        // in byte 15 flips the same bit in the last byte of block two. There 0x10 marks 16 padding
        // bytes, while 0x11 would mean 17, more than a block holds.
        raw[15] = char(raw[15] ^ 0x01); // the last padding byte becomes 0x11
        const QString badPadding = QString::fromLatin1(raw.toBase64());

        // This key also has 32 bytes, so the refusal has to come from the decrypted bytes and not
        // from the key length check.
        QTest::newRow("wrong key") << Vector32 << QStringLiteral("Another key text of 32 bytes!!!!");
        QTest::newRow("bad padding") << badPadding << Key32;
        QTest::newRow("not Base64") << QStringLiteral("hKogOspk*NITZ") << Key32;
        // Forty Base64 characters give 30 bytes, one block and 14 bytes over.
        QTest::newRow("not a whole block") << QStringLiteral("hKogOspkNITZ/OPV3I9fTRsFw6Rij9EuCuA5fKW8") << Key32;
        // Even empty text encrypts to a full block, so an empty cipher text has no valid meaning.
        QTest::newRow("empty") << QString() << Key32;
        QTest::newRow("non-Latin-1 text") << QStringLiteral("\u20b9\u20b9\u20b9\u20b9") << Key32;
        // QString::fromUtf8() would put replacement characters here instead of failing, so the
        // decoded bytes need a check of their own.
        QTest::newRow("decrypts to bytes that are not UTF-8") << QStringLiteral("eupDmEM3YZcLsHKa9oL9uw==") << Key32;
        QTest::newRow("key of a bad length") << Vector32 << QStringLiteral("short");
    }
    void decryptFailsCleanly()
    {
        QFETCH(QString, cipher);
        QFETCH(QString, key);
        QCOMPARE(Encrypt::ToDecrypt(cipher, key, Iv), std::nullopt);
    }

    void encryptRefusesBadConfiguration()
    {
        QCOMPARE(Encrypt::ToEncrypt(QStringLiteral("x"), QStringLiteral("fifteen bytes!!"), Iv), std::nullopt);
        QCOMPARE(Encrypt::ToEncrypt(QStringLiteral("x"), Key32, QByteArrayLiteral("short iv")), std::nullopt);
        // Without an installed vector nothing is encrypted under a made-up one.
        QVERIFY(!Encrypt::hasInitVector());
        QCOMPARE(Encrypt::ToEncrypt(QStringLiteral("x"), Key32), std::nullopt);
        QCOMPARE(Encrypt::ToDecrypt(Vector32, Key32), std::nullopt);
        // A rejected vector leaves the installed one in place.
        QVERIFY(Encrypt::setInitVector(Iv).isEmpty());
        // An empty return means the vector was accepted; 17 bytes is one too many, so an error
        // text must come back.
        QVERIFY(!Encrypt::setInitVector(QByteArray(17, 'x')).isEmpty());
        QCOMPARE(Encrypt::ToDecrypt(Vector32, Key32).has_value(), true);
    }

    void validate_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("iv");
        QTest::addColumn<bool>("valid");
        // A fragment the error text has to contain, such as the actual byte count.
        QTest::addColumn<QString>("mentions");
        QTest::newRow("16-byte key") << QStringLiteral("Sixteen byte key") << Iv << true << QString();
        QTest::newRow("24-byte key") << QStringLiteral("twenty-four byte key!!!!") << Iv << true << QString();
        QTest::newRow("32-byte key") << Key32 << Iv << true << QString();
        // 16 characters but 17 bytes: the length that counts is the UTF-8 one.
        QTest::newRow("16 characters, 17 bytes") << QStringLiteral("\u00e9123456789abcdef") << Iv << false
                                                 << QStringLiteral("17");
        // Eight characters of two UTF-8 bytes each reach the 16 that AES-128 needs.
        QTest::newRow("8 characters, 16 bytes") << QStringLiteral("\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9")
                                                << Iv << true << QString();
        QTest::newRow("empty key") << QString() << Iv << false << QStringLiteral("key");
        QTest::newRow("33-byte key") << (Key32 + QLatin1Char('x')) << Iv << false << QStringLiteral("33");
        QTest::newRow("15-byte vector") << Key32 << QByteArray(15, 'v') << false << QStringLiteral("vector");
        QTest::newRow("empty vector") << Key32 << QByteArray() << false << QStringLiteral("vector");
    }
    void validate()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, iv);
        QFETCH(bool, valid);
        QFETCH(QString, mentions);
        const QString error = Encrypt::validate(key, iv);
        QCOMPARE(error.isEmpty(), valid);
        QVERIFY2(error.contains(mentions), qPrintable(error));
        // An empty string is contained in any text, so the empty key row would fail this check
        // without reason.
        if (!key.isEmpty())
            QVERIFY2(!error.contains(key), "the error text must not reveal the key");
        // Ties the two entry points together: whatever validate() accepts must encrypt, and
        // whatever it rejects must not.
        QCOMPARE(Encrypt::ToEncrypt(QStringLiteral("probe"), key, iv).has_value(), valid);
    }
};

QTEST_GUILESS_MAIN(TestCipher)
#include "tst_cipher.moc"
