/*
 * Holds one UI scale factor that has two sources: a table keyed by screen size, applied by
 * initForScreen, and a value passed in at a scene change. Whichever was written last counts, so
 * initForScreen has to run first or it overwrites the passed value.
 */
#include "services/core/UIScaleManager.h"

#include <algorithm>

namespace ludo {

namespace {
UIScaleManager *g_instance = nullptr;
}

UIScaleManager::UIScaleManager(QObject *parent) : QObject(parent) { g_instance = this; }

UIScaleManager::~UIScaleManager()
{
    if (g_instance == this)
        g_instance = nullptr;
}

UIScaleManager *UIScaleManager::Instance() { return g_instance; }

double UIScaleManager::defaultFactor(int width, int height)
{
    // Width and height as in portrait orientation.
    const int w = std::min(width, height), h = std::max(width, height);
    // The shorter side picks the case and the longer side splits some of them: 2340 x 1080 gives w
    // = 1080, h = 2340 and so 0.7, while 1920 x 1080 gives 0.68. An unlisted shorter side gets
    // 0.8.
    switch (w) {
    case 320: return 0.14;
    case 338: return 0.2;
    case 360: return 0.17;
    case 480: return h == 854 ? 0.31 : 0.29;
    case 540: return 0.34;
    case 600: return 0.37;
    case 622: return 0.3;
    case 640: return h == 1136 ? 0.4 : 0.34;
    case 720: return 0.45;
    case 750: return 0.47;
    case 768: return h == 1280 ? 0.47 : 0.37;
    case 800: return 0.46;
    case 828: return 0.51;
    case 1048: return 0.67;
    case 1080: return h == 2340 ? 0.7 : 0.68;
    case 1125: return 0.7;
    case 1200: return h == 1920 ? 0.6 : 0.57;
    case 1242: return 0.78;
    case 1440: return (h == 2560 || h == 2960) ? 0.9 : 0.78;
    case 1536: return 0.75;
    case 1600: return 0.93;
    case 1824: return 1.0;
    case 2048: return h == 2732 ? 1.0 : 0.65;
    default: return 0.8;
    }
}

void UIScaleManager::initForScreen(int width, int height)
{
    m_factor = defaultFactor(width, height);
    Q_EMIT scaleFactorChanged();
}

void UIScaleManager::OnSceneChanged(double scaleFactor)
{
    // Zero counts as no value and keeps the current factor.
    if (scaleFactor == 0 || scaleFactor == m_factor)
        return;
    m_factor = scaleFactor;
    Q_EMIT scaleFactorChanged();
}

} // namespace ludo
