/*
 * Converts event codes to and from the decimal text of an envelope's Method, and decides which
 * side may raise them. Known codes and log names come from the enum's meta-object, while the
 * directions are listed by hand.
 */
#include "records/EventVocabulary.h"

#include "records/WireText.h"

#include <QMetaEnum>

namespace ludo {

namespace {

const QMetaEnum &codes()
{
    static const QMetaEnum meta = QMetaEnum::fromType<LEventCode>();
    return meta;
}

} // namespace

QString eventMethod(LEventCode code)
{
    return QString::number(static_cast<qint32>(code));
}

std::optional<LEventCode> parseEventMethod(QStringView method)
{
    const std::optional<qint32> number = parseWireInt32(method);
    // "21" is a number but names no member, so it is refused; "108" becomes ON_DICE_ROLL_RESPONSE.
    // The cast below would not check this itself.
    if (!number || !codes().valueToKey(*number))
        return std::nullopt;
    return static_cast<LEventCode>(*number);
}

QString eventName(LEventCode code)
{
    return QString::fromLatin1(codes().valueToKey(static_cast<qint32>(code)));
}

EventDirection directionOf(LEventCode code)
{
    switch (code) {
    case LEventCode::GAME_INIT:
    case LEventCode::GAME_START:
    case LEventCode::ON_DICE_ROLL:
    case LEventCode::ON_PAWN_CLICK:
    case LEventCode::GAME_LEAVE_REQUEST:
    case LEventCode::STANDUP_REQUEST:
    case LEventCode::ON_APPLICATION_FOCUS:
    case LEventCode::PURCHASES_EVEN_ODD:
    case LEventCode::SET_EVEN_ODD:
    case LEventCode::SET_PLAYER_READY_STATUS:
    case LEventCode::SET_AUTO_DICE_ROLL:
    case LEventCode::SET_PLAYER_SEED:
        return EventDirection::ClientToServer;
    // A new client request must be listed above, or it lands here: the referee then refuses it and
    // clients accept it.
    default:
        return EventDirection::ServerToClient;
    }
}

bool acceptedFromClient(LEventCode code)
{
    // Both exclusions remain ClientToServer, so acceptedFromServer refuses them as well.
    return directionOf(code) == EventDirection::ClientToServer && code != LEventCode::GAME_START &&
           code != LEventCode::STANDUP_REQUEST;
}

} // namespace ludo
