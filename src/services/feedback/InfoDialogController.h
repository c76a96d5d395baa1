#pragma once

#include "services/feedback/FeedbackDialog.h"

#include <functional>

namespace ludo {

// A message with an optional icon and at most one action button.
class InfoDialogController : public FeedbackDialog
{
    Q_OBJECT
    Q_PROPERTY(QString buttonText READ buttonText NOTIFY buttonTextChanged)
    Q_PROPERTY(bool buttonVisible READ buttonVisible NOTIFY buttonVisibleChanged)
    Q_PROPERTY(QString icon READ icon NOTIFY iconChanged)
    Q_PROPERTY(bool iconVisible READ iconVisible NOTIFY iconChanged)
public:
    InfoDialogController(std::function<void()> clickSound, QObject *parent);

    // Icon is a picture address; an empty one shows no icon.
    void Show(const QString &DialogTital, const QString &Message, const QString &ButtonAction,
              std::function<void()> OnClickActionButton, const QString &Icon, bool IsShowOkBtn);
    void Hide();

    // The action button: click sound, the dialog goes, then the caller's action runs (it may
    // open the next dialog).
    Q_INVOKABLE void clickAction();

    QString buttonText() const { return m_buttonText; }
    bool buttonVisible() const { return m_buttonVisible; }
    QString icon() const { return m_icon; }
    bool iconVisible() const { return !m_icon.isEmpty(); }

Q_SIGNALS:
    void buttonTextChanged();
    void buttonVisibleChanged();
    void iconChanged();

private:
    QString m_buttonText;
    bool m_buttonVisible = true;
    QString m_icon;
    std::function<void()> m_action;
};

} // namespace ludo
