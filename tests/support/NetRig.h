/*
 * Runs a real ServerManager against fakes, so that a test controls time, hub traffic and HTTP
 * replies. What the session invokes on the hub is recorded by the fake server and decrypted on
 * demand, while pushes travel the other way, encrypted with the same key and followed by a
 * settling step. HTTP requests are recorded with a reply object for the test to complete. The
 * clock, the preference store and the cipher's initialisation vector are process-wide state, so
 * the order of construction and teardown matters.
 */
#pragma once

// The server session on the manual clock with everything it talks to: the in-memory game server
// under the hub connection, an access manager that answers HTTP from the test, the shell's
// feedback objects and a preference store in a temporary folder.

#include "support/FakeReply.h"
#include "support/FakeServer.h"
#include "support/ManualClock.h"

#include "net/session/ServerManager.h"
#include "platform/cipher/Encrypt.h"
#include "platform/json/Json.h"
#include "platform/Log.h"
#include "services/core/ApplicationManager.h"
#include "services/core/DeviceManager.h"
#include "services/core/SceneManager.h"
#include "services/feedback/ApplicationDialogManager.h"
#include "services/feedback/DataLoaderDialogController.h"
#include "services/feedback/InfoDialogController.h"
#include "services/feedback/LoaderDialogController.h"
#include "services/feedback/ToastController.h"
#include "services/feedback/ToastItem.h"
#include "services/preferences/Constant.h"
#include "services/preferences/PreferenceManager.h"
#include "services/preferences/PreferenceStore.h"

#include <QBuffer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <memory>

namespace ludo::net::test {

inline const QString HubKey = QStringLiteral("0123456789abcdef0123456789abcdef");
inline const QString ApiKey = QStringLiteral("fedcba9876543210");
inline const QString CipherIV = QStringLiteral("000102030405060708090a0b0c0d0e0f");
inline const QString ConfiguredApiUrl = QStringLiteral("http://game.test:5000/api/method");
inline const QString TournamentUrl = QStringLiteral("https://tournament.test/api/method");
inline const QString PredefinedUrl = QStringLiteral("https://predefined.test/");

inline config::DeploymentSettings rigSettings()
{
    config::DeploymentSettings d;
    d.serverAddress = QStringLiteral("game.test:5000");
    d.IsAllowHttp = true;
    d.APIBaseURL = ConfiguredApiUrl;
    d.TournamentApiUrl = TournamentUrl;
    d.PredefinedBaseUrl = PredefinedUrl;
    d.BrandName = QStringLiteral("Ludo");
    d.GameServerKey = HubKey;
    d.APIKey = ApiKey;
    d.CipherIV = CipherIV;
    // Deliberately uneven input: some commas are followed by a space, one is not, and one host has
    // a capital letter.
    d.PluginHosts = QStringLiteral("tables.test, Backup.test, first.test,second.test");
    return d;
}

// CipherIV is text, so its 32 hex digits are turned into 16 bytes first. A failure comes back as
// an empty string, which a caller cannot tell from an empty result.
inline QString encrypt(const QString &plain, const QString &key = HubKey)
{
    return Encrypt::ToEncrypt(plain, key, QByteArray::fromHex(CipherIV.toLatin1())).value_or(QString());
}

inline QString decrypt(const QString &cipher, const QString &key = HubKey)
{
    return Encrypt::ToDecrypt(cipher, key, QByteArray::fromHex(CipherIV.toLatin1())).value_or(QString());
}

// Searches only the lines Log::recent() returns, and the match is case-sensitive.
inline bool logContains(const QString &needle)
{
    const QStringList lines = Log::recent();
    return std::any_of(lines.cbegin(), lines.cend(),
                       [&needle](const QString &l) { return l.contains(needle); });
}

using FakeReply = ludo::test::FakeReply;

// Records every request; the test answers them through their replies.
class FakeNetwork : public QNetworkAccessManager
{
    Q_OBJECT
public:
    struct Call
    {
        Operation operation;
        QUrl url;
        QByteArray contentType;
        QByteArray body;
        QPointer<FakeReply> reply;
        QByteArray authorization; // the Authorization header, empty when none

        // The fields of a url-encoded form.
        QString field(const QString &name) const
        {
            // QUrlQuery leaves '+' alone, while forms use it for a space, so it is rewritten
            // before parsing. An escaped plus survives: "a+b%2Bc" becomes "a%20b%2Bc" and decodes
            // to "a b+c".
            QUrlQuery query(QString::fromUtf8(body).replace(QLatin1Char('+'), QStringLiteral("%20")));
            return query.queryItemValue(name, QUrl::FullyDecoded);
        }
    };
    using QNetworkAccessManager::QNetworkAccessManager;

    QList<Call> calls;

    // Searches from the newest request back; an empty pathEnd matches the newest one. The match is
    // on the end of the whole URL, so a query string counts too. The pointer refers into calls, so
    // do not keep it across another request, which may move the list's elements.
    Call *last(const QString &pathEnd = {})
    {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
            if (pathEnd.isEmpty() || it->url.toString().endsWith(pathEnd))
                return &*it;
        }
        return nullptr;
    }

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override
    {
        auto *reply = new FakeReply(op, request, this);
        // The body is read here, once, because the device belongs to the caller and reading may
        // use it up. The initialisers must follow the order of Call's fields.
        calls.append({op, request.url(), request.header(QNetworkRequest::ContentTypeHeader).toByteArray(),
                      data ? data->readAll() : QByteArray(), reply, request.rawHeader("Authorization")});
        return reply;
    }
};

