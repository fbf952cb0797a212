/*
 * Drives the hub list screen against a loopback service and checks its unread badge, its rows and
 * the membership pop-up, both by what is on screen and by what the service received. Each test
 * scripts the answers first, because the hub asks for the unread count as soon as it appears; then
 * it shows a root, pushes the hub and taps. Answers arrive later than the tap, so checks sit
 * behind waits on the request log, the HUD or a quiet spell.
 */
#include "account/UpgradeViewController.h"
#include "account/WhoSeeMeVC.h"
#include "core/AppConfig.h"
#include "core/Common.h"
#include "core/UserDataManager.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ControllerDriver.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ViewQuery.h"
#include "platform/ui/TableView.h"
#include "resume/MyPageListViewController.h"
#include "resume/SumeWebView.h"
#include "store/SQLiteUtil.h"
#include "tests/support/ClientPackage.h"
#include "tests/web/ServiceScreenFixture.h"
#include "tools/loopback/LoopbackService.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using loopback::Reply;

constexpr const char* kPopupText = "“谁看过我”让您随时了解哪家企业对您感兴趣，升级金领会员可永久查看“谁看过我”";

// The hub pushed over a root screen, signed in as 1001, against a loopback service.
class MyPageListTest : public ServiceScreenFixture {
protected:
    // Scripts only the answers that no test varies. The unread count and getVip are left to each
    // test, which registers them before the hub can ask.
    void SetUp() override
    {
        ServiceScreenFixture::SetUp();
        service.onPath("/touch/teach/login", Reply::raw("<html><head><title>会员中心</title></head></html>"));
        service.on("/msg/memberUpgrade", Reply::success({{"meberUpgradeUrl", "http://m.example/up"}}));
        service.on("/inviteCode/getTicks", Reply::success({{"ticks", "T"}}));
    }

    // Folds visibility and title into one value: nullopt means hidden, whatever title the dot
    // still carries, so a stale number cannot pass for a shown badge.
    std::optional<std::string> badge() const
    {
        if (hub->dot()->isHidden())
            return std::nullopt;
        return hub->dot()->currentTitle();
    }

    // Taps the who-viewed-me row and waits for the membership query to be answered.
    void tapWhoSeeMe()
    {
        // Counted before the tap, because the log may still hold queries from earlier taps or
        // cases; settleQuery() then waits for one more than this.
        const auto asked = service.requestsFor("/personal/baseinfo/getVip").size();
        ASSERT_TRUE(ui::ControllerDriver::tapRow(*hub->table(), {MyPageListViewController::kWhoSeeMeSection, 0}));
        settleQuery(asked);
    }

    // Waits in three stages: the query has reached the service, the HUD is gone or was never made,
    // and the screen has been quiet long enough for a push, pop-up or alert to follow. Only the
    // first stage fails the test. A failed ASSERT leaves just this helper, so callers still check
    // the outcome themselves.
    void settleQuery(std::size_t askedBefore)
    {
        ASSERT_TRUE(testing_support::runUntil(
            [&] { return service.requestsFor("/personal/baseinfo/getVip").size() > askedBefore; }, 5));
        testing_support::runUntil([&] { return !hub->HUD() || !hub->HUD()->isShowing(); }, 5);
        testing_support::runUntilQuiet(0.6);
    }

    // Needs both the dim layer held by the hub and the card tagged 111 in its view; a pop-up with
    // either one missing counts as closed.
    bool popupShown() const { return hub->checkbgview() && hub->view()->viewWithTag(111) != nullptr; }


    // An owning reference, so a hub popped off the stack stays alive and can still be inspected.
    std::shared_ptr<MyPageListViewController> hub;
};

// One is the smallest count shown: zero, a negative count and an answer without unreadCount all
// leave the badge hidden. 120 is shown in full, not capped.
TEST_F(MyPageListTest, TheBadgeShowsACountOfOneOrMore)
{
    struct Case {
        fnd::Value data;
        std::optional<std::string> badge;
    };
    const std::vector<Case> cases{
        {{{"unreadCount", 3}}, "3"},
        {{{"unreadCount", 120}}, "120"},
        {{{"unreadCount", 0}}, std::nullopt},
        {{{"unreadCount", -1}}, std::nullopt},
        {{{"changeCount", 5}}, std::nullopt},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(fnd::jsonText(row.data));
        // The log is emptied for each case, as the check below expects exactly one unread query.
        service.clearRequests();
        service.on("/resume/unreadCount", Reply::success(row.data));
        // A hidden badge gives nothing to wait for, so the wait is for one more traffic row than
        // before the push.
        const auto rowsBefore = trafficRows();
        showRoot(ui::ViewController::create());
        hub = push(MyPageListViewController::create());
        ASSERT_TRUE(testing_support::runUntil([&] { return trafficRows() == rowsBefore + 1; }, 5));
        testing_support::runUntilIdle();
        EXPECT_EQ(badge(), row.badge);
        const auto asked = service.requestsFor("/resume/unreadCount");
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].parameter, (fnd::Value{{"userId", "1001"}}));
        // 3 and 120 must fit the same rectangle: the frame does not grow with the digits.
        if (row.badge) {
            EXPECT_EQ(hub->dot()->frame(), (gfx::Rect{127, 160, 20, 20}));
        }
    }
}

