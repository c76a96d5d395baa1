#pragma once

#include "records/AccountRecords.h"
#include "records/LeaderboardRecords.h"
#include "records/LobbyRecords.h"
#include "records/RpcNames.h"
#include "records/RpcVocabulary.h"
#include "records/StartupRecords.h"
#include "records/WalletRecords.h"

#include "net/rest/FormPost.h"
#include "records/BannerDataModel.h"
#include "records/BaseDataModel.h"
#include "records/CurrentGameDataModel.h"
#include "records/GameRulesModel.h"
#include "records/LoginReqModel.h"
#include "records/RpcResponseModel.h"
#include "records/UserProfileModel.h"
#include "records/Vocabulary.h"

#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace ludo {
class Scheduler;
}

namespace ludo::config {
struct DeploymentSettings;
}

namespace ludo::net {

class ServerManager;

// A request waiting for the connection.
struct RpcRequestModel
{
    Q_GADGET
    Q_PROPERTY(QString Method MEMBER Method)
    Q_PROPERTY(qint32 ActionCode MEMBER ActionCode)
    Q_PROPERTY(QJsonValue Data MEMBER Data)
public:
    QString Method;
    qint32 ActionCode = 0;
    QJsonValue Data;

    bool operator==(const RpcRequestModel &) const = default;
};

// The seams and settings of an RpcController.
struct RpcControllerOptions
{
    QNetworkAccessManager *network = nullptr; // borrowed; one of its own when null
    QString predefinedBaseUrl;                // the start-up check and the device report
    bool allowHttp = false;                   // service addresses may be plain http
    ServerManager *server = nullptr;          // ServerManager::Instance() when null
    Scheduler *scheduler = nullptr;           // Scheduler::Instance() when null
    QString appPackage;                       // the package identifier; the application's name when empty
    std::function<QSize()> screenSize;        // screen pixels; the primary screen's when empty
};

// The request/answer layer over the hub. Every account, wallet, lobby and leaderboard request of
// the screens is an envelope of type RPC; the server answers with an envelope whose Method names the
// RPC. Requests carry no identifier, so an answer finds its caller by name only: each RPC has one
// callback slot, filled by its latest request. A refused answer (Status false) shows the server's
// Message as a toast and does not call the screen back, except where a row says otherwise.
//
// Requests made while the connection is down wait in a queue (one per RPC name) and go out, in
// order, as soon as it is up. The class also carries the plain service calls (form posts).
//
// Main thread only.
class RpcController : public QObject
{
    Q_OBJECT
public:
    using Options = RpcControllerOptions;
    static Options optionsFor(const config::DeploymentSettings &settings, QNetworkAccessManager *network);

    template <class T> using Answer = std::function<void(const T &)>;
    using StatusAnswer = std::function<void(bool Status, const QString &Message)>;
    using Action = std::function<void()>;
    using Failure = std::function<void(const QString &error)>;
    using StringMap = QMap<QString, QString>;
    using CheckAnswer =
        std::function<void(const RpcResponseModel &, const std::optional<MaintenanceUpdateModel> &)>;
    using BetListAnswer =
        std::function<void(const RpcResponseModel &, const std::optional<GameBetDataModel> &)>;

    explicit RpcController(Options options = {}, QObject *parent = nullptr);
    ~RpcController() override;

    static RpcController *Instance();
    // Publishes the instance; at the first frame the session's RPC answers are routed here.
    void activate();

    // Signs out of Google before the store is erased after a refused registration.
    void setGoogleSignOut(std::function<void(Action done)> signOut) { m_googleSignOut = std::move(signOut); }

    // --- sending ---
    void WebRPC(const QString &rpcName, const QJsonValue &data, qint32 actionCode);
    const QList<RpcRequestModel> &RpcRequestsList() const { return m_RpcRequestsList; }

