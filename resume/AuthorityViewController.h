#pragma once

#include "platform/foundation/Value.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

namespace ui {
class TableView;
}

// Receives the visibility chosen in an AuthorityViewController.
class selectAuthorityDelegate {
public:
    virtual ~selectAuthorityDelegate() = default;
    // The option's title and its row, which is the entry's viewScope: 0 companies only,
    // 1 everyone.
    virtual void setSelectAuthorityIndex(const std::string& /*title*/, int /*index*/) { }
};

// "编辑权限": who may see one resume entry. A tap hands the option to the delegate and pops the
// screen, the marked row too; the back control leaves without a choice; without a delegate a
// tap does nothing. Main thread only.
class AuthorityViewController : public ui::ViewController,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate {
public:
    static constexpr const char* kCellIdentifier = "cellIdentifier";
    static constexpr int kContainerTag = 100;
    static constexpr int kTextTag = 1000;
    static constexpr int kTickTag = 1001;

    static std::shared_ptr<AuthorityViewController> create();
    AuthorityViewController();

    std::shared_ptr<selectAuthorityDelegate> touchdelegate() const { return touchdelegate_.lock(); }
    // Held weakly: an opener that has gone is never called.
    void setTouchdelegate(std::weak_ptr<selectAuthorityDelegate> delegate) { touchdelegate_ = std::move(delegate); }
    // Marks the row of `viewScope` 0 or 1; any other value changes nothing.
    void setAuthority(long long viewScope);
    // Rows {"title", "value", "isSelect"}.
    const fnd::Value& authorityList() const { return authorityList_; }
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }

    void PopViewController();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
        const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    fnd::Value authorityList_;
    std::weak_ptr<selectAuthorityDelegate> touchdelegate_;
    std::shared_ptr<ui::TableView> tableView_;
};
