/*
 * Defines plain value records for the table, each exposing its members as Qt properties so that
 * generic code can read and write them by name. A seat record owns its list of pawns, while the
 * turn, roll, move and standings records refer to a player by UserId, by Pos or by both. Nothing
 * here checks ranges or keeps related fields in step; that is left to the code that fills and uses
 * them.
 */
#pragma once

#include "records/Vocabulary.h"

#include <QList>
#include <QMetaType>
#include <QString>

// The records of the game table: seats and pawns of local games (stored under
// PK_PLAYERS_GAME_DATA and sent in SET_PLAYER_DATA), the turn, roll and move records, and the
// standings. Field names are the JSON keys.
namespace ludo {

struct LPawnDataModel
{
    Q_GADGET
    Q_PROPERTY(qint32 Index MEMBER Index)
    Q_PROPERTY(qint32 Position MEMBER Position)

public:
    qint32 Index = 0;
    // Starts at -1, as in defaultPawnData, so a pawn that was never placed differs from one at
    // position 0.
    qint32 Position = -1;

    // LPlayerData's defaulted comparison depends on this one, because comparing two pawn lists
    // compares their elements in order.
    bool operator==(const LPawnDataModel &) const = default;
};

// Gives a seat its four pawns, with Index 0 to 3 and each at Position -1.
inline QList<LPawnDataModel> defaultPawnData()
{
    // The braces fill the members in declaration order, Index and then Position. Swapping those
    // members would silently turn {2, -1} into a pawn with Index -1 at Position 2.
    return {{0, -1}, {1, -1}, {2, -1}, {3, -1}};
}

struct LPlayerData
{
    Q_GADGET
    Q_PROPERTY(QString UserId MEMBER UserId)
    Q_PROPERTY(qint32 Pos MEMBER Pos)
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(QString MobNo MEMBER MobNo)
    Q_PROPERTY(double Coins MEMBER Coins)
    Q_PROPERTY(QString PicUrl MEMBER PicUrl)
    Q_PROPERTY(bool IsBot MEMBER IsBot)
    Q_PROPERTY(qint32 WinRank MEMBER WinRank)
    Q_PROPERTY(ludo::PlayerState state MEMBER state)
    Q_PROPERTY(QList<ludo::LPawnDataModel> PawnData MEMBER PawnData)
    Q_PROPERTY(QString HudData MEMBER HudData)
    Q_PROPERTY(bool IsCanBuyEO MEMBER IsCanBuyEO)
    Q_PROPERTY(qint32 EOCount MEMBER EOCount)

public:
    QString UserId;
    qint32 Pos = 0;
    QString Name;
    QString MobNo;
    double Coins = 0;
    QString PicUrl;
    bool IsBot = false;
    qint32 WinRank = 0;
    PlayerState state = PlayerState::INACTIVE;
    // A new seat already has four pawns, so a seat whose PawnData is never assigned keeps them.
    // Code that fills the list must replace it, not append: adding two pawns to the default would
    // leave six.
    QList<LPawnDataModel> PawnData = defaultPawnData();
    QString HudData;
    bool IsCanBuyEO = false;
    qint32 EOCount = 0;

    bool operator==(const LPlayerData &) const = default;
};

struct LTurnModel
{
    Q_GADGET
    Q_PROPERTY(QString UserId MEMBER UserId)
    Q_PROPERTY(qint32 Pos MEMBER Pos)
    Q_PROPERTY(qint32 TableActionTime MEMBER TableActionTime)
    Q_PROPERTY(qint32 ActionTime MEMBER ActionTime)
    Q_PROPERTY(bool IsWin MEMBER IsWin)
    Q_PROPERTY(qint32 DiceNumber MEMBER DiceNumber)
    Q_PROPERTY(qint32 DNumber MEMBER DNumber)
    Q_PROPERTY(bool SetTimer MEMBER SetTimer)
    Q_PROPERTY(bool IsExtra MEMBER IsExtra)
    Q_PROPERTY(qint32 Seq MEMBER Seq)

public:
    QString UserId;
    qint32 Pos = 0;
    qint32 TableActionTime = 0;
    qint32 ActionTime = 0;
    bool IsWin = false;
    // DiceNumber and DNumber are independent fields; setting one does not update the other.
    qint32 DiceNumber = 0;
    qint32 DNumber = 0;
    bool SetTimer = false;
    bool IsExtra = false;
    qint32 Seq = 0; // the turn's number in the fair dice (1 first); 0 from a server without them

