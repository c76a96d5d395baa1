#pragma once

#include "platform/json/Json.h"
#include "records/BaseDataModel.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <functional>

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
    enum class Scope { Anyone, User };
    using Handler = std::function<RpcReply(const RpcCall &)>;
    using GuidLookup = std::function<QString(const QString &userId)>;

    struct Options
    {
        RequestType answerType = RequestType::RPC;
        QString unprovenMessage = QStringLiteral("Please sign in first");
    };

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

    // Answers the hub's RPC envelopes on the connection they came from.
    void install(EventHub &hub);

    static constexpr int MaxNameInMessage = 64;

private:
    struct Entry
    {
        Scope scope;
        Handler handler;
    };

    GuidLookup m_guidOf;
    Options m_options;
    QHash<QString, Entry> m_handlers;
};

} // namespace ludo::server
