#pragma once

#include "records/BannerDataModel.h"
#include "records/LobbyGames.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>

namespace ludo::server {

namespace http {
class HttpRouter;
}

class OperatorStore;
class RpcPush;
class WalletStore;

// The operator's commands of the development server. Each is taken only from a loopback peer that
// carries the settings file's admin token as "Authorization: Bearer <token>"; without a token in the
// settings the commands are off. Every answer is {"Status": bool, "Message": text, "Reached": n}.
//
// POST /admin/lobby-games {"UserId": id, "LobbyGames": {keys of LobbyGames}}: the user's own lobby
// layout, the keys given over the settings' default ("LobbyGames": null lets the default apply
// again). POST /admin/notice {"Notice": text}: the notice until changed again, also after a restart
// ("Notice": null goes back to the settings' text). Both are stored.
//
// POST /admin/push sends a connected user one of the unasked answers.
//
// Body (JSON): {"UserId": id, "Kind": "n_logout" | "banner_list" | "getusercoinbalanceguid",
// "Message": text for a logout, "Banners": [BannerDataModel...] for banner_list,
// "Credit": rupees put into the deposit wallet before a balance is pushed}.
// Answer (JSON): {"Status": bool, "Message": text, "Reached": connections}.
class AdminEndpoint
{
public:
    static constexpr const char *PushPath = "/admin/push";
    static constexpr const char *LobbyGamesPath = "/admin/lobby-games";
    static constexpr const char *NoticePath = "/admin/notice";
    static constexpr qsizetype MaxNoticeLength = 2000;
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

    // The store of the run-time changes and the layout the settings give everyone.
    void setOperatorStore(OperatorStore *store, LobbyGames defaultLayout);

    void install(http::HttpRouter &router);

    // Everything but the HTTP: who asks, with which Authorization header, and the body.
    Outcome handle(const QHostAddress &peer, const QByteArray &authorization, const QByteArray &body);
    // The same for the command at path (one of the paths above).
    Outcome handle(const QString &path, const QHostAddress &peer, const QByteArray &authorization, const QByteArray &body);

    static bool isLoopback(const QHostAddress &peer);

private:
    bool tokenMatches(const QByteArray &authorization) const;
    Outcome push(const QJsonObject &command);
    Outcome lobbyGames(const QJsonObject &command);
    Outcome notice(const QJsonObject &command);

    RpcPush &m_push;
    WalletStore &m_wallet;
    QByteArray m_token;
    QList<BannerDataModel> m_defaultBanners;
    OperatorStore *m_operator = nullptr;
    LobbyGames m_defaultLayout;
};

} // namespace ludo::server
