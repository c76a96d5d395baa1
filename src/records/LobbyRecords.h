/*
 * Describes the lobby's traffic as value records: what is sent to list bets or to create and join
 * a private table, and what comes back. The records hold no logic beyond member-by-member
 * equality. A property name is how generic code finds a field, so a renamed member needs its
 * Q_PROPERTY renamed with it. Numbers appear as numeric types in some records and as text in
 * others, so code that carries a value from one record to another has to convert it.
 */
#pragma once

#include "records/RpcVocabulary.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

// Requests and answers of the lobby, the table choice and the private tables.
namespace ludo {

// Players online per mode, as decimal texts; a mode nobody plays counts "0".
struct OnlinePlayers
{
    Q_GADGET
    Q_PROPERTY(QString Classic MEMBER Classic)
    Q_PROPERTY(QString OneGoti MEMBER OneGoti)
    Q_PROPERTY(QString Timer MEMBER Timer)
    Q_PROPERTY(QString Turbo MEMBER Turbo)
    Q_PROPERTY(QString Tournament MEMBER Tournament)
public:
    // The initialiser gives a mode that nobody assigns a readable count instead of an empty text.
    // Equality compares the characters, so "5" and "05" are different counts.
    QString Classic = QStringLiteral("0");
    QString OneGoti = QStringLiteral("0");
    QString Timer = QStringLiteral("0");
    QString Turbo = QStringLiteral("0");
    QString Tournament = QStringLiteral("0");

    bool operator==(const OnlinePlayers &) const = default;
};

// Has the same shape as HeadlinesDataModel, one text, but is a separate type with its own property
// name, so neither can stand in for the other.
struct NoticeModel
{
    Q_GADGET
    Q_PROPERTY(QString Msg MEMBER Msg)
public:
    QString Msg;

    bool operator==(const NoticeModel &) const = default;
};

struct HeadlinesDataModel
{
    Q_GADGET
    Q_PROPERTY(QString Headlines MEMBER Headlines)
public:
    QString Headlines;

    bool operator==(const HeadlinesDataModel &) const = default;
};

// One entry of the game statistics list.
struct GameDetails
{
    Q_GADGET
    Q_PROPERTY(QString Game MEMBER Game)
    Q_PROPERTY(QString UserId MEMBER UserId)
    Q_PROPERTY(QString Bet MEMBER Bet)
    Q_PROPERTY(QString WinRank MEMBER WinRank)
    Q_PROPERTY(QString WinAmt MEMBER WinAmt)
    Q_PROPERTY(QString Date MEMBER Date)
    Q_PROPERTY(QString WinDate MEMBER WinDate)
public:
    // Every field here is text, amounts and rank included. Convert before sorting or adding: as
    // text, "100" comes before "20".
    QString Game;
    QString UserId;
    QString Bet;
    QString WinRank;
    QString WinAmt;
    QString Date;
    QString WinDate;

    bool operator==(const GameDetails &) const = default;
};

// The bet list request: JSON for the RPC, form fields for the REST call.
struct OnlineGameBetReqModel
{
    Q_GADGET
    Q_PROPERTY(QString UserId MEMBER UserId)
    Q_PROPERTY(QString Lobby MEMBER Lobby)
    Q_PROPERTY(qint32 Players MEMBER Players)
public:
    QString UserId;
    QString Lobby;
    // Starts at 0, which means no player count has been chosen yet; the caller sets it before
    // sending.
    qint32 Players = 0;

    bool operator==(const OnlineGameBetReqModel &) const = default;
};

// One entry level of the bet list; BetAmt 0 is a free table.
struct OnlineGameBetResModel
{
    Q_GADGET
    Q_PROPERTY(QString BetId MEMBER BetId)
    Q_PROPERTY(double WinAmt MEMBER WinAmt)
    Q_PROPERTY(double BetAmt MEMBER BetAmt)
    Q_PROPERTY(QString OnlinePlayer MEMBER OnlinePlayer)
    Q_PROPERTY(bool IsLocked MEMBER IsLocked)
public:
    QString BetId;
    double WinAmt = 0;
    // Since 0 is also the starting value, a row whose amount was never filled in looks the same as
    // a free table.
    double BetAmt = 0;
    QString OnlinePlayer;
    bool IsLocked = false;

    bool operator==(const OnlineGameBetResModel &) const = default;
};

struct PlayerGameLossesInfo
{
    Q_GADGET
    Q_PROPERTY(QString msg MEMBER msg)
    Q_PROPERTY(bool IsEnablePlay MEMBER IsEnablePlay)
    Q_PROPERTY(bool IsEnableBreak MEMBER IsEnableBreak)
public:
    QString msg;
    // Both flags start false, so a record that was never filled reads as play not enabled and
    // break not enabled.
    bool IsEnablePlay = false;
    bool IsEnableBreak = false;

