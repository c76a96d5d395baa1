/*
 * Runs the sign-in, mobile verification, lobby and account handlers on a hub in one process and
 * compares their answers, the database rows, the hub's bindings and the SMS outbox with what is
 * expected. A test builds a Rig, connects clients, sends requests through it and reads login codes
 * back from the outbox, because the answers do not carry them. Time stands still until a test
 * advances it, so expiry, cooldown and throttle limits are hit to the second. Most scenarios are
 * tables: a slot ending in _data supplies rows, and Qt Test runs the slot of the same name once
 * for each row.
 */
#include "support/HubFixture.h"

#include "hub/LogMask.h"
#include "rest/DevEndpoint.h"
#include "records/RpcNames.h"
#include "rpc/AccountRpcs.h"
#include "rpc/BackendSettings.h"
#include "rpc/IdToken.h"
#include "rpc/InputRules.h"
#include "rpc/LobbyRpcs.h"
#include "rpc/RpcDispatcher.h"
#include "rpc/RpcPush.h"
#include "rpc/SignInRpcs.h"
#include "rpc/SmsOutbox.h"
#include "store/SignInStore.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QRegularExpression>

using namespace ludo::server;
using namespace ludo;

namespace {

// Shared by every SignInStore here, so that a second store opened on the same database works under
// the same key.
const QByteArray OtpKey = QByteArray(32, 'k');
// Signs the tokens made by googleToken and is also given to the handlers, so the two sides agree.
// The bad-signature row passes a different key of the same length.
const QByteArray IdpKey = QByteArray(32, 'i');
const QString ClientId = QStringLiteral("test-web-client");
// A registration whose LoginId equals this number is taken as guest play, which the handlers allow
// in free-play mode only.
const QString Guest = QStringLiteral("9000000000");
// Where the Rig's clock starts. Token times are in seconds, so they use Epoch / 1000, that is
// 1,800,000,000.
constexpr qint64 Epoch = 1'800'000'000'000; // a moment in 2027, in ms

// The sign-in handlers on the hub, in one process, on the manual clock.
struct Rig
{
    // Must stay the first member: those below take references to its database, profiles, wallet
    // and hub. Members are built in order of declaration and destroyed in reverse, so the fixture
    // outlives its users.
    HubFixture f;
    BackendSettings settings;
    SignInStore store{*f.db, OtpKey};
    AccountRpcs accounts{*f.profiles, *f.wallet, settings.lobby, settings.wallet};
    // The clock callback reads the member time, which is declared further down, so it may be
    // called only once the whole Rig is built.
    SmsOutbox outbox{f.dir.path(), [this] { return now(); }};
    // Held by pointer because its options are filled in the constructor's body, after the other
    // members exist.
    std::unique_ptr<SignInRpcs> signin;
    LobbyRpcs lobby{settings.contact, *f.index};
    RpcDispatcher dispatcher{[this](const QString &id) { return f.profiles->guidOf(id); }};
    RpcPush push{*f.hub, accounts};
    // Sign-in's own manual clock: days pass in it without running the hub's keep-alives.
    ludo::Scheduler time{ludo::Scheduler::Driver::Manual};

    // Wires the handlers as a server would: settings first, then the options taken from them, then
    // the handlers, and last the hub's hooks. freePlay opens guest registration, and bonus makes
    // the welcome bonus live.
    explicit Rig(bool freePlay = false, bool bonus = false)
    {
        // The settings have to be changed before they are assigned to the options below; a later
        // change here would not be in what SignInRpcs is given.
        settings.signin.PinHashRounds = 1000;
        settings.contact.IsBonusLive = bonus;
        // In whole currency units, while the wallet counts in paise: 10 here shows up as a bonus
        // balance of 1000 in the bonus tests.
        settings.contact.BonusAmt = 10;
        SignInRpcs::Options options;
        options.signin = settings.signin;
        options.idpKey = IdpKey;
        // Must equal the audience that googleToken puts in a token, or the Google registrations of
        // these tests are refused.
        options.signin.GoogleClientId = ClientId;
        options.guestNumber = Guest;
        options.freePlay = freePlay;
        options.contact = settings.contact;
        // Lets a handler that credits money have the new balance pushed to the user's connections;
        // mobileVerificationBonus looks for that push.
        options.balanceChanged = [this](const QString &id) { push.balance(id); };
        signin = std::make_unique<SignInRpcs>(store, accounts, f.hub.get(), outbox, options, [this] { return now(); });
        signin->registerWith(dispatcher);
        lobby.registerWith(dispatcher);
        accounts.registerWith(dispatcher);
        // False for an unknown user as well as for a closed account. The dispatcher and the
        // session check share this one rule.
        const auto active = [this](const QString &id) {
            const auto a = store.account(id);
            return a && a->active;
        };
        dispatcher.setActiveLookup(active);
        dispatcher.install(*f.hub);
        // Decides whether ConnectUser may bind a connection. The account is tested first, so a
        // closed one is refused before checkSession runs and its session is not prolonged by the
        // attempt. The lambda copies active, a local that is gone when the constructor returns.
        f.hub->setSessionCheck([this, active](const QString &user, const QString &device, const QString &token, const QString &) {
            return active(user) && store.checkSession(user, device, token, now());
        });
        // Gives push.logout its effect on the store: besides unbinding connections, a logout ends
        // the user's stored sessions, so the old secret cannot be used to connect again.
        push.setRevoker([this](const QString &id) { store.revokeUser(id, now(), QStringLiteral("logout")); });
        // A referral code that is accepted while the database still has no users, so the first
        // registration of a test can carry one.
        store.addHouseCode(QStringLiteral("WELCOME"));
    }
    // Runs before the members are destroyed. The hub belongs to f and outlives the dispatcher, so
    // the handler has to come off the hub while the dispatcher it leads to still exists.
    ~Rig() { f.hub->handlers().remove(RequestType::RPC); }

    // The scheduler counts seconds and the handlers want milliseconds, so 61 seconds on the clock
    // give Epoch + 61000. A fraction below a millisecond is cut off.
    qint64 now() const { return Epoch + qint64(time.now() * 1000); }
    // Moves sign-in time alone. Anything timed by the hub's clock, such as the wait for
    // ConnectUser, needs f.clock.advance instead.
    void advance(double seconds) { time.advance(seconds); }

    // Gives the last answer the request produced, or a default model if there was none. Tests that
    // care about the number of answers call f.rpc themselves.
    BaseDataModel rpc(HubFixture::Client &c, const QString &method, const QJsonObject &data)
    {
        const auto answers = f.rpc(c, method, data);
        return answers.isEmpty() ? BaseDataModel{} : answers.last();
    }
    // Takes the last word of the newest message, so it relies on the text ending with the code.
    // There must be a message in the outbox, and the call has to come before the next one is sent,
    // or it reads the wrong code.
    QString lastCode() const
    {
        return outbox.recent(1).at(0).toObject().value(QLatin1String("text")).toString().section(QLatin1Char(' '), -1);
    }

    // What a registration hands back. The secret serves in two places later: as Pin in a login
    // request and as UserToken in ConnectUser. Both strings are empty if the registration was
    // refused.
    struct Signed
    {
        QString userId;
        QString secret;
    };
    // A mobile registration on connection c, the code read from the outbox.
    Signed registerMobile(HubFixture::Client &c, const QString &mobile, const QString &device = QStringLiteral("dev-1"))
    {
        // With a name and no OTPType, the request is for a registration code. A login code would
        // be refused, as the number has no account yet.
        rpc(c, RPC::GET_OTP, {{"MobNo", mobile}, {"UName", "Player"}, {"PIN", ""}, {"ReferralCode", "WELCOME"}});
        // The code is read here, after the request above has put it in the outbox. Success also
        // binds c to the new user, which several tests rely on and others avoid by opening a fresh
        // connection.
        const BaseDataModel a = rpc(c, RPC::REGISTER_USER, {{"MobNo", mobile}, {"UName", "Player"}, {"Otp", lastCode()},
                                                             {"DeviceId", device}, {"ReferralCode", "WELCOME"}});
        advance(61); // past the cooldown, for the next code of the test
        return {a.Data.toObject().value(QLatin1String("UserId")).toString(),
                a.Data.toObject().value(QLatin1String("Pin")).toString()};
    }

