#pragma once

#include "services/feedback/FeedbackDialog.h"

#include <functional>

namespace ludo {

// A question with a confirm and a cancel button, each running the caller's action.
class ConfirmationDialogController : public FeedbackDialog
{
    Q_OBJECT
    Q_PROPERTY(QString confirmText READ confirmText NOTIFY buttonTextsChanged)
    Q_PROPERTY(QString cancelText READ cancelText NOTIFY buttonTextsChanged)
    Q_PROPERTY(int messageAlignment READ messageAlignment CONSTANT)
public:
    ConfirmationDialogController(std::function<void()> clickSound, QObject *parent);

    void Show(const QString &DialogTitle, const QString &Message, const QString &BtnConfirmName,
              const QString &BtnCancelName, std::function<void()> OnConfirmClick, std::function<void()> OnCancelClick);
    void Hide();

    // Click sound, the dialog goes, then the matching action runs.
    Q_INVOKABLE void clickConfirm();
    Q_INVOKABLE void clickCancel();
    // The close button only hides the dialog.
    Q_INVOKABLE void clickClose();

    QString confirmText() const { return m_confirmText; }
    QString cancelText() const { return m_cancelText; }
    // The question always reads centred, whatever the caller asked for.
    int messageAlignment() const { return int(Qt::AlignHCenter); }

Q_SIGNALS:
    void buttonTextsChanged();

private:
    void finish(std::function<void()> ConfirmationDialogController::*which);

    QString m_confirmText;
    QString m_cancelText;
    std::function<void()> m_onConfirm;
    std::function<void()> m_onCancel;
};

} // namespace ludo
