#pragma once

#include <QString>

namespace ludo::server {

// The server's rules for what people type, in one place. Each check trims first and answers the
// refusal the client toasts, or an empty text when the input passes; canonical() gives the value
// to store (trimmed, referral codes upper-cased).
namespace InputRules {

enum class Input { Mobile, Otp4, Otp6, Pin, UName, Name, Referral };

// Refusal texts.
inline const QString BadMobile = QStringLiteral("Invalid Mobile No.!");
inline const QString BadOtp = QStringLiteral("Invalid OTP!");
inline const QString BadPin = QStringLiteral("Pin must be of 6 characters.!");
inline const QString EmptyUName = QStringLiteral("Please enter display name!");
inline const QString BannedUName = QStringLiteral("This user name is not allowed!");
inline const QString BadUName = QStringLiteral("Invalid user name!");
inline const QString BadName = QStringLiteral("Please enter a valid name!");
inline const QString BadReferral = QStringLiteral("Invalid referral code!");

// Empty when text passes. A PIN may be empty (registration leaves it out); a referral code is
// checked for its shape only, whether it exists is the store's question.
QString check(Input input, const QString &text);
QString canonical(Input input, const QString &text);

} // namespace InputRules

} // namespace ludo::server
