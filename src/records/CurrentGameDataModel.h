#pragma once

#include "records/Vocabulary.h"

#include <QMetaType>
#include <QString>

namespace ludo {

// A table the user is expected at: the game still running after a sign-in ("currentgame") or the
// tournament table just joined ("jointournament"). PluginUrl is the hub that hosts the table.
struct CurrentGameDataModel
{
    Q_GADGET
    Q_PROPERTY(ludo::GameMode gameMode MEMBER gameMode)
    Q_PROPERTY(QString RoomName MEMBER RoomName)
    Q_PROPERTY(QString LobbyId MEMBER LobbyId)
    Q_PROPERTY(QString LobbyName MEMBER LobbyName)
    Q_PROPERTY(QString RoomId MEMBER RoomId)
    Q_PROPERTY(bool IsSearchingEnable MEMBER IsSearchingEnable)
    Q_PROPERTY(qint32 MaxPlayer MEMBER MaxPlayer)
    Q_PROPERTY(double Bet MEMBER Bet)
    Q_PROPERTY(QString PluginUrl MEMBER PluginUrl)
    Q_PROPERTY(QString TId MEMBER TId)
public:
    GameMode gameMode = GameMode::CLASSIC;
    QString RoomName;
    QString LobbyId;
    QString LobbyName;
    QString RoomId;
    bool IsSearchingEnable = false;
    qint32 MaxPlayer = 0;
    double Bet = 0;
    QString PluginUrl;
    QString TId;

    bool operator==(const CurrentGameDataModel &) const = default;
};

} // namespace ludo

Q_DECLARE_METATYPE(ludo::CurrentGameDataModel)
