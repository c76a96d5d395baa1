#pragma once

#include "services/localization/QmlLocalization.h"

#include <QtQml/qqml.h>

namespace ludo::feedback_views {

// The application's LocalizationManager as the QML singleton `L10n` of this module:
// `L10n.text("feedback.ok", L10n.revision)`, `L10n.localize(dialog.message, L10n.revision)`. A
// view loaded without the application (a test of the view alone) gets a manager of its own on
// the shipped files, which lives as long as its engine.
struct FeedbackLocalization
{
    Q_GADGET
    QML_FOREIGN(ludo::LocalizationManager)
    QML_NAMED_ELEMENT(L10n)
    QML_SINGLETON
public:
    static ludo::LocalizationManager *create(QQmlEngine *, QJSEngine *engine) { return ludo::qmlLocalization(engine); }
};

} // namespace ludo::feedback_views
