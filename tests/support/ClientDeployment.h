#pragma once

#include "platform/config/Settings.h"
#include "support/ServerProcess.h"

namespace ludo::testing {

// The client's deployment settings for a ludo-server under test on this machine: its address (plain
// http allowed, as in development), the tournament API's base and the test ciphers.
inline config::DeploymentSettings clientDeployment(quint16 port)
{
    config::DeploymentSettings d;
    d.serverAddress = QStringLiteral("127.0.0.1:%1").arg(port);
    d.IsAllowHttp = true;
    d.APIBaseURL = QStringLiteral("http://127.0.0.1:%1/api/method").arg(port);
    d.BrandName = QStringLiteral("Ludo");
    d.GameServerKey = HubKey;
    d.APIKey = ApiKey;
    d.CipherIV = QString::fromLatin1(CipherIV.toHex());
    return d;
}

} // namespace ludo::testing
