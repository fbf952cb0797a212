#pragma once

#include "platform/foundation/Value.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/View.h"
#include "search/JobFunctabeViewHeaderDele.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class DBConnection;

namespace ui {
class Button;
class Label;
class TableView;
}

// The job-function picker laid over a job list: the categories, groups and functions of the
// local `functions` table, up to five picks shown as removable chips above the list, and
// "完成". Picks are made on a working copy; "完成" commits them, and only the committed
// picks reach a request (getJobParameters). Shown again, the picker starts from the committed
// picks. Main thread only.
class JobFunctionPicker : public ui::View,
                         public ui::TableViewDataSource,
                         public ui::TableViewDelegate,
                         public JobFunctabeViewHeaderDele {
public:
    // Search: rows of 44 and an inert group check box; Nearby: rows of 40, and the group
    // check box ticks the group.
    enum class Variant { Search, Nearby };

    static constexpr std::size_t kMaxPicks = 5;
    static constexpr int kCountTag = 100;
    static constexpr int kArrowTag = 101;
    static constexpr double kTopBackTop = 10;
    static constexpr double kTopBackHeight = 44;
    static constexpr double kChipHeight = 25;
    static constexpr double kChipLineStep = 35;
    static constexpr double kBottomMargin = 80;

    // A picker from `top` to `bottom` of its screen, hidden, with the tree read from the
    // shared database handle (an unreadable or empty table gives no sections).
    static std::shared_ptr<JobFunctionPicker> create(Variant variant, double top, double bottom);
    JobFunctionPicker(Variant variant, const gfx::Rect& frame);

    Variant variant() const { return variant_; }
    // Called after "完成" committed the picks and hid the picker; the screen searches anew.
    std::function<void()> onSubmit;

    // Reads "SELECT * FROM functions" through `database` into the tree; every section closed.
    void loadFunctions(DBConnection* database);

    // Shows the picker with the committed picks.
    void show();
    void hide();

    // The committed picks' ids in pick order, a group replaced by its functions' ids in table
    // order, joined by ","; "" without picks.
    std::string getJobParameters() const;
    // The picks' ids, as getJobParameters() joins them, for any list of picks.
    std::string competencyOf(const fnd::Value& picks) const;
    // "已选%lu项" for the committed picks, "不限" without.
    std::string filterTitle() const;
    // Replaces the picks (working and committed) by a copy of `picks`.
    void editJobFuncMethod(const fnd::Value& picks);

    const fnd::Value& jobFuncTotalList() const { return jobFuncTotalList_; }
    const fnd::Value& jobFuncList() const { return jobFuncList_; }
    const fnd::Value& jobFuncListData() const { return jobFuncListData_; }
    const fnd::Value& dicFunCloseAndOpen() const { return dicFunCloseAndOpen_; }
    // The working picks.
    const fnd::Value& selectFuncList() const { return selectFuncList_; }
    const fnd::Value& committedFuncList() const { return committedFuncList_; }
    bool isOpenJob() const { return isOpenJob_; }
    std::size_t sectionCount() const { return sections_.size(); }
    // The group record of a section (with its functions under its own id); null past the end.
    const fnd::Value* groupOfSection(long section) const;
    // Whether the section is the first group of its category.
    bool isCategoryFirst(long section) const;

    // Ticks or unticks: the group of `section` itself when `group`, else its function at `row`.
    void didSelectJob(bool group, long section, long row);
    void didSelectRow(long section, long row) { didSelectJob(false, section, row); }
    void didSelectViewHeaderImage(long section) override;
    void controlSelect(long section) override;
    // The header button: folds or unfolds the chips.
    void btnJobFunction();
    void initTopBackView();
    // A chip's tap: removes the pick at its tag.
    void deleImage(int tag);
    void slectCountJobCount(std::size_t count);
    void jobFuncSubmitBtn();

    const std::shared_ptr<ui::View>& viewBack() const { return viewBack_; }
    const std::shared_ptr<ui::Button>& topBack() const { return topBack_; }
    const std::shared_ptr<ui::View>& viewJob() const { return viewJob_; }
    const std::shared_ptr<ui::TableView>& funcTable() const { return funcTable_; }
    const std::shared_ptr<ui::Button>& submitButton() const { return submitButton_; }
    const std::shared_ptr<ui::Label>& countLabel() const { return countLabel_; }

    std::string className() const override { return "JobFunctionPicker"; }

    int numberOfSectionsInTableView(ui::TableView& tableView) override;
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double tableViewHeightForHeaderInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView& tableView, int section) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    struct Section {
        std::size_t category = 0;
        std::size_t group = 0;
        bool first = false;
    };

    void build();
    void placeTable();
    void refresh();
    const fnd::Value* functionsOf(long section) const;
    bool isPicked(const std::string& id) const;

    Variant variant_;
    fnd::Value jobFuncTotalList_ = fnd::Value::array();
    fnd::Value jobFuncList_ = fnd::Value::array();
    fnd::Value jobFuncListData_ = fnd::Value::array();
    fnd::Value dicFunCloseAndOpen_ = fnd::Value::object();
    fnd::Value selectFuncList_ = fnd::Value::array();
    fnd::Value committedFuncList_ = fnd::Value::array();
    bool isOpenJob_ = true;
    std::vector<Section> sections_;
    std::shared_ptr<ui::View> viewBack_;
    std::shared_ptr<ui::Button> topBack_;
    std::shared_ptr<ui::View> viewJob_;
    std::shared_ptr<ui::TableView> funcTable_;
    std::shared_ptr<ui::Button> submitButton_;
    std::shared_ptr<ui::Label> countLabel_;
};
