#pragma once

#include "records/Vocabulary.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

// The colours our texts are drawn in, each chosen together with what is drawn behind it so that
// every text reads at a contrast of at least 4.5:1 (WCAG AA). The views take their label colours
// from here (through TextPalette), so the contrast test checks what people see.
namespace ludo::palette {

// 0xAARRGGBB, as QColor::fromRgba reads it.
using Argb = quint32;

inline constexpr Argb White = 0xFFFFFFFF;

// A text colour over a background; the background may be a vertical gradient (top to bottom, equal
// when flat). Translucent colours are drawn over whatever lies below them.
struct Swatch
{
    Argb ink;
    Argb top;
    Argb bottom;
};

// The plate of a corner's name and the disc of its seat's avatar: the corner's colour, deepened
// where white text needs it (green, blue); yellow keeps its colour and takes dark ink.
Swatch corner(PinColor color);
// The medal of a finishing rank (1 gold, 2 silver, 3 bronze, anything else steel) with its rank text.
Swatch medal(int rank);

// The table felt behind the seats and the top bar, top, middle and bottom.
inline constexpr Argb FeltTop = 0xFF0F4F3C;
inline constexpr Argb FeltMiddle = 0xFF15684F;
inline constexpr Argb FeltBottom = 0xFF082A20;

// Seats: the card under picture and name, the name, the note of an empty seat, the tags.
inline constexpr Argb SeatCard = 0x47000000;
inline constexpr Argb SeatName = White;
inline constexpr Argb SeatNote = 0xBFFFFFFF;
inline constexpr Swatch ReadyTag{White, 0xFF1E7A3C, 0xFF1E7A3C};
inline constexpr Swatch SittingOutTag{White, 0xFF333333, 0xFF333333};
// The index label on a pawn.
inline constexpr Swatch PawnIndex{0xFF222222, White, White};
// The "Your Turn" badge.
inline constexpr Swatch YourTurn{0xFF4A2C00, 0xFFFFE27A, 0xFFF0A800};
// The table label: variant and local pills over the felt, and the prize pill.
inline constexpr Argb LabelPill = 0x59000000;
inline constexpr Argb LabelText = White;
inline constexpr Swatch Prize{0xFF3A2600, 0xFFFFD659, 0xFFE0A100};

// The two answers of every yes/no question: the safe one (stay, cancel, no) and the one that goes
// ahead (leave, exit, yes), the same in every dialog.
inline constexpr Swatch SafeChoice{0xFF3A2500, 0xFFFFE066, 0xFFE0A100};
inline constexpr Swatch ProceedChoice{White, 0xFFD32F2F, 0xFF9A1B1B};
// The ribbon of the standings: gold for a win, steel blue for a loss.
inline constexpr Swatch WinBanner{0xFF4A2C00, 0xFFFFE08A, 0xFFF0B400};
inline constexpr Swatch LoseBanner{White, 0xFF4F739B, 0xFF44678C};
// The other buttons of the table's dialogs.
inline constexpr Swatch GreenButton{White, 0xFF24803F, 0xFF15602C};
inline constexpr Swatch BlueButton{White, 0xFF1F6FC5, 0xFF0F4C8F};

// The panels of online tables: the card of the matchmaking, waiting, chat and even/odd panels
// with its text and its quieter notes and the room code; chat bubbles; the "+n" and "-n" of a
// score; the game clock and its last minute; the turbo numbers (to play, spent, lost); the
// even/odd toggles off and a button that cannot be used now.
inline constexpr Swatch OnlinePanel{White, 0xFF1B3A4B, 0xFF0F2733};
inline constexpr Swatch OnlinePanelNote{0xFFB8D4DF, 0xFF1B3A4B, 0xFF0F2733};
inline constexpr Swatch RoomCode{0xFFFFE27A, 0xFF1B3A4B, 0xFF1B3A4B};
inline constexpr Swatch ChatBubble{0xFF1A1A1A, White, 0xFFE8EEF0};
inline constexpr Swatch ChatHint{0xFF5B6B72, White, White};
inline constexpr Swatch OwnChatLine{White, 0xFF1F5C8A, 0xFF1F5C8A};
inline constexpr Swatch ScoreGain{White, 0xFF1E7A3C, 0xFF1E7A3C};
inline constexpr Swatch ScoreLoss{White, 0xFFC62828, 0xFFC62828};
inline constexpr Swatch GameClock{White, 0xFF263238, 0xFF263238};
inline constexpr Swatch ClockWarning{White, 0xFFB71C1C, 0xFFB71C1C};
inline constexpr Swatch TurboNumber{0xFF3A2600, 0xFFFFD659, 0xFFE0A100};
inline constexpr Swatch TurboSpent{0xFFA8B4B8, 0xFF263238, 0xFF263238};
inline constexpr Swatch TurboSkip{White, 0xFF8E2424, 0xFF8E2424};
inline constexpr Swatch ToggleOff{White, 0xFF455A64, 0xFF455A64};
inline constexpr Swatch DisabledButton{White, 0xFF5F6B70, 0xFF4E5A5F};

// "#RRGGBB", or "#AARRGGBB" for a translucent colour, as QML reads colours.
QString hex(Argb color);

} // namespace ludo::palette

