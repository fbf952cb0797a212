#include "assessment/JobExamViewController.h"
#include "platform/ui/SegmentedControl.h"
#include "tests/web/ScreenFixture.h"

namespace {

using JobExamScreenTest = ScreenFixture;

TEST_F(JobExamScreenTest, CentreShowsItsTitleAndOpensOnTheAssessments)
{
    auto centre = push(JobExamViewController::create());
    EXPECT_EQ(centre->title(), "职业测评");
    EXPECT_TRUE(showsText("职业测评"));
    auto switches = ui::ViewQuery::findAllOfClass<ui::SegmentedControl>(*centre->view());
    ASSERT_EQ(switches.size(), 1u);
    EXPECT_EQ(switches[0]->displayedText(), "测评中心 | 测评结果");
    EXPECT_EQ(switches[0]->selectedSegmentIndex(), 0);
}

} // namespace
