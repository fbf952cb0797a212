#pragma once

#include "core/BaseViewController.h"
#include "platform/foundation/Value.h"
#include "views/MyDatePicker.h"

#include <cstdint>
#include <memory>
#include <string>

// Receives the start and end of a DateSelectViewController.
class DateSelectDelegate {
public:
    virtual ~DateSelectDelegate() = default;
    // {"startTime": text, "endTime": text}: a picked year as "yyyy年", an unpicked side as it
    // was given.
    virtual void returnSelectDate(const fnd::Value& /*dates*/) { }
};

// The start and end year picker of the resume editors: two rows with the opener's texts; a tap
// on one slides a date panel up, and its "确定" writes the picked year as "yyyy年" into that
// row and its side of the answer. "保存" hands {startTime, endTime} back and pops; the standard
// back control hands nothing back. Main thread only.
class DateSelectViewController : public BaseViewController, public MyDatePickerDelegate {
public:
    static std::shared_ptr<DateSelectViewController> create();
    DateSelectViewController();

    // Two rows {"title", "value"}: start, then end.
    const fnd::Value& dateList() const { return dateList_; }
    void setDateList(fnd::Value rows) { dateList_ = std::move(rows); }
    const std::shared_ptr<DateSelectDelegate>& selectDelegate() const { return selectDelegate_; }
    // Held strongly until the screen goes.
    void setSelectDelegate(std::shared_ptr<DateSelectDelegate> delegate) { selectDelegate_ = std::move(delegate); }
    const std::string& navTitleString() const { return navTitleString_; }
    void setNavTitleString(std::string title) { navTitleString_ = std::move(title); }
    const std::string& backString() const { return backString_; }
    void setBackString(std::string text) { backString_ = std::move(text); }
    const std::string& startTimeString() const { return startTimeString_; }
    void setStartTimeString(std::string text) { startTimeString_ = std::move(text); }
    const std::string& endTimeString() const { return endTimeString_; }
    void setEndTimeString(std::string text) { endTimeString_ = std::move(text); }

    // "保存": hands {startTime, endTime} to the delegate, then pops.
    void saveEvent();
    void PopViewController() override;

    // The panel slides in (0.6 s) and out again; rows take taps only once it is out.
    void inView();
    void popView();
    void animationFinished();
    void datePickerCancel() override;
    void datePickerConfirm() override;
    // Seconds since 1970 where the panel opens for a row's text: 1 January of a "yyyy年"
    // text, now for anything else.
    static std::int64_t startingSeconds(const std::string& text);

    int dateIndex() const { return dateIndex_; }
    bool isTouchTableView() const { return isTouchTableView_; }
    const std::shared_ptr<MyDatePicker>& mydatePicker() const { return mydatePicker_; }
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }

    void rightNavItemClicked() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
        const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<MyDatePicker> mydatePicker_;
    int dateIndex_ = 0;
    bool isTouchTableView_ = true;
    fnd::Value dateList_ = fnd::Value::array();
    std::shared_ptr<DateSelectDelegate> selectDelegate_;
    std::string navTitleString_;
    std::string backString_;
    std::string startTimeString_;
    std::string endTimeString_;
};
