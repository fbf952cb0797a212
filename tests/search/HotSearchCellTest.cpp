/*
 * Checks how the hot search cell lays out its keyword buttons, how tall it says a list will be,
 * and what a tap reports. A fixed-metric measurer is installed around each test, so button widths
 * can be worked out by hand. The height comes from a static call that needs no cell, and must
 * agree with the rows a real cell then builds.
 */
#include "platform/graphics/FixedMetricTextMeasurer.h"
#include "platform/ui/Button.h"
#include "search/HotSearchCell.h"

#include <gtest/gtest.h>

namespace {

class HotCell : public testing::Test {
protected:
    // Wide characters advance one em: a five-character keyword in 14 points is 70 + 30 wide.
    void SetUp() override { gfx::TextMeasurer::setCurrent(std::make_shared<gfx::FixedMetricTextMeasurer>()); }
    void TearDown() override { gfx::TextMeasurer::setCurrent(nullptr); }

    // Wraps each key in an object under "hotSearchKey", the shape both the height call and the
    // cell take.
    static fnd::Value keywords(std::vector<std::string> keys)
    {
        fnd::Value list = fnd::Value::array();
        for (const auto& key : keys)
            list.push_back({ { "hotSearchKey", key } });
        return list;
    }
};

class Receiver : public HotSearchDeleget {
public:
    void didSelectBtnHot(const std::string& keyword) override { taps.push_back(keyword); }
    std::vector<std::string> taps;
};

TEST_F(HotCell, ButtonsWrapInRowsThirtyTwoApartAndTheHeightFollows)
{
    const std::string five = "一二三四五";
    const struct Case {
        std::size_t count;
        double height;
    } heights[] = { { 0, 10 }, { 1, 37 }, { 2, 37 }, { 3, 69 }, { 6, 101 } };
    // One row takes 5 + 27 + 5 = 37 and each further row adds 32. Two buttons fit a row, so six
    // make three rows: 37 + 2 × 32 = 101.
    for (const auto& c : heights) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(HotSearchCell::heitForCell(keywords(std::vector<std::string>(c.count, five))), c.height);
    }

    auto cell = HotSearchCell::create();
    cell->cellSetlistDataView(keywords({ five, five, five, "一二三四五六七八九十一二三四五六七八九十" }));
    const auto& buttons = cell->buttons();
    ASSERT_EQ(buttons.size(), 4u);
    // The third would end at 325, past 320 − 15.
    const gfx::Rect frames[] = { { 15, 5, 100, 27 }, { 120, 5, 100, 27 }, { 15, 37, 100, 27 }, { 15, 69, 310, 27 } };
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(buttons[i]->frame(), frames[i]);
        EXPECT_EQ(buttons[i]->tag(), static_cast<int>(i));
        EXPECT_EQ(buttons[i]->superview().get(), cell.get());
    }
    EXPECT_EQ(HotSearchCell::heitForCell(cell->arrList()), 101) << "a keyword wider than a row stands alone on its own";

    // Rebuilt for a shorter list, the cell keeps only the new buttons.
    const auto old = buttons[0];
    // The copied pointer keeps the first button alive, so its lost superview can still be checked
    // after the rebuild.
    cell->cellSetlistDataView(keywords({ "会计" }));
    ASSERT_EQ(cell->buttons().size(), 1u);
    EXPECT_FALSE(old->superview());

    auto receiver = std::make_shared<Receiver>();
    cell->setHotDeleget(receiver);
    cell->buttons()[0]->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(receiver->taps, std::vector<std::string> { "会计" });
}

} // namespace
