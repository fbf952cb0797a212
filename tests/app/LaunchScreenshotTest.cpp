#include "tests/app/AppTest.h"

#include "platform/graphics/Image.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/ViewQuery.h"

#include <cmath>

namespace app_testing {
namespace {

using LaunchScreenshotTest = AppTest;

gfx::Color pixelAt(const gfx::Image& image, double x, double y)
{
    const double scale = image.scale();
    return gfx::Color::fromPremultipliedArgb(
        image.pixel(static_cast<int>(x * scale), static_cast<int>(y * scale)));
}

bool near(gfx::Color a, gfx::Color b)
{
    return std::abs(a.red - b.red) < 0.02 && std::abs(a.green - b.green) < 0.02 && std::abs(a.blue - b.blue) < 0.02;
}

TEST_F(LaunchScreenshotTest, SignedOutTheHomeTabShowsUnderTheFourTabTitles)
{
    launch();
    for (const char* title : {"Corvana", "求职指导", "发现", "我"}) {
        auto view = ui::ViewQuery::findOnScreenByText(title);
        ASSERT_TRUE(view) << title;
        EXPECT_TRUE(ui::ViewQuery::isVisibleOnScreen(*view)) << title;
        // Every title lies on the tab bar at the bottom of the screen.
        EXPECT_GE(view->convertRectToView(view->bounds(), nullptr).y(), 568 - 49 - 1) << title;
    }

    const gfx::Image shot = ui::Screen::main().snapshot();
    EXPECT_EQ(shot.size(), gfx::Size(320, 568));
    const auto png = shot.pngData();
    ASSERT_TRUE(png);
    testing_support::keepPicture(shot, "launch.png");

    // The navigation bar of the first skin reaches under the status bar.
    EXPECT_TRUE(near(pixelAt(shot, 160, 4), gfx::Color::fromRgb255(49, 57, 70)));
}

} // namespace
} // namespace app_testing
