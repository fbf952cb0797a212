#pragma once

#include "core/BaseViewController.h"
#include "platform/foundation/Value.h"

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

// The start and end year picker. For now the screen shows its title and hands back the two
// texts it was given when "保存" is tapped, then pops; the openers' setters are kept.
class DateSelectViewController : public BaseViewController {
public:
    static std::shared_ptr<DateSelectViewController> create();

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

    void rightNavItemClicked() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    fnd::Value dateList_ = fnd::Value::array();
    std::shared_ptr<DateSelectDelegate> selectDelegate_;
    std::string navTitleString_;
    std::string backString_;
    std::string startTimeString_;
    std::string endTimeString_;
};
