#include "resume/DateSelectViewController.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "resume/ResumeFormCell.h"

#include <cmath>

namespace {

constexpr double kYearRowHeight = 44;
constexpr double kYearPanelSeconds = 0.6;
const gfx::Rect kYearPanelHidden { 0, 960, 320, 140 };

// Years read and written in the Gregorian calendar with a POSIX locale, whatever the device's
// language, in the device's time zone.
fnd::DateFormatter yearFormatter()
{
    fnd::DateFormatter formatter("yyyy年");
    formatter.setLocale(fnd::Locale("en_US_POSIX"));
    return formatter;
}

} // namespace

std::shared_ptr<DateSelectViewController> DateSelectViewController::create()
{
    return std::make_shared<DateSelectViewController>();
}

DateSelectViewController::DateSelectViewController()
{
    dateList_ = fnd::Value::array({ { { "title", "入学时间" }, { "value", "2008-9" } },
                                    { { "title", "毕业时间" }, { "value", "2008-9" } } });
}

void DateSelectViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(navTitleString_);
    initRightNavBtm();
    setRightNavBtmTitle("保存");
    // The rows start below the bar, as on a plain screen.
    setAutomaticallyAdjustsScrollViewInsets(true);
    const auto& root = view();
    root->setBackgroundColor(gfx::Color::white());
    tableView_ = ui::TableView::create(root->bounds(), ui::TableViewStyle::Plain);
    tableView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    tableView_->setBackgroundColor(gfx::Color::white());
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView_->setScrollEnabled(false);
    tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(sharedBase()));
    tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(sharedBase()));
    root->addSubview(tableView_);
    mydatePicker_ = MyDatePicker::initWithFrame(kYearPanelHidden);
    mydatePicker_->setTouchdelegate(std::static_pointer_cast<DateSelectViewController>(sharedBase()));
    root->addSubview(mydatePicker_);
}

void DateSelectViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

int DateSelectViewController::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    return dateList_.is_array() ? static_cast<int>(dateList_.size()) : 0;
}

double DateSelectViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&)
{
    return kYearRowHeight;
}

std::shared_ptr<ui::TableViewCell> DateSelectViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView,
    const ui::IndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<ResumeFormCell>(tableView.dequeueReusableCell(ResumeFormCell::kIdentifier));
    if (!cell)
        cell = ResumeFormCell::create(tableView.bounds().width());
    const fnd::Value& row = dateList_.at(static_cast<std::size_t>(indexPath.row));
    const fnd::Value* title = fnd::member(row, "title");
    const fnd::Value* value = fnd::member(row, "value");
    cell->fill(title ? fnd::stringValue(*title) : "", value ? fnd::stringValue(*value) : "", {});
    return cell;
}

std::int64_t DateSelectViewController::startingSeconds(const std::string& text)
{
    if (!text.empty()) {
        if (auto year = yearFormatter().dateFromString(text))
            return static_cast<std::int64_t>(std::floor(year->secondsSince1970));
    }
    return static_cast<std::int64_t>(std::floor(fnd::Date::now().secondsSince1970));
}

void DateSelectViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
    const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (!isTouchTableView_ || indexPath.row < 0 || indexPath.row > 1
        || static_cast<std::size_t>(indexPath.row) >= dateList_.size())
        return;
    const fnd::Value* value = fnd::member(dateList_[static_cast<std::size_t>(indexPath.row)], "value");
    if (mydatePicker_)
        mydatePicker_->setCurDateWith(startingSeconds(value && value->is_string() ? value->get<std::string>() : ""));
    dateIndex_ = indexPath.row;
    isTouchTableView_ = false;
    inView();
}

void DateSelectViewController::inView()
{
    if (mydatePicker_)
        mydatePicker_->slideIn(kYearPanelSeconds);
}

void DateSelectViewController::popView()
{
    if (!mydatePicker_)
        return;
    std::weak_ptr<DateSelectViewController> weakSelf = std::static_pointer_cast<DateSelectViewController>(sharedBase());
    mydatePicker_->slideOut(kYearPanelSeconds, [weakSelf] {
        if (auto screen = weakSelf.lock())
            screen->animationFinished();
    });
}

void DateSelectViewController::animationFinished()
{
    isTouchTableView_ = true;
}

void DateSelectViewController::datePickerCancel()
{
    popView();
}

void DateSelectViewController::datePickerConfirm()
{
    popView();
    if (!mydatePicker_)
        return;
    const std::string year = yearFormatter().stringFromDate(mydatePicker_->selectData());
    if (static_cast<std::size_t>(dateIndex_) < dateList_.size())
        dateList_[static_cast<std::size_t>(dateIndex_)]["value"] = year;
    if (tableView_)
        tableView_->reloadData();
    if (dateIndex_ == 0)
        startTimeString_ = year;
    else
        endTimeString_ = year;
}

void DateSelectViewController::rightNavItemClicked()
{
    PopViewController();
}

void DateSelectViewController::PopViewController()
{
    saveEvent();
}

void DateSelectViewController::saveEvent()
{
    // Held across the pop, which may release the screen.
    auto keepAlive = sharedBase();
    if (selectDelegate_)
        selectDelegate_->returnSelectDate({ { "startTime", startTimeString_ }, { "endTime", endTimeString_ } });
    if (auto navigation = navigationController())
        navigation->popViewController(true);
}