TEST_F(MyPageListTest, EveryAppearanceAsksAgainAndAFailureKeepsTheBadge)
{
    service.on("/resume/unreadCount", Reply::success({{"unreadCount", 3}}));
    showRoot(ui::ViewController::create());
    hub = push(MyPageListViewController::create());
    ASSERT_TRUE(testing_support::runUntil([&] { return badge() == "3"; }, 5));

    // Covers the hub with an empty screen and uncovers it without animation, which makes the same
    // hub appear again and send another query.
    auto reappear = [&] {
        navigation->pushViewController(ui::ViewController::create(), false);
        navigation->popViewController(false);
        testing_support::runUntilIdle();
    };
    service.on("/resume/unreadCount", Reply::dropConnection());
    reappear();
    // The badge should not change here, so the wait is for the second request; the quiet spell
    // after it gives the dropped connection time to be handled.
    ASSERT_TRUE(testing_support::runUntil([&] { return service.requestsFor("/resume/unreadCount").size() == 2; }, 5));
    testing_support::runUntilQuiet(0.3);
    EXPECT_EQ(badge(), "3");

    service.on("/resume/unreadCount", Reply::success({{"unreadCount", 0}}));
    reappear();
    ASSERT_TRUE(testing_support::runUntil([&] { return !badge(); }, 5));
    // One query for the first appearance and one for each of the two returns, the failed one
    // included.
    EXPECT_EQ(service.requestsFor("/resume/unreadCount").size(), 3u);
}

TEST_F(MyPageListTest, TheResumeRowOpensTheWebResumeWithEveryFlagOff)
{
    service.on("/resume/unreadCount", Reply::success({{"unreadCount", 0}}));
    showRoot(ui::ViewController::create());
    hub = push(MyPageListViewController::create());
    EXPECT_TRUE(showsText("个人简历"));
    EXPECT_TRUE(showsText("谁看过我"));
    ASSERT_TRUE(ui::ControllerDriver::tapRow(*hub->table(), {MyPageListViewController::kResumeSection, 0}));
    ASSERT_TRUE(testing_support::runUntil(
        [&] { return std::dynamic_pointer_cast<SumeWebView>(navigation->topViewController()) != nullptr; }, 5));
    auto page = std::dynamic_pointer_cast<SumeWebView>(navigation->topViewController());
    EXPECT_EQ(page->url(), service.baseURL() + "/resume/mynewresume");
    // The flags are strings, so off is the text "0" and not false or an empty string.
    for (const auto& flag : {page->isCheckLogin(), page->isShowNav(), page->NavTitle(), page->isPassPort(),
                             page->isOrginURL()})
        EXPECT_EQ(flag, "0");
    EXPECT_TRUE(page->hidesBottomBarWhenPushed());
    ASSERT_TRUE(page->popBack());
}

