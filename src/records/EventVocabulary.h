#pragma once

#include <QObject>
#include <QString>
#include <QStringView>

#include <optional>

// The vocabulary of an online table's events, shared by the client and the development backend.
// An event is an EVENT envelope whose Method is the code in decimal ("7", "108"); an answer to a
// client's request carries the request's code plus 100. Numbers and names are both on the wire (the
// numbers in Method, the names in the logs of both sides), so neither may change.
namespace ludo::events {
Q_NAMESPACE

enum class LEventCode : qint32 {
    GAME_INIT = 1,
    TABLE_INFO = 2,
    SEAT_POSITION = 3,
    FLASH_MESSAGE = 4,
    SET_PLAYER_DATA = 5,
    GAME_START = 6,
    GAME_START_RESPONSE = 106,
    SET_PLAYER_TURN = 7,
    ON_DICE_ROLL = 8,
    ON_DICE_ROLL_RESPONSE = 108,
    ON_PAWN_CLICK = 9,
    ON_PAWN_CLICK_RESPONSE = 109,
    GAME_LEAVE_REQUEST = 10,
    GAME_LEAVE_RESPONSE = 110,
    STANDUP_REQUEST = 11,
    STANDUP_RESPONSE = 111,
    TURN_SKIP = 12,
    SET_WINNER = 13,
    PAWN_SELECTION_TIMER = 14,
    SET_PRIVATE_GAME_INFO = 15,
    ON_APPLICATION_FOCUS = 16,
    ON_APPLICATION_FOCUS_RESPONSE = 116,
    PURCHASES_EVEN_ODD = 17,
    PURCHASES_EVEN_ODD_RESPONSE = 117,
    SET_EVEN_ODD = 18,
    UPDATE_EVEN_ODD_COUNT = 118,
    SET_READY_BUTTON_IS_ENABLE = 19,
    SET_PLAYER_READY_STATUS = 20,
    PLAYER_READY_STATUS_RESPONSE = 120,
    GAME_HAND_ID = 22,
    SYNC_GAME_DATA = 23,
    SET_AUTO_DICE_ROLL = 25,
    SET_GAME_TIME = 26,
    SET_SCORE = 127,
    SET_TOTAL_GAME_MOVE = 28,
    SET_NUMBER_LIST = 29,
    SET_PLAYER_TURN_TURBO = 30,
    SET_PLAYER_POINTS = 31,
    SET_TURBO_SKIPED_NUMBER = 131,
    SET_GAME_OVER = 32,
    SET_TOURNY_HIGH_SCORE_DATA = 33,
    TOURNY_GAME_END = 34,
    // The player's own seed for the game's dice, sent once the hand id with its commitment is in.
    SET_PLAYER_SEED = 35,
};
Q_ENUM_NS(LEventCode)

// Who raises an event. Each side drops the events it would itself raise when they arrive.
enum class EventDirection : qint32 { ClientToServer = 0, ServerToClient = 1 };
Q_ENUM_NS(EventDirection)

// What a player throws at another seat; the member names pick the picture sets.
enum class Emoji : qint32 {
    Like = 0,
    Kiss = 1,
    Angry = 2,
    Claping = 3,
    Cry = 4,
    Music = 5,
    Smile = 6,
    Oops = 7,
    Smoking = 8,
    Tea = 9
};
Q_ENUM_NS(Emoji)

} // namespace ludo::events

namespace ludo {
using events::Emoji;
using events::EventDirection;
using events::LEventCode;

// The envelope's Method for an event: its code in decimal.
QString eventMethod(LEventCode code);
// The code an envelope's Method names: plain decimal digits of a known code, nothing else (no
// sign, no spaces, no leading zero, no exponent). Both sides refuse what the other never writes.
std::optional<LEventCode> parseEventMethod(QStringView method);
// The member name of a code, for the log lines; empty for a number that is no code.
QString eventName(LEventCode code);

EventDirection directionOf(LEventCode code);
// Whether the referee takes the event from a player. GAME_START and STANDUP_REQUEST are
// client-to-server codes that no screen raises, so a client sending them is not ours.
bool acceptedFromClient(LEventCode code);
// Whether a client acts on the event when it arrives: only what the server raises.
inline bool acceptedFromServer(LEventCode code)
{
    return directionOf(code) == EventDirection::ServerToClient;
}

} // namespace ludo
