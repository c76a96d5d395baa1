/*
 * Models what the program learns at start-up: whether there is maintenance, which release is
 * current, and a few settings. MaintenanceUpdateModel is the outer record; it holds the release as
 * a nested record but keeps the maintenance part as raw JSON, which maintenance() decodes on
 * request. UpdateAppModel is a separate, flatter answer with numeric versions.
 */
#pragma once

#include "platform/json/Json.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

// The start-up check and the update answer.
namespace ludo {

// Present while the service is under maintenance.
struct MaintenanceModel
{
    Q_GADGET
    Q_PROPERTY(bool IsForefull MEMBER IsForefull)
    Q_PROPERTY(QString Msg MEMBER Msg)
    Q_PROPERTY(float AndroidVersion MEMBER AndroidVersion)
    Q_PROPERTY(float IosVersion MEMBER IosVersion)
    Q_PROPERTY(QString StartDate MEMBER StartDate)
    Q_PROPERTY(QString EndDate MEMBER EndDate)
public:
    bool IsForefull = false;
    QString Msg;
    // A float can't keep a trailing zero: 1.10 and 1.1 are the same number, so both versions
    // compare equal.
    float AndroidVersion = 0;
    float IosVersion = 0;
    QString StartDate;
    QString EndDate;

    bool operator==(const MaintenanceModel &) const = default;
};

// The current release; the version texts hold decimal numbers.
struct UpdateModel
{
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
    // Text here, but a float in UpdateAppModel, so convert before comparing the two. As text,
    // "1.10" and "1.1" differ.
    QString UpdatedAndroidAppVersion;
    QString UpdatedIOSAppVersion;
    QString BlockVersion;
    bool IsForcefulUpdate = false;
    QString IOSAppStoreLink;
    QString AndroidAppStoreLink;
    bool IsFun = false;

    bool operator==(const UpdateModel &) const = default;
};

// Data of the start-up check. MaintenanceModel is absent (null) unless there is maintenance.
struct MaintenanceUpdateModel
{
    Q_GADGET
    Q_PROPERTY(QJsonValue MaintenanceModel MEMBER MaintenanceModel)
    Q_PROPERTY(ludo::UpdateModel ActiveAppVersion MEMBER ActiveAppVersion)
    Q_PROPERTY(float ScaleRatio MEMBER ScaleRatio)
    Q_PROPERTY(bool IsKycOnDeposit MEMBER IsKycOnDeposit)
    Q_PROPERTY(QString BetNotice MEMBER BetNotice)
public:
    // The field has the same name as the record type and hides it inside this struct, which is why
    // maintenance() writes ludo::MaintenanceModel in full. A default QJsonValue is null, so a
    // fresh record reports no maintenance.
    QJsonValue MaintenanceModel;
    UpdateModel ActiveAppVersion;
    float ScaleRatio = 0;
    bool IsKycOnDeposit = false;
    QString BetNotice;

    // The maintenance record when there is one (the field is kept as JSON because its absence is
    // the news).
    std::optional<ludo::MaintenanceModel> maintenance() const
    {
        // Tests for an object rather than for null, so a missing value, a text or an array also
        // gives nullopt. An empty object {} passes and is decoded.
        if (!MaintenanceModel.isObject())
            return std::nullopt;
        // Decoded anew on each call, so keep the result if it is needed repeatedly.
        return json::fromObject<ludo::MaintenanceModel>(MaintenanceModel.toObject());
    }

    // Compares the maintenance part as JSON, so a left-out key and the same key spelled out with
    // its default value count as different.
    bool operator==(const MaintenanceUpdateModel &) const = default;
};

// Answer of "checkforupdate".
struct UpdateAppModel
{
    Q_GADGET
    Q_PROPERTY(QString IOSAppLink MEMBER IOSAppLink)
    Q_PROPERTY(QString AndroidAppLink MEMBER AndroidAppLink)
    Q_PROPERTY(float UpdatedAndroidAppVersion MEMBER UpdatedAndroidAppVersion)
    Q_PROPERTY(float UpdatedIOSAppVersion MEMBER UpdatedIOSAppVersion)
    Q_PROPERTY(bool IsForcefulUpdate MEMBER IsForcefulUpdate)
public:
    QString IOSAppLink;
    QString AndroidAppLink;
    // Compare with another float: 1.1f is not equal to the double 1.1.
    float UpdatedAndroidAppVersion = 0;
    float UpdatedIOSAppVersion = 0;
    bool IsForcefulUpdate = false;

    bool operator==(const UpdateAppModel &) const = default;
};

} // namespace ludo

Q_DECLARE_METATYPE(ludo::MaintenanceModel)
Q_DECLARE_METATYPE(ludo::UpdateModel)
Q_DECLARE_METATYPE(ludo::MaintenanceUpdateModel)
Q_DECLARE_METATYPE(ludo::UpdateAppModel)
