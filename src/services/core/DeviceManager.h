#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>

class QNetworkAccessManager;

namespace ludo {

// Looks up the device's public address once at start; the hub sends it when it connects the user.
class DeviceManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString IpAddress READ IpAddress NOTIFY ipAddressChanged)
public:
    explicit DeviceManager(QNetworkAccessManager *network, QObject *parent = nullptr);
    ~DeviceManager() override;
    static DeviceManager *Instance();

    QString IpAddress() const { return m_ip; }
    // Asks the echo service (which answers the caller's address as plain text); an error or an
    // answer that is not an address leaves IpAddress empty.
    // Only over https, or http where the installation allows it.
    void lookUp(const QUrl &echoService, bool allowHttp = false);

Q_SIGNALS:
    void ipAddressChanged();

private:
    QPointer<QNetworkAccessManager> m_network;
    QString m_ip;
};

} // namespace ludo
