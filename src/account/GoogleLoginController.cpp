/*
 * Runs an interactive sign-in against an HTTP service: OnSignIn loads the accounts, choose or
 * addAccount trades one for a token, and succeed passes the user to the stored callback. An
 * attempt that fails or is cancelled drops that callback uncalled and leaves only a status
 * message. m_attempt rises when an attempt starts and when it ends; each request remembers the
 * number it was sent under, so a late reply is ignored. The visible and busy flags decide whether
 * input is accepted.
 */
#include "account/GoogleLoginController.h"

#include "net/signalr/HttpClient.h"
#include "platform/Log.h"
#include "platform/json/Json.h"
#include "services/localization/LocalizationManager.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QUrl>

namespace ludo {

namespace {
GoogleLoginController *g_instance = nullptr;

// Only the value is escaped, so the name must be a plain literal. Without the escaping an
// ampersand would start a new field, and the plus in "a+b" would be read as a space; it is sent as
// %2B.
QByteArray field(const char *name, const QString &value)
{
    return QByteArray(name) + '=' + QUrl::toPercentEncoding(value);
}
} // namespace

GoogleLoginController::GoogleLoginController(QNetworkAccessManager *network, QObject *parent)
    : QObject(parent), m_http(std::make_unique<signalr::NetworkHttpClient>(network))
{
    g_instance = this;
}

GoogleLoginController::~GoogleLoginController()
{
    // A later instance may have taken the slot over, and destroying an older one must not clear
    // it.
    if (g_instance == this)
        g_instance = nullptr;
}

GoogleLoginController *GoogleLoginController::Instance()
{
    return g_instance;
}

void GoogleLoginController::OnSignIn(Result onResult)
{
    // This replaces the callback of an attempt still under way, which is then never called;
    // raising the number below makes that attempt's replies stale as well.
    m_pending = std::move(onResult);
    const quint64 attempt = ++m_attempt;
    m_accounts.clear();
    Q_EMIT accountsChanged();
    setNote(QString());
    setVisible(true);
    if (m_base.isEmpty()) {
        fail(QStringLiteral("DEVELOPER_ERROR"), QStringLiteral("no sign-in service is configured"));
        return;
    }
    setBusy(true);
    // The reply can arrive after this object is gone. The guarded pointer is then null, which is
    // why it is tested before m_attempt is read.
    QPointer<GoogleLoginController> self(this);
    m_http->get(QUrl(m_base + QStringLiteral("dev/idp/accounts")), [self,
                                                                    attempt](const signalr::HttpResponse &r) {
        if (!self || self->m_attempt != attempt)
            return;
        self->setBusy(false);
        // A failed listing does not end the attempt: the chooser stays open with a note, and busy
        // is already off, so addAccount still works.
        if (!r.ok()) {
            self->setNote(LocalizationManager::Text(QStringLiteral("account.google.list_failed")).arg(r.error));
            return;
        }
        // A body that is not a JSON object, or has no accounts array, gives an empty list.
        // Accounts without a sub are skipped because choose could not request a token for them.
        const std::optional<QJsonObject> body = json::parseObject(r.body);
        QVariantList list;
        for (const QJsonValue &v : body ? body->value(QStringLiteral("accounts")).toArray() : QJsonArray()) {
            const QJsonObject a = v.toObject();
            if (a.value(QStringLiteral("sub")).toString().isEmpty())
                continue;
            list << QVariantMap{{QStringLiteral("sub"), a.value(QStringLiteral("sub")).toString()},
                                {QStringLiteral("email"), a.value(QStringLiteral("email")).toString()},
                                {QStringLiteral("name"), a.value(QStringLiteral("name")).toString()}};
        }
        self->m_accounts = list;
        Q_EMIT self->accountsChanged();
    });
}

void GoogleLoginController::choose(const QString &sub)
{
    // The busy test allows one request at a time, so a second click while a token is being fetched
    // does nothing.
    if (!m_visible || m_busy || sub.isEmpty())
        return;
    fetchToken(field("sub", sub));
}

void GoogleLoginController::addAccount(const QString &email, const QString &name)
{
    if (!m_visible || m_busy)
        return;
    if (!email.trimmed().contains(QLatin1Char('@')) || name.trimmed().isEmpty()) {
        setNote(QStringLiteral("Enter an e-mail address and a name."));
        return;
    }
    fetchToken(field("email", email.trimmed()) + '&' + field("name", name.trimmed()));
}

void GoogleLoginController::fetchToken(const QByteArray &form)
{
    setBusy(true);
    // The number is read but not raised, since the token request belongs to the attempt that
    // OnSignIn began; cancelling in the meantime makes the reply stale.
    const quint64 attempt = m_attempt;
    QPointer<GoogleLoginController> self(this);
    m_http->post(QUrl(m_base + QStringLiteral("dev/idp/token")), form, "application/x-www-form-urlencoded",
                 [self, attempt](const signalr::HttpResponse &r) {
                     if (!self || self->m_attempt != attempt)
                         return;
                     self->setBusy(false);
                     // Unlike a failed listing, a failed token request ends the attempt. The HTTP
                     // status stands in when the reply has no error text.
                     if (!r.ok()) {
                         self->fail(QStringLiteral("NETWORK_ERROR"),
                                    r.error.isEmpty() ? QStringLiteral("status %1").arg(r.status) : r.error);
                         return;
                     }
                     const QJsonObject body = json::parseObject(r.body).value_or(QJsonObject());
                     GoogleSignInUser user;
                     user.IdToken = body.value(QStringLiteral("id_token")).toString();
                     user.UserId = body.value(QStringLiteral("sub")).toString();
                     user.Email = body.value(QStringLiteral("email")).toString();
                     user.DisplayName = body.value(QStringLiteral("name")).toString();
                     // The token and the subject are required, while the e-mail and the display
                     // name may be empty. The token is only tested for presence here, not
                     // verified.
                     if (user.IdToken.isEmpty() || user.UserId.isEmpty()) {
                         self->fail(QStringLiteral("INTERNAL_ERROR"),
                                    QStringLiteral("the answer carries no token"));
                         return;
                     }
                     self->succeed(user);
                 });
}

void GoogleLoginController::cancel()
{
    if (!m_visible)
        return;
    // The request is not aborted; raising the number is what makes its reply harmless. Because of
    // that the reply will not reset busy, so it is reset here.
    ++m_attempt;
    setBusy(false);
    setVisible(false);
    m_pending = {};
    addStatus(QStringLiteral("Canceled"));
}

void GoogleLoginController::simulateError()
{
    if (m_visible)
        fail(QStringLiteral("DEVELOPER_ERROR"), QStringLiteral("simulated failure"));
}

void GoogleLoginController::fail(const QString &code, const QString &message)
{
    ++m_attempt;
    setBusy(false);
    setVisible(false);
    m_pending = {};
    addStatus(LocalizationManager::Text(QStringLiteral("account.google.error")).arg(code, message));
}

void GoogleLoginController::succeed(const GoogleSignInUser &user)
{
    ++m_attempt;
    setVisible(false);
    m_signedIn = true;
    addStatus(LocalizationManager::Text(QStringLiteral("account.google.welcome")).arg(user.DisplayName));
    // The callback is moved out before it runs, so one that calls OnSignIn again can store a new
    // callback without it being cleared afterwards. It runs last, when the state is already
    // settled.
    if (const Result result = std::exchange(m_pending, {}))
        result(user);
}

void GoogleLoginController::OnSignOut(std::function<void()> done)
{
    m_signedIn = false;
    if (done)
        done();
}

void GoogleLoginController::OnDisconnect()
{
    m_signedIn = false;
}

void GoogleLoginController::addStatus(const QString &message)
{
    LUDO_LOG(Log::timed("GoogleLoginController", message));
    // Dropping the oldest first keeps the list at MaxStatusMessages: with five held, the sixth
    // pushes out the first. The newest is last, where LoginScreenController reads it.
    if (m_status.size() >= MaxStatusMessages)
        m_status.removeFirst();
    m_status << message;
    Q_EMIT statusMessagesChanged();
}

void GoogleLoginController::setVisible(bool visible)
{
    // Signalling only real changes, here and in the two setters below, spares bound views needless
    // updates.
    if (m_visible != visible) {
        m_visible = visible;
        Q_EMIT visibleChanged();
    }
}

void GoogleLoginController::setBusy(bool busy)
{
    if (m_busy != busy) {
        m_busy = busy;
        Q_EMIT busyChanged();
    }
}

void GoogleLoginController::setNote(const QString &note)
{
    if (m_note != note) {
        m_note = note;
        Q_EMIT noteChanged();
    }
}

} // namespace ludo
