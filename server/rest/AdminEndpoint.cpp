/*
 * Takes operator commands over HTTP and turns them into pushes to connected users, wallet credits,
 * or stored lobby layouts and notices. install sends each POST through handle, which checks the
 * peer, the token and the size before it parses the body and picks the command by path. Every step
 * answers with an Outcome, whose status becomes the HTTP status and whose other fields become the
 * JSON body. Layouts and notices need setOperatorStore to have been called with a store; pushes
 * work without it.
 */
#include "rest/AdminEndpoint.h"

#include "rest/HttpReply.h"

#include "platform/json/Json.h"
#include "platform/Log.h"
#include "records/RpcNames.h"
#include "rpc/AccountRpcs.h"
#include "rpc/RpcPush.h"
#include "store/OperatorStore.h"
#include "store/WalletStore.h"

#include "hub/http/HttpRouter.h"

#include <QDateTime>
#include <QJsonArray>

#include <algorithm>
#include <QJsonDocument>
#include <QJsonObject>

namespace ludo::server {

namespace {

AdminEndpoint::Outcome outcome(int status, bool ok, const QString &message, int reached = 0)
{
    return {status, ok, message, reached};
}

} // namespace

// The HTTP status is not part of the body. Status here is the ok flag, which can be false in a 200
// answer when the user is not connected.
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

// Expects the exact prefix "Bearer " and ignores white space around the token after it. An empty
// configured token must be refused first: a header with nothing after the prefix would otherwise
// compare equal to it.
bool AdminEndpoint::tokenMatches(const QByteArray &authorization) const
{
    const QByteArray prefix = QByteArrayLiteral("Bearer ");
    if (m_token.isEmpty() || !authorization.startsWith(prefix))
        return false;
    const QByteArray given = authorization.mid(prefix.size()).trimmed();
    // Every byte is looked at whatever the first difference: the time does not tell the prefix.
    unsigned char diff = given.size() == m_token.size() ? 0 : 1;
    // Runs over the configured token's length and reads 0 where the given one has ended. The
    // length itself is already counted in diff: for "abc" against "ab" or "abcd" it starts at 1,
    // and OR can never bring it back to 0.
    for (qsizetype i = 0; i < m_token.size(); ++i)
        diff |= static_cast<unsigned char>(m_token[i] ^ (i < given.size() ? given[i] : 0));
    return diff == 0;
}

// The store is used through the pointer and not owned here, so it must outlive the endpoint or be
// replaced with null. While it is null, the layout and notice commands answer 404.
void AdminEndpoint::setOperatorStore(OperatorStore *store, LobbyGames defaultLayout)
{
    m_operator = store;
    m_defaultLayout = defaultLayout;
}

AdminEndpoint::Outcome AdminEndpoint::handle(const QHostAddress &peer, const QByteArray &authorization,
                                             const QByteArray &body)
{
    return handle(QLatin1String(PushPath), peer, authorization, body);
}

// The order of checks matters: the body is parsed only for a local caller with the right token. A
// path that is neither the layout's nor the notice's is handled as a push, so a new command needs
// its own branch above the last line.
AdminEndpoint::Outcome AdminEndpoint::handle(const QString &path, const QHostAddress &peer,
                                             const QByteArray &authorization, const QByteArray &body)
{
    if (!isLoopback(peer))
        return outcome(403, false, QStringLiteral("Admin commands are taken from this machine only"));
    if (m_token.isEmpty())
        return outcome(403, false, QStringLiteral("Admin commands are off: the settings file has no AdminToken"));
    if (!tokenMatches(authorization))
        return outcome(401, false, QStringLiteral("A valid admin token is required"));
    // install gives the router the same limit; this check covers callers that use handle directly.
    if (body.size() > MaxBodyBytes)
        return outcome(413, false, QStringLiteral("The command is too large"));
    const auto command = json::parseObject(body);
    if (!command)
        return outcome(400, false, QStringLiteral("The command must be a JSON object"));
    if (path == QLatin1String(LobbyGamesPath))
        return lobbyGames(*command);
    if (path == QLatin1String(NoticePath))
        return notice(*command);
    return push(*command);
}

// Null clears the user's layout, an object sets it, and everything else is refused.
AdminEndpoint::Outcome AdminEndpoint::lobbyGames(const QJsonObject &command)
{
    if (!m_operator)
        return outcome(404, false, QStringLiteral("This server keeps no lobby layouts"));
    const QString userId = command.value(QLatin1String("UserId")).toString();
    if (userId.isEmpty())
        return outcome(400, false, QStringLiteral("UserId is missing"));
    const QJsonValue given = command.value(QLatin1String("LobbyGames"));
    QString why;
    // A missing key reads as undefined, not null, so leaving LobbyGames out cannot clear a layout
    // by accident; it falls through to the refusal below.
    if (given.isNull()) {
        bool removed = false;
        if (!m_operator->clearLobbyGames(userId, &removed, &why))
            return outcome(500, false, QStringLiteral("The layout was not cleared: ") + why);
        LUDO_LOG(QStringLiteral("admin::lobby layout of %1 cleared").arg(userId));
        // Clearing twice is no error: the second time removed is false and only the message
        // differs.
        return outcome(200, true, removed ? QStringLiteral("The default layout applies again")
                                          : QStringLiteral("The user had no layout of its own"));
    }
    if (!given.isObject())
        return outcome(400, false, QStringLiteral("LobbyGames must be a JSON object of LobbyGames keys, or null to clear"));
    // Checked in full before the store is touched, so a refused layout leaves the stored one in
    // place.
    const auto layout = AccountRpcs::lobbyGamesFrom(given.toObject(), m_defaultLayout, &why);
    if (!layout)
        return outcome(400, false, QStringLiteral("LobbyGames refused: ") + why);
    if (!m_operator->setLobbyGames(userId, *layout, QDateTime::currentMSecsSinceEpoch(), &why))
        return outcome(404, false, QStringLiteral("The layout was not stored: ") + why);
    LUDO_LOG(QStringLiteral("admin::lobby layout of %1 set").arg(userId));
    return outcome(200, true, QStringLiteral("Layout stored; it applies from the next getprofile"));
}

AdminEndpoint::Outcome AdminEndpoint::notice(const QJsonObject &command)
{
    if (!m_operator)
        return outcome(404, false, QStringLiteral("This server keeps no run-time texts"));
    // Tells a missing key from an explicit null, because null is a command of its own here: it
    // removes the stored text.
    if (!command.contains(QLatin1String("Notice")))
        return outcome(400, false, QStringLiteral("Notice is missing (a text, or null for the settings' text)"));
    const QJsonValue given = command.value(QLatin1String("Notice"));
    QString why;
    if (given.isNull()) {
        if (!m_operator->clearText(OperatorStore::NoticeKey, &why))
            return outcome(500, false, QStringLiteral("The notice was not cleared: ") + why);
        LUDO_LOG(QStringLiteral("admin::notice back to the settings' text"));
        return outcome(200, true, QStringLiteral("The settings' notice applies again"));
    }
    // A value that is not a string becomes empty text here and is refused by the isString test
    // below.
    const QString text = given.toString();
    // Shown as plain text by the client; control characters other than line breaks and tabs
    // are refused rather than passed on.
    const bool controls = std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.category() == QChar::Other_Control && c != QLatin1Char('\n') && c != QLatin1Char('\t');
    });
    // Trimming only serves the test for blank text; the limit applies to the text as given, in
    // UTF-16 units, and it is stored with its outer spaces.
    if (!given.isString() || text.trimmed().isEmpty() || text.size() > MaxNoticeLength || controls)
        return outcome(400, false, QStringLiteral("Notice must be a text of 1 to %1 characters without control characters")
                                       .arg(MaxNoticeLength));
    if (!m_operator->setText(OperatorStore::NoticeKey, text, QDateTime::currentMSecsSinceEpoch(), &why))
        return outcome(500, false, QStringLiteral("The notice was not stored: ") + why);
    LUDO_LOG(QStringLiteral("admin::notice set (%1 characters)").arg(text.size()));
    return outcome(200, true, QStringLiteral("Notice stored"));
}

