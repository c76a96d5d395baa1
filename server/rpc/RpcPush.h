#pragma once

#include "records/BannerDataModel.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace ludo::server {

class AccountRpcs;
class EventHub;

// Answers the server sends without a request, to every connection of one user: a forced logout,
// the banner list and the balance after a change. Each returns the number of connections reached.
class RpcPush
{
public:
    RpcPush(EventHub &hub, AccountRpcs &accounts);

    static constexpr int MaxBanners = 50;

    // The user's sessions are revoked and its connections unbound before the message goes out,
    // so nothing the user's devices send afterwards acts as the user.
    int logout(const QString &userId, const QString &message);
    using Revoker = std::function<void(const QString &userId)>;
    void setRevoker(Revoker revoke) { m_revoke = std::move(revoke); }

    static inline const QString LoggedOut = QStringLiteral("You have been logged out. Please login again.");
    int banners(const QString &userId, const QList<BannerDataModel> &banners);
    // nullopt when the user is unknown.
    std::optional<int> balance(const QString &userId);

    bool isConnected(const QString &userId) const;

private:
    int push(const QString &userId, const QString &method, const QString &message, const QJsonValue &data);

    EventHub &m_hub;
    AccountRpcs &m_accounts;
    Revoker m_revoke;
};

} // namespace ludo::server
