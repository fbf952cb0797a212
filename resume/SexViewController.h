#pragma once

#include "platform/foundation/Value.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

namespace ui {
class TableView;
}

class CommonBackBtn;

// Told the sex a person picked.
class selectSexDelegate {
public:
    virtual ~selectSexDelegate() = default;
    // The row's title: "男" or "女".
    virtual void setSelectSex(const std::string& /*title*/) { }
};

// "性别": the rows "男" and "女". A tap hands the row's title to the delegate and pops the
// screen; without a delegate a tap does nothing; the back item leaves without a choice.
// Main thread only.
class SexViewController : public ui::ViewController,
                          public ui::TableViewDataSource,
                          public ui::TableViewDelegate {
public:
    static constexpr const char* kCellIdentifier = "cellIdentifier";
    static constexpr int kContainerTag = 100;
    static constexpr int kTextTag = 1000;
    static constexpr int kTickTag = 1001;

    static std::shared_ptr<SexViewController> create();
    SexViewController();

    std::shared_ptr<selectSexDelegate> touchdelegate() const { return touchdelegate_.lock(); }
    // Held weakly: an opener that has gone is never called.
    void setTouchdelegate(std::weak_ptr<selectSexDelegate> delegate) { touchdelegate_ = std::move(delegate); }
    // 0 marks "男", 1 marks "女"; any other value marks neither.
    void setSex(long long sex);
    // Rows {"title", "isSelect"}.
    const fnd::Value& sexList() const { return sexList_; }
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<CommonBackBtn>& backBtn() const { return backBtn_; }

    void PopViewController();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
        const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    fnd::Value sexList_;
    std::weak_ptr<selectSexDelegate> touchdelegate_;
    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<CommonBackBtn> backBtn_;
};
