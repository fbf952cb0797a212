/*
 * Feeds simulated fingers to gesture recognizers and checks which of them act, and in which
 * states. The fixture puts a pad view into the window; tests attach recognizers to it and mostly
 * gather their states in one list. The finger's moves and the hand-advanced clock together decide
 * the outcome, so the order of down, advance, move and up in a test matters. Later tests cover how
 * recognizers interact with touches in views, with buttons, with delegates and with one another.
 */
#include "UiTest.h"

#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Touch.h"
#include "tests/support/TestSupport.h"

using ui::Driver;
using ui::GestureRecognizer;
using State = ui::GestureRecognizerState;

namespace {

class GestureTest : public UiTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the pad is added to its window.
        UiTest::SetUp();
        pad = ui::View::create({0, 0, 320, 300});
        window->addSubview(pad);
    }

    // Records the state at every action.
    GestureRecognizer::Action record()
    {
        // The state is read while the action runs, so the list keeps the sequence of transitions.
        // Recognizers given this action share the list, and tests clear it between steps.
        return [this](GestureRecognizer& recognizer) { states.push_back(recognizer.state()); };
    }

    std::shared_ptr<ui::View> pad;
    std::vector<State> states;
};

// Shows what a view under a recognizer gets to see: a touch that ends normally, or one cancelled
// because the gesture took it.
class GestureTouchLog : public ui::View {
public:
    using View::View;
    void touchesBegan(const ui::TouchSet&, const ui::Event&) override { log.push_back("began"); }
    void touchesEnded(const ui::TouchSet&, const ui::Event&) override { log.push_back("ended"); }
    void touchesCancelled(const ui::TouchSet&, const ui::Event&) override { log.push_back("cancelled"); }
    std::vector<std::string> log;
};

struct Refusing : ui::GestureRecognizerDelegate {
    bool gestureRecognizerShouldBegin(GestureRecognizer&) override { return false; }
};

// Allows any pair of recognizers to act at the same time.
struct Together : ui::GestureRecognizerDelegate {
    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(GestureRecognizer&,
        GestureRecognizer&) override
    {
        return true;
    }
};

} // namespace

TEST_F(GestureTest, ALongPressBeginsAfterItsDurationOnTheVirtualClockAndEndsOnRelease)
{
    auto press = ui::LongPressGestureRecognizer::create();
    press->addAction(record());
    pad->addGestureRecognizer(press);

    // A press of 0.3 seconds is too short. Advancing the clock after the release shows that
    // nothing is left pending that would still begin the gesture.
    Driver::longPressAt({100, 100}, 0.3);
    testing_support::advance(1);
    EXPECT_TRUE(states.empty());

    auto finger = Driver::Finger::down({100, 100});
    // The press begins from the passing of time alone, with the finger still down and unmoved.
    // Once it has begun, a move is reported as Changed.
    testing_support::advance(0.6);
    EXPECT_EQ(states, (std::vector<State>{State::Began}));
    finger.moveTo({104, 100});
    finger.up();
    EXPECT_EQ(states, (std::vector<State>{State::Began, State::Changed, State::Ended}));

    // Moving too far before the duration fails it.
    states.clear();
    auto wandering = Driver::Finger::down({100, 100});
    wandering.moveTo({130, 100});
    testing_support::advance(1);
    wandering.up();
    EXPECT_TRUE(states.empty());
}

TEST_F(GestureTest, TapsCountTapsAndFailOnMovement)
{
    auto single = ui::TapGestureRecognizer::create();
    single->addAction(record());
    pad->addGestureRecognizer(single);
    Driver::tapAt({50, 50});
    EXPECT_EQ(states, (std::vector<State>{State::Ended}));

    // A move of 30 points makes the touch no tap, so the count stays at the one from before.
    auto moved = Driver::Finger::down({50, 50});
    moved.moveTo({50, 80});
    moved.up();
    EXPECT_EQ(states.size(), 1u);

    // The same recognizer now needs two taps. The first brings no action, and the second, 0.2
    // seconds later and 2 points away, completes the pair with a single Ended.
    single->setNumberOfTapsRequired(2);
    states.clear();
    Driver::tapAt({50, 50});
    testing_support::advance(0.2);
    Driver::tapAt({52, 50}, 2);
    EXPECT_EQ(states, (std::vector<State>{State::Ended}));

    // Too slow for a double tap: the first tap fails, and the second starts afresh.
    states.clear();
    Driver::tapAt({50, 50});
    // Half a second is too long between two taps. The second tap counts as the first of a new
    // pair, which the third completes 0.1 seconds later.
    testing_support::advance(0.5);
    Driver::tapAt({50, 50});
    EXPECT_TRUE(states.empty());
    testing_support::advance(0.1);
    Driver::tapAt({50, 50}, 2);
    EXPECT_EQ(states, (std::vector<State>{State::Ended}));
}

