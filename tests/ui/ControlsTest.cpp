/*
 * Drives the stock controls through simulated taps and drags and checks the state they end in. The
 * tests share one distinction: a value set from code stays silent, while the same change made by a
 * finger is reported, through ValueChanged or the picker's delegate. The fixture counts those
 * events in one counter, so a test can set a control up from code and still expect the count to be
 * zero. Timed behaviour is stepped by advancing the clock by hand.
 */
#include "UiTest.h"

#include "platform/foundation/Calendar.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/PickerViewDataSource.h"
#include "platform/ui/PickerViewDelegate.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Switch.h"
#include "tests/support/TestSupport.h"

using ui::ControlEvent;
using ui::Driver;

namespace {

// Adds a change counter to the window fixture. The counter is shared by all controls passed to
// watch(), so a test that watches two could not tell their events apart.
class ControlsTest : public UiTest {
protected:
    // Counts ValueChanged of a control.
    void watch(ui::Control& control)
    {
        control.addAction([this](ui::Control&) { ++changes; }, ControlEvent::ValueChanged);
    }
    int changes = 0;
};

// Serves as both data source and delegate of a picker. The rows are read from a public vector, so
// a test can change them and then reload the wheel; component and row are used as indexes
// unchecked.
struct Wheels : ui::PickerViewDataSource, ui::PickerViewDelegate {
    std::vector<std::vector<std::string>> rows{{"北京", "上海", "广州"}, {"本科", "硕士"}};
    // Pairs are (row, component), the order in which the delegate receives them.
    std::vector<std::pair<int, int>> selected;
    int numberOfComponentsInPickerView(ui::PickerView&) override { return static_cast<int>(rows.size()); }
    int pickerViewNumberOfRowsInComponent(ui::PickerView&, int component) override
    {
        return static_cast<int>(rows[static_cast<std::size_t>(component)].size());
    }
    std::string pickerViewTitleForRow(ui::PickerView&, int row, int component) override
    {
        return rows[static_cast<std::size_t>(component)][static_cast<std::size_t>(row)];
    }
    void pickerViewDidSelectRow(ui::PickerView&, int row, int component) override { selected.emplace_back(row, component); }
};

// Builds a picker with source and delegate in place before it enters the window. The caller keeps
// the wheels, to change their rows and read the reported choices.
std::shared_ptr<ui::PickerView> shownPicker(ui::View& window, const std::shared_ptr<Wheels>& wheels)
{
    auto picker = ui::PickerView::create({0, 300, 0, 0});
    picker->setDataSource(wheels);
    picker->setDelegate(wheels);
    window.addSubview(picker);
    return picker;
}

} // namespace

TEST_F(ControlsTest, ASwitchFlipsOnATapButNotFromCode)
{
    auto toggle = ui::Switch::create({10, 100, 0, 0});
    watch(*toggle);
    window->addSubview(toggle);
    // The frame was given no size, so the control supplies its own.
    EXPECT_EQ(toggle->frame().size, (gfx::Size{51, 31}));
    // Turning it on from code leaves the counter at 0; the tap then turns it off again and is the
    // one change counted.
    toggle->setOn(true);
    EXPECT_EQ(changes, 0);
    Driver::tap(*toggle);
    EXPECT_FALSE(toggle->isOn());
    EXPECT_EQ(changes, 1);
}

TEST_F(ControlsTest, ASegmentedControlSelectsTheTappedEnabledSegment)
{
    auto segments = ui::SegmentedControl::create({"全职", "兼职", "实习"}, {10, 100, 300, 30});
    watch(*segments);
    window->addSubview(segments);
    segments->setSelectedSegmentIndex(0);
    segments->setEnabledForSegmentAtIndex(false, 2);
    const auto tapSegment = [&](int index) {
        const gfx::Rect rect = segments->rectForSegmentAtIndex(index);
        // Converting to a null view gives window coordinates, which is what tapAt takes.
        Driver::tapAt(segments->convertPointToView(rect.center(), nullptr));
    };
    tapSegment(1);
    EXPECT_EQ(segments->selectedSegmentIndex(), 1);
    // Neither of these taps counts: segment 1 is already selected and segment 2 is disabled. The
    // total therefore stays at the one change from the first tap.
    tapSegment(1);
    tapSegment(2);
    EXPECT_EQ(segments->selectedSegmentIndex(), 1);
    EXPECT_EQ(changes, 1);

    // The selection follows its segment, not its index: inserting at 0 moves the selected "兼职"
    // from 1 to 2. Removing index 2 then takes the selected segment away and leaves no selection.
    segments->insertSegmentWithTitle("不限", 0);
    EXPECT_EQ(segments->selectedSegmentIndex(), 2);
    segments->removeSegmentAtIndex(2);
    EXPECT_EQ(segments->selectedSegmentIndex(), ui::SegmentedControl::noSegment);
    EXPECT_EQ(segments->displayedText(), "不限 | 全职 | 实习");
}

