#include "net/connection/Reachability.h"

#include <QNetworkInformation>

namespace ludo::net {

SystemReachability::SystemReachability(QObject *parent) : Reachability(parent)
{
    if (!QNetworkInformation::instance())
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    QNetworkInformation *info = QNetworkInformation::instance();
    m_backend = info && info->supports(QNetworkInformation::Feature::Reachability);
    if (m_backend)
        connect(info, &QNetworkInformation::reachabilityChanged, this, &Reachability::reachabilityChanged);
}

bool SystemReachability::isReachable() const
{
    if (!m_backend)
        return true;
    // Local and Site still reach a server on the same network (the development backend); only a
    // device with no network at all is offline. Unknown is not evidence of anything.
    return QNetworkInformation::instance()->reachability() != QNetworkInformation::Reachability::Disconnected;
}

std::unique_ptr<Reachability> createPlatformReachability()
{
    return std::make_unique<SystemReachability>();
}

} // namespace ludo::net
