/*
 * Looks up the animator's type as a start and an end state for one of the two views, places that
 * view at the start and animates it to the end. animateTransition first lets PellamCache's
 * non-zero type take over, then stacks the views in the container and starts up to three
 * animations of equal length. These share one completion, which reports to the context a single
 * time. Without a motion, a view to move or a container, the context is completed straight away.
 */
#include "kit/PellamViewControllerTranstion.h"

#include "kit/PellamCache.h"
#include "platform/ui/Animation.h"
#include "platform/ui/AnimationTiming.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

#include <optional>

namespace {

// Offsets in screen widths and heights.
struct Offset {
    double x = 0;
    double y = 0;
};

// One row of the motion table: which view moves, from where and how opaque, to where.
struct Motion {
    bool movesIncoming = true;
    Offset start;
    double startAlpha = 1;
    Offset end;
    double endAlpha = 1;
};

// The order matters: motionFor indexes this table for incoming and outgoing types alike.
constexpr Offset edges[4] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}}; // top, bottom, left, right

std::optional<Motion> motionFor(long long type)
{
    if (type == 0)
        return Motion{true, {}, 0, {}, 1};
    // Types 5 to 8 reuse the edges of 1 to 4 with a fade: type 6 gives (6 - 1) % 4 = 1, the bottom
    // edge, starting at alpha 0.
    if (type >= 1 && type <= 8)
        return Motion{true, edges[(type - 1) % 4], type >= 5 ? 0.0 : 1.0, {}, 1};
    if (type == 9)
        return Motion{false, {}, 1, {}, 0};
    // Here the edge is the end: type 15 gives (15 - 10) % 4 = 1, so the view leaves through the
    // bottom and ends at alpha 0.
    if (type >= 10 && type <= 17)
        return Motion{false, {}, 1, edges[(type - 10) % 4], type >= 14 ? 0.0 : 1.0};
    return std::nullopt;
}

gfx::Rect frameAt(Offset offset, const gfx::Rect& screen)
{
    // The size stays the screen's; offset (-1, 0) on a 400 by 800 screen puts the origin at (-400,
    // 0).
    return {offset.x * screen.width(), offset.y * screen.height(), screen.width(), screen.height()};
}

} // namespace

std::shared_ptr<PellamViewControllerTranstion> PellamViewControllerTranstion::transtionWithAnimationTypeDurationViewControllerClasses(
    long long type, double duration, std::vector<std::string> viewControllerClasses)
{
    return std::make_shared<PellamViewControllerTranstion>(type, duration, std::move(viewControllerClasses));
}

PellamViewControllerTranstion::PellamViewControllerTranstion(long long type, double duration,
    std::vector<std::string> viewControllerClasses)
    : duration_(duration), transtionType_(type), needAnimationClasses_(std::move(viewControllerClasses))
{
}

double PellamViewControllerTranstion::transitionDuration(const std::shared_ptr<ui::ViewControllerContextTransitioning>&)
{
    // Read on each call and not stored, unlike the type, so an override set back to 0 brings
    // duration_ back.
    const double override = PellamCache::shareInstance()->transtionDuration();
    return override != 0 ? override : duration_;
}

void PellamViewControllerTranstion::animateTransition(const std::shared_ptr<ui::ViewControllerContextTransitioning>& context)
{
    if (!context)
        return;
    auto incoming = context->toView();
    auto outgoing = context->fromView();
    auto container = context->containerView();
    if (const long long override = PellamCache::shareInstance()->transtionType(); override != 0)
        transtionType_ = override;

    const auto motion = motionFor(transtionType_);
    auto moving = motion && motion->movesIncoming ? incoming : outgoing;
    if (!motion || !moving || !container) {
        context->completeTransition(true);
        return;
    }

    const gfx::Rect screen = ui::Screen::main().bounds();
    const gfx::Rect start = frameAt(motion->start, screen);
    const gfx::Rect end = frameAt(motion->end, screen);
    if (motion->movesIncoming) {
        container->addSubview(incoming);
    } else {
        if (incoming)
            container->addSubview(incoming);
        // Added after the incoming view so that it lies on top and uncovers that view as it goes.
        container->addSubview(outgoing);
    }
    moving->setFrame(start);
    moving->setAlpha(motion->startAlpha);

    // Completion comes from whichever ends first: the keyframe animation, which the run loop
    // always delivers, or the drawn motion, which ends early when it is cut short. Either way
    // the transition counts as completed.
    const double seconds = transitionDuration(context);
    // On the heap because the lambda is copied into each animation; the copies must see the same
    // flag.
    auto reported = std::make_shared<bool>(false);
    std::weak_ptr<ui::ViewControllerContextTransitioning> weak = context;
    auto complete = [weak, reported](bool) {
        if (*reported)
            return;
        *reported = true;
        if (auto transition = weak.lock())
            transition->completeTransition(true);
    };

    // Types 0 and 9 start and end at the same origin, so they get no slide.
    if (start.origin != end.origin) {
        auto slide = ui::Animation::position(start.center(), end.center(), seconds);
        slide->onFinished = complete;
        moving->addAnimation(std::move(slide), "PellamTransitionPosition");
    }
    if (motion->startAlpha != motion->endAlpha) {
        auto fade = ui::Animation::opacity(motion->startAlpha, motion->endAlpha, seconds);
        fade->onFinished = complete;
        moving->addAnimation(std::move(fade), "PellamTransitionOpacity");
    }
    // The blocks use this method's locals by reference and so must run before it returns; complete
    // holds its own copies and can outlive it.
    ui::View::animateKeyframes(seconds, 0, ui::AnimationOptions::LayoutSubviews, [&] {
        ui::View::addKeyframe(0, 1, [&] {
            moving->setFrame(end);
            moving->setAlpha(motion->endAlpha);
        });
    }, complete);
}
