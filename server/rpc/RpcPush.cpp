/*
 * Wraps a message in an RPC envelope marked as successful, sends it to a user's connections and
 * counts those reached. banners() and balance() go through push(), which addresses the user;
 * logout() sends for itself because its user is already unbound by then. An empty user id reaches
 * nobody and gives 0.
 */
#include "rpc/RpcPush.h"

#include "records/RpcNames.h"
#include "rpc/AccountRpcs.h"

#include "hub/EventHub.h"
#include "platform/json/Json.h"
#include "platform/Log.h"
#include "records/NetworkConstant.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace ludo::server {

RpcPush::RpcPush(EventHub &hub, AccountRpcs &accounts) : m_hub(hub), m_accounts(accounts) {}

bool RpcPush::isConnected(const QString &userId) const { return !userId.isEmpty() && !m_hub.connectionsOf(userId).isEmpty(); }

int RpcPush::push(const QString &userId, const QString &method, const QString &message, const QJsonValue &data)
{
    BaseDataModel envelope;
    envelope.Type = RequestType::RPC;
    envelope.Method = method;
    envelope.Status = true;
    envelope.Message = message;
    envelope.Data = data;
    const int reached = userId.isEmpty() ? 0
                                         : m_hub.callUser(userId, QString(NetworkConstant::EventResponse),
                                                          json::write(envelope));
    LUDO_LOG(QStringLiteral("rpc::push %1 to %2 reached %3 connections").arg(method, userId).arg(reached));
    return reached;
}

int RpcPush::logout(const QString &userId, const QString &message)
{
    if (userId.isEmpty())
        return 0;
    const QString text = message.isEmpty() ? LoggedOut : message;
    if (m_revoke)
        m_revoke(userId);
    // unbindUser() hands back the connections it released. They no longer belong to the user, so
    // the list is kept and the message goes out by connection id.
    const QStringList connections = m_hub.unbindUser(userId);
    BaseDataModel envelope;
    envelope.Type = RequestType::RPC;
    envelope.Method = RPC::LOGOUT;
    envelope.Status = true;
    envelope.Message = text;
    envelope.Data = QJsonValue(text);
    int reached = 0;
    for (const QString &connectionId : connections)
        reached += m_hub.respond(connectionId, envelope) ? 1 : 0;
    LUDO_LOG(QStringLiteral("rpc::push %1 to %2 reached %3 connections").arg(RPC::LOGOUT, userId).arg(reached));
    return reached;
}

int RpcPush::banners(const QString &userId, const QList<BannerDataModel> &list)
{
    // The list is written as JSON and parsed back so that Data holds an array and not text; of 60
    // banners the first 50 are sent.
    return push(userId, RPC::BANNER_LIST, {}, QJsonDocument::fromJson(json::writeList(list.mid(0, MaxBanners))).array());
}

std::optional<int> RpcPush::balance(const QString &userId)
{
    const auto record = m_accounts.balance(userId);
    // No record gives nullopt, which a caller can tell from 0, a known user with no connection
    // reached.
    if (!record)
        return std::nullopt;
    return push(userId, RPC::GET_USER_COIN_BALANCE, {}, json::toObject(*record));
}

} // namespace ludo::server
