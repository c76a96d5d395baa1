/*
 * Serves two helpers for development to callers on the same machine: a view of the text messages
 * sent, and a small identity provider that lists accounts and signs ID tokens for them. The
 * provider starts with the accounts parsed from a settings text, and token can add more to the
 * same list. An account's subject is computed from its email, so the same address leads to the
 * same subject each time. Each public call checks the peer itself and returns an Answer, which
 * install writes out through the router.
 */
#include "rest/DevEndpoint.h"

#include "rest/AdminEndpoint.h"
#include "rest/FormBody.h"
#include "rest/HttpReply.h"

#include "hub/http/HttpRouter.h"
#include "rpc/IdToken.h"
#include "rpc/SignInRpcs.h"
#include "rpc/SmsOutbox.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrlQuery>

namespace ludo::server {

namespace {

DevEndpoint::Answer json(int status, const QJsonObject &object)
{
    return {status, QJsonDocument(object).toJson(QJsonDocument::Compact), http::JsonType};
}

DevEndpoint::Answer refused(int status, const QString &why) { return json(status, {{QStringLiteral("error"), why}}); }

const QString NotHere = QStringLiteral("The development stand-ins answer this machine only");

QJsonObject accountObject(const DevEndpoint::IdpAccount &a)
{
    return {{QStringLiteral("sub"), a.sub}, {QStringLiteral("email"), a.email}, {QStringLiteral("name"), a.name}};
}

} // namespace

DevEndpoint::DevEndpoint(SmsOutbox &outbox, QByteArray idpKey, QString clientId, const QString &accounts, Clock clock)
    : m_outbox(outbox), m_key(std::move(idpKey)), m_clientId(std::move(clientId)), m_accounts(parseAccounts(accounts)),
      m_clock(std::move(clock))
{
}

DevEndpoint::~DevEndpoint() { m_key.fill('\0'); }

// Trims and lowers the email first, so its spelling in capitals does not change the subject. The
// first eight digest bytes are read as one number, highest byte first, and padded with zeros: a
// value of 42 would give "1", eighteen zeros and "42", always 21 digits.
QString DevEndpoint::subjectOf(const QString &email)
{
    const QByteArray digest = QCryptographicHash::hash(email.trimmed().toLower().toUtf8(), QCryptographicHash::Sha256);
    quint64 value = 0;
    for (int i = 0; i < 8; ++i)
        value = (value << 8) | quint8(digest[i]);
    // A leading 1 and twenty digits (64 bits have at most twenty), the shape of a Google subject.
    return QStringLiteral("1") + QStringLiteral("%1").arg(value, 20, 10, QLatin1Char('0'));
}

// Reads a comma-separated list of entries in the form name <email>. Parts that do not fit are
// skipped without an error. The comma always separates, so "x, y <email>" drops x and yields an
// account named y.
QList<DevEndpoint::IdpAccount> DevEndpoint::parseAccounts(const QString &text)
{
    static const QRegularExpression entry(QStringLiteral("^\\s*(.*?)\\s*<\\s*([^<>\\s]+@[^<>\\s]+)\\s*>\\s*$"));
    QList<IdpAccount> out;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const auto m = entry.match(part);
        if (!m.hasMatch())
            continue;
        out << IdpAccount{subjectOf(m.captured(2)), m.captured(2).toLower(), m.captured(1)};
    }
    return out;
}

DevEndpoint::Answer DevEndpoint::outbox(const QHostAddress &peer, const QByteArray &query) const
{
    if (!AdminEndpoint::isLoopback(peer))
        return refused(403, NotHere);
    const QJsonArray messages = m_outbox.recent(50);
    if (QUrlQuery(QString::fromUtf8(query)).queryItemValue(QStringLiteral("format")) == QLatin1String("json"))
        return json(200, {{QStringLiteral("messages"), messages}});
    QString rows;
    // Walks backwards, as recent lists the oldest first and the page shows the newest at the top.
    // The JSON form above keeps the store's order.
    for (qsizetype i = messages.size() - 1; i >= 0; --i) {
        const QJsonObject m = messages[i].toObject();
        // The four texts go into one arg call, which fills all places in a single pass. With
        // chained calls, a message containing "%5" would itself be taken for a place to fill.
        // Escaping keeps message text from being read as markup.
        rows += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td><td>%5</td></tr>")
                    .arg(m.value(QLatin1String("id")).toInt())
                    .arg(m.value(QLatin1String("at")).toString().toHtmlEscaped(),
                         m.value(QLatin1String("to")).toString().toHtmlEscaped(),
                         m.value(QLatin1String("purpose")).toString().toHtmlEscaped(),
                         m.value(QLatin1String("text")).toString().toHtmlEscaped());
    }
    const QString page = QStringLiteral(
                             "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>SMS outbox</title>"
                             "<style>body{font-family:sans-serif}td,th{padding:4px 8px;border-bottom:1px solid #ccc}</style>"
                             "</head><body><h1>SMS outbox</h1><p>The newest text messages this server sent, newest first.</p>"
                             "<table><tr><th>#</th><th>At</th><th>To</th><th>Purpose</th><th>Text</th></tr>%1</table>"
                             "</body></html>")
                             .arg(rows);
    return {200, page.toUtf8(), http::HtmlType};
}

