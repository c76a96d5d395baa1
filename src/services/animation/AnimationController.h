#pragma once

#include <QObject>

#include <functional>

namespace ludo {

class DialogPanel;

// How every dialog and panel of the client opens and closes. It keeps no state beyond the class-wide
// speed and screen width: each call starts tweens on the panel it is given and runs the caller's
// action at the right moment (a dialog shows itself in its open action, hides itself in its close
// action).
class AnimationController
{
    Q_GADGET
public:
    enum AnimationStyle { Pop = 0, LeftSlide = 1, RightSlide = 2 };
    Q_ENUM(AnimationStyle)

    static constexpr double Speed = 0.35;

    // The distance a slide covers: one screen width in the views' logical pixels. The shell keeps
    // it equal to the window's logical width.
    static double screenWidth();
    static void setScreenWidth(double width);

    // Opening stops whatever still runs on the panel, so an opening started during a closing wins.
    static void OpenAnimate(DialogPanel *panel, AnimationStyle OpenStyle, std::function<void()> OnOpen = {});
    // A closing leaves running tweens alone; OnClose runs once the panel has gone.
    static void CloseAnimate(DialogPanel *panel, AnimationStyle CloseStyle, std::function<void()> OnClose = {});
    // A short grow for a dialog that is already shown.
    static void PopDialog(DialogPanel *dialog);
};

} // namespace ludo
