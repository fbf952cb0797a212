/*
 * These tests pin the fonts, colours, frames and containment of the labels and images in the table
 * cells. Each test creates a cell from its factory and reads its parts directly, with no table or
 * window around it. The fixture puts in a text measurer with fixed metrics first, so the expected
 * text heights can be worked out from the font size alone.
 */
#include "campus/CareerTalkCell.h"
#include "platform/graphics/FixedMetricTextMeasurer.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "search/EntJobViewCell.h"
#include "views/DiscoverViewCell.h"
#include "views/JobCommentCell.h"
#include "views/MainCell.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class HomeCells : public testing::Test {
protected:
    // The measurer is shared by the whole process, so TearDown clears it again and no later suite
    // inherits these metrics.
    void SetUp() override { gfx::TextMeasurer::setCurrent(std::make_shared<gfx::FixedMetricTextMeasurer>()); }
    void TearDown() override { gfx::TextMeasurer::setCurrent(nullptr); }
};

struct LabelLook {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing, and
    // each takes the cell it should read from.
    std::shared_ptr<ui::Label> (*label)(MainCell&);
    double size;
    int red, green, blue;
};

TEST_F(HomeCells, JobRowLabelsTakeTheirFontsAndColours)
{
    const LabelLook looks[] = {
        { "jobNameLab", [](MainCell& c) { return c.jobNameLab(); }, 15, 85, 85, 85 },
        { "locationLab", [](MainCell& c) { return c.locationLab(); }, 13, 85, 85, 85 },
        { "companyLab", [](MainCell& c) { return c.companyLab(); }, 13, 85, 85, 85 },
        { "timeLab", [](MainCell& c) { return c.timeLab(); }, 12, 153, 153, 153 },
        { "salaryLab", [](MainCell& c) { return c.salaryLab(); }, 13, 239, 44, 44 },
    };
    auto cell = MainCell::create();
    for (const auto& look : looks) {
        // The trace names the label in a failure message, since every row runs through the same
        // assertion lines. A null label ends the whole test, because the checks after it
        // dereference the pointer.
        SCOPED_TRACE(look.name);
        auto label = look.label(*cell);
        ASSERT_TRUE(label);
        EXPECT_EQ(label->font(), gfx::Font::helvetica(look.size));
        EXPECT_EQ(label->textColor(), gfx::Color::fromRgb255(look.red, look.green, look.blue));
        EXPECT_TRUE(label->isDescendantOfView(cell.get()));
    }
}

TEST_F(HomeCells, EveryOutletLiesInsideItsRow)
{
    // The bounds are converted to the cell's own coordinates, so a view nested in a container is
    // judged by where it ends up in the row. Touching the edge counts as inside. The descendant
    // check is needed as well, because a view outside the cell's tree could still have fitting
    // numbers.
    auto inside = [](ui::TableViewCell& cell, const std::shared_ptr<ui::View>& view) {
        auto frame = view->convertRectToView(view->bounds(), &cell);
        return frame.origin.x >= 0 && frame.origin.y >= 0 && frame.maxX() <= cell.bounds().size.width
            && frame.maxY() <= cell.bounds().size.height && view->isDescendantOfView(&cell);
    };
    auto job = EntJobViewCell::create();
    // The casts give the list one element type; labels and an image view would otherwise not
    // deduce to a common one.
    for (auto view : { std::shared_ptr<ui::View>(job->jobName()), std::shared_ptr<ui::View>(job->entName()),
                       std::shared_ptr<ui::View>(job->adress()), std::shared_ptr<ui::View>(job->time()),
                       std::shared_ptr<ui::View>(job->salary()), std::shared_ptr<ui::View>(job->tagImage()) })
        EXPECT_TRUE(inside(*job, view));
    EXPECT_EQ(job->jobName()->font().pointSize, EntJobViewCell::kJobNameFontSize);

    auto talk = CareerTalkCell::create();
    for (auto label : { talk->titleLabel(), talk->timeLabel(), talk->areaLabel(), talk->schoolLabel() })
        EXPECT_TRUE(inside(*talk, label));

    auto head = DiscoverViewCell::create();
    EXPECT_TRUE(inside(*head, head->iconView()));
    EXPECT_TRUE(inside(*head, head->titleLab()));
    EXPECT_TRUE(inside(*head, head->infoLab()));
}

TEST_F(HomeCells, CommentCellFixesItsLabelsAndSelectionColour)
{
    auto cell = JobCommentCell::create();
    ASSERT_TRUE(cell->selectedBackgroundView());
    EXPECT_EQ(cell->selectedBackgroundView()->backgroundColor(), gfx::Color::fromRgb255(229, 229, 229));
    EXPECT_EQ(cell->commentLab()->frame(), (gfx::Rect { 58, 12, 320, 18 }));
    EXPECT_EQ(cell->timeLab()->frame(), (gfx::Rect { 58, 45, 200, 15 }));
    EXPECT_EQ(cell->contentLab()->frame(), (gfx::Rect { 58, 32, 250, 30 }));
    EXPECT_EQ(cell->timeLab()->font(), gfx::Font::helvetica(14));
    EXPECT_EQ(cell->timeLab()->textColor(), gfx::Color::fromRgb255(153, 153, 153));
    auto head = cell->headImageView();
    ASSERT_TRUE(head);
    EXPECT_EQ(head->cornerRadius(), 4);
    EXPECT_TRUE(head->clipsToBounds());
}

TEST_F(HomeCells, ALongCommentWrapsWithoutGrowingTheCellAndContentStopsAtTwoLines)
{
    auto cell = JobCommentCell::create();
    const auto cellFrame = cell->frame();
    // 40 wide characters at 15 points: 600 points, more than one 320-point line.
    std::string longText;
    for (int i = 0; i < 40; ++i)
        longText += "评";
    cell->commentLab()->setText(longText);
    cell->contentLab()->setText(longText + longText);
    cell->layoutIfNeeded();

    // A line is 1.2 times the point size, so 15 points give 18 and two lines need 36. The frame
    // below must still be 18 high: wrapping changes the measured text, not the label or the cell.
    const double commentLine = 1.2 * 15;
    EXPECT_GE(cell->commentLab()->textSizeInWidth(320, cell->commentLab()->numberOfLines()).height, 2 * commentLine);
    EXPECT_EQ(cell->frame(), cellFrame);
    EXPECT_EQ(cell->commentLab()->frame().size.height, 18);

    // The 80 characters at 13 points come to 1040 points, about five lines at a width of 250. The
    // label's line limit brings that down to two, 31.2 points.
    const double contentLine = 1.2 * 13;
    EXPECT_DOUBLE_EQ(cell->contentLab()->textSizeInWidth(250, cell->contentLab()->numberOfLines()).height,
                     2 * contentLine);
}

} // namespace
