#pragma once

#include "services/text/TextPalette.h"

#include <QtQml/qqml.h>

namespace ludo::feedback_views {

// The palette of our texts for the shared feedback: the yes/no answers of its dialogs share their
// colours with every other question of the application (`TextPalette.safeChoice`).
struct FeedbackTextPalette
{
    Q_GADGET
    QML_FOREIGN(ludo::TextPalette)
    QML_NAMED_ELEMENT(TextPalette)
    QML_SINGLETON
};

} // namespace ludo::feedback_views
