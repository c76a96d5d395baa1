/*
 * Runs a spinner angle through a repeating tween for as long as the overlay is visible. Show and
 * Hide are not counted: one Hide ends the overlay however many times Show was called.
 */
#include "services/feedback/DataLoaderDialogController.h"

#include "platform/Tween.h"

namespace ludo {

namespace {
constexpr double SpinnerTurnSeconds = 1.0;
}

DataLoaderDialogController::DataLoaderDialogController(QObject *parent) : QObject(parent) {}

// The tween writes to this object, so it has to stop before the object goes.
DataLoaderDialogController::~DataLoaderDialogController() { Tween::killTweensOf(this); }

void DataLoaderDialogController::Show()
{
    if (m_visible)
        return;
    m_visible = true;
    Q_EMIT visibleChanged();
    Tween::to(this, "spinnerAngle", 360.0, SpinnerTurnSeconds).from(0.0).loops(-1).start();
}

void DataLoaderDialogController::Hide()
{
    if (!m_visible)
        return;
    Tween::killTweensOf(this);
    m_visible = false;
    Q_EMIT visibleChanged();
}

void DataLoaderDialogController::setSpinnerAngle(double angle)
{
    if (m_spinnerAngle == angle)
        return;
    m_spinnerAngle = angle;
    Q_EMIT spinnerAngleChanged();
}

} // namespace ludo
