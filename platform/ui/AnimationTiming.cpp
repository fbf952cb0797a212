/*
 * Chooses whether delayed work waits for the clock or just for a turn of the main run loop, from
 * one process-wide switch and the kind of clock in use.
 */
#include "platform/ui/AnimationTiming.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"

namespace ui {

namespace {

bool watchesClock = false;

} // namespace

bool AnimationTiming::followsClock()
{
    return watchesClock || !fnd::Clock::current().isVirtual();
}

void AnimationTiming::setWatchesClock(bool watches)
{
    watchesClock = watches;
}

void AnimationTiming::schedule(double seconds, std::function<void()> work)
{
    // Zero or negative seconds skip the timer.
    if (followsClock() && seconds > 0)
        fnd::RunLoop::main().postAfter(seconds, std::move(work));
    else
        fnd::RunLoop::main().post(std::move(work));
}

void AnimationTiming::reset()
{
    watchesClock = false;
}

} // namespace ui