TEST_F(GestureTest, ARecognizedGestureCancelsTheTouchInTheViewUnlessToldNot)
{
    auto log = std::make_shared<GestureTouchLog>(gfx::Rect{10, 10, 100, 100});
    // The touch lands in this view while the recognizer sits on its parent, so a recognizer also
    // cancels touches in subviews.
    pad->addSubview(log);
    auto tap = ui::TapGestureRecognizer::create();
    tap->addAction(record());
    pad->addGestureRecognizer(tap);

    Driver::tapAt({50, 50});
    EXPECT_EQ(log->log, (std::vector<std::string>{"began", "cancelled"}));
    tap->setCancelsTouchesInView(false);
    log->log.clear();
    Driver::tapAt({50, 50});
    EXPECT_EQ(log->log, (std::vector<std::string>{"began", "ended"}));
    // The recognizer acted on both taps; the setting changes only what the view is told.
    EXPECT_EQ(states.size(), 2u);
}

TEST_F(GestureTest, ATapRecognizerOfASuperViewDoesNotTakeAButtonsTaps)
{
    auto tap = ui::TapGestureRecognizer::create();
    tap->addAction(record());
    pad->addGestureRecognizer(tap);
    auto button = ui::Button::create(ui::ButtonType::Custom, {10, 10, 80, 40});
    int pressed = 0;
    button->addAction([&](ui::Control&) { ++pressed; }, ui::ControlEvent::TouchUpInside);
    pad->addSubview(button);

    // The button wins over the recognizer of the view around it: its own action runs and the pad's
    // does not. The later tap at (200, 200) lies outside the button and shows that the recognizer
    // still works.
    Driver::tap(*button);
    EXPECT_EQ(pressed, 1);
    EXPECT_TRUE(states.empty());
    Driver::tapAt({200, 200});
    EXPECT_EQ(states.size(), 1u);
}

TEST_F(GestureTest, PanReportsTranslationThroughItsStates)
{
    auto pan = ui::PanGestureRecognizer::create();
    std::vector<gfx::Point> translations;
    pan->addAction([&](GestureRecognizer& recognizer) {
        states.push_back(recognizer.state());
        translations.push_back(static_cast<ui::PanGestureRecognizer&>(recognizer).translationInView(pad.get()));
    });
    pad->addGestureRecognizer(pan);

    auto finger = Driver::Finger::down({100, 100});
    // Five points are too few to begin a pan; at 15 it begins.
    finger.moveTo({105, 100});
    EXPECT_TRUE(states.empty());
    finger.moveTo({115, 100});
    finger.moveTo({140, 120});
    finger.up();
    EXPECT_EQ(states, (std::vector<State>{State::Began, State::Changed, State::Ended}));
    // Translation counts from where the finger went down, not from where the pan began: 115 - 100
    // = 15 at the start and (140 - 100, 120 - 100) = (40, 20) at the end.
    EXPECT_EQ(translations.front(), (gfx::Point{15, 0}));
    EXPECT_EQ(translations.back(), (gfx::Point{40, 20}));

    // Resetting the translation mid-way makes later moves count from there.
    translations.clear();
    pan->addAction([&](GestureRecognizer& recognizer) {
        auto& panning = static_cast<ui::PanGestureRecognizer&>(recognizer);
        if (recognizer.state() == State::Began)
            panning.setTranslation({0, 0}, pad.get());
    });
    // Five steps of 20 points each. The pan begins on the first step, where the new action sets
    // the translation to zero, so the remaining four steps make 80 and not 100.
    Driver::drag({100, 100}, {100, 200}, 0.5, 5);
    EXPECT_EQ(translations.back(), (gfx::Point{0, 80}));
}

