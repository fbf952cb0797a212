/*
 * Checks the search filter bar with three filters: a two-level city list, one that defers to an
 * outside picker, and a flat code table. The tests tap buttons and list rows, then read the button
 * texts, the codes and the committed city. Time is advanced by hand after each tap, so a slide has
 * run before anything is read.
 */
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "search/SearchFilterBar.h"
#include "tests/search/SearchPictures.h"
#include "tests/support/TestSupport.h"
#include "views/UserInfoCell.h"

#include <gtest/gtest.h>

namespace {

// Covers three shapes of entry: the whole country with an empty code, a province with cities, and
// a province with a code but no cityList.
const fnd::Value kCities = fnd::Value::array({
    { { "cityCode", "" }, { "cityName", "全国" } },
    { { "cityCode", "2000000000" }, { "cityName", "北京" },
      { "cityList", { { { "cityCode", "2001000000" }, { "cityName", "东城区" } },
                      { { "cityCode", "2002000000" }, { "cityName", "西城区" } } } } },
    { { "cityCode", "3300000000" }, { "cityName", "海南" } },
});

// Each entry maps a code to its text. "兼职" stands under both 2 and 9, which makes the lookup from
// text to code ambiguous on purpose.
const fnd::Value kTypes = fnd::Value::array({ { { "1", "全职" } }, { { "2", "兼职" } }, { { "9", "兼职" } }, { { "5", "不限" } } });

class FilterBar : public testing::Test {
protected:
    void SetUp() override
    {
        copySearchPictures();
        host = ui::View::create({ 0, 0, 320, 568 });
        // The position in this list is the index used throughout the tests: 0 for cities, 1 for
        // the picker, 2 for types. The tables are passed by address, and as namespace-scope
        // constants they outlive the bar.
        bar = SearchFilterBar::create({ { "地区", "全国", SearchFilterBar::ListKind::Cities, &kCities, "", 40 },
                                        { "职位类别", "不限", SearchFilterBar::ListKind::Picker, nullptr, "", 50 },
                                        { "类型", "不限", SearchFilterBar::ListKind::Codes, &kTypes, "5", 40 } },
                                      *host, 568);
        bar->onChoice = [this] { ++choices; };
        bar->onPicker = [this](int index) { pickers.push_back(index); };
    }

    // A tap on a row of the list's deepest level, then the slide it starts.
    void tapRow(int row)
    {
        // The level is read at the moment of the tap, so the same call chooses in the first level
        // or the second, depending on what earlier taps opened.
        auto& tree = *bar->pushTreeView();
        tree.selectedAtLevelIndexPathAnimated(tree.level(), { 0, row }, false);
        testing_support::advance(1);
    }

    // Asks the bar for its row count and cells directly, so the result covers the deepest open
    // level whether or not a row is scrolled into view.
    std::vector<std::string> rows()
    {
        std::vector<std::string> texts;
        auto& tree = *bar->pushTreeView();
        const int count = bar->numberOfRowsInLevelSection(tree.level(), 0);
        for (int row = 0; row < count; ++row) {
            auto cell = bar->pushTreeViewLevelIndexPath(tree, tree.level(), { 0, row });
            texts.push_back(std::static_pointer_cast<UserInfoCell>(cell)->myTextLabel()->text());
        }
        return texts;
    }

    void open(int index)
    {
        bar->searchBtnClick(index);
        testing_support::advance(1);
    }

