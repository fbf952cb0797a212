#pragma once

#include "core/BaseViewController.h"
#include "core/ServiceCall.h"
#include "platform/foundation/Value.h"
#include "resume/SexViewController.h"
#include "search/selectCityDelegate.h"
#include "views/InputViewController.h"
#include "views/MyDatePicker.h"
#include "views/SelectViewController.h"

#include <memory>
#include <string>

// "基本资料": the signed-in user's basic profile in nine rows, each changed through a picker or
// an input screen, and "保存", which checks the required fields, saves the whole record and
// stores the one read back as "UserData". The record is read at creation and on each
// appearance until the first change; from then on the rows come from the record in memory.
// Reads and the save run on a worker under the progress overlay; their results reach the
// screen on the main thread only while it exists. Main thread only.
class EditViewController : public BaseViewController,
                           public inputDelegate,
                           public selectSexDelegate,
                           public selectCityDelegate,
                           public selectValueDelegate,
                           public MyDatePickerDelegate {
public:
    static constexpr const char* kCellIdentifier = "cellIdentifier";
    static constexpr int kRowCount = 9;

    static std::shared_ptr<EditViewController> create();

    // 1: the bar carries "保存".
    long long rightBtnType() const { return rightBtnType_; }
    void setRightBtnType(long long type) { rightBtnType_ = type; }
    // "返回" once the screen has loaded without one; kept, not shown.
    const std::string& navTitle() const { return navTitle_; }
    void setNavTitle(std::string title) { navTitle_ = std::move(title); }
    bool isModifyPassword() const { return isModifyPassword_; }
    void setIsModifyPassword(bool modify) { isModifyPassword_ = modify; }

    const fnd::Value& userInfo() const { return userInfo_; }
    // One {title, type, isMust, value} a row.
    const fnd::Value& moreCellArray() const { return moreCellArray_; }
    bool isModify() const { return isModify_; }
    bool isTouchTableView() const { return isTouchTableView_; }
    const std::shared_ptr<MyDatePicker>& mydatePicker() const { return mydatePicker_; }

    // Reads the record on a worker until the first change, else rebuilds the rows from memory.
    void loadData();
    // "保存": ignored while a save runs.
    void rightNavItemClicked() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    void setInputIndex(const std::string& text, long index) override;
    void setSelectSex(const std::string& title) override;
    void setSelectCityWithNar(const fnd::Value& city) override;
    void setSelectDataUserInfo(const fnd::Value& row, const fnd::Value& userInfo) override;
    void datePickerConfirm() override;
    void datePickerCancel() override;

private:
    std::shared_ptr<EditViewController> self();
    void rebuildRows();
    // Writes the record key of row `index`, marks the visit as changed and shows it.
    void answer(long index, std::string value);
    void raiseDatePicker();
    void lowerDatePicker();
    void pushHidingBottomBar(const std::shared_ptr<ui::ViewController>& screen);
    void save();

    long long rightBtnType_ = 0;
    std::string navTitle_;
    bool isModifyPassword_ = true;

    fnd::Value userInfo_ = fnd::Value::object();
    fnd::Value moreCellArray_ = fnd::Value::array();
    bool isModify_ = false;
    bool isTouchTableView_ = true;
    std::string oldCityName_;
    std::string oldJobIntent_;
    std::string oldJobType_;
    std::shared_ptr<MyDatePicker> mydatePicker_;
    ServiceCall calls_;
};