namespace ludo {

// The palette for the views: one instance per QML engine, registered by the modules that draw with
// it. Swatches come as maps with ink, top and bottom.
class TextPalette : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString feltTop READ feltTop CONSTANT)
    Q_PROPERTY(QString feltMiddle READ feltMiddle CONSTANT)
    Q_PROPERTY(QString feltBottom READ feltBottom CONSTANT)
    Q_PROPERTY(QString seatCard READ seatCard CONSTANT)
    Q_PROPERTY(QString seatName READ seatName CONSTANT)
    Q_PROPERTY(QString seatNote READ seatNote CONSTANT)
    Q_PROPERTY(QString labelPill READ labelPill CONSTANT)
    Q_PROPERTY(QString labelText READ labelText CONSTANT)
    Q_PROPERTY(QVariantMap readyTag READ readyTag CONSTANT)
    Q_PROPERTY(QVariantMap sittingOutTag READ sittingOutTag CONSTANT)
    Q_PROPERTY(QVariantMap pawnIndex READ pawnIndex CONSTANT)
    Q_PROPERTY(QVariantMap yourTurn READ yourTurn CONSTANT)
    Q_PROPERTY(QVariantMap prize READ prize CONSTANT)
    Q_PROPERTY(QVariantMap safeChoice READ safeChoice CONSTANT)
    Q_PROPERTY(QVariantMap proceedChoice READ proceedChoice CONSTANT)
    Q_PROPERTY(QVariantMap winBanner READ winBanner CONSTANT)
    Q_PROPERTY(QVariantMap loseBanner READ loseBanner CONSTANT)
    Q_PROPERTY(QVariantMap greenButton READ greenButton CONSTANT)
    Q_PROPERTY(QVariantMap blueButton READ blueButton CONSTANT)
    Q_PROPERTY(QVariantMap onlinePanel READ onlinePanel CONSTANT)
    Q_PROPERTY(QVariantMap onlinePanelNote READ onlinePanelNote CONSTANT)
    Q_PROPERTY(QVariantMap roomCode READ roomCode CONSTANT)
    Q_PROPERTY(QVariantMap chatBubble READ chatBubble CONSTANT)
    Q_PROPERTY(QVariantMap chatHint READ chatHint CONSTANT)
    Q_PROPERTY(QVariantMap ownChatLine READ ownChatLine CONSTANT)
    Q_PROPERTY(QVariantMap scoreGain READ scoreGain CONSTANT)
    Q_PROPERTY(QVariantMap scoreLoss READ scoreLoss CONSTANT)
    Q_PROPERTY(QVariantMap gameClock READ gameClock CONSTANT)
    Q_PROPERTY(QVariantMap clockWarning READ clockWarning CONSTANT)
    Q_PROPERTY(QVariantMap turboNumber READ turboNumber CONSTANT)
    Q_PROPERTY(QVariantMap turboSpent READ turboSpent CONSTANT)
    Q_PROPERTY(QVariantMap turboSkip READ turboSkip CONSTANT)
    Q_PROPERTY(QVariantMap toggleOff READ toggleOff CONSTANT)
    Q_PROPERTY(QVariantMap disabledButton READ disabledButton CONSTANT)

public:
    explicit TextPalette(QObject *parent = nullptr);

    static QVariantMap swatch(const palette::Swatch &swatch);

    QString feltTop() const { return palette::hex(palette::FeltTop); }
    QString feltMiddle() const { return palette::hex(palette::FeltMiddle); }
    QString feltBottom() const { return palette::hex(palette::FeltBottom); }
    QString seatCard() const { return palette::hex(palette::SeatCard); }
    QString seatName() const { return palette::hex(palette::SeatName); }
    QString seatNote() const { return palette::hex(palette::SeatNote); }
    QString labelPill() const { return palette::hex(palette::LabelPill); }
    QString labelText() const { return palette::hex(palette::LabelText); }
    QVariantMap readyTag() const { return swatch(palette::ReadyTag); }
    QVariantMap sittingOutTag() const { return swatch(palette::SittingOutTag); }
    QVariantMap pawnIndex() const { return swatch(palette::PawnIndex); }
    QVariantMap yourTurn() const { return swatch(palette::YourTurn); }
    QVariantMap prize() const { return swatch(palette::Prize); }
    QVariantMap safeChoice() const { return swatch(palette::SafeChoice); }
    QVariantMap proceedChoice() const { return swatch(palette::ProceedChoice); }
    QVariantMap winBanner() const { return swatch(palette::WinBanner); }
    QVariantMap loseBanner() const { return swatch(palette::LoseBanner); }
    QVariantMap greenButton() const { return swatch(palette::GreenButton); }
    QVariantMap blueButton() const { return swatch(palette::BlueButton); }
    QVariantMap onlinePanel() const { return swatch(palette::OnlinePanel); }
    QVariantMap onlinePanelNote() const { return swatch(palette::OnlinePanelNote); }
    QVariantMap roomCode() const { return swatch(palette::RoomCode); }
    QVariantMap chatBubble() const { return swatch(palette::ChatBubble); }
    QVariantMap chatHint() const { return swatch(palette::ChatHint); }
    QVariantMap ownChatLine() const { return swatch(palette::OwnChatLine); }
    QVariantMap scoreGain() const { return swatch(palette::ScoreGain); }
    QVariantMap scoreLoss() const { return swatch(palette::ScoreLoss); }
    QVariantMap gameClock() const { return swatch(palette::GameClock); }
    QVariantMap clockWarning() const { return swatch(palette::ClockWarning); }
    QVariantMap turboNumber() const { return swatch(palette::TurboNumber); }
    QVariantMap turboSpent() const { return swatch(palette::TurboSpent); }
    QVariantMap turboSkip() const { return swatch(palette::TurboSkip); }
    QVariantMap toggleOff() const { return swatch(palette::ToggleOff); }
    QVariantMap disabledButton() const { return swatch(palette::DisabledButton); }

    // The medal of a rank, and the plate of a corner colour (a PinColor value).
    Q_INVOKABLE QVariantMap medal(int rank) const { return swatch(palette::medal(rank)); }
    Q_INVOKABLE QVariantMap corner(int pinColor) const;
};

} // namespace ludo
