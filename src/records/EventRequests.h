#pragma once

#include "records/Vocabulary.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QMetaObject>
#include <QMetaType>
#include <QString>

#include <optional>

// What a player raises at an online table. Every request travels as a map of text to text (the
// keys below, integers in decimal, booleans "True"/"False", enumerations by name); the records
// exist so that the client's writing and the referee's reading spell the keys once.
namespace ludo {

// GAME_INIT, GAME_START, GAME_LEAVE_REQUEST and ON_APPLICATION_FOCUS name only the player.
struct UserRequest
{
    Q_GADGET
    Q_PROPERTY(QString UserId MEMBER UserId)
public:
    QString UserId;

    bool operator==(const UserRequest &) const = default;
};

// ON_DICE_ROLL: the number the player's die showed.
struct DiceRollRequest
{
    Q_GADGET
    Q_PROPERTY(QString UserId MEMBER UserId)
    Q_PROPERTY(qint32 DiceNumber MEMBER DiceNumber)
public:
    QString UserId;
    qint32 DiceNumber = 0;

    bool operator==(const DiceRollRequest &) const = default;
};

// ON_PAWN_CLICK: the pawn (Index, its id) the player moves by DiceNumber.
struct PawnClickRequest
{
    Q_GADGET
    Q_PROPERTY(QString UserId MEMBER UserId)
    Q_PROPERTY(qint32 Index MEMBER Index)
    Q_PROPERTY(qint32 DiceNumber MEMBER DiceNumber)
public:
    QString UserId;
    qint32 Index = 0;
    qint32 DiceNumber = 0;

    bool operator==(const PawnClickRequest &) const = default;
};

// PURCHASES_EVEN_ODD: the cost the player agreed to, the table's EvenOddCost.
struct EvenOddPurchaseRequest
{
    Q_GADGET
    Q_PROPERTY(QString UserId MEMBER UserId)
    Q_PROPERTY(qint32 EOCost MEMBER EOCost)
public:
    QString UserId;
    qint32 EOCost = 0;

    bool operator==(const EvenOddPurchaseRequest &) const = default;
};

// SET_EVEN_ODD: which numbers the player's next roll may show.
struct EvenOddChoiceRequest
{
    Q_GADGET
    Q_PROPERTY(QString UserId MEMBER UserId)
    Q_PROPERTY(ludo::NumberChoice NumberType MEMBER NumberType)
public:
    QString UserId;
    NumberChoice NumberType = NumberChoice::ALL;

    bool operator==(const EvenOddChoiceRequest &) const = default;
};

// SET_PLAYER_READY_STATUS.
struct ReadyStatusRequest
{
    Q_GADGET
    Q_PROPERTY(QString UserId MEMBER UserId)
    Q_PROPERTY(bool IsReady MEMBER IsReady)
public:
    QString UserId;
    bool IsReady = false;

    bool operator==(const ReadyStatusRequest &) const = default;
};

// SET_AUTO_DICE_ROLL.
struct AutoDiceRollRequest
{
    Q_GADGET
    Q_PROPERTY(QString UserId MEMBER UserId)
    Q_PROPERTY(bool IsDiceAuto MEMBER IsDiceAuto)
public:
    QString UserId;
    bool IsDiceAuto = false;

    bool operator==(const AutoDiceRollRequest &) const = default;
};

// SET_PLAYER_SEED: the player's seed for the dice of the game, in hexadecimal (at most 64 bytes).
struct PlayerSeedRequest
{
    Q_GADGET
    Q_PROPERTY(QString UserId MEMBER UserId)
    Q_PROPERTY(QString Seed MEMBER Seed)
public:
    QString UserId;
    QString Seed;

    bool operator==(const PlayerSeedRequest &) const = default;
};

// The envelope's Data for a request: json::toStringMap's texts as a JSON object of strings.
QJsonObject requestDataGadget(const void *gadget, const QMetaObject &mo);

// The referee's reading of a request, strict where the codec's reader is lenient: every key of the
// record present (keys it does not have are ignored), integers as parseWireInt32 reads them,
// booleans as parseWireBool, enumerations by their exact member name (no number, no "Type::NAME"),
// texts as they are. False, with gadget partly filled, when anything is off. Ranges (a die shows 1
// to 6) are the rules'.
bool readRequestGadget(void *gadget, const QMetaObject &mo, const QMap<QString, QString> &fields);
// The same over the envelope's Data: an object whose every value is a JSON string.
bool readRequestGadget(void *gadget, const QMetaObject &mo, const QJsonValue &data);

template <class T> QJsonObject requestData(const T &request)
{
    return requestDataGadget(&request, T::staticMetaObject);
}

template <class T> std::optional<T> parseRequest(const QMap<QString, QString> &fields)
{
    T request{};
    if (!readRequestGadget(&request, T::staticMetaObject, fields))
        return std::nullopt;
    return request;
}

template <class T> std::optional<T> parseRequest(const QJsonValue &data)
{
    T request{};
    if (!readRequestGadget(&request, T::staticMetaObject, data))
        return std::nullopt;
    return request;
}

} // namespace ludo

Q_DECLARE_METATYPE(ludo::UserRequest)
Q_DECLARE_METATYPE(ludo::DiceRollRequest)
Q_DECLARE_METATYPE(ludo::PawnClickRequest)
Q_DECLARE_METATYPE(ludo::EvenOddPurchaseRequest)
Q_DECLARE_METATYPE(ludo::EvenOddChoiceRequest)
Q_DECLARE_METATYPE(ludo::ReadyStatusRequest)
Q_DECLARE_METATYPE(ludo::AutoDiceRollRequest)
Q_DECLARE_METATYPE(ludo::PlayerSeedRequest)
