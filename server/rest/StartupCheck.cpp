/*
 * Turns the server's start-up settings into the record a starting client receives. One function
 * fills a default record field by field, adds the maintenance notice when there is one, and
 * returns it by value, keeping no state.
 */
#include "rest/StartupCheck.h"

#include "platform/json/Json.h"
#include "rpc/BackendSettings.h"

namespace ludo::server {

MaintenanceUpdateModel startupCheckAnswer(const StartupSettings &s)
{
    MaintenanceUpdateModel m;
    // With Maintenance off, the message, dates and versions stay out of the answer even when the
    // settings hold them; MaintenanceModel keeps its default.
    if (s.Maintenance) {
        ludo::MaintenanceModel maintenance;
        maintenance.IsForefull = s.IsForefull;
        maintenance.Msg = s.MaintenanceMsg;
        maintenance.AndroidVersion = s.MaintenanceAndroidVersion;
        maintenance.IosVersion = s.MaintenanceIosVersion;
        maintenance.StartDate = s.MaintenanceStart;
        maintenance.EndDate = s.MaintenanceEnd;
        m.MaintenanceModel = json::toObject(maintenance);
    }
    m.ActiveAppVersion.IOSAppLink = s.IOSAppLink;
    m.ActiveAppVersion.AndroidAppLink = s.AndroidAppLink;
    m.ActiveAppVersion.UpdatedAndroidAppVersion = s.UpdatedAndroidAppVersion;
    m.ActiveAppVersion.UpdatedIOSAppVersion = s.UpdatedIOSAppVersion;
    m.ActiveAppVersion.BlockVersion = s.BlockVersion;
    m.ActiveAppVersion.IsForcefulUpdate = s.IsForcefulUpdate;
    m.ActiveAppVersion.IOSAppStoreLink = s.IOSAppStoreLink;
    m.ActiveAppVersion.AndroidAppStoreLink = s.AndroidAppStoreLink;
    m.ActiveAppVersion.IsFun = s.IsFun;
    m.ScaleRatio = s.ScaleRatio;
    m.IsKycOnDeposit = s.IsKycOnDeposit;
    m.BetNotice = s.BetNotice;
    return m;
}

} // namespace ludo::server
