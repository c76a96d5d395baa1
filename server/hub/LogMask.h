#pragma once

#include <QString>

namespace ludo::server {

// What the server's log must not show, replaced as each line is formatted: the values of keys
// that prove or reach a user (Guid, UserToken, Pin, Otp, push and ID tokens, Authorization
// headers), in JSON or key=value form, and the query string of every URL.
namespace LogMask {

QString line(const QString &text);

} // namespace LogMask

} // namespace ludo::server