    void GetStateList(Answer<QList<StateModel>> OnResponse);
    void GetPrivateGameInfo(const QString &RoomCode, Answer<PvtTblInfoModel> OnResponse);
    void MobileVerification(REQUEST_TYPE RequestType, const QString &MobileNo, const QString &Otp,
                            StatusAnswer OnResponse);
    void GetGameRules(Answer<QList<GameRulesModel>> OnResponse);
    void GetLeaderboardRules(Answer<NoticeModel> OnResponse);
    void UpdateFcmToken(const QString &Token);
    void GetShopPlan(const StringMap &data, Answer<ShopDataModel> OnResponse);
    void GetUPITransectionID(const StringMap &data, Answer<UPITransInfo> OnResponse);
    void GetNoticeData(const StringMap &data, Answer<NoticeModel> OnResponse);
    void CheckForUpdate(const StringMap &data, Answer<UpdateAppModel> OnResponse);
    // The answer goes to EventGetOnlinePlayers.
    void GetOnlinePlayers();
    // The answer is stored.
    void GetContactUsData();
    void ChangePassword(const ChangePinReqModel &request, Answer<ChangePinResModel> OnResponse);
    void GetLeaderboardWinList(const StringMap &data, Answer<LeaderBoardWin> OnResponse);
    // The last-month list comes back as "getleaderboardlistprevious" into OnPrevMonth.
    void GetLeaderboardList(const StringMap &data, Answer<LeaderboardDataModel> OnResponse,
                            Answer<QList<LeaderBoardPrevious>> OnPrevMonth);
    void ValidateReferral(const QString &ReferralCode, StatusAnswer OnResponse);
    void GetOtp(const OtpReqModel &request, Answer<OtpResModel> OnResponse);
    void RegisterUser(const RegisterReqModel &request, Answer<UserProfileModel> OnResponse);
    // OnSuccess runs once the game server has connected the user too.
    void LoginUser(LoginReqModel request, Answer<UserProfileModel> OnSuccess, Action OnFailed);
    void GetCurrentGame(const QString &UserId);
    void RetrievePin(const RetrievePinReqModel &request, Answer<RetrievePinResModel> OnResponse);
    // The answer goes to EventDelegateEditProfile.
    void EditProfile(const EditProfileReqModel &request);
    void ClaimWelcomeBonus();
    void GetUserCoinBalance(Answer<UserCoinBalanceResModel> OnResponse);
    void GetUserData(const QString &UserId, Answer<UserProfileModel> OnResponse);
    void GetOnlineGameBetlist(const OnlineGameBetReqModel &request,
                              Answer<QList<OnlineGameBetResModel>> OnResponse);
    void CreatePvtTable(const CreatePvtTblReqModel &request, Answer<CreatePvtTblResModel> OnResponse);
    void JoinPvtTable(const JoinPvtTblReqModel &request, Answer<JoinPvtTblResModel> OnResponse);
    void GetHeadlines(H_TYPE type, Answer<QList<HeadlinesDataModel>> OnResponse);
    void GetWithdrawOtp(Answer<OtpResModel> OnResponse);
    // The answer goes to EventWithdrawAmount and EventWithdrawRequestResponse.
    void WithdrawAmount(WithdrawAmountReqModel request);
    // The answer is stored.
    void GetGiftList(const StringMap &data);
    // The answer goes to EventDelegateClaimGiftRes.
    void WithdrawGift(const StringMap &data);
    void GetWithdrawHistory(Answer<QList<WithdrawHistoryModel>> OnResponse);
    void CancelWithdraw(const WithdrawHistoryModel &entry, Answer<WithdrawHistoryModel> OnResponse);
    void GetKycData(Answer<KycModel> OnResponse);
    void GetGameWinDetails(GameWinType winType, Answer<QList<GameDetails>> OnResponse);

    // --- answers ---
    // Throws when the answer's caller left no action: the session logs it and goes on.
    void RpcResponse(const BaseDataModel &response);

    // --- service calls (form posts) ---
    void CheckForMaintenanceAndUpdateApi(CheckAnswer OnSuccess, Failure OnFailed);
    void UpdateDeviceInfo();
    void UpdateLocationApi(const QString &Latitude, const QString &Longitude,
                           Answer<UpdateLocationModel> OnResponse);
    void BetListApi(const OnlineGameBetReqModel &request, BetListAnswer OnSuccess, Failure OnFailed);
    void BankAccountVerificationApi(Answer<RpcResponseModel> OnSuccess, Failure OnFailed,
                                    const BvRequest &request);
    void UpiVerificationApi(Answer<RpcResponseModel> OnSuccess, Failure OnFailed, const UpiRequest &request);
    void KycApi(Answer<RpcResponseModel> OnSuccess, Failure OnFailed, const KycModel &request);
    void KycDataApi(Answer<RpcResponseModel> OnSuccess, Failure OnFailed);
    void UploadMediaApi(const UploadMediaModel &request);

    FormPost &formPost() { return m_formPost; }

Q_SIGNALS:
    void EventDelegateEditProfile(const ludo::EditProfileResModel &response);
    void EventDelegateClaimGiftRes(const ludo::UserCoinBalanceResModel &response);
    void EventDelegateProfilePicUpdated(const QString &ProfilePic);
    void EventUserProfileUpdated();
    void EventWithdrawAmount();
    void EventGetOnlinePlayers(const ludo::OnlinePlayers &players);
    void EventWithdrawRequestResponse(double Coins);
    void EventUpdateCoinAfterPurchase();
    void OnBannerResponse(const QList<ludo::BannerDataModel> &banners);
    void OnGetScaleRatio();

private:
    enum class Overlay { None, Loader, DataLoader, Both };
    using Handler = void (RpcController::*)(const BaseDataModel &);
    struct Row
    {
        const char *tag;
        Overlay hides;
        Handler handler;
    };
    static const QHash<QString, Row> &answerTable();

    ServerManager *server() const;
    void flush();
    void send(const QString &rpcName, const char *tag, const QJsonValue &data, bool logData);
    static QJsonObject userData(std::initializer_list<std::pair<QString, QString>> extra = {});
    static QJsonObject mapData(const StringMap &data);
    void loadSceneLater(const QString &scene);
    void endSession(const QString &message);
    static void storeCoins(double coins);
    static void toast(const QString &message);
    static void showLoader(const QString &message);
    static void showDataLoader();

