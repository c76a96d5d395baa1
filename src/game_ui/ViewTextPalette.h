#pragma once

#include "services/text/TextPalette.h"

#include <QtQml/qqml.h>

namespace ludo::game_ui {

// The palette of our texts for the table's views: `TextPalette.seatName`, `TextPalette.corner(color).ink`,
// `TextPalette.medal(rank).top`. Labels take their colours from it, never their own, so the contrast
// test covers what is drawn.
struct ViewTextPalette
{
    Q_GADGET
    QML_FOREIGN(ludo::TextPalette)
    QML_NAMED_ELEMENT(TextPalette)
    QML_SINGLETON
};

} // namespace ludo::game_ui
