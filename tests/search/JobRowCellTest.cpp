/*
 * Checks what the job row cell shows for each of its three sources, search, nearby and company
 * records, and where it puts the marks behind the title. The marks form a chain: the badge follows
 * the title, the verified mark follows the badge, and the applied mark follows the verified mark.
 * Most tests fill one cell several times, because a reused row must overwrite or hide everything
 * the record before it left. The last test does the same for the tick of a function row.
 */
#include "core/BaseViewController.h"
#include "core/Common.h"
#include "model/NearbyJobList.h"
#include "model/SearchJob.h"
#include "platform/foundation/FileManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "search/EntJobViewCell.h"
#include "search/JobFunctionCell.h"
#include "search/MainTableCellNoJobImage.h"
#include "tests/search/SearchPictures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

class JobRowCell : public testing::Test {
protected:
    // The badge, the applied mark and the tick boxes are pictures, so they have to be in place
    // before a cell is filled.
    void SetUp() override { copySearchPictures(); }

    static std::shared_ptr<SearchJob> job(const fnd::Value& fields)
    {
        auto record = SearchJob::create();
        record->setAttributes(fields);
        return record;
    }

    // Where the badge belongs if it simply follows the title: the label's left edge, plus the
    // measured text width, plus 3. The text is measured at the cell's own title size, so the
    // result can be compared with the real frame.
    static double badgeXBehind(const EntJobViewCell& cell)
    {
        return cell.jobName()->frame().origin.x
            + BaseViewController::widthForStringFontSize(cell.jobName()->text(), EntJobViewCell::kJobNameFontSize) + 3;
    }
};

// A bound of "0" or null counts as not given. Two missing bounds read 面议, one alone reads 以上 or
// 以下, and two make a range.
TEST_F(JobRowCell, SalaryTakesItsFourForms)
{
    const struct {
        fnd::Value minimum, maximum;
        std::string text;
    } cases[] = {
        { "0", "0", "面议" },
        { nullptr, nullptr, "面议" },
        { "3000", "0", "3000元以上/月" },
        { "0", "2000", "2000元以下/月" },
        { "2000", "3000", "2000-3000元/月" },
    };
    // One cell serves all cases, so each text also has to replace the one before it.
    auto cell = EntJobViewCell::create();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        cell->fillSearchJob(*job({ { "jobName", "文员" }, { "minSalary", c.minimum }, { "maxSalary", c.maximum } }), "北京");
        EXPECT_EQ(cell->salary()->text(), c.text);
    }
}

TEST_F(JobRowCell, SearchRowsPlaceTheBadgeVerifiedMarkAndAppliedMarkBehindTheTitle)
{
    auto cell = EntJobViewCell::create();
    cell->fillSearchJob(*job({ { "jobName", "文员" }, { "entName", "某公司" }, { "address", "西城区" },
                               { "updateTime", "2026-12-12" }, { "type", "3" }, { "entId", "51200" },
                               { "isapplied", "1" } }),
                        "西城区");
    EXPECT_EQ(cell->adress()->text(), "西城区");
    EXPECT_EQ(cell->time()->text(), "2026-12-12");
    // Makes sure this title is on the short side of the 185 limit, so that the next check covers a
    // badge that follows its title.
    EXPECT_LE(badgeXBehind(*cell), 185);
    EXPECT_DOUBLE_EQ(cell->tagImage()->frame().origin.x, badgeXBehind(*cell));
    EXPECT_TRUE(cell->tagImage()->image().has_value());
    EXPECT_FALSE(cell->checkTag()->isHidden());
    EXPECT_EQ(cell->checkTag()->text(), "验");
    // Each mark starts 5 after the right edge of the one before, so a shift of the badge moves
    // both marks.
    EXPECT_DOUBLE_EQ(cell->checkTag()->frame().origin.x, cell->tagImage()->frame().maxX() + 5);
    EXPECT_FALSE(cell->isAppliedImageView()->isHidden());
    EXPECT_TRUE(cell->isAppliedImageView()->image().has_value()) << "job_has_send";
    EXPECT_DOUBLE_EQ(cell->isAppliedImageView()->frame().origin.x, cell->checkTag()->frame().maxX() + 5);

    // A title long enough to pass 185 puts the badge at 195, however long it is.
    for (const char* title : { "高级软件测试开发工程师实习生", "高级软件测试开发工程师实习生（北京海淀区中关村）" }) {
        cell->fillSearchJob(*job({ { "jobName", title }, { "type", "1" } }), "");
        // Without this the check for 195 would prove little, as the title might not have passed
        // the limit in the measured font.
        EXPECT_GT(badgeXBehind(*cell), 185) << title;
        EXPECT_DOUBLE_EQ(cell->tagImage()->frame().origin.x, 195) << title;
    }
}

