/*
 * A plain value record whose members are also Qt properties, so generic code can read and write
 * them by name through the meta-object.
 */
#pragma once

#include <QMetaType>
#include <QString>

namespace ludo::server {

// Sent while the service is under maintenance.
struct MaintenanceModel
{
    // The macro leaves the access level at private, so the members need the public: below to stay
    // reachable.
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
    float AndroidVersion = 0;
    float IosVersion = 0;
    QString StartDate; // ISO 8601
    QString EndDate;

    bool operator==(const MaintenanceModel &) const = default;
};

} // namespace ludo::server

Q_DECLARE_METATYPE(ludo::server::MaintenanceModel)
