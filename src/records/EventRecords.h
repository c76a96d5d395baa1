#pragma once

#include "records/EventVocabulary.h"
#include "records/LGameRecords.h"

#include <QList>
#include <QMetaType>
#include <QString>

// The payloads the server raises at an online table, and the two room broadcasts. The seat, turn,
// roll, move and standings records that local tables share are in LGameRecords.h; TABLE_INFO
// carries a TableInfoModel. Field names are the JSON keys, misspellings included: the server
// reads and writes them so.
namespace ludo {

// FLASH_MESSAGE: "Flash" is a toast, anything else a waiting message (messageTypeOf).
struct MsgModel
{
    Q_GADGET
    Q_PROPERTY(QString MsgType MEMBER MsgType)
    Q_PROPERTY(QString Msg MEMBER Msg)
public:
    QString MsgType;
    QString Msg;

    bool operator==(const MsgModel &) const = default;
};

// STANDUP_RESPONSE: the player who left the seat at Pos.
struct PlayerInfoModel
{
    Q_GADGET
    Q_PROPERTY(QString UserId MEMBER UserId)
    Q_PROPERTY(qint32 Pos MEMBER Pos)
public:
    QString UserId;
    qint32 Pos = 0;

    bool operator==(const PlayerInfoModel &) const = default;
};

// TURN_SKIP: how many turns the player has missed so far.
struct TurnSkipDataModel
{
    Q_GADGET
    Q_PROPERTY(QString UserId MEMBER UserId)
    Q_PROPERTY(qint32 Pos MEMBER Pos)
    Q_PROPERTY(qint32 TurnSkiped MEMBER TurnSkiped)
public:
    QString UserId;
    qint32 Pos = 0;
    qint32 TurnSkiped = 0;

    bool operator==(const TurnSkipDataModel &) const = default;
};

// PAWN_SELECTION_TIMER: the pawn choice after a roll, timed; DNumber is the receiver's copy of
// DiceNumber. IsJoiner marks a player who came back mid-choice and has not seen the die.
struct PawnSelectenTimeDataModel
{
    Q_GADGET
    Q_PROPERTY(QString UserId MEMBER UserId)
    Q_PROPERTY(qint32 Pos MEMBER Pos)
    Q_PROPERTY(qint32 TableActionTime MEMBER TableActionTime)
    Q_PROPERTY(qint32 ActionTime MEMBER ActionTime)
    Q_PROPERTY(qint32 DiceNumber MEMBER DiceNumber)
    Q_PROPERTY(qint32 DNumber MEMBER DNumber)
    Q_PROPERTY(bool IsJoiner MEMBER IsJoiner)
public:
    QString UserId;
    qint32 Pos = 0;
    qint32 TableActionTime = 0;
    qint32 ActionTime = 0;
    qint32 DiceNumber = 0;
    qint32 DNumber = 0;
    bool IsJoiner = false;

    bool operator==(const PawnSelectenTimeDataModel &) const = default;
};

// SET_PRIVATE_GAME_INFO: the waiting room of a private table (ONLINE tables use only ActionTime,
// the matchmaking countdown). MaxPlayer and GameMode are texts as the server words them.
struct PrivateGameDataModel
{
    Q_GADGET
    Q_PROPERTY(QString RoomCode MEMBER RoomCode)
    Q_PROPERTY(qint32 ActionTime MEMBER ActionTime)
    Q_PROPERTY(QString MaxPlayer MEMBER MaxPlayer)
    Q_PROPERTY(QString GameMode MEMBER GameMode)
public:
    QString RoomCode;
    qint32 ActionTime = 0;
    QString MaxPlayer;
    QString GameMode;

    bool operator==(const PrivateGameDataModel &) const = default;
};

// PURCHASES_EVEN_ODD_RESPONSE and UPDATE_EVEN_ODD_COUNT; Coins is the balance after a purchase.
struct EvenOddDataModel
{
    Q_GADGET
    Q_PROPERTY(QString UserId MEMBER UserId)
    Q_PROPERTY(qint32 EOCount MEMBER EOCount)
    Q_PROPERTY(double Coins MEMBER Coins)
    Q_PROPERTY(bool IsCanBuyEO MEMBER IsCanBuyEO)
public:
    QString UserId;
    qint32 EOCount = 0;
    double Coins = 0;
    bool IsCanBuyEO = false;

