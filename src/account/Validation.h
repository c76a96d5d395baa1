#pragma once

#include <QString>

// What the sign-in screens check before they send a typed text. Each text is trimmed first: a
// number typed with a trailing blank is sent without it, so its length is checked without it too.
// The server checks every field again with its own, stricter rules.
namespace ludo::account {

// "" when the text may be sent, else the toast.
QString mobileProblem(const QString &text);   // exactly 10 characters
QString otpProblem(const QString &text);      // exactly 4 characters (login and registration)
QString pinProblem(const QString &text);      // empty, or exactly 6 characters
QString userNameProblem(const QString &text); // something left once filtered
// Mobile verification sends a code of more than 4 characters.
bool verificationOtpAccepted(const QString &text);
// The registration asks the server about a referral code of more than 2 characters.
bool referralWorthChecking(const QString &text);
// Trimmed, with "chor", "fake", "rony", "fraud" and "cheater" taken out (in that order, as typed).
QString filterUserName(const QString &text);

} // namespace ludo::account
