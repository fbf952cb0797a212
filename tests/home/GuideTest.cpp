/*
 * Checks a first-run guide that lays pictures in a paged scroll view over the main window: when it
 * appears, how it pages and how it goes away. The fixture copies the pictures into the package and
 * shows a plain root screen. Tests then call isFirstCome(), which decides by a flag in the user
 * defaults, and look at the window's subviews, the flag and the held page views.
 */
#include "home/FirstRunGuide.h"

#include "core/Common.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ControllerDriver.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/ClientPackage.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

// The main window showing a screen, the package holding the guide's pictures.
class GuideTest : public testing::Test {
protected:
    void SetUp() override
    {
        testing_support::writeClientPackage();
        for (const char* picture : FirstRunGuide::kPictures)
            std::filesystem::copy_file(std::filesystem::path(JOBCLIENT_RESOURCES_DIR) / picture,
                                       testing_support::packageDir() / picture);
        window->makeKeyAndVisible();
        ui::ViewController::setRootViewController(*window, ui::ViewController::create());
        testing_support::runUntilIdle();
    }

    bool guideInWindow() const
    {
        const auto& views = window->subviews();
        // The last subview is drawn in front, so the guide must not only be in the window but lie
        // over everything else there.
        return guide->guideScroll() && std::find(views.begin(), views.end(), guide->guideScroll()) != views.end()
            && views.back() == guide->guideScroll();
    }

    static std::size_t heldPageViews(const std::string& code)
    {
        auto held = fnd::UserDefaults::standard().arrayForKey("DelayLogList");
        return static_cast<std::size_t>(std::count_if(held.begin(), held.end(), [&](const fnd::Value& entry) {
            // Searching backwards from position 0 tests for a prefix. The added bar keeps code "2"
            // from also matching an entry such as "20|...".
            return fnd::stringValue(entry).rfind(code + "|", 0) == 0;
        }));
    }

    std::shared_ptr<ui::Window> window = ui::Window::create();
    std::shared_ptr<FirstRunGuide> guide = FirstRunGuide::create();
};

TEST_F(GuideTest, AFreshInstallShowsTheGuideOnceAndLogsPageView2Once)
{
    guide->isFirstCome();
    ASSERT_TRUE(guideInWindow());
    EXPECT_EQ(Common::objectFromUserDefaults(FirstRunGuide::kFlagKey), "1");
    EXPECT_EQ(heldPageViews("2"), 1u);

    const auto& scroll = *guide->guideScroll();
    EXPECT_EQ(scroll.frame(), (gfx::Rect{0, 0, 320, 568}));
    // Three pictures of 320 side by side make 960.
    EXPECT_EQ(scroll.contentSize(), (gfx::Size{960, 568}));
    EXPECT_TRUE(scroll.isPagingEnabled());
    EXPECT_FALSE(scroll.bounces());
    ASSERT_EQ(scroll.subviews().size(), 3u);
    for (const auto& view : scroll.subviews()) {
        auto picture = std::dynamic_pointer_cast<ui::ImageView>(view);
        ASSERT_TRUE(picture);
        EXPECT_TRUE(picture->image().has_value()) << "each picture is in the package and decodes";
    }

    guide->gotoRootVC();
    // With the flag set, later appearances must neither bring the guide back nor log again.
    for (int appearance = 0; appearance < 2; ++appearance)
        guide->isFirstCome();
    EXPECT_EQ(guide->guideScroll(), nullptr);
    EXPECT_EQ(heldPageViews("2"), 1u);
}

TEST_F(GuideTest, OnlyATapOnTheLastPictureRemovesTheGuide)
{
    guide->isFirstCome();
    ASSERT_TRUE(guide->guideScroll());
    // This reference is valid only while the guide is up, so it is not used after the final tap.
    auto& scroll = *guide->guideScroll();
    const gfx::Point centre{160, 284};
    for (int page = 0; page < 2; ++page) {
        ui::Driver::tapAt(centre);
        testing_support::runUntilIdle();
        EXPECT_TRUE(guideInWindow()) << "page " << page;
        ASSERT_TRUE(ui::ControllerDriver::flipPage(scroll, 1));
        testing_support::advance(1.0);
        EXPECT_EQ(guide->index(), page + 1);
    }
    // The last page starts at 2 * 320 = 640, and a further flip must stay there.
    ui::ControllerDriver::flipPage(scroll, 1);
    testing_support::advance(1.0);
    EXPECT_EQ(scroll.contentOffset().x, 640) << "no page past the last";

    ui::Driver::tapAt(centre);
    testing_support::runUntilIdle();
    EXPECT_EQ(guide->guideScroll(), nullptr);
    for (const auto& view : window->subviews())
        EXPECT_EQ(std::dynamic_pointer_cast<ui::ScrollView>(view), nullptr);
}

// An empty flag counts as no flag: the guide is shown and "1" is stored.
TEST_F(GuideTest, AnEmptyFlagShowsTheGuideAgain)
{
    Common::setStringToUserDefaultsWithKey("", FirstRunGuide::kFlagKey);
    guide->isFirstCome();
    EXPECT_TRUE(guideInWindow());
    EXPECT_EQ(Common::objectFromUserDefaults(FirstRunGuide::kFlagKey), "1");
}

} // namespace
