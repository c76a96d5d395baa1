/*
 * Builds and checks three-part signed tokens: a base64url header, base64url claims, and an
 * HMAC-SHA256 over those two joined by a dot. Nothing is kept between calls; sign() and verify()
 * meet only in this layout and the key they are given. verify() goes from form to signature to
 * claims and stops at the first failure, so no claim is judged before the signature has matched.
 */
#include "rpc/IdToken.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>

namespace ludo::server::IdToken {

namespace {

constexpr auto Base64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QByteArray part(const QJsonObject &object) { return QJsonDocument(object).toJson(QJsonDocument::Compact).toBase64(Base64Url); }

// Without AbortOnBase64DecodingErrors Qt skips characters outside the alphabet, so altered text
// could still decode. JSON that is valid but not an object gives nullopt too.
std::optional<QJsonObject> object(const QByteArray &encoded)
{
    const auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(*decoded, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

// Gathers the differences of all bytes instead of leaving at the first one, so the time taken does
// not tell how many leading bytes matched. Only unequal lengths return early.
bool equalInConstantTime(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

QString sign(const QJsonObject &claims, const QByteArray &key)
{
    const QByteArray input = part({{QStringLiteral("alg"), QStringLiteral("HS256")}, {QStringLiteral("typ"), QStringLiteral("JWT")}}) +
                             '.' + part(claims);
    const QByteArray mac = QMessageAuthenticationCode::hash(input, key, QCryptographicHash::Sha256);
    return QString::fromLatin1(input + '.' + mac.toBase64(Base64Url));
}

std::optional<QJsonObject> verify(const QString &token, const QByteArray &key, const Expected &expected, Problem *why)
{
    const auto fail = [why](Problem p) -> std::optional<QJsonObject> {
        if (why)
            *why = p;
        return std::nullopt;
    };
    if (token.size() > 8192 || key.isEmpty())
        return fail(Problem::Malformed);
    const QList<QByteArray> parts = token.toLatin1().split('.');
    if (parts.size() != 3)
        return fail(Problem::Malformed);
    const auto header = object(parts[0]);
    const auto claims = object(parts[1]);
    const auto signature = QByteArray::fromBase64Encoding(parts[2], QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!header || !claims || !signature)
        return fail(Problem::Malformed);
    // The algorithm is ours to choose, never the token's: "none" or another one is refused.
    if (header->value(QLatin1String("alg")).toString() != QLatin1String("HS256"))
        return fail(Problem::Signature);
    // The MAC covers the encoded parts as received; encoding the parsed JSON again could change
    // its key order or spacing, and so the bytes.
    const QByteArray mac = QMessageAuthenticationCode::hash(parts[0] + '.' + parts[1], key, QCryptographicHash::Sha256);
    if (!equalInConstantTime(mac, *signature))
        return fail(Problem::Signature);
    if (claims->value(QLatin1String("iss")).toString() != expected.issuer)
        return fail(Problem::Issuer);
    // toString() gives empty text for an aud that is missing or an array, so an empty expected
    // audience is refused by itself; it would otherwise match such a token.
    if (expected.audience.isEmpty() || claims->value(QLatin1String("aud")).toString() != expected.audience)
        return fail(Problem::Audience);
    const QJsonValue exp = claims->value(QLatin1String("exp"));
    // An exp equal to now has expired: with exp 1000 the token holds at 999 and fails at 1000. A
    // missing or textual exp fails as well.
    if (!exp.isDouble() || qint64(exp.toDouble()) <= expected.nowSeconds)
        return fail(Problem::Expired);
    if (why)
        *why = Problem::None;
    return claims;
}

} // namespace ludo::server::IdToken
