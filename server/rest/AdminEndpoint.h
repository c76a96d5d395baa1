#pragma once

#include "records/BannerDataModel.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>

namespace ludo::server {

namespace http {
class HttpRouter;
}

class RpcPush;
class WalletStore;

// The operator's commands of the development server, for now one: POST /admin/push sends a
// connected user one of the unasked answers. It is taken only from a loopback peer that carries
// the settings file's admin token as "Authorization: Bearer <token>"; without a token in the
// settings the command is off.
//
// Body (JSON): {"UserId": id, "Kind": "n_logout" | "banner_list" | "getusercoinbalanceguid",
// "Message": text for a logout, "Banners": [BannerDataModel...] for banner_list,
// "Credit": rupees put into the deposit wallet before a balance is pushed}.
// Answer (JSON): {"Status": bool, "Message": text, "Reached": connections}.
class AdminEndpoint
{
public:
    static constexpr const char *PushPath = "/admin/push";
    static constexpr qsizetype MaxBodyBytes = 64 * 1024;

    struct Outcome
    {
        int status = 200;
        bool ok = false;
        QString message;
        int reached = 0;
        QByteArray json() const;
    };

    AdminEndpoint(RpcPush &push, WalletStore &wallet, QString adminToken, QList<BannerDataModel> defaultBanners);
    ~AdminEndpoint();

    void install(http::HttpRouter &router);

    // Everything but the HTTP: who asks, with which Authorization header, and the body.
    Outcome handle(const QHostAddress &peer, const QByteArray &authorization, const QByteArray &body);

    static bool isLoopback(const QHostAddress &peer);

private:
    bool tokenMatches(const QByteArray &authorization) const;

    RpcPush &m_push;
    WalletStore &m_wallet;
    QByteArray m_token;
    QList<BannerDataModel> m_defaultBanners;
};

} // namespace ludo::server
