#pragma once

#include <QMetaType>
#include <QVariantMap>

namespace ludo {

// Room creation options. The two property maps carry texts only (nested records travel as JSON
// text); they are QVariantMaps because the record codec writes and reads those as JSON objects.
struct RoomOptions
{
    Q_GADGET
    Q_PROPERTY(qint32 MaxPlayers MEMBER MaxPlayers)
    Q_PROPERTY(qint32 PlayerTtl MEMBER PlayerTtl)
    Q_PROPERTY(qint32 EmptyRoomTtl MEMBER EmptyRoomTtl)
    Q_PROPERTY(QVariantMap CustomRoomProperties MEMBER CustomRoomProperties)
    Q_PROPERTY(QVariantMap PlayerProperties MEMBER PlayerProperties)
public:
    qint32 MaxPlayers = 0;
    qint32 PlayerTtl = 0;
    qint32 EmptyRoomTtl = 0;
    QVariantMap CustomRoomProperties;
    QVariantMap PlayerProperties;

    bool operator==(const RoomOptions &) const = default;
};

} // namespace ludo

Q_DECLARE_METATYPE(ludo::RoomOptions)
