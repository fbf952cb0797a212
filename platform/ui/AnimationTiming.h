#pragma once

#include "platform/ui/Flags.h"

#include <functional>

namespace ui {

// Bit values follow the phone's, so that code carrying raw option numbers keeps its meaning.
enum class AnimationOptions : unsigned {
    None = 0,
    LayoutSubviews = 1u << 0,
    AllowUserInteraction = 1u << 1,
    BeginFromCurrentState = 1u << 2,
    Repeat = 1u << 3,
    Autoreverse = 1u << 4,
    OverrideInheritedDuration = 1u << 5,
    OverrideInheritedCurve = 1u << 6,
    AllowAnimatedContent = 1u << 7,
    ShowHideTransitionViews = 1u << 8,
    CurveEaseInOut = 0,
    CurveEaseIn = 1u << 16,
    CurveEaseOut = 2u << 16,
    CurveLinear = 3u << 16,
    TransitionFlipFromLeft = 1u << 20,
    TransitionFlipFromRight = 2u << 20,
    TransitionCurlUp = 3u << 20,
    TransitionCurlDown = 4u << 20,
    TransitionCrossDissolve = 5u << 20,
    TransitionFlipFromTop = 6u << 20,
    TransitionFlipFromBottom = 7u << 20,
};

template <>
struct IsFlagSet<AnimationOptions> : std::true_type { };

// When the end of an animation is reported. A view animation applies its end state at once;
// its completion follows on the main run loop after the animation's delay and duration of
// the clock. Under a virtual clock (tests) completions instead run at the loop's next turn,
// unless a test watches the clock, and then they wait for the virtual time to pass.
// Main thread only.
class AnimationTiming {
public:
    static bool followsClock();
    static void setWatchesClock(bool watches);
    // Runs `work` on the main run loop once `seconds` have passed by the rule above.
    static void schedule(double seconds, std::function<void()> work);
    // Back to the default rule (between tests).
    static void reset();
};

} // namespace ui
