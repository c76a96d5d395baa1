#include "rest/AdminEndpoint.h"

#include "rest/HttpReply.h"

#include "platform/json/Json.h"
#include "platform/Log.h"
#include "records/RpcNames.h"
#include "rpc/RpcPush.h"
#include "store/WalletStore.h"

#include "hub/http/HttpRouter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace ludo::server {

namespace {

AdminEndpoint::Outcome outcome(int status, bool ok, const QString &message, int reached = 0)
{
    return {status, ok, message, reached};
}

} // namespace

QByteArray AdminEndpoint::Outcome::json() const
{
    return QJsonDocument(QJsonObject{{QStringLiteral("Status"), ok},
                                     {QStringLiteral("Message"), message},
                                     {QStringLiteral("Reached"), reached}})
        .toJson(QJsonDocument::Compact);
}

AdminEndpoint::AdminEndpoint(RpcPush &push, WalletStore &wallet, QString adminToken,
                             QList<BannerDataModel> defaultBanners)
    : m_push(push), m_wallet(wallet), m_token(adminToken.toUtf8()), m_defaultBanners(std::move(defaultBanners))
{
    adminToken.fill(QLatin1Char('\0'));
}

AdminEndpoint::~AdminEndpoint() { m_token.fill('\0'); }

bool AdminEndpoint::isLoopback(const QHostAddress &peer)
{
    bool mapped = false;
    const QHostAddress v4(peer.toIPv4Address(&mapped));
    return (mapped ? v4 : peer).isLoopback();
}

bool AdminEndpoint::tokenMatches(const QByteArray &authorization) const
{
    const QByteArray prefix = QByteArrayLiteral("Bearer ");
    if (m_token.isEmpty() || !authorization.startsWith(prefix))
        return false;
    const QByteArray given = authorization.mid(prefix.size()).trimmed();
    // Every byte is looked at whatever the first difference: the time does not tell the prefix.
    unsigned char diff = given.size() == m_token.size() ? 0 : 1;
    for (qsizetype i = 0; i < m_token.size(); ++i)
        diff |= static_cast<unsigned char>(m_token[i] ^ (i < given.size() ? given[i] : 0));
    return diff == 0;
}

AdminEndpoint::Outcome AdminEndpoint::handle(const QHostAddress &peer, const QByteArray &authorization,
                                             const QByteArray &body)
{
    if (!isLoopback(peer))
        return outcome(403, false, QStringLiteral("Admin commands are taken from this machine only"));
    if (m_token.isEmpty())
        return outcome(403, false, QStringLiteral("Admin commands are off: the settings file has no AdminToken"));
    if (!tokenMatches(authorization))
        return outcome(401, false, QStringLiteral("A valid admin token is required"));
    if (body.size() > MaxBodyBytes)
        return outcome(413, false, QStringLiteral("The command is too large"));
    const auto command = json::parseObject(body);
    if (!command)
        return outcome(400, false, QStringLiteral("The command must be a JSON object"));

    const QString userId = command->value(QLatin1String("UserId")).toString();
    const QString kind = command->value(QLatin1String("Kind")).toString().toLower();
    if (userId.isEmpty())
        return outcome(400, false, QStringLiteral("UserId is missing"));

    int reached = 0;
    QString done;
    bool credited = false;
    if (kind == RPC::LOGOUT) {
        reached = m_push.logout(userId, command->value(QLatin1String("Message")).toString().left(500));
        done = QStringLiteral("Logout sent");
    } else if (kind == RPC::BANNER_LIST) {
        QList<BannerDataModel> banners = m_defaultBanners;
        const QJsonValue given = command->value(QLatin1String("Banners"));
        if (!given.isUndefined()) {
            if (!given.isArray() || given.toArray().size() > RpcPush::MaxBanners)
                return outcome(400, false, QStringLiteral("Banners must be a list of at most %1 banners").arg(RpcPush::MaxBanners));
            banners.clear();
            for (const QJsonValue &b : given.toArray())
                banners << json::fromObject<BannerDataModel>(b.toObject());
        }
        reached = m_push.banners(userId, banners);
        done = QStringLiteral("Banners sent");
    } else if (kind == RPC::GET_USER_COIN_BALANCE || kind == QLatin1String("balance")) {
        const QJsonValue credit = command->value(QLatin1String("Credit"));
        if (!credit.isUndefined()) {
            const auto paise = credit.isDouble() ? WalletStore::paiseFromRupees(credit.toDouble()) : std::nullopt;
            if (!paise)
                return outcome(400, false, QStringLiteral("Credit must be a positive amount in rupees"));
            QString why;
            if (!m_wallet.credit(userId, WalletStore::Wallet::Deposit, *paise, QStringLiteral("deposit"),
                                 QStringLiteral("admin"), &why))
                return outcome(404, false, QStringLiteral("The credit was refused: ") + why);
            credited = true;
        }
        const auto pushed = m_push.balance(userId);
        if (!pushed)
            return outcome(404, false, QStringLiteral("Unknown user"));
        reached = *pushed;
        done = QStringLiteral("Balance sent");
    } else {
        return outcome(400, false, QStringLiteral("Kind must be n_logout, banner_list or getusercoinbalanceguid"));
    }
    LUDO_LOG(QStringLiteral("admin::push %1 to %2: %3 connections").arg(kind, userId).arg(reached));
    if (reached == 0)
        return outcome(200, false,
                       credited ? QStringLiteral("The credit was recorded; the user is not connected")
                                : QStringLiteral("The user is not connected"));
    return outcome(200, true, done, reached);
}

void AdminEndpoint::install(http::HttpRouter &router)
{
    router.route(QLatin1String(PushPath), [this](const http::HttpRequest &request, http::HttpResponder &&responder) {
        if (request.method != http::HttpRequest::Method::Post)
            return http::write(responder, 405, outcome(405, false, QStringLiteral("Only POST is accepted here")).json());
        const Outcome o = handle(request.peer, request.header("authorization"), request.body);
        if (o.status >= 400)
            LUDO_LOG(QStringLiteral("admin::refused (%1): %2").arg(o.status).arg(o.message));
        http::write(responder, o.status, o.json());
    }, MaxBodyBytes);
}

} // namespace ludo::server
