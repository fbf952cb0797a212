#pragma once

#include "platform/foundation/Value.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/View.h"

#include <memory>

namespace ui {
class TableView;
}

// Receives the city tapped in a SubCityView.
class selectSubCityDelegate {
public:
    virtual ~selectSubCityDelegate() = default;
    // The city entry of the province's "cityList", unchanged.
    virtual void returnSubCtiy(const fnd::Value& /*city*/) { }
};

// The cities of one province, each shown by its "cityName". The owner sets the list and then
// reloads tableView. The receiver is held weakly. Main thread only.
class SubCityView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    static constexpr const char* kCellIdentifier = "subCityCellIdentifier";
    static constexpr int kContainerTag = 100;
    static constexpr int kTextTag = 1001;
    static constexpr int kArrowTag = 1004;

    static std::shared_ptr<SubCityView> initWithFrame(const gfx::Rect& frame, double listTop);
    explicit SubCityView(const gfx::Rect& frame);

    std::shared_ptr<selectSubCityDelegate> detegate() const { return detegate_.lock(); }
    void setDetegate(std::weak_ptr<selectSubCityDelegate> delegate) { detegate_ = std::move(delegate); }
    const fnd::Value& subCityList() const { return subCityList_; }
    // Anything but an array lists nothing.
    void setSubCityList(fnd::Value cities);
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }

    std::string className() const override { return "SubCityView"; }

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 44; }
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    void makeTable(double listTop);

    std::shared_ptr<ui::TableView> tableView_;
    fnd::Value subCityList_ = fnd::Value::array();
    std::weak_ptr<selectSubCityDelegate> detegate_;
};
