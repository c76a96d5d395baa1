#pragma once

#include "platform/Scheduler.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <utility>

namespace ludo {

// The full-screen busy overlay with a text and a running row of dots.
//
// Several flows may want it at once (the lobby reconnecting, the location update, a request
// waiting): each asks with ShowFor and gets an owner token, and HideFor takes back only that
// owner's request. The overlay stays while any request remains and shows the latest one's text.
// Show and Hide are the shared request of the callers that keep no token: Hide removes that one
// only, never another owner's.
class LoaderDialogController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool visible READ isVisible NOTIFY visibleChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(QString dots READ dots NOTIFY dotsChanged)
    Q_PROPERTY(bool logoVisible READ logoVisible NOTIFY logoVisibleChanged)
    Q_PROPERTY(double spinnerAngle READ spinnerAngle WRITE setSpinnerAngle NOTIFY spinnerAngleChanged)
public:
    static constexpr double DotsInterval = 0.3;

    explicit LoaderDialogController(QObject *parent = nullptr);
    ~LoaderDialogController() override;

    using Owner = quint64;
    static constexpr Owner Shared = 0;

    // An empty message shows the overlay without dots.
    void Show(const QString &Message);
    void Hide();
    // A request of the caller's own; the token is never Shared.
    Owner ShowFor(const QString &Message);
    // Takes back the owner's request (nothing when it has none).
    void HideFor(Owner owner);
    bool hasRequest(Owner owner) const;
    // The logo belongs to the start-up screen only.
    void setLogoVisible(bool visible);

    bool isVisible() const { return m_visible; }
    QString message() const { return m_message; }
    QString dots() const { return m_dots; }
    bool logoVisible() const { return m_logoVisible; }
    double spinnerAngle() const { return m_spinnerAngle; }
    void setSpinnerAngle(double angle);

Q_SIGNALS:
    void visibleChanged();
    void messageChanged();
    void dotsChanged();
    void logoVisibleChanged();
    void spinnerAngleChanged();

private:
    void setVisible(bool visible);
    void setMessage(const QString &message);
    void setDots(const QString &dots);
    void stopAnimations();
    // Shows the latest request's text, or hides the overlay when none is left.
    void present(bool restart);

    QList<std::pair<Owner, QString>> m_requests; // oldest first
    Owner m_nextOwner = 0;

    bool m_visible = false;
    QString m_message;
    QString m_dots;
    bool m_logoVisible = false;
    double m_spinnerAngle = 0;
    int m_dotCount = 0;
    QPointer<Scheduler> m_scheduler;
    Scheduler::Handle m_dotsTimer = 0;
};

} // namespace ludo
