#include "share/InviteViewController.h"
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

namespace {

TEST_F(ShareScreenTest, InvitationAfterASignInReturnsThreeScreensDownClampedToTheRoot)
{
    struct Case {
        std::size_t below; // screens under the invitation screen
        bool isInviteCode;
        std::size_t left; // screens after its back button
    };
    const Case cases[] = { { 4, true, 2 }, { 5, true, 3 }, { 2, true, 1 }, { 4, false, 4 } };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.below);
        showRoot(ui::ViewController::create());
        for (std::size_t i = 1; i < row.below; ++i)
            push(ui::ViewController::create());
        auto invite = InviteViewController::create();
        invite->setIsInviteCode(row.isInviteCode ? 1 : 0);
        push(invite);
        EXPECT_TRUE(showsText("邀请记录"));
        invite->PopViewController();
        testing_support::runUntil([] { return false; }, 0.6);
        EXPECT_EQ(navigation->viewControllers().size(), row.left);
    }
}

} // namespace
