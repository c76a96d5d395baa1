/*
 * Checks a posted request in a fixed order (method, content type, size, number of fields) and
 * decodes the body only when all four pass. The request overload just unpacks its argument for the
 * other one. A refusal leaves ok false and fields empty, with status and error ready for the
 * answer.
 */
#include "rest/FormBody.h"

#include "rest/HttpReply.h"

#include "hub/HubEndpoint.h"

namespace ludo::server {

FormBody FormBody::parse(const http::HttpRequest &request)
{
    return parse(request.method == http::HttpRequest::Method::Post, request.header("content-type"), request.body);
}

FormBody FormBody::parse(bool isPost, QByteArrayView contentType, QByteArrayView body)
{
    FormBody form;
    if (!isPost) {
        form.status = 405;
        form.error = QStringLiteral("Only POST is accepted here");
        return form;
    }
    const QByteArrayView type = contentType.trimmed();
    // A missing type is taken as a form: that is what a bare post of key=value pairs means.
    if (!type.isEmpty() && !type.startsWith(QByteArrayView("application/x-www-form-urlencoded"))) {
        form.status = 415;
        form.error = QStringLiteral("The body must be application/x-www-form-urlencoded");
        return form;
    }
    if (body.size() > MaxBytes) {
        form.status = 413;
        form.error = QStringLiteral("The form is larger than %1 bytes").arg(MaxBytes);
        return form;
    }
    // Counting separators bounds the number of pairs without decoding anything: "a=1&b=2" counts
    // as 2, "a&&b" as 3, and an empty body as 1.
    if (body.count('&') + 1 > MaxFields) {
        form.status = 413;
        form.error = QStringLiteral("The form has more than %1 fields").arg(MaxFields);
        return form;
    }
    form.fields = HubEndpoint::decodeForm(body);
    form.ok = true;
    form.status = 200;
    return form;
}

} // namespace ludo::server