    bool operator==(const EvenOddDataModel &) const = default;
};

// PLAYER_READY_STATUS_RESPONSE, and the list of SET_READY_BUTTON_IS_ENABLE.
struct ReadyDataModel
{
    Q_GADGET
    Q_PROPERTY(QString UserId MEMBER UserId)
    Q_PROPERTY(bool IsReady MEMBER IsReady)
public:
    QString UserId;
    bool IsReady = false;

    bool operator==(const ReadyDataModel &) const = default;
};

// GAME_HAND_ID: the game's identifier shown on the table, and the SHA-256 of the server's seed for
// the game's dice in hexadecimal (empty from a server that does not commit to its dice).
struct HandIdDataModel
{
    Q_GADGET
    Q_PROPERTY(QString HandId MEMBER HandId)
    Q_PROPERTY(QString SeedHash MEMBER SeedHash)
public:
    QString HandId;
    QString SeedHash;

    bool operator==(const HandIdDataModel &) const = default;
};

// One seat of SYNC_GAME_DATA. Unlike a local seat's record, a missing PawnData is no pawn at all:
// the resync places only the pawns the server names.
struct SyncGameDataModel
{
    Q_GADGET
    Q_PROPERTY(QString UserId MEMBER UserId)
    Q_PROPERTY(qint32 Pos MEMBER Pos)
    Q_PROPERTY(QList<ludo::LPawnDataModel> PawnData MEMBER PawnData)
public:
    QString UserId;
    qint32 Pos = 0;
    QList<LPawnDataModel> PawnData;

    bool operator==(const SyncGameDataModel &) const = default;
};

// SET_GAME_TIME: the end of a timed game and the server's clock, kept as the server wrote them
// (as the other records keep their date-times); the game clock reads the span between the two.
struct GameTimerModel
{
    Q_GADGET
    Q_PROPERTY(QString EndUtcTime MEMBER EndUtcTime)
    Q_PROPERTY(QString UtcTime MEMBER UtcTime)
public:
    QString EndUtcTime;
    QString UtcTime;

    bool operator==(const GameTimerModel &) const = default;
};

// SET_TOTAL_GAME_MOVE.
struct MoveLeftDataModel
{
    Q_GADGET
    Q_PROPERTY(qint32 MoveLeft MEMBER MoveLeft)
public:
    qint32 MoveLeft = 0;

    bool operator==(const MoveLeftDataModel &) const = default;
};

// One number of a turbo player's coming numbers.
struct DNumbers
{
    Q_GADGET
    Q_PROPERTY(qint32 Index MEMBER Index)
    Q_PROPERTY(bool IsActive MEMBER IsActive)
    Q_PROPERTY(bool IsSkip MEMBER IsSkip)
    Q_PROPERTY(qint32 Number MEMBER Number)
public:
    qint32 Index = 0;
    bool IsActive = false;
    bool IsSkip = false;
    qint32 Number = 0;

    bool operator==(const DNumbers &) const = default;
};

// SET_NUMBER_LIST: the numbers a turbo player will move by, shown in advance.
struct DiceNumbersDataModel
{
    Q_GADGET
    Q_PROPERTY(QString UserId MEMBER UserId)
    Q_PROPERTY(qint32 Pos MEMBER Pos)
    Q_PROPERTY(QList<ludo::DNumbers> Numbers MEMBER Numbers)
public:
    QString UserId;
    qint32 Pos = 0;
    QList<DNumbers> Numbers;

    bool operator==(const DiceNumbersDataModel &) const = default;
};

// SET_PLAYER_TURN_TURBO: a turn without a roll. Index is the entry of the number list being played;
// below 0 the turn is an extra one.
struct TurboTurnDataModel
{
    Q_GADGET
    Q_PROPERTY(QString UserId MEMBER UserId)
    Q_PROPERTY(qint32 Pos MEMBER Pos)
    Q_PROPERTY(qint32 TableActionTime MEMBER TableActionTime)
    Q_PROPERTY(qint32 ActionTime MEMBER ActionTime)
    Q_PROPERTY(qint32 Index MEMBER Index)
    Q_PROPERTY(qint32 DiceNumber MEMBER DiceNumber)
public:
    QString UserId;
    qint32 Pos = 0;
    qint32 TableActionTime = 0;
    qint32 ActionTime = 0;
    qint32 Index = 0;
    qint32 DiceNumber = 0;

