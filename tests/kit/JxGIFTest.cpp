/*
 * Checks how a GIF in the package directory becomes an image view that is already animating, and
 * when none is returned. Each test puts its file in place first, then loads it by name without the
 * extension; playback is followed by advancing the test clock.
 */
#include "kit/JxGIF.h"
#include "platform/ui/ImageView.h"
#include "tests/kit/KitTest.h"

#include <fstream>

namespace {

using JxGIFTest = KitTest;
using testing_support::advance;

TEST_F(JxGIFTest, EightFramesOfATenthOfASecondPlayOncePerFifthOfASecond)
{
    writeGif("wave", std::vector<int>(8, 10));
    auto view = initWithGIFName("wave");
    ASSERT_TRUE(view);
    EXPECT_EQ(view->frame(), (gfx::Rect{0, 0, 80, 80}));
    EXPECT_EQ(view->animationImages().size(), 8u);
    // A quarter of the first delay per frame: 8 * 0.1 / 4 = 0.2, or 0.025 seconds a frame. After
    // 0.11 seconds frame 4 shows; at 0.21 the loop has started again.
    EXPECT_DOUBLE_EQ(view->animationDuration(), 0.2);
    EXPECT_TRUE(view->isAnimating());
    EXPECT_EQ(view->currentAnimationFrame(), 0u);
    advance(0.11);
    EXPECT_EQ(view->currentAnimationFrame(), 4u);
    advance(0.1);
    EXPECT_EQ(view->currentAnimationFrame(), 0u);
}

TEST_F(JxGIFTest, TheFirstFramesDelayTimesTheFrameCountSetsTheDuration)
{
    // Later delays do not count.
    writeGif("slow", {40, 10, 10});
    auto view = initWithGIFName("slow");
    ASSERT_TRUE(view);
    EXPECT_DOUBLE_EQ(view->animationDuration(), 3 * 0.4 / 4);
}

TEST_F(JxGIFTest, NothingPlaysForOneFrameAMissingFileOrAFileThatIsNoGif)
{
    writeGif("still", {10});
    std::ofstream(testing_support::packageDir() / "text.gif") << "GIF89a, or so it claims";
    // One frame is not enough to animate, so even the readable "still" gives no view.
    for (const char* name : {"still", "missing", "text", "../still"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(initWithGIFName(name));
    }
}

TEST_F(JxGIFTest, TheShippedRefreshPictureAnimates)
{
    packageResource("JxRefresh.gif");
    auto view = initWithGIFName("JxRefresh");
    ASSERT_TRUE(view);
    EXPECT_GE(view->animationImages().size(), 2u);
    EXPECT_GT(view->animationDuration(), 0);
}

} // namespace
