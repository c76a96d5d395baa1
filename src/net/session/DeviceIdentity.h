#pragma once

#include <QString>

namespace ludo::net {

// What the device says about itself when a user is connected or a request names the device. The
// shell's ApplicationManager does not offer these yet, so the network layers share this one.
class DeviceIdentity
{
public:
    // The platform's unique device identifier (the machine id on desktops); empty when the platform
    // has none.
    static QString GetDeviceId();
    // The platform's name, for example "android" or "debian".
    static QString GetDeviceType();
    // The built-in picture of the "no network" tip.
    static QString GetNetworkIcon() { return QStringLiteral("network_icon"); }
};

} // namespace ludo::net
