#pragma once

#include "platform/foundation/Value.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class TableView;
}

// Receives the row chosen in a SelectViewController.
class selectValueDelegate {
public:
    virtual ~selectValueDelegate() = default;
    // The row as listed ("code", "value" and, in the record modes, "isSelect") and the
    // opener's userInfo, unchanged.
    virtual void setSelectDataUserInfo(const fnd::Value& /*row*/, const fnd::Value& /*userInfo*/) { }
};

// A single-choice list of code and text rows ordered by the integer value of their code, the
// current choice ticked. A tap hands the row back with the opener's userInfo and pops the
// screen; the back control leaves without a choice. Main thread only.
class SelectViewController : public ui::ViewController,
                             public ui::TableViewDataSource,
                             public ui::TableViewDelegate {
public:
    static constexpr const char* kCellIdentifier = "cellIdentifier";
    static constexpr int kContainerTag = 100;
    static constexpr int kTextTag = 1000;
    static constexpr int kTickTag = 1001;

    static std::shared_ptr<SelectViewController> create();
    SelectViewController();

    std::shared_ptr<selectValueDelegate> touchdelegate() const { return touchdelegate_.lock(); }
    void setTouchdelegate(std::weak_ptr<selectValueDelegate> delegate) { touchdelegate_ = std::move(delegate); }
    const fnd::Value& userInfo() const { return userInfo_; }
    void setUserInfo(fnd::Value userInfo) { userInfo_ = std::move(userInfo); }
    // The rows in display order.
    const fnd::Value& menuList() const { return menuList_; }
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }

    // The fill operations append their rows, sort the whole list and reload the table.
    // From the package list "<name>.plist" of one-entry dictionaries {code: text}; no row is
    // ticked. "WorkNature" loses its last entry in file order.
    void setTableViewDataWithPlistValue(const std::string& name, const std::optional<std::string>& value);
    // From the package list "<name>.plist" of records: code record[keyName], text
    // record["value"]; the row whose code reads `value` is ticked.
    void setTableViewDataWithPlistArrayValueWithKeyName(const std::string& name,
        const std::optional<std::string>& value, const std::string& keyName);
    // From the opener's records (majors): code record[keyName], text record["majorName"]; the
    // row whose code reads `value` is ticked.
    void settableViewDataValueWithKeyName(const fnd::Value& records, const std::optional<std::string>& value,
        const std::string& keyName);
    // The title; the screen adds no bar items of its own.
    void initNavBarWithTitle(const std::string& title);

    // Selection sort by the integer value of "code" (0 for codes that are not numbers), the
    // earliest of equal smallest codes taken first; in place.
    static fnd::Value& sortListWith(fnd::Value& list);

    void viewDidLoad() override;
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
        const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    void appendRecords(const fnd::Value& records, const std::optional<std::string>& value, const std::string& keyName,
        const std::string& textKey);
    void listChanged();

    fnd::Value menuList_ = fnd::Value::array();
    std::weak_ptr<selectValueDelegate> touchdelegate_;
    fnd::Value userInfo_;
    std::shared_ptr<ui::TableView> tableView_;
};
