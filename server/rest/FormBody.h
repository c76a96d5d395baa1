#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QString>

namespace ludo::server {

namespace http {
struct HttpRequest;
}

// A posted form, decoded only after its size, its type and its number of fields were checked.
struct FormBody
{
    static constexpr qsizetype MaxBytes = 64 * 1024;
    static constexpr int MaxFields = 64;

    bool ok = false;
    int status = 400;  // the HTTP status to refuse with when not ok
    QString error;     // why, for the answer
    QHash<QString, QString> fields;

    QString value(const QString &name, qsizetype maxLength = 1024) const { return fields.value(name).left(maxLength); }

    static FormBody parse(const http::HttpRequest &request);
    static FormBody parse(bool isPost, QByteArrayView contentType, QByteArrayView body);
};

} // namespace ludo::server
