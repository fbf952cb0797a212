#include "platform/foundation/Device.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "tests/support/TestSupport.h"
#include "views/MemberPopupView.h"

#include <gtest/gtest.h>

namespace {

// The pop-up lies on the screen it dims: when that screen leaves the window (a tab switch, a
// screen laid over it), the pop-up goes with it rather than wait there for it to come back;
// its own 返回 still takes it away while it shows.
TEST(MemberPopup, GoesWithTheScreenItDimsAndOnlyThen)
{
    fnd::Device::current().setScreenSize(320, 568);
    auto window = ui::Window::create();
    window->makeKeyAndVisible();
    auto screen = ui::View::create({ 0, 0, 320, 519 });
    window->addSubview(screen);
    int cancels = 0;
    auto dim = MemberPopupView::show(*screen, [] {}, [&] { ++cancels; });
    ASSERT_EQ(dim->superview(), screen);
    ASSERT_TRUE(screen->viewWithTag(MemberPopupView::kCardTag));

    // Moved within the window, the screen keeps it.
    window->addSubview(screen);
    EXPECT_EQ(dim->superview(), screen);

    screen->removeFromSuperview();
    EXPECT_FALSE(dim->superview());
    EXPECT_FALSE(screen->viewWithTag(MemberPopupView::kCardTag));
    EXPECT_EQ(cancels, 0) << "gone with its screen, not given up by a person";

    // Back on the window, the screen shows without it.
    window->addSubview(screen);
    EXPECT_FALSE(screen->viewWithTag(MemberPopupView::kCardTag));
    ui::Application::resetForTesting();
}

} // namespace