    // A Google registration on connection c: an account without a verified number.
    QString registerGoogle(HubFixture::Client &c, const QString &sub, const QString &device = QStringLiteral("dev-1"));
    // mobileverification as the user c is bound to (or as userId), the answer's status and message.
    BaseDataModel verify(HubFixture::Client &c, const QString &userId, const QString &type, const QString &mobile,
                         const QString &otp = {})
    {
        // The Guid is looked up for whichever userId is passed, so a request for another user
        // carries that user's own Guid. A refusal then comes from who is asking, not from a
        // mismatched pair.
        return rpc(c, RPC::MOBILE_VERIFICATION, {{"UserId", userId}, {"Guid", f.profiles->guidOf(userId)},
                                                  {"VerificationReqType", type}, {"MobileNo", mobile}, {"Otp", otp}});
    }

    // Every row that matters to an account, as text: a refused request leaves it as it was.
    QString snapshot() const
    {
        // Two snapshots are equal only if no row of these tables was added, removed or altered
        // between them. SELECT * takes in new columns without a change here, and the order by
        // rowid keeps the text stable.
        QString out;
        // A change in a table not named here goes unseen, so a new table that holds account data
        // has to be added to the list.
        for (const char *table : {"users", "sessions", "devices", "ledger", "bonus_claims", "device_reports"}) {
            QSqlQuery q(f.db->db());
            q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QLatin1String(table)));
            while (q.next()) {
                for (int i = 0; i < q.record().count(); ++i)
                    out += q.value(i).toString() + QLatin1Char('|');
                out += QLatin1Char('\n');
            }
        }
        return out;
    }
};

// The defaults give a token the handlers accept, provided the audience and the expiry fit. A
// negative case spoils one argument and leaves the rest good. The expiry is in seconds since 1970,
// not milliseconds.
QString googleToken(const QString &sub, const QString &aud, qint64 expSeconds, const QByteArray &key = IdpKey,
                    const QString &iss = QLatin1String(SignInRpcs::IdpIssuer))
{
    return IdToken::sign({{"sub", sub}, {"email", "asha@example.com"}, {"name", "Asha Rao"}, {"iss", iss}, {"aud", aud},
                          {"exp", double(expSeconds)}},
                         key);
}

// Defined after the struct because it needs googleToken. The subject goes out as both LoginId and
// PIN, and the token is good for 600 seconds from the Rig's present. No code is sent, so the clock
// is left alone, and a refusal gives an empty id.
QString Rig::registerGoogle(HubFixture::Client &c, const QString &sub, const QString &device)
{
    const BaseDataModel a = rpc(c, RPC::REGISTER_USER,
                                {{"LoginId", sub}, {"PIN", sub}, {"UName", "Asha Rao"}, {"MobNo", ""}, {"DeviceId", device},
                                 {"IdToken", googleToken(sub, ClientId, now() / 1000 + 600)}});
    return a.Data.toObject().value(QLatin1String("UserId")).toString();
}

} // namespace

