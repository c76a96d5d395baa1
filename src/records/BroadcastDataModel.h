#pragma once

#include <QJsonValue>
#include <QMetaType>
#include <QString>

namespace ludo {

// A message to every member of a room (chat, emoji).
struct BroadcastDataModel
{
    Q_GADGET
    Q_PROPERTY(QString RoomId MEMBER RoomId)
    Q_PROPERTY(QString LobbyId MEMBER LobbyId)
    Q_PROPERTY(QString Method MEMBER Method)
    Q_PROPERTY(QJsonValue Data MEMBER Data)
public:
    QString RoomId;
    QString LobbyId;
    QString Method;
    QJsonValue Data;

    bool operator==(const BroadcastDataModel &) const = default;
};

} // namespace ludo

Q_DECLARE_METATYPE(ludo::BroadcastDataModel)
