#include "company/EntDetailViewController.h"
#include "company/EntDynamicViewController.h"
#include "company/EntJobListViewController.h"
#include "platform/ui/ControllerDriver.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "tests/web/ScreenFixture.h"

namespace {

using CompanyScreensTest = ScreenFixture;

TEST_F(CompanyScreensTest, CompanyListIsTitledByItsKind)
{
    const std::pair<int, std::string> cases[] = {
        {0, "企业风采"}, {1, "招聘职位"}, {2, "企业攻略"}, {3, "企业图集"}, {9, "每日精彩"}, {4, "每日精彩"}, {-1, "每日精彩"}};
    for (const auto& [type, title] : cases) {
        SCOPED_TRACE(type);
        showRoot(ui::ViewController::create());
        auto list = EntJobListViewController::create();
        list->setType(type);
        push(list);
        EXPECT_EQ(list->title(), title);
        EXPECT_TRUE(showsText(title));
        EXPECT_EQ(list->type(), type);
        ASSERT_NE(list->NoDataTips(), nullptr);
        EXPECT_EQ(list->NoDataTips()->text(), "暂无数据~");
    }
}

TEST_F(CompanyScreensTest, CompanyPageKeepsItsTitleAndOpensEachSectionList)
{
    auto company = EntDetailViewController::create();
    company->setEntID("E-17");
    company->setEntName("星河科技");
    push(company);
    EXPECT_EQ(company->title(), "企业详情");
    EXPECT_FALSE(showsText("星河科技")) << "the name is kept, never shown";
    EXPECT_EQ(company->entID(), "E-17");
    EXPECT_EQ(company->entName(), "星河科技");

    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(showsText(EntDetailViewController::kSectionTitles.at(static_cast<std::size_t>(row))));
        ASSERT_TRUE(ui::ControllerDriver::tapRow(*company->table(), ui::IndexPath::forRow(row, 0)));
        testing_support::advance(1);
        auto list = std::dynamic_pointer_cast<EntJobListViewController>(navigation->topViewController());
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->type(), row);
        EXPECT_TRUE(list->hidesBottomBarWhenPushed());
        navigation->popViewController(false);
        testing_support::runUntilIdle();
    }
}

TEST_F(CompanyScreensTest, FollowedCompanyNewsShowsItsTitle)
{
    auto news = push(EntDynamicViewController::create());
    EXPECT_EQ(news->title(), "名企动态");
    EXPECT_TRUE(showsText("名企动态"));
    ASSERT_NE(news->NoDataTips(), nullptr);
    EXPECT_EQ(news->NoDataTips()->text(), "暂无名企动态信息~");
}

} // namespace
