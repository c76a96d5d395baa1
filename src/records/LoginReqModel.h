#pragma once

#include <QMetaType>
#include <QString>

namespace ludo {

// Credentials for automatic sign-in, also the body of "loginuser". Only what the login path put in
// it is filled. Kept encrypted at rest.
struct LoginReqModel
{
    Q_GADGET
    Q_PROPERTY(QString MobNo MEMBER MobNo)
    Q_PROPERTY(QString LoginId MEMBER LoginId)
    Q_PROPERTY(QString Pin MEMBER Pin)
    Q_PROPERTY(QString DeviceId MEMBER DeviceId)
    Q_PROPERTY(QString DeviceToken MEMBER DeviceToken)

public:
    QString MobNo;
    QString LoginId;
    QString Pin;
    QString DeviceId;
    QString DeviceToken;

    bool operator==(const LoginReqModel &) const = default;
};

} // namespace ludo

Q_DECLARE_METATYPE(ludo::LoginReqModel)
