#include "hub/LogMask.h"

#include <QRegularExpression>

namespace ludo::server::LogMask {

QString line(const QString &text)
{
    // "Guid":"…", UserToken=…, "DeviceToken": "…", id_token=…, "Pin":"…", "Otp":…, whatever the casing.
    static const QRegularExpression keyed(
        QStringLiteral(R"((\"?(?:guid|usertoken|\w*pin|\w*otp|password|devicetoken|fcmtoken|pushtoken|idtoken|id_token|token)\"?\s*[:=]\s*\"?)([^\",&\s}]+))"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression bearer(QStringLiteral(R"((Bearer\s+)\S+)"), QRegularExpression::CaseInsensitiveOption);
    // A URL's query: everything from '?' to the next blank or quote.
    static const QRegularExpression query(QStringLiteral(R"(((?:https?://|/)[^\s\"?]*)\?[^\s\"]*)"));
    QString out = text;
    out.replace(query, QStringLiteral("\\1?***"));
    out.replace(bearer, QStringLiteral("\\1****"));
    out.replace(keyed, QStringLiteral("\\1****"));
    return out;
}

} // namespace ludo::server::LogMask
