/*
 * Checks the titles of campus screens, and that the talks list shows a switch instead of a title.
 * The shared helper gets a small function per screen, which also sets the kind where the title
 * depends on it.
 */
#include "campus/CareerTalkViewController.h"
#include "campus/JobTypeCustomViewController.h"
#include "campus/JobTypeViewController.h"
#include "platform/ui/Label.h"
#include "platform/ui/SegmentedControl.h"
#include "tests/web/ScreenFixture.h"

#include <functional>

namespace {

using CampusScreensTest = ScreenFixture;

// Only the titles no screen test of their own shows.
TEST_F(CampusScreensTest, EachScreenShowsItsTitle)
{
    const TitledScreen cases[] = {
        {[] { return CareerTalkViewController::create(); }, "宣讲会"},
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
    // The switch itself is the title view of the bar, so the title has to stay unset. Index 0 is
    // the talks side, matching kind 0.
    EXPECT_EQ(list->navigationItem().titleView(), list->segment());
    EXPECT_EQ(list->segment()->selectedSegmentIndex(), 0);
    EXPECT_EQ(list->flag(), 0);
}

} // namespace
