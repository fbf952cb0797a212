#pragma once

#include "tests/ui/UiTest.h"
#include "tools/loopback/LoopbackService.h"

#include <gtest/gtest.h>

namespace page_test {

// A window, and a site on this machine that serves what each test gives it.
class SiteTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_TRUE(site.start());
    }

    loopback::LoopbackService site{"page-test-key"};
};

} // namespace page_test
