/*
 * Holds the properties a dialog's view binds to and signals each one only when its value really
 * changes, so repeated writes cause no needless updates. A counter shared by all panels hands out
 * rising drawing orders.
 */
#include "services/animation/DialogPanel.h"

#include "platform/Tween.h"

namespace ludo {

namespace {
int g_frontZ = 0;
}

DialogPanel::DialogPanel(QObject *parent) : QObject(parent) {}

DialogPanel::DialogPanel(bool hasImage, QObject *parent) : QObject(parent), m_hasImage(hasImage) {}

// Nothing may keep animating, or call back, on a panel that is gone.
DialogPanel::~DialogPanel() { Tween::killTweensOf(this); }

void DialogPanel::setScale(double scale)
{
    if (m_scale == scale)
        return;
    m_scale = scale;
    Q_EMIT scaleChanged();
}

void DialogPanel::setOffsetX(double offset)
{
    if (m_offsetX == offset)
        return;
    m_offsetX = offset;
    Q_EMIT offsetXChanged();
}

void DialogPanel::setImageOpacity(double opacity)
{
    if (m_imageOpacity == opacity)
        return;
    m_imageOpacity = opacity;
    Q_EMIT imageOpacityChanged();
}

void DialogPanel::setHasImage(bool hasImage)
{
    if (m_hasImage == hasImage)
        return;
    m_hasImage = hasImage;
    Q_EMIT hasImageChanged();
}

void DialogPanel::setVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    Q_EMIT visibleChanged();
}

void DialogPanel::setZ(int z)
{
    if (m_z == z)
        return;
    m_z = z;
    Q_EMIT zChanged();
}

void DialogPanel::bringToFront()
{
    // A panel already in front keeps its order. The zero test matters at the start: a new panel
    // and the counter are both 0, yet the panel must still get 1. With panels at 1 and 2, raising
    // the first gives it 3.
    if (m_z != 0 && m_z == g_frontZ)
        return;
    setZ(++g_frontZ);
}

} // namespace ludo
