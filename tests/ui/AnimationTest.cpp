/*
 * Checks two kinds of animation: blocks run through View::animate, which set the view's values at
 * once and report completion later, and Animation objects, which change only what is drawn. Tests
 * that call setWatchesClock(true) make delays and durations count, and step through them with
 * advance(). Block completions gather in the fixture's list, one entry for each animation that
 * ended. The last test needs no view or loop: it asks an animation for its value at given times.
 */
#include "UiTest.h"

#include "platform/ui/Animation.h"
#include "platform/ui/AnimationTiming.h"
#include "platform/ui/View.h"
#include "tests/support/TestSupport.h"

using ui::AnimationOptions;
using ui::View;

namespace {

class AnimationTest : public UiTest {
protected:
    std::shared_ptr<View> view = View::create({0, 0, 100, 100});
    std::vector<bool> completions;
    std::function<void(bool)> complete()
    {
        // The callback holds a bare pointer to the fixture, so it may run only while the test
        // lives.
        return [this](bool finished) { completions.push_back(finished); };
    }
};

} // namespace

TEST_F(AnimationTest, ChangesApplyAtOnceAndCompletionFollowsAtTheNextTurn)
{
    View::animate(0.3, [&] {
        view->setAlpha(0);
        view->setFrame({10, 10, 50, 50});
        EXPECT_TRUE(View::isInsideAnimation());
    }, complete());
    EXPECT_FALSE(View::isInsideAnimation());
    EXPECT_EQ(view->alpha(), 0);
    EXPECT_EQ(view->frame(), (gfx::Rect{10, 10, 50, 50}));
    EXPECT_TRUE(completions.empty());
    // Running the loop is enough: the test does not advance the clock over the 0.3 seconds.
    testing_support::runUntilIdle();
    EXPECT_EQ(completions, (std::vector<bool>{true}));

    // A repeating animation never completes.
    View::animate(0.3, 0, AnimationOptions::Repeat | AnimationOptions::Autoreverse, [&] { view->setAlpha(1); }, complete());
    // Ten seconds would hold 33 full passes of 0.3, yet the count stays at the one completion from
    // before.
    testing_support::advance(10);
    EXPECT_EQ(completions.size(), 1u);
}

TEST_F(AnimationTest, ATestWatchingTheClockSeesTheDelayAndDuration)
{
    ui::AnimationTiming::setWatchesClock(true);
    View::animate(0.25, 0.1, AnimationOptions::CurveEaseOut, [&] { view->setCenter({0, 0}); }, complete());
    View::animateKeyframes(1.0, 0, AnimationOptions::LayoutSubviews, [&] {
        View::addKeyframe(0, 0.5, [&] { view->setAlpha(0.5); });
        View::addKeyframe(0.5, 0.5, [&] { view->setAlpha(0.2); });
    }, complete());
    EXPECT_EQ(view->alpha(), 0.2);
    // Delay and duration add up to 0.35, so nothing has completed at 0.3. The next 0.05 ends the
    // first animation, and 0.65 more reaches 1.0, the end of the keyframes.
    testing_support::advance(0.3);
    EXPECT_TRUE(completions.empty());
    testing_support::advance(0.05);
    EXPECT_EQ(completions.size(), 1u);
    testing_support::advance(0.65);
    EXPECT_EQ(completions.size(), 2u);
}

TEST_F(AnimationTest, DrawnAnimationsMoveThePictureNotTheView)
{
    ui::AnimationTiming::setWatchesClock(true);
    view->setAlpha(1);
    auto fade = ui::Animation::opacity(0, 1, 1.0);
    fade->setTimingCurve(ui::TimingCurve::Linear);
    std::vector<bool> finished;
    fade->onFinished = [&](bool done) { finished.push_back(done); };
    view->addAnimation(fade, "fade");

    testing_support::advance(0.25);
    EXPECT_NEAR(view->presentationAlpha(), 0.25, 1e-9);
    EXPECT_EQ(view->alpha(), 1);
    testing_support::advance(0.75);
    EXPECT_EQ(finished, (std::vector<bool>{true}));
    EXPECT_FALSE(view->animationForKey("fade"));
    EXPECT_EQ(view->presentationAlpha(), 1);

    // Kept on the view and filling forwards, it holds its end value; replaced, it reports
    // that it did not finish.
    auto move = ui::Animation::position({0, 0}, {200, 300}, 0.5);
    move->setRemovedOnCompletion(false);
    move->setFillsForwards(true);
    move->onFinished = [&](bool done) { finished.push_back(done); };
    view->addAnimation(move, "move");
    // Twice the 0.5 seconds the move lasts, so its end is well past when the drawn centre is read.
    testing_support::advance(1);
    EXPECT_EQ(view->presentationCenter(), (gfx::Point{200, 300}));
    EXPECT_EQ(view->center(), (gfx::Point{50, 50}));
    auto spin = ui::Animation::position({0, 0}, {1, 1}, 5);
    spin->setRepeatCount(ui::Animation::repeatForever);
    spin->onFinished = [&](bool done) { finished.push_back(done); };
    view->addAnimation(spin, "move");
    view->removeAllAnimations();
    // In order: the fade and the move ran to their ends, while the spin repeats forever and could
    // end only by being removed, hence false.
    EXPECT_EQ(finished, (std::vector<bool>{true, true, false}));
    EXPECT_TRUE(view->animationKeys().empty());
}

TEST_F(AnimationTest, AutoreversingPassesComeBackAndCountTheirRepeats)
{
    auto pulse = ui::Animation::opacity(1, 0, 0.5);
    pulse->setTimingCurve(ui::TimingCurve::Linear);
    pulse->setAutoreverses(true);
    pulse->setRepeatCount(2);
    // One repeat is 0.5 out and 0.5 back, and there are two of them: 2 seconds.
    EXPECT_EQ(pulse->totalDuration(), 2);
    EXPECT_NEAR(std::get<double>(*pulse->valueAt(0.25)), 0.5, 1e-9);
    EXPECT_NEAR(std::get<double>(*pulse->valueAt(0.5)), 0, 1e-9);
    EXPECT_NEAR(std::get<double>(*pulse->valueAt(0.75)), 0.5, 1e-9);
    // 0.25 into the second repeat, so the value is the same as at 0.25.
    EXPECT_NEAR(std::get<double>(*pulse->valueAt(1.25)), 0.5, 1e-9);
    EXPECT_FALSE(pulse->valueAt(2.5));
    pulse->setDelay(1);
    EXPECT_FALSE(pulse->valueAt(0.5));
}