// Sends one kind of message to all connections of a user and reports how many were reached. Kind
// is compared in lower case, so its spelling in capitals does not matter.
AdminEndpoint::Outcome AdminEndpoint::push(const QJsonObject &commandObject)
{
    const QJsonObject *command = &commandObject;
    const QString userId = command->value(QLatin1String("UserId")).toString();
    const QString kind = command->value(QLatin1String("Kind")).toString().toLower();
    if (userId.isEmpty())
        return outcome(400, false, QStringLiteral("UserId is missing"));

    int reached = 0;
    QString done;
    bool credited = false;
    if (kind == RPC::LOGOUT) {
        // The text is cut to 500 UTF-16 units rather than refused; without a Message it is empty.
        reached = m_push.logout(userId, command->value(QLatin1String("Message")).toString().left(500));
        done = QStringLiteral("Logout sent");
    } else if (kind == RPC::BANNER_LIST) {
        QList<BannerDataModel> banners = m_defaultBanners;
        const QJsonValue given = command->value(QLatin1String("Banners"));
        // Leaving Banners out sends the defaults, while an empty list sends no banners at all.
        if (!given.isUndefined()) {
            if (!given.isArray() || given.toArray().size() > RpcPush::MaxBanners)
                return outcome(400, false, QStringLiteral("Banners must be a list of at most %1 banners").arg(RpcPush::MaxBanners));
            banners.clear();
            // An element that is not an object is read as an empty object, not skipped, so the
            // number of banners stays as given.
            for (const QJsonValue &b : given.toArray())
                banners << json::fromObject<BannerDataModel>(b.toObject());
        }
        reached = m_push.banners(userId, banners);
        done = QStringLiteral("Banners sent");
    } else if (kind == RPC::GET_USER_COIN_BALANCE || kind == QLatin1String("balance")) {
        const QJsonValue credit = command->value(QLatin1String("Credit"));
        if (!credit.isUndefined()) {
            // Only a JSON number is taken: 50 can be credited, the text "50" is refused.
            const auto paise = credit.isDouble() ? WalletStore::paiseFromRupees(credit.toDouble()) : std::nullopt;
            if (!paise)
                return outcome(400, false, QStringLiteral("Credit must be a positive amount in rupees"));
            QString why;
            // Credited before the push, so that the balance sent already contains it. The credit
            // stands even if nobody is connected.
            if (!m_wallet.credit(userId, WalletStore::Wallet::Deposit, *paise, QStringLiteral("deposit"),
                                 QStringLiteral("admin"), &why))
                return outcome(404, false, QStringLiteral("The credit was refused: ") + why);
            credited = true;
        }
        // No value means an unknown user; 0 means a known user without a connection, which is
        // answered further down.
        const auto pushed = m_push.balance(userId);
        if (!pushed)
            return outcome(404, false, QStringLiteral("Unknown user"));
        reached = *pushed;
        done = QStringLiteral("Balance sent");
    } else {
        return outcome(400, false, QStringLiteral("Kind must be n_logout, banner_list or getusercoinbalanceguid"));
    }
    LUDO_LOG(QStringLiteral("admin::push %1 to %2: %3 connections").arg(kind, userId).arg(reached));
    // Not being connected is no failed request, so the HTTP status stays 200 with ok false. The
    // message tells whether a credit was kept, so that it is not sent a second time.
    if (reached == 0)
        return outcome(200, false,
                       credited ? QStringLiteral("The credit was recorded; the user is not connected")
                                : QStringLiteral("The user is not connected"));
    return outcome(200, true, done, reached);
}

void AdminEndpoint::install(http::HttpRouter &router)
{
    for (const char *path : {PushPath, LobbyGamesPath, NoticePath}) {
        const QString route = QLatin1String(path);
        // The handler outlives the loop and keeps its own copy of route. It also holds this
        // object, which must live as long as the router may call it.
        router.route(route, [this, route](const http::HttpRequest &request, http::HttpResponder &&responder) {
            if (request.method != http::HttpRequest::Method::Post)
                return http::write(responder, 405, outcome(405, false, QStringLiteral("Only POST is accepted here")).json());
            const Outcome o = handle(route, request.peer, request.header("authorization"), request.body);
            // Only refusals from handle are logged here; a 200 for an unconnected user is not one
            // of them.
            if (o.status >= 400)
                LUDO_LOG(QStringLiteral("admin::refused (%1): %2").arg(o.status).arg(o.message));
            http::write(responder, o.status, o.json());
        }, MaxBodyBytes);
    }
}

} // namespace ludo::server
