#include "account/UserLoginViewController.h"
#include "assessment/JobExamViewController.h"
#include "community/ActivityViewController.h"
#include "community/ArticleDetailViewController.h"
#include "community/DiscoverViewController.h"
#include "community/JobForumViewController.h"
#include "core/Common.h"
#include "core/UserDataManager.h"
#include "platform/ui/ControllerDriver.h"
#include "platform/ui/IndexPath.h"
#include "tests/support/ClientPackage.h"
#include "tests/web/ScreenFixture.h"
#include "web/ShareWebViewController.h"

#include <functional>

namespace {

using CommunityScreensTest = ScreenFixture;

TEST_F(CommunityScreensTest, EachScreenShowsItsTitle)
{
    const TitledScreen cases[] = {
        {[] { return ActivityViewController::create(); }, "活动专区"},
        {[] { return JobForumViewController::create(); }, "职位讲堂"},
        {[] {
             auto article = ArticleDetailViewController::create();
             article->setArticleID("A-55");
             article->setFlag(1);
             return article;
         },
            "详情"},
    };
    expectTitles(cases);
}

TEST_F(CommunityScreensTest, DiscoverIsATabRootMenuWithoutABackButton)
{
    auto discover = DiscoverViewController::create();
    showRoot(discover);
    EXPECT_EQ(discover->title(), "发现");
    EXPECT_EQ(discover->leftBtn(), nullptr);
    for (const char* text : {"发现", "活动专区", "精彩活动，就在这里", "职业测评", "企业点评", "企业薪资", "汇集企业实际薪资"})
        EXPECT_TRUE(showsText(text)) << text;
}

TEST_F(CommunityScreensTest, DiscoverRowsOpenTheirScreens)
{
    testing_support::writeClientPackage({{"webRoot", "http://127.0.0.1:9"}});
    const struct {
        int section, row;
        std::function<bool(ui::ViewController&)> opened;
    } cases[] = {
        {0, 0, [](ui::ViewController& top) { return dynamic_cast<ActivityViewController*>(&top) != nullptr; }},
        {1, 0, [](ui::ViewController& top) { return dynamic_cast<UserLoginViewController*>(&top) != nullptr; }},
        {1, 1, [](ui::ViewController& top) {
             auto* page = dynamic_cast<ShareWebViewController*>(&top);
             return page && page->url() == "http://127.0.0.1:9/Salary/commentindex" && page->NavTitle() == "0";
         }},
        {1, 2, [](ui::ViewController& top) {
             auto* page = dynamic_cast<ShareWebViewController*>(&top);
             return page && page->url() == "http://127.0.0.1:9/salary/salaryIndex";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.section << "," << c.row);
        auto discover = DiscoverViewController::create();
        showRoot(discover);
        ASSERT_TRUE(ui::ControllerDriver::tapRow(*discover->table(), ui::IndexPath::forRow(c.row, c.section)));
        testing_support::advance(1);
        auto top = navigation->topViewController();
        ASSERT_NE(top, discover);
        EXPECT_TRUE(c.opened(*top));
        EXPECT_TRUE(top->hidesBottomBarWhenPushed());
    }
}

TEST_F(CommunityScreensTest, DiscoverOpensTheAssessmentsOnlyForASignedInUser)
{
    Common::setObjectToUserDefaultsWithKey({{"userId", "1001"}}, UserDataManager::kUserDataKey);
    auto discover = DiscoverViewController::create();
    showRoot(discover);
    ASSERT_TRUE(ui::ControllerDriver::tapRow(*discover->table(), ui::IndexPath::forRow(0, 1)));
    testing_support::advance(1);
    EXPECT_NE(std::dynamic_pointer_cast<JobExamViewController>(navigation->topViewController()), nullptr);
}

TEST_F(CommunityScreensTest, ArticleKeepsWhatTheRouterGaveIt)
{
    auto article = ArticleDetailViewController::create();
    EXPECT_EQ(article->flag(), 0);
    article->setArticleID("A-55");
    article->setFlag(1);
    push(article);
    EXPECT_EQ(article->articleID(), "A-55");
    EXPECT_EQ(article->flag(), 1);
}

} // namespace
