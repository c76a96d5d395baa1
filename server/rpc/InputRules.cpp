/*
 * Trims typed text and tests it against the rule for its kind, answering a refusal text or an
 * empty string. check() tests what canonical() returns, so a caller that stores canonical()'s
 * value stores exactly what was tested. Each pattern is anchored at both ends, and user names pass
 * a word list first.
 */
#include "rpc/InputRules.h"

#include <QRegularExpression>

namespace ludo::server::InputRules {

namespace {

// Patterns are ASCII: [0-9] and [A-Za-z] never match other scripts' digits or letters.
bool whole(const QString &pattern, const QString &text)
{
    return QRegularExpression(QLatin1Char('^') + pattern + QLatin1Char('$')).match(text).hasMatch();
}

bool banned(const QString &uname)
{
    static const char *const words[] = {"chor", "fake", "rony", "fraud", "cheater"};
    for (const char *word : words) {
        // A word counts anywhere in the name and in any case, so "MyFAKEname" is refused.
        if (uname.contains(QLatin1String(word), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

QString canonical(Input input, const QString &text)
{
    const QString t = text.trimmed();
    return input == Input::Referral ? t.toUpper() : t;
}

QString check(Input input, const QString &text)
{
    const QString t = canonical(input, text);
    switch (input) {
    case Input::Mobile: return whole(QStringLiteral("[6-9][0-9]{9}"), t) ? QString() : BadMobile;
    case Input::Otp4: return whole(QStringLiteral("[0-9]{4}"), t) ? QString() : BadOtp;
    case Input::Otp6: return whole(QStringLiteral("[0-9]{6}"), t) ? QString() : BadOtp;
    // Six characters of any kind but white space: "ab#12!" passes, "12 456" does not.
    case Input::Pin: return t.isEmpty() || whole(QStringLiteral("\\S{6}"), t) ? QString() : BadPin;
    case Input::UName:
        if (t.isEmpty())
            return EmptyUName;
        if (banned(t))
            return BannedUName;
        return t.size() >= 3 && t.size() <= 20 && whole(QStringLiteral("[A-Za-z0-9_. ]+"), t) ? QString() : BadUName;
    case Input::Name:
        return t.size() <= 60 && whole(QStringLiteral("[A-Za-z][A-Za-z .'-]*"), t) ? QString() : BadName;
    case Input::Referral: return whole(QStringLiteral("[A-Z0-9]{4,12}"), t) ? QString() : BadReferral;
    }
    // Reached only by a value outside the enum, which is refused.
    return BadMobile;
}

} // namespace ludo::server::InputRules
