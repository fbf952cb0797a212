/*
 * Sends simulated fingers at views and checks which view is hit and which control events follow.
 * Driver::tap returns the view that took the touch, or null, so a test can check the hit apart
 * from the action it triggers. The fixture's button covers x 20 to 120 and y 120 to 160 in the
 * window, inside a container whose top is at y 100. Views added to that container later lie in
 * front of the button, and the tests rely on this order to cover it.
 */
#include "UiTest.h"

#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Touch.h"
#include "platform/ui/View.h"

using ui::Button;
using ui::ControlEvent;
using ui::Driver;
using ui::View;

namespace {

class TouchTest : public UiTest {
protected:
    // A button that counts its taps, inside a container on the window.
    void SetUp() override
    {
        UiTest::SetUp();
        container = View::create({0, 100, 320, 200});
        window->addSubview(container);
        button = Button::create(ui::ButtonType::Custom, {20, 20, 100, 40});
        button->setTitle("确定");
        // The block is tied to tapCounter and stops running once that object is gone, so the
        // fixture holds it for the whole test.
        button->addTarget(tapCounter, [this](ui::Control&) { ++taps; }, ControlEvent::TouchUpInside);
        container->addSubview(button);
    }

    // An identity for the target, also used to remove it; the taps are counted in the integer
    // below, not here.
    std::shared_ptr<int> tapCounter = std::make_shared<int>(0);
    std::shared_ptr<View> container;
    std::shared_ptr<Button> button;
    int taps = 0;
};

// Records the touches that reach it along the responder chain.
class TouchLog : public View {
public:
    using View::View;
    // These overrides do not call the base versions, so noting the touch is all that happens to it
    // here.
    void touchesBegan(const ui::TouchSet&, const ui::Event&) override { log.push_back("began"); }
    void touchesEnded(const ui::TouchSet&, const ui::Event&) override { log.push_back("ended"); }
    void touchesCancelled(const ui::TouchSet&, const ui::Event&) override { log.push_back("cancelled"); }
    std::vector<std::string> log;
};

} // namespace

TEST_F(TouchTest, HiddenSuperViewsAndCoveringViewsDecideWhoGetsTheTap)
{
    container->setHidden(true);
    // The button itself is not hidden; a hidden superview is enough to keep the tap from it.
    Driver::tap(*button);
    EXPECT_EQ(taps, 0);

    container->setHidden(false);
    EXPECT_EQ(Driver::tap(*button), button);
    EXPECT_EQ(taps, 1);

    // Fills the container and comes after the button, so it is in front and would take the taps if
    // it accepted touches.
    auto cover = View::create({0, 0, 320, 200});
    container->addSubview(cover);
    cover->setUserInteractionEnabled(false);
    EXPECT_EQ(Driver::tap(*button), button);
    EXPECT_EQ(taps, 2);

    cover->setUserInteractionEnabled(true);
    EXPECT_EQ(Driver::tap(*button), cover);
    EXPECT_EQ(taps, 2);

    // A view too faint to see lets the touch through; one barely visible takes it.
    cover->setAlpha(0.005);
    EXPECT_EQ(Driver::tap(*button), button);
    cover->setAlpha(0.02);
    EXPECT_EQ(Driver::tap(*button), cover);
}

TEST_F(TouchTest, TheDeepestFrontMostViewInsideEveryBoundsWins)
{
    auto back = View::create({0, 0, 200, 200});
    auto front = View::create({0, 0, 200, 200});
    auto deep = View::create({10, 10, 20, 20});
    front->addSubview(deep);
    container->addSubview(back);
    container->addSubview(front);
    // The container starts at y 100, so this is (20, 20) in it: inside deep, which covers 10 to 30
    // both ways. The next point, (100, 100), is in front but outside deep. Back contains both
    // points and loses, being added earlier.
    EXPECT_EQ(Driver::tapAt({20, 120}), deep);
    EXPECT_EQ(Driver::tapAt({100, 200}), front);

    // A subview hanging outside its super view's bounds cannot be touched there.
    auto hanging = View::create({150, 150, 100, 100});
    front->addSubview(hanging);
    // In the container this is (230, 170), within hanging's frame of 150 to 250 but beyond front's
    // width of 200. The point after it, (190, 190), lies in both.
    EXPECT_EQ(Driver::tapAt({230, 270}), container);
    EXPECT_EQ(Driver::tapAt({190, 290}), hanging);
}

