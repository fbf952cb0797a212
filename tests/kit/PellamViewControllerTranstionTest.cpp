/*
 * Checks the kit's screen transition animator, first alone and then inside a navigation
 * controller. The first fixture builds a container with a going and a coming view, starts the
 * animator through a TransitionContext and collects the completion flags, while a table gives the
 * start and end expected for each type. The overrides in the shared PellamCache are checked
 * against the animator's own values. The second fixture hands the animator to real pushes through
 * a delegate, and follows the order of the appearance events and where the views end up.
 */
#include "kit/PellamViewControllerTranstion.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationControllerDelegate.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "tests/kit/KitTest.h"
#include "tests/ui/ControllerTesting.h"

#include <algorithm>

namespace {

using testing_support::advance;
using testing_support::runUntilIdle;

constexpr double W = 320;
constexpr double H = 568;
const gfx::Rect fullScreen{0, 0, W, H};
// Where the coming screen's view lies before the animator moves anything.
const gfx::Rect ownFrame{0, 64, W, H - 64};

class PellamViewControllerTranstionTest : public KitTest {
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        // The expected rectangles are built from W and H, so the motion table only holds on a
        // screen of exactly this size.
        ASSERT_EQ(ui::Screen::main().bounds(), fullScreen);
        makeViews();
    }

    // A container holding the going screen's view, and a coming screen not yet placed.
    void makeViews()
    {
        // Tests that loop call this for each round, so the flags and views of the last round have
        // to go first. The coming view is deliberately left without a superview, because adding it
        // to the container is the animator's work.
        completions.clear();
        if (container)
            container->removeFromSuperview();
        container = ui::View::create(fullScreen);
        window->addSubview(container);
        from = ui::ViewController::create();
        to = ui::ViewController::create();
        from->view()->setFrame(fullScreen);
        container->addSubview(from->view());
        to->view()->setFrame(ownFrame);
    }

    // Starts the animation and returns while it is still under way, unless the animator completes
    // at once. Each completion adds one flag, so the vector shows how often the transition ended
    // as well as how.
    std::shared_ptr<ui::TransitionContext> animate(const std::shared_ptr<PellamViewControllerTranstion>& animator)
    {
        auto context = ui::TransitionContext::create({container, from, to, true}, [this](bool didComplete) {
            completions.push_back(didComplete);
        });
        context->start(animator);
        return context;
    }

    static std::shared_ptr<PellamViewControllerTranstion> animator(long long type, double duration = 0.3)
    {
        return PellamViewControllerTranstion::transtionWithAnimationTypeDurationViewControllerClasses(type, duration, {});
    }

    // A view that is not found gives the number of subviews, which would pass for the topmost
    // place. Callers therefore check the superview as well.
    std::ptrdiff_t indexIn(const ui::View& parent, const std::shared_ptr<ui::View>& view)
    {
        const auto& subviews = parent.subviews();
        return std::find(subviews.begin(), subviews.end(), view) - subviews.begin();
    }

    std::shared_ptr<ui::View> container;
    std::shared_ptr<ui::ViewController> from;
    std::shared_ptr<ui::ViewController> to;
    std::vector<bool> completions;
};

// Describes the view that moves: the coming one if movesIncoming is set, otherwise the going one.
// The start is what is drawn first, the end is where frame and alpha are set to finish.
struct MotionCase {
    long long type;
    bool movesIncoming;
    gfx::Rect start;
    double startAlpha;
    gfx::Rect end;
    double endAlpha;
};

// Each lies one full screen away from fullScreen, so a view there is just out of sight. The centre
// of fullScreen is (160, 284), that of above (160, -284) and that of leftOf (-160, 284).
const gfx::Rect above{0, -H, W, H};
const gfx::Rect below{0, H, W, H};
const gfx::Rect leftOf{-W, 0, W, H};
const gfx::Rect rightOf{W, 0, W, H};

