#include "net/rpc/RpcController.h"

#include "net/rest/ResponseData.h"
#include "net/session/DeviceIdentity.h"
#include "net/session/ServerManager.h"
#include "platform/config/Settings.h"
#include "platform/json/Json.h"
#include "platform/Log.h"
#include "platform/Scheduler.h"
#include "records/TableInfoModel.h"
#include "services/core/ApplicationManager.h"
#include "services/core/SceneManager.h"
#include "services/feedback/ApplicationDialogManager.h"
#include "services/preferences/Constant.h"
#include "services/preferences/PreferenceManager.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QMetaEnum>

#include <stdexcept>

namespace ludo::net {

namespace {

RpcController *g_instance = nullptr;

constexpr const char *ClassName = "RpcController";

QString className()
{
    return QLatin1String(ClassName);
}

QString enumName(const QMetaEnum &meta, int value)
{
    const char *key = meta.valueToKey(value);
    return key ? QString::fromLatin1(key) : QString::number(value);
}

[[noreturn]] void fail(const QString &why)
{
    throw std::runtime_error(QString(className() + QStringLiteral("::") + why).toStdString());
}

// A slot left without an action is a caller that went away without saying so: reported, not
// silently dropped.
template <class Slot, class... Args> void call(const Slot &slot, const char *name, Args &&...args)
{
    if (!slot)
        fail(QStringLiteral("no action waits for ") + QLatin1String(name));
    slot(std::forward<Args>(args)...);
}

// Absent Data reads as the record's defaults; Data of another shape is not this answer.
template <class T> T readRecord(const BaseDataModel &r)
{
    if (!ResponseData::isPresent(r.Data))
        return T{};
    const std::optional<T> value = ResponseData::record<T>(r.Data);
    if (!value)
        fail(r.Method + QStringLiteral(": Data is not the expected record"));
    return *value;
}

template <class T> QList<T> readList(const BaseDataModel &r)
{
    if (!ResponseData::isPresent(r.Data))
        return {};
    const std::optional<QList<T>> value = ResponseData::list<T>(r.Data);
    if (!value)
        fail(r.Method + QStringLiteral(": Data is not the expected list"));
    return *value;
}

UserProfileModel storedProfile()
{
    return PreferenceManager::GetUserProfile().value_or(UserProfileModel{});
}

} // namespace

// --- construction ---

RpcController::Options RpcController::optionsFor(const config::DeploymentSettings &settings,
                                                 QNetworkAccessManager *network)
{
    Options options;
    options.network = network;
    options.predefinedBaseUrl = settings.PredefinedBaseUrl.trimmed();
    options.allowHttp = settings.IsAllowHttp;
    return options;
}

RpcController::RpcController(Options options, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_server(m_options.server),
      m_scheduler(m_options.scheduler ? m_options.scheduler : Scheduler::Instance()),
      m_formPost(m_options.network, this)
{
    m_formPost.setAllowHttp(m_options.allowHttp);
    if (m_options.appPackage.isEmpty()) {
        const QString domain = QCoreApplication::organizationDomain();
        const QString name = QCoreApplication::applicationName();
        m_options.appPackage = domain.isEmpty() ? name : domain + QLatin1Char('.') + name;
    }
}

RpcController::~RpcController()
{
    disconnect(m_stateConnection);
    if (g_instance == this)
        g_instance = nullptr;
    if (ServerManager *s = server(); s && s->hasRpcListener())
        s->DetachRpc();
}

RpcController *RpcController::Instance()
{
    return g_instance;
}

ServerManager *RpcController::server() const
{
    return m_server ? m_server.data() : ServerManager::Instance();
}

void RpcController::activate()
{
    g_instance = this;
    const auto attach = [this]() {
        ServerManager *s = server();
        if (!s)
            return;
        s->AttachRpc([this](const BaseDataModel &response) { RpcResponse(response); });
        // Whatever waited while the connection was down goes as soon as it is up, even when the
        // connection's one pending action was taken over by another request meanwhile.
        disconnect(m_stateConnection);
        m_stateConnection =
            connect(s, &SignalRConnection::ConnectionStateChanged, this,
                    [this](signalr::HubConnection *, signalr::ConnectionState, signalr::ConnectionState to) {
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

void RpcController::showLoader(const QString &message)
{
    if (ApplicationDialogManager *dialogs = ApplicationDialogManager::Instance())
        dialogs->ShowLoader(message);
}

void RpcController::showDataLoader()
{
    if (ApplicationDialogManager *dialogs = ApplicationDialogManager::Instance())
        dialogs->ShowDataLoader();
}

void RpcController::loadSceneLater(const QString &scene)
{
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
    PreferenceManager::UpdateUserProfile({.Coins = QString::number(coins, 'g', 17)});
}

// --- the queue ---

void RpcController::WebRPC(const QString &rpcName, const QJsonValue &data, qint32 actionCode)
{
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
    ServerManager *s = server();
    if (!s) {
        LUDO_LOG(className() + QStringLiteral("::no server session; ") + rpcName + QStringLiteral(" waits"));
        return;
    }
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
    const QList<RpcRequestModel> requests = std::exchange(m_RpcRequestsList, {});
    for (const RpcRequestModel &r : requests)
        s->RaiseEvent(r.Method, r.Data, r.ActionCode, RequestType::RPC);
}

void RpcController::send(const QString &rpcName, const char *tag, const QJsonValue &data, bool logData)
{
    LUDO_LOG(
        QStringLiteral("%1:::LudoRpc.%2:::[%3]::::Data:::\n").arg(className(), QLatin1String(tag), rpcName) +
        (logData ? ResponseData::text(data) : QString()));
    WebRPC(rpcName, data, 0);
}

QJsonObject RpcController::userData(std::initializer_list<std::pair<QString, QString>> extra)
{
    const UserProfileModel profile = storedProfile();
    QJsonObject data{{Constant::USER_ID, profile.UserId}, {Constant::GUID, profile.Guid}};
    for (const auto &[key, value] : extra)
        data.insert(key, value);
    return data;
}

QJsonObject RpcController::mapData(const StringMap &data)
{
    QJsonObject object;
    for (auto it = data.cbegin(); it != data.cend(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

// --- sending operations ---

void RpcController::GetStateList(Answer<QList<StateModel>> OnResponse)
{
    m_OnResponseGetStateList = std::move(OnResponse);
    send(RPC::GET_STATE_LIST, "GET_STATE_LIST", QJsonValue(), false);
}

void RpcController::GetPrivateGameInfo(const QString &RoomCode, Answer<PvtTblInfoModel> OnResponse)
{
    m_OnResponseGetPrivateGameInfo = std::move(OnResponse);
    const QJsonObject data{{Constant::USER_ID, storedProfile().UserId}, {Constant::TABLE_ID, RoomCode}};
    send(RPC::GET_PRIVATE_GAME_INFO, "GET_PRIVATE_GAME_INFO", data, true);
}

void RpcController::MobileVerification(REQUEST_TYPE RequestType, const QString &MobileNo, const QString &Otp,
                                       StatusAnswer OnResponse)
{
    m_OnResMobileVerification = std::move(OnResponse);
    const QJsonObject data = userData(
        {{Constant::VERIFICATION_REQ_TYPE, enumName(QMetaEnum::fromType<REQUEST_TYPE>(), int(RequestType))},
         {Constant::MOBILE_NO, MobileNo},
         {Constant::OTP, Otp}});
    send(RPC::MOBILE_VERIFICATION, "MOBILE_VERIFICATION", data, true);
}

void RpcController::GetGameRules(Answer<QList<GameRulesModel>> OnResponse)
{
    m_OnResponseGetGameRules = std::move(OnResponse);
    send(RPC::GAME_RULES, "GAME_RULES", QJsonValue(), false);
}

void RpcController::GetLeaderboardRules(Answer<NoticeModel> OnResponse)
{
    m_OnResponseGetLeaderboardRules = std::move(OnResponse);
    send(RPC::LEADERBOARD_RULES, "LEADERBOARD_RULES", QJsonValue(), false);
}

void RpcController::UpdateFcmToken(const QString &Token)
{
    const QJsonObject data{{Constant::USER_ID, storedProfile().UserId},
                           {Constant::DEVICE_ID, DeviceIdentity::GetDeviceId()},
                           {Constant::DEVICE_TOKEN, Token}};
    send(RPC::UPDATE_FCM_TOKEN, "UPDATE_FCM_TOKEN", data, true);
}

void RpcController::GetShopPlan(const StringMap &data, Answer<ShopDataModel> OnResponse)
{
    m_OnResponseGetShopPlan = std::move(OnResponse);
    send(RPC::GET_SHOP_PLAN_NEW, "GET_SHOP_PLAN_NEW", mapData(data), true);
}

void RpcController::GetUPITransectionID(const StringMap &data, Answer<UPITransInfo> OnResponse)
{
    m_OnResponseUPITransectionInfo = std::move(OnResponse);
    send(RPC::UPI_TRANS_INFO, "UPI_TRANS_INFO", mapData(data), true);
}

void RpcController::GetNoticeData(const StringMap &data, Answer<NoticeModel> OnResponse)
{
    m_OnResponseNoticeData = std::move(OnResponse);
    send(RPC::NOTICE, "NOTICE", mapData(data), true);
}

void RpcController::CheckForUpdate(const StringMap &data, Answer<UpdateAppModel> OnResponse)
{
    m_OnResponseUpdateApp = std::move(OnResponse);
    send(RPC::CHECK_FOR_UPDATE, "CHECK_FOR_UPDATE", mapData(data), true);
}

void RpcController::GetOnlinePlayers()
{
    send(RPC::GET_ONLINE_PLAYERS, "GET_ONLINE_PLAYERS", QJsonValue(), false);
}

void RpcController::GetContactUsData()
{
    const QJsonObject data{{Constant::APP_VER, ApplicationManager::versionText()},
                           {Constant::PLATFORM, DeviceIdentity::GetDeviceType()}};
    send(RPC::GET_CONTACT_US_DATA, "GET_CONTACT_US_DATA", data, true);
}

void RpcController::ChangePassword(const ChangePinReqModel &request, Answer<ChangePinResModel> OnResponse)
{
    m_OnResponseChangePassword = std::move(OnResponse);
    showLoader(QStringLiteral("Requesting OTP"));
    send(RPC::CHANGE_PIN, "CHANGE_PIN", json::toObject(request), true);
}

void RpcController::GetLeaderboardWinList(const StringMap &data, Answer<LeaderBoardWin> OnResponse)
{
    m_OnResponseGetLeaderboardWinList = std::move(OnResponse);
    showDataLoader();
    send(RPC::GET_WIN_LEADERBOARD_LIST, "GET_WIN_LEADERBOARD_LIST", mapData(data), true);
}

void RpcController::GetLeaderboardList(const StringMap &data, Answer<LeaderboardDataModel> OnResponse,
                                       Answer<QList<LeaderBoardPrevious>> OnPrevMonth)
{
    m_OnResponseGetLeaderboardList = std::move(OnResponse);
    m_OnResponseGetLeaderboardPrevMonthData = std::move(OnPrevMonth);
    showDataLoader();
    send(RPC::GET_LEADERBOARD_LIST, "GET_LEADERBOARD_LIST", mapData(data), true);
}

void RpcController::ValidateReferral(const QString &ReferralCode, StatusAnswer OnResponse)
{
    m_OnResponseValidateReferral = std::move(OnResponse);
    send(RPC::VALIDATE_REFERRAL, "VALIDATE_REFERRAL", QJsonObject{{Constant::REFERRAL_CODE, ReferralCode}},
         true);
}

void RpcController::GetOtp(const OtpReqModel &request, Answer<OtpResModel> OnResponse)
{
    m_OnResponseGetOtp = std::move(OnResponse);
    showLoader(QStringLiteral("Requesting OTP"));
    send(RPC::GET_OTP, "GET_OTP", json::toObject(request), true);
}

void RpcController::RegisterUser(const RegisterReqModel &request, Answer<UserProfileModel> OnResponse)
{
    m_OnResponseRegisterUser = std::move(OnResponse);
    showLoader(QStringLiteral("Registering User"));
    send(RPC::REGISTER_USER, "REGISTER_USER", json::toObject(request), true);
}

void RpcController::LoginUser(LoginReqModel request, Answer<UserProfileModel> OnSuccess, Action OnFailed)
{
    m_OnResponseLoginUser = std::move(OnSuccess);
    m_OnLoginFailed = std::move(OnFailed);
    request.DeviceId = DeviceIdentity::GetDeviceId();
    send(RPC::LOGIN_USER, "LOGIN_USER", json::toObject(request), true);
}

void RpcController::GetCurrentGame(const QString &UserId)
{
    send(RPC::CURRENT_GAME, "CURRENT_GAME", QJsonObject{{Constant::USER_ID, UserId}}, true);
}

void RpcController::RetrievePin(const RetrievePinReqModel &request, Answer<RetrievePinResModel> OnResponse)
{
    m_OnResponseRetrievePin = std::move(OnResponse);
    showDataLoader();
    send(RPC::RETRIEVE_PIN, "RETRIEVE_PIN", json::toObject(request), true);
}

void RpcController::EditProfile(const EditProfileReqModel &request)
{
    showDataLoader();
    send(RPC::EDIT_PROFILE, "EDIT_PROFILE", json::toObject(request), true);
}

void RpcController::ClaimWelcomeBonus()
{
    send(RPC::CLAIM_WELCOME_BONUS, "CLAIM_WELCOME_BONUS", userData(), true);
}

void RpcController::GetUserCoinBalance(Answer<UserCoinBalanceResModel> OnResponse)
{
    m_OnResponseGetUserCoinBalance = std::move(OnResponse);
    m_isCalled = true;
    send(RPC::GET_USER_COIN_BALANCE, "GET_USER_COIN_BALANCE", userData(), true);
}

void RpcController::GetUserData(const QString &UserId, Answer<UserProfileModel> OnResponse)
{
    m_OnResponseGetUserData = std::move(OnResponse);
    const QJsonObject data{{Constant::USER_ID, UserId}, {Constant::GUID, storedProfile().Guid}};
    send(RPC::GET_PROFILE, "GET_PROFILE", data, true);
}

void RpcController::GetOnlineGameBetlist(const OnlineGameBetReqModel &request,
                                         Answer<QList<OnlineGameBetResModel>> OnResponse)
{
    m_OnResponseGetOnlineGameBetlist = std::move(OnResponse);
    showDataLoader();
    send(RPC::GET_ONLINE_BETLIST, "GET_ONLINE_BETLIST", json::toObject(request), true);
}

void RpcController::CreatePvtTable(const CreatePvtTblReqModel &request,
                                   Answer<CreatePvtTblResModel> OnResponse)
{
    m_OnResponseCreatePvtTable = std::move(OnResponse);
    showDataLoader();
    send(RPC::CREATE_PVT_TABLE, "CREATE_PVT_TABLE", json::toObject(request), true);
}

void RpcController::JoinPvtTable(const JoinPvtTblReqModel &request, Answer<JoinPvtTblResModel> OnResponse)
{
    m_OnResponseJoinPvtTable = std::move(OnResponse);
    showDataLoader();
    send(RPC::JOIN_PVT_TABLE, "JOIN_PVT_TABLE", json::toObject(request), true);
}

void RpcController::GetHeadlines(H_TYPE type, Answer<QList<HeadlinesDataModel>> OnResponse)
{
    m_OnResponseGetHeadlines = std::move(OnResponse);
    const QJsonObject data{{Constant::USER_ID, storedProfile().UserId},
                           {QStringLiteral("HType"), enumName(QMetaEnum::fromType<H_TYPE>(), int(type))}};
    send(RPC::GET_HEADLINES, "GET_HEADLINES", data, true);
}

void RpcController::GetWithdrawOtp(Answer<OtpResModel> OnResponse)
{
    m_OnResGetWithdrawOtp = std::move(OnResponse);
    showLoader(QStringLiteral("Requesting OTP"));
    send(RPC::GET_WITHDRAW_OTP, "GET_WITHDRAW_OTP", QJsonObject{{Constant::USER_ID, storedProfile().UserId}},
         true);
}

void RpcController::WithdrawAmount(WithdrawAmountReqModel request)
{
    request.Guid = storedProfile().Guid;
    showDataLoader();
    send(RPC::WITHDRAW_AMOUNT, "WITHDRAW_AMOUNT", json::toObject(request), true);
}

void RpcController::GetGiftList(const StringMap &data)
{
    showDataLoader();
    send(RPC::GIFT_LIST, "GIFT_LIST", mapData(data), true);
}

void RpcController::WithdrawGift(const StringMap &data)
{
    showDataLoader();
    send(RPC::WITHDRAWAL_REQUEST, "WITHDRAWAL_REQUEST", mapData(data), true);
}

void RpcController::GetWithdrawHistory(Answer<QList<WithdrawHistoryModel>> OnResponse)
{
    m_OnResponseWithdrawlList = std::move(OnResponse);
    showDataLoader();
    send(RPC::WITHDRAW_HISTORY, "WITHDRAW_HISTORY", QJsonObject{{Constant::USER_ID, storedProfile().UserId}},
         true);
}

void RpcController::CancelWithdraw(const WithdrawHistoryModel &entry, Answer<WithdrawHistoryModel> OnResponse)
{
    m_OnResponseCancelWithdraw = std::move(OnResponse);
    showDataLoader();
    const QJsonObject data{{Constant::USER_ID, storedProfile().UserId},
                           {Constant::ID, QString::number(entry.Id)}};
    send(RPC::CANCEL_WITHDRAW, "CANCEL_WITHDRAW", data, true);
}

void RpcController::GetKycData(Answer<KycModel> OnResponse)
{
    m_OnResponseGetKycData = std::move(OnResponse);
    showDataLoader();
    send(RPC::GET_KYC_DATA, "GET_KYC_DATA", QJsonObject{{Constant::USER_ID, storedProfile().UserId}}, true);
}

void RpcController::GetGameWinDetails(GameWinType winType, Answer<QList<GameDetails>> OnResponse)
{
    m_OnResponseGetGameWinDetails = std::move(OnResponse);
    showDataLoader();
    const QJsonObject data{{Constant::USER_ID, storedProfile().UserId},
                           {Constant::WIN_TYPE, enumName(QMetaEnum::fromType<GameWinType>(), int(winType))}};
    send(RPC::GET_GAME_WIN_DETAILS, "GET_GAME_WIN_DETAILS", data, true);
}

// --- answers ---

const QHash<QString, RpcController::Row> &RpcController::answerTable()
{
    using R = RpcController;
    static const QHash<QString, Row> table{
        {RPC::GET_ONLINE_PLAYERS, {"GET_ONLINE_PLAYERS", Overlay::Loader, &R::onOnlinePlayers}},
        {RPC::WITHDRAW_AMOUNT, {"WITHDRAW_AMOUNT", Overlay::DataLoader, &R::onWithdrawAmount}},
        {RPC::MOBILE_VERIFICATION, {"MOBILE_VERIFICATION", Overlay::None, &R::onMobileVerification}},
        {RPC::GET_CONTACT_US_DATA, {"GET_CONTACT_US_DATA", Overlay::None, &R::onContactUsData}},
        {RPC::GET_GAME_WIN_DETAILS, {"GET_GAME_WIN_DETAILS", Overlay::DataLoader, &R::onGameWinDetails}},
        {RPC::GET_LEADERBOARD_LIST, {"GET_LEADERBOARD_LIST", Overlay::DataLoader, &R::onLeaderboardList}},
        {RPC::CLAIM_WELCOME_BONUS, {"CLAIM_WELCOME_BONUS", Overlay::DataLoader, &R::onClaimWelcomeBonus}},
        {RPC::GET_ONLINE_BETLIST, {"GET_ONLINE_BETLIST", Overlay::DataLoader, &R::onOnlineGameBetlist}},
        {RPC::GAME_RULES, {"GAME_RULES", Overlay::DataLoader, &R::onGameRules}},
        {RPC::GET_HEADLINES, {"GET_HEADLINES", Overlay::DataLoader, &R::onHeadlines}},
        {RPC::GIFT_LIST, {"GIFT_LIST", Overlay::DataLoader, &R::onGiftList}},
        {RPC::GET_LEADERBOARD_LIST_PREVIOUS,
         {"GET_LEADERBOARD_LIST_PREVIOUS", Overlay::DataLoader, &R::onLeaderboardListPrevious}},
        {RPC::CHANGE_PIN, {"CHANGE_PIN", Overlay::Loader, &R::onChangePin}},
        {RPC::LEADERBOARD_RULES, {"LEADERBOARD_RULES", Overlay::DataLoader, &R::onLeaderboardRules}},
        {RPC::GET_WIN_LEADERBOARD_LIST,
         {"GET_WIN_LEADERBOARD_LIST", Overlay::DataLoader, &R::onWinLeaderboardList}},
        {RPC::UPI_TRANS_INFO, {"UPI_TRANS_INFO", Overlay::DataLoader, &R::onUpiTransInfo}},
        {RPC::WITHDRAWAL_REQUEST, {"WITHDRAWAL_REQUEST", Overlay::DataLoader, &R::onWithdrawalRequest}},
        {RPC::BANNER_LIST, {"BANNER_LIST", Overlay::None, &R::onBannerList}},
        {RPC::LOGIN_USER, {"LOGIN_USER", Overlay::Loader, &R::onLoginUser}},
        {RPC::EDIT_PROFILE, {"EDIT_PROFILE", Overlay::DataLoader, &R::onEditProfile}},
        {RPC::WITHDRAW_HISTORY, {"WITHDRAW_HISTORY", Overlay::DataLoader, &R::onWithdrawHistory}},
        {RPC::GET_STATE_LIST, {"GET_STATE_LIST", Overlay::DataLoader, &R::onStateList}},
        {RPC::LOGOUT, {"LOGOUT", Overlay::None, &R::onLogout}},
        {RPC::CHECK_FOR_UPDATE, {"CHECK_FOR_UPDATE", Overlay::DataLoader, &R::onCheckForUpdate}},
        {RPC::RETRIEVE_PIN, {"RETRIEVE_PIN", Overlay::DataLoader, &R::onRetrievePin}},
        {RPC::CREATE_PVT_TABLE, {"CREATE_PVT_TABLE", Overlay::DataLoader, &R::onCreatePvtTable}},
        {RPC::NOTICE, {"NOTICE", Overlay::DataLoader, &R::onNotice}},
        {RPC::GET_USER_COIN_BALANCE, {"GET_USER_COIN_BALANCE", Overlay::None, &R::onUserCoinBalance}},
        {RPC::GET_PROFILE, {"GET_PROFILE", Overlay::DataLoader, &R::onProfile}},
        {RPC::GET_PRIVATE_GAME_INFO, {"GET_PRIVATE_GAME_INFO", Overlay::DataLoader, &R::onPrivateGameInfo}},
        {RPC::VALIDATE_REFERRAL, {"VALIDATE_REFERRAL", Overlay::None, &R::onValidateReferral}},
        {RPC::GET_WITHDRAW_OTP, {"GET_WITHDRAW_OTP", Overlay::Both, &R::onWithdrawOtp}},
        {RPC::GET_KYC_DATA, {"GET_KYC_DATA", Overlay::DataLoader, &R::onKycData}},
        {RPC::JOIN_PVT_TABLE, {"JOIN_PVT_TABLE", Overlay::DataLoader, &R::onJoinPvtTable}},
        {RPC::GET_OTP, {"GET_OTP", Overlay::Loader, &R::onOtp}},
        {RPC::CANCEL_WITHDRAW, {"CANCEL_WITHDRAW", Overlay::DataLoader, &R::onCancelWithdraw}},
        {RPC::REGISTER_USER, {"REGISTER_USER", Overlay::Loader, &R::onRegisterUser}},
        {RPC::CURRENT_GAME, {"CURRENT_GAME", Overlay::Loader, &R::onCurrentGame}},
        // Logged under the old plan list's name.
        {RPC::GET_SHOP_PLAN_NEW, {"GET_SHOP_PLAN", Overlay::DataLoader, &R::onShopPlan}},
    };
    return table;
}

void RpcController::RpcResponse(const BaseDataModel &response)
{
    LUDO_LOG(ResponseData::text(response.Data));
    if (response.Method.isEmpty()) {
        LUDO_LOG(QStringLiteral("Something went wrong please check RPC response data"));
        return;
    }
    const auto &table = answerTable();
    const auto row = table.constFind(response.Method.toLower());
    if (row == table.constEnd())
        return;
    LUDO_LOG(QStringLiteral("%1:::%2:::").arg(className(), QLatin1String(row->tag)) +
             ResponseData::text(response.Data));
    if (ApplicationDialogManager *dialogs = ApplicationDialogManager::Instance()) {
        if (row->hides == Overlay::Loader || row->hides == Overlay::Both)
            dialogs->HideLoader();
        if (row->hides == Overlay::DataLoader || row->hides == Overlay::Both)
            dialogs->HideDataLoader();
    }
    (this->*(row->handler))(response);
}

// The rows that follow the common rule: a refusal is a toast, an answer goes to the slot.
#define LUDO_RPC_ROW(handler, Type, reader, slot)                                                            \
    void RpcController::handler(const BaseDataModel &r)                                                      \
    {                                                                                                        \
        if (!r.Status) {                                                                                     \
            toast(r.Message);                                                                                \
            return;                                                                                          \
        }                                                                                                    \
        call(slot, #slot, reader<Type>(r));                                                                  \
    }

LUDO_RPC_ROW(onGameWinDetails, GameDetails, readList, m_OnResponseGetGameWinDetails)
LUDO_RPC_ROW(onLeaderboardList, LeaderboardDataModel, readRecord, m_OnResponseGetLeaderboardList)
LUDO_RPC_ROW(onOnlineGameBetlist, OnlineGameBetResModel, readList, m_OnResponseGetOnlineGameBetlist)
LUDO_RPC_ROW(onHeadlines, HeadlinesDataModel, readList, m_OnResponseGetHeadlines)
LUDO_RPC_ROW(onLeaderboardListPrevious, LeaderBoardPrevious, readList,
             m_OnResponseGetLeaderboardPrevMonthData)
LUDO_RPC_ROW(onLeaderboardRules, NoticeModel, readRecord, m_OnResponseGetLeaderboardRules)
LUDO_RPC_ROW(onWinLeaderboardList, LeaderBoardWin, readRecord, m_OnResponseGetLeaderboardWinList)
LUDO_RPC_ROW(onWithdrawHistory, WithdrawHistoryModel, readList, m_OnResponseWithdrawlList)
LUDO_RPC_ROW(onStateList, StateModel, readList, m_OnResponseGetStateList)
LUDO_RPC_ROW(onCheckForUpdate, UpdateAppModel, readRecord, m_OnResponseUpdateApp)
LUDO_RPC_ROW(onCreatePvtTable, CreatePvtTblResModel, readRecord, m_OnResponseCreatePvtTable)
LUDO_RPC_ROW(onNotice, NoticeModel, readRecord, m_OnResponseNoticeData)
LUDO_RPC_ROW(onPrivateGameInfo, PvtTblInfoModel, readRecord, m_OnResponseGetPrivateGameInfo)
LUDO_RPC_ROW(onWithdrawOtp, OtpResModel, readRecord, m_OnResGetWithdrawOtp)
LUDO_RPC_ROW(onJoinPvtTable, JoinPvtTblResModel, readRecord, m_OnResponseJoinPvtTable)
LUDO_RPC_ROW(onOtp, OtpResModel, readRecord, m_OnResponseGetOtp)
LUDO_RPC_ROW(onCancelWithdraw, WithdrawHistoryModel, readRecord, m_OnResponseCancelWithdraw)
LUDO_RPC_ROW(onShopPlan, ShopDataModel, readRecord, m_OnResponseGetShopPlan)

#undef LUDO_RPC_ROW

void RpcController::onOnlinePlayers(const BaseDataModel &r)
{
    if (!r.Status) {
        toast(r.Message);
        return;
    }
    Q_EMIT EventGetOnlinePlayers(readRecord<OnlinePlayers>(r));
}

void RpcController::onWithdrawAmount(const BaseDataModel &r)
{
    if (!r.Status) {
        toast(r.Message);
        return;
    }
    const WithdrawAmountResModel result = readRecord<WithdrawAmountResModel>(r);
    storeCoins(result.Coins);
    Q_EMIT EventWithdrawAmount();
    Q_EMIT EventWithdrawRequestResponse(result.Coins);
}

void RpcController::onMobileVerification(const BaseDataModel &r)
{
    call(m_OnResMobileVerification, "m_OnResMobileVerification", r.Status, r.Message);
}

void RpcController::onContactUsData(const BaseDataModel &r)
{
    if (r.Status && ResponseData::isPresent(r.Data))
        PreferenceManager::SetContactUsData(ResponseData::text(r.Data));
}

void RpcController::onClaimWelcomeBonus(const BaseDataModel &r)
{
    if (!r.Status) {
        toast(r.Message);
        return;
    }
    storeCoins(readRecord<ClaimBonusModel>(r).Coins);
    Q_EMIT EventWithdrawAmount();
}

void RpcController::onGameRules(const BaseDataModel &r)
{
    if (!r.Status) {
        toast(r.Message);
        return;
    }
    const QList<GameRulesModel> rules = readList<GameRulesModel>(r);
    PreferenceManager::SetGameRules(rules);
    call(m_OnResponseGetGameRules, "m_OnResponseGetGameRules", rules);
}

void RpcController::onGiftList(const BaseDataModel &r)
{
    if (!r.Status) {
        toast(r.Message);
        return;
    }
    PreferenceManager::SetGiftList(ResponseData::text(r.Data));
}

void RpcController::onChangePin(const BaseDataModel &r)
{
    if (!r.Status) {
        toast(r.Message);
        return;
    }
    const ChangePinResModel result = readRecord<ChangePinResModel>(r);
    PreferenceManager::UpdateUserProfile({.Pin = result.Pin});
    const std::optional<LoginReqModel> credentials = PreferenceManager::GetLoginCred();
    if (credentials && !credentials->MobNo.isEmpty()) {
        LoginReqModel updated;
        updated.MobNo = result.MobNo;
        updated.Pin = result.Pin;
        PreferenceManager::SaveLoginCred(updated);
    }
    call(m_OnResponseChangePassword, "m_OnResponseChangePassword", result);
}

void RpcController::onUpiTransInfo(const BaseDataModel &r)
{
    if (!r.Status) {
        // The payment panel waits for an answer either way.
        call(m_OnResponseUPITransectionInfo, "m_OnResponseUPITransectionInfo", UPITransInfo{});
        toast(r.Message);
        return;
    }
    call(m_OnResponseUPITransectionInfo, "m_OnResponseUPITransectionInfo", readRecord<UPITransInfo>(r));
}

void RpcController::onWithdrawalRequest(const BaseDataModel &r)
{
    if (r.Status) {
        const UserCoinBalanceResModel balance = readRecord<UserCoinBalanceResModel>(r);
        storeCoins(balance.Coins);
        Q_EMIT EventDelegateClaimGiftRes(balance);
    }
    toast(r.Message);
}

void RpcController::onBannerList(const BaseDataModel &r)
{
    if (!r.Status || !ResponseData::isPresent(r.Data))
        return;
    const QString text = ResponseData::text(r.Data);
    if (!text.isEmpty())
        PreferenceManager::SetBannerData(text);
}

void RpcController::onLoginUser(const BaseDataModel &r)
{
    if (!r.Status) {
        toast(r.Message);
        if (m_OnLoginFailed)
            m_OnLoginFailed();
        return;
    }
    signedIn(r, false);
}

void RpcController::onRegisterUser(const BaseDataModel &r)
{
    if (!r.Status) {
        const QString message = r.Message;
        QPointer<RpcController> self(this);
        const auto startOver = [self, message]() {
            PreferenceManager::DeleteAll();
            if (self)
                self->loadSceneLater(Constant::SCENE_LOGIN);
            toast(message);
        };
        if (m_googleSignOut)
            m_googleSignOut(startOver);
        else
            startOver();
        return;
    }
    signedIn(r, true);
}

void RpcController::signedIn(const BaseDataModel &r, bool registration)
{
    UserProfileModel profile = readRecord<UserProfileModel>(r);
    profile.userType = UserProfileModel::UserType::Registered;
    PreferenceManager::SetUserProfile(profile);
    UpdateDeviceInfo();
    ServerManager *s = server();
    if (!s) {
        LUDO_LOG(QStringLiteral("Failed to connect user!"));
        return;
    }
    QPointer<RpcController> self(this);
    s->ConnectUser(
        profile.UserId,
        [self, profile, registration]() {
            LUDO_LOG(QStringLiteral("User Successfully connected!"));
            if (!self)
                return;
            if (registration) {
                call(self->m_OnResponseRegisterUser, "m_OnResponseRegisterUser", profile);
            } else {
                call(self->m_OnResponseLoginUser, "m_OnResponseLoginUser", profile);
                self->GetCurrentGame(profile.UserId);
            }
        },
        []() { LUDO_LOG(QStringLiteral("Failed to connect user!")); });
}

void RpcController::onEditProfile(const BaseDataModel &r)
{
    if (!r.Status) {
        toast(r.Message);
        return;
    }
    const EditProfileResModel result = readRecord<EditProfileResModel>(r);
    if (!storedProfile().IsProfileLock && result.IsProfileLock)
        Q_EMIT OnBannerResponse(PreferenceManager::GetBannerData());
    PreferenceManager::UpdateUserProfile({.PPic = result.PPic,
                                          .UName = result.UName,
                                          .CountryId = result.CountryId,
                                          .Name = result.Name,
                                          .StateId = result.StateId,
                                          .MobNo = result.MobNo,
                                          .ReferredBy = result.ReferredBy,
                                          .IsProfileLock = result.IsProfileLock});
    Q_EMIT EventDelegateEditProfile(result);
}

void RpcController::endSession(const QString &message)
{
    PreferenceManager::ResetUserProfile();
    toast(message);
    loadSceneLater(Constant::SCENE_LOGIN);
}

void RpcController::onLogout(const BaseDataModel &r)
{
    const SceneManager *scenes = SceneManager::Instance();
    if (scenes && scenes->activeScene() == Constant::SCENE_LOGIN)
        return;
    endSession(r.Message);
}

void RpcController::onProfile(const BaseDataModel &r)
{
    if (!r.Status) {
        toast(r.Message);
        return;
    }
    UserProfileModel profile = readRecord<UserProfileModel>(r);
    if (!profile.IsActive) {
        endSession(r.Message);
        return;
    }
    profile.userType = UserProfileModel::UserType::Registered;
    PreferenceManager::SetUserProfile(profile);
    Q_EMIT EventUserProfileUpdated();
    call(m_OnResponseGetUserData, "m_OnResponseGetUserData", profile);
}

void RpcController::onRetrievePin(const BaseDataModel &r)
{
    if (!r.Status) {
        toast(r.Message);
        return;
    }
    toast(r.Message);
    call(m_OnResponseRetrievePin, "m_OnResponseRetrievePin", readRecord<RetrievePinResModel>(r));
}

void RpcController::onUserCoinBalance(const BaseDataModel &r)
{
    if (!r.Status) {
        toast(r.Message);
        return;
    }
    const UserCoinBalanceResModel balance = readRecord<UserCoinBalanceResModel>(r);
    storeCoins(balance.Coins);
    if (m_isCalled) {
        m_isCalled = false;
        if (m_OnResponseGetUserCoinBalance)
            m_OnResponseGetUserCoinBalance(balance);
        return;
    }
    // Pushed by the server, for example after a purchase.
    Q_EMIT EventUpdateCoinAfterPurchase();
}

void RpcController::onValidateReferral(const BaseDataModel &r)
{
    call(m_OnResponseValidateReferral, "m_OnResponseValidateReferral", r.Status, r.Message);
}

void RpcController::onKycData(const BaseDataModel &r)
{
    if (!r.Status) {
        toast(r.Message);
        return;
    }
    const KycModel kyc = readRecord<KycModel>(r);
    call(m_OnResponseGetKycData, "m_OnResponseGetKycData", kyc);
    if (!storedProfile().IsKYC && kyc.KycStatus.toLower() == QLatin1String("approved"))
        PreferenceManager::UpdateUserProfile({.IsKYC = QStringLiteral("true")});
}

void RpcController::onCurrentGame(const BaseDataModel &r)
{
    if (!r.Status) {
        if (!r.Message.isEmpty())
            toast(r.Message);
        return;
    }
    const CurrentGameDataModel game = readRecord<CurrentGameDataModel>(r);
    if (game.RoomId.isEmpty() || game.LobbyId.isEmpty())
        return;
    // Private rooms carry the server's short code as their name, online rooms a GUID.
    TableInfoModel table;
    table.gameType = game.RoomName.size() <= 10 ? GameType::PRIVATE : GameType::ONLINE;
    table.IsJoinRoom = true;
    table.gameMode = game.gameMode;
    table.MaxPlayer = game.MaxPlayer;
    table.BetAmount = game.Bet;
    table.RoomId = game.RoomId;
    table.LobbyId = game.LobbyId;
    table.IsSearchingEnable = game.IsSearchingEnable;
    table.pinColor = PinColor::red;
    table.RoomName = QStringLiteral("");
    table.LobbyName = QStringLiteral("");
    PreferenceManager::SetTableInfo(table);
    loadSceneLater(Constant::SCENE_GAME);
}

} // namespace ludo::net