DevEndpoint::Answer DevEndpoint::accounts(const QHostAddress &peer) const
{
    if (!AdminEndpoint::isLoopback(peer))
        return refused(403, NotHere);
    QJsonArray list;
    for (const IdpAccount &a : m_accounts)
        list.append(accountObject(a));
    return json(200, {{QStringLiteral("accounts"), list}});
}

// With a sub the account must exist already. Without one, email and name find the account or
// create it, so signing in twice with the same email gives one account.
DevEndpoint::Answer DevEndpoint::token(const QHostAddress &peer, const QHash<QString, QString> &form)
{
    if (!AdminEndpoint::isLoopback(peer))
        return refused(403, NotHere);
    if (m_key.isEmpty())
        return refused(503, QStringLiteral("The identity provider has no key"));
    const QString sub = form.value(QStringLiteral("sub")).trimmed();
    const QString email = form.value(QStringLiteral("email")).trimmed().toLower();
    std::optional<IdpAccount> account;
    if (!sub.isEmpty()) {
        for (const IdpAccount &a : m_accounts) {
            if (a.sub == sub)
                account = a;
        }
        if (!account)
            return refused(404, QStringLiteral("No such account"));
    } else {
        // The lengths add up to at most 254 characters: 64, the @ sign and 189.
        static const QRegularExpression address(QStringLiteral("^[^@\\s<>]{1,64}@[^@\\s<>]{1,189}$"));
        const QString name = form.value(QStringLiteral("name")).trimmed().left(60);
        if (!address.match(email).hasMatch() || name.isEmpty())
            return refused(400, QStringLiteral("A new account needs an email address and a name"));
        const QString newSub = subjectOf(email);
        for (const IdpAccount &a : m_accounts) {
            // An account found by email keeps its stored name; the name in the form is used only
            // for a new one.
            if (a.sub == newSub)
                account = a;
        }
        if (!account) {
            // The accounts from the settings text count towards the limit too. One that already
            // exists is still served when the list is full.
            if (m_accounts.size() >= MaxAccounts)
                return refused(400, QStringLiteral("The identity provider holds as many accounts as it may"));
            account = IdpAccount{newSub, email, name};
            m_accounts << *account;
        }
    }
    // The clock counts milliseconds, while iat and exp in a token are whole seconds.
    const qint64 now = m_clock() / 1000;
    QJsonObject claims = accountObject(*account);
    claims.insert(QStringLiteral("iss"), QLatin1String(SignInRpcs::IdpIssuer));
    claims.insert(QStringLiteral("aud"), m_clientId);
    claims.insert(QStringLiteral("iat"), double(now));
    claims.insert(QStringLiteral("exp"), double(now + TokenLifetimeSeconds));
    // The account's fields are repeated beside the token, so the caller need not decode it to
    // learn who signed in.
    QJsonObject answer = accountObject(*account);
    answer.insert(QStringLiteral("id_token"), IdToken::sign(claims, m_key));
    return json(200, answer);
}

void DevEndpoint::install(http::HttpRouter &router)
{
    // Captures nothing, so each handler can keep a copy after install has returned.
    const auto send = [](http::HttpResponder &responder, const Answer &a) { http::write(responder, a.status, a.body, a.type); };
    router.route(QStringLiteral("/dev/outbox"), [this, send](const http::HttpRequest &request, http::HttpResponder &&responder) {
        send(responder, outbox(request.peer, request.query));
    });
    router.route(QStringLiteral("/dev/idp/accounts"),
                 [this, send](const http::HttpRequest &request, http::HttpResponder &&responder) {
                     send(responder, accounts(request.peer));
                 });
    router.route(QStringLiteral("/dev/idp/token"), [this, send](const http::HttpRequest &request, http::HttpResponder &&responder) {
        // Checked before the form is parsed, so a remote caller gets the 403 and not a parsing
        // error. token checks again for callers that do not come through the router.
        if (!AdminEndpoint::isLoopback(request.peer))
            return send(responder, refused(403, NotHere));
        const FormBody form = FormBody::parse(request);
        if (!form.ok)
            return send(responder, refused(form.status, form.error));
        send(responder, token(request.peer, form.fields));
    });
}

} // namespace ludo::server
