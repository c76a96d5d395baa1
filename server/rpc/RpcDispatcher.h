#pragma once

#include "platform/json/Json.h"
#include "records/BaseDataModel.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <QObject>

#include <functional>
#include <memory>

namespace ludo {
class Scheduler;
}

namespace ludo::server {

class EventHub;

// One request as a handler sees it: who asked (the user the caller proved to be, empty when it
// proved nothing) and the request's data as an object.
struct RpcCall
{
    QString connectionId; // empty when the request came over HTTP
    QString userId;
    BaseDataModel request;
    QJsonObject data;
};

struct RpcReply
{
    bool Status = false;
    QString Message;
    QJsonValue Data;
    // Empty: the answer repeats the request's Method. A few answers come under a name of their own.
    QString Method;

    static RpcReply ok(const QJsonValue &data = {}, const QString &message = {}) { return {true, message, data, {}}; }
    static RpcReply fail(const QString &message) { return {false, message, {}, {}}; }
    template <class T> static RpcReply record(const T &value, const QString &message = {})
    {
        return ok(json::toObject(value), message);
    }
};

// Request/answer calls by name: the RPCs of the hub, and (a second instance) the methods of the
// encrypted tournament endpoint. Each name has one handler. A user-scoped handler runs only for a
// caller that proved who it is, and only for that user: a UserId or Guid in the request (under
// any spelling of those keys) that is not the caller's is refused before the handler sees it.
class RpcDispatcher
{
public:
    // ActiveUser: User, and the account must be active.
    enum class Scope { Anyone, User, ActiveUser };
    using Handler = std::function<RpcReply(const RpcCall &)>;
    using GuidLookup = std::function<QString(const QString &userId)>;

    struct Options
    {
        RequestType answerType = RequestType::RPC;
        QString unprovenMessage = QStringLiteral("Session expired. Please login again.");
    };

    static inline const QString Unauthorised = QStringLiteral("Unauthorised request!");
    static inline const QString Inactive = QStringLiteral("Your account is inactive. Please contact support.");
    using ActiveLookup = std::function<bool(const QString &userId)>;
    void setActiveLookup(ActiveLookup lookup) { m_isActive = std::move(lookup); }

    explicit RpcDispatcher(GuidLookup guidOf, Options options);
    explicit RpcDispatcher(GuidLookup guidOf) : RpcDispatcher(std::move(guidOf), Options{}) {}

    // Names are matched without regard to case; adding a name again replaces its handler.
    void add(const QString &name, Scope scope, Handler handler);
    bool has(const QString &name) const { return m_handlers.contains(name.toLower()); }
    QStringList names() const { return m_handlers.keys(); }

    // The answer to one request: the options' answer Type; the request's Method, RoomId, LobbyId
    // and ActionCode; the handler's Status, Message and Data.
    BaseDataModel answer(const QString &connectionId, const QString &userId,
                              const BaseDataModel &request) const;

    // Answers the hub's RPC envelopes on the connection they came from. With a scheduler, a
    // user's request on a fresh connection (one that has not proved a user yet) waits up to
    // waitSeconds for its ConnectUser: a reconnect's first requests may overtake it.
    void install(EventHub &hub, Scheduler *waitOn = nullptr, double waitSeconds = DefaultWaitSeconds);
    static constexpr double DefaultWaitSeconds = 5.0;
    static constexpr int MaxWaiting = 16; // per connection; more are answered at once

    static constexpr int MaxNameInMessage = 64;

private:
    struct Entry
    {
        Scope scope;
        Handler handler;
    };

    void answerWaiting(EventHub &hub, const QString &connectionId);

    GuidLookup m_guidOf;
    ActiveLookup m_isActive;
    QHash<QString, QList<BaseDataModel>> m_waiting; // by connection
    QHash<QString, quint64> m_waitTimers;           // by connection
    Scheduler *m_waitOn = nullptr;
    std::unique_ptr<QObject> m_context = std::make_unique<QObject>();
    Options m_options;
    QHash<QString, Entry> m_handlers;
};

} // namespace ludo::server
