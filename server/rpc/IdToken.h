#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace ludo::server {

// Compact JWS tokens signed with HMAC-SHA256, the form the development identity provider issues
// its ID tokens in. A real provider later replaces only the key check.
namespace IdToken {

QString sign(const QJsonObject &claims, const QByteArray &key);

enum class Problem { None, Malformed, Signature, Issuer, Audience, Expired };

struct Expected
{
    QString issuer;
    QString audience;
    qint64 nowSeconds = 0;
};

// The claims of a token whose signature, issuer, audience and expiry hold; nullopt and *why otherwise.
std::optional<QJsonObject> verify(const QString &token, const QByteArray &key, const Expected &expected,
                                  Problem *why = nullptr);

} // namespace IdToken

} // namespace ludo::server
