#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace ludo {

class DialogPanel;

// What the message dialogs share: a title, a message, a panel that the open and close animations
// move (its visibility is the dialog's), and the click sound every button plays first.
class FeedbackDialog : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool visible READ isVisible NOTIFY visibleChanged)
    Q_PROPERTY(QObject *panel READ panelObject CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
public:
    FeedbackDialog(std::function<void()> clickSound, QObject *parent);

    DialogPanel *panel() const { return m_panel; }
    QObject *panelObject() const;
    bool isVisible() const;
    QString title() const { return m_title; }
    QString message() const { return m_message; }

Q_SIGNALS:
    void visibleChanged();
    void titleChanged();
    void messageChanged();

protected:
    void playClick() const;
    void setTitle(const QString &title);
    void setMessage(const QString &message);
    // Shows the panel at once, in front of the other dialogs.
    void showNow();
    // Hides the panel at once, stopping whatever animates it.
    void hideNow();

private:
    std::function<void()> m_clickSound;
    DialogPanel *m_panel;
    QString m_title;
    QString m_message;
};

} // namespace ludo
