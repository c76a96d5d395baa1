#pragma once

#include <QObject>
#include <QString>

// The game's vocabulary: table kinds, rule variants, colours, cell kinds and player states. Member
// names and numbers are both part of the wire format (names in envelopes and stored records,
// numbers in room properties), so neither may change.
namespace ludo {
Q_NAMESPACE

enum class GameType : qint32 { ONLINE = 0, COMPUTER = 1, LOCAL = 2, PRIVATE = 3 };
Q_ENUM_NS(GameType)

enum class GameMode : qint32 {
    CLASSIC = 0,
    QUICK = 1,
    TWOGOTI = 2,
    TURBO = 3,
    CLASSICFIXTIME = 4,
    DICE_TURBO = 5,
    TOURNAMENT = 6
};
Q_ENUM_NS(GameMode)

enum class PlayersCount : qint32 { TWO = 2, THREE = 3, FOUR = 4 };
Q_ENUM_NS(PlayersCount)

enum class PinColor : qint32 { red = 0, green = 1, yellow = 2, blue = 3 };
Q_ENUM_NS(PinColor)

enum class CellType : qint32 { None = 0, Door = 1, Star = 2, Arrow = 3, WinBox = 4 };
Q_ENUM_NS(CellType)

enum class Arrow : qint32 { None = 0, Up = 1, Down = 2, Left = 3, Right = 4 };
Q_ENUM_NS(Arrow)

enum class PlayerState : qint32 { ACTIVE = 0, INACTIVE = 1, WIN = 2 };
Q_ENUM_NS(PlayerState)

enum class NumberChoice : qint32 { ALL = 0, EVEN = 1, ODD = 2 };
Q_ENUM_NS(NumberChoice)

enum class GameWinType : qint32 { TWO_PLAYER = 0, FOUR_PLAYER = 1, PRIVATE = 2 };
Q_ENUM_NS(GameWinType)

enum class MessageType : qint32 { Flash = 0, Wait = 1 };
Q_ENUM_NS(MessageType)

// Screen colours of the four pawn colours, as hex texts.
namespace BoardColor {
inline constexpr const char *RED = "#BC1419";
inline constexpr const char *GREEN = "#039543";
inline constexpr const char *YELLOW = "#F4D000";
inline constexpr const char *BLUE = "#0F95E4";
} // namespace BoardColor

// The screen colour of a pawn colour as 0xAARRGGBB; anything else is fully transparent black (0).
// Kept free of Qt Gui so the server and the tools need only Qt Core; QColor(argb) makes a colour.
quint32 colorOf(PinColor color);
// Parses one of the BoardColor texts; any other text gives fully transparent black (0).
quint32 parseBoardColor(const QString &hex);

inline bool isLocalGame(GameType type) { return type == GameType::COMPUTER || type == GameType::LOCAL; }
inline bool isOnlineGame(GameType type) { return type == GameType::ONLINE || type == GameType::PRIVATE; }

// "Game Mode: ..." label the table shows for a variant; empty for DICE_TURBO and TOURNAMENT.
QString variantLabel(GameMode mode);

// A server message whose MsgType is "Flash" is a toast; anything else waits until the game starts.
inline MessageType messageTypeOf(const QString &msgType)
{
    return msgType == QLatin1String("Flash") ? MessageType::Flash : MessageType::Wait;
}

} // namespace ludo
