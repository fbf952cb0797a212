#include "share/ShareViewController.h"
#include "tests/web/ScreenFixture.h"

namespace {

using ShareScreenTest = ScreenFixture;

TEST_F(ShareScreenTest, PanelShowsItsTitleAndKeepsTheTextKey)
{
    auto panel = ShareViewController::create();
    panel->setKey("CLIENT_IF_CONTENT");
    push(panel);
    EXPECT_EQ(panel->title(), "分享");
    EXPECT_TRUE(showsText("分享"));
    EXPECT_EQ(panel->key(), "CLIENT_IF_CONTENT");
}

} // namespace
