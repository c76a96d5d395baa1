/*
 * Checks the client's account validators against stored verdicts and tries the user-name filter on
 * literal samples. clientColumn_data() turns JSON tables into rows of table name, input and
 * expected verdict; clientColumn() sends each row through verdict(), which picks the validator by
 * table name and reduces its answer to one string. Qt Test runs a _data slot before the slot it is
 * named after, and QFETCH finds a column by the name and type given to addColumn, so both must
 * change together. Rows share no state.
 */
#include "account/Validation.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace ludo::account;

namespace {

// The client's verdict on one typed text, in the fixtures' words: "ok", the toast, or "refused"
// for a text that is silently not sent.
QString verdict(const QString &table, const QString &input)
{
    // The problem text itself is the verdict, so rewording a toast also means changing the tables
    // that expect it.
    const auto message = [](const QString &problem) {
        return problem.isEmpty() ? QStringLiteral("ok") : problem;
    };
    const auto sent = [](bool accepted) {
        return accepted ? QStringLiteral("ok") : QStringLiteral("refused");
    };
    if (table == QLatin1String("mobile"))
        return message(mobileProblem(input));
    if (table == QLatin1String("otp4"))
        return message(otpProblem(input));
    if (table == QLatin1String("otp6"))
        return sent(verificationOtpAccepted(input));
    if (table == QLatin1String("pin"))
        return message(pinProblem(input));
    if (table == QLatin1String("referral"))
        return sent(referralWorthChecking(input));
    if (table == QLatin1String("uname"))
        return message(userNameProblem(input));
    if (table == QLatin1String("name"))
        return QStringLiteral("ok"); // the display name has no check of the client's own
    // A table added to the list in clientColumn_data() but not here ends in this text, so its rows
    // fail visibly against an ordinary expected verdict.
    return QStringLiteral("no such table");
}

} // namespace

// The shared validation tables (tests/data/validation, one per input): the server's validators
// run the "server" column, these run the "client" one.
class TestAccountValidation : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void clientColumn_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        int rows = 0;
        for (const char *table : {"mobile", "otp4", "otp6", "pin", "referral", "uname", "name"}) {
            QFile file(QStringLiteral(LUDO_TEST_DATA "/validation/%1.json").arg(QLatin1String(table)));
            QVERIFY2(file.open(QIODevice::ReadOnly), table);
            const QJsonArray list = QJsonDocument::fromJson(file.readAll()).array();
            // Text that is not valid JSON, or not an array, gives an empty list here. Without this
            // check the table would add no rows and the test would pass without it.
            QVERIFY2(!list.isEmpty(), table);
            for (const QJsonValue &row : list) {
                const QJsonObject r = row.toObject();
                const QString input = r.value(QStringLiteral("input")).toString();
                // The printable form only labels the row; the input column keeps the full string.
                // A row without a "client" entry expects an empty text, which verdict() never
                // returns, so it fails.
                QTest::addRow("%s: \"%s\"", table, qPrintable(input))
                    << QString::fromLatin1(table) << input << r.value(QStringLiteral("client")).toString();
                ++rows;
            }
        }
        QVERIFY(rows > 50);
    }
    void clientColumn()
    {
        QFETCH(QString, table);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(verdict(table, input), expected);
    }

    // The user-name filter as a person meets it while typing.
    void userNameFilter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("chorus keeps us") << "chorus"
                                         << "us";
        QTest::newRow("fakerony empties") << "fakerony"
                                          << "";
        QTest::newRow("trailing blank goes at once") << "Ravi "
                                                     << "Ravi";
        QTest::newRow("case-sensitive") << "FAKE"
                                        << "FAKE";
        // Taking "cheater" out of "fr" + "cheater" + "auda" leaves "frauda". The new "fraud" stays
        // because the filter does not start again on its own result.
        QTest::newRow("in order: a fraud left by cheater stays") << "frcheaterauda"
                                                                 << "frauda";
    }
    void userNameFilter()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QCOMPARE(filterUserName(typed), shown);
    }
};

QTEST_GUILESS_MAIN(TestAccountValidation)
#include "tst_account_validation.moc"
