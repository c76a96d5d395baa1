#pragma once

#include "records/Vocabulary.h"

#include <QMetaType>
#include <QString>

namespace ludo {

// The settings of one table: filled by the lobby's dialogs (or sent by the server), stored under
// PK_GAME_DATA and read back by the game table. Field names are the JSON keys.
struct TableInfoModel
{
    Q_GADGET
    Q_PROPERTY(QString LobbyName MEMBER LobbyName)
    Q_PROPERTY(QString RoomName MEMBER RoomName)
    Q_PROPERTY(qint32 MaxPlayer MEMBER MaxPlayer)
    Q_PROPERTY(ludo::GameType gameType MEMBER gameType)
    Q_PROPERTY(ludo::GameMode gameMode MEMBER gameMode)
    Q_PROPERTY(ludo::PinColor pinColor MEMBER pinColor)
    Q_PROPERTY(double BetAmount MEMBER BetAmount)
    Q_PROPERTY(double WinAmount MEMBER WinAmount)
    Q_PROPERTY(bool IsJoinRoom MEMBER IsJoinRoom)
    Q_PROPERTY(qint32 EvenOddCost MEMBER EvenOddCost)
    Q_PROPERTY(qint32 EvenOddCount MEMBER EvenOddCount)
    Q_PROPERTY(qint32 MaxTurnSkip MEMBER MaxTurnSkip)
    Q_PROPERTY(bool IsEnablePinIndex MEMBER IsEnablePinIndex)
    Q_PROPERTY(bool IsEvenOddEnable MEMBER IsEvenOddEnable)
    Q_PROPERTY(bool IsEnableAutoDiceRoll MEMBER IsEnableAutoDiceRoll)
    Q_PROPERTY(qint32 PlayerTTL MEMBER PlayerTTL)
    Q_PROPERTY(qint32 RoomTTL MEMBER RoomTTL)
    Q_PROPERTY(QString Plugin MEMBER Plugin)
    Q_PROPERTY(QString LobbyId MEMBER LobbyId)
    Q_PROPERTY(QString RoomId MEMBER RoomId)
    Q_PROPERTY(QString TableCharge MEMBER TableCharge)
    Q_PROPERTY(bool IsSearchingEnable MEMBER IsSearchingEnable)
    Q_PROPERTY(QString PluginUrl MEMBER PluginUrl)
    Q_PROPERTY(QString TId MEMBER TId)
    Q_PROPERTY(bool IsNewJoiner MEMBER IsNewJoiner)
    Q_PROPERTY(bool IsClassicMode MEMBER IsClassicMode)

public:
    QString LobbyName;
    QString RoomName;
    qint32 MaxPlayer = 4;
    GameType gameType = GameType::ONLINE;
    GameMode gameMode = GameMode::CLASSIC;
    PinColor pinColor = PinColor::red;
    double BetAmount = 0;
    double WinAmount = 0;
    bool IsJoinRoom = false;
    qint32 EvenOddCost = 0;
    qint32 EvenOddCount = 0;
    qint32 MaxTurnSkip = 0;
    bool IsEnablePinIndex = false;
    bool IsEvenOddEnable = false;
    bool IsEnableAutoDiceRoll = false;
    qint32 PlayerTTL = 120;
    qint32 RoomTTL = 360;
    QString Plugin = QStringLiteral("LudoPlugin");
    QString LobbyId;
    QString RoomId;
    QString TableCharge;
    bool IsSearchingEnable = false;
    QString PluginUrl;
    QString TId;
    bool IsNewJoiner = true;
    bool IsClassicMode = false;

    bool operator==(const TableInfoModel &) const = default;
};

// The server-side game logic a table's room runs: set by the game table when it opens.
// DICE_TURBO keeps whatever the record arrived with.
QString pluginFor(GameMode mode, const QString &current);

} // namespace ludo

Q_DECLARE_METATYPE(ludo::TableInfoModel)
