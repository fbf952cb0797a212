#pragma once

#include "core/BaseViewController.h"
#include "platform/foundation/FileManager.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ViewQuery.h"
#include "platform/ui/Window.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

// Screens as a person meets them: pushed onto a navigation stack in a shown window, with the
// package pictures of the bar in place.
class ScreenFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui::Application::resetForTesting();
        for (const char* name : {"ico_backon.png", "ico_backon2.png", "navBtn.png", "navBtn_on.png"}) {
            const auto source = std::filesystem::path(JOBCLIENT_RESOURCES_DIR) / name;
            if (std::filesystem::exists(source))
                fnd::FileManager::defaultManager().copyItem(source, testing_support::packageDir() / name);
        }
    }

    void TearDown() override { ui::Application::resetForTesting(); }

    // Shows `root` as the bottom of a navigation stack in a fresh window, with no alert left
    // over from an earlier screen.
    void showRoot(std::shared_ptr<ui::ViewController> root)
    {
        ui::Application::resetForTesting();
        window = ui::Window::create();
        navigation = ui::NavigationController::create(std::move(root));
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        testing_support::runUntilIdle();
    }

    // Pushes `screen` and lets the push finish. The bar is hidden first, as the home screen
    // hides it, so a screen that needs the bar must show it.
    template <typename Screen>
    std::shared_ptr<Screen> push(std::shared_ptr<Screen> screen)
    {
        if (!navigation)
            showRoot(ui::ViewController::create());
        navigation->setNavigationBarHidden(true, false);
        navigation->pushViewController(screen, false);
        testing_support::runUntilIdle();
        return screen;
    }

    // A row of a title table: how to make the screen, and the title it must show.
    struct TitledScreen {
        std::function<std::shared_ptr<BaseViewController>()> make;
        std::string title;
    };

    // Pushes each screen on a fresh stack: its title is set and drawn where a person sees it.
    template <typename Rows>
    void expectTitles(const Rows& rows)
    {
        for (const TitledScreen& row : rows) {
            SCOPED_TRACE(row.title);
            showRoot(ui::ViewController::create());
            auto screen = push(row.make());
            EXPECT_EQ(screen->title(), row.title);
            EXPECT_TRUE(showsText(row.title));
            // The calls the screen started end here, not in the next test's package and clock.
            testing_support::runUntilQuiet();
        }
    }

    // The text is drawn somewhere a person can see it.
    bool showsText(const std::string& text) const
    {
        return window && ui::ViewQuery::findByText(*window, text) != nullptr;
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::NavigationController> navigation;
};
