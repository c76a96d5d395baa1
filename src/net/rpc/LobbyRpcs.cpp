// The lobby's RPCs: online players, notices, headlines, game rules and statistics, the bet list and
// the private tables, with the banners the server pushes.
#include "net/rpc/RpcController.h"

#include "net/rpc/RpcShared.h"
#include "net/session/DeviceIdentity.h"
#include "platform/json/Json.h"
#include "services/preferences/Constant.h"
#include "services/preferences/PreferenceManager.h"

namespace ludo::net {

using rpc::read;
using rpc::storedProfile;

// --- requests ---

void RpcController::GetPrivateGameInfo(const QString &RoomCode, Answer<PvtTblInfoModel> OnResponse)
{
    // The room code travels under the TABLE_ID key. The user id is read from the stored profile at
    // the moment of the call, so the request speaks for whoever is stored then.
    const QJsonObject data{{Constant::USER_ID, storedProfile().UserId}, {Constant::TABLE_ID, RoomCode}};
    send(RPC::GET_PRIVATE_GAME_INFO, data, std::move(OnResponse));
}

void RpcController::GetGameRules(Answer<QList<GameRulesModel>> OnResponse)
{
    send(RPC::GAME_RULES, QJsonValue(), std::move(OnResponse));
}

void RpcController::UpdateFcmToken(const QString &Token)
{
    // No callback is kept, and the row of UPDATE_FCM_TOKEN has no handler, so RpcResponse drops
    // the answer: a caller learns nothing here about whether the server took the token.
    send(RPC::UPDATE_FCM_TOKEN, QJsonObject{{Constant::USER_ID, storedProfile().UserId},
                                            {Constant::DEVICE_ID, DeviceIdentity::GetDeviceId()},
                                            {Constant::DEVICE_TOKEN, Token}});
}

void RpcController::GetNoticeData(const StringMap &data, Answer<NoticeModel> OnResponse)
{
    send(RPC::NOTICE, mapData(data), std::move(OnResponse));
}

void RpcController::GetOnlinePlayers()
{
    // Keeps no callback, because onOnlinePlayers hands the result to a signal that several
    // listeners can share.
    send(RPC::GET_ONLINE_PLAYERS);
}

void RpcController::GetOnlineGameBetlist(const OnlineGameBetReqModel &request,
                                         Answer<QList<OnlineGameBetResModel>> OnResponse)
{
    send(RPC::GET_ONLINE_BETLIST, json::toObject(request), std::move(OnResponse));
}

void RpcController::CreatePvtTable(const CreatePvtTblReqModel &request,
                                   Answer<CreatePvtTblResModel> OnResponse)
{
    send(RPC::CREATE_PVT_TABLE, json::toObject(request), std::move(OnResponse));
}

void RpcController::JoinPvtTable(const JoinPvtTblReqModel &request, Answer<JoinPvtTblResModel> OnResponse)
{
    send(RPC::JOIN_PVT_TABLE, json::toObject(request), std::move(OnResponse));
}

void RpcController::GetHeadlines(H_TYPE type, Answer<QList<HeadlinesDataModel>> OnResponse)
{
    const QJsonObject data{{Constant::USER_ID, storedProfile().UserId},
                           {QStringLiteral("HType"), rpc::enumName(type)}};
    send(RPC::GET_HEADLINES, data, std::move(OnResponse));
}

void RpcController::GetGameWinDetails(GameWinType winType, Answer<QList<GameDetails>> OnResponse)
{
    const QJsonObject data{{Constant::USER_ID, storedProfile().UserId},
                           {Constant::WIN_TYPE, rpc::enumName(winType)}};
    send(RPC::GET_GAME_WIN_DETAILS, data, std::move(OnResponse));
}

// --- answers ---

void RpcController::onOnlinePlayers(const QString &, const BaseDataModel &r)
{
    // After a refusal no signal goes out, so listeners get no empty or default player counts.
    if (!r.Status) {
        toast(r.Message);
        return;
    }
    if (const std::optional<OnlinePlayers> players = read<OnlinePlayers>(r))
        Q_EMIT EventGetOnlinePlayers(*players);
}

// The rules are kept for the screens that show them without asking again.
void RpcController::onGameRules(const QString &rpcName, const BaseDataModel &r)
{
    // A refusal returns before the store is touched, so rules kept by an earlier answer stay.
    if (!r.Status) {
        toast(r.Message);
        return;
    }
    const std::optional<QList<GameRulesModel>> rules = read<QList<GameRulesModel>>(r);
    if (!rules)
        return;
    // Stored before the reply: a callback that reads the preferences finds the new rules, and the
    // store is updated even when no caller waits.
    PreferenceManager::SetGameRules(*rules);
    reply(rpcName, *rules);
}

void RpcController::onBannerList(const QString &, const BaseDataModel &r)
{
    // A refusal ends without a toast, unlike in the handlers above, since a push may arrive when
    // the user asked for nothing.
    if (!r.Status || !ResponseData::isPresent(r.Data))
        return;
    const QString text = ResponseData::text(r.Data);
    // Empty text leaves the earlier banners stored. The answer below is read back from the store,
    // so its caller then gets those earlier banners.
    if (!text.isEmpty())
        PreferenceManager::SetBannerData(text);
    // Pushed banners have no caller; asked ones go to the latest RequestBanners.
    if (const auto answer = m_pending.get<Answer<QList<BannerDataModel>>>(RPC::BANNER_LIST))
        answer(PreferenceManager::GetBannerData());
}

void RpcController::RequestBanners(Answer<QList<BannerDataModel>> OnResponse)
{
    // The callback stays in m_pending after its answer, so a later push runs it again. What it
    // captures must stay valid until another RequestBanners replaces it or the controller goes.
    send(RPC::BANNER_LIST, QJsonValue(), std::move(OnResponse));
}

} // namespace ludo::net
