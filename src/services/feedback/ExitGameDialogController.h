#pragma once

#include "services/feedback/FeedbackDialog.h"

#include <functional>

namespace ludo {

// The dialog of the back key: leave the application or stay.
class ExitGameDialogController : public FeedbackDialog
{
    Q_OBJECT
    Q_PROPERTY(QString confirmText READ confirmText CONSTANT)
    Q_PROPERTY(QString cancelText READ cancelText CONSTANT)
    Q_PROPERTY(bool closing READ isClosing NOTIFY closingChanged)
public:
    ExitGameDialogController(std::function<void()> clickSound, std::function<void()> quit, QObject *parent);

    // Opens with the pop animation; an open dialog stays as it is, a closing one opens again.
    void Open();
    void Hide();

    // Click sound, then the application quits.
    Q_INVOKABLE void clickConfirm();
    // Click sound, the close animation, then the dialog hides.
    Q_INVOKABLE void clickCancel();

    QString confirmText() const;
    QString cancelText() const;
    bool isClosing() const { return m_closing; }

Q_SIGNALS:
    void closingChanged();

private:
    void setClosing(bool closing);

    std::function<void()> m_quit;
    bool m_closing = false;
};

} // namespace ludo
