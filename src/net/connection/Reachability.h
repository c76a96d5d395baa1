#pragma once

#include <QObject>

#include <memory>

namespace ludo::net {

// Whether the device has a network to reach the game server over. The hub connection watches it to
// tell the user early that the internet is gone and to hold its reconnect attempts meanwhile.
class Reachability : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isReachable() const = 0;

Q_SIGNALS:
    void reachabilityChanged();
};

// The platform's own view through QNetworkInformation. Where no backend can report reachability
// (no network manager on the bus, an unknown platform) the network counts as reachable: a false
// "offline" would block every reconnect, a false "online" only costs a failed attempt.
class SystemReachability : public Reachability
{
    Q_OBJECT
public:
    explicit SystemReachability(QObject *parent = nullptr);

    bool isReachable() const override;
    // Whether a backend answers, rather than the fallback.
    bool hasBackend() const { return m_backend; }

private:
    bool m_backend = false;
};

std::unique_ptr<Reachability> createPlatformReachability();

} // namespace ludo::net
