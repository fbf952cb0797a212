/*
 * Tests the card that asks a QQ user whether to bind an existing account. The fixture launches the
 * application, pushes a list screen onto the first tab's navigation and stores a user record with
 * empty fields; each test raises the card with BindQQNickName, and all but the first then tap one
 * of its buttons, found by text. The declining tests script the service's replies before the tap,
 * then pump the run loop until a notification or a removed record shows the outcome. The card and
 * the dimmed view are looked up by tag, so null means they are off the window.
 */
#include "tests/app/AppTest.h"

#include "account/BindPhoneViewController.h"
#include "core/BaseViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewQuery.h"
#include "platform/ui/Window.h"

namespace app_testing {
namespace {

using loopback::Reply;

// A screen that counts how often its table asks for its rows.
class ListScreen : public BaseViewController {
public:
    int tableViewNumberOfRowsInSection(ui::TableView&, int) override
    {
        // A higher count after an action is how a test knows that the table was reloaded.
        ++rowQuestions;
        return 0;
    }
    int rowQuestions = 0;
};

class BindOverlayTest : public AppTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first: the launch reads the package and reaches the loopback
        // service that it prepares.
        AppTest::SetUp();
        launch();
        screen = std::make_shared<ListScreen>();
        navigation = std::dynamic_pointer_cast<ui::NavigationController>(tabFrame().viewControllers().front());
        navigation->pushViewController(screen, false);
        testing_support::advance(1);
        screen->initTableView();
        // What the sign-in screen stores before it asks for the choice.
        storeUser({{"userId", ""}, {"skin", ""}});
    }

    std::shared_ptr<ui::Window> window() { return ui::Application::shared().firstWindow(); }
    // Looked up again on each call, so the result follows the window's present state instead of
    // keeping a removed view alive.
    std::shared_ptr<ui::View> dim() { return window()->viewWithTag(BaseViewController::kBindDimTag); }
    std::shared_ptr<ui::View> card() { return window()->viewWithTag(BaseViewController::kBindCardTag); }

    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<ListScreen> screen;
};

TEST_F(BindOverlayTest, LiesOnTheWindowOverTheBarsAndIgnoresTapsOutsideTheCard)
{
    screen->BindQQNickName("OPENID-1", "小明");
    ASSERT_TRUE(dim() && card());
    // Hanging from the window, not from the screen's own view, is what lets the overlay cover the
    // bars.
    EXPECT_EQ(dim()->superview(), window());
    EXPECT_EQ(card()->superview(), window());
    EXPECT_EQ(dim()->frame(), gfx::Rect(0, 0, 320, 568));
    // The card is centred across the screen: 320 less a margin of 20 on both sides leaves 280.
    EXPECT_EQ(card()->frame(), gfx::Rect(20, 160, 280, 170));
    EXPECT_DOUBLE_EQ(dim()->alpha(), 0.4);
    ASSERT_TRUE(ui::ViewQuery::findByText(*card(), "亲爱的QQ用户，欢迎登录Corvana！"));
    ASSERT_TRUE(ui::ViewQuery::findByText(*card(), "是否绑定已有Corvana账号"));
    EXPECT_EQ(screen->openid(), "OPENID-1");
    EXPECT_EQ(screen->nickname(), "小明");

    // The tab bar and the navigation bar lie under the dimmed view.
    EXPECT_EQ(ui::Driver::tapAt({160, 550}), dim());
    EXPECT_EQ(ui::Driver::tapAt({160, 30}), dim());
    testing_support::advance(1);
    EXPECT_TRUE(dim() && card());
    EXPECT_EQ(navigation->topViewController(), screen);
    EXPECT_EQ(tabFrame().selectedIndex(), 0);
}

