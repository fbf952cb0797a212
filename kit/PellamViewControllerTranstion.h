#pragma once

#include "platform/ui/ViewControllerTransitioning.h"

#include <memory>
#include <string>
#include <vector>

// The kit's animator of screen changes: types 0 to 8 bring the coming screen in (0 fades it in,
// 1 to 4 slide it in from the top, bottom, left and right, 5 to 8 slide it in while it fades
// in); types 9 to 17 take the going screen away over the coming one (9 fades it out, 10 to 13
// slide it out to the top, bottom, left and right, 14 to 17 slide it out while it fades out).
// Frames are the main screen's bounds at the time of the call. PellamCache's overrides win: a
// non-zero type replaces this animator's type for good, a non-zero duration is used instead of
// its own. Whatever happens to the motion, the transition is reported completed; a type
// outside 0 to 17 moves nothing and completes at once. Main thread only.
class PellamViewControllerTranstion : public ui::ViewControllerAnimatedTransitioning {
public:
    static constexpr long long typeCount = 18;

    // `viewControllerClasses` names the screens the creator means the animator for (class
    // names); it is kept for the creator and not read here.
    static std::shared_ptr<PellamViewControllerTranstion> transtionWithAnimationTypeDurationViewControllerClasses(
        long long type, double duration, std::vector<std::string> viewControllerClasses);

    double duration() const { return duration_; }
    long long transtionType() const { return transtionType_; }
    const std::vector<std::string>& needAnimationClasses() const { return needAnimationClasses_; }

    double transitionDuration(const std::shared_ptr<ui::ViewControllerContextTransitioning>& context) override;
    void animateTransition(const std::shared_ptr<ui::ViewControllerContextTransitioning>& context) override;

    PellamViewControllerTranstion(long long type, double duration, std::vector<std::string> viewControllerClasses);

private:
    double duration_;
    long long transtionType_;
    std::vector<std::string> needAnimationClasses_;
};
