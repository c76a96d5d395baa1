#pragma once

#include "services/localization/LocalizationManager.h"

#include <QJSEngine>

namespace ludo {

// The manager a QML module's `L10n` singleton hands out: the application's, so that every module
// sees the same object; a view loaded without the application (a test of the view alone) gets one
// of its own on the shipped files, which lives as long as its engine. Header-only, for the layers
// that have QML: each module still declares its own singleton type, because a registered type
// belongs to one module.
inline LocalizationManager *qmlLocalization(QJSEngine *engine)
{
    LocalizationManager *manager = LocalizationManager::Instance();
    if (!manager)
        manager = new LocalizationManager(LocalizationManager::shippedFiles(), engine);
    QJSEngine::setObjectOwnership(manager, QJSEngine::CppOwnership);
    return manager;
}

} // namespace ludo