// Types 0 to 8 bring the coming view in and 9 to 17 take the going view away. Within each half
// come a plain fade, four slides and the same four slides with a fade. Type 6, for example, starts
// the coming view at alpha 0 with its centre at (160, 852) and ends it opaque at (160, 284).
const MotionCase motions[] = {
    {0, true, fullScreen, 0, fullScreen, 1},
    {1, true, above, 1, fullScreen, 1},
    {2, true, below, 1, fullScreen, 1},
    {3, true, leftOf, 1, fullScreen, 1},
    {4, true, rightOf, 1, fullScreen, 1},
    {5, true, above, 0, fullScreen, 1},
    {6, true, below, 0, fullScreen, 1},
    {7, true, leftOf, 0, fullScreen, 1},
    {8, true, rightOf, 0, fullScreen, 1},
    {9, false, fullScreen, 1, fullScreen, 0},
    {10, false, fullScreen, 1, above, 1},
    {11, false, fullScreen, 1, below, 1},
    {12, false, fullScreen, 1, leftOf, 1},
    {13, false, fullScreen, 1, rightOf, 1},
    {14, false, fullScreen, 1, above, 0},
    {15, false, fullScreen, 1, below, 0},
    {16, false, fullScreen, 1, leftOf, 0},
    {17, false, fullScreen, 1, rightOf, 0},
};

TEST_F(PellamViewControllerTranstionTest, EachTypeMovesOneViewFromItsStartToItsEnd)
{
    for (const auto& motion : motions) {
        SCOPED_TRACE("type " + std::to_string(motion.type));
        makeViews();
        auto context = animate(animator(motion.type));
        const auto& moving = motion.movesIncoming ? to->view() : from->view();
        const auto& still = motion.movesIncoming ? from->view() : to->view();
        // In types 9 to 17 the coming view is only uncovered, so it has to keep the frame it came
        // with, 64 points down, and not be stretched to the container.
        const gfx::Rect stillFrame = motion.movesIncoming ? fullScreen : ownFrame;

        // What is drawn as the animation starts, and where the views are meant to end.
        EXPECT_EQ(moving->presentationCenter(), motion.start.center());
        EXPECT_DOUBLE_EQ(moving->presentationAlpha(), motion.startAlpha);
        // The frame and alpha already hold their end values while the drawn ones are still at the
        // start, so the view stays in place once the animation is gone.
        EXPECT_EQ(moving->frame(), motion.end);
        EXPECT_DOUBLE_EQ(moving->alpha(), motion.endAlpha);
        EXPECT_EQ(still->frame(), stillFrame);
        EXPECT_DOUBLE_EQ(still->alpha(), 1);
        EXPECT_EQ(still->presentationCenter(), stillFrame.center());
        // The moving view lies on top: the coming one over the going one, or the going one
        // covering the coming one until it has gone.
        EXPECT_EQ(moving->superview(), container);
        EXPECT_EQ(still->superview(), container);
        EXPECT_GT(indexIn(*container, moving), indexIn(*container, still));

        EXPECT_FALSE(context->isComplete());
        runUntilIdle();
        EXPECT_EQ(completions, std::vector<bool>{true});
        EXPECT_EQ(moving->presentationCenter(), motion.end.center());
    }
}

TEST_F(PellamViewControllerTranstionTest, AnOverrideTypeReplacesTheAnimatorsTypeForGood)
{
    PellamCache::shareInstance()->setTranstionType(3);
    // Its own type 10 would slide the going view upwards. Under the override, type 3 brings the
    // coming view in from the left and the going view stays where it is.
    auto slider = animator(10);
    auto first = animate(slider);
    EXPECT_EQ(to->view()->presentationCenter(), leftOf.center());
    EXPECT_EQ(to->view()->frame(), fullScreen);
    EXPECT_EQ(from->view()->frame(), fullScreen);
    EXPECT_DOUBLE_EQ(from->view()->alpha(), 1);
    EXPECT_EQ(slider->transtionType(), 3);
    runUntilIdle();

    // Zero means no override, yet the animator stays at 3, because its first run wrote the
    // override into its own type.
    PellamCache::shareInstance()->setTranstionType(0);
    // The first run left the coming view full size in the container. It is reset by hand here, as
    // makeViews would also clear the completion flags that are counted across both runs.
    to->view()->removeFromSuperview();
    to->view()->setFrame(ownFrame);
    auto second = animate(slider);
    EXPECT_EQ(slider->transtionType(), 3);
    EXPECT_EQ(to->view()->presentationCenter(), leftOf.center());
    runUntilIdle();
    EXPECT_EQ(completions, (std::vector<bool>{true, true}));
}

