#pragma once

#include <QMetaType>
#include <QString>

namespace ludo {

// The identity a connection claims with ConnectUser. UserToken proves it; the server never echoes
// or logs it.
struct Actor
{
    Q_GADGET
    Q_PROPERTY(QString UserId MEMBER UserId)
    Q_PROPERTY(QString IpAddress MEMBER IpAddress)
    Q_PROPERTY(double Lat MEMBER Lat)
    Q_PROPERTY(double Long MEMBER Long)
    Q_PROPERTY(QString DeviceId MEMBER DeviceId)
    Q_PROPERTY(QString UserToken MEMBER UserToken)
public:
    QString UserId;
    QString IpAddress;
    double Lat = 0;
    double Long = 0;
    QString DeviceId;
    QString UserToken;

    bool operator==(const Actor &) const = default;
};

} // namespace ludo

Q_DECLARE_METATYPE(ludo::Actor)