    bool operator==(const PlayerGameLossesInfo &) const = default;
};

// The Data of the REST bet list.
struct GameBetDataModel
{
    Q_GADGET
    Q_PROPERTY(QList<ludo::OnlineGameBetResModel> betList MEMBER betList)
    Q_PROPERTY(ludo::PlayerGameLossesInfo gameLossesInfo MEMBER gameLossesInfo)
public:
    // Equality compares this list entry by entry in order, so the same bets in another order make
    // the records unequal. An empty list is a valid value.
    QList<OnlineGameBetResModel> betList;
    PlayerGameLossesInfo gameLossesInfo;

    bool operator==(const GameBetDataModel &) const = default;
};

// Amount and player count are numbers here, while PvtTblInfoModel holds them as text. A request
// with BetAmount 50 and Players 2 has to be matched against texts such as "50" and "2", and "50.0"
// would differ from "50" unless it is parsed first.
struct CreatePvtTblReqModel
{
    Q_GADGET
    Q_PROPERTY(QString UserId MEMBER UserId)
    Q_PROPERTY(double BetAmount MEMBER BetAmount)
    Q_PROPERTY(qint32 Players MEMBER Players)
    Q_PROPERTY(QString Game MEMBER Game)
    Q_PROPERTY(QString GameMode MEMBER GameMode)
public:
    QString UserId;
    double BetAmount = 0;
    qint32 Players = 0;
    QString Game;
    QString GameMode;

    bool operator==(const CreatePvtTblReqModel &) const = default;
};

struct CreatePvtTblResModel
{
    Q_GADGET
    Q_PROPERTY(QString TblId MEMBER TblId)
public:
    // The same field name appears in JoinPvtTblReqModel and PvtTblInfoModel, also as text, so the
    // id can be passed on without conversion.
    QString TblId;

    bool operator==(const CreatePvtTblResModel &) const = default;
};

// A private table as the server words it.
struct PvtTblInfoModel
{
    Q_GADGET
    Q_PROPERTY(QString UserId MEMBER UserId)
    Q_PROPERTY(QString BetAmount MEMBER BetAmount)
    Q_PROPERTY(QString Players MEMBER Players)
    Q_PROPERTY(QString TblId MEMBER TblId)
    Q_PROPERTY(QString Game MEMBER Game)
    Q_PROPERTY(QString GameMode MEMBER GameMode)
    Q_PROPERTY(QString WinAmt MEMBER WinAmt)
public:
    QString UserId;
    QString BetAmount;
    QString Players;
    QString TblId;
    QString Game;
    QString GameMode;
    QString WinAmt;

    bool operator==(const PvtTblInfoModel &) const = default;
};

struct JoinPvtTblReqModel
{
    Q_GADGET
    Q_PROPERTY(QString UserId MEMBER UserId)
    Q_PROPERTY(QString TblId MEMBER TblId)
public:
    QString UserId;
    QString TblId;

    bool operator==(const JoinPvtTblReqModel &) const = default;
};

// Has no fields, so any two values are equal; it gives the join answer a type of its own for code
// that works on records by type.
struct JoinPvtTblResModel
{
    Q_GADGET
public:
    bool operator==(const JoinPvtTblResModel &) const = default;
};

// Data of the location answer; Status is true when the position is accepted.
struct UpdateLocationModel
{
    Q_GADGET
    Q_PROPERTY(bool IsStateLocked MEMBER IsStateLocked)
    Q_PROPERTY(qint32 Code MEMBER Code)
    Q_PROPERTY(QString Msg MEMBER Msg)
    Q_PROPERTY(bool Status MEMBER Status)
public:
    // The starting values read as a position not accepted and a state not locked. Code 0 is the
    // starting value too, so it can't show by itself whether a code was received.
    bool IsStateLocked = false;
    qint32 Code = 0;
    QString Msg;
    bool Status = false;

    bool operator==(const UpdateLocationModel &) const = default;
};

} // namespace ludo

// A record kept in a QVariant needs its line here. Lists of these records need none, because Qt
// derives the metatype of a QList from its element type.
Q_DECLARE_METATYPE(ludo::OnlinePlayers)
Q_DECLARE_METATYPE(ludo::NoticeModel)
Q_DECLARE_METATYPE(ludo::HeadlinesDataModel)
Q_DECLARE_METATYPE(ludo::GameDetails)
Q_DECLARE_METATYPE(ludo::OnlineGameBetReqModel)
Q_DECLARE_METATYPE(ludo::OnlineGameBetResModel)
Q_DECLARE_METATYPE(ludo::PlayerGameLossesInfo)
Q_DECLARE_METATYPE(ludo::GameBetDataModel)
Q_DECLARE_METATYPE(ludo::CreatePvtTblReqModel)
Q_DECLARE_METATYPE(ludo::CreatePvtTblResModel)
Q_DECLARE_METATYPE(ludo::PvtTblInfoModel)
Q_DECLARE_METATYPE(ludo::JoinPvtTblReqModel)
Q_DECLARE_METATYPE(ludo::JoinPvtTblResModel)
Q_DECLARE_METATYPE(ludo::UpdateLocationModel)