TEST_F(ControlsTest, APageControlStepsTowardsTheTappedSide)
{
    auto pages = ui::PageControl::create({60, 400, 200, 37});
    watch(*pages);
    window->addSubview(pages);
    pages->setNumberOfPages(3);
    // With three pages the last index is 2, so 7 is clamped to it.
    pages->setCurrentPage(7);
    EXPECT_EQ(pages->currentPage(), 2);
    // The control spans x 60 to 260 with its middle at 160. A tap at 250 asks for the next page,
    // but the last is already shown, so nothing is reported; 70 lies in the left half and steps
    // back to page 1.
    Driver::tapAt({250, 418});
    EXPECT_EQ(changes, 0);
    Driver::tapAt({70, 418});
    EXPECT_EQ(pages->currentPage(), 1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(ui::PageControl::sizeForNumberOfPages(3), (gfx::Size{39, 37}));
}

TEST_F(ControlsTest, ADatePickerKeepsItsDateBetweenItsBounds)
{
    // The picker starts at the current date, so the exact comparison below relies on the clock not
    // moving between this read and create().
    const fnd::Date created = fnd::Date::now();
    auto picker = ui::DatePicker::create({0, 40, 0, 0});
    watch(*picker);
    EXPECT_EQ(picker->frame().size, (gfx::Size{320, 216}));
    EXPECT_EQ(picker->date(), created);

    picker->setMinimumDate(fnd::Date::fromSeconds(0));
    picker->setMaximumDate(fnd::Date::fromSeconds(4102416000));
    // A date before the minimum is raised to it, here from -100 to 0, and the animated form is as
    // silent as the plain one.
    picker->setDate(fnd::Date::fromSeconds(-100), true);
    EXPECT_EQ(picker->date().secondsSince1970, 0);
    picker->setDate(fnd::Date::fromSeconds(628560000));
    EXPECT_EQ(changes, 0);

    // Spinning stands for a person's turn of the wheels: 5e9 is clamped to the maximum and
    // reported once. The second spin ends on the same date, so it reports nothing.
    picker->spinToDate(fnd::Date::fromSeconds(5e9));
    EXPECT_EQ(picker->date().secondsSince1970, 4102416000);
    EXPECT_EQ(changes, 1);
    picker->spinToDate(fnd::Date::fromSeconds(5e9));
    EXPECT_EQ(changes, 1);
}

TEST_F(ControlsTest, APickerReadsItsWheelsAndTellsAPersonsChoices)
{
    auto wheels = std::make_shared<Wheels>();
    auto picker = shownPicker(*window, wheels);

    EXPECT_EQ(picker->numberOfComponents(), 2);
    // Row 9 of a three-row wheel is clamped to the last, 2. The delegate hears nothing, because
    // the choice came from code.
    picker->selectRow(9, 0);
    EXPECT_EQ(picker->selectedRowInComponent(0), 2);
    EXPECT_TRUE(wheels->selected.empty());
    EXPECT_EQ(picker->displayedText(), "广州 | 本科");

    // A tap one row above the middle of the second wheel turns it back one row.
    picker->selectRow(1, 1);
    const gfx::Rect second = picker->rectForComponent(1);
    // Rows are 32 points high here, so the point lies in row 0 while row 1 is in the middle.
    Driver::tapAt(picker->convertPointToView({second.midX(), picker->bounds().midY() - 32}, nullptr));
    EXPECT_EQ(wheels->selected, (std::vector<std::pair<int, int>>{{0, 1}}));

    // Row 2 was selected and no longer exists after the reload, so the selection falls back to row
    // 0. A component that does not exist answers -1 instead.
    wheels->rows[0] = {"深圳"};
    picker->reloadComponent(0);
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);
    EXPECT_EQ(picker->selectedRowInComponent(5), -1);
}

