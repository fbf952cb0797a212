#pragma once

#include "platform/graphics/FixedMetricTextMeasurer.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/web/PageProcess.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <string>

// A shown key window the size of the screen, and the application reset around each test.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui::Application::resetForTesting();
        gfx::TextMeasurer::setCurrent(nullptr);
        window = ui::Window::create();
        window->setBackgroundColor(gfx::Color::white());
        window->makeKeyAndVisible();
    }

    void TearDown() override
    {
        ui::Application::resetForTesting();
        gfx::TextMeasurer::setCurrent(nullptr);
    }

    // Layout arithmetic with stated metrics: 0.5 em a Latin character, 1 em a wide one,
    // lines 1.2 em high.
    static void useFixedMetrics()
    {
        gfx::TextMeasurer::setCurrent(std::make_shared<gfx::FixedMetricTextMeasurer>());
    }

    std::shared_ptr<ui::Window> window;
};

// For tests of the bounds on a page's work: they count the work, and a slow or busy machine
// takes more processor time for a page within them than a request may take, and more time by
// the clock than a call waits (the wait grows with the deadline: 30 s here, where a page of 2 s
// of work shares two cores with fifteen other tests). A bound that no longer holds still ends
// its page here, not the test; the tests of the deadline set their own.
class PageWorkBoundsTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        web::PageProcess::setRequestDeadline(20 * web::PageProcess::kRequestDeadline);
    }
};

// A parameterised test's name from its case's `name`: its letters and digits.
struct CaseNamed {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const
    {
        std::string name;
        for (const char c : std::string(info.param.name)) {
            if (std::isalnum(static_cast<unsigned char>(c)))
                name += c;
        }
        return name;
    }
};

// `piece` written `times` times over, for pages of many alike parts.
inline std::string repeated(const std::string& piece, std::size_t times)
{
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t index = 0; index < times; ++index)
        text += piece;
    return text;
}
