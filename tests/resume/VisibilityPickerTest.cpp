/*
 * Drives the two-row visibility picker on a navigation stack and checks which row carries the
 * mark, what a tap gives the delegate and what leaving without a choice does. The choice is read
 * from the delegate, while the top of the stack tells whether the picker closed.
 */
#include "resume/AuthorityViewController.h"
#include "tests/resume/ResumeFixture.h"

#include <optional>
#include <utility>

namespace {

// An opener that keeps what it was handed, as an editor keeps its viewScope.
class Opener : public selectAuthorityDelegate {
public:
    void setSelectAuthorityIndex(const std::string& title, int index) override
    {
        // Keeping every call lets a test tell one hand-back from a repeated one, which viewScope
        // alone would hide.
        handed.emplace_back(title, index);
        viewScope = std::to_string(index);
    }
    std::vector<std::pair<std::string, int>> handed;
    std::string viewScope = "0";
};

class VisibilityPickerTest : public ResumeFixture {
protected:
    std::shared_ptr<AuthorityViewController> openPicker(std::optional<long long> authority)
    {
        auto picker = AuthorityViewController::create();
        picker->setTouchdelegate(opener);
        // Without a value the setter is skipped, so that case tests the picker's own default and
        // not a passed 0.
        if (authority)
            picker->setAuthority(*authority);
        return open(picker);
    }

    // Which option the check mark stands at, as a person sees it.
    static std::vector<bool> ticks(AuthorityViewController& picker)
    {
        std::vector<bool> shown;
        for (int row = 0; row < 2; ++row) {
            auto cell = picker.tableView()->cellForRowAtIndexPath({ 0, row });
            auto tick = cell ? cell->viewWithTag(AuthorityViewController::kTickTag) : nullptr;
            // A row with no cell or no tick view counts as unmarked, so a missing mark fails the
            // comparison instead of crashing.
            shown.push_back(tick && !tick->isHidden());
        }
        return shown;
    }

    std::shared_ptr<Opener> opener = std::make_shared<Opener>();
};

TEST_F(VisibilityPickerTest, TheMarkStandsAtTheEntrysVisibility)
{
    struct Case {
        std::optional<long long> authority;
        std::vector<bool> ticks;
    };
    // Only 1 marks the second row; 0, no value, 5 and -1 all fall back to the first.
    for (const Case& c : { Case { 1, { false, true } }, Case { 0, { true, false } },
                           Case { std::nullopt, { true, false } }, Case { 5, { true, false } },
                           Case { -1, { true, false } } }) {
        SCOPED_TRACE(c.authority ? std::to_string(*c.authority) : "none");
        restart();
        auto picker = openPicker(c.authority);
        EXPECT_EQ(picker->title(), "编辑权限");
        EXPECT_TRUE(showsText("仅企业可见"));
        EXPECT_TRUE(showsText("所有人可见"));
        EXPECT_EQ(ticks(*picker), c.ticks);
    }
}

TEST_F(VisibilityPickerTest, ATapHandsTheOptionBackAndCloses)
{
    struct Case {
        long long authority;
        int tapped;
        std::string title;
    };
    for (const Case& c : { Case { 0, 1, "所有人可见" }, Case { 1, 0, "仅企业可见" }, Case { 1, 1, "所有人可见" } }) {
        SCOPED_TRACE(c.title);
        restart();
        // The record grows with each call, so a fresh opener per case is what makes "exactly one
        // pair" a valid check.
        opener = std::make_shared<Opener>();
        auto picker = openPicker(c.authority);
        tapRow(picker->tableView(), c.tapped);
        settle();
        EXPECT_EQ(opener->handed, (std::vector<std::pair<std::string, int>> { { c.title, c.tapped } }));
        EXPECT_EQ(opener->viewScope, std::to_string(c.tapped));
        EXPECT_EQ(top(), list);
    }
}

TEST_F(VisibilityPickerTest, BackHandsNothingAndAGoneOpenerIsNotCalled)
{
    auto picker = openPicker(1);
    ui::ControllerDriver::tapBack(*navigation);
    settle();
    EXPECT_TRUE(opener->handed.empty());
    EXPECT_EQ(opener->viewScope, "0");

    restart();
    picker = openPicker(1);
    // The assertion below holds only if the picker does not own its delegate; a strong reference
    // there would keep the opener alive and the tap would reach it.
    std::weak_ptr<Opener> gone = opener;
    opener.reset();
    ASSERT_TRUE(gone.expired());
    tapRow(picker->tableView(), 0);
    // Without a receiver the screen stays.
    EXPECT_EQ(top(), picker);
}

} // namespace
