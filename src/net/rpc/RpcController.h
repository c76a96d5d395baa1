#pragma once

#include "records/AccountRecords.h"
#include "records/LeaderboardRecords.h"
#include "records/LobbyRecords.h"
#include "records/RpcNames.h"
#include "records/RpcVocabulary.h"
#include "records/StartupRecords.h"
#include "records/WalletRecords.h"

#include "net/rest/FormPost.h"
#include "net/rpc/PendingAnswers.h"
#include "records/BannerDataModel.h"
#include "records/BaseDataModel.h"
#include "records/CurrentGameDataModel.h"
#include "records/GameRulesModel.h"
#include "records/LoginReqModel.h"
#include "records/RpcResponseModel.h"
#include "records/UserProfileModel.h"
#include "records/Vocabulary.h"

#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <span>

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
// RPC. Each RPC name is one row of a table: its log tag, the overlay shown while it waits and hidden
// by its answer, and the handler of its answer. Requests carry no identifier, so an answer finds its
// caller by name only: the callback of the latest request of that name. A refused answer (Status
// false) shows the server's Message as a toast and does not call the screen back, except where a
// row says otherwise. An answer whose caller left no callback, or whose Data is not the row's
// record, is logged and dropped.
//
// Requests made while the connection is down wait in a queue (one per RPC name) and go out, in
// order, as soon as it is up. The class also carries the plain service calls (form posts).
//
// The operations live in one source file per feature (AccountRpcs.cpp, WalletRpcs.cpp, ...).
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

    // Signs out of Google before a session is cleared (a refused automatic sign-in, a logout).
    void setGoogleSignOut(std::function<void(Action done)> signOut) { m_googleSignOut = std::move(signOut); }
    // Runs done once signed out of Google (at once without a sign-in of that kind).
    void GoogleSignOut(Action done);
    // Ends the session on this device: the credentials, profile, token and gift list go, the hub
    // connection is closed and Google signed out; then done runs. The server's own session for
    // the device is ended by its expiry or the next sign-in here.
    void Logout(Action done);

    // --- sending ---
    void WebRPC(const QString &rpcName, const QJsonValue &data, qint32 actionCode);
    const QList<RpcRequestModel> &RpcRequestsList() const { return m_RpcRequestsList; }

    // Start-up (StartupRpcs.cpp).
    void CheckForUpdate(const StringMap &data, Answer<UpdateAppModel> OnResponse);
    // The answer is stored.
    void GetContactUsData();

    // Account (AccountRpcs.cpp).
    void GetStateList(Answer<QList<StateModel>> OnResponse);
    void MobileVerification(REQUEST_TYPE RequestType, const QString &MobileNo, const QString &Otp,
                            StatusAnswer OnResponse);
    void ChangePassword(const ChangePinReqModel &request, Answer<ChangePinResModel> OnResponse);
    void ValidateReferral(const QString &ReferralCode, StatusAnswer OnResponse);
    void GetOtp(const OtpReqModel &request, Answer<OtpResModel> OnResponse);
    // A refusal is toasted and OnFailed runs; the form stays as it was.
    void RegisterUser(const RegisterReqModel &request, Answer<UserProfileModel> OnResponse, Action OnFailed = {},
                      Action OnUserConnectFailed = {});
    // OnSuccess runs once the game server has connected the user too; OnUserConnectFailed when the
    // game server refuses the user after a successful sign-in.
    void LoginUser(LoginReqModel request, Answer<UserProfileModel> OnSuccess, Action OnFailed,
                   Action OnUserConnectFailed = {});
    void GetCurrentGame(const QString &UserId);
    void RetrievePin(const RetrievePinReqModel &request, Answer<RetrievePinResModel> OnResponse);
    // The answer goes to EventDelegateEditProfile.
    void EditProfile(const EditProfileReqModel &request);
    void GetUserData(const QString &UserId, Answer<UserProfileModel> OnResponse);
    void GetKycData(Answer<KycModel> OnResponse);

    // Lobby and tables (LobbyRpcs.cpp).
    void GetPrivateGameInfo(const QString &RoomCode, Answer<PvtTblInfoModel> OnResponse);
    void GetGameRules(Answer<QList<GameRulesModel>> OnResponse);
    void UpdateFcmToken(const QString &Token);
    void GetNoticeData(const StringMap &data, Answer<NoticeModel> OnResponse);
    // The answer goes to EventGetOnlinePlayers.
    void GetOnlinePlayers();
    void GetOnlineGameBetlist(const OnlineGameBetReqModel &request,
                              Answer<QList<OnlineGameBetResModel>> OnResponse);
    void CreatePvtTable(const CreatePvtTblReqModel &request, Answer<CreatePvtTblResModel> OnResponse);
    void JoinPvtTable(const JoinPvtTblReqModel &request, Answer<JoinPvtTblResModel> OnResponse);
    void GetHeadlines(H_TYPE type, Answer<QList<HeadlinesDataModel>> OnResponse);
    void GetGameWinDetails(GameWinType winType, Answer<QList<GameDetails>> OnResponse);
    // The banners the server pushes after sign-in, asked for again (stored as a push is).
    void RequestBanners(Answer<QList<BannerDataModel>> OnResponse);

    // Wallet (WalletRpcs.cpp).
    void GetShopPlan(const StringMap &data, Answer<ShopDataModel> OnResponse);
    void GetUPITransactionID(const StringMap &data, Answer<UPITransInfo> OnResponse);
    void ClaimWelcomeBonus();
    void GetUserCoinBalance(Answer<UserCoinBalanceResModel> OnResponse);
    void GetWithdrawOtp(Answer<OtpResModel> OnResponse);
    // The answer goes to EventWithdrawAmount and EventWithdrawRequestResponse.
    void WithdrawAmount(WithdrawAmountReqModel request);
    // The answer is stored.
    void GetGiftList(const StringMap &data);
    // The answer goes to EventDelegateClaimGiftRes.
    void WithdrawGift(const StringMap &data);
    void GetWithdrawHistory(Answer<QList<WithdrawHistoryModel>> OnResponse);
    void CancelWithdraw(const WithdrawHistoryModel &entry, Answer<WithdrawHistoryModel> OnResponse);

    // Leaderboards (LeaderboardRpcs.cpp).
    void GetLeaderboardRules(Answer<NoticeModel> OnResponse);
    void GetLeaderboardWinList(const StringMap &data, Answer<LeaderBoardWin> OnResponse);
    // The last-month list comes back as "getleaderboardlistprevious" into OnPrevMonth.
    void GetLeaderboardList(const StringMap &data, Answer<LeaderboardDataModel> OnResponse,
                            Answer<QList<LeaderBoardPrevious>> OnPrevMonth);

    // --- answers ---
    // Never throws: an answer it cannot use is logged and dropped, and the session goes on.
    void RpcResponse(const BaseDataModel &response);
    // The RPC names whose answers have a row, sorted.
    static QStringList answeredRpcs();

    // --- service calls (form posts; RpcControllerServices.cpp) ---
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
    // Given the RPC name the answer's caller waits under.
    using Handler = void (RpcController::*)(const QString &rpcName, const BaseDataModel &answer);
    struct Row
    {
        const QString &name;
        const char *tag;                  // the RPC constant's name, for the log lines
        Overlay shows = Overlay::None;    // while the request waits
        const char *loaderText = nullptr; // the text of a loader it shows
        Overlay hides = Overlay::None;    // when its answer comes
        Handler handler = nullptr;        // null: its answers are ignored
        const char *answerTag = nullptr;  // the answer's log tag where it is not the request's
    };
    static std::span<const Row> rows();
    static const Row *row(const QString &rpcName);

    // Shows the row's overlay, writes its log line and queues the request.
    void send(const QString &rpcName, const QJsonValue &data = {});
    // The same, with the callback the answer goes to.
    template <class Callback> void send(const QString &rpcName, const QJsonValue &data, Callback callback)
    {
        m_pending.keep(rpcName, std::move(callback));
        send(rpcName, data);
    }
    ServerManager *server() const;
    void flush();
    static QJsonObject userData(std::initializer_list<std::pair<QString, QString>> extra = {});
    static QJsonObject mapData(const StringMap &data);

    // --- answering the waiting caller ---
    template <class T> void reply(const QString &rpcName, const T &value)
    {
        if (const Answer<T> callback = m_pending.get<Answer<T>>(rpcName))
            callback(value);
        else
            nobodyWaits(rpcName);
    }
    void replyStatus(const QString &rpcName, const BaseDataModel &r);
    static void nobodyWaits(const QString &rpcName);
    // The row that follows the common rule: a refusal is a toast, an answer goes to the caller.
    template <class T> void passOn(const QString &rpcName, const BaseDataModel &r);

    // --- feedback ---
    void loadSceneLater(const QString &scene);
    void endSession(const QString &message);
    static void storeCoins(double coins);
    static void toast(const QString &message);
    static void show(Overlay overlay, const char *loaderText);
    static void hide(Overlay overlay);

    // --- rows with their own behaviour ---
    // Start-up.
    void onContactUsData(const QString &rpcName, const BaseDataModel &r);
    // Account.
    void onChangePin(const QString &rpcName, const BaseDataModel &r);
    void onLoginUser(const QString &rpcName, const BaseDataModel &r);
    void onRegisterUser(const QString &rpcName, const BaseDataModel &r);
    void signedIn(const QString &rpcName, const BaseDataModel &r);
    void onEditProfile(const QString &rpcName, const BaseDataModel &r);
    void onProfile(const QString &rpcName, const BaseDataModel &r);
    void onLogout(const QString &rpcName, const BaseDataModel &r);
    void onRetrievePin(const QString &rpcName, const BaseDataModel &r);
    void onKycData(const QString &rpcName, const BaseDataModel &r);
    void onCurrentGame(const QString &rpcName, const BaseDataModel &r);
    // Lobby.
    void onOnlinePlayers(const QString &rpcName, const BaseDataModel &r);
    void onGameRules(const QString &rpcName, const BaseDataModel &r);
    void onBannerList(const QString &rpcName, const BaseDataModel &r);
    // Wallet.
    void onWithdrawAmount(const QString &rpcName, const BaseDataModel &r);
    void onClaimWelcomeBonus(const QString &rpcName, const BaseDataModel &r);
    void onGiftList(const QString &rpcName, const BaseDataModel &r);
    void onUpiTransInfo(const QString &rpcName, const BaseDataModel &r);
    void onWithdrawalRequest(const QString &rpcName, const BaseDataModel &r);
    void onUserCoinBalance(const QString &rpcName, const BaseDataModel &r);

    // --- service calls ---
    QString serviceUrl(const QString &path) const;
    QString predefinedUrl(const QString &path) const;
    QSize screenSize() const;

    // Sign-in and registration wait under one name each with both outcomes.
    struct SignIn
    {
        Answer<UserProfileModel> OnSuccess;
        Action OnFailed;
        Action OnUserConnectFailed;
    };

    Options m_options;
    QPointer<ServerManager> m_server;
    Scheduler *m_scheduler = nullptr;
    FormPost m_formPost;
    std::function<void(Action)> m_googleSignOut;
    QMetaObject::Connection m_stateConnection;

    QList<RpcRequestModel> m_RpcRequestsList;
    PendingAnswers m_pending;
    // Set by a balance request: the next balance answer is its answer, not a push.
    bool m_isCalled = false;
};

} // namespace ludo::net

Q_DECLARE_METATYPE(ludo::net::RpcRequestModel)
