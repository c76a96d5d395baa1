/*
 * Starts one real server process and drives it as clients would, over hub connections and plain
 * HTTP requests. Qt Test runs the private slots in the order they are declared, and the main tests
 * share that server with its accounts, its outbox file and its count of failed connects. Each flow
 * feeds the answer of one step, such as a code, a user id or a secret, into the next, so a failed
 * check ends that test function. The throttling test has to stay last; the house code test runs a
 * server of its own.
 */
#include "support/HubClient.h"
#include "support/ServerProcess.h"

#include <QFile>
#include <QTest>
#include <QUrl>

using namespace ludo::testing;

// Signing in against a running ludo-server over real sockets: a registration with the code read
// from the SMS outbox, a second device signing in with the secret, Google sign-in through the
// development identity provider, a guest, and a logout pushed by the admin command.
class TestServerSignInE2e : public QObject
{
    Q_OBJECT

    static inline const QByteArray AdminToken = "signin-admin-token-0123456789";
    // The other tests use different numbers, so the account made with this one belongs to
    // registerThenSignInAgain alone.
    static inline const QString Mobile = QStringLiteral("9876543210");

    // The guest number here has to match the LoginId, MobNo and PIN that googleAndGuest sends, and
    // the admin token is the bearer token of the push request.
    ServerProcess server{"GuestAccountNumber = 9000000000\n",
                         "[startup]\nIsFun = true\n[signin]\nPinHashRounds = 1000\n[admin]\nAdminToken = " + AdminToken + "\n"};

    // Text that does not parse, or is not an object, gives an empty object. Lookups then yield
    // undefined values, so a bad answer shows up as a failed comparison and not as a crash.
    static QJsonObject jsonOf(const QByteArray &text) { return QJsonDocument::fromJson(text).object(); }

