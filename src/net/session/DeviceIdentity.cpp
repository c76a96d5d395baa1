/*
 * Reads the device's identifier and platform name from QSysInfo, keeping the identifier after the
 * first call.
 */
#include "net/session/DeviceIdentity.h"

#include <QSysInfo>

namespace ludo::net {

QString DeviceIdentity::GetDeviceId()
{
    static const QString id = QString::fromLatin1(QSysInfo::machineUniqueId());
    return id;
}

QString DeviceIdentity::GetDeviceType()
{
    return QSysInfo::productType();
}

} // namespace ludo::net
