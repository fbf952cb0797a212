#pragma once

#include "core/BaseViewController.h"
#include "core/ServiceCall.h"
#include "platform/foundation/Value.h"
#include "views/SubSchoolView.h"

#include <memory>
#include <string>

namespace ui {
class ActivityIndicatorView;
class TableView;
}

// Receives the university chosen in a SchoolSelectViewController.
class selectSchoolDelegate {
public:
    virtual ~selectSchoolDelegate() = default;
    // The record exactly as the service gave it ("universityName", "regionCode",
    // "universityId", ...).
    virtual void setselectSchool(const fnd::Value& /*record*/) { }
};

// Picks a university in two steps: a region of the packaged city list, then one of the
// universities the service lists for it, shown over the regions. The choice goes to
// schoolDelegate and the screen pops; without a schoolDelegate the screen stays. The back
// control leaves without a choice. Main thread only; the universities are fetched on a
// thread of their own.
class SchoolSelectViewController : public BaseViewController, public selectSubSchoolDelegate {
public:
    static constexpr const char* kCellIdentifier = "cellIdentifier";
    static constexpr int kContainerTag = 100;
    static constexpr int kTextTag = 1001;
    static constexpr int kTickTag = 1002;

    static std::shared_ptr<SchoolSelectViewController> create();
    SchoolSelectViewController();

    // Lists the provinces of the city list after its first entry ("全国") with a level above
    // 0, ticking the one whose code is `code`.
    void setAreaWith(const std::string& code);
    const std::shared_ptr<selectSchoolDelegate>& schoolDelegate() const { return schoolDelegate_; }
    // Held strongly until the screen goes.
    void setSchoolDelegate(std::shared_ptr<selectSchoolDelegate> delegate) { schoolDelegate_ = std::move(delegate); }

    // Region rows {"cityName", "cityCode", "isSelect"}.
    const fnd::Value& areaList() const { return areaList_; }
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<SubSchoolView>& subSchoolView() const { return subSchoolView_; }
    const std::shared_ptr<ui::ActivityIndicatorView>& searchActivityIndicator() const { return searchActivityIndicator_; }

    void viewDidLoad() override;
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
        const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void returnSubSchool(const fnd::Value& record) override;

private:
    // Main thread: the fetched records, nothing when the fetch failed.
    void showUniversities(std::optional<fnd::Value> records);

    fnd::Value areaList_ = fnd::Value::array();
    std::shared_ptr<selectSchoolDelegate> schoolDelegate_;
    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<SubSchoolView> subSchoolView_;
    std::shared_ptr<ui::ActivityIndicatorView> searchActivityIndicator_;
    ServiceCall serviceCall_;
};
