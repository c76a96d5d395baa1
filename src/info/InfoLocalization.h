#pragma once

#include "services/localization/QmlLocalization.h"

#include <QtQml/qqml.h>

namespace ludo::info_views {

// The application's LocalizationManager as the QML singleton `L10n` of this module (the same
// object the other modules see); a view loaded without the application gets one of its own.
struct InfoLocalization
{
    Q_GADGET
    QML_FOREIGN(ludo::LocalizationManager)
    QML_NAMED_ELEMENT(L10n)
    QML_SINGLETON
public:
    static ludo::LocalizationManager *create(QQmlEngine *, QJSEngine *engine) { return ludo::qmlLocalization(engine); }
};

} // namespace ludo::info_views