    std::shared_ptr<ui::View> host;
    std::shared_ptr<SearchFilterBar> bar;
    int choices = 0;
    std::vector<int> pickers;
};

TEST_F(FilterBar, ButtonsCarryTheirTagsAndTheTappedOneIsDrawnSelected)
{
    for (int i = 0; i < 3; ++i) {
        auto button = std::dynamic_pointer_cast<ui::Button>(host->viewWithTag(SearchFilterBar::kButtonTagBase + i));
        ASSERT_TRUE(button);
        // Three buttons share the 320-point host at 64 points each, so they start at 0, 64 and
        // 128. The slide line uses the same steps: for button 2 it stands at 128.
        EXPECT_EQ(button->frame(), (gfx::Rect { i * 64.0, 64, 64, 40 }));
        EXPECT_TRUE(button->viewWithTag(SearchFilterBar::kLabelTagBase + i));
        EXPECT_TRUE(button->viewWithTag(SearchFilterBar::kArrowTagBase + i));
    }
    EXPECT_EQ(bar->buttonText(2), "不限");
    EXPECT_TRUE(bar->slideLine()->isHidden());

    open(2);
    auto label = [&](int i) { return std::static_pointer_cast<ui::Label>(host->viewWithTag(SearchFilterBar::kLabelTagBase + i)); };
    EXPECT_EQ(label(2)->textColor(), gfx::Color::fromRgb255(111, 176, 204));
    EXPECT_EQ(label(0)->textColor(), gfx::Color::fromRgb255(85, 85, 85));
    EXPECT_TRUE(bar->button(2)->isSelected());
    EXPECT_FALSE(bar->slideLine()->isHidden());
    EXPECT_DOUBLE_EQ(bar->slideLine()->frame().origin.x, 128);
    EXPECT_TRUE(bar->isListOpen());
    EXPECT_FALSE(bar->coverView()->isHidden());
    EXPECT_EQ(rows(), (std::vector<std::string> { "全职", "兼职", "兼职", "不限" }));

    // The list of filter 2 is still open here, so this checks that the selection moves over
    // without closing the list first.
    open(0);
    EXPECT_EQ(label(0)->textColor(), gfx::Color::fromRgb255(111, 176, 204));
    EXPECT_EQ(label(2)->textColor(), gfx::Color::fromRgb255(85, 85, 85));
    EXPECT_FALSE(bar->button(2)->isSelected());
    EXPECT_DOUBLE_EQ(bar->slideLine()->frame().origin.x, 0);
}

TEST_F(FilterBar, CodeTablesGiveTheLastEntrysCodeOrNothing)
{
    // The later of the two "兼职" entries wins, giving 9 and not 2; a text outside the table gives
    // an empty code.
    EXPECT_EQ(bar->getSearchConditionKeyByValue(2, "兼职"), "9");
    EXPECT_EQ(bar->getSearchConditionKeyByValue(2, "全职"), "1");
    EXPECT_EQ(bar->getSearchConditionKeyByValue(2, "临时工"), "");
    EXPECT_EQ(bar->codeOf(2), "5") << "the default text sends the default code";

    open(2);
    tapRow(0);
    EXPECT_EQ(bar->buttonText(2), "全职");
    EXPECT_EQ(bar->codeOf(2), "1");
    EXPECT_EQ(choices, 1);
    // A choice in a flat table is final at once: it closes the list and clears the button's
    // selected state.
    EXPECT_FALSE(bar->isListOpen());
    EXPECT_FALSE(bar->button(2)->isSelected());

    open(2);
    tapRow(3);
    EXPECT_EQ(bar->buttonText(2), "不限");
    EXPECT_EQ(bar->codeOf(2), "5") << "choosing the default's text is choosing the default";
}

TEST_F(FilterBar, TheCityListCommitsOnlyAFinalChoice)
{
    open(0);
    EXPECT_EQ(rows(), (std::vector<std::string> { "全国", "北京", "海南" }));
    tapRow(0);
    EXPECT_EQ(bar->buttonText(0), "全国");
    EXPECT_EQ(choices, 1);
    EXPECT_EQ(bar->pushTreeView()->level(), 0) << "the first row never opens a second level";

    open(0);
    tapRow(1);
    EXPECT_EQ(bar->pushTreeView()->level(), 1);
    EXPECT_EQ(rows(), (std::vector<std::string> { "北京", "东城区", "西城区" }));
    EXPECT_EQ(choices, 1) << "opening a second level chooses nothing";
    bar->bgTappedAction();
    EXPECT_FALSE(bar->isListOpen());
    EXPECT_EQ(bar->buttonText(0), "全国");
    ASSERT_TRUE(bar->committedCity());
    // The first entry is still the committed one, from the earlier tap on row 0. Going into the
    // second level and leaving through the background must not overwrite it.
    EXPECT_EQ(bar->committedCity()->level1, 0u);

    open(0);
    EXPECT_EQ(bar->pushTreeView()->level(), 0) << "a list filter opens at its first level";
    tapRow(1);
    // The second level puts the province itself at row 0, so row 2 is the second entry of its
    // cityList, code 2002000000.
    tapRow(2);
    EXPECT_EQ(bar->buttonText(0), "西城区");
    EXPECT_EQ(choices, 2);
    auto city = bar->cityOf(0, *bar->committedCity());
    ASSERT_TRUE(city);
    EXPECT_EQ((*city)["cityCode"], "2002000000");

    // A province without cities opens a second level holding only itself.
    open(0);
    tapRow(2);
    EXPECT_EQ(rows(), (std::vector<std::string> { "海南" }));
    tapRow(0);
    EXPECT_EQ(bar->buttonText(0), "海南");
    EXPECT_EQ((*bar->cityOf(0, *bar->committedCity()))["cityCode"], "3300000000");

    // The second level of entry 1 has rows 0 to 2, so 3 is just past its end; 7 is beyond the
    // three first-level entries.
    EXPECT_FALSE(bar->cityOf(0, { 1, 3 })) << "a choice outside the table is no city";
    EXPECT_FALSE(bar->cityOf(0, { 7, 0 }));
}

TEST_F(FilterBar, ThePickerFilterOpensThePickerInsteadOfTheList)
{
    // A list is opened first so that the tap on the picker filter has one to close.
    open(2);
    open(1);
    EXPECT_EQ(pickers, (std::vector<int> { 1 }));
    EXPECT_FALSE(bar->isListOpen());
    EXPECT_TRUE(bar->coverView()->isHidden());
    EXPECT_EQ(bar->numberOfRowsInLevelSection(0, 0), 0);
}

} // namespace