TEST_F(BindOverlayTest, BindingOpensTheBindScreenWithTheAccount)
{
    screen->BindQQNickName("OPENID-1", "小明");
    auto bind = ui::ViewQuery::findByText(*card(), "绑定");
    ASSERT_TRUE(bind);
    ui::Driver::tap(*bind);
    testing_support::advance(1);
    EXPECT_FALSE(dim());
    EXPECT_FALSE(card());
    // The cast gives null for any other kind of screen, so the next line also proves which screen
    // was pushed.
    auto pushed = std::dynamic_pointer_cast<BindPhoneViewController>(navigation->topViewController());
    ASSERT_TRUE(pushed);
    EXPECT_EQ(pushed->opendID(), "OPENID-1");
    EXPECT_EQ(pushed->nickName(), "小明");
    EXPECT_TRUE(pushed->hidesBottomBarWhenPushed());
}

TEST_F(BindOverlayTest, DecliningRegistersTheQQAccountAndSignsItInOnAWorker)
{
    // Declining runs a chain: register the account, get its user id, then load the base info. All
    // three replies must be in place before the tap.
    service.on("/join/registerWithQQ", Reply::success(nullptr));
    service.on("/join/getByQQ", Reply::success({{"userId", "1024"}}));
    service.on("/join/getBaseInfo", Reply::success({{"userId", "1024"}, {"nickName", "小明"}, {"skin", "2"}}));
    screen->BindQQNickName("OPENID-1", "小明");
    testing_support::runUntilIdle();
    // Counted once the screen is idle, so that questions from its first layout are not mistaken
    // for the reload after sign-in.
    const int asked = screen->rowQuestions;
    int posted = 0;
    auto observer = fnd::NotificationCenter::defaultCenter().addObserverForName(
        "UserDidLoginNotification", [&](const fnd::Notification&) { ++posted; });

    ui::Driver::tap(*ui::ViewQuery::findByText(*card(), "不用了"));
    // Nothing is pumped since the tap, so the card must go at once while the overlay appears.
    EXPECT_FALSE(dim());
    EXPECT_FALSE(card());
    ASSERT_TRUE(screen->HUD());
    EXPECT_TRUE(screen->HUD()->isShowing()) << "the overlay is up while the registration runs";
    // The work ends on a worker, so the loop is pumped until the notification comes; draining it
    // afterwards lets a second, unwanted post show up in the count.
    ASSERT_TRUE(testing_support::runUntil([&] { return posted > 0; }, 10));
    testing_support::runUntilIdle();

    const auto stored = fnd::UserDefaults::standard().objectForKey("UserData");
    ASSERT_TRUE(stored);
    // None of the scripted replies holds "numberType", so the client itself must have added it to
    // the record.
    EXPECT_EQ((*stored)["numberType"], "2");
    EXPECT_EQ((*stored)["userId"], "1024");
    EXPECT_GT(screen->rowQuestions, asked);
    EXPECT_EQ(posted, 1);
    ASSERT_EQ(service.requestsFor("/join/registerWithQQ").size(), 1U);
}

TEST_F(BindOverlayTest, ARefusedRegistrationDropsThePlaceholder)
{
    service.on("/join/registerWithQQ", Reply::envelope(3001, "已注册"));
    screen->BindQQNickName("OPENID-1", "小明");
    testing_support::runUntilIdle();
    const int asked = screen->rowQuestions;

    ui::Driver::tap(*ui::ViewQuery::findByText(*card(), "不用了"));
    // The fixture stored this record, so its absence means that the refusal removed it.
    ASSERT_TRUE(testing_support::runUntil([] { return !fnd::UserDefaults::standard().objectForKey("UserData"); }, 10));
    testing_support::runUntilIdle();

    EXPECT_FALSE(dim());
    EXPECT_FALSE(card());
    EXPECT_TRUE(ui::Application::shared().alerts().empty());
    EXPECT_EQ(screen->rowQuestions, asked);
    // The chain stops at the refused registration: no id is asked for, and the table is not
    // reloaded.
    EXPECT_TRUE(service.requestsFor("/join/getByQQ").empty());
}

} // namespace
} // namespace app_testing
