/*
 * Finds a handler by lower-cased request name, checks that the caller may use it, runs it and
 * copies its reply into an envelope that echoes the request. install() feeds the hub's requests
 * into answer(), but first parks user-scoped ones from a connection without a user in m_waiting.
 * answerWaiting() drains that queue when the hub reports a user or when the connection's timer
 * fires. A refusal is an ordinary answer with Status false and a message.
 */
#include "rpc/RpcDispatcher.h"

#include "hub/EventHub.h"
#include "platform/Log.h"
#include "platform/Scheduler.h"

namespace ludo::server {

namespace {

// Request data may come as an object or, from clients that serialise twice, as its JSON text.
std::optional<QJsonObject> dataObject(const QJsonValue &data)
{
    if (data.isUndefined() || data.isNull())
        return QJsonObject();
    if (data.isObject())
        return data.toObject();
    if (data.isString()) {
        if (data.toString().isEmpty())
            return QJsonObject();
        return json::parseObject(data.toString().toUtf8());
    }
    return std::nullopt;
}

// A claim is absent (null, missing or empty text), the caller's own value, or someone else's.
enum class Claim { Absent, Own, Other };

Claim claimOf(const QJsonValue &value, const QString &own)
{
    if (value.isUndefined() || value.isNull())
        return Claim::Absent;
    if (!value.isString())
        return Claim::Other; // a number or an object is nobody's id
    const QString text = value.toString();
    if (text.isEmpty())
        return Claim::Absent;
    // An empty own value means the caller's own is not known, so a non-empty claim is then taken
    // as someone else's.
    return !own.isEmpty() && text == own ? Claim::Own : Claim::Other;
}

// Keys are compared without regard to case: a handler reading "userId" must not see a claim that
// slipped past as "UserId"'s cousin.
bool claimsOther(const QJsonObject &data, QLatin1StringView key, const std::function<QString()> &own)
{
    for (auto it = data.constBegin(); it != data.constEnd(); ++it) {
        // The whole object is walked because keys differing only in case can stand side by side:
        // {"UserId": own, "userid": other} is refused for the second.
        if (it.key().compare(key, Qt::CaseInsensitive) == 0 && claimOf(it.value(), own()) == Claim::Other)
            return true;
    }
    return false;
}

} // namespace

RpcDispatcher::RpcDispatcher(GuidLookup guidOf, Options options)
    : m_guidOf(std::move(guidOf)), m_options(std::move(options))
{
}

void RpcDispatcher::add(const QString &name, Scope scope, Handler handler)
{
    // The lookups lower-case the name as well; a key stored in another case would not be found.
    m_handlers.insert(name.toLower(), Entry{scope, std::move(handler)});
}

BaseDataModel RpcDispatcher::answer(const QString &connectionId, const QString &userId,
                                         const BaseDataModel &request) const
{
    BaseDataModel out;
    out.Type = m_options.answerType;
    out.RoomId = request.RoomId;
    out.LobbyId = request.LobbyId;
    out.Method = request.Method;
    out.ActionCode = request.ActionCode;
    const QString shownName = request.Method.left(MaxNameInMessage);
    const auto refuse = [&](const QString &message, const char *why) {
        LUDO_LOG(QStringLiteral("rpc::%1::%2 refused: %3").arg(connectionId, shownName, QLatin1String(why)));
        out.Status = false;
        out.Message = message;
        return out;
    };

    const auto it = m_handlers.constFind(request.Method.toLower());
    // An entry with an empty handler is treated as unknown, since calling an empty std::function
    // throws.
    if (request.Method.isEmpty() || it == m_handlers.constEnd() || !it->handler)
        return refuse(QStringLiteral("Unknown request \"%1\"").arg(shownName), "unknown name");

    const std::optional<QJsonObject> data = dataObject(request.Data);
    if (!data)
        return refuse(QStringLiteral("The request data is not an object"), "data is not an object");

    if (it->scope != Scope::Anyone) {
        if (userId.isEmpty())
            return refuse(m_options.unprovenMessage, "the caller proved no user");
        if (claimsOther(*data, QLatin1StringView("UserId"), [&] { return userId; }))
            return refuse(Unauthorised, "UserId is not the caller's");
        QString guid;
        bool looked = false;
        // The lookup runs only when the request holds a Guid key, and at most once. With no lookup
        // set, guid stays empty and claimOf() then refuses a Guid that is not blank.
        const auto ownGuid = [&] {
            if (!looked && m_guidOf)
                guid = m_guidOf(userId);
            looked = true;
            return guid;
        };
        if (claimsOther(*data, QLatin1StringView("Guid"), ownGuid))
            return refuse(Unauthorised, "Guid is not the caller's");
        if (it->scope == Scope::ActiveUser && m_isActive && !m_isActive(userId))
            return refuse(Inactive, "the account is inactive");
    }

    const RpcReply reply = it->handler(RpcCall{connectionId, userId, request, *data});
    out.Status = reply.Status;
    out.Message = reply.Message;
    out.Data = reply.Data;
    if (!reply.Method.isEmpty())
        out.Method = reply.Method;
    // Names and outcomes only: request data can carry personal details.
    LUDO_LOG(QStringLiteral("rpc::%1::%2 for %3: %4")
                 .arg(connectionId, shownName, userId.isEmpty() ? QStringLiteral("anyone") : userId,
                      reply.Status ? QStringLiteral("ok") : QStringLiteral("failed: ") + reply.Message));
    return out;
}

void RpcDispatcher::answerWaiting(EventHub &hub, const QString &connectionId)
{
    if (const auto timer = m_waitTimers.take(connectionId); timer && m_waitOn)
        m_waitOn->cancel(timer);
    // take() empties the queue before the loop, so a second call for this connection finds nothing
    // to answer twice. The user is read from the hub here and not when the request was parked:
    // after a timeout with no user bound, answer() refuses these requests.
    const QList<BaseDataModel> waiting = m_waiting.take(connectionId);
    for (const BaseDataModel &request : waiting)
        hub.respond(connectionId, answer(connectionId, hub.userOf(connectionId), request));
}

void RpcDispatcher::install(EventHub &hub, Scheduler *waitOn, double waitSeconds)
{
    m_waitOn = waitOn;
    hub.handlers().set(RequestType::RPC, [this, &hub, waitOn, waitSeconds](const EnvelopeContext &context,
                                                                         const BaseDataModel &request) {
        const auto it = m_handlers.constFind(request.Method.toLower());
        const bool forUser = it != m_handlers.constEnd() && it->scope != Scope::Anyone;
        // Parking needs a scheduler, a user-scoped name, no user now or earlier on this
        // connection, and room in the queue. With 16 requests parked the next goes straight to
        // answer(), which refuses it for want of a user.
        if (waitOn && forUser && context.userId.isEmpty() && !hub.everBound(context.connectionId) &&
            m_waiting.value(context.connectionId).size() < MaxWaiting) {
            QList<BaseDataModel> &queue = m_waiting[context.connectionId];
            queue.append(request);
            // One timer serves the whole queue. With the default 5 seconds, a request parked 4
            // seconds after the first waits about 1 second at most.
            if (queue.size() == 1)
                m_waitTimers.insert(context.connectionId,
                                    waitOn->after(waitSeconds, [this, &hub, id = context.connectionId] {
                                        m_waitTimers.remove(id);
                                        answerWaiting(hub, id);
                                    }, m_context.get()));
            return;
        }
        context.hub.respond(context.connectionId, answer(context.connectionId, context.userId, request));
    });
    // m_context ends this connection when the dispatcher is destroyed, so the lambda does not run
    // on a dead object.
    QObject::connect(&hub, &EventHub::userConnected, m_context.get(),
                     [this, &hub](const QString &connectionId, const QString &) { answerWaiting(hub, connectionId); });
}

} // namespace ludo::server