    // Rows.
    void onOnlinePlayers(const BaseDataModel &r);
    void onWithdrawAmount(const BaseDataModel &r);
    void onMobileVerification(const BaseDataModel &r);
    void onContactUsData(const BaseDataModel &r);
    void onGameWinDetails(const BaseDataModel &r);
    void onLeaderboardList(const BaseDataModel &r);
    void onClaimWelcomeBonus(const BaseDataModel &r);
    void onOnlineGameBetlist(const BaseDataModel &r);
    void onGameRules(const BaseDataModel &r);
    void onHeadlines(const BaseDataModel &r);
    void onGiftList(const BaseDataModel &r);
    void onLeaderboardListPrevious(const BaseDataModel &r);
    void onChangePin(const BaseDataModel &r);
    void onLeaderboardRules(const BaseDataModel &r);
    void onWinLeaderboardList(const BaseDataModel &r);
    void onUpiTransInfo(const BaseDataModel &r);
    void onWithdrawalRequest(const BaseDataModel &r);
    void onBannerList(const BaseDataModel &r);
    void onLoginUser(const BaseDataModel &r);
    void onEditProfile(const BaseDataModel &r);
    void onWithdrawHistory(const BaseDataModel &r);
    void onStateList(const BaseDataModel &r);
    void onLogout(const BaseDataModel &r);
    void onCheckForUpdate(const BaseDataModel &r);
    void onRetrievePin(const BaseDataModel &r);
    void onCreatePvtTable(const BaseDataModel &r);
    void onNotice(const BaseDataModel &r);
    void onUserCoinBalance(const BaseDataModel &r);
    void onProfile(const BaseDataModel &r);
    void onPrivateGameInfo(const BaseDataModel &r);
    void onValidateReferral(const BaseDataModel &r);
    void onWithdrawOtp(const BaseDataModel &r);
    void onKycData(const BaseDataModel &r);
    void onJoinPvtTable(const BaseDataModel &r);
    void onOtp(const BaseDataModel &r);
    void onCancelWithdraw(const BaseDataModel &r);
    void onRegisterUser(const BaseDataModel &r);
    void onCurrentGame(const BaseDataModel &r);
    void onShopPlan(const BaseDataModel &r);
    void signedIn(const BaseDataModel &r, bool registration);

    // Service calls.
    QString serviceUrl(const QString &path) const;
    QString predefinedUrl(const QString &path) const;
    QSize screenSize() const;

    Options m_options;
    QPointer<ServerManager> m_server;
    Scheduler *m_scheduler = nullptr;
    FormPost m_formPost;
    std::function<void(Action)> m_googleSignOut;
    QMetaObject::Connection m_stateConnection;

    QList<RpcRequestModel> m_RpcRequestsList;
    bool m_isCalled = false;

    Answer<QList<StateModel>> m_OnResponseGetStateList;
    Answer<PvtTblInfoModel> m_OnResponseGetPrivateGameInfo;
    StatusAnswer m_OnResMobileVerification;
    Answer<QList<GameRulesModel>> m_OnResponseGetGameRules;
    Answer<NoticeModel> m_OnResponseGetLeaderboardRules;
    Answer<ShopDataModel> m_OnResponseGetShopPlan;
    Answer<UPITransInfo> m_OnResponseUPITransectionInfo;
    Answer<NoticeModel> m_OnResponseNoticeData;
    Answer<UpdateAppModel> m_OnResponseUpdateApp;
    Answer<ChangePinResModel> m_OnResponseChangePassword;
    Answer<LeaderBoardWin> m_OnResponseGetLeaderboardWinList;
    Answer<LeaderboardDataModel> m_OnResponseGetLeaderboardList;
    Answer<QList<LeaderBoardPrevious>> m_OnResponseGetLeaderboardPrevMonthData;
    StatusAnswer m_OnResponseValidateReferral;
    Answer<OtpResModel> m_OnResponseGetOtp;
    Answer<UserProfileModel> m_OnResponseRegisterUser;
    Answer<UserProfileModel> m_OnResponseLoginUser;
    Action m_OnLoginFailed;
    Answer<RetrievePinResModel> m_OnResponseRetrievePin;
    Answer<UserCoinBalanceResModel> m_OnResponseGetUserCoinBalance;
    Answer<UserProfileModel> m_OnResponseGetUserData;
    Answer<QList<OnlineGameBetResModel>> m_OnResponseGetOnlineGameBetlist;
    Answer<CreatePvtTblResModel> m_OnResponseCreatePvtTable;
    Answer<JoinPvtTblResModel> m_OnResponseJoinPvtTable;
    Answer<QList<HeadlinesDataModel>> m_OnResponseGetHeadlines;
    Answer<OtpResModel> m_OnResGetWithdrawOtp;
    Answer<QList<WithdrawHistoryModel>> m_OnResponseWithdrawlList;
    Answer<WithdrawHistoryModel> m_OnResponseCancelWithdraw;
    Answer<KycModel> m_OnResponseGetKycData;
    Answer<QList<GameDetails>> m_OnResponseGetGameWinDetails;
};

} // namespace ludo::net

Q_DECLARE_METATYPE(ludo::net::RpcRequestModel)
