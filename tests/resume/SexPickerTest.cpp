/*
 * Opens a picker with two fixed rows, 男 at row 0 and 女 at row 1, and checks the tick, the title
 * handed back and whether the screen closes. A tap on a row hands over its title and closes the
 * picker, while the back control closes it without handing over anything. The opener is owned by
 * the fixture, so a test can destroy it while the picker is still open.
 */
#include "core/CommonBackBtn.h"
#include "platform/ui/Driver.h"
#include "resume/SexViewController.h"
#include "tests/resume/ResumeFixture.h"

#include <optional>

namespace {

// An opener that keeps the titles it was handed, as the profile editor keeps its gender.
class SexOpener : public selectSexDelegate {
public:
    void setSelectSex(const std::string& title) override { handed.push_back(title); }
    std::vector<std::string> handed;
};

class SexPickerTest : public ResumeFixture {
protected:
    std::shared_ptr<SexViewController> openPicker(std::optional<long long> sex)
    {
        auto picker = SexViewController::create();
        picker->setTouchdelegate(opener);
        // Without a value the setter is not called at all, which leaves the picker in its initial
        // state.
        if (sex)
            picker->setSex(*sex);
        return open(picker);
    }

    // Where the tick stands, as a person sees it.
    static std::vector<bool> ticks(SexViewController& picker)
    {
        std::vector<bool> shown;
        for (int row = 0; row < 2; ++row) {
            auto cell = picker.tableView()->cellForRowAtIndexPath({ 0, row });
            // A missing cell or a cell without a tick view counts as not ticked, the same as a
            // hidden tick.
            auto tick = cell ? cell->viewWithTag(SexViewController::kTickTag) : nullptr;
            shown.push_back(tick && !tick->isHidden());
        }
        return shown;
    }

    std::shared_ptr<SexOpener> opener = std::make_shared<SexOpener>();
};

TEST_F(SexPickerTest, TheTickStandsAtTheGivenSexOnly)
{
    struct Case {
        std::optional<long long> sex;
        std::vector<bool> ticks;
    };
    // The value is also the row number: 1 ticks row 1. A value such as 5 matches no row, so
    // nothing is ticked.
    for (const Case& c : { Case { 1, { false, true } }, Case { 0, { true, false } }, Case { 5, { false, false } },
                           Case { std::nullopt, { false, false } } }) {
        SCOPED_TRACE(c.sex ? std::to_string(*c.sex) : "none");
        restart();
        auto picker = openPicker(c.sex);
        EXPECT_EQ(picker->title(), "性别");
        EXPECT_TRUE(showsText("男"));
        EXPECT_TRUE(showsText("女"));
        EXPECT_EQ(ticks(*picker), c.ticks);
    }
}

TEST_F(SexPickerTest, ATapHandsTheTitleBackAndCloses)
{
    for (const auto& [tapped, title] : { std::pair { 1, "女" }, std::pair { 0, "男" } }) {
        SCOPED_TRACE(title);
        restart();
        // A new opener each round starts with an empty list, and it must exist before the picker
        // takes it as delegate.
        opener = std::make_shared<SexOpener>();
        auto picker = openPicker(1);
        tapRow(picker->tableView(), tapped);
        settle();
        EXPECT_EQ(opener->handed, std::vector<std::string> { title });
        EXPECT_EQ(top(), list);
    }
}

TEST_F(SexPickerTest, BackHandsNothingAndWithoutAReceiverATapStays)
{
    auto picker = openPicker(0);
    ASSERT_TRUE(picker->backBtn());
    ASSERT_TRUE(picker->backBtn()->titleLa());
    EXPECT_EQ(picker->backBtn()->titleLa()->text(), "基本信息");
    ASSERT_TRUE(ui::Driver::tap(*picker->backBtn()));
    settle();
    EXPECT_TRUE(opener->handed.empty());
    EXPECT_EQ(top(), list);

    restart();
    picker = openPicker(0);
    std::weak_ptr<SexOpener> gone = opener;
    opener.reset();
    // Proves that the picker does not keep its opener alive. With no receiver left, the tap below
    // must neither crash nor close the screen.
    ASSERT_TRUE(gone.expired());
    tapRow(picker->tableView(), 1);
    EXPECT_EQ(top(), picker);
}

} // namespace
