#pragma once

#include "core/BaseViewController.h"
#include "platform/foundation/Value.h"
#include "search/selectCityDelegate.h"

#include <memory>

// The city picker: the packaged provinces; a tap answers the delegate with the entry, keeps it
// as the user's selected city and returns to the screen below. Without a delegate a tap
// changes nothing.
class CityPageViewController : public BaseViewController {
public:
    static std::shared_ptr<CityPageViewController> create();

    std::shared_ptr<selectCityDelegate> touchdelegate() const { return touchdelegate_.lock(); }
    void setTouchdelegate(std::weak_ptr<selectCityDelegate> delegate) { touchdelegate_ = std::move(delegate); }
    const fnd::Value& cityList() const { return cityList_; }

    void viewDidLoad() override;
    // Shows the navigation bar, which the screen below may have hidden.
    void viewWillAppear(bool animated) override;

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    std::weak_ptr<selectCityDelegate> touchdelegate_;
    fnd::Value cityList_;
};
