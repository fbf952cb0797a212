#pragma once

#include "platform/foundation/Value.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/View.h"

#include <memory>

namespace ui {
class TableView;
}

// Receives the university tapped in a SubSchoolView.
class selectSubSchoolDelegate {
public:
    virtual ~selectSubSchoolDelegate() = default;
    // The record as the service gave it.
    virtual void returnSubSchool(const fnd::Value& /*record*/) { }
};

// The universities of one region, each shown by its "universityName" with an arrow. The
// owner sets the list and then reloads tableView. The receiver is held weakly. Main thread
// only.
class SubSchoolView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    static constexpr const char* kCellIdentifier = "subCityCellIdentifier";
    static constexpr int kContainerTag = 100;
    static constexpr int kTextTag = 1001;
    static constexpr int kArrowTag = 1004;

    static std::shared_ptr<SubSchoolView> initWithFrame(const gfx::Rect& frame);
    explicit SubSchoolView(const gfx::Rect& frame);

    std::shared_ptr<selectSubSchoolDelegate> detegate() const { return detegate_.lock(); }
    void setDetegate(std::weak_ptr<selectSubSchoolDelegate> delegate) { detegate_ = std::move(delegate); }
    const fnd::Value& subSchoolList() const { return subSchoolList_; }
    // Anything but an array lists nothing.
    void setSubSchoolList(fnd::Value records);
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }

    std::string className() const override { return "SubSchoolView"; }

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
        const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    void makeTable();

    std::shared_ptr<ui::TableView> tableView_;
    fnd::Value subSchoolList_ = fnd::Value::array();
    std::weak_ptr<selectSubSchoolDelegate> detegate_;
};
