#pragma once

#include <QMetaType>
#include <QString>

namespace ludo {

// A room's identity and any message about it; the answer of every room operation.
struct RoomInfo
{
    Q_GADGET
    Q_PROPERTY(QString Msg MEMBER Msg)
    Q_PROPERTY(QString LobbyId MEMBER LobbyId)
    Q_PROPERTY(QString RoomId MEMBER RoomId)
public:
    QString Msg;
    QString LobbyId;
    QString RoomId;

    bool operator==(const RoomInfo &) const = default;
};

} // namespace ludo

Q_DECLARE_METATYPE(ludo::RoomInfo)
