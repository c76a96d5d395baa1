/*
 * Moves dialog panels in and out by tweening their scale, horizontal offset and picture opacity.
 * An opening clears running tweens, puts the panel in its starting pose, runs the caller's action
 * and animates to rest; a closing animates away and runs the action last. Callbacks that touch a
 * panel hold it through a QPointer, since it may be destroyed before they run.
 */
#include "services/animation/AnimationController.h"

#include "platform/Tween.h"
#include "services/animation/DialogPanel.h"

#include <QPointer>

namespace ludo {

namespace {

double g_screenWidth = 360.0;

constexpr double PopStartScale = 0.5;
constexpr double PopOvershootScale = 1.05;
constexpr double FadedImageOpacity = 0.2;

bool isKnownStyle(AnimationController::AnimationStyle style)
{
    return style == AnimationController::Pop || style == AnimationController::LeftSlide ||
           style == AnimationController::RightSlide;
}

// With the default width, LeftSlide gives -360 and RightSlide 360. Any other style would also get
// the positive offset, so callers filter styles first.
double slideOffset(AnimationController::AnimationStyle style)
{
    return style == AnimationController::LeftSlide ? -g_screenWidth : g_screenWidth;
}

} // namespace

double AnimationController::screenWidth() { return g_screenWidth; }

void AnimationController::setScreenWidth(double width)
{
    // Zero or a negative width keeps the previous value, so a slide always has a distance to
    // cover.
    if (width > 0)
        g_screenWidth = width;
}

void AnimationController::OpenAnimate(DialogPanel *panel, AnimationStyle OpenStyle, std::function<void()> OnOpen)
{
    if (!panel || !isKnownStyle(OpenStyle))
        return;
    // A Pop close fades the picture towards 0.2, so an opening restores it.
    if (panel->hasImage())
        panel->setImageOpacity(1.0);
    Tween::killTweensOf(panel);

    if (OpenStyle == Pop) {
        QPointer<DialogPanel> guard(panel);
        Sequence(panel)
            .appendCallback([guard, OnOpen = std::move(OnOpen)] {
                if (!guard)
                    return;
                // An earlier slide close may have left the panel a full width off its place.
                guard->setOffsetX(0.0);
                guard->setScale(PopStartScale);
                // Runs once the scale is 0.5, so a dialog that shows itself here first appears
                // small.
                if (OnOpen)
                    OnOpen();
            })
            .append(Tween::to(panel, "scale", 1.0, Speed).ease(QEasingCurve::OutBack))
            .start();
        return;
    }

    // An earlier Pop close ends at scale 0.5, which a slide would otherwise keep.
    panel->setScale(1.0);
    panel->setOffsetX(slideOffset(OpenStyle));
    if (OnOpen)
        OnOpen();
    Tween::to(panel, "offsetX", 0.0, Speed).ease(QEasingCurve::OutBack).start();
}

void AnimationController::CloseAnimate(DialogPanel *panel, AnimationStyle CloseStyle, std::function<void()> OnClose)
{
    if (!panel || !isKnownStyle(CloseStyle))
        return;

    if (CloseStyle == Pop) {
        QPointer<DialogPanel> guard(panel);
        Tween::to(panel, "scale", PopOvershootScale, Speed * 0.5)
            .ease(QEasingCurve::InBack)
            .onComplete([guard, OnClose = std::move(OnClose)] {
                if (!guard)
                    return;
                // The fade takes 0.35 / 1.5, about 0.23 s, against 0.175 s for the shrink beside
                // it, so OnClose is due before the fade ends.
                if (guard->hasImage())
                    Tween::to(guard, "imageOpacity", FadedImageOpacity, Speed / 1.5).start();
                Tween::to(guard, "scale", PopStartScale, Speed * 0.5)
                    .ease(QEasingCurve::InBack)
                    .onComplete(OnClose)
                    .start();
            })
            .start();
        return;
    }

    Tween::to(panel, "offsetX", slideOffset(CloseStyle), Speed)
        .ease(QEasingCurve::InBack)
        .onComplete(std::move(OnClose))
        .start();
}

void AnimationController::PopDialog(DialogPanel *dialog)
{
    if (!dialog)
        return;
    QPointer<DialogPanel> guard(dialog);
    Sequence(dialog)
        .appendCallback([guard] {
            if (guard)
                guard->setScale(0.9);
        })
        .append(Tween::to(dialog, "scale", 1.0, 0.35).ease(QEasingCurve::OutBack))
        .start();
}

} // namespace ludo