TEST_F(MyPageListTest, WhoViewedMeFollowsTheMembership)
{
    service.on("/resume/unreadCount", Reply::success({{"unreadCount", 0}}));
    struct Case {
        const char* name;
        Reply reply;
        bool list;
        bool popup;
        std::vector<std::string> alerts;
    };
    // vip 2 opens the list and vip 1 the pop-up. A dropped connection and a refusal with code 3001
    // both end in the same network alert, with neither list nor pop-up.
    const std::vector<Case> cases{
        {"gold", Reply::success({{"vip", 2}}), true, false, {}},
        {"white", Reply::success({{"vip", 1}}), false, true, {}},
        {"transport failure", Reply::dropConnection(), false, false, {"提示 / 请检查网络连接！"}},
        {"refused", Reply::envelope(3001, "X"), false, false, {"提示 / 请检查网络连接！"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        service.on("/personal/baseinfo/getVip", row.reply);
        // A fresh root and hub for each case, so popupShown() never looks at the hub that an
        // earlier case left with its pop-up open.
        showRoot(ui::ViewController::create());
        hub = push(MyPageListViewController::create());
        tapWhoSeeMe();
        const bool list = std::dynamic_pointer_cast<WhoSeeMeVC>(navigation->topViewController()) != nullptr;
        EXPECT_EQ(list, row.list);
        if (list) {
            EXPECT_TRUE(navigation->topViewController()->hidesBottomBarWhenPushed());
        }
        EXPECT_EQ(popupShown(), row.popup);
        EXPECT_EQ(alerts(), row.alerts);
        if (row.popup) {
            EXPECT_TRUE(showsText(kPopupText));
            EXPECT_TRUE(showsText("看看谁看过我"));
            EXPECT_TRUE(showsText("返回"));
        }
    }
}

TEST_F(MyPageListTest, ThePopupClosesByItsButtonOrItsDimLayer)
{
    service.on("/resume/unreadCount", Reply::success({{"unreadCount", 0}}));
    service.on("/personal/baseinfo/getVip", Reply::success({{"vip", 1}}));
    showRoot(ui::ViewController::create());
    hub = push(MyPageListViewController::create());
    // Both passes use the same hub, so the second also shows that the pop-up can be opened again
    // after it was closed.
    for (bool byDimLayer : {false, true}) {
        SCOPED_TRACE(byDimLayer ? "dim layer" : "返回");
        tapWhoSeeMe();
        ASSERT_TRUE(popupShown());
        // Kept before closing, so that its removal from the view tree can be checked even if the
        // hub lets go of it.
        auto layer = hub->checkbgview();
        if (byDimLayer) {
            ui::Driver::tapAt({160, 80});
        } else {
            // The search is limited to the card, so another label with the same text elsewhere on
            // screen cannot be tapped.
            auto card = hub->view()->viewWithTag(111);
            ui::Driver::tap(*ui::ViewQuery::findByText(*card, "返回"));
        }
        testing_support::runUntilIdle();
        EXPECT_FALSE(popupShown());
        EXPECT_EQ(layer->superview(), nullptr);
    }
}

TEST_F(MyPageListTest, JoiningAsAWhiteMemberOpensTheUpgradePageAndKeepsThePopup)
{
    service.on("/resume/unreadCount", Reply::success({{"unreadCount", 0}}));
    service.on("/personal/baseinfo/getVip", Reply::success({{"vip", 1}}));
    showRoot(ui::ViewController::create());
    hub = push(MyPageListViewController::create());
    tapWhoSeeMe();
    ASSERT_TRUE(popupShown());

    // Joining asks for the membership afresh instead of relying on the answer that opened the
    // pop-up, so it needs the same count-then-settle steps as a row tap.
    auto join = [&] {
        const auto asked = service.requestsFor("/personal/baseinfo/getVip").size();
        ui::Driver::tap(*ui::ViewQuery::findByText(*hub->view()->viewWithTag(111), "看看谁看过我"));
        settleQuery(asked);
    };
    join();
    auto upgrade = std::dynamic_pointer_cast<UpgradeViewController>(navigation->topViewController());
    ASSERT_NE(upgrade, nullptr);
    EXPECT_TRUE(upgrade->hidesBottomBarWhenPushed());
    navigation->popViewController(false);
    testing_support::runUntilIdle();
    EXPECT_EQ(navigation->topViewController(), hub);
    EXPECT_TRUE(popupShown());

    // Became gold on the upgrade page: the pop-up closes and the list opens.
    service.on("/personal/baseinfo/getVip", Reply::success({{"vip", 2}}));
    join();
    EXPECT_NE(std::dynamic_pointer_cast<WhoSeeMeVC>(navigation->topViewController()), nullptr);
    EXPECT_FALSE(popupShown());
}

TEST_F(MyPageListTest, ARowTakesNoSecondTapWhileTheMembershipIsAsked)
{
    service.on("/resume/unreadCount", Reply::success({{"unreadCount", 0}}));
    service.on("/personal/baseinfo/getVip", Reply::success({{"vip", 2}}).after(0.5));
    showRoot(ui::ViewController::create());
    hub = push(MyPageListViewController::create());
    // Calls the delegate method directly, so the second selection reaches the hub even if the HUD
    // would have caught a touch. The answer is held back 0.5 seconds, which keeps the first query
    // open meanwhile.
    hub->tableViewDidSelectRowAtIndexPath(*hub->table(), {MyPageListViewController::kWhoSeeMeSection, 0});
    EXPECT_TRUE(hub->HUD()->isShowing());
    hub->tableViewDidSelectRowAtIndexPath(*hub->table(), {MyPageListViewController::kWhoSeeMeSection, 0});
    ASSERT_TRUE(testing_support::runUntil(
        [&] { return std::dynamic_pointer_cast<WhoSeeMeVC>(navigation->topViewController()) != nullptr; }, 5));
    testing_support::runUntilQuiet(0.6);
    EXPECT_EQ(service.requestsFor("/personal/baseinfo/getVip").size(), 1u);
    // Root, hub and one list; a second push would make four.
    EXPECT_EQ(navigation->viewControllers().size(), 3u);
}

TEST_F(MyPageListTest, AnAnswerForAHubThatHasClosedDoesNothing)
{
    service.on("/resume/unreadCount", Reply::success({{"unreadCount", 0}}));
    service.on("/personal/baseinfo/getVip", Reply::success({{"vip", 1}}).after(0.4));
    showRoot(ui::ViewController::create());
    hub = push(MyPageListViewController::create());
    hub->tableViewDidSelectRowAtIndexPath(*hub->table(), {MyPageListViewController::kWhoSeeMeSection, 0});
    // The hub leaves the stack while its answer is still 0.4 seconds away. vip 1 would normally
    // bring up the pop-up.
    navigation->popViewController(false);
    testing_support::runUntilIdle();
    ASSERT_TRUE(testing_support::runUntil(
        [&] { return service.requestsFor("/personal/baseinfo/getVip").size() == 1; }, 5));
    // Longer than the 0.4 second delay, so the late answer has had time to arrive before the
    // checks.
    testing_support::runUntilQuiet(0.8);
    EXPECT_FALSE(popupShown());
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

} // namespace