TEST_F(ControlsTest, ADragAlongAWheelTurnsItWithTheFinger)
{
    auto wheels = std::make_shared<Wheels>();
    auto picker = shownPicker(*window, wheels);
    // Two rows' height upwards on the first wheel brings the rows below it up to the middle.
    const gfx::Rect first = picker->rectForComponent(0);
    // The finger starts 40 points below the middle and moves up 64, two rows of 32, which turns
    // the wheel from row 0 to row 2. Only the final row is reported.
    const gfx::Point from = picker->convertPointToView({first.midX(), picker->bounds().midY() + 40}, nullptr);
    Driver::drag(from, {from.x, from.y - 64});
    EXPECT_EQ(wheels->selected, (std::vector<std::pair<int, int>>{{2, 0}}));

    // A date picker's year wheel (the left third) goes back three years for a drag down.
    auto date = ui::DatePicker::create({0, 40, 0, 0});
    date->setDatePickerMode(ui::DatePickerMode::Date);
    fnd::DateComponents day { .year = 2014, .month = 6, .day = 1 };
    date->setDate(fnd::Calendar::current().dateFromComponents(day));
    watch(*date);
    window->addSubview(date);
    const gfx::Point year = date->convertPointToView({50, 100}, nullptr);
    // Rows of this wheel are 36 points high, so 108 points down is three rows: 2014 becomes 2011.
    // The sideways drift of 5 does not matter.
    Driver::drag(year, {year.x + 5, year.y + 3 * 36});
    EXPECT_EQ(fnd::Calendar::current().components(date->date()).year, 2011);
    EXPECT_EQ(changes, 1);
    // The month wheel wraps; a day its month lacks settles on the month's last.
    day.day = 31;
    day.month = 1;
    date->setDate(fnd::Calendar::current().dateFromComponents(day));
    // Wheel 1 holds the months. Eleven rows back from January wraps round to February, and as 2014
    // is no leap year, day 31 settles on 28. The year wheel is not carried along, so its next row
    // still reads 2015.
    date->turnWheel(1, -11);
    const auto turned = fnd::Calendar::current().components(date->date());
    EXPECT_EQ(turned.month, 2);
    EXPECT_EQ(turned.day, 28);
    EXPECT_EQ(date->wheelText(0, 1), "2015年");
}

TEST_F(ControlsTest, IndicatorsAndAnimatedImagesRunOnTheLoopsClock)
{
    auto spinner = ui::ActivityIndicatorView::create(ui::ActivityIndicatorStyle::Gray);
    EXPECT_TRUE(spinner->isHidden());
    spinner->startAnimating();
    EXPECT_FALSE(spinner->isHidden());
    // Half a second gives phase 6, which is twelve steps a second.
    testing_support::advance(0.5);
    EXPECT_EQ(spinner->phase(), 6);
    spinner->stopAnimating();
    EXPECT_TRUE(spinner->isHidden());

    auto progress = ui::ProgressView::create();
    // Progress above 1 is cut to 1.
    progress->setProgress(1.7);
    EXPECT_EQ(progress->progress(), 1);

    const gfx::Image red = gfx::Image::filled(gfx::Color::fromRgb255(255, 0, 0), {4, 4});
    const gfx::Image blue = gfx::Image::filled(gfx::Color::fromRgb255(0, 0, 255), {4, 4});
    auto images = ui::ImageView::create(red);
    images->setAnimationImages({red, blue});
    // Two images share one second, so each shows for 0.5. At 0.5 the second is up; at 1.0 the
    // single round is over and the view shows its own red image again.
    images->setAnimationDuration(1);
    images->setAnimationRepeatCount(1);
    images->startAnimating();
    EXPECT_EQ(images->currentAnimationFrame(), 0u);
    testing_support::advance(0.5);
    EXPECT_EQ(images->currentAnimationFrame(), 1u);
    testing_support::advance(0.5);
    EXPECT_FALSE(images->isAnimating());
    EXPECT_EQ(images->displayedImage()->colorAt(0, 0), gfx::Color::fromRgb255(255, 0, 0));
}