TEST_F(PellamViewControllerTranstionTest, ANonZeroOverrideDurationWinsOverTheAnimatorsOwn)
{
    struct Case {
        double override;
        double own;
        double expected;
    };
    // The checks stop just short of the end and then step past it, so the animation has to follow
    // the time that advance moves.
    ui::AnimationTiming::setWatchesClock(true);
    // The first and third cases together rule out picking the shorter or the longer duration: 0.5
    // wins over both 2.0 and 0.1. The second shows that an override of 0 leaves the animator's own
    // 2.0 in force.
    for (const auto& [override, own, expected] : {Case{0.5, 2.0, 0.5}, Case{0, 2.0, 2.0}, Case{0.5, 0.1, 0.5}}) {
        SCOPED_TRACE(testing::Message() << "override " << override << ", own " << own);
        PellamCache::shareInstance()->setTranstionDuration(override);
        auto slider = animator(4, own);
        EXPECT_DOUBLE_EQ(slider->transitionDuration(nullptr), expected);
        to->view()->removeFromSuperview();
        completions.clear();
        auto context = animate(slider);
        for (const auto& key : to->view()->animationKeys())
            EXPECT_DOUBLE_EQ(to->view()->animationForKey(key)->duration(), expected);
        // For an expected 0.5 this stands at 0.49, where nothing may have completed; the next step
        // reaches 0.51.
        advance(expected - 0.01);
        EXPECT_TRUE(completions.empty());
        advance(0.02);
        EXPECT_EQ(completions, std::vector<bool>{true});
    }
}

TEST_F(PellamViewControllerTranstionTest, AnInterruptedMotionStillCompletesTheTransitionAtOnce)
{
    // One type from each kind of motion: fade in, slide in, fade out, and slide out with a fade.
    for (long long type : {0, 4, 9, 16}) {
        SCOPED_TRACE("type " + std::to_string(type));
        makeViews();
        auto context = animate(animator(type, 5));
        // Being interrupted counts as completed, not as cancelled, and the context is finished
        // before the call returns. The flags are read after the loop has run to show that no
        // second completion follows.
        context->interrupt();
        EXPECT_TRUE(context->isComplete());
        EXPECT_TRUE(context->didComplete());
        runUntilIdle();
        EXPECT_EQ(completions, std::vector<bool>{true});
    }
}

TEST_F(PellamViewControllerTranstionTest, ATypeOutsideTheTableMovesNothingAndCompletesAtOnce)
{
    // The table ends at 17, so 18 is the first number past it and -1 the last before it.
    for (long long type : {-1, 18, 1000}) {
        SCOPED_TRACE("type " + std::to_string(type));
        completions.clear();
        auto context = animate(animator(type));
        // The flag is there before the loop runs at all. A transition that never completed would
        // leave its caller waiting, so an unknown type still has to report its end, even though
        // the coming view was not added to the container.
        EXPECT_EQ(completions, std::vector<bool>{true});
        EXPECT_EQ(container->subviews(), std::vector<std::shared_ptr<ui::View>>{from->view()});
        EXPECT_EQ(to->view()->frame(), ownFrame);
        EXPECT_TRUE(from->view()->animationKeys().empty());
    }
}

// Gives its animator to pushes only; pops keep the stack's own slide.
class PushAnimating : public ui::NavigationControllerDelegate, public ui::NavigationControllerAnimatorSource {
public:
    std::shared_ptr<ui::ViewControllerAnimatedTransitioning> navigationControllerAnimationControllerForOperation(
        ui::NavigationController&, ui::NavigationOperation operation, const std::shared_ptr<ui::ViewController>&,
        const std::shared_ptr<ui::ViewController>&) override
    {
        return operation == ui::NavigationOperation::Push ? animator : nullptr;
    }
    std::shared_ptr<PellamViewControllerTranstion> animator;
};