    bool operator==(const TurboTurnDataModel &) const = default;
};

// One seat of SET_PLAYER_POINTS.
struct PlayerPointsDataModel
{
    Q_GADGET
    Q_PROPERTY(QString UserId MEMBER UserId)
    Q_PROPERTY(qint32 Pos MEMBER Pos)
    Q_PROPERTY(qint32 Points MEMBER Points)
public:
    QString UserId;
    qint32 Pos = 0;
    qint32 Points = 0;

    bool operator==(const PlayerPointsDataModel &) const = default;
};

// SET_TOURNY_HIGH_SCORE_DATA: the tournament's best score so far and who holds it.
struct TournyTopPlayerInfo
{
    Q_GADGET
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(QString PicUrl MEMBER PicUrl)
    Q_PROPERTY(qint32 Score MEMBER Score)
public:
    QString Name;
    QString PicUrl;
    qint32 Score = 0;

    bool operator==(const TournyTopPlayerInfo &) const = default;
};

// TOURNY_GAME_END: the local player's result and the entries still left to play.
struct TournyGameEndData
{
    Q_GADGET
    Q_PROPERTY(qint32 TopScore MEMBER TopScore)
    Q_PROPERTY(qint32 YourScore MEMBER YourScore)
    Q_PROPERTY(qint32 EntryLeft MEMBER EntryLeft)
public:
    qint32 TopScore = 0;
    qint32 YourScore = 0;
    qint32 EntryLeft = 0;

    bool operator==(const TournyGameEndData &) const = default;
};

// The room broadcast "ChatMessage"; the sender sees its own message only when it comes back.
struct ChatModel
{
    Q_GADGET
    Q_PROPERTY(QString UserId MEMBER UserId)
    Q_PROPERTY(QString Message MEMBER Message)
public:
    QString UserId;
    QString Message;

    bool operator==(const ChatModel &) const = default;
};

// The room broadcast "SendEmoji": the target is found by its seat position.
struct EmojiDataModel
{
    Q_GADGET
    Q_PROPERTY(QString FromUserId MEMBER FromUserId)
    Q_PROPERTY(QString ToUserId MEMBER ToUserId)
    Q_PROPERTY(qint32 ToUserPosition MEMBER ToUserPosition)
    Q_PROPERTY(ludo::events::Emoji emojiType MEMBER emojiType)
public:
    QString FromUserId;
    QString ToUserId;
    qint32 ToUserPosition = 0;
    Emoji emojiType = Emoji::Like;

    bool operator==(const EmojiDataModel &) const = default;
};

} // namespace ludo

Q_DECLARE_METATYPE(ludo::MsgModel)
Q_DECLARE_METATYPE(ludo::PlayerInfoModel)
Q_DECLARE_METATYPE(ludo::TurnSkipDataModel)
Q_DECLARE_METATYPE(ludo::PawnSelectenTimeDataModel)
Q_DECLARE_METATYPE(ludo::PrivateGameDataModel)
Q_DECLARE_METATYPE(ludo::EvenOddDataModel)
Q_DECLARE_METATYPE(ludo::ReadyDataModel)
Q_DECLARE_METATYPE(ludo::HandIdDataModel)
Q_DECLARE_METATYPE(ludo::SyncGameDataModel)
Q_DECLARE_METATYPE(ludo::GameTimerModel)
Q_DECLARE_METATYPE(ludo::MoveLeftDataModel)
Q_DECLARE_METATYPE(ludo::DNumbers)
Q_DECLARE_METATYPE(ludo::DiceNumbersDataModel)
Q_DECLARE_METATYPE(ludo::TurboTurnDataModel)
Q_DECLARE_METATYPE(ludo::PlayerPointsDataModel)
Q_DECLARE_METATYPE(ludo::TournyTopPlayerInfo)
Q_DECLARE_METATYPE(ludo::TournyGameEndData)
Q_DECLARE_METATYPE(ludo::ChatModel)
Q_DECLARE_METATYPE(ludo::EmojiDataModel)