    bool operator==(const LTurnModel &) const = default;
};

struct DiceRollData
{
    Q_GADGET
    Q_PROPERTY(QString UserId MEMBER UserId)
    Q_PROPERTY(qint32 Pos MEMBER Pos)
    Q_PROPERTY(qint32 DiceNumber MEMBER DiceNumber)
    Q_PROPERTY(qint32 DNumber MEMBER DNumber)

public:
    QString UserId;
    qint32 Pos = 0;
    qint32 DiceNumber = 0;
    qint32 DNumber = 0;

    bool operator==(const DiceRollData &) const = default;
};

// Carries the fields of PawnClickRequest plus both ends of the move, so a receiver can read the
// destination instead of working it out from DiceNumber. Unlike DiceRollData it has no seat
// position, and the player is identified by UserId alone.
struct PawnClickData
{
    Q_GADGET
    Q_PROPERTY(QString UserId MEMBER UserId)
    Q_PROPERTY(qint32 Index MEMBER Index)
    Q_PROPERTY(qint32 DiceNumber MEMBER DiceNumber)
    Q_PROPERTY(qint32 FromPos MEMBER FromPos)
    Q_PROPERTY(qint32 ToPos MEMBER ToPos)

public:
    QString UserId;
    qint32 Index = 0;
    qint32 DiceNumber = 0;
    qint32 FromPos = 0;
    qint32 ToPos = 0;

    bool operator==(const PawnClickData &) const = default;
};

struct PlayerRankModel
{
    Q_GADGET
    Q_PROPERTY(QString UserId MEMBER UserId)
    Q_PROPERTY(qint32 Rank MEMBER Rank)

public:
    QString UserId;
    qint32 Rank = 0;

    bool operator==(const PlayerRankModel &) const = default;
};

struct LWinningDataModel
{
    Q_GADGET
    Q_PROPERTY(QString UserId MEMBER UserId)
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(qint32 Rank MEMBER Rank)
    Q_PROPERTY(qint32 Pos MEMBER Pos)
    Q_PROPERTY(qint32 Points MEMBER Points)
    Q_PROPERTY(double WinAmt MEMBER WinAmt)
    Q_PROPERTY(QString PicUrl MEMBER PicUrl)

public:
    QString UserId;
    QString Name;
    qint32 Rank = 0;
    // Rank, Pos and Points all default to 0, so a value that was left out cannot be told from a 0
    // that was sent.
    qint32 Pos = 0;
    qint32 Points = 0;
    double WinAmt = 0;
    QString PicUrl;

    bool operator==(const LWinningDataModel &) const = default;
};

// Wraps a single seat position in a record, so that it has a named property like the fields of the
// larger records.
struct PlayerPositionModel
{
    Q_GADGET
    Q_PROPERTY(qint32 Pos MEMBER Pos)

public:
    qint32 Pos = 0;

    bool operator==(const PlayerPositionModel &) const = default;
};

} // namespace ludo

// These stand outside the namespace, with full type names, because the macro specialises a
// template in Qt's own scope.
Q_DECLARE_METATYPE(ludo::LPawnDataModel)
Q_DECLARE_METATYPE(ludo::LPlayerData)
Q_DECLARE_METATYPE(ludo::LTurnModel)
Q_DECLARE_METATYPE(ludo::DiceRollData)
Q_DECLARE_METATYPE(ludo::PawnClickData)
Q_DECLARE_METATYPE(ludo::PlayerRankModel)
Q_DECLARE_METATYPE(ludo::LWinningDataModel)
Q_DECLARE_METATYPE(ludo::PlayerPositionModel)
