#include "services/feedback/ToastController.h"

#include "platform/Tween.h"
#include "services/feedback/ToastItem.h"

#include <QPointer>

namespace ludo {

ToastController::ToastController(QObject *parent) : QObject(parent) {}

ToastController::~ToastController()
{
    // A pending auto-hide must not call back into a controller that is gone.
    for (ToastItem *toast : std::as_const(m_toasts))
        Tween::killTweensOf(toast);
}

void ToastController::ShowToast(const QString &Message, bool IsAutoHide)
{
    destroyAll();

    auto *toast = new ToastItem(Message, this);
    toast->setOpacity(1.0);
    toast->setScale(EntranceStartScale);
    m_toasts.append(toast);
    Q_EMIT toastsChanged();

    Tween::to(toast, "scale", 1.0, EntranceSeconds).from(EntranceStartScale).ease(QEasingCurve::OutBounce).start();
    if (!IsAutoHide)
        return;
    // The wait counts from the moment the toast appears, alongside its entrance.
    QPointer<ToastItem> guard(toast);
    Sequence(toast)
        .appendInterval(AutoHideAfterSeconds)
        .append(Tween::to(toast, "opacity", 0.0, FadeSeconds).ease(QEasingCurve::Linear))
        .appendCallback([this, guard] {
            if (guard)
                destroyToast(guard);
        })
        .start();
}

QList<QObject *> ToastController::toastObjects() const
{
    QList<QObject *> objects;
    objects.reserve(m_toasts.size());
    for (ToastItem *toast : m_toasts)
        objects.append(toast);
    return objects;
}

void ToastController::destroyToast(ToastItem *toast)
{
    if (!m_toasts.removeOne(toast))
        return;
    Tween::killTweensOf(toast);
    Q_EMIT toastsChanged();
    // The view may still hold bindings to it until it has rebuilt its list.
    toast->deleteLater();
}

void ToastController::destroyAll()
{
    if (m_toasts.isEmpty())
        return;
    const QList<ToastItem *> old = std::exchange(m_toasts, {});
    for (ToastItem *toast : old)
        Tween::killTweensOf(toast);
    Q_EMIT toastsChanged();
    for (ToastItem *toast : old)
        toast->deleteLater();
}

} // namespace ludo
