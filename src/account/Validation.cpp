/*
 * Checks typed texts by their trimmed length, not by which characters they hold; the display name
 * is instead judged by what its word filter leaves.
 */
#include "account/Validation.h"

#include <QStringList>

namespace ludo::account {

QString mobileProblem(const QString &text)
{
    return text.trimmed().size() == 10 ? QString() : QStringLiteral("Invalid Mobile No.!");
}

QString otpProblem(const QString &text)
{
    return text.trimmed().size() == 4 ? QString() : QStringLiteral("Invalid OTP!");
}

QString pinProblem(const QString &text)
{
    const qsizetype size = text.trimmed().size();
    return size == 0 || size == 6 ? QString() : QStringLiteral("Pin must be of 6 characters.!");
}

QString userNameProblem(const QString &text)
{
    // A name made up only of filtered words counts as blank: " fake " is refused like an empty
    // text.
    return filterUserName(text).isEmpty() ? QStringLiteral("Please enter display name!") : QString();
}

bool verificationOtpAccepted(const QString &text)
{
    return text.trimmed().size() > 4;
}

bool referralWorthChecking(const QString &text)
{
    return text.trimmed().size() > 2;
}

QString filterUserName(const QString &text)
{
    QString name = text.trimmed();
    // Order matters, since a removal can join letters into a later word: "frfakeaud" becomes
    // "fraud", then nothing.
    for (const char *word : {"chor", "fake", "rony", "fraud", "cheater"})
        name.remove(QLatin1String(word), Qt::CaseSensitive);
    return name;
}

} // namespace ludo::account
