#include "campus/CareerTalkDetailViewController.h"
#include "campus/CareerTalkPublishViewController.h"
#include "campus/CareerTalkViewController.h"
#include "campus/JobTypeCustomViewController.h"
#include "campus/JobTypeViewController.h"
#include "campus/SelectUniversityViewController.h"
#include "platform/ui/Label.h"
#include "platform/ui/SegmentedControl.h"
#include "tests/web/ScreenFixture.h"

#include <functional>

namespace {

using CampusScreensTest = ScreenFixture;

TEST_F(CampusScreensTest, EachScreenShowsItsTitle)
{
    const TitledScreen cases[] = {
        {[] { return CareerTalkViewController::create(); }, "宣讲会"},
        {[] { return CareerTalkDetailViewController::initWithCaeerTalk(CareerTalk()); }, "详情"},
        {[] { return SelectUniversityViewController::create(); }, "选择定制学校"},
        {[] { return CareerTalkPublishViewController::create(); }, "宣讲会信息发布"},
        {[] { return JobTypeCustomViewController::create(); }, "定制"},
        {[] {
             auto list = JobTypeViewController::create();
             list->setTypeID(1);
             return list;
         },
            "找兼职"},
        {[] {
             auto list = JobTypeViewController::create();
             list->setTypeID(2);
             return list;
         },
            "找实习"},
        {[] {
             auto list = JobTypeViewController::create();
             list->setTypeID(3);
             return list;
         },
            "招聘会"},
    };
    expectTitles(cases);
}

TEST_F(CampusScreensTest, CareerTalkListKindPutsASwitchInPlaceOfTheTitle)
{
    auto list = JobTypeViewController::create();
    list->setTypeID(0);
    list->setFlag(0);
    push(list);
    EXPECT_EQ(list->title(), std::nullopt);
    ASSERT_NE(list->segment(), nullptr);
    EXPECT_EQ(list->navigationItem().titleView(), list->segment());
    EXPECT_EQ(list->segment()->selectedSegmentIndex(), 0);
    EXPECT_EQ(list->flag(), 0);
}

TEST_F(CampusScreensTest, TalkDetailKeepsTheRecordItWasMadeWith)
{
    CareerTalk talk;
    talk.setCareerTalkId("CT-301");
    talk.setCareerTalkName("星河科技2026校园宣讲会");
    auto detail = push(CareerTalkDetailViewController::initWithCaeerTalk(talk));
    EXPECT_EQ(detail->careerTalk().careerTalkId(), "CT-301");
    EXPECT_EQ(detail->careerTalk().careerTalkName(), "星河科技2026校园宣讲会");
}

TEST_F(CampusScreensTest, UniversityChoiceKeepsWhereItWasOpenedFrom)
{
    auto choice = SelectUniversityViewController::create();
    EXPECT_FALSE(choice->isFromCustom());
    choice->setIsFromCustom(true);
    push(choice);
    EXPECT_TRUE(choice->isFromCustom());
}

} // namespace
