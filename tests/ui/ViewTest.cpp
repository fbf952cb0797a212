/*
 * These tests pin down the geometry, tree and layout rules of the basic view class. Geometry is
 * checked by numbers worked out by hand: frame against bounds and centre, conversion between views
 * and windows, and resizing with the superview. The tree tests read the order of subviews through
 * their tags and the moves through a view that records its callbacks. Layout is requested first
 * and run later by the run loop, so those tests let the loop go idle before they count.
 */
#include "UiTest.h"

#include "platform/ui/View.h"
#include "tests/support/TestSupport.h"

#include <cmath>

using ui::Autoresizing;
using ui::View;

namespace {

class ViewTest : public UiTest { };

// The event names are chosen from window() and superview() at the moment of the call, so they come
// out right only if the tree is changed before the callbacks are made.
class RecordingView : public View {
public:
    using View::View;
    void layoutSubviews() override { ++layouts; }
    void didMoveToWindow() override { events.push_back(window() ? "inWindow" : "outOfWindow"); }
    void didMoveToSuperview() override { events.push_back(superview() ? "inSuperview" : "outOfSuperview"); }
    int layouts = 0;
    std::vector<std::string> events;
};

// The tags run from back to front: the last one belongs to the frontmost subview.
std::vector<int> tagsOf(const View& view)
{
    std::vector<int> tags;
    for (const auto& subview : view.subviews())
        tags.push_back(subview->tag());
    return tags;
}

std::shared_ptr<View> tagged(int tag)
{
    auto view = View::create({0, 0, 10, 10});
    view->setTag(tag);
    return view;
}

} // namespace

TEST_F(ViewTest, FrameBoundsAndCentreStayConsistent)
{
    auto view = View::create({50, 0, 20, 20});
    // The centre is the origin plus half the size: 50 + 10 and 0 + 10.
    EXPECT_EQ(view->center(), (gfx::Point{60, 10}));
    EXPECT_EQ(view->bounds(), (gfx::Rect{0, 0, 20, 20}));

    view->setCenter({100, 100});
    EXPECT_EQ(view->frame(), (gfx::Rect{90, 90, 20, 20}));

    // Changing the bounds resizes around a fixed centre: 100 - 40 / 2 = 80 and 100 - 10 / 2 = 95.
    // The bounds origin (5, 5) does not move the frame.
    view->setBounds({5, 5, 40, 10});
    EXPECT_EQ(view->frame(), (gfx::Rect{80, 95, 40, 10}));
    EXPECT_EQ(view->center(), (gfx::Point{100, 100}));

    // A negative size is kept as given, as the frame accessors of the client expect.
    view->setFrame({50, 0, -10, 20});
    EXPECT_EQ(view->frame(), (gfx::Rect{50, 0, -10, 20}));

    // A transform moves the frame around the centre, not the bounds.
    view->setFrame({0, 0, 20, 10});
    view->setTransform(gfx::AffineTransform::scaling(2, 2));
    // The centre is (10, 5) and the doubled size 40 × 20, so the frame starts at 10 - 20 = -10 and
    // 5 - 10 = -5.
    EXPECT_EQ(view->frame(), (gfx::Rect{-10, -5, 40, 20}));
    EXPECT_EQ(view->bounds().size, (gfx::Size{20, 10}));
}

TEST_F(ViewTest, ConvertsPointsThroughBoundsOriginsAndTransforms)
{
    auto outer = View::create({10, 20, 200, 200});
    auto inner = View::create({30, 40, 50, 50});
    outer->addSubview(inner);
    window->addSubview(outer);

    // A null target means the window's coordinates here: 1 + 30 + 10 = 41 and 2 + 40 + 20 = 62.
    EXPECT_EQ(inner->convertPointToView({1, 2}, nullptr), (gfx::Point{41, 62}));
    EXPECT_EQ(inner->convertPointFromView({41, 62}, window.get()), (gfx::Point{1, 2}));

    // Scrolling the outer view (moving its bounds origin) moves what it holds the other way.
    outer->setBounds({0, 15, 200, 200});
    // The bounds origin is subtracted on the way out: 62 - 15 = 47.
    EXPECT_EQ(inner->convertPointToView({1, 2}, nullptr), (gfx::Point{41, 47}));

    // A quarter turn clockwise around the inner view's centre.
    inner->setTransform(gfx::AffineTransform::rotation(M_PI / 2));
    // The point lies 25 to the right of the inner view's centre, and the turn puts it 25 below.
    // The centre is at (55, 65) in the outer view, which gives (55, 90).
    const gfx::Point turned = inner->convertPointToView({50, 25}, outer.get());
    // Compared with a tolerance because the cosine of M_PI / 2 is not exactly zero in floating
    // point.
    EXPECT_NEAR(turned.x, 55, 1e-9);
    EXPECT_NEAR(turned.y, 90, 1e-9);
    const gfx::Point back = inner->convertPointFromView(turned, outer.get());
    EXPECT_NEAR(back.x, 50, 1e-9);
    EXPECT_NEAR(back.y, 25, 1e-9);

    // Between windows the screen is the common ground.
    auto other = ui::Window::create({0, 100, 320, 100});
    auto inOther = View::create({5, 5, 10, 10});
    other->addSubview(inOther);
    // The other window starts at y 100 on the screen, so the view's corner lies at 5 + 100 = 105.
    EXPECT_EQ(inOther->convertPointToView({0, 0}, window.get()), (gfx::Point{5, 105}));
}

