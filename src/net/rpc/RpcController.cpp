// The core of the RPC layer: the table of RPC names, the queue, sending and the routing of answers.
// The operations of each feature and their answers' own behaviour live in the *Rpcs.cpp files.
#include "net/rpc/RpcController.h"

#include "net/rpc/RpcShared.h"
#include "net/session/ServerManager.h"
#include "platform/config/Settings.h"
#include "platform/Log.h"
#include "platform/Scheduler.h"
#include "services/core/ApplicationManager.h"
#include "services/core/SceneManager.h"
#include "services/feedback/ApplicationDialogManager.h"
#include "services/preferences/Constant.h"
#include "services/preferences/PreferenceManager.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>

namespace ludo::net {

namespace {

// Set by activate() and not by the constructor, so a controller that was built but not activated
// is invisible to Instance(). Borrowed: nothing here deletes it.
RpcController *g_instance = nullptr;

// Kept as a plain C string because Q_ASSERT_X in send() needs one; className() wraps it for the
// log lines.
constexpr const char *ClassName = "RpcController";

QString className()
{
    return QLatin1String(ClassName);
}

} // namespace

// Names the RPC by the answer's Method and says which shape was expected; the Data itself is not
// repeated in this line.
void rpc::logUnreadable(const BaseDataModel &answer, bool list)
{
    LUDO_LOG(QStringLiteral("Please check the error::%1::%2: Data is not the expected %3")
                 .arg(className(), answer.Method, list ? QStringLiteral("list") : QStringLiteral("record")));
}

// --- construction ---

RpcController::Options RpcController::optionsFor(const config::DeploymentSettings &settings,
                                                 QNetworkAccessManager *network)
{
    // Fills in three fields only. The server, scheduler, package and screen size keep their
    // defaults, which the controller resolves itself, so a caller may still set them on the result
    // before constructing.
    Options options;
    options.network = network;
    options.predefinedBaseUrl = settings.PredefinedBaseUrl.trimmed();
    options.allowHttp = settings.IsAllowHttp;
    return options;
}

// The options are moved into m_options first and the other initialisers read them from there.
// Members are initialised in the order the class declares them, so m_options has to stay declared
// ahead of m_server, m_scheduler and m_formPost.
RpcController::RpcController(Options options, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_server(m_options.server),
      m_scheduler(m_options.scheduler ? m_options.scheduler : Scheduler::Instance()),
      m_formPost(m_options.network, this)
{
    m_formPost.setAllowHttp(m_options.allowHttp);
    // Handed over as a function rather than a value, so a token stored by a later sign-in can be
    // picked up without setting the bearer again.
    m_formPost.setBearer([] { return PreferenceManager::GetUserToken(); });
    if (m_options.appPackage.isEmpty()) {
        // Domain "a.b" and name "app" give "a.b.app"; without a domain the result is just "app".
        // Both are read once, here, so the application must have set them before it builds the
        // controller.
        const QString domain = QCoreApplication::organizationDomain();
        const QString name = QCoreApplication::applicationName();
        m_options.appPackage = domain.isEmpty() ? name : domain + QLatin1Char('.') + name;
    }
}

RpcController::~RpcController()
{
    // The state lambda calls flush(), which uses the queue and the server pointer, so it is cut
    // off while those members still exist. ~QObject would do it only after they are gone.
    disconnect(m_stateConnection);
    if (g_instance == this)
        g_instance = nullptr;
    // The session holds a lambda that captures this controller, so it must be released here or a
    // later answer would call into a destroyed object.
    if (ServerManager *s = server(); s && s->hasRpcListener())
        s->DetachRpc();
}

RpcController *RpcController::Instance()
{
    // Null before the first activate() and again once the activated controller is destroyed, so
    // callers have to check it.
    return g_instance;
}

ServerManager *RpcController::server() const
{
    // Resolved anew on each call. m_server is a QPointer, so it turns null when the given session
    // is destroyed and the shared instance takes over; that one may be null too.
    return m_server ? m_server.data() : ServerManager::Instance();
}

void RpcController::activate()
{
    // Published at once, while the attaching below waits for the scheduler. A request made in
    // between is queued as usual.
    g_instance = this;
    const auto attach = [this]() {
        ServerManager *s = server();
        if (!s)
            return;
        // From here on the session's RPC answers enter through RpcResponse. If there was no
        // session above, nothing is attached and another activate() is needed.
        s->AttachRpc([this](const BaseDataModel &response) { RpcResponse(response); });
        // Whatever waited while the connection was down goes as soon as it is up, even when the
        // connection's one pending action was taken over by another request meanwhile.
        disconnect(m_stateConnection);
        // The old connection is dropped first, so activating twice does not leave two lambdas that
        // both flush. The handle is kept for that and for the destructor.
        m_stateConnection =
            connect(s, &SignalRConnection::ConnectionStateChanged, this,
                    [this](signalr::HubConnection *, signalr::ConnectionState, signalr::ConnectionState to) {
                        // Reacts to the change into Connected, not to the state as such: when the
                        // hub was already up at this point, requests go out through the IsAlive
                        // call in WebRPC.
                        if (to == signalr::ConnectionState::Connected)
                            flush();
                    });
    };
    if (m_scheduler)
        m_scheduler->after(0, attach, this);
    else
        attach();
}

// --- feedback ---

void RpcController::toast(const QString &message)
{
    if (ApplicationManager *application = ApplicationManager::Instance())
        application->ShowToast(message, true);
}

void RpcController::show(Overlay overlay, const char *loaderText)
{
    // The dialogs are looked up each time; without a dialog manager the request still goes out,
    // just with no overlay.
    ApplicationDialogManager *dialogs = ApplicationDialogManager::Instance();
    if (!dialogs)
        return;
    // The text is used for the Loader part alone, so a row that shows just the data loader can
    // leave it null.
    if (overlay == Overlay::Loader || overlay == Overlay::Both)
        dialogs->ShowLoader(QString::fromUtf8(loaderText));
    if (overlay == Overlay::DataLoader || overlay == Overlay::Both)
        dialogs->ShowDataLoader();
}

void RpcController::hide(Overlay overlay)
{
    // Hides what the row names, which need not be what was shown: GET_WITHDRAW_OTP shows Loader
    // but hides Both, and LOGIN_USER shows nothing but hides Loader.
    ApplicationDialogManager *dialogs = ApplicationDialogManager::Instance();
    if (!dialogs)
        return;
    if (overlay == Overlay::Loader || overlay == Overlay::Both)
        dialogs->HideLoader();
    if (overlay == Overlay::DataLoader || overlay == Overlay::Both)
        dialogs->HideDataLoader();
}

void RpcController::loadSceneLater(const QString &scene)
{
    // The scene name is captured by value because the caller's string may be gone when the lambda
    // runs. The delay lets the answer handler that asked for the scene return before the scene
    // changes.
    const auto load = [scene]() {
        if (SceneManager *scenes = SceneManager::Instance())
            scenes->LoadScene(scene);
    };
    if (m_scheduler)
        m_scheduler->after(0, load, this);
    else
        load();
}

void RpcController::storeCoins(double coins)
{
    // Seventeen significant digits let any double be read back unchanged: 250 is stored as "250",
    // while 0.1 becomes "0.10000000000000001".
    PreferenceManager::UpdateUserProfile({.Coins = QString::number(coins, 'g', 17)});
}

// --- the queue ---

void RpcController::WebRPC(const QString &rpcName, const QJsonValue &data, qint32 actionCode)
{
    // Compares names alone. Three polls for the online players while the hub is down leave one
    // entry, the first, with its own Data and action code.
    const bool queued = std::any_of(m_RpcRequestsList.cbegin(), m_RpcRequestsList.cend(),
                                    [&rpcName](const RpcRequestModel &r) { return r.Method == rpcName; });
    if (queued) {
        LUDO_LOG(QStringLiteral("ManageRPCRequest :::::Request already exists...") + rpcName);
    } else {
        RpcRequestModel request;
        request.Method = rpcName;
        request.ActionCode = actionCode;
        request.Data = data;
        m_RpcRequestsList.append(request);
    }
    // Runs for a duplicate as well, so a repeated request still prompts the connection check.
    ServerManager *s = server();
    if (!s) {
        LUDO_LOG(className() + QStringLiteral("::no server session; ") + rpcName + QStringLiteral(" waits"));
        return;
    }
    // The check may finish after this controller is destroyed, hence the guarded pointer. On
    // failure nothing is done and the request stays queued until a later flush.
    QPointer<RpcController> self(this);
    s->IsAlive(
        [self]() {
            if (self)
                self->flush();
        },
        [](const QString &) {});
}

void RpcController::flush()
{
    ServerManager *s = server();
    if (!s || m_RpcRequestsList.isEmpty())
        return;
    // The queue is emptied before anything is sent. A request added during the loop lands in a
    // fresh list instead of changing the one being walked, and when both IsAlive and the state
    // change lead here, the second finds nothing to send twice.
    const QList<RpcRequestModel> requests = std::exchange(m_RpcRequestsList, {});
    for (const RpcRequestModel &r : requests)
        s->RaiseEvent(r.Method, r.Data, r.ActionCode, RequestType::RPC);
}

void RpcController::send(const QString &rpcName, const QJsonValue &data)
{
    // Every name sent through here needs a row in rows(). A missing one stops a debug build; in a
    // release build the request still goes out, with no overlay and "?" as its tag.
    const Row *r = row(rpcName);
    Q_ASSERT_X(r, ClassName, "an RPC without a row");
    // Shown before the request is queued, so an answer that arrives quickly cannot hide the
    // overlay before it appears. It also covers the time spent waiting for a connection.
    if (r)
        show(r->shows, r->loaderText);
    // Only the requests that carry a record or a map log it.
    LUDO_LOG(QStringLiteral("%1:::LudoRpc.%2:::[%3]::::Data:::\n")
                 .arg(className(), r ? QLatin1String(r->tag) : QLatin1String("?"), rpcName) +
             (ResponseData::isPresent(data) ? ResponseData::text(data) : QString()));
    // The overload that takes a callback has already stored it in m_pending, so the answer finds
    // its caller however soon it comes.
    WebRPC(rpcName, data, 0);
}

QJsonObject RpcController::userData(std::initializer_list<std::pair<QString, QString>> extra)
{
    // Read once, so the id and the GUID come from the same profile.
    const UserProfileModel profile = rpc::storedProfile();
    QJsonObject data{{Constant::USER_ID, profile.UserId}, {Constant::GUID, profile.Guid}};
    // Inserted last, so an extra entry with the key of the user id or GUID replaces the stored
    // value.
    for (const auto &[key, value] : extra)
        data.insert(key, value);
    return data;
}

QJsonObject RpcController::mapData(const StringMap &data)
{
    // Values stay JSON strings: "5" is sent as "5", not as the number 5. An empty map gives an
    // empty object, not a null value.
    QJsonObject object;
    for (auto it = data.cbegin(); it != data.cend(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

// --- the table ---

// The log tag of a row is the name of its RPC constant, written once through this macro.
#define LUDO_RPC(constant) .name = RPC::constant, .tag = #constant

std::span<const RpcController::Row> RpcController::rows()
{
    using R = RpcController;
    using enum Overlay;
    // Designated initialisers must follow the field order of Row. A field left out keeps its
    // default, so UPDATE_FCM_TOKEN shows and hides nothing and has its answer ignored. The T of
    // passOn<T> must match the Answer<T> its request keeps, or reply() finds no caller. The table
    // is static because row() hands out pointers into it.
    static const Row table[] = {
        // Start-up.
        {LUDO_RPC(CHECK_FOR_UPDATE), .hides = DataLoader, .handler = &R::passOn<UpdateAppModel>},
        {LUDO_RPC(GET_CONTACT_US_DATA), .handler = &R::onContactUsData},
        // Account.
        {LUDO_RPC(GET_STATE_LIST), .hides = DataLoader, .handler = &R::passOn<QList<StateModel>>},
        {LUDO_RPC(MOBILE_VERIFICATION), .handler = &R::replyStatus},
        {LUDO_RPC(CHANGE_PIN), .shows = Loader, .loaderText = "Requesting OTP", .hides = Loader,
         .handler = &R::onChangePin},
        {LUDO_RPC(VALIDATE_REFERRAL), .handler = &R::replyStatus},
        {LUDO_RPC(GET_OTP), .shows = Loader, .loaderText = "Requesting OTP", .hides = Loader,
         .handler = &R::passOn<OtpResModel>},
        {LUDO_RPC(REGISTER_USER), .shows = Loader, .loaderText = "Registering User", .hides = Loader,
         .handler = &R::onRegisterUser},
        {LUDO_RPC(LOGIN_USER), .hides = Loader, .handler = &R::onLoginUser},
        {LUDO_RPC(CURRENT_GAME), .hides = Loader, .handler = &R::onCurrentGame},
        {LUDO_RPC(RETRIEVE_PIN), .shows = DataLoader, .hides = DataLoader, .handler = &R::onRetrievePin},
        {LUDO_RPC(EDIT_PROFILE), .shows = DataLoader, .hides = DataLoader, .handler = &R::onEditProfile},
        {LUDO_RPC(GET_PROFILE), .hides = DataLoader, .handler = &R::onProfile},
        {LUDO_RPC(GET_KYC_DATA), .shows = DataLoader, .hides = DataLoader, .handler = &R::onKycData},
        // Pushed by the server.
        {LUDO_RPC(LOGOUT), .handler = &R::onLogout},
        // Lobby and tables.
        {LUDO_RPC(GET_PRIVATE_GAME_INFO), .hides = DataLoader, .handler = &R::passOn<PvtTblInfoModel>},
        {LUDO_RPC(GAME_RULES), .hides = DataLoader, .handler = &R::onGameRules},
        {LUDO_RPC(UPDATE_FCM_TOKEN)},
        {LUDO_RPC(NOTICE), .hides = DataLoader, .handler = &R::passOn<NoticeModel>},
        // Polled by the lobby every 15 s: its answer hides nothing, so another flow's loader stays.
        {LUDO_RPC(GET_ONLINE_PLAYERS), .handler = &R::onOnlinePlayers},
        {LUDO_RPC(GET_ONLINE_BETLIST), .shows = DataLoader, .hides = DataLoader,
         .handler = &R::passOn<QList<OnlineGameBetResModel>>},
        {LUDO_RPC(CREATE_PVT_TABLE), .shows = DataLoader, .hides = DataLoader,
         .handler = &R::passOn<CreatePvtTblResModel>},
        {LUDO_RPC(JOIN_PVT_TABLE), .shows = DataLoader, .hides = DataLoader,
         .handler = &R::passOn<JoinPvtTblResModel>},
        {LUDO_RPC(GET_HEADLINES), .hides = DataLoader, .handler = &R::passOn<QList<HeadlinesDataModel>>},
        {LUDO_RPC(GET_GAME_WIN_DETAILS), .shows = DataLoader, .hides = DataLoader,
         .handler = &R::passOn<QList<GameDetails>>},
        // Pushed by the server.
        {LUDO_RPC(BANNER_LIST), .handler = &R::onBannerList},
        // Wallet.
        // Its answer is logged under the old plan list's name.
        {LUDO_RPC(GET_SHOP_PLAN_NEW), .hides = DataLoader, .handler = &R::passOn<ShopDataModel>,
         .answerTag = "GET_SHOP_PLAN"},
        {LUDO_RPC(UPI_TRANS_INFO), .hides = DataLoader, .handler = &R::onUpiTransInfo},
        {LUDO_RPC(CLAIM_WELCOME_BONUS), .hides = DataLoader, .handler = &R::onClaimWelcomeBonus},
        // Also pushed by the server after a purchase.
        {LUDO_RPC(GET_USER_COIN_BALANCE), .handler = &R::onUserCoinBalance},
        {LUDO_RPC(GET_WITHDRAW_OTP), .shows = Loader, .loaderText = "Requesting OTP", .hides = Both,
         .handler = &R::passOn<OtpResModel>},
        {LUDO_RPC(WITHDRAW_AMOUNT), .shows = DataLoader, .hides = DataLoader,
         .handler = &R::onWithdrawAmount},
        {LUDO_RPC(GIFT_LIST), .shows = DataLoader, .hides = DataLoader, .handler = &R::onGiftList},
        {LUDO_RPC(WITHDRAWAL_REQUEST), .shows = DataLoader, .hides = DataLoader,
         .handler = &R::onWithdrawalRequest},
        {LUDO_RPC(WITHDRAW_HISTORY), .shows = DataLoader, .hides = DataLoader,
         .handler = &R::passOn<QList<WithdrawHistoryModel>>},
        {LUDO_RPC(CANCEL_WITHDRAW), .shows = DataLoader, .hides = DataLoader,
         .handler = &R::passOn<WithdrawHistoryModel>},
        // Leaderboards.
        {LUDO_RPC(LEADERBOARD_RULES), .hides = DataLoader, .handler = &R::passOn<NoticeModel>},
        {LUDO_RPC(GET_WIN_LEADERBOARD_LIST), .shows = DataLoader, .hides = DataLoader,
         .handler = &R::passOn<LeaderBoardWin>},
        {LUDO_RPC(GET_LEADERBOARD_LIST), .shows = DataLoader, .hides = DataLoader,
         .handler = &R::passOn<LeaderboardDataModel>},
        // The second answer to GET_LEADERBOARD_LIST.
        {LUDO_RPC(GET_LEADERBOARD_LIST_PREVIOUS), .hides = DataLoader,
         .handler = &R::passOn<QList<LeaderBoardPrevious>>},
    };
    return table;
}

#undef LUDO_RPC

const RpcController::Row *RpcController::row(const QString &rpcName)
{
    // Built on the first lookup and kept. Two rows with one name trip the assertion in a debug
    // build; otherwise the later row would replace the earlier one in the index.
    static const QHash<QString, const Row *> byName = []() {
        QHash<QString, const Row *> index;
        for (const Row &r : rows()) {
            Q_ASSERT(!index.contains(r.name));
            index.insert(r.name, &r);
        }
        return index;
    }();
    return byName.value(rpcName, nullptr);
}

QStringList RpcController::answeredRpcs()
{
    QStringList names;
    // Rows without a handler are left out, as their answers go nowhere. The table is grouped by
    // feature, which is why the names are sorted afterwards.
    for (const Row &r : rows()) {
        if (r.handler)
            names << r.name;
    }
    names.sort();
    return names;
}

// --- answers ---

void RpcController::RpcResponse(const BaseDataModel &response)
{
    LUDO_LOG(ResponseData::text(response.Data));
    // Without a Method there is no row to look up, so neither an overlay nor a waiting callback
    // can be matched to this answer.
    if (response.Method.isEmpty()) {
        LUDO_LOG(QStringLiteral("Something went wrong please check RPC response data"));
        return;
    }
    // The lookup is case-sensitive and this lower-case name is also the key for m_pending, so the
    // names in the table must be lower case for their answers to arrive.
    const QString rpcName = response.Method.toLower();
    const Row *r = row(rpcName);
    // Leaves before hide(), so an answer that is unknown or has no handler does not touch an
    // overlay.
    if (!r || !r->handler)
        return;
    LUDO_LOG(
        QStringLiteral("%1:::%2:::").arg(className(), QLatin1String(r->answerTag ? r->answerTag : r->tag)) +
        ResponseData::text(response.Data));
    // Comes before the handler and applies to refusals too. A handler that sends a further request
    // can thus raise a new overlay without this answer taking it down.
    hide(r->hides);
    (this->*(r->handler))(rpcName, response);
}

template <class T> void RpcController::passOn(const QString &rpcName, const BaseDataModel &r)
{
    // The refused caller's callback is not run but stays in m_pending until a new request of that
    // name replaces it.
    if (!r.Status) {
        toast(r.Message);
        return;
    }
    // Data that does not read as T gives an empty optional, and the caller is not called.
    if (const std::optional<T> value = rpc::read<T>(r))
        reply(rpcName, *value);
}

// The rows that pass the server's verdict on as it is, refusals included.
void RpcController::replyStatus(const QString &rpcName, const BaseDataModel &r)
{
    // Looked up by type: a callback kept as anything but StatusAnswer counts as nobody waiting.
    // Data is not read, so a reply without any still reaches the caller.
    if (const StatusAnswer callback = m_pending.get<StatusAnswer>(rpcName))
        callback(r.Status, r.Message);
    else
        nobodyWaits(rpcName);
}

// A caller that went away without saying so: reported, and the answer goes nowhere.
void RpcController::nobodyWaits(const QString &rpcName)
{
    LUDO_LOG(QStringLiteral("Please check the error::%1::no action waits for %2").arg(className(), rpcName));
}

} // namespace ludo::net