TEST_F(GestureTest, SwipesNeedDistanceDirectionAndSpeed)
{
    auto swipe = ui::SwipeGestureRecognizer::create();
    swipe->setDirection(ui::SwipeDirection::Left | ui::SwipeDirection::Right);
    swipe->addAction(record());
    pad->addGestureRecognizer(swipe);

    struct Case {
        gfx::Point to;
        double seconds;
        bool recognized;
    };
    // Every drag starts at (150, 100). The accepted ones cover 110 points sideways in 0.2 seconds.
    // The others cover only 30 points, take 1.5 seconds, go 150 down but 10 across, or go 70 down
    // for 80 across.
    const Case cases[] = {
        {{260, 100}, 0.2, true},  // right, quick
        {{40, 100}, 0.2, true},   // left
        {{180, 100}, 0.2, false}, // too short
        {{260, 100}, 1.5, false}, // too slow
        {{160, 250}, 0.2, false}, // downwards is not asked for
        {{230, 170}, 0.2, false}, // too far off the line
    };
    for (const Case& item : cases) {
        // Without this a swipe recognized in one case would count for the next.
        states.clear();
        Driver::drag({150, 100}, item.to, item.seconds, 6);
        // Names the case in a failure message, since the cases share one expectation.
        SCOPED_TRACE(testing::Message() << item.to.x << "," << item.to.y << " in " << item.seconds);
        EXPECT_EQ(!states.empty(), item.recognized);
    }
}

TEST_F(GestureTest, DelegatesCanRefuseOrShareRecognition)
{
    auto tap = ui::TapGestureRecognizer::create();
    tap->addAction(record());
    auto refusing = std::make_shared<Refusing>();
    tap->setDelegate(refusing);
    pad->addGestureRecognizer(tap);
    Driver::tapAt({50, 50});
    EXPECT_TRUE(states.empty());
    // A refused recognizer runs no action and is back in Possible, ready for another touch.
    EXPECT_EQ(tap->state(), State::Possible);

    // A long press and a pan on the same view: the first to recognize excludes the other ...
    tap->setEnabled(false);
    auto press = ui::LongPressGestureRecognizer::create();
    press->addAction(record());
    auto pan = ui::PanGestureRecognizer::create();
    int panned = 0;
    pan->addAction([&](GestureRecognizer&) { ++panned; });
    pad->addGestureRecognizer(press);
    pad->addGestureRecognizer(pan);
    auto finger = Driver::Finger::down({100, 100});
    // Holding still for 0.6 seconds lets the long press begin first. The move of 50 points that
    // follows would be enough for a pan, but the pan is shut out.
    testing_support::advance(0.6);
    finger.moveTo({100, 150});
    finger.up();
    EXPECT_EQ(panned, 0);

    // ... unless a delegate lets them recognize together.
    auto together = std::make_shared<Together>();
    // Only the pan has this delegate; the consent of one side is enough.
    pan->setDelegate(together);
    auto second = Driver::Finger::down({100, 100});
    testing_support::advance(0.6);
    second.moveTo({100, 150});
    second.up();
    EXPECT_GT(panned, 0);
}

TEST_F(GestureTest, ASingleTapThatWaitsForADoubleTapRecognizesOnlyOnceTheDoubleTapFails)
{
    std::vector<std::string> seen;
    auto single = ui::TapGestureRecognizer::create();
    auto twice = ui::TapGestureRecognizer::create();
    twice->setNumberOfTapsRequired(2);
    single->addAction([&](GestureRecognizer&) { seen.push_back("single"); });
    twice->addAction([&](GestureRecognizer&) { seen.push_back("double"); });
    // Ties the single tap to the failure of the double tap. Without it the first tap of a pair
    // would already report "single".
    single->requireGestureRecognizerToFail(twice);
    pad->addGestureRecognizer(single);
    pad->addGestureRecognizer(twice);

    Driver::tapAt({50, 50});
    EXPECT_TRUE(seen.empty()) << "the second tap may still come";
    // The wait runs out without a second tap, so the double tap fails and the single one acts from
    // the clock, with no new touch.
    testing_support::advance(0.4);
    EXPECT_EQ(seen, std::vector<std::string>{"single"});

    seen.clear();
    Driver::tapAt({50, 50});
    testing_support::advance(0.2);
    Driver::tapAt({50, 50}, 2);
    // The long wait proves that no late "single" follows the recognized double tap.
    testing_support::advance(1);
    EXPECT_EQ(seen, std::vector<std::string>{"double"});

    // Both start afresh afterwards.
    seen.clear();
    Driver::tapAt({50, 50});
    testing_support::advance(0.4);
    EXPECT_EQ(seen, std::vector<std::string>{"single"});
}
