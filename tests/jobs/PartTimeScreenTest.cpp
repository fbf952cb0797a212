#include "jobs/PartTimeViewController.h"
#include "platform/ui/Label.h"
#include "tests/web/ScreenFixture.h"

namespace {

using PartTimeScreenTest = ScreenFixture;

TEST_F(PartTimeScreenTest, ShowsTheDetailTitleForThePostingItWasGiven)
{
    auto posting = PartTimeViewController::create();
    EXPECT_EQ(posting->typeID(), 0) << "left at its default when an opener sets only the id";
    posting->setTypeID(2);
    posting->setJobID("J-8801");
    push(posting);
    EXPECT_EQ(posting->title(), "详情");
    EXPECT_TRUE(showsText("详情"));
    EXPECT_EQ(posting->typeID(), 2);
    EXPECT_EQ(posting->JobID(), "J-8801");
    ASSERT_NE(posting->NoDataTips(), nullptr);
    EXPECT_EQ(posting->NoDataTips()->text(), "该职位不存在~");
    EXPECT_TRUE(posting->NoDataTips()->isHidden());
}

} // namespace
