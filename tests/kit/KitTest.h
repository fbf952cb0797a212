/*
 * Gives tests a visible window with a root screen, and puts resources or generated GIFs into the
 * test's package on request. SetUp returns the application and the shared PellamCache to a known
 * state before it builds the window, so a test starts with no override and no login. The cache
 * instance is shared between tests, so TearDown clears it again for the next one.
 */
#pragma once

#include "kit/PellamCache.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/Animation.h"
#include "platform/ui/AnimationTiming.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/TestSupport.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// A key window with a screen as its root; the kit's shared overrides cleared around each test.
class KitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui::Application::resetForTesting();
        clearOverrides();
        window = ui::Window::create();
        window->makeKeyAndVisible();
        screen = ui::ViewController::create();
        ui::ViewController::setRootViewController(*window, screen);
        testing_support::runUntilIdle();
    }

    void TearDown() override
    {
        clearOverrides();
        ui::Application::resetForTesting();
    }

    // Zero means no override for both the type and the duration, which leaves the choice to the
    // animator.
    static void clearOverrides()
    {
        const auto& cache = PellamCache::shareInstance();
        cache->setTranstionType(0);
        cache->setTranstionDuration(0);
        cache->setIsLogin(false);
    }

    // Puts the shipped resource into the test's package.
    static void packageResource(const std::string& fileName)
    {
        std::filesystem::copy_file(std::filesystem::path(JOBCLIENT_RESOURCES_DIR) / fileName,
            testing_support::packageDir() / fileName, std::filesystem::copy_options::overwrite_existing);
    }

    // Writes "<name>.gif" into the package: a frame of 4 by 4 pixels for each delay, shown for
    // that many hundredths of a second.
    static void writeGif(const std::string& name, const std::vector<int>& delays)
    {
        const std::string path = (testing_support::packageDir() / (name + ".gif")).string();
        int error = 0;
        GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
        // A failed ASSERT leaves only this helper, so the calling test carries on without the
        // file.
        ASSERT_NE(gif, nullptr);
        GifColorType colors[2] = {{0, 0, 0}, {255, 140, 0}};
        ColorMapObject* map = GifMakeMapObject(2, colors);
        EGifPutScreenDesc(gif, 4, 4, 1, 0, map);
        for (std::size_t frame = 0; frame < delays.size(); ++frame) {
            // The second byte is the low half of the delay and the third, the high half, stays 0,
            // so a delay has to lie within 0 to 255.
            const unsigned char control[4] = {0, static_cast<unsigned char>(delays[frame]), 0, 0};
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
            EGifPutImageDesc(gif, 0, 0, 4, 4, false, nullptr);
            for (int row = 0; row < 4; ++row) {
                GifPixelType line[4] = {0, 0, 0, 0};
                // One column gets the second colour, so neighbouring frames differ: frame 1 paints
                // column 1, and frame 4 is back at column 0.
                line[frame % 4] = 1;
                EGifPutLine(gif, line, 4);
            }
        }
        GifFreeMapObject(map);
        ASSERT_EQ(EGifCloseFile(gif, &error), GIF_OK);
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> screen;
};
