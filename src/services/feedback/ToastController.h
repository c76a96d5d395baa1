#pragma once

#include <QList>
#include <QObject>
#include <QString>

namespace ludo {

class ToastItem;

// The toast line of every screen. A new toast replaces whatever toast is still on screen, so at
// most one copy is ever shown.
class ToastController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<QObject *> toasts READ toastObjects NOTIFY toastsChanged)
public:
    static constexpr double EntranceSeconds = 0.35;
    static constexpr double EntranceStartScale = 0.6;
    static constexpr double AutoHideAfterSeconds = 3.0;
    static constexpr double FadeSeconds = 0.35;

    explicit ToastController(QObject *parent = nullptr);
    ~ToastController() override;

    // Without IsAutoHide the toast stays until the next one replaces it.
    Q_INVOKABLE void ShowToast(const QString &Message, bool IsAutoHide = true);

    const QList<ToastItem *> &toasts() const { return m_toasts; }
    QList<QObject *> toastObjects() const;

Q_SIGNALS:
    void toastsChanged();

private:
    void destroyToast(ToastItem *toast);
    void destroyAll();

    QList<ToastItem *> m_toasts;
};

} // namespace ludo