TEST_F(ViewTest, SubviewOrderFollowsAddInsertBringAndSend)
{
    auto root = View::create({0, 0, 100, 100});
    root->addSubview(tagged(1));
    root->addSubview(tagged(2));
    // From here the order goes 3 1 2, then 3 4 1 2, then 3 4 1 5 2. The index 99 is past the end,
    // so the last view is simply put in front.
    root->insertSubview(tagged(3), 0);
    root->insertSubviewAbove(tagged(4), root->viewWithTag(3).get());
    root->insertSubviewBelow(tagged(5), root->viewWithTag(2).get());
    root->insertSubview(tagged(6), 99);
    EXPECT_EQ(tagsOf(*root), (std::vector<int>{3, 4, 1, 5, 2, 6}));

    root->bringSubviewToFront(root->viewWithTag(3).get());
    root->sendSubviewToBack(root->viewWithTag(6).get());
    EXPECT_EQ(tagsOf(*root), (std::vector<int>{6, 4, 1, 5, 2, 3}));

    // Adding a subview again moves it to the front; adding it elsewhere moves it there.
    root->addSubview(root->viewWithTag(4));
    EXPECT_EQ(tagsOf(*root), (std::vector<int>{6, 1, 5, 2, 3, 4}));
    auto other = View::create();
    auto moved = root->viewWithTag(1);
    // Adding it here also takes it out of the old superview, so it is never a subview of two
    // views.
    other->addSubview(moved);
    EXPECT_EQ(moved->superview(), other);
    EXPECT_EQ(tagsOf(*root), (std::vector<int>{6, 5, 2, 3, 4}));

    root->viewWithTag(5)->removeFromSuperview();
    EXPECT_EQ(tagsOf(*root), (std::vector<int>{6, 2, 3, 4}));

    // A view cannot hold its own ancestor.
    auto child = root->viewWithTag(2);
    // The call is ignored and leaves both views as they were. A loop in the tree would have no top
    // for a walk up the superviews to end at.
    child->addSubview(root);
    EXPECT_TRUE(child->subviews().empty());
}

TEST_F(ViewTest, ViewWithTagSearchesDepthFirstFromTheViewItself)
{
    auto root = tagged(7);
    auto first = tagged(1);
    // Shares its tag with the second subview, which is nearer the root. Finding this one shows
    // that the first branch is searched to its end before the next is begun.
    auto deep = tagged(9);
    first->addSubview(deep);
    auto second = tagged(9);
    root->addSubview(first);
    root->addSubview(second);
    EXPECT_EQ(root->viewWithTag(7), root);
    EXPECT_EQ(root->viewWithTag(9), deep);
    EXPECT_EQ(root->viewWithTag(42), nullptr);
}

TEST_F(ViewTest, SuperviewIsWeakAndWindowIsFoundThroughTheTree)
{
    auto parent = View::create();
    auto child = std::make_shared<RecordingView>();
    parent->addSubview(child);
    EXPECT_EQ(child->window(), nullptr);

    window->addSubview(parent);
    EXPECT_EQ(child->window(), window);
    parent->removeFromSuperview();
    EXPECT_EQ(child->window(), nullptr);
    // The window calls reach the whole subtree, not only the view that moved.
    EXPECT_EQ(child->events, (std::vector<std::string>{"inSuperview", "inWindow", "outOfWindow"}));

    std::weak_ptr<View> weakParent = parent;
    parent.reset();
    EXPECT_TRUE(weakParent.expired());
    // The child outlives its parent and must see null here, not a pointer to a destroyed view.
    EXPECT_EQ(child->superview(), nullptr);
}

TEST_F(ViewTest, MovingIntoAndOutOfAWindowIsReported)
{
    auto view = std::make_shared<RecordingView>();
    window->addSubview(view);
    view->removeFromSuperview();
    // The superview callback comes before the window callback, on the way in and on the way out.
    EXPECT_EQ(view->events, (std::vector<std::string>{"inSuperview", "inWindow", "outOfSuperview", "outOfWindow"}));
}