// The slots share no state: a test that needs the handlers makes its own Rig, so rows and tests
// can run in any order or alone. The masking and validation tests call their functions directly,
// without a hub.
class TestServerSignIn : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The server's column of the shared validation tables.
    void validationTables_data()
    {
        // The enum travels through the table as an int and is cast back in validationTables.
        QTest::addColumn<int>("input");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("verdict");
        // Pairs the base name of a JSON file with the rule it tests. A new rule needs both an
        // entry here and a file of that name.
        const std::pair<const char *, InputRules::Input> files[] = {
            {"mobile", InputRules::Input::Mobile}, {"otp4", InputRules::Input::Otp4}, {"otp6", InputRules::Input::Otp6},
            {"pin", InputRules::Input::Pin},       {"uname", InputRules::Input::UName}, {"name", InputRules::Input::Name},
            {"referral", InputRules::Input::Referral}};
        for (const auto &[name, input] : files) {
            QFile file(QStringLiteral(LUDO_TEST_DATA "/validation/%1.json").arg(QLatin1String(name)));
            // A failed check leaves this function at once, so the files after the bad one add no
            // rows.
            QVERIFY2(file.open(QIODevice::ReadOnly), name);
            const QJsonArray rows = QJsonDocument::fromJson(file.readAll()).array();
            // Text that is not valid JSON parses to an empty array. Without this check such a file
            // would add no rows and the rule would go untested with no failure.
            QVERIFY(!rows.isEmpty());
            for (const QJsonValue &row : rows) {
                const QString text = row.toObject().value(QLatin1String("input")).toString();
                // The row's name holds the file and the input, so a failure says which entry to
                // look at.
                QTest::addRow("%s '%s'", name, qPrintable(text))
                    << int(input) << text << row.toObject().value(QLatin1String("server")).toString();
            }
        }
    }
    void validationTables()
    {
        QFETCH(int, input);
        QFETCH(QString, text);
        QFETCH(QString, verdict);
        const QString problem = InputRules::check(InputRules::Input(input), text);
        // A verdict has three forms: "ok" wants no problem at all, "refused" wants some problem
        // whatever its wording, and anything else is the exact message expected.
        if (verdict == QLatin1String("ok"))
            QCOMPARE(problem, QString());
        else if (verdict == QLatin1String("refused"))
            QVERIFY(!problem.isEmpty());
        else
            QCOMPARE(problem, verdict);
    }

    // The life of a login code, step by step on the manual clock: each step is a request and the
    // answer it must get.
    void otpLifecycle_data()
    {
        QTest::addColumn<QStringList>("steps"); // "otp", "login:<code|good|previous>", "wait:<s>"
        // One entry for each "otp" or "login" step. Waits produce none, so the cooldown row has
        // three steps but two answers.
        QTest::addColumn<QStringList>("answers");
        const QString sent = QStringLiteral("OTP sent successfully!");
        const QString bad = QStringLiteral("Invalid OTP!");
        const QString expired = QStringLiteral("OTP expired. Please request a new OTP.");
        QTest::newRow("the code signs in") << QStringList{"otp", "login:good"} << QStringList{sent, "ok"};
        // Only one code was sent, so "previous" falls back to that same code and the last step
        // replays it. A used code is answered as expired, not as wrong.
        QTest::newRow("single use") << QStringList{"otp", "login:good", "login:previous"} << QStringList{sent, "ok", expired};
        // This row and the next one stand on either side of the 300-second life of a login code:
        // 301 seconds is too late and 240 is in time.
        QTest::newRow("expired after five minutes")
            << QStringList{"otp", "wait:301", "login:good"} << QStringList{sent, expired};
        QTest::newRow("still good at four minutes") << QStringList{"otp", "wait:240", "login:good"} << QStringList{sent, "ok"};
        QTest::newRow("a wrong code costs an attempt")
            << QStringList{"otp", "login:0000", "login:good"} << QStringList{sent, bad, "ok"};
        // Five misses are each answered as wrong, and the fifth also spends the code, so the right
        // code on the sixth try finds nothing live.
        QTest::newRow("the fifth miss uses it up")
            << QStringList{"otp", "login:0000", "login:0000", "login:0000", "login:0000", "login:0000", "login:good"}
            << QStringList{sent, bad, bad, bad, bad, bad, expired};
        // The cooldown is 60 seconds and the message gives what is left of it: 60 - 30 = 30.
        QTest::newRow("cooldown") << QStringList{"otp", "wait:30", "otp"}
                                  << QStringList{sent, "Please wait 30 seconds before requesting a new OTP."};
        // The first code is compared with the live second one and counts as a miss, which is why
        // the answer is "Invalid OTP!" and not the expired message. One miss leaves the new code
        // usable.
        QTest::newRow("a resend supersedes the code")
            << QStringList{"otp", "wait:61", "otp", "login:previous", "login:good"} << QStringList{sent, sent, bad, "ok"};
        // The sends fall at 0, 61, 122, 183 and 244 seconds, clear of the cooldown. The sixth, at
        // 305, can therefore only meet the hourly cap. The last comes at 3905, more than an hour
        // after even the fifth.
        QTest::newRow("five an hour") << QStringList{"otp", "wait:61", "otp", "wait:61", "otp", "wait:61", "otp", "wait:61",
                                                     "otp", "wait:61", "otp", "wait:3600", "otp"}
                                      << QStringList{sent, sent, sent, sent, sent, "Too many requests. Please try again later.", sent};
    }
    // Registers the number from one connection and plays the steps on a second one as another
    // device, so a login here does not lean on the binding the registration made.
    void otpLifecycle()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, answers);
        Rig rig;
        auto phone = rig.f.connect();
        const QString mobile = QStringLiteral("9876543210");
        rig.registerMobile(phone, mobile);
        rig.advance(3600 * 24); // a fresh day for the number's caps
        auto other = rig.f.connect();
        // good is the newest code sent and previous the one before it. Both are empty until a step
        // sends a code.
        QString good, previous;
        QStringList got;
        for (const QString &step : steps) {
            if (step.startsWith(QLatin1String("wait:"))) {
                rig.advance(step.mid(5).toDouble());
                continue;
            }
            if (step == QLatin1String("otp")) {
                const BaseDataModel a = rig.rpc(other, RPC::GET_OTP, {{"MobNo", mobile}, {"OTPType", "Login"}});
                // No code ever travels in an answer.
                QVERIFY(a.Data.isNull() || a.Data.toObject().value(QLatin1String("Otp")).isNull());
                // A refused request sends nothing, so the codes stay as they are. Shifting them on
                // a cooldown answer would make previous equal to good and spoil the steps that
                // follow.
                if (a.Status) {
                    previous = good;
                    good = rig.lastCode();
                }
                got << a.Message;
                continue;
            }
            // Cuts off the six characters of "login:". What is left is either a literal code or
            // one of the two names resolved below.
            QString code = step.mid(6);
            // Were the live code 0000 by chance, the step meant as a miss would sign in; 1111 then
            // takes its place.
            if (code == QLatin1String("0000") && good == code)
                code = QStringLiteral("1111"); // a miss must miss
            if (code == QLatin1String("good"))
                code = good;
            else if (code == QLatin1String("previous"))
                code = previous.isEmpty() ? good : previous;
            // A login code travels in the Pin field, the same field that carries a session secret
            // in other tests.
            const BaseDataModel a = rig.rpc(other, RPC::LOGIN_USER, {{"MobNo", mobile}, {"Pin", code}, {"DeviceId", "dev-2"}});
            // An accepted login is noted as "ok" so that the rows need not spell out its message;
            // a refused one must match word for word.
            got << (a.Status ? QStringLiteral("ok") : a.Message);
        }
        QCOMPARE(got, answers);
    }

    // Which purpose a code is for, and what each purpose demands of the number.
    void otpPurpose_data()
    {
        // A row gives only what matters to it. The test adds its usual number unless the row names
        // one itself, as the bad-number row does.
        QTest::addColumn<QJsonObject>("request");
        QTest::addColumn<bool>("registered"); // the number belongs to an account already
        QTest::addColumn<QString>("answer");
        // Empty when the request must be refused, which also means that no message may be sent.
        QTest::addColumn<QString>("purpose");
        const QString sent = QStringLiteral("OTP sent successfully!");
        QTest::newRow("login, registered") << QJsonObject{{"OTPType", "Login"}} << true << sent << "login";
        QTest::newRow("login, unknown") << QJsonObject{{"OTPType", "Login"}} << false
                                        << "Mobile No. is not registered. Please register first!" << "";
        // With neither a type nor a name, a number that has an account is taken to want a login
        // code. resendKeepsThePurpose covers the same request for a number in the middle of
        // registering.
        QTest::newRow("resend without a type") << QJsonObject{} << true << sent << "login";
        QTest::newRow("registration") << QJsonObject{{"UName", "Ravi"}, {"ReferralCode", "WELCOME"}} << false << sent << "register";
        QTest::newRow("registration, taken") << QJsonObject{{"UName", "Ravi"}} << true
                                             << "Mobile No. already registered. Please login!" << "";
        QTest::newRow("registration, bad name") << QJsonObject{{"UName", "fakeking"}} << false
                                                << "This user name is not allowed!" << "";
        QTest::newRow("registration, bad PIN") << QJsonObject{{"UName", "Ravi"}, {"PIN", "12345"}} << false
                                               << "Pin must be of 6 characters.!" << "";
        QTest::newRow("registration, unknown referral") << QJsonObject{{"UName", "Ravi"}, {"ReferralCode", "NOPE99"}} << false
                                                        << "Invalid referral code!" << "";
        // The type alone is enough here: the request carries no name or referral code and still
        // gets a registration code.
        QTest::newRow("resend of a registration") << QJsonObject{{"OTPType", "Reg"}} << false << sent << "register";
        QTest::newRow("a bad number") << QJsonObject{{"MobNo", "5876543210"}} << false << "Invalid Mobile No.!" << "";
    }
    void otpPurpose()
    {
        QFETCH(QJsonObject, request);
        QFETCH(bool, registered);
        QFETCH(QString, answer);
        QFETCH(QString, purpose);
        Rig rig;
        auto c = rig.f.connect();
        const QString mobile = QStringLiteral("9123456789");
        if (registered)
            rig.registerMobile(c, mobile);
        // Registering the number has already left a message in the outbox, so the test counts from
        // here: for "login, registered" it goes from 1 to 2.
        const int before = rig.outbox.recent(50).size();
        if (!request.contains(QLatin1String("MobNo")))
            request.insert(QStringLiteral("MobNo"), mobile);
        const BaseDataModel a = rig.rpc(c, RPC::GET_OTP, request);
        QCOMPARE(a.Message, answer);
        const QJsonArray sent = rig.outbox.recent(50);
        // The count catches a refusal that sends a code all the same, which the answer's text
        // alone would not show.
        QCOMPARE(sent.size(), before + (purpose.isEmpty() ? 0 : 1));
        if (!purpose.isEmpty())
            QCOMPARE(sent.last().toObject().value(QLatin1String("purpose")).toString(), purpose);
    }

    // Every handler that acts for a user, asked as the user, for another user, unbound, with a
    // revoked session and for an inactive account: the answer, and nothing changed when refused.
    void identityMatrix_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("who"); // own, foreign, unbound, revoked, inactive
        QTest::addColumn<QString>("answer");
        // The names are written out as they go over the wire. Five methods and five callers make
        // 25 rows, so a new handler that acts for a user is covered by adding its name.
        const char *methods[] = {"updatefcmtoken", "currentgame", "getprofile", "getusercoinbalanceguid", "mobileverification"};
        for (const char *method : methods) {
            const bool profile = QLatin1String(method) == QLatin1String("getprofile");
            // The matrix's request names no number: the handler itself is reached, and refuses it.
            const bool verification = QLatin1String(method) == QLatin1String("mobileverification");
            // For mobileverification the complaint about the number is the good outcome: it shows
            // that the identity checks let the caller through.
            QTest::addRow("%s own", method) << method << "own" << (verification ? "Invalid Mobile No.!" : "ok");
            QTest::addRow("%s foreign", method) << method << "foreign" << "Unauthorised request!";
            QTest::addRow("%s unbound", method) << method << "unbound" << "Session expired. Please login again.";
            QTest::addRow("%s revoked", method) << method << "revoked" << "Session expired. Please login again.";
            // A closed account still reads its own profile: that is how the client learns it is closed.
            QTest::addRow("%s inactive", method) << method << "inactive"
                                                 << (profile ? "ok" : "Your account is inactive. Please contact support.");
        }
    }
    void identityMatrix()
    {
        QFETCH(QString, method);
        QFETCH(QString, who);
        QFETCH(QString, answer);
        Rig rig;
        auto asha = rig.f.connect();
        auto ravi = rig.f.connect();
        const auto a = rig.registerMobile(asha, QStringLiteral("9000000001"));
        const auto r = rig.registerMobile(ravi, QStringLiteral("9000000002"), QStringLiteral("dev-9"));
        QVERIFY(!a.userId.isEmpty() && !r.userId.isEmpty());

        // A third connection, because the two above were bound by their registrations. Left alone,
        // it is the "unbound" case.
        auto caller = rig.f.connect();
        QString id = a.userId;
        // These three cases start from a properly bound caller. The secret is good only with the
        // device it was issued to, hence dev-1.
        if (who == QLatin1String("own") || who == QLatin1String("foreign") || who == QLatin1String("inactive")) {
            rig.f.invoke(caller, QStringLiteral("ConnectUser"), {{"UserId", a.userId}, {"UserToken", a.secret}, {"DeviceId", "dev-1"}});
            QCOMPARE(caller.calls.last().method, QStringLiteral("OnConnectUser"));
        }
        // The caller stays bound as the first user and merely names the second in the request.
        if (who == QLatin1String("foreign"))
            id = r.userId;
        // Connects, logs out and tries again with the same secret. The failed retry shows that the
        // session itself is gone, not just the connection's binding.
        if (who == QLatin1String("revoked")) {
            rig.f.invoke(caller, QStringLiteral("ConnectUser"), {{"UserId", a.userId}, {"UserToken", a.secret}, {"DeviceId", "dev-1"}});
            rig.push.logout(a.userId, {});
            rig.f.invoke(caller, QStringLiteral("ConnectUser"), {{"UserId", a.userId}, {"UserToken", a.secret}, {"DeviceId", "dev-1"}});
            QCOMPARE(caller.calls.last().method, QStringLiteral("OnConnectUserFailed"));
        }
        // Has to come after ConnectUser, since the session check refuses a closed account and the
        // caller would then be unbound instead of inactive.
        if (who == QLatin1String("inactive"))
            QVERIFY(rig.f.profiles->setActive(a.userId, false));

        // Taken once the set-up is finished, as connecting and closing an account may write rows
        // of their own.
        const QString before = rig.snapshot();
        // One request serves the five methods, so it carries the fields of the push token update
        // for the others too.
        const BaseDataModel got = rig.rpc(caller, method, {{"UserId", id}, {"DeviceId", "dev-1"}, {"DeviceToken", "dev-push-new"}});
        QCOMPARE(got.Status ? QStringLiteral("ok") : got.Message, answer);
        // A successful token update is the one case that is meant to write. The other successes
        // are reads and must leave the rows alone, just as a refusal must.
        if (!got.Status || method != QLatin1String("updatefcmtoken"))
            QCOMPARE(rig.snapshot(), before);
    }

    // A refused sign-in changes nothing and binds nothing.
    void refusedSignIns_data()
    {
        // The secrets do not exist yet when the rows are made, so $ASHA and $RAVI stand in for
        // them and are replaced after the registrations.
        QTest::addColumn<QJsonObject>("login");
        QTest::addColumn<QString>("answer");
        QTest::newRow("another user's secret") << QJsonObject{{"MobNo", "9000000001"}, {"Pin", "$RAVI"}, {"DeviceId", "dev-1"}}
                                               << "Session expired. Please login again.";
        // The secret is real but was issued to dev-1, and a session holds for the pair of user and
        // device.
        QTest::newRow("own secret, other device") << QJsonObject{{"MobNo", "9000000001"}, {"Pin", "$ASHA"}, {"DeviceId", "dev-9"}}
                                                  << "Session expired. Please login again.";
        QTest::newRow("no device") << QJsonObject{{"MobNo", "9000000001"}, {"Pin", "$ASHA"}} << "Session expired. Please login again.";
        QTest::newRow("unknown number") << QJsonObject{{"MobNo", "9000000003"}, {"Pin", "1234"}, {"DeviceId", "dev-1"}}
                                        << "Mobile No. is not registered. Please register first!";
        // Four digits are taken as a login code. The code that registered the number is used up,
        // so none is live and the answer is "expired", not "wrong".
        QTest::newRow("no live code") << QJsonObject{{"MobNo", "9000000001"}, {"Pin", "1234"}, {"DeviceId", "dev-1"}}
                                      << "OTP expired. Please request a new OTP.";
        QTest::newRow("unknown Google subject") << QJsonObject{{"LoginId", "123"}, {"Pin", "$ASHA"}, {"DeviceId", "dev-1"}}
                                                << "Session expired. Please login again.";
    }
    void refusedSignIns()
    {
        QFETCH(QJsonObject, login);
        QFETCH(QString, answer);
        Rig rig;
        auto asha = rig.f.connect();
        auto ravi = rig.f.connect();
        const auto a = rig.registerMobile(asha, QStringLiteral("9000000001"));
        const auto r = rig.registerMobile(ravi, QStringLiteral("9000000002"), QStringLiteral("dev-9"));
        if (login.value(QLatin1String("Pin")) == QLatin1String("$ASHA"))
            login.insert(QStringLiteral("Pin"), a.secret);
        if (login.value(QLatin1String("Pin")) == QLatin1String("$RAVI"))
            login.insert(QStringLiteral("Pin"), r.secret);
        // A fresh connection with no user, so the empty userOf at the end shows that the refused
        // login did not bind it.
        auto caller = rig.f.connect();
        const QString before = rig.snapshot();
        const BaseDataModel got = rig.rpc(caller, RPC::LOGIN_USER, login);
        QVERIFY(!got.Status);
        QCOMPARE(got.Message, answer);
        QCOMPARE(rig.snapshot(), before);
        QCOMPARE(rig.f.hub->userOf(caller.id), QString());
    }

    // The secret and the device are both right, so the refusal can only come from the account's
    // state.
    void inactiveAccountCannotSignIn()
    {
        Rig rig;
        auto c = rig.f.connect();
        const auto a = rig.registerMobile(c, QStringLiteral("9000000001"));
        QVERIFY(rig.f.profiles->setActive(a.userId, false));
        auto d = rig.f.connect();
        const BaseDataModel got = rig.rpc(d, RPC::LOGIN_USER, {{"MobNo", "9000000001"}, {"Pin", a.secret}, {"DeviceId", "dev-1"}});
        QCOMPARE(got.Message, QStringLiteral("Your account is inactive. Please contact support."));
        // The registration had made a session. Zero therefore means that this one no longer counts
        // as live either, not merely that the refused login added none.
        QCOMPARE(rig.store.liveSessions(a.userId, rig.now()), 0);
        QCOMPARE(rig.f.hub->userOf(d.id), QString());
    }

    // A sign-in answers the secret once, binds the connection and takes it from anyone else.
    void signInBindsAndRebinds()
    {
        Rig rig;
        auto c = rig.f.connect();
        const auto a = rig.registerMobile(c, QStringLiteral("9000000001"));
        QCOMPARE(rig.f.hub->userOf(c.id), a.userId);
        // The same connection now signs in as someone else, and the binding follows the latest
        // sign-in.
        const auto r = rig.registerMobile(c, QStringLiteral("9000000002"), QStringLiteral("dev-9"));
        QCOMPARE(rig.f.hub->userOf(c.id), r.userId);
        // The device's earlier session goes when a new one is made there.
        const BaseDataModel again = rig.rpc(c, RPC::LOGIN_USER, {{"MobNo", "9000000001"}, {"Pin", a.secret}, {"DeviceId", "dev-1"}});
        QVERIFY(again.Status);
        const QString renewed = again.Data.toObject().value(QLatin1String("Pin")).toString();
        // The new secret comes under two names with one value, and either serves for the next
        // sign-in.
        QCOMPARE(again.Data.toObject().value(QLatin1String("UserToken")).toString(), renewed);
        QVERIFY(!rig.store.checkSession(a.userId, QStringLiteral("dev-1"), a.secret, rig.now()));
        QVERIFY(rig.store.checkSession(a.userId, QStringLiteral("dev-1"), renewed, rig.now()));
        // Thirty days of silence end a session; use keeps it going.
        rig.advance(29 * 86400.0);
        QVERIFY(rig.store.checkSession(a.userId, QStringLiteral("dev-1"), renewed, rig.now()));
        rig.advance(29 * 86400.0);
        QVERIFY(rig.store.checkSession(a.userId, QStringLiteral("dev-1"), renewed, rig.now()));
        rig.advance(31 * 86400.0);
        QVERIFY(!rig.store.checkSession(a.userId, QStringLiteral("dev-1"), renewed, rig.now()));
    }

    void connectUserNeedsALiveToken_data()
    {
        // $OWN is replaced by the secret once the account exists; other text is sent as it stands.
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("device");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("own token, own device") << "$OWN" << "dev-1" << true;
        QTest::newRow("own token, other device") << "$OWN" << "dev-2" << false;
        QTest::newRow("wrong token") << "not-a-token" << "dev-1" << false;
        QTest::newRow("empty token") << "" << "dev-1" << false;
    }
    void connectUserNeedsALiveToken()
    {
        QFETCH(QString, token);
        QFETCH(QString, device);
        QFETCH(bool, accepted);
        Rig rig;
        auto c = rig.f.connect();
        const auto a = rig.registerMobile(c, QStringLiteral("9000000001"));
        // A second connection is needed because c is already bound by the registration and would
        // be accepted whatever token it sent.
        auto d = rig.f.connect();
        rig.f.invoke(d, QStringLiteral("ConnectUser"),
                     {{"UserId", a.userId}, {"UserToken", token == QLatin1String("$OWN") ? a.secret : token}, {"DeviceId", device}});
        QCOMPARE(d.calls.last().method, accepted ? QStringLiteral("OnConnectUser") : QStringLiteral("OnConnectUserFailed"));
        if (!accepted)
            QCOMPARE(d.calls.last().data.value(QLatin1String("Msg")).toString(), QStringLiteral("Session expired. Please login again."));
        // Checks the hub's own record besides the answer, so a refusal that still bound the
        // connection would be caught.
        QCOMPARE(rig.f.hub->userOf(d.id), accepted ? a.userId : QString());
        // The connection the sign-in came on needs no token.
        rig.f.invoke(c, QStringLiteral("ConnectUser"), {{"UserId", a.userId}, {"UserToken", ""}, {"DeviceId", "x"}});
        QCOMPARE(c.calls.last().method, QStringLiteral("OnConnectUser"));
    }

    // A user's request that overtakes the ConnectUser of a fresh connection waits for it, up to
    // five seconds; a connection that was signed out is answered at once.
    void requestsWaitForConnectUser()
    {
        Rig rig;
        // Installs the dispatcher again, this time with the hub's clock, which turns the waiting
        // on. The Rig installs it without a clock, and an unbound caller is then answered at once,
        // as identityMatrix expects.
        rig.dispatcher.install(*rig.f.hub, &rig.f.clock);
        auto c = rig.f.connect();
        const auto a = rig.registerMobile(c, QStringLiteral("9000000001"));

        auto d = rig.f.connect();
        // No answer yet means that the request is being held, since a refusal would have been
        // counted.
        QCOMPARE(rig.f.rpc(d, RPC::GET_PROFILE, QJsonObject{{"UserId", a.userId}}).size(), 0);
        // Marked after the request and before ConnectUser, so the one response counted below is
        // the answer to the held request.
        const qsizetype before = d.calls.size();
        rig.f.invoke(d, QStringLiteral("ConnectUser"), {{"UserId", a.userId}, {"UserToken", a.secret}, {"DeviceId", "dev-1"}});
        const auto answered = rig.f.responsesSince(d, before);
        QCOMPARE(answered.size(), 1);
        QVERIFY(answered[0].Status);

        auto e = rig.f.connect();
        QCOMPARE(rig.f.rpc(e, RPC::GET_PROFILE, QJsonObject{{"UserId", a.userId}}).size(), 0);
        const qsizetype quiet = e.calls.size();
        // 4.9 seconds are still inside the limit of five; the further 0.2 make 5.1 and end the
        // wait. This is the hub's clock, which rig.advance does not move.
        rig.f.clock.advance(4.9);
        QCOMPARE(rig.f.responsesSince(e, quiet).size(), 0);
        rig.f.clock.advance(0.2);
        const auto late = rig.f.responsesSince(e, quiet);
        QCOMPARE(late.size(), 1);
        QCOMPARE(late[0].Message, QStringLiteral("Session expired. Please login again."));

        rig.push.logout(a.userId, {});
        rig.f.collect(d); // the n_logout itself
        // d was bound earlier and then signed out, so there is no ConnectUser to wait for: the
        // answer comes without the clock moving.
        const auto atOnce = rig.f.rpc(d, RPC::GET_PROFILE, QJsonObject{{"UserId", a.userId}});
        QCOMPARE(atOnce.size(), 1);
        QVERIFY(!atOnce[0].Status);
    }

    void logoutRevokesAndUnbinds()
    {
        Rig rig;
        auto c = rig.f.connect();
        const auto a = rig.registerMobile(c, QStringLiteral("9000000001"));
        // Marked before the logout, so what is collected afterwards is the push and not the
        // answers to the registration.
        const qsizetype before = c.calls.size();
        // One connection is bound to the user, and the call reports 1.
        QCOMPARE(rig.push.logout(a.userId, {}), 1);
        const auto pushed = rig.f.responsesSince(c, before);
        QCOMPARE(pushed.size(), 1);
        QCOMPARE(pushed[0].Method, QStringLiteral("n_logout"));
        QCOMPARE(pushed[0].Message, QStringLiteral("You have been logged out. Please login again."));
        QCOMPARE(rig.f.hub->userOf(c.id), QString());
        QCOMPARE(rig.store.liveSessions(a.userId, rig.now()), 0);
    }

    // Registration takes its kind from what the request carries.
    void registrationKinds_data()
    {
        QTest::addColumn<QString>("idToken"); // "$GOOD", a problem's name, or empty
        QTest::addColumn<QString>("loginId");
        QTest::addColumn<bool>("freePlay");
        QTest::addColumn<QString>("answer");
        // The tokens are signed while the rows are made, before a Rig exists, so their times are
        // reckoned from Epoch, where the Rig's clock will start.
        const qint64 later = Epoch / 1000 + 600;
        // Twenty-one digits do not fit a 64-bit integer, so a subject is handled as text
        // throughout.
        const QString sub = QStringLiteral("100000000000000000001");
        const QString failed = QStringLiteral("Google sign-in could not be verified.");
        QTest::newRow("Google") << googleToken(sub, ClientId, later) << sub << false << "ok";
        // From here to "no token", each row spoils one thing: audience, expiry, signature, issuer,
        // subject, or the token's presence. They share one answer, which does not tell the caller
        // what was wrong.
        QTest::newRow("Google, wrong audience") << googleToken(sub, QStringLiteral("someone-else"), later) << sub << false << failed;
        QTest::newRow("Google, expired") << googleToken(sub, ClientId, Epoch / 1000 - 1) << sub << false << failed;
        QTest::newRow("Google, bad signature") << googleToken(sub, ClientId, later, QByteArray(32, 'x')) << sub << false << failed;
        QTest::newRow("Google, other issuer") << googleToken(sub, ClientId, later, IdpKey, QStringLiteral("evil")) << sub << false
                                              << failed;
        // The token is valid in itself but names a different subject from the LoginId, so the
        // claimed identity has to match the signed one.
        QTest::newRow("Google, another subject") << googleToken(sub, ClientId, later) << QStringLiteral("100000000000000000002")
                                                 << false << failed;
        QTest::newRow("Google, no token") << QString() << sub << false << failed;
        QTest::newRow("guest in free play") << QString() << Guest << true << "ok";
        QTest::newRow("guest outside free play") << QString() << Guest << false << "Guest play is available in free-play mode only.";
    }
    void registrationKinds()
    {
        QFETCH(QString, idToken);
        QFETCH(QString, loginId);
        QFETCH(bool, freePlay);
        QFETCH(QString, answer);
        Rig rig(freePlay);
        auto c = rig.f.connect();
        const QString before = rig.snapshot();
        // RegisterType says GOOGLE for the guest rows too, and they are still handled as guests,
        // so the kind does not depend on that field.
        const QJsonObject request{{"LoginId", loginId}, {"PIN", loginId}, {"UName", "Asha Rao"}, {"Email", "asha@example.com"},
                                  {"MobNo", ""}, {"DeviceId", "dev-1"}, {"IdToken", idToken}, {"RegisterType", "GOOGLE"}};
        const BaseDataModel got = rig.rpc(c, RPC::REGISTER_USER, request);
        QCOMPARE(got.Status ? QStringLiteral("ok") : got.Message, answer);
        // The refused rows end here, and none of them may have left a row behind.
        if (!got.Status) {
            QCOMPARE(rig.snapshot(), before);
            return;
        }
        // Once known, the same identity signs in to the same account, on any device for Google
        // and per device for a guest.
        const QString userId = got.Data.toObject().value(QLatin1String("UserId")).toString();
        // The profile names what the account signs in with, so the device can sign in again.
        QCOMPARE(got.Data.toObject().value(QLatin1String("LoginId")).toString(), loginId);
        const BaseDataModel again = rig.rpc(c, RPC::REGISTER_USER, request);
        QCOMPARE(again.Data.toObject().value(QLatin1String("UserId")).toString(), userId);
        QJsonObject elsewhere = request;
        elsewhere.insert(QStringLiteral("DeviceId"), QStringLiteral("dev-2"));
        const BaseDataModel other = rig.rpc(c, RPC::REGISTER_USER, elsewhere);
        // The two sides must agree. For Google the ids match and loginId differs from Guest, so
        // true equals true. For a guest a new device gets a new account, so false equals false.
        QCOMPARE(other.Data.toObject().value(QLatin1String("UserId")).toString() == userId, loginId != Guest);
    }

    // The welcome bonus comes with a mobile registration when it is live, once per number and device.
    void welcomeBonusOnce()
    {
        Rig rig(false, true);
        auto c = rig.f.connect();
        const auto a = rig.registerMobile(c, QStringLiteral("9000000001"), QStringLiteral("dev-1"));
        QCOMPARE(rig.f.wallet->balance(a.userId)->bonus, 1000);
        // A new number on a device that has had the bonus gets nothing. The next registration
        // changes both number and device and is credited again. One connection serves for the
        // three, so the connection plays no part in the rule.
        const auto b = rig.registerMobile(c, QStringLiteral("9000000002"), QStringLiteral("dev-1"));
        QCOMPARE(rig.f.wallet->balance(b.userId)->bonus, 0);
        const auto d = rig.registerMobile(c, QStringLiteral("9000000003"), QStringLiteral("dev-2"));
        QCOMPARE(rig.f.wallet->balance(d.userId)->bonus, 1000);
    }

    void referralThrottle()
    {
        Rig rig;
        auto c = rig.f.connect();
        QStringList got;
        // The first request also shows that spaces and letter case are ignored. By the eleventh
        // the connection's allowance within the minute is spent, and the throttle answers before
        // the code is looked at. The answers in between are not checked.
        for (int i = 0; i < 11; ++i)
            got << rig.rpc(c, RPC::VALIDATE_REFERRAL, {{"ReferralCode", i == 0 ? " welcome " : "NOPE99"}}).Message;
        QCOMPARE(got.first(), QStringLiteral("Referral code applied!"));
        QCOMPARE(got[1], QStringLiteral("Invalid referral code!"));
        QCOMPARE(got.last(), QStringLiteral("Too many requests. Please try again later."));
        // Another connection has its own count; a minute later this one has a new one.
        auto d = rig.f.connect();
        QCOMPARE(rig.rpc(d, RPC::VALIDATE_REFERRAL, {{"ReferralCode", "WELCOME"}}).Message, QStringLiteral("Referral code applied!"));
        rig.advance(60);
        QCOMPARE(rig.rpc(c, RPC::VALIDATE_REFERRAL, {{"ReferralCode", "WELCOME"}}).Message, QStringLiteral("Referral code applied!"));
    }

    // The counters live in the database: a new store on the same file (a restart) keeps them.
    void throttleSurvivesRestart()
    {
        HubFixture f;
        {
            // The block ends this store's life before the second one opens, so nothing kept in
            // memory can carry the count over.
            SignInStore store(*f.db, OtpKey);
            // The arguments are the counter's key, a window of 60000 ms, a limit of 3 and the
            // present time. Three hits are let through and use up the limit.
            for (int i = 0; i < 3; ++i)
                QVERIFY(store.hit(QStringLiteral("ref:x"), 60000, 3, Epoch).allowed);
        }
        SignInStore again(*f.db, OtpKey);
        // The fourth hit comes 1000 ms into the window, so 60000 - 1000 = 59000 ms are left. The
        // window runs from the first hit and is not stretched by later ones.
        const auto hit = again.hit(QStringLiteral("ref:x"), 60000, 3, Epoch + 1000);
        QVERIFY(!hit.allowed);
        QCOMPARE(hit.retryAfterMs, 59000);
    }

    void pushTokenMoves()
    {
        Rig rig;
        auto c = rig.f.connect();
        const auto a = rig.registerMobile(c, QStringLiteral("9000000001"));
        QVERIFY(rig.rpc(c, RPC::UPDATE_FCM_TOKEN, {{"UserId", a.userId}, {"DeviceId", "dev-1"}, {"DeviceToken", "dev-push-7"}}).Status);
        // Registering on the same connection binds it to the second user, so the update below is
        // made by the token's new owner.
        const auto r = rig.registerMobile(c, QStringLiteral("9000000002"), QStringLiteral("dev-9"));
        QVERIFY(rig.rpc(c, RPC::UPDATE_FCM_TOKEN, {{"UserId", r.userId}, {"DeviceId", "dev-9"}, {"DeviceToken", "dev-push-7"}}).Status);
        QCOMPARE(rig.store.pushToken(r.userId, QStringLiteral("dev-9")).value_or(QString()), QStringLiteral("dev-push-7"));
        // The fallback "no row" tells two outcomes apart: the first device must still have its
        // row, with the token emptied, so a deleted row would fail here.
        QCOMPARE(rig.store.pushToken(a.userId, QStringLiteral("dev-1")).value_or(QStringLiteral("no row")), QString());
    }

    // A resend that names no purpose continues the number's live code.
    void resendKeepsThePurpose()
    {
        Rig rig;
        auto c = rig.f.connect();
        QVERIFY(rig.rpc(c, RPC::GET_OTP, {{"MobNo", "9123456789"}, {"UName", "Ravi"}, {"ReferralCode", "WELCOME"}}).Status);
        // Past the 60-second cooldown, yet well within the life of the first code, so the number
        // still has a live code whose purpose can be carried on.
        rig.advance(61);
        // The number has no account, so treating this as a login request would be refused. The
        // live registration code decides instead.
        QVERIFY(rig.rpc(c, RPC::GET_OTP, {{"MobNo", "9123456789"}}).Status);
        QCOMPARE(rig.outbox.recent(1).at(0).toObject().value(QLatin1String("purpose")).toString(), QStringLiteral("register"));
        // The new code registers; the first one was superseded.
        const BaseDataModel made = rig.rpc(c, RPC::REGISTER_USER, {{"MobNo", "9123456789"}, {"UName", "Ravi"}, {"Otp", rig.lastCode()},
                                                                   {"DeviceId", "dev-1"}, {"ReferralCode", "WELCOME"}});
        QVERIFY(made.Status);
    }

    // The identity stand-in's shapes, which the client's chooser reads.
    void identityProvider()
    {
        Rig rig;
        DevEndpoint idp(rig.outbox, IdpKey, ClientId, QStringLiteral("Asha Rao <asha@example.com>"), [&rig] { return rig.now(); });
        // Only the local machine is served; a request from another host gets 403.
        QCOMPARE(idp.accounts(QHostAddress(QStringLiteral("192.0.2.7"))).status, 403);
        // The list starts with the one identity given to the constructor, which is split into a
        // name and an address.
        const auto listed = QJsonDocument::fromJson(idp.accounts(QHostAddress::LocalHost).body).object();
        const QJsonArray accounts = listed.value(QLatin1String("accounts")).toArray();
        QCOMPARE(accounts.size(), 1);
        const QString sub = accounts[0].toObject().value(QLatin1String("sub")).toString();
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9]{21}$")).match(sub).hasMatch());
        // The subject is worked out from the mail address without regard to letter case, so one
        // address leads to one account however it is typed.
        QCOMPARE(sub, DevEndpoint::subjectOf(QStringLiteral("ASHA@example.com")));

        // Asking for a token with an unknown address adds that identity to the list and answers
        // with its subject, name and signed token.
        const auto added = idp.token(QHostAddress::LocalHost, {{"email", "meera@example.com"}, {"name", "Meera"}});
        QCOMPARE(added.status, 200);
        const QJsonObject answer = QJsonDocument::fromJson(added.body).object();
        QCOMPARE(answer.value(QLatin1String("sub")).toString(), DevEndpoint::subjectOf(QStringLiteral("meera@example.com")));
        QCOMPARE(answer.value(QLatin1String("name")).toString(), QStringLiteral("Meera"));
        // The token is verified against the same issuer, audience and key as the sign-in handlers
        // use, so passing here means that they would take it too. The time is given in seconds.
        const auto claims = IdToken::verify(answer.value(QLatin1String("id_token")).toString(), IdpKey,
                                            {QLatin1String(SignInRpcs::IdpIssuer), ClientId, rig.now() / 1000});
        QVERIFY(claims);
        QCOMPARE(qint64(claims->value(QLatin1String("exp")).toDouble()), rig.now() / 1000 + 600);
        // A subject alone cannot create an identity, so an unknown one is 404. The count of two
        // below shows that this request added nothing.
        QCOMPARE(idp.token(QHostAddress::LocalHost, {{"sub", "123"}}).status, 404);
        QCOMPARE(QJsonDocument::fromJson(idp.accounts(QHostAddress::LocalHost).body).object().value(QLatin1String("accounts")).toArray().size(), 2);
    }

    // The life of a mobile verification code, step by step on the manual clock. The caller is a
    // Google account; Ravi's account has the number 9000000002 verified.
    void mobileVerification_data()
    {
        // "get[:number[:type]]", "verify:<good|previous|other-code|000000|1234>[:number]",
        // "other-get" (a second Google account asks for the caller's number), "foreign", "wait:<s>"
        QTest::addColumn<QStringList>("steps");
        // One entry for each step except the waits.
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("verified"); // the caller's verified number at the end, or empty
        const QString sent = QStringLiteral("OTP sent successfully!");
        const QString done = QStringLiteral("Mobile No. verified.");
        const QString bad = QStringLiteral("Invalid OTP!");
        const QString expired = QStringLiteral("OTP expired. Please request a new OTP.");
        const QString mine = QStringLiteral("9123456789");
        QTest::newRow("get, then verify") << QStringList{"get", "verify:good"} << QStringList{sent, done} << mine;
        QTest::newRow("a wrong code costs an attempt")
            << QStringList{"get", "verify:000000", "verify:good"} << QStringList{sent, bad, done} << mine;
        QTest::newRow("the fifth miss uses it up")
            << QStringList{"get", "verify:000000", "verify:000000", "verify:000000", "verify:000000", "verify:000000", "verify:good"}
            << QStringList{sent, bad, bad, bad, bad, bad, expired} << "";
        // Compare the row above: five six-digit misses spend the code, while five codes of the
        // wrong length get the same answer but are not counted, so the right code still works.
        QTest::newRow("a four-digit code is refused and costs nothing")
            << QStringList{"get", "verify:1234", "verify:1234", "verify:1234", "verify:1234", "verify:1234", "verify:good"}
            << QStringList{sent, bad, bad, bad, bad, bad, done} << mine;
        // A verification code lives for 600 seconds, twice as long as a login code: 540 is in time
        // and 601 is too late.
        QTest::newRow("still good at nine minutes") << QStringList{"get", "wait:540", "verify:good"} << QStringList{sent, done} << mine;
        QTest::newRow("expired after ten minutes")
            << QStringList{"get", "wait:601", "verify:good"} << QStringList{sent, expired} << "";
        QTest::newRow("single use") << QStringList{"get", "verify:good", "verify:good"}
                                    << QStringList{sent, done, expired} << mine;
        QTest::newRow("a resend supersedes the code")
            << QStringList{"get", "wait:61", "get", "verify:previous", "verify:good"} << QStringList{sent, sent, bad, done} << mine;
        QTest::newRow("cooldown") << QStringList{"get", "wait:30", "get"}
                                  << QStringList{sent, "Please wait 30 seconds before requesting a new OTP."} << "";
        // A code belongs to the number it was sent to. For the other number there is no live code
        // at all, hence "expired" and not "invalid".
        QTest::newRow("a code for one number proves no other")
            << QStringList{"get", "verify:good:9123456780"} << QStringList{sent, expired} << "";
        // It belongs to the user as well: the number is the same, but the caller has asked for no
        // code, so there is nothing to compare with.
        QTest::newRow("another user's code proves nothing for the caller")
            << QStringList{"other-get", "verify:other-code"} << QStringList{sent, expired} << "";
        QTest::newRow("a number verified on another account")
            << QStringList{"get:9000000002"} << QStringList{"This mobile no. is already linked to another account!"} << "";
        // The wait takes the request past the cooldown, so the refusal is due to the number being
        // verified already.
        QTest::newRow("the caller's own verified number")
            << QStringList{"get", "verify:good", "wait:61", "get"}
            << QStringList{sent, done, "This mobile no. is already verified!"} << mine;
        QTest::newRow("a second number once one is verified")
            << QStringList{"get", "verify:good", "wait:61", "get:9123456780"}
            << QStringList{sent, done, "Your account already has a verified mobile no.!"} << mine;
        QTest::newRow("a bad number") << QStringList{"get:5123456789"} << QStringList{"Invalid Mobile No.!"} << "";
        QTest::newRow("a foreign UserId") << QStringList{"foreign"} << QStringList{"Unauthorised request!"} << "";
        // The trailing colon leaves an empty third part, so the request goes out with an empty
        // type. Without the colon the step would default to GET_OTP.
        QTest::newRow("no type") << QStringList{"get:9123456789:"} << QStringList{"Invalid request!"} << "";
    }
    void mobileVerification()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, answers);
        QFETCH(QString, verified);
        Rig rig;
        auto ravi = rig.f.connect();
        // Three accounts take part: one that holds a verified number, the Google account under
        // test, and a second Google account that asks for codes of its own.
        const auto r = rig.registerMobile(ravi, QStringLiteral("9000000002"), QStringLiteral("dev-9"));
        auto c = rig.f.connect();
        const QString me = rig.registerGoogle(c, QStringLiteral("100000000000000000001"));
        auto meera = rig.f.connect();
        const QString m = rig.registerGoogle(meera, QStringLiteral("100000000000000000002"), QStringLiteral("dev-7"));
        QVERIFY(!me.isEmpty() && !m.isEmpty());
        const QString mine = QStringLiteral("9123456789");
        QString good, previous, otherCode;
        QStringList got;
        for (const QString &step : steps) {
            const QStringList parts = step.split(QLatin1Char(':'));
            const QString what = parts[0];
            if (what == QLatin1String("wait")) {
                rig.advance(parts[1].toDouble());
                continue;
            }
            // Counted afresh for each step: an accepted request for a code adds exactly one
            // message, and a refusal or a verification adds none.
            const int before = rig.outbox.recent(50).size();
            BaseDataModel a;
            if (what == QLatin1String("get") || what == QLatin1String("other-get") || what == QLatin1String("foreign")) {
                const bool asOther = what == QLatin1String("other-get");
                // The number of parts decides, not whether the third is empty, and this is what
                // lets a row send an empty type.
                const QString type = parts.size() > 2 ? parts[2] : QStringLiteral("GET_OTP");
                if (what == QLatin1String("foreign")) {
                    // This comparison is made for the foreign step alone, as a refusal there must
                    // not touch either account.
                    const QString unchanged = rig.snapshot();
                    a = rig.verify(c, r.userId, type, mine);
                    QCOMPARE(rig.snapshot(), unchanged);
                } else {
                    a = rig.verify(asOther ? meera : c, asOther ? m : me, type, parts.value(1, mine));
                }
                const QJsonArray outbox = rig.outbox.recent(50);
                QCOMPARE(outbox.size(), before + (a.Status ? 1 : 0));
                if (a.Status) {
                    const QJsonObject sms = outbox.last().toObject();
                    const QString code = rig.lastCode();
                    // Six digits, sent for this purpose, and nowhere but in the outbox.
                    QVERIFY(QRegularExpression(QStringLiteral("^[0-9]{6}$")).match(code).hasMatch());
                    QCOMPARE(sms.value(QLatin1String("purpose")).toString(), QStringLiteral("verify_mobile"));
                    QVERIFY(a.Data.isNull() || a.Data.toObject().isEmpty());
                    QVERIFY(!a.Message.contains(code));
                    // The other account's code is kept apart, so that it does not pass for the
                    // caller's own in a later "good" or "previous" step.
                    if (asOther) {
                        otherCode = code;
                    } else {
                        previous = good;
                        good = code;
                    }
                }
            } else {
                QString code = parts[1];
                // The names are resolved first. Only a literal can then still equal the live code
                // by chance, and it is swapped for another so that the step remains a miss.
                if (code == QLatin1String("good"))
                    code = good;
                else if (code == QLatin1String("previous"))
                    code = previous;
                else if (code == QLatin1String("other-code"))
                    code = otherCode;
                else if (code == good)
                    code = QStringLiteral("999999"); // a miss must miss
                // An optional third part replaces the number: "verify:good:9123456780" sends the
                // live code along with a number it was not issued for.
                a = rig.verify(c, me, QStringLiteral("VERIFY_MOBILE"), parts.value(2, mine), code);
                QCOMPARE(rig.outbox.recent(50).size(), before);
            }
            got << a.Message;
        }
        QCOMPARE(got, answers);
        const auto account = rig.store.account(me);
        QVERIFY(account);
        // A number on the account counts only if it is marked as verified; otherwise the row
        // expects an empty string.
        QCOMPARE(account->mobileVerified ? account->mobNo : QString(), verified);
        // The verified number signs in with a login code from now on; Ravi's account is untouched.
        QCOMPARE(rig.store.byVerifiedMobile(QStringLiteral("9000000002"))->userId, r.userId);
        if (!verified.isEmpty())
            QCOMPARE(rig.store.byVerifiedMobile(verified)->userId, me);
    }

    // The welcome bonus comes with the verification when it is live, once per number and device,
    // in the verification's transaction; the balance is pushed after it.
    void mobileVerificationBonus()
    {
        // Free play is off and the bonus is live. These are Google accounts, so no bonus was due
        // at registration and the balance seen afterwards comes from the verification.
        Rig rig(false, true);
        struct Step
        {
            const char *sub;
            const char *device;
            const char *number;
            qint64 bonus; // the user's bonus wallet afterwards, in paise
            bool credited; // by this verification: the balance is pushed
        };
        // The four steps build on one another in a single database: the first uses up a device and
        // a number, the next two reuse one of them each, and the last is new in both and is
        // credited again.
        const Step steps[] = {
            {"100000000000000000001", "dev-1", "9100000001", 1000, true},
            {"100000000000000000002", "dev-1", "9100000002", 0, false}, // the device had it
            {"100000000000000000003", "dev-3", "9100000001", 0, false}, // the number had it (freed below)
            {"100000000000000000004", "dev-4", "9100000004", 1000, true},
        };
        for (const Step &step : steps) {
            // An operator let the first number go from its account: its bonus stays spent.
            QSqlQuery free(rig.f.db->db());
            // Runs in every pass. In the first it matches nothing, and in the second it frees the
            // number. Without it the third account would be told that the number is linked to
            // another account and never get as far as the bonus rule.
            QVERIFY(free.exec(QStringLiteral("UPDATE users SET MobileVerified = 0 WHERE MobNo = '9100000001'")));
            auto c = rig.f.connect();
            const QString user = rig.registerGoogle(c, QLatin1String(step.sub), QLatin1String(step.device));
            QVERIFY(!user.isEmpty());
            QCOMPARE(rig.verify(c, user, QStringLiteral("GET_OTP"), QLatin1String(step.number)).Message,
                     QStringLiteral("OTP sent successfully!"));
            // Marked after the code was asked for, so a balance push found below belongs to the
            // verification.
            const qsizetype before = c.calls.size();
            QCOMPARE(rig.verify(c, user, QStringLiteral("VERIFY_MOBILE"), QLatin1String(step.number), rig.lastCode()).Message,
                     QStringLiteral("Mobile No. verified."));
            QCOMPARE(rig.f.wallet->balance(user)->bonus, step.bonus);
            bool pushed = false;
            // Looks through everything the connection received, since the push arrives beside the
            // answer to the request and the order is not checked.
            for (const BaseDataModel &answer : rig.f.responsesSince(c, before))
                pushed = pushed || answer.Method == RPC::GET_USER_COIN_BALANCE;
            QCOMPARE(pushed, step.credited);
            // Keeps the steps more than a cooldown apart, so the next request for a code is not
            // refused for coming too soon.
            rig.advance(61);
        }
        QSqlQuery claims(rig.f.db->db());
        QVERIFY(claims.exec(QStringLiteral("SELECT COUNT(*) FROM bonus_claims WHERE Kind = 'welcome'")) && claims.next());
        // Four verifications, two credited: a refused bonus must not leave a claim behind.
        QCOMPARE(claims.value(0).toInt(), 2);
    }

    void logLinesAreMasked_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("masked");
        // The key stays readable and the value becomes four stars, whatever its length, so the log
        // does not show how long it was. UserId is left as it is.
        QTest::newRow("Guid") << R"({"UserId":"u1","Guid":"4f1c-22"})" << R"({"UserId":"u1","Guid":"****"})";
        QTest::newRow("UserToken") << "UserToken=abc.def&x=1" << "UserToken=****&x=1";
        QTest::newRow("push token") << R"("DeviceToken": "dev-push-1")" << R"("DeviceToken": "****")";
        QTest::newRow("Pin and Otp") << R"({"Pin":"1234","Otp":"9876"})" << R"({"Pin":"****","Otp":"****"})";
        QTest::newRow("bearer") << "Authorization: Bearer s3cr3t" << "Authorization: Bearer ****";
        // Whatever follows the question mark goes as a whole, up to the next space, without
        // looking at which parameters are there.
        QTest::newRow("query string") << "GET http://127.0.0.1:5/user/ledger/?userid=7&t=abc done"
                                      << "GET http://127.0.0.1:5/user/ledger/?*** done";
        QTest::newRow("path query") << "opened /dev/push?token=xyz" << "opened /dev/push?***";
        // The mobile number is left in the line; the Guid and the code are the parts that are
        // masked.
        QTest::newRow("mobile verification") << R"({"UserId":"u1","Guid":"g-1","VerificationReqType":"VERIFY_MOBILE","MobileNo":"9123456789","Otp":"482913"})"
                                             << R"({"UserId":"u1","Guid":"****","VerificationReqType":"VERIFY_MOBILE","MobileNo":"9123456789","Otp":"****"})";
        // A value without quotes is masked as well, and no quotes are added around the stars.
        QTest::newRow("mobile verification, code as a number") << R"({"VerificationReqType":"GET_OTP","Otp":482913})"
                                                               << R"({"VerificationReqType":"GET_OTP","Otp":****})";
        // The method's name contains "otp", but there is no key with a value, so the line must
        // come through unchanged.
        QTest::newRow("nothing secret") << "rpc::c1::getotp for anyone: ok" << "rpc::c1::getotp for anyone: ok";
    }
    void logLinesAreMasked()
    {
        QFETCH(QString, line);
        QFETCH(QString, masked);
        QCOMPARE(LogMask::line(line), masked);
    }
};

// Supplies main with a QCoreApplication, so the tests run without a display. The moc file is
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestServerSignIn)
#include "tst_server_signin.moc"