    // The newest message of the outbox file, as the development stand-in wrote it.
    QJsonObject lastSms() const
    {
        // The file is opened afresh on each call, so messages the server added since the last call
        // are seen.
        QFile file(server.dataPath() + QStringLiteral("/outbox/sms.jsonl"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // Trimming drops the final newline, which would otherwise leave an empty last element:
        // "a\nb\n" becomes "a\nb" and splits into "a" and "b". An empty file still splits into one
        // empty element, so last() has something to return.
        const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
        return jsonOf(lines.last());
    }

    // Sends ConnectUser and waits for the next hub call. A set result only means that some call
    // arrived within 15 seconds; whether the server accepted the user is told by failed, which is
    // empty unless the call was OnConnectUserFailed. Callers that care have to check both.
    static std::optional<ludo::BaseDataModel> connectUser(HubClient &client, const QString &userId, const QString &token,
                                                          const QString &deviceId, QString *failed = nullptr)
    {
        // Counted before sending, so calls from earlier steps are not taken for the answer.
        const qsizetype before = client.calls.size();
        client.send(QStringLiteral("ConnectUser"),
                    {{"UserId", userId}, {"UserToken", token}, {"IpAddress", ""}, {"DeviceId", deviceId}});
        // qWaitFor keeps the event loop running while it waits, which the client's socket needs in
        // order to deliver anything.
        if (!QTest::qWaitFor([&] { return client.calls.size() > before; }, 15000))
            return std::nullopt;
        // The string is overwritten on success too, so a caller can reuse one variable without
        // seeing the message of an earlier attempt.
        if (failed)
            *failed = client.calls.last().first == QLatin1String("OnConnectUserFailed")
                          ? client.calls.last().second.value(QLatin1String("Msg")).toString()
                          : QString();
        // A blank model: callers only test that the optional is set.
        return ludo::BaseDataModel{};
    }

private Q_SLOTS:
    // If this check fails, Qt Test skips the test functions, and the server's error output becomes
    // the failure message.
    void initTestCase() { QVERIFY2(server.start(), server.errors().constData()); }
    void cleanupTestCase()
    {
        // The exit code is only meaningful once the process has ended, so the stop comes first. A
        // crash or an error on shutdown then fails the run even when the tests passed.
        server.stop();
        QCOMPARE(server.exitCode(), 0);
    }

    void registerThenSignInAgain()
    {
        HubClient phone(server.port(), server.key, server.iv);
        QVERIFY(phone.open());
        const auto sent = phone.rpc(QStringLiteral("getotp"),
                                    {{"MobNo", Mobile}, {"UName", "Asha"}, {"PIN", ""}, {"ReferralCode", "welcome"}});
        QVERIFY(sent && sent->Status);
        QCOMPARE(sent->Message, QStringLiteral("OTP sent successfully!"));
        // The answer must carry Otp as an explicit JSON null. A missing key would read as
        // undefined, for which isNull() is false, and a real code here would make the SMS
        // pointless.
        QVERIFY(sent->Data.toObject().value(QLatin1String("Otp")).isNull());

        const QJsonObject sms = lastSms();
        QCOMPARE(sms.value(QLatin1String("to")).toString(), Mobile);
        QCOMPARE(sms.value(QLatin1String("purpose")).toString(), QStringLiteral("register"));
        const auto mode = QFile::permissions(server.dataPath() + QStringLiteral("/outbox/sms.jsonl"));
        // Owner access and the group and other bits are checked apart, because Qt may also report
        // the current user's own bits and a comparison with one exact value would then fail.
        QVERIFY(mode.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QVERIFY(!(mode & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther)));
        // Takes what follows the last space, so "code is 1234" gives "1234". The message therefore
        // has to end with the code, without a full stop. Registration codes have 4 digits, those
        // for verifying a number 6.
        const QString code = sms.value(QLatin1String("text")).toString().section(QLatin1Char(' '), -1);
        QCOMPARE(code.size(), 4);

        const auto registered = phone.rpc(QStringLiteral("registeruser"),
                                          {{"MobNo", Mobile}, {"UName", "Asha"}, {"PIN", ""}, {"Otp", code},
                                           {"DeviceId", "phone-1"}, {"DeviceToken", "dev-push-1"}, {"ReferralCode", "WELCOME"},
                                           {"RegisterType", "GOOGLE"}});
        // No IdToken was sent, so the registration rests on the mobile number and its code even
        // though RegisterType says GOOGLE.
        QVERIFY(registered && registered->Status);
        const QJsonObject profile = registered->Data.toObject();
        const QString userId = profile.value(QLatin1String("UserId")).toString();
        const QString secret = profile.value(QLatin1String("Pin")).toString();
        QVERIFY(secret.size() >= 43);
        QCOMPARE(profile.value(QLatin1String("UserToken")).toString(), secret);
        QVERIFY(profile.value(QLatin1String("IsMobileVerified")).toBool());
        // The connection the registration came on acts as the user at once.
        const auto own = phone.rpc(QStringLiteral("getprofile"), {{"UserId", userId}});
        QVERIFY(own && own->Status);
        // The secret travels in sign-in answers only.
        QCOMPARE(own->Data.toObject().value(QLatin1String("Pin")).toString(), QString());
        // toString() gives an empty string for a missing or null field as well, so either way of
        // leaving the secret out passes.
        QCOMPARE(own->Data.toObject().value(QLatin1String("UserToken")).toString(), QString());
        QVERIFY(own->Data.toObject().value(QLatin1String("IsMobileVerified")).toBool());
        // The used code does not sign anyone in.
        const auto reused = phone.rpc(QStringLiteral("loginuser"), {{"MobNo", Mobile}, {"Pin", code}, {"DeviceId", "phone-1"}});
        QVERIFY(reused && !reused->Status);

        // A restart of the app: a new connection, the stored secret, no typing.
        HubClient again(server.port(), server.key, server.iv);
        QVERIFY(again.open());
        QString failed;
        // The secret is the right one and only the device differs, so the refusal shows that a
        // session is tied to the device it was made for. The login below, with the same secret,
        // shows that the failed attempt did not void it.
        QVERIFY(connectUser(again, userId, secret, QStringLiteral("another-device"), &failed));
        QCOMPARE(failed, QStringLiteral("Session expired. Please login again."));
        // Taken before the login, because the banners may arrive while the rpc is still waiting
        // for its own answer.
        const qsizetype beforeLogin = again.envelopes.size();
        const auto login = again.rpc(QStringLiteral("loginuser"), {{"MobNo", Mobile}, {"Pin", secret}, {"DeviceId", "phone-1"}});
        QVERIFY(login && login->Status);
        // The lobby's banners follow the sign-in.
        QVERIFY(again.waitFor(QStringLiteral("banner_list"), beforeLogin));
        const QString renewed = login->Data.toObject().value(QLatin1String("UserToken")).toString();
        // Signing in replaces the secret, so the steps from here on use renewed.
        QVERIFY(!renewed.isEmpty() && renewed != secret);
        QVERIFY(connectUser(again, userId, renewed, QStringLiteral("phone-1"), &failed));
        QCOMPARE(failed, QString());

        // The device report goes with the session's bearer token, for its own user only.
        const QByteArray bearer = "Authorization: Bearer " + renewed.toUtf8() + "\r\n";
        const QByteArray report = "Installer=dev&DeviceModel=Pixel&DeviceName=phone&Os=Android&Width=1080&Height=2400&AppVersion=0.1";
        const RawResponse kept = rawRequest(server.port(), postForm("/api/update-device-info", "UserId=" + userId.toUtf8() + "&" + report, bearer));
        QVERIFY(jsonOf(kept.body).value(QLatin1String("Status")).toBool());
        // Same bearer token and same report with only the UserId changed, so the refusal can only
        // come from the mismatch between the two.
        const RawResponse foreign = rawRequest(server.port(), postForm("/api/update-device-info", "UserId=someone&" + report, bearer));
        QCOMPARE(jsonOf(foreign.body).value(QLatin1String("Message")).toString(), QStringLiteral("Unauthorised request!"));

        // The outbox page lists the message for this machine.
        const RawResponse page = rawRequest(server.port(), get("/dev/outbox?format=json"));
        QCOMPARE(page.status, 200);
        QVERIFY(jsonOf(page.body).value(QLatin1String("messages")).toArray().size() >= 1);

        // The operator logs the user out: the connection stops acting as the user, the secret is void.
        const QByteArray command = QJsonDocument(QJsonObject{{"UserId", userId}, {"Kind", "n_logout"}}).toJson(QJsonDocument::Compact);
        // Counted before the push, since the logout message may reach the client before the HTTP
        // answer is read.
        const qsizetype before = again.envelopes.size();
        // Content-Length is computed from the encoded command, so it stays right whatever the
        // length of the user id.
        const RawResponse pushed = rawRequest(
            server.port(), "POST /admin/push HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nAuthorization: Bearer " +
                               AdminToken + "\r\nContent-Type: application/json\r\nContent-Length: " +
                               QByteArray::number(command.size()) + "\r\n\r\n" + command);
        QCOMPARE(pushed.status, 200);
        const auto logout = again.waitFor(QStringLiteral("n_logout"), before);
        QVERIFY(logout);
        QCOMPARE(logout->Message, QStringLiteral("You have been logged out. Please login again."));
        const auto after = again.rpc(QStringLiteral("getprofile"), {{"UserId", userId}});
        QVERIFY(after && !after->Status);
        QCOMPARE(after->Message, QStringLiteral("Session expired. Please login again."));
        // This is the newest secret the account had, so its refusal comes from the logout and not
        // from a later sign-in having replaced it.
        const auto stale = again.rpc(QStringLiteral("loginuser"), {{"MobNo", Mobile}, {"Pin", renewed}, {"DeviceId", "phone-1"}});
        QVERIFY(stale && !stale->Status);
    }

    void googleAndGuest()
    {
        const RawResponse listed = rawRequest(server.port(), get("/dev/idp/accounts"));
        QCOMPARE(listed.status, 200);
        // With an empty account list at(0) gives an undefined value and so an empty object; the
        // length check on sub then fails.
        const QJsonObject first = jsonOf(listed.body).value(QLatin1String("accounts")).toArray().at(0).toObject();
        const QString sub = first.value(QLatin1String("sub")).toString();
        QCOMPARE(sub.size(), 21);
        const RawResponse issued = rawRequest(server.port(), postForm("/dev/idp/token", "sub=" + sub.toUtf8()));
        QCOMPARE(issued.status, 200);
        const QString idToken = jsonOf(issued.body).value(QLatin1String("id_token")).toString();
        // A signed token in compact form is three parts joined by two dots: header, payload and
        // signature.
        QCOMPARE(idToken.count(QLatin1Char('.')), 2);

        HubClient phone(server.port(), server.key, server.iv);
        QVERIFY(phone.open());
        // The same object serves for the first registration, the repeated one and, as a copy, the
        // forged one.
        const QJsonObject google{{"MobNo", ""}, {"LoginId", sub}, {"PIN", sub}, {"UName", first.value(QLatin1String("name"))},
                                 {"Email", first.value(QLatin1String("email"))}, {"DeviceId", "tablet-1"}, {"IdToken", idToken}};
        const auto made = phone.rpc(QStringLiteral("registeruser"), google);
        QVERIFY(made && made->Status);
        const QString userId = made->Data.toObject().value(QLatin1String("UserId")).toString();
        // The same subject signs in to the same account; without a valid token it does not.
        const auto again = phone.rpc(QStringLiteral("registeruser"), google);
        // This second answer is kept because its Pin is the secret used for the device login
        // below.
        QVERIFY(again && again->Status);
        QCOMPARE(again->Data.toObject().value(QLatin1String("UserId")).toString(), userId);
        // Inserting into the copy leaves google as it was, and the token is the only field that
        // differs from the request accepted just before.
        QJsonObject forged = google;
        forged.insert(QStringLiteral("IdToken"), QString(idToken.left(idToken.size() - 2) + QStringLiteral("AA")));
        const auto refused = phone.rpc(QStringLiteral("registeruser"), forged);
        QVERIFY(refused && !refused->Status);
        QCOMPARE(refused->Message, QStringLiteral("Google sign-in could not be verified."));
        // Later starts use the device secret.
        const auto login = phone.rpc(QStringLiteral("loginuser"),
                                     {{"LoginId", sub}, {"Pin", again->Data.toObject().value(QLatin1String("Pin"))}, {"DeviceId", "tablet-1"}});
        QVERIFY(login && login->Status);

        // The Google account proves a number with a six-digit code from the outbox.
        const auto profile = phone.rpc(QStringLiteral("getprofile"), {{"UserId", userId}});
        QVERIFY(profile && profile->Status);
        // A Google registration leaves the number unverified; this is the starting state that the
        // steps below change.
        QVERIFY(!profile->Data.toObject().value(QLatin1String("IsMobileVerified")).toBool());
        const QJsonObject ask{{"UserId", userId}, {"Guid", profile->Data.toObject().value(QLatin1String("Guid"))},
                              {"VerificationReqType", "GET_OTP"}, {"MobileNo", "9822222222"}, {"Otp", ""}};
        const auto asked = phone.rpc(QStringLiteral("mobileverification"), ask);
        QVERIFY(asked && asked->Status);
        // The purpose tells this message from a registration code. lastSms() sees only the newest
        // line, so no other message may be requested between asking and reading.
        QCOMPARE(lastSms().value(QLatin1String("purpose")).toString(), QStringLiteral("verify_mobile"));
        const QString code = lastSms().value(QLatin1String("text")).toString().section(QLatin1Char(' '), -1);
        QCOMPARE(code.size(), 6);
        // The second step repeats the same user, Guid and number, and changes only the request
        // type and the code.
        QJsonObject prove = ask;
        prove.insert(QStringLiteral("VerificationReqType"), QStringLiteral("VERIFY_MOBILE"));
        prove.insert(QStringLiteral("Otp"), code);
        const auto proved = phone.rpc(QStringLiteral("mobileverification"), prove);
        QVERIFY(proved && proved->Status);
        QCOMPARE(proved->Message, QStringLiteral("Mobile No. verified."));
        const auto verified = phone.rpc(QStringLiteral("getprofile"), {{"UserId", userId}});
        QVERIFY(verified && verified->Data.toObject().value(QLatin1String("IsMobileVerified")).toBool());
        // The proven number must also have been stored in the profile, which had none at
        // registration.
        QCOMPARE(verified->Data.toObject().value(QLatin1String("MobNo")).toString(), QStringLiteral("9822222222"));

        // A guest per device: the same device gets its account back.
        const QJsonObject guest{{"UName", "Guest"}, {"LoginId", "9000000000"}, {"MobNo", "9000000000"}, {"PIN", "9000000000"},
                                {"DeviceId", "kiosk-1"}, {"Email", "guest@example.invalid"}};
        const auto g1 = phone.rpc(QStringLiteral("registeruser"), guest);
        const auto g2 = phone.rpc(QStringLiteral("registeruser"), guest);
        QVERIFY(g1 && g1->Status && g2 && g2->Status);
        QCOMPARE(g2->Data.toObject().value(QLatin1String("UserId")), g1->Data.toObject().value(QLatin1String("UserId")));
        // The guest requests came over the connection that was acting as the Google user, so this
        // makes sure that the guest did not end up in that account.
        QVERIFY(g1->Data.toObject().value(QLatin1String("UserId")) != QJsonValue(userId));
    }

    // The house referral code is shown once, when the store first takes it; a settings file that
    // still has the sign-in keys in [admin] starts the server, which names their new section.
    void houseCodeShownOnce()
    {
        // A separate process, because the test needs its own settings, a first start on a fresh
        // store and a restart.
        ServerProcess own({}, "[signin]\nHouseReferralCode = house42\nPinHashRounds = 1000\n");
        const QByteArray shown = "the house referral code is HOUSE42";
        const QByteArray started = ": data in "; // the log line after the listening one
        QVERIFY2(own.start(), own.errors().constData());
        // The code line is counted right after this, so the test first waits until the log has
        // reached a later line.
        QVERIFY(QTest::qWaitFor([&] { return own.errors().contains(started); }, 15000));
        QCOMPARE(own.errors().count(shown), 1);
        own.stop();
        // Written while the server is stopped, so the next start reads it. The store is kept,
        // which is why the code is already known then.
        own.writeSettings("[admin]\nHouseReferralCode = house42\nPinHashRounds = 1000\n");
        QVERIFY2(own.start(), own.errors().constData());
        // The captured output covers both runs, so the second start is recognised by a second
        // occurrence; contains() would already be satisfied by the first.
        QVERIFY(QTest::qWaitFor([&] { return own.errors().count(started) == 2; }, 15000));
        // Still one in total, so the second run did not print the code again.
        QCOMPARE(own.errors().count(shown), 1);
        QVERIFY(own.errors().contains("PinHashRounds belongs in [signin] now"));
    }

    // Guessed tokens are counted per socket address: past 30 failures in a minute even a good one
    // is refused from there (the last test here, as it leaves the loopback address blocked).
    void connectUserGuessesAreThrottled()
    {
        HubClient phone(server.port(), server.key, server.iv);
        QVERIFY(phone.open());
        const auto sent = phone.rpc(QStringLiteral("getotp"), {{"MobNo", "9811111111"}, {"UName", "Ravi"}, {"ReferralCode", "WELCOME"}});
        QVERIFY(sent && sent->Status);
        const QString code = lastSms().value(QLatin1String("text")).toString().section(QLatin1Char(' '), -1);
        const auto made = phone.rpc(QStringLiteral("registeruser"),
                                    {{"MobNo", "9811111111"}, {"UName", "Ravi"}, {"Otp", code}, {"DeviceId", "guess-1"}});
        QVERIFY(made && made->Status);
        const QString userId = made->Data.toObject().value(QLatin1String("UserId")).toString();
        const QString secret = made->Data.toObject().value(QLatin1String("UserToken")).toString();

        // The guesses come over a second connection from the same address, which is what the count
        // goes by.
        HubClient guesser(server.port(), server.key, server.iv);
        QVERIFY(guesser.open());
        QString failed;
        // User and device are right and only the token is wrong, from guess-0 to guess-29. Each
        // attempt waits for its answer before the next, so all 30 failures are counted before the
        // real secret is tried.
        for (int i = 0; i < 30; ++i)
            QVERIFY(connectUser(guesser, userId, QStringLiteral("guess-%1").arg(i), QStringLiteral("guess-1"), &failed));
        // Attempt 31 has the right user, secret and device, so nothing but the count can refuse
        // it. The message is the same as for a wrong token and does not tell the client that it is
        // being throttled.
        QVERIFY(connectUser(guesser, userId, secret, QStringLiteral("guess-1"), &failed));
        QCOMPARE(failed, QStringLiteral("Session expired. Please login again."));
    }
};

// Runs the tests on a QCoreApplication, which gives the sockets and qWaitFor an event loop without
// needing a display. The moc file is included below because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_GUILESS_MAIN(TestServerSignInE2e)
#include "tst_server_signin_e2e.moc"