// Makes a preference store in its own folder the one PreferenceManager uses, for as long as this
// object lives. The folder is declared before the store so that it is removed after the store is
// destroyed.
struct StoreInstall
{
    QTemporaryDir dir;
    std::unique_ptr<PreferenceStore> store;
    StoreInstall()
    {
        PreferenceStore::Options options;
        options.settingsPath = dir.filePath(QStringLiteral("prefs.ini"));
        options.keys.keyFilePath = dir.filePath(QStringLiteral("prefs.key"));
        options.keys.keyService = nullptr;
        store = std::make_unique<PreferenceStore>(options);
        PreferenceManager::setStore(store.get());
    }
    // The destructor body runs before the members are destroyed, so the manager lets go of the
    // store while it still exists.
    ~StoreInstall() { PreferenceManager::setStore(nullptr); }
};

inline UserProfileModel sampleProfile()
{
    UserProfileModel p;
    p.Guid = QStringLiteral("guid-7");
    p.UserId = QStringLiteral("u-7");
    p.UName = QStringLiteral("rani");
    p.Pin = QStringLiteral("4321");
    p.MobNo = QStringLiteral("9000000007");
    p.Earnings = QStringLiteral("500");
    p.GWon = QStringLiteral("12");
    p.Coins = 25;
    p.userType = UserProfileModel::UserType::Registered;
    p.IsActive = true;
    return p;
}

struct Rig
{
    // First, so that everything made after it reads this clock as Scheduler::Instance().
    ludo::test::ManualClock clock;
    StoreInstall storeInstall;
    // Members from here on are wired to each other by address or reference, so each must stay
    // below the ones its initialiser names: the server uses clock, application uses toast, and
    // device uses network.
    FakeServer server{clock};
    FakeReachability reachability;
    FakeNetwork network;
    ToastController toast;
    ApplicationDialogManager dialogs;
    ApplicationManager application{&toast, nullptr};
    SceneManager scenes;
    DeviceManager device{&network};
    std::unique_ptr<ServerManager> session;
    QStringList toasts;

    explicit Rig(const config::DeploymentSettings &settings = rigSettings())
    {
        for (const QString &scene :
             {Constant::SCENE_SPLASH, Constant::SCENE_LOGIN, Constant::SCENE_LOBBY, Constant::SCENE_GAME})
            scenes.registerScene(scene, QUrl(QStringLiteral("qrc:/") + scene));
        QObject::connect(&toast, &ToastController::toastsChanged, &toast, [this]() {
            // The signal tells only that the list changed. Comparing the newest item with the last
            // one recorded keeps a change that leaves the same item at the end, such as an older
            // toast going away, from adding its text twice.
            if (!toast.toasts().isEmpty() && toast.toasts().last() != m_lastToast) {
                m_lastToast = toast.toasts().last();
                toasts << m_lastToast->text();
            }
        });
        // Created after the scenes and the toast listener, so that toasts raised during activate()
        // are recorded as well.
        session = std::make_unique<ServerManager>(
            settings,
            SignalRConnection::Dependencies{&clock, &reachability, &network, &server, &server, nullptr});
        session->activate();
    }
    // The session is released while the fakes it points to are still alive. The initialisation
    // vector is cleared afterwards because it is static in Encrypt and would otherwise carry over
    // into the next test.
    ~Rig()
    {
        session.reset();
        Encrypt::clearInitVector();
    }

    // Advances by zero, so work that is due now can run while the time stays where it is.
    void settle() { clock.advance(0); }

    // True only if the callback ran and the state is Connected after a single settling step; a
    // connection that needs time to pass gives false.
    bool connect()
    {
        bool done = false;
        session->Connect([&done]() { done = true; }, {});
        settle();
        return done && session->ConnectionState() == signalr::ConnectionState::Connected;
    }

    // The decrypted payloads of the hub invocations of one method, oldest first.
    QList<QJsonObject> sent(const QString &hubMethod) const
    {
        QList<QJsonObject> out;
        for (const FakeServer::Invocation &i : server.invocations) {
            // Invocations without arguments are left out, but one that cannot be decrypted or
            // parsed stays in the list as an empty object.
            if (i.method == hubMethod && !i.arguments.isEmpty())
                out << json::parseObject(decrypt(i.arguments.first().toString()).toUtf8())
                           .value_or(QJsonObject());
        }
        return out;
    }
    // The envelopes sent through "OnRequestEvent".
    QList<BaseDataModel> envelopes() const
    {
        QList<BaseDataModel> out;
        for (const QJsonObject &o : sent(QStringLiteral("OnRequestEvent")))
            out << json::fromObject<BaseDataModel>(o);
        return out;
    }

    // A client-method call of the server, encrypted as the server does.
    template <class Record> bool push(const QString &clientMethod, const Record &record)
    {
        // Settling before returning lets a test check the effects straight away; the result only
        // says whether the fake server accepted the push.
        const bool pushed = server.push(clientMethod, encrypt(QString::fromUtf8(json::write(record))));
        settle();
        return pushed;
    }
    bool answer(const BaseDataModel &envelope) { return push(QStringLiteral("EventResponse"), envelope); }

    bool loaderShown() const { return dialogs.LoaderDialog().isVisible(); }
    QString loaderText() const { return dialogs.LoaderDialog().message(); }
    bool dataLoaderShown() const { return dialogs.DataLoaderDialog().isVisible(); }

private:
    QPointer<ToastItem> m_lastToast;
};

// Builds the plain envelope only; pass it to Rig::answer() to have it encrypted and delivered. The
// method should be the one the session asked for, since the envelope carries no other reference to
// the request.
inline BaseDataModel rpcAnswer(const QString &method, bool status, const QJsonValue &data = {},
                               const QString &message = {})
{
    BaseDataModel envelope;
    envelope.Type = RequestType::RPC;
    envelope.Method = method;
    envelope.Status = status;
    envelope.Data = data;
    envelope.Message = message;
    return envelope;
}

} // namespace ludo::net::test
