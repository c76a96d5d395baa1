// The start-up RPCs: the update check and the operator's contact record.
#include "net/rpc/RpcController.h"

#include "net/rpc/RpcShared.h"
#include "net/session/DeviceIdentity.h"
#include "services/core/ApplicationManager.h"
#include "services/preferences/Constant.h"
#include "services/preferences/PreferenceManager.h"

namespace ludo::net {

void RpcController::CheckForUpdate(const StringMap &data, Answer<UpdateAppModel> OnResponse)
{
    send(RPC::CHECK_FOR_UPDATE, mapData(data), std::move(OnResponse));
}

void RpcController::GetContactUsData()
{
    send(RPC::GET_CONTACT_US_DATA, QJsonObject{{Constant::APP_VER, ApplicationManager::versionText()},
                                               {Constant::PLATFORM, DeviceIdentity::GetDeviceType()}});
}

// Stored as it came; a refusal is not worth a toast at start-up.
void RpcController::onContactUsData(const QString &, const BaseDataModel &r)
{
    if (r.Status && ResponseData::isPresent(r.Data))
        PreferenceManager::SetContactUsData(ResponseData::text(r.Data));
}

} // namespace ludo::net
