// The account RPCs: sign-in, registration, PIN, profile, KYC and mobile verification, with the
// answers that end a session from the server's side.
#include "net/rpc/RpcController.h"

#include "net/rpc/RpcShared.h"
#include "net/session/DeviceIdentity.h"
#include "net/session/ServerManager.h"
#include "platform/json/Json.h"
#include "platform/Log.h"
#include "records/TableInfoModel.h"
#include "services/core/SceneManager.h"
#include "services/preferences/Constant.h"
#include "services/preferences/PreferenceManager.h"

namespace ludo::net {

using rpc::read;
using rpc::storedProfile;

// --- requests ---

void RpcController::GetStateList(Answer<QList<StateModel>> OnResponse)
{
    // The call has no arguments, so its data is JSON null and not an empty object.
    send(RPC::GET_STATE_LIST, QJsonValue(), std::move(OnResponse));
}

void RpcController::MobileVerification(REQUEST_TYPE RequestType, const QString &MobileNo, const QString &Otp,
                                       StatusAnswer OnResponse)
{
    // The request type goes out as the enumerator's name, not its number, so renaming an
    // enumerator changes what the server receives.
    const QJsonObject data = userData({{Constant::VERIFICATION_REQ_TYPE, rpc::enumName(RequestType)},
                                       {Constant::MOBILE_NO, MobileNo},
                                       {Constant::OTP, Otp}});
    send(RPC::MOBILE_VERIFICATION, data, std::move(OnResponse));
}

void RpcController::ChangePassword(const ChangePinReqModel &request, Answer<ChangePinResModel> OnResponse)
{
    send(RPC::CHANGE_PIN, json::toObject(request), std::move(OnResponse));
}

void RpcController::ValidateReferral(const QString &ReferralCode, StatusAnswer OnResponse)
{
    send(RPC::VALIDATE_REFERRAL, QJsonObject{{Constant::REFERRAL_CODE, ReferralCode}}, std::move(OnResponse));
}

void RpcController::GetOtp(const OtpReqModel &request, Answer<OtpResModel> OnResponse)
{
    send(RPC::GET_OTP, json::toObject(request), std::move(OnResponse));
}

void RpcController::RegisterUser(const RegisterReqModel &request, Answer<UserProfileModel> OnResponse)
{
    // The failure callback is left empty: onRegisterUser handles a refusal itself by starting over
    // at the login scene.
    send(RPC::REGISTER_USER, json::toObject(request), SignIn{std::move(OnResponse), {}});
}

void RpcController::LoginUser(LoginReqModel request, Answer<UserProfileModel> OnSuccess, Action OnFailed)
{
    // The request is taken by value so that the device id can be set here, replacing whatever the
    // caller filled in.
    request.DeviceId = DeviceIdentity::GetDeviceId();
    send(RPC::LOGIN_USER, json::toObject(request), SignIn{std::move(OnSuccess), std::move(OnFailed)});
}

void RpcController::GetCurrentGame(const QString &UserId)
{
    // No callback is passed, because onCurrentGame acts on the answer itself by opening the table.
    send(RPC::CURRENT_GAME, QJsonObject{{Constant::USER_ID, UserId}});
}

void RpcController::RetrievePin(const RetrievePinReqModel &request, Answer<RetrievePinResModel> OnResponse)
{
    send(RPC::RETRIEVE_PIN, json::toObject(request), std::move(OnResponse));
}

void RpcController::EditProfile(const EditProfileReqModel &request)
{
    // No callback here either; onEditProfile announces the result through signals.
    send(RPC::EDIT_PROFILE, json::toObject(request));
}

void RpcController::GetUserData(const QString &UserId, Answer<UserProfileModel> OnResponse)
{
    // The GUID is the stored profile's, whichever UserId is asked for.
    const QJsonObject data{{Constant::USER_ID, UserId}, {Constant::GUID, storedProfile().Guid}};
    send(RPC::GET_PROFILE, data, std::move(OnResponse));
}

void RpcController::GetKycData(Answer<KycModel> OnResponse)
{
    send(RPC::GET_KYC_DATA, QJsonObject{{Constant::USER_ID, storedProfile().UserId}}, std::move(OnResponse));
}

// --- answers ---

void RpcController::onChangePin(const QString &rpcName, const BaseDataModel &r)
{
    if (!r.Status) {
        toast(r.Message);
        return;
    }
    const std::optional<ChangePinResModel> result = read<ChangePinResModel>(r);
    if (!result)
        return;
    PreferenceManager::UpdateUserProfile({.Pin = result->Pin});
    const std::optional<LoginReqModel> credentials = PreferenceManager::GetLoginCred();
    // Saved credentials are renewed only where some with a mobile number exist; otherwise a PIN
    // change would begin to remember a login that was not saved before.
    if (credentials && !credentials->MobNo.isEmpty()) {
        // Starts from an empty record, so only the number and the PIN are kept. The device id is
        // not needed in it, since LoginUser sets that anew.
        LoginReqModel updated;
        updated.MobNo = result->MobNo;
        updated.Pin = result->Pin;
        PreferenceManager::SaveLoginCred(updated);
    }
    // Comes last, so the caller already finds the new PIN in the preferences.
    reply(rpcName, *result);
}

void RpcController::onLoginUser(const QString &rpcName, const BaseDataModel &r)
{
    if (!r.Status) {
        toast(r.Message);
        // Held in a local of its own, so the callback may start another login without disturbing
        // the function being run.
        if (const Action failed = m_pending.get<SignIn>(rpcName).OnFailed)
            failed();
        return;
    }
    signedIn(rpcName, r);
}

void RpcController::onRegisterUser(const QString &rpcName, const BaseDataModel &r)
{
    if (!r.Status) {
        // Copied because startOver may run after this handler has returned, when r may no longer
        // exist.
        const QString message = r.Message;
        QPointer<RpcController> self(this);
        // Clears the stored preferences before the login scene is requested. The controller may be
        // gone by then: the scene change is skipped in that case, but the message is still shown.
        const auto startOver = [self, message]() {
            PreferenceManager::DeleteAll();
            if (self)
                self->loadSceneLater(Constant::SCENE_LOGIN);
            toast(message);
        };
        // With a Google sign-out set, startOver is handed to it and waits for its call; otherwise
        // it runs at once.
        if (m_googleSignOut)
            m_googleSignOut(startOver);
        else
            startOver();
        return;
    }
    signedIn(rpcName, r);
}

// The caller hears of a sign-in only once the game server has connected the user as well.
void RpcController::signedIn(const QString &rpcName, const BaseDataModel &r)
{
    std::optional<UserProfileModel> profile = read<UserProfileModel>(r);
    if (!profile)
        return;
    // Overrides whatever type the answer carried, and does so before storing, so the saved profile
    // has it too.
    profile->userType = UserProfileModel::UserType::Registered;
    PreferenceManager::SetUserProfile(*profile);
    UpdateDeviceInfo();
    ServerManager *s = server();
    if (!s) {
        LUDO_LOG(QStringLiteral("Failed to connect user!"));
        return;
    }
    QPointer<RpcController> self(this);
    // The callback takes its own copy of the profile, as the local one ends with this function. If
    // the connection fails, the profile stays stored and OnSuccess is not called.
    s->ConnectUser(
        profile->UserId,
        [self, rpcName, profile = *profile]() {
            LUDO_LOG(QStringLiteral("User Successfully connected!"));
            if (!self)
                return;
            if (const Answer<UserProfileModel> done = self->m_pending.get<SignIn>(rpcName).OnSuccess)
                done(profile);
            else
                nobodyWaits(rpcName);
            // self is tested again because done() may have destroyed the controller. Only a login
            // asks for a running game; a registration does not.
            if (self && rpcName == RPC::LOGIN_USER)
                self->GetCurrentGame(profile.UserId);
        },
        []() { LUDO_LOG(QStringLiteral("Failed to connect user!")); });
}

void RpcController::onEditProfile(const QString &, const BaseDataModel &r)
{
    if (!r.Status) {
        toast(r.Message);
        return;
    }
    const std::optional<EditProfileResModel> result = read<EditProfileResModel>(r);
    if (!result)
        return;
    // Has to come before the update below, which overwrites the old value. The banners are
    // announced only when the lock goes from off to on: a profile that was already locked sends
    // nothing here.
    if (!storedProfile().IsProfileLock && result->IsProfileLock)
        Q_EMIT OnBannerResponse(PreferenceManager::GetBannerData());
    PreferenceManager::UpdateUserProfile({.PPic = result->PPic,
                                          .UName = result->UName,
                                          .CountryId = result->CountryId,
                                          .Name = result->Name,
                                          .StateId = result->StateId,
                                          .MobNo = result->MobNo,
                                          .ReferredBy = result->ReferredBy,
                                          .IsProfileLock = result->IsProfileLock});
    // Sent after the update, so receivers that read the stored profile see the new values.
    Q_EMIT EventDelegateEditProfile(*result);
}

void RpcController::endSession(const QString &message)
{
    // Resets the profile only, whereas a refused registration calls DeleteAll().
    PreferenceManager::ResetUserProfile();
    toast(message);
    loadSceneLater(Constant::SCENE_LOGIN);
}

void RpcController::onLogout(const QString &, const BaseDataModel &r)
{
    const SceneManager *scenes = SceneManager::Instance();
    // On the login scene there is no session left to end, and going on would load the same scene
    // again. Without a SceneManager the scene is unknown and the session is ended.
    if (scenes && scenes->activeScene() == Constant::SCENE_LOGIN)
        return;
    endSession(r.Message);
}

void RpcController::onProfile(const QString &rpcName, const BaseDataModel &r)
{
    if (!r.Status) {
        toast(r.Message);
        return;
    }
    std::optional<UserProfileModel> profile = read<UserProfileModel>(r);
    if (!profile)
        return;
    // Tested before anything is stored: an inactive account ends the session, its profile is not
    // saved and the waiting caller gets no reply.
    if (!profile->IsActive) {
        endSession(r.Message);
        return;
    }
    profile->userType = UserProfileModel::UserType::Registered;
    PreferenceManager::SetUserProfile(*profile);
    // The profile is stored by now, so both the receivers of the signal and the caller answered
    // next can read it from the preferences.
    Q_EMIT EventUserProfileUpdated();
    reply(rpcName, *profile);
}

void RpcController::onRetrievePin(const QString &rpcName, const BaseDataModel &r)
{
    // Shown for success and refusal alike, unlike in onChangePin, where only a refusal shows the
    // message.
    toast(r.Message);
    if (!r.Status)
        return;
    if (const std::optional<RetrievePinResModel> result = read<RetrievePinResModel>(r))
        reply(rpcName, *result);
}

void RpcController::onKycData(const QString &rpcName, const BaseDataModel &r)
{
    if (!r.Status) {
        toast(r.Message);
        return;
    }
    const std::optional<KycModel> kyc = read<KycModel>(r);
    if (!kyc)
        return;
    reply(rpcName, *kyc);
    // Compared without regard to case, so "Approved" and "APPROVED" both count. The flag is only
    // ever raised here: another status leaves the stored value as it is.
    if (!storedProfile().IsKYC && kyc->KycStatus.toLower() == QLatin1String("approved"))
        PreferenceManager::UpdateUserProfile({.IsKYC = QStringLiteral("true")});
}

// A game still running after sign-in is reopened.
void RpcController::onCurrentGame(const QString &, const BaseDataModel &r)
{
    if (!r.Status) {
        // A refusal without a message passes silently, with no empty toast after sign-in.
        if (!r.Message.isEmpty())
            toast(r.Message);
        return;
    }
    const std::optional<CurrentGameDataModel> game = read<CurrentGameDataModel>(r);
    // Without both ids there is no table to go back to, and the user stays on the current scene.
    if (!game || game->RoomId.isEmpty() || game->LobbyId.isEmpty())
        return;
    // Private rooms carry the server's short code as their name, online rooms a GUID.
    TableInfoModel table;
    // Only the length decides: a code of 6 characters gives PRIVATE, a GUID of 36 gives ONLINE.
    // Exactly 10 still counts as private.
    table.gameType = game->RoomName.size() <= 10 ? GameType::PRIVATE : GameType::ONLINE;
    table.IsJoinRoom = true;
    table.gameMode = game->gameMode;
    table.MaxPlayer = game->MaxPlayer;
    table.BetAmount = game->Bet;
    table.RoomId = game->RoomId;
    table.LobbyId = game->LobbyId;
    table.IsSearchingEnable = game->IsSearchingEnable;
    // A fixed value; the colour is not taken from the answer.
    table.pinColor = PinColor::red;
    table.RoomName = QStringLiteral("");
    table.LobbyName = QStringLiteral("");
    // A tournament table lives on its tournament's server: the resumed table moves there again
    // (to an allowed host only, as on the first join).
    table.PluginUrl = game->PluginUrl;
    table.TId = game->TId;
    // Must be complete and stored before the scene is requested, since loadSceneLater() is given
    // only the scene's name and the table travels through the preferences.
    PreferenceManager::SetTableInfo(table);
    loadSceneLater(Constant::SCENE_GAME);
}

} // namespace ludo::net
