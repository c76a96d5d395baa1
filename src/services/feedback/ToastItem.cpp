/*
 * Holds a toast's text and the two values its tweens write, and signals a change only when the new
 * value differs.
 */
#include "services/feedback/ToastItem.h"

namespace ludo {

ToastItem::ToastItem(const QString &text, QObject *parent) : QObject(parent), m_text(text) {}

void ToastItem::setOpacity(double opacity)
{
    if (m_opacity == opacity)
        return;
    m_opacity = opacity;
    Q_EMIT opacityChanged();
}

void ToastItem::setScale(double scale)
{
    if (m_scale == scale)
        return;
    m_scale = scale;
    Q_EMIT scaleChanged();
}

} // namespace ludo
