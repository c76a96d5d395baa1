#pragma once

#include "rest/MaintenanceModel.h"
#include "rest/UpdateModel.h"

#include <QJsonValue>
#include <QMetaType>
#include <QString>

namespace ludo::server {

struct StartupSettings;

// Data of the start-up check's answer.
struct MaintenanceUpdateModel
{
    Q_GADGET
    // A MaintenanceModel object while under maintenance, JSON null otherwise: its presence is the
    // signal, so it cannot be a record that is always written.
    Q_PROPERTY(QJsonValue MaintenanceModel MEMBER MaintenanceModel)
    Q_PROPERTY(ludo::server::UpdateModel ActiveAppVersion MEMBER ActiveAppVersion)
    Q_PROPERTY(float ScaleRatio MEMBER ScaleRatio)
    Q_PROPERTY(bool IsKycOnDeposit MEMBER IsKycOnDeposit)
    Q_PROPERTY(QString BetNotice MEMBER BetNotice)

public:
    QJsonValue MaintenanceModel = QJsonValue::Null;
    UpdateModel ActiveAppVersion;
    float ScaleRatio = 0;
    bool IsKycOnDeposit = true;
    QString BetNotice;

    static MaintenanceUpdateModel fromSettings(const StartupSettings &settings);

    bool operator==(const MaintenanceUpdateModel &) const = default;
};

} // namespace ludo::server

Q_DECLARE_METATYPE(ludo::server::MaintenanceUpdateModel)