TEST_F(TouchTest, ButtonTouchMarginsEnlargeItsTouchArea)
{
    // Bounds (0, 0, 40, 40) at (100, 100) of the container, margins of 10 on every side.
    auto small = Button::create(ui::ButtonType::Custom, {100, 100, 40, 40});
    small->setTouchAreaMargins(gfx::EdgeInsets{10, 10, 10, 10});
    // This subview fills the button and would normally win the hit. With margins set the button
    // takes it instead, as the case at (20, 20) checks.
    small->addSubview(View::create({0, 0, 40, 40}));
    container->addSubview(small);
    struct Case {
        gfx::Point local;
        bool hits;
    };
    // The margins stretch the area from 0..40 to -10..50 on both axes. The corner at -10 counts as
    // inside, 49.9 is just short of the far edge, and the last two points each miss by half a
    // point on one axis.
    const Case cases[] = {{{-10, -10}, true}, {{49.9, 49.9}, true}, {{20, 20}, true}, {{-10.5, 20}, false},
        {{20, 50.5}, false}};
    for (const Case& item : cases) {
        SCOPED_TRACE(testing::Message() << item.local.x << "," << item.local.y);
        // hitTest takes a point in the window's coordinates, so the button's local point is
        // converted first.
        auto hit = window->hitTest(small->convertPointToView(item.local, window.get()));
        EXPECT_EQ(hit == small, item.hits);
    }
    // The enlarged branch still respects what hides a view.
    small->setHidden(true);
    // The point (-5, -5) lies in the margin alone, so it tests the enlarged area and not the plain
    // bounds.
    EXPECT_NE(window->hitTest(small->convertPointToView({-5, -5}, window.get())), small);

    // Without margins (or with zero margins) the button hit-tests as any view: its subview wins.
    small->setHidden(false);
    small->setTouchAreaMargins(gfx::EdgeInsets{});
    EXPECT_NE(window->hitTest(small->convertPointToView({20, 20}, window.get())), small);
    // With zero margins the same point is outside the button; it is (95, 95) in the container,
    // where no other subview lies.
    EXPECT_EQ(window->hitTest(small->convertPointToView({-5, -5}, window.get())), container);
}

TEST_F(TouchTest, ActionsStopWhenTheirTargetGoesAwayOrIsRemoved)
{
    auto target = std::make_shared<int>(0);
    int targeted = 0;
    int owned = 0;
    // The blocks refer to locals of this test while the button belongs to the fixture, so the
    // button must not be tapped after the body returns.
    button->addTarget(target, [&](ui::Control&) { ++targeted; }, ControlEvent::TouchUpInside);
    button->addAction([&](ui::Control&) { ++owned; }, ControlEvent::TouchUpInside);
    Driver::tap(*button);
    EXPECT_EQ(targeted, 1);

    // The button does not keep its target alive: dropping this last reference ends the targeted
    // action without a removeTarget call. The block without a target goes on.
    target.reset();
    Driver::tap(*button);
    EXPECT_EQ(targeted, 1);
    EXPECT_EQ(owned, 2);

    button->removeTarget(tapCounter.get(), ControlEvent::TouchUpInside);
    Driver::tap(*button);
    // Two of the three taps so far came before the removal. Only the fixture's action is gone, so
    // owned still rises to 3.
    EXPECT_EQ(taps, 2);
    EXPECT_EQ(owned, 3);

    // A null target removes the block added by addAction too, though it has no target to be named
    // by.
    button->removeTarget(nullptr);
    Driver::tap(*button);
    EXPECT_EQ(owned, 3);
}