TEST_F(ViewTest, AutoresizingDistributesTheChangeOverFlexibleParts)
{
    // The change is shared among the flexible parts in proportion to their old size. With flexible
    // width (100) and right margin (90), the width gets 100 × 100 / 190 of the 100 added, so
    // 152.63. With flexible height (50) and top margin (20), the 60 added give the top 60 × 20 /
    // 70, so 37.14.
    struct Case {
        Autoresizing mask;
        gfx::Rect expected;
    };
    // The child starts at (10, 20, 100, 50) in a 200 × 100 super view that grows to 300 × 160.
    const Case cases[] = {
        {Autoresizing::None, {10, 20, 100, 50}},
        {Autoresizing::FlexibleWidth, {10, 20, 200, 50}},
        {Autoresizing::FlexibleLeftMargin, {110, 20, 100, 50}},
        {Autoresizing::FlexibleLeftMargin | Autoresizing::FlexibleRightMargin, {20, 20, 100, 50}},
        {Autoresizing::FlexibleWidth | Autoresizing::FlexibleRightMargin, {10, 20, 152.6315789473684, 50}},
        {Autoresizing::FlexibleHeight | Autoresizing::FlexibleTopMargin, {10, 37.142857142857146, 100, 92.857142857142861}},
        {Autoresizing::FlexibleBottomMargin, {10, 20, 100, 50}},
        {Autoresizing::FlexibleTopMargin, {10, 80, 100, 50}},
    };
    for (const Case& item : cases) {
        auto parent = View::create({0, 0, 200, 100});
        auto child = View::create({10, 20, 100, 50});
        child->setAutoresizingMask(item.mask);
        parent->addSubview(child);
        // The resize is what triggers the adjustment, so the mask has to be set and the child
        // added before it.
        parent->setFrame({0, 0, 300, 160});
        const gfx::Rect frame = child->frame();
        // Prints the mask with a failure, as the cases share the same checks.
        SCOPED_TRACE(static_cast<unsigned>(item.mask));
        EXPECT_NEAR(frame.x(), item.expected.x(), 1e-9);
        EXPECT_NEAR(frame.y(), item.expected.y(), 1e-9);
        EXPECT_NEAR(frame.width(), item.expected.width(), 1e-9);
        EXPECT_NEAR(frame.height(), item.expected.height(), 1e-9);
    }

    // Nested views follow their own super view's change, and the switch turns it off.
    auto parent = View::create({0, 0, 100, 100});
    auto middle = View::create({0, 0, 100, 100});
    middle->setAutoresizingMask(Autoresizing::FlexibleWidth);
    auto leaf = View::create({0, 0, 100, 10});
    leaf->setAutoresizingMask(Autoresizing::FlexibleWidth);
    middle->addSubview(leaf);
    parent->addSubview(middle);
    // A change of the bounds size resizes the subviews just as a change of the frame does.
    parent->setBounds({0, 0, 150, 100});
    EXPECT_EQ(leaf->frame().width(), 150);
    // The switch governs the view's own subviews, not the view itself: the middle one still grows
    // to 200 while the leaf stays at 150.
    middle->setAutoresizesSubviews(false);
    parent->setBounds({0, 0, 200, 100});
    EXPECT_EQ(middle->frame().width(), 200);
    EXPECT_EQ(leaf->frame().width(), 150);
}

TEST_F(ViewTest, LayoutRunsOnceAtTheLoopsNextTurnForViewsInAWindow)
{
    auto view = std::make_shared<RecordingView>(gfx::Rect{0, 0, 100, 100});
    window->addSubview(view);
    testing_support::runUntilIdle();
    // Being put into the window was enough to ask for this first layout.
    EXPECT_EQ(view->layouts, 1);

    // Two requests and a resize before the loop turns lead to a single layout.
    view->setNeedsLayout();
    view->setNeedsLayout();
    view->setFrame({0, 0, 120, 100});
    EXPECT_EQ(view->layouts, 1);
    testing_support::runUntilIdle();
    EXPECT_EQ(view->layouts, 2);

    // Moving without resizing needs no layout; layoutIfNeeded runs a pending one at once.
    view->setCenter({10, 10});
    testing_support::runUntilIdle();
    EXPECT_EQ(view->layouts, 2);
    view->setNeedsLayout();
    view->layoutIfNeeded();
    EXPECT_EQ(view->layouts, 3);

    // Outside a window nothing is laid out until asked.
    auto loose = std::make_shared<RecordingView>(gfx::Rect{0, 0, 10, 10});
    testing_support::runUntilIdle();
    EXPECT_EQ(loose->layouts, 0);
    // A new view starts with a layout pending, and asking for it works without a window.
    loose->layoutIfNeeded();
    EXPECT_EQ(loose->layouts, 1);
}

TEST_F(ViewTest, SizeToFitUsesSizeThatFits)
{
    // Ignores the size it is offered and answers with a fixed one, so the result can only come
    // from this override.
    struct Fixed : View {
        gfx::Size sizeThatFits(gfx::Size) const override { return {33, 44}; }
    };
    auto view = std::make_shared<Fixed>();
    view->setFrame({5, 6, 1, 1});
    view->sizeToFit();
    // Only the size changes; the origin (5, 6) stays.
    EXPECT_EQ(view->frame(), (gfx::Rect{5, 6, 33, 44}));
    // A plain view keeps its size.
    auto plain = View::create({1, 2, 3, 4});
    plain->sizeToFit();
    EXPECT_EQ(plain->frame(), (gfx::Rect{1, 2, 3, 4}));
}
