/*
 * A base fixture for screens that are opened from another one: showFrame builds a key window with
 * a navigation controller and a plain root controller. Derived fixtures must call it themselves,
 * since the three members are null until then. TearDown resets the shared animation and
 * application state after each test.
 */
#pragma once

#include "platform/foundation/FileManager.h"
#include "platform/ui/AnimationTiming.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>

// A picker's world: a shown window whose navigation frame has a plain opener screen at its root.
class OpenerFrame : public testing::Test {
protected:
    void TearDown() override
    {
        ui::AnimationTiming::reset();
        ui::Application::resetForTesting();
    }

    void showFrame()
    {
        window = ui::Window::create();
        window->makeKeyAndVisible();
        root = ui::ViewController::create();
        navigation = ui::NavigationController::create(root);
        ui::ViewController::setRootViewController(*window, navigation);
        // Running until idle finishes the work queued by showing the root, so tests start from a
        // quiet screen.
        testing_support::runUntilIdle();
    }

    static void copyPackagePictures(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            fnd::FileManager::defaultManager().copyItem(std::filesystem::path(JOBCLIENT_RESOURCES_DIR) / name,
                testing_support::packageDir() / name);
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<ui::NavigationController> navigation;
};
