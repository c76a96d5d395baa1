/*
 * Holds plain values in a Qt gadget, so that generic code can read and write them by name through
 * the meta-object and the struct can travel in a QVariant.
 */
#pragma once

#include <QMetaType>
#include <QString>

namespace ludo::server {

// The current release as the start-up check announces it, with the free-play switch.
struct UpdateModel
{
    // Each property is tied to the field of the same name; a new field needs its own line here to
    // be visible through the meta-object.
    Q_GADGET
    Q_PROPERTY(QString IOSAppLink MEMBER IOSAppLink)
    Q_PROPERTY(QString AndroidAppLink MEMBER AndroidAppLink)
    Q_PROPERTY(QString UpdatedAndroidAppVersion MEMBER UpdatedAndroidAppVersion)
    Q_PROPERTY(QString UpdatedIOSAppVersion MEMBER UpdatedIOSAppVersion)
    Q_PROPERTY(QString BlockVersion MEMBER BlockVersion)
    Q_PROPERTY(bool IsForcefulUpdate MEMBER IsForcefulUpdate)
    Q_PROPERTY(QString IOSAppStoreLink MEMBER IOSAppStoreLink)
    Q_PROPERTY(QString AndroidAppStoreLink MEMBER AndroidAppStoreLink)
    Q_PROPERTY(bool IsFun MEMBER IsFun)

public:
    QString IOSAppLink;
    QString AndroidAppLink;
    QString UpdatedAndroidAppVersion;
    QString UpdatedIOSAppVersion;
    QString BlockVersion;
    bool IsForcefulUpdate = false;
    QString IOSAppStoreLink;
    QString AndroidAppStoreLink;
    bool IsFun = false;

    bool operator==(const UpdateModel &) const = default;
};

} // namespace ludo::server

Q_DECLARE_METATYPE(ludo::server::UpdateModel)
