#pragma once

#include <QMetaType>
#include <QString>

namespace ludo {

// The payload of PLAYER_SCREEN: the server asks which screen a player is on, and the answer carries
// the same record back with AppScreen filled in.
struct PlayerAppScreen
{
    Q_GADGET
    Q_PROPERTY(QString UserId MEMBER UserId)
    Q_PROPERTY(qint32 Pos MEMBER Pos)
    Q_PROPERTY(QString AppScreen MEMBER AppScreen)
    Q_PROPERTY(QString LobbyId MEMBER LobbyId)
    Q_PROPERTY(QString RoomId MEMBER RoomId)
public:
    QString UserId;
    qint32 Pos = 0;
    QString AppScreen;
    QString LobbyId;
    QString RoomId;

    bool operator==(const PlayerAppScreen &) const = default;
};

} // namespace ludo

Q_DECLARE_METATYPE(ludo::PlayerAppScreen)
