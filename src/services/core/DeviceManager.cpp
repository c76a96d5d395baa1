/*
 * Fetches a text from an echo service with one asynchronous GET and keeps it only if it parses as
 * an IP address. lookUp returns before the answer is there; the reply handler stores the text
 * first and emits ipAddressChanged after, so a listener that reads IpAddress gets the new value.
 */
#include "services/core/DeviceManager.h"

#include "platform/Log.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace ludo {

namespace {
DeviceManager *g_instance = nullptr;
}

DeviceManager::DeviceManager(QNetworkAccessManager *network, QObject *parent)
    : QObject(parent), m_network(network)
{
    g_instance = this;
}

DeviceManager::~DeviceManager()
{
    if (g_instance == this)
        g_instance = nullptr;
}

DeviceManager *DeviceManager::Instance() { return g_instance; }

void DeviceManager::lookUp(const QUrl &echoService, bool allowHttp)
{
    if (!m_network || !echoService.isValid() || echoService.isEmpty())
        return;
    const QString scheme = echoService.scheme().toLower();
    if (!(scheme == QLatin1String("https") || (scheme == QLatin1String("http") && allowHttp))) {
        LUDO_LOG(Log::timed("DeviceManager", QStringLiteral("IP lookup refused: the address must use https")));
        return;
    }
    QNetworkReply *reply = m_network->get(QNetworkRequest(echoService));
    // With this as the context object, Qt drops the handler if the manager is destroyed first, so
    // m_ip is not written through a dangling pointer.
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            LUDO_LOG(Log::timed("DeviceManager", QStringLiteral("IP lookup failed::") + reply->errorString()));
            return;
        }
        // Reads at most 64 bytes, so a longer answer is cut before it is parsed.
        const QString text = QString::fromUtf8(reply->read(64)).trimmed();
        if (QHostAddress(text).isNull())
            return;
        m_ip = text;
        Q_EMIT ipAddressChanged();
    });
}

} // namespace ludo