class NavigationTransitionTest : public KitTest {
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        a = LoggingController::create("A", log);
        navigation = ui::NavigationController::create(a);
        ui::ViewController::setRootViewController(*window, navigation);
        runUntilIdle();
        navigation->setDelegate(delegate);
        // Read once the root has been laid out, this is the frame that later screens are expected
        // to land on.
        contentFrame = a->view()->frame();
        // Drops the events of the root's own appearance, so the tests see only what their pushes
        // cause.
        log->clear();
    }

    std::shared_ptr<LoggingController::Log> log = std::make_shared<LoggingController::Log>();
    std::shared_ptr<LoggingController> a;
    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<PushAnimating> delegate = std::make_shared<PushAnimating>();
    gfx::Rect contentFrame;
};

TEST_F(NavigationTransitionTest, APushRunsTheAnimatorBelowTheBarAndLandsWhenItCompletes)
{
    // Type 9 fades out the going screen and so changes the alpha of a view that will be shown
    // again, which the checks after landing depend on.
    delegate->animator = PellamViewControllerTranstion::transtionWithAnimationTypeDurationViewControllerClasses(9, 0.4, {"B"});
    auto b = LoggingController::create("B", log);
    navigation->pushViewController(b, true);

    // While the animation runs, both screens lie in a separate view, the stage, and not directly
    // in the navigation view.
    const auto& stage = b->view()->superview();
    ASSERT_TRUE(stage);
    EXPECT_EQ(stage->superview(), navigation->view());
    EXPECT_EQ(a->view()->superview(), stage);
    const auto& layers = navigation->view()->subviews();
    // A lower index is drawn further down, so the bar stays visible above the moving screens.
    EXPECT_LT(std::find(layers.begin(), layers.end(), stage), std::find(layers.begin(), layers.end(), navigation->navigationBar()));
    EXPECT_DOUBLE_EQ(a->view()->presentationAlpha(), 1);
    // The did events are missing here because they have to wait for the animator to complete.
    EXPECT_EQ(drain(log), (std::vector<std::string>{"B load", "A will-disappear", "B will-appear"}));

    runUntilIdle();
    EXPECT_EQ(drain(log), (std::vector<std::string>{"A did-disappear", "B did-appear"}));
    EXPECT_EQ(b->view()->superview(), navigation->view());
    EXPECT_EQ(b->view()->frame(), contentFrame);
    EXPECT_FALSE(stage->superview());
    EXPECT_FALSE(a->view()->superview());
    // The faded-out screen is whole again when it comes back.
    EXPECT_DOUBLE_EQ(a->view()->alpha(), 1);

    // The delegate returns no animator for a pop, and A's view goes straight into the navigation
    // view without a stage.
    navigation->popViewController(true);
    EXPECT_EQ(a->view()->superview(), navigation->view());
    runUntilIdle();
    EXPECT_EQ(navigation->topViewController(), a);
    EXPECT_EQ(a->view()->frame(), contentFrame);
}

TEST_F(NavigationTransitionTest, AStackChangeDuringTheAnimationCutsItShort)
{
    // Ten seconds is long enough that B's push cannot have finished by itself when C is pushed.
    delegate->animator = PellamViewControllerTranstion::transtionWithAnimationTypeDurationViewControllerClasses(4, 10, {});
    ui::AnimationTiming::setWatchesClock(true);
    auto b = LoggingController::create("B", log);
    auto c = LoggingController::create("C", log);
    navigation->pushViewController(b, true);
    navigation->pushViewController(c, true);
    // B landed at once and now leaves on C's stage.
    EXPECT_EQ(drain(log), (std::vector<std::string>{"B load", "A will-disappear", "B will-appear", "A did-disappear",
                              "B did-appear", "C load", "B will-disappear", "C will-appear"}));
    // Both on one stage shows that B was moved over from its own, and the full content frame that
    // it did not stop halfway through its slide.
    EXPECT_EQ(b->view()->superview(), c->view()->superview());
    EXPECT_EQ(b->view()->frame(), contentFrame);

    // Covers the whole length of C's animation, which started afresh with the second push.
    advance(10);
    EXPECT_EQ(navigation->viewControllers().back(), c);
    EXPECT_EQ(c->view()->superview(), navigation->view());
    EXPECT_EQ(c->view()->frame(), contentFrame);
    EXPECT_TRUE(c->hasAppeared());
    EXPECT_FALSE(b->isAppearing());
}

} // namespace
