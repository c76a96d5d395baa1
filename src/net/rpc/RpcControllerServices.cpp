// The plain service calls of the RPC layer: form posts to the contact record's service address or to
// the predefined base address, answered with RpcResponseModel.
#include "net/rpc/RpcController.h"

#include "net/rest/ResponseData.h"
#include "net/rpc/RpcShared.h"
#include "platform/json/Json.h"
#include "platform/Log.h"
#include "services/core/ApplicationManager.h"
#include "services/feedback/ApplicationDialogManager.h"
#include "services/preferences/Constant.h"
#include "services/preferences/PreferenceManager.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSysInfo>

namespace ludo::net {

using rpc::storedProfile;

namespace {

// The request's own value wins; a null or empty one gives way to the stored one, so orStored("",
// "42") is "42". A field passed through here therefore cannot be sent blank on purpose while the
// profile holds a value.
QString orStored(const QString &value, const QString &stored)
{
    return value.isEmpty() ? stored : value;
}

} // namespace

// The base is read from the contact record on each call, so a newly stored record counts from the
// next request on. Spaces around the base are cut, the path is appended as it is.
QString RpcController::serviceUrl(const QString &path) const
{
    // Written as the server sent the base; a path with its own leading slash gives a double slash.
    const QString base = PreferenceManager::GetContactUsData().BaseUrl.trimmed();
    // Without a base the bare path must not pass for an address, so the result is empty too; the
    // callers below hand it to m_formPost unchecked.
    return base.isEmpty() ? QString() : base + path;
}

// For the calls that do not depend on the contact record: the base comes from this controller's
// options. It is joined without a slash of its own, so the base has to end in one when the path
// does not start with one.
QString RpcController::predefinedUrl(const QString &path) const
{
    return m_options.predefinedBaseUrl.isEmpty() ? QString() : m_options.predefinedBaseUrl + path;
}

// The size in physical pixels, as sent by the two device reports below. The function from the
// options goes first, then the primary screen. With neither, the result is a default QSize, whose
// sides are -1, so the fields go out as "-1".
QSize RpcController::screenSize() const
{
    if (m_options.screenSize)
        return m_options.screenSize();
    // QScreen needs a GUI application. The cast gives null under a plain QCoreApplication and when
    // there is no application object.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return {};
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Qt reports the size in device-independent pixels; the ratio turns it into physical ones:
    // 1280 x 720 at 1.5 gives 1920 x 1080.
    return screen ? screen->size() * screen->devicePixelRatio() : QSize();
}

// Names no user and uses the predefined address, so it can run before a contact record is stored.
// On a readable answer the scale ratio and the KYC flag are stored first, then the signal goes
// out, and OnSuccess runs last and finds both in place.
void RpcController::CheckForMaintenanceAndUpdateApi(CheckAnswer OnSuccess, Failure OnFailed)
{
    const QSize size = screenSize();
    const FormPost::Fields fields{{Constant::WIDTH, QString::number(size.width())},
                                  {Constant::HEIGHT, QString::number(size.height())},
                                  {Constant::APP_VER, ApplicationManager::versionText()},
                                  {Constant::APP_PACKAGE, m_options.appPackage}};
    // The answer may come after this controller is gone. The guard is needed for the signal alone:
    // the settings are static and OnSuccess is a copy held by the lambda.
    QPointer<RpcController> self(this);
    m_formPost.post(
        predefinedUrl(QStringLiteral("api/authorize")), fields,
        [self, OnSuccess](const RpcResponseModel &response) {
            // Stays empty when Data is absent or does not read as the record. OnSuccess is called
            // in that case as well and has to check the optional before using it.
            std::optional<MaintenanceUpdateModel> check;
            if (ResponseData::isPresent(response.Data)) {
                check = ResponseData::record<MaintenanceUpdateModel>(response.Data);
                if (check) {
                    PreferenceManager::SetScaleRatio(check->ScaleRatio);
                    Constant::IsKycOnDeposit = check->IsKycOnDeposit;
                    if (self)
                        Q_EMIT self->OnGetScaleRatio();
                }
            }
            if (OnSuccess)
                OnSuccess(response, check);
        },
        OnFailed);
}

// A report without an answer: both actions are empty, so a caller learns neither of success nor of
// failure. It goes to the predefined address and needs no contact record.
void RpcController::UpdateDeviceInfo()
{
    const QSize size = screenSize();
    const FormPost::Fields fields{{Constant::USER_ID, storedProfile().UserId},
                                  // Desktop builds are not installed by a store.
                                  {Constant::INSTALLER, QString()},
                                  {Constant::DEVICE_MODEL, QSysInfo::productType() + QLatin1Char(' ') +
                                                               QSysInfo::currentCpuArchitecture()},
                                  {Constant::DEVICE_NAME, QSysInfo::machineHostName()},
                                  {Constant::OS, QSysInfo::prettyProductName()},
                                  {Constant::WIDTH, QString::number(size.width())},
                                  {Constant::HEIGHT, QString::number(size.height())},
                                  {Constant::APP_VERSION, ApplicationManager::versionText()}};
    m_formPost.post(predefinedUrl(QStringLiteral("api/update-device-info")), fields, {}, {});
}

// The coordinates go out as the text the caller passed. OnResponse runs only when Data reads as a
// location record; an unreadable answer or a failed request ends without a call, so no caller
// should block on it.
void RpcController::UpdateLocationApi(const QString &Latitude, const QString &Longitude,
                                      Answer<UpdateLocationModel> OnResponse)
{
    const UserProfileModel profile = storedProfile();
    const FormPost::Fields fields{{Constant::USER_ID, profile.UserId},
                                  {Constant::GUID, profile.Guid},
                                  {Constant::LATITUDE, Latitude},
                                  {Constant::LONGITUDE, Longitude}};
    m_formPost.post(serviceUrl(QStringLiteral("api/updateloc")), fields,
                    [OnResponse](const RpcResponseModel &response) {
                        const std::optional<UpdateLocationModel> location =
                            ResponseData::record<UpdateLocationModel>(response.Data);
                        if (location && OnResponse)
                            OnResponse(*location);
                    },
                    {});
}

// The loader is up from before the post until the answer or the failure. Both paths hide it before
// they run the caller's action, so a loader or dialog opened by that action is not taken down
// again.
void RpcController::BetListApi(const OnlineGameBetReqModel &request, BetListAnswer OnSuccess,
                               Failure OnFailed)
{
    const FormPost::Fields fields{
        {QStringLiteral("UserId"), orStored(request.UserId, storedProfile().UserId)},
        {QStringLiteral("Lobby"), request.Lobby},
        {QStringLiteral("Players"), QString::number(request.Players)}};
    show(Overlay::Loader, "Loading Data...");
    // Captures nothing and looks the dialog manager up when it runs, so it does not matter whether
    // the manager or this controller still exists by then.
    const auto hideLoader = []() {
        if (ApplicationDialogManager *dialogs = ApplicationDialogManager::Instance())
            dialogs->HideLoader();
    };
    m_formPost.post(
        serviceUrl(QStringLiteral("api/bet-list")), fields,
        [OnSuccess, hideLoader](const RpcResponseModel &response) {
            hideLoader();
            if (OnSuccess)
                OnSuccess(response, ResponseData::record<GameBetDataModel>(response.Data));
        },
        [OnFailed, hideLoader](const QString &error) {
            // The table dialog stays usable after a failed request.
            hideLoader();
            if (OnFailed)
                OnFailed(error);
        });
}

// User id, guid and phone fall back to the stored profile when the request leaves them empty;
// name, account number and IFSC code go out as given. OnSuccess gets the answer unread, so the
// caller has to look at its Status and Data.
void RpcController::BankAccountVerificationApi(Answer<RpcResponseModel> OnSuccess, Failure OnFailed,
                                               const BvRequest &request)
{
    const UserProfileModel profile = storedProfile();
    const FormPost::Fields fields{{QStringLiteral("userId"), orStored(request.userId, profile.UserId)},
                                  {QStringLiteral("guid"), orStored(request.guid, profile.Guid)},
                                  {QStringLiteral("name"), request.name},
                                  {QStringLiteral("phone"), orStored(request.phone, profile.MobNo)},
                                  {QStringLiteral("accountNo"), request.accountNo},
                                  {QStringLiteral("ifscCode"), request.ifscCode}};
    m_formPost.post(serviceUrl(QStringLiteral("api/bankverification")), fields, std::move(OnSuccess),
                    std::move(OnFailed));
}

// Here an empty name is also filled from the profile, unlike in the bank check, where it is sent
// empty. The vpa has no stored counterpart and goes out as given.
void RpcController::UpiVerificationApi(Answer<RpcResponseModel> OnSuccess, Failure OnFailed,
                                       const UpiRequest &request)
{
    const UserProfileModel profile = storedProfile();
    const FormPost::Fields fields{{QStringLiteral("userId"), orStored(request.userId, profile.UserId)},
                                  {QStringLiteral("guid"), orStored(request.guid, profile.Guid)},
                                  {QStringLiteral("name"), orStored(request.name, profile.Name)},
                                  {QStringLiteral("vpa"), request.vpa}};
    m_formPost.post(serviceUrl(QStringLiteral("api/upiverification")), fields, std::move(OnSuccess),
                    std::move(OnFailed));
}

// Only user id and guid have a fallback. The PAN name and number must come from the request, as
// empty ones are sent empty.
void RpcController::KycApi(Answer<RpcResponseModel> OnSuccess, Failure OnFailed, const KycModel &request)
{
    const UserProfileModel profile = storedProfile();
    const FormPost::Fields fields{{Constant::USER_ID, orStored(request.UserId, profile.UserId)},
                                  {Constant::GUID, orStored(request.Guid, profile.Guid)},
                                  {Constant::PAN_NAME, request.PanName},
                                  {Constant::PAN_NO, request.PanNo}};
    m_formPost.post(serviceUrl(QStringLiteral("api/panverification")), fields, std::move(OnSuccess),
                    std::move(OnFailed));
}

// The user is named by the stored profile alone. Without one, storedProfile() supplies a default
// record and the request still goes out.
void RpcController::KycDataApi(Answer<RpcResponseModel> OnSuccess, Failure OnFailed)
{
    const UserProfileModel profile = storedProfile();
    const FormPost::Fields fields{{Constant::USER_ID, profile.UserId}, {Constant::GUID, profile.Guid}};
    m_formPost.post(serviceUrl(QStringLiteral("api/getkycdata")), fields, std::move(OnSuccess),
                    std::move(OnFailed));
}

// An accepted picture is stored in the profile, signalled and confirmed by a toast, in that order.
// A failed request has no action here, so nothing tells the caller about it.
void RpcController::UploadMediaApi(const UploadMediaModel &request)
{
    const UserProfileModel profile = storedProfile();
    const FormPost::Fields fields{{Constant::PROFILE_PIC, request.ProfilePic},
                                  {Constant::USER_ID, orStored(request.UserId, profile.UserId)},
                                  {Constant::GUID, profile.Guid}};
    QPointer<RpcController> self(this);
    m_formPost.postMultipart(serviceUrl(QStringLiteral("/api/UploadProfilePic")), fields,
                             [self](const RpcResponseModel &response) {
                                 const std::optional<UploadMediaModel> media =
                                     ResponseData::record<UploadMediaModel>(response.Data);
                                 // Only a picture the server kept is news; a refusal is not a success.
                                 if (!response.Status || !media || media->ProfilePic.isEmpty()) {
                                     // Reached on a false Status, on Data that is no media record
                                     // and on an empty picture name. A true Status alone is not
                                     // enough; the stored profile stays as it was.
                                     LUDO_LOG(QStringLiteral("UploadProfilePic::refused::") +
                                              response.Message);
                                     return;
                                 }
                                 // Stored before the signal, so that a slot reading the profile
                                 // finds the new picture. It does not depend on self: the picture
                                 // is kept even when the controller is gone by now.
                                 PreferenceManager::UpdateUserProfile({.PPic = media->ProfilePic});
                                 if (self)
                                     Q_EMIT self->EventDelegateProfilePicUpdated(media->ProfilePic);
                                 toast(QStringLiteral("Profile picture updated successfully!"));
                             },
                             {});
}

} // namespace ludo::net