TEST_F(TouchTest, ATrackedTouchSendsTheEventsOfWhereTheFingerGoes)
{
    std::vector<std::string> events;
    const std::pair<ControlEvent, const char*> names[] = {{ControlEvent::TouchDown, "down"},
        {ControlEvent::TouchDragExit, "exit"}, {ControlEvent::TouchDragEnter, "enter"},
        {ControlEvent::TouchUpInside, "upInside"}, {ControlEvent::TouchUpOutside, "upOutside"}};
    // Each block owns a copy of its name but shares the one events vector, so the order of the
    // entries is the order of sending.
    for (const auto& [event, name] : names)
        button->addAction([&events, name = std::string(name)](ui::Control&) { events.push_back(name); }, event);

    const gfx::Point center = Driver::screenCenter(*button);
    auto finger = Driver::Finger::down(center);
    EXPECT_TRUE(button->isHighlighted());
    // The centre is at x 70, so the finger goes to 270, well past the button's right edge at 120.
    // The next move, to x 100, is inside again and restores the tracking that makes the release an
    // upInside.
    finger.moveTo({center.x + 200, center.y});
    EXPECT_FALSE(button->isHighlighted());
    finger.moveTo({center.x + 30, center.y});
    finger.up();
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_EQ(events, (std::vector<std::string>{"down", "exit", "enter", "upInside"}));

    events.clear();
    auto away = Driver::Finger::down(center);
    // This takes the finger to y 290, below the button's bottom at 160, and it is lifted there
    // without coming back.
    away.moveTo({center.x, center.y + 150});
    away.up();
    EXPECT_EQ(events, (std::vector<std::string>{"down", "exit", "upOutside"}));
}

TEST_F(TouchTest, ADisabledControlPassesTouchesAlongTheResponderChain)
{
    auto log = std::make_shared<TouchLog>(gfx::Rect{0, 0, 320, 200});
    // Added after the container, so where the two overlap the log is in front.
    window->addSubview(log);
    auto disabled = Button::create(ui::ButtonType::System, {10, 10, 80, 30});
    int pressed = 0;
    disabled->addAction([&](ui::Control&) { ++pressed; }, ControlEvent::AllTouchEvents);
    log->addSubview(disabled);

    disabled->setEnabled(false);
    // Being disabled does not change the hit test: the button is still the view hit, but its
    // touches go to its superview, the log.
    EXPECT_EQ(Driver::tap(*disabled), disabled);
    EXPECT_EQ(pressed, 0);
    EXPECT_EQ(log->log, (std::vector<std::string>{"began", "ended"}));

    disabled->setEnabled(true);
    Driver::tap(*disabled);
    // One tap can send several of the events in AllTouchEvents, so the exact number is left open.
    EXPECT_GT(pressed, 0);
    // Still the two entries from the disabled tap: an enabled button handles the touch itself and
    // passes nothing on.
    EXPECT_EQ(log->log.size(), 2u);
}

TEST_F(TouchTest, AnExclusiveTouchViewKeepsOtherFingersOut)
{
    auto other = Button::create(ui::ButtonType::Custom, {150, 20, 100, 40});
    int otherTaps = 0;
    other->addAction([&](ui::Control&) { ++otherTaps; }, ControlEvent::TouchUpInside);
    container->addSubview(other);
    button->setExclusiveTouch(true);

    auto first = Driver::Finger::down(Driver::screenCenter(*button));
    auto second = Driver::Finger::down(Driver::screenCenter(*other));
    // The second finger gets no view at all, so lifting it cannot trigger the other button,
    // although the two do not overlap.
    EXPECT_EQ(second.hitView(), nullptr);
    second.up();
    first.up();
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(otherTaps, 0);

    // The other way round: the exclusive button takes no touch while another finger is down.
    auto holding = Driver::Finger::down(Driver::screenCenter(*other));
    // The refused tap leaves the first finger's tracking alone, so lifting that finger below still
    // counts as a tap on the other button.
    EXPECT_EQ(Driver::tap(*button), nullptr);
    holding.up();
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(otherTaps, 1);
}
