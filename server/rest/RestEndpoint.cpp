/*
 * Serves the client's form-based HTTP calls next to the hub. install() first checks the
 * configurable tournament path, then wraps each handler so that it runs only on a form FormBody
 * has accepted. The handlers take the user from the bearer token where one is needed, call the
 * stores or callbacks, and reply with a JSON envelope, except for the tournament call, whose
 * answer is passed on as it is. Each route is also registered under a shorter path without its
 * first segment.
 */
#include "rest/RestEndpoint.h"

#include "records/RpcResponseModel.h"
#include "rest/FormBody.h"
#include "rest/HttpReply.h"
#include "rest/TournamentApi.h"

#include "platform/json/Json.h"
#include "platform/Log.h"
#include "store/ProfileStore.h"

#include "hub/http/HttpRouter.h"

#include <QRegularExpression>
#include <QUrl>

#include <functional>

namespace ludo::server {

namespace {

using FormHandler = std::function<void(const http::HttpRequest &, const FormBody &, http::HttpResponder &)>;

// Wraps a result in the envelope. The HTTP status and ok are independent: a refusal the client
// should read goes out as status 200 with ok false.
void answer(http::HttpResponder &responder, int status, const QString &method, bool ok, const QString &message,
            const QJsonValue &data = {})
{
    RpcResponseModel envelope;
    envelope.Method = method;
    envelope.Status = ok;
    envelope.Message = message;
    envelope.Data = data;
    http::write(responder, status, json::write(envelope));
}

// Turns a screen size into a number from 0 to 100000. Text that is not a number, a negative value
// or a larger one becomes 0: "1080" gives 1080, while "-5" and "200000" give 0.
int dimension(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok && value >= 0 && value <= 100000 ? value : 0;
}

} // namespace

// Paths the tournament endpoint may not take, compared without case in checkTournamentPath().
QStringList RestEndpoint::reservedPaths()
{
    return {QStringLiteral("/negotiate"), QStringLiteral("/connect"), QStringLiteral("/reconnect"),
            QStringLiteral("/poll"),      QStringLiteral("/send"),    QStringLiteral("/start"),
            QStringLiteral("/abort"),     QStringLiteral("/ping"),    QStringLiteral("/ip")};
}

// Takes only the path of the configured URL; scheme, host and query are dropped. An empty URL or a
// bare "/" falls back to /api/method, and a relative path gets its leading slash.
QString RestEndpoint::tournamentPath(const QString &tournamentApiUrl)
{
    const QString path = QUrl(tournamentApiUrl.trimmed()).path();
    if (path.isEmpty() || path == QLatin1String("/"))
        return QStringLiteral("/api/method");
    return path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path;
}

// Drops the first segment: "/api/authorize" gives "/authorize" and "/a/b/c" gives "/b/c". With a
// single segment, or nothing after the second slash ("/api/"), the result is empty, which callers
// read as no short form.
QString RestEndpoint::collapsedPath(const QString &path)
{
    const qsizetype second = path.indexOf(QLatin1Char('/'), 1);
    if (!path.startsWith(QLatin1Char('/')) || second < 0 || second + 1 >= path.size())
        return {};
    return path.mid(second);
}

// Returns an empty string when the path can be used, otherwise the reason why not. It must run
// before any route is added, since install() gives up on the first error.
QString RestEndpoint::checkTournamentPath(const QString &tournament)
{
    const QString authorize = QStringLiteral("/api/authorize");
    const QString deviceInfo = QStringLiteral("/api/update-device-info");
    const QString betList = QStringLiteral("/api/bet-list");
    const QStringList ours = {authorize, collapsedPath(authorize), deviceInfo, collapsedPath(deviceInfo)};
    // The router reads a path as a pattern: only plain characters keep it a plain path.
    static const QRegularExpression plain(QStringLiteral("^(/[A-Za-z0-9_-]+)+$"));
    // Both forms get a route, so both are checked: "/x/connect" looks free, but its short form
    // "/connect" is reserved.
    for (const QString &path : {tournament, collapsedPath(tournament)}) {
        if (path.isEmpty())
            continue;
        // A trailing slash or a doubled one fails too, because each slash must be followed by at
        // least one plain character.
        if (!plain.match(path).hasMatch())
            return QStringLiteral("the tournament endpoint's path may hold only letters, digits, '_', '-' and '/'");
        if (reservedPaths().contains(path, Qt::CaseInsensitive) || ours.contains(path, Qt::CaseInsensitive) ||
            path.startsWith(QLatin1String("/signalr/"), Qt::CaseInsensitive) ||
            path.startsWith(QLatin1String("/pages/"), Qt::CaseInsensitive) ||
            path.startsWith(QLatin1String("/admin/"), Qt::CaseInsensitive) ||
            path.startsWith(QLatin1String("/dev/"), Qt::CaseInsensitive) ||
            path.compare(QLatin1String("/signalr"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("the tournament endpoint's path %1 is taken by another service").arg(path);
    }
    return {};
}

RestEndpoint::RestEndpoint(MaintenanceUpdateModel startup, ProfileStore &profiles, TournamentApi &tournaments,
                           QString tournamentPath)
    : m_startup(std::move(startup)), m_profiles(profiles), m_tournaments(tournaments),
      m_tournamentPath(std::move(tournamentPath))
{
}

// Gives an empty Bearer unless a verifier is set and the header has the exact "Bearer " prefix, at
// most 1024 bytes in all and a token that is not blank. Only then is the verifier asked, so
// callers need to test just userId.
RestEndpoint::Bearer RestEndpoint::bearerOf(const QByteArray &authorization) const
{
    const QByteArray prefix = QByteArrayLiteral("Bearer ");
    if (!m_bearer || !authorization.startsWith(prefix) || authorization.size() > 1024)
        return {};
    const QString token = QString::fromLatin1(authorization.mid(prefix.size()).trimmed());
    return token.isEmpty() ? Bearer{} : m_bearer(token);
}

// Returns an error without having touched the router, or an empty string once the routes are in
// place. The handlers capture this, so the endpoint must outlive the router's use of them.
QString RestEndpoint::install(http::HttpRouter &router)
{
    const QString error = checkTournamentPath(m_tournamentPath);
    if (!error.isEmpty())
        return error;
    const QString authorize = QStringLiteral("/api/authorize");
    const QString deviceInfo = QStringLiteral("/api/update-device-info");
    const QString betList = QStringLiteral("/api/bet-list");
    const QStringList tournament = {m_tournamentPath, collapsedPath(m_tournamentPath)};

    // A form over the limit is refused before it is read, in the same envelope as every refusal.
    RpcResponseModel refusal;
    refusal.Message = QStringLiteral("The form is larger than %1 bytes").arg(FormBody::MaxBytes);
    const http::HttpResponse tooLarge{413, json::write(refusal),
                                      {{QByteArrayLiteral("Content-Type"), http::JsonType},
                                       {QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-cache, no-store")}}};
    // Skips empty paths, which lets callers pass collapsedPath() results unchecked. tooLarge is
    // captured by reference because this lambda is used only during install(), whereas the route's
    // own lambda copies the handler it needs later.
    const auto route = [&router, &tooLarge](const QString &path, FormHandler handler) {
        if (path.isEmpty())
            return;
        router.route(path, [handler](const http::HttpRequest &request, http::HttpResponder &&responder) {
            const FormBody form = FormBody::parse(request);
            if (!form.ok) {
                // The path comes from the caller, so only its first 64 bytes reach the log.
                LUDO_LOG(QStringLiteral("rest::%1 refused (%2): %3").arg(QString::fromUtf8(request.path.left(64))).arg(form.status).arg(form.error));
                return answer(responder, form.status, {}, false, form.error);
            }
            handler(request, form, responder);
        }, FormBody::MaxBytes, tooLarge);
    };

    // The form's values are only logged; they do not change the answer, which is the start-up
    // record given to the constructor.
    const FormHandler startupCheck = [this](const http::HttpRequest &, const FormBody &form, http::HttpResponder &responder) {
        LUDO_LOG(QStringLiteral("rest::authorize from %1 %2, screen %3x%4")
                     .arg(form.value(QStringLiteral("AppPackage"), MaxTextField),
                          form.value(QStringLiteral("AppVer"), MaxTextField))
                     .arg(dimension(form.value(QStringLiteral("Width"))))
                     .arg(dimension(form.value(QStringLiteral("Height")))));
        answer(responder, 200, QStringLiteral("authorize"), true, {}, json::toObject(m_startup));
    };
    const FormHandler deviceReport = [this](const http::HttpRequest &request, const FormBody &form,
                                            http::HttpResponder &responder) {
        const QString method = QStringLiteral("update-device-info");
        // The bearer token names the user; a UserId in the form may only repeat it. Refusals are
        // envelopes with HTTP 200, the only answers the client reads.
        const Bearer bearer = bearerOf(request.header("authorization"));
        const QString userId = bearer.userId;
        // An absent or blank UserId is accepted and the token's user is used. A different id is
        // refused, so nobody can file a report under another account.
        const QString claimed = form.value(QStringLiteral("UserId"), MaxTextField).trimmed();
        if (userId.isEmpty() || (!claimed.isEmpty() && claimed != userId)) {
            LUDO_LOG(QStringLiteral("rest::device report refused: %1")
                         .arg(userId.isEmpty() ? QStringLiteral("no valid bearer") : QStringLiteral("another user's id")));
            return answer(responder, 200, method, false, Unauthorised);
        }
        DeviceReport report;
        // The id is taken from the token and not from the form, which is what the Verified mark
        // below rests on.
        report.UserId = userId;
        report.Installer = form.value(QStringLiteral("Installer"), DeviceTextField);
        report.DeviceModel = form.value(QStringLiteral("DeviceModel"), DeviceTextField);
        report.DeviceName = form.value(QStringLiteral("DeviceName"), DeviceTextField);
        report.Os = form.value(QStringLiteral("Os"), DeviceTextField);
        report.Width = dimension(form.value(QStringLiteral("Width")));
        report.Height = dimension(form.value(QStringLiteral("Height")));
        report.AppVersion = form.value(QStringLiteral("AppVersion"), DeviceTextField);
        report.Verified = true;
        QString why;
        // The store can still turn the report down. Its reason goes to the log, while the client
        // gets the same message as for a missing token.
        if (!m_profiles.recordDevice(report, &why)) {
            LUDO_LOG(QStringLiteral("rest::device report for %1 not kept: %2").arg(report.UserId, why));
            return answer(responder, 200, method, false, Unauthorised);
        }
        // The optional callback runs after the store has accepted the report, so it does not see
        // rejected ones.
        if (m_recordDevice)
            m_recordDevice(bearer, report);
        answer(responder, 200, method, true, QStringLiteral("Device information saved"));
    };
    const FormHandler betListCall = [this](const http::HttpRequest &request, const FormBody &form,
                                           http::HttpResponder &responder) {
        const QString method = QStringLiteral("bet-list");
        // The levels are the proved user's (which are locked for them); a UserId in the form may
        // only repeat the bearer's.
        const QString userId = bearerUser(request.header("authorization"));
        const QString claimed = form.value(QStringLiteral("UserId"), MaxTextField).trimmed();
        if (userId.isEmpty() || (!claimed.isEmpty() && claimed != userId))
            return answer(responder, 200, method, false, Unauthorised);
        const QString key = form.value(QStringLiteral("Lobby"), 64).trimmed();
        GameBetDataModel data;
        // Without a callback the list stays empty and ends in the same refusal as a lobby that has
        // no tables.
        if (m_betList)
            data.betList = m_betList(userId, key);
        if (data.betList.isEmpty())
            return answer(responder, 200, method, false, QStringLiteral("There are no tables of this kind"));
        // No loss limits are kept here: play is always open and no break is asked for.
        data.gameLossesInfo.IsEnablePlay = true;
        data.gameLossesInfo.IsEnableBreak = false;
        answer(responder, 200, method, true, {}, json::toObject(data));
    };
    // No user check here: the tournament service receives the fields with whatever user the token
    // yields and decides for itself. Its status and body are sent without the envelope.
    const FormHandler tournamentCall = [this](const http::HttpRequest &request, const FormBody &form,
                                              http::HttpResponder &responder) {
        const TournamentApi::Answer a = m_tournaments.handle(form.fields, bearerUser(request.header("authorization")));
        http::write(responder, a.status, a.body);
    };

    // Registers the full and the short form of each path with the same handler, so "/api/bet-list"
    // and "/bet-list" behave alike.
    route(authorize, startupCheck);
    route(collapsedPath(authorize), startupCheck);
    route(deviceInfo, deviceReport);
    route(collapsedPath(deviceInfo), deviceReport);
    route(betList, betListCall);
    route(collapsedPath(betList), betListCall);
    for (const QString &path : tournament)
        route(path, tournamentCall);
    return {};
}

} // namespace ludo::server
