/*
 * Keeps a list of requests for an overlay and shows the text of the newest. Show and ShowFor
 * append a request and have present restart the animations; the hide calls remove one and let
 * present keep them running if the text is unchanged. Only present turns the list into visibility,
 * text, spinner and dots.
 */
#include "services/feedback/LoaderDialogController.h"

#include "platform/Tween.h"

#include <algorithm>

namespace ludo {

namespace {
constexpr double SpinnerTurnSeconds = 1.2;
}

LoaderDialogController::LoaderDialogController(QObject *parent) : QObject(parent) {}

LoaderDialogController::~LoaderDialogController() { stopAnimations(); }

void LoaderDialogController::Show(const QString &Message)
{
    // The shared request moves to the end instead of being doubled, so a repeated Show comes out
    // on top and a single Hide removes it.
    m_requests.removeIf([](const auto &r) { return r.first == Shared; });
    m_requests.append({Shared, Message});
    present(true);
}

void LoaderDialogController::Hide()
{
    HideFor(Shared);
}

LoaderDialogController::Owner LoaderDialogController::ShowFor(const QString &Message)
{
    // Incremented before use, so the first token is 1 and differs from Shared, which is 0.
    const Owner owner = ++m_nextOwner;
    m_requests.append({owner, Message});
    present(true);
    return owner;
}

void LoaderDialogController::HideFor(Owner owner)
{
    const qsizetype before = m_requests.size();
    m_requests.removeIf([owner](const auto &r) { return r.first == owner; });
    // Hiding what nobody asked for still hides an overlay left on screen.
    if (m_requests.size() != before || m_requests.isEmpty())
        present(false);
}

bool LoaderDialogController::hasRequest(Owner owner) const
{
    return std::any_of(m_requests.cbegin(), m_requests.cend(), [owner](const auto &r) { return r.first == owner; });
}

void LoaderDialogController::present(bool restart)
{
    if (m_requests.isEmpty()) {
        stopAnimations();
        setDots(QString());
        setVisible(false);
        return;
    }
    const QString Message = m_requests.last().second;
    // With requests A then B, hiding A leaves B's text in place and returns here; hiding B goes on
    // to show A's text.
    if (!restart && m_visible && Message == m_message)
        return;
    // The old timer has to be cancelled before m_dotsTimer is overwritten, or it would keep adding
    // dots with no handle left to stop it.
    stopAnimations();
    setMessage(Message);
    setVisible(true);
    Tween::to(this, "spinnerAngle", 360.0, SpinnerTurnSeconds).from(0.0).loops(-1).start();
    if (Message.isEmpty()) {
        setDots(QString());
        return;
    }
    m_dotCount = 1;
    setDots(QStringLiteral("."));
    m_scheduler = Scheduler::Instance();
    m_dotsTimer = m_scheduler->every(
        DotsInterval, DotsInterval,
        [this] {
            // Steps 1, 2, 3, 1: 2 % 3 + 1 is 3, and 3 % 3 + 1 is 1 again.
            m_dotCount = m_dotCount % 3 + 1;
            setDots(QString(m_dotCount, QLatin1Char('.')));
        },
        this);
}

void LoaderDialogController::stopAnimations()
{
    // Null until dots have first run, and again if the scheduler is destroyed before this object.
    if (m_scheduler)
        m_scheduler->cancel(m_dotsTimer);
    m_dotsTimer = 0;
    Tween::killTweensOf(this);
}

void LoaderDialogController::setLogoVisible(bool visible)
{
    if (m_logoVisible == visible)
        return;
    m_logoVisible = visible;
    Q_EMIT logoVisibleChanged();
}

void LoaderDialogController::setSpinnerAngle(double angle)
{
    if (m_spinnerAngle == angle)
        return;
    m_spinnerAngle = angle;
    Q_EMIT spinnerAngleChanged();
}

void LoaderDialogController::setVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    Q_EMIT visibleChanged();
}

void LoaderDialogController::setMessage(const QString &message)
{
    if (m_message == message)
        return;
    m_message = message;
    Q_EMIT messageChanged();
}

void LoaderDialogController::setDots(const QString &dots)
{
    if (m_dots == dots)
        return;
    m_dots = dots;
    Q_EMIT dotsChanged();
}

} // namespace ludo