// An entId that is empty, null or "0" hides the verified mark, and another id shows it. The
// applied mark needs exactly "1"; null, empty, "0" and, further down, "2" leave it hidden. The two
// marks do not depend on each other.
TEST_F(JobRowCell, MarksFollowTheRecordAndAReusedRowKeepsNoneOfThem)
{
    const struct {
        fnd::Value entId, isapplied;
        bool verified, applied;
    } cases[] = {
        { "51200", "1", true, true },
        { "0", "1", false, true },
        { "", "0", false, false },
        { nullptr, "", false, false },
        { "7", nullptr, true, false },
    };
    auto cell = EntJobViewCell::create();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.entId << " / " << c.isapplied);
        cell->fillSearchJob(*job({ { "jobName", "文员" }, { "type", "2" }, { "entId", c.entId }, { "isapplied", c.isapplied } }), "");
        EXPECT_EQ(!cell->checkTag()->isHidden(), c.verified);
        EXPECT_EQ(!cell->isAppliedImageView()->isHidden(), c.applied);
        // The applied mark stands behind the "验" badge's last place, shown or not.
        EXPECT_DOUBLE_EQ(cell->isAppliedImageView()->frame().origin.x, cell->checkTag()->frame().maxX() + 5);
    }

    // The first fill turns on the badge and both marks, so that the second has something to clear.
    cell->fillSearchJob(*job({ { "jobName", "文员" }, { "type", "1" }, { "entId", "9" }, { "isapplied", "1" } }), "");
    cell->fillSearchJob(*job({ { "jobName", "店员" }, { "type", "9" }, { "entId", "0" }, { "isapplied", "2" } }), "");
    EXPECT_FALSE(cell->tagImage()->image().has_value()) << "a type other than 1 to 3 clears the badge";
    EXPECT_TRUE(cell->checkTag()->isHidden());
    EXPECT_TRUE(cell->isAppliedImageView()->isHidden());
}

TEST_F(JobRowCell, EachTypeShowsItsOwnBadge)
{
    auto cell = EntJobViewCell::create();
    for (const auto& [type, picture] : { std::pair { "1", "laber1" }, { "2", "laber2" }, { "3", "laber3" } }) {
        SCOPED_TRACE(type);
        cell->fillSearchJob(*job({ { "jobName", "文员" }, { "type", type } }), "");
        const auto shown = cell->tagImage()->image();
        const auto expected = Common::packagePicture(picture);
        // Both pictures must exist before they are read; a missing file would otherwise end in
        // reading an empty optional.
        ASSERT_TRUE(shown && expected);
        EXPECT_EQ(shown->pixels(), expected->pixels());
    }
}

TEST_F(JobRowCell, NearbyAndCompanyRowsShowTheirOwnTextsAndNoSearchMarks)
{
    auto cell = EntJobViewCell::create();
    // A search record with all marks on comes first, so the fills below have to remove them from
    // the same cell.
    cell->fillSearchJob(*job({ { "jobName", "文员" }, { "type", "1" }, { "entId", "9" }, { "isapplied", "1" } }), "");

    const auto nearby = NearbyJobList::read({ { "jobList", { { { "jobName", "店员" }, { "address", "朝阳区" }, { "distance", 1.5 },
                                                             { "updateTime", "2026-12-12" }, { "minSalary", 3000 }, { "type", "2" },
                                                             { "entId", "9" }, { "isapplied", "1" } } } } },
                                            1);
    // The place of the update time is taken by the distance, with two decimals: 1.5 becomes
    // "1.50千米". The record has a numeric minimum and no maximum, which gives the 以上 form. The
    // badge stays, but entId and isapplied are ignored here.
    cell->fillNearbyJob(nearby[0]);
    EXPECT_EQ(cell->adress()->text(), "朝阳区");
    EXPECT_EQ(cell->time()->text(), "1.50千米");
    EXPECT_EQ(cell->salary()->text(), "3000元以上/月");
    EXPECT_TRUE(cell->tagImage()->image().has_value());
    EXPECT_TRUE(cell->checkTag()->isHidden());
    EXPECT_TRUE(cell->isAppliedImageView()->isHidden());

    // Company records name their fields differently: entAddress fills the address and inValidTime
    // the time. This source shows neither badge nor marks, even though the record carries type,
    // entId and isapplied.
    cell->fillCompanyJob({ { "jobName", "会计" }, { "entName", "某公司" }, { "entAddress", "海淀区" },
                           { "inValidTime", "2027-01-01" }, { "minSalary", "4000" }, { "maxSalary", "6000" },
                           { "type", "1" }, { "entId", "9" }, { "isapplied", "1" } });
    EXPECT_EQ(cell->jobName()->text(), "会计");
    EXPECT_EQ(cell->adress()->text(), "海淀区");
    EXPECT_EQ(cell->time()->text(), "2027-01-01");
    EXPECT_EQ(cell->salary()->text(), "4000-6000元/月");
    EXPECT_FALSE(cell->tagImage()->image().has_value());
    EXPECT_TRUE(cell->checkTag()->isHidden());
    EXPECT_TRUE(cell->isAppliedImageView()->isHidden());
}

TEST_F(JobRowCell, FunctionRowTicksAChosenIdComparedAsText)
{
    auto cell = JobFunctionCell::create();
    // The chosen id is the number 12 while the row's id is the text "12". They must match, so a
    // comparison that respects the JSON type would lose the tick.
    const fnd::Value chosen = { { { "id", 12 }, { "name", "会计" } } };
    cell->fillFunction({ { "id", "12" }, { "name", "会计" } }, chosen);
    EXPECT_EQ(cell->nameLab()->text(), "会计");
    const auto ticked = cell->selectBtn()->imageForState(ui::ControlState::Normal);
    // The same cell is filled again with an id that is not chosen, so the tick of the first fill
    // has to go.
    cell->fillFunction({ { "id", "13" }, { "name", "出纳" } }, chosen);
    const auto unticked = cell->selectBtn()->imageForState(ui::ControlState::Normal);
    ASSERT_TRUE(ticked && unticked);
    EXPECT_NE(ticked->pngData(), unticked->pngData());
}

} // namespace
