#include "home/SchemeCommands.h"

#include "campus/CareerTalkDetailViewController.h"
#include "core/UserDataManager.h"
#include "jobs/PartTimeViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TabBarController.h"
#include "core/Common.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "tests/support/TestSupport.h"
#include "web/ShareWebViewController.h"

#include <gtest/gtest.h>

namespace {

// A four-tab frame in a window with a plain home screen at the root of tab 0; commands arrive
// as the application delegate hands them over: stored under "SchemaURLOpen", then announced.
class SchemeTest : public testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 4; ++i)
            stacks.push_back(ui::NavigationController::create(i == 0 ? home : ui::ViewController::create()));
        frame->setViewControllers({stacks.begin(), stacks.end()});
        window->makeKeyAndVisible();
        ui::ViewController::setRootViewController(*window, frame);
        commands->viewDidLoad();
        // a screen pushed on the "me" tab, which shows, and one left on the home stack
        frame->setSelectedIndex(3);
        stacks[3]->pushViewController(ui::ViewController::create(), false);
        stacks[0]->pushViewController(ui::ViewController::create(), false);
        settle();
    }

    static void open(const std::string& address)
    {
        const std::string scheme = "tovanapp://";
        ASSERT_EQ(address.rfind(scheme, 0), 0u);
        fnd::Value command{{"param", address.substr(scheme.size())}};
        fnd::UserDefaults::standard().setObject(SchemeCommands::kSchemaURLOpen, command);
        fnd::NotificationCenter::defaultCenter().post(SchemeCommands::kSchemaURLOpen, nullptr, command);
    }

    static void settle()
    {
        testing_support::advance(ui::NavigationController::transitionDuration);
        testing_support::runUntilIdle();
    }

    std::vector<std::string> postingsOnHomeStack() const
    {
        std::vector<std::string> ids;
        for (const auto& screen : stacks[0]->viewControllers())
            if (auto posting = std::dynamic_pointer_cast<PartTimeViewController>(screen))
                ids.push_back(posting->JobID());
        return ids;
    }

    static bool stored() { return !Common::objectFromUserDefaults(SchemeCommands::kSchemaURLOpen).is_null(); }

    std::shared_ptr<ui::Window> window = ui::Window::create();
    std::shared_ptr<ui::TabBarController> frame = ui::TabBarController::create();
    std::shared_ptr<ui::ViewController> home = ui::ViewController::create();
    std::vector<std::shared_ptr<ui::NavigationController>> stacks;
    std::shared_ptr<SchemeCommands> commands = SchemeCommands::create(home);
};

TEST_F(SchemeTest, JobdetailGoesHomeAndOpensThePostingTwoSecondsLater)
{
    open("tovanapp://jobdetail?param=77");
    testing_support::runUntilIdle();
    EXPECT_EQ(frame->selectedIndex(), 0);
    EXPECT_FALSE(stored());
    settle();
    EXPECT_EQ(stacks[0]->viewControllers().size(), 1u) << "popped to its root";

    testing_support::advance(1.5);
    EXPECT_TRUE(postingsOnHomeStack().empty());
    testing_support::advance(0.5);
    EXPECT_EQ(postingsOnHomeStack(), std::vector<std::string>{"77"});
    auto posting = std::dynamic_pointer_cast<PartTimeViewController>(stacks[0]->topViewController());
    ASSERT_TRUE(posting);
    EXPECT_EQ(posting->typeID(), 0);
    EXPECT_TRUE(posting->hidesBottomBarWhenPushed());
}

TEST_F(SchemeTest, EachDelayedCommandOpensItsOwnTarget)
{
    open("tovanapp://jobdetail?param=77");
    testing_support::advance(1.0);
    open("tovanapp://jobdetail?param=78");
    testing_support::advance(1.0);
    EXPECT_EQ(postingsOnHomeStack(), std::vector<std::string>{"77"});
    testing_support::advance(1.0);
    EXPECT_EQ(postingsOnHomeStack(), (std::vector<std::string>{"77", "78"}));
    settle();

    open("tovanapp://careertalk?param=88?param=99");
    testing_support::advance(2.0);
    settle();
    auto talk = std::dynamic_pointer_cast<CareerTalkDetailViewController>(stacks[0]->topViewController());
    ASSERT_TRUE(talk);
    EXPECT_EQ(talk->careerTalk().careerTalkId(), "88");
    EXPECT_EQ(commands->arrParama(), (std::vector<std::string>{"careertalk", "88", "99"}));
}

TEST_F(SchemeTest, ArticleLeavesTheCommandForTheCareerGuidancePage)
{
    UserDataManager::sharedUserDataManager()->setDicJobGuide(nullptr);
    open("tovanapp://article?param=https://m.corvana.example/article/5");
    testing_support::runUntilIdle();
    settle();
    EXPECT_EQ(frame->selectedIndex(), 1);
    EXPECT_EQ(stacks[0]->viewControllers().size(), 1u);
    EXPECT_EQ(fnd::stringValue(UserDataManager::sharedUserDataManager()->dicJobGuide()["param"]),
              "article?param=https://m.corvana.example/article/5");
    EXPECT_FALSE(stored());
}

TEST_F(SchemeTest, WebCommandsGoHomeAndOpenOnlyWebAddresses)
{
    for (std::string word : {"videospeech", "microinterview"}) {
        SCOPED_TRACE(word);
        frame->setSelectedIndex(2);
        open("tovanapp://" + word + "?param=http://video.example/talk/1");
        testing_support::runUntilIdle();
        EXPECT_EQ(frame->selectedIndex(), 0);
        auto page = std::dynamic_pointer_cast<ShareWebViewController>(stacks[0]->topViewController());
        ASSERT_TRUE(page);
        EXPECT_EQ(page->url(), "http://video.example/talk/1");
        EXPECT_EQ(page->isPassPort(), "0");
        EXPECT_EQ(page->isCheckLogin(), "0");
        settle();
    }
    open("tovanapp://videospeech?param=javascript:alert(1)");
    testing_support::runUntilIdle();
    settle();
    EXPECT_EQ(stacks[0]->viewControllers().size(), 1u);
}

TEST_F(SchemeTest, CommandsWithoutAnArgumentOrOfAnotherWordOnlyRemoveTheStoredEntry)
{
    for (const char* address : {"tovanapp://jobdetail", "tovanapp://unknown?param=1", "tovanapp://article?param=file:///x"}) {
        SCOPED_TRACE(address);
        open(address);
        testing_support::runUntilIdle();
        EXPECT_FALSE(stored());
        EXPECT_EQ(frame->selectedIndex(), 3);
        testing_support::advance(2.0);
        EXPECT_EQ(stacks[0]->viewControllers().size(), 2u);
    }
}

TEST_F(SchemeTest, ACommandStoredBeforeTheHomeScreenLoadedIsHandledOnceAtLoad)
{
    auto late = SchemeCommands::create(home);
    fnd::UserDefaults::standard().setObject(SchemeCommands::kSchemaURLOpen, fnd::Value{{"param", "jobdetail?param=5"}});
    late->viewDidLoad();
    EXPECT_FALSE(stored());
    testing_support::advance(2.0);
    EXPECT_EQ(postingsOnHomeStack(), std::vector<std::string>{"5"});
}

} // namespace
