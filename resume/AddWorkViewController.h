#pragma once

#include "platform/foundation/Value.h"
#include "resume/DateSelectViewController.h"
#include "resume/ResumeEntryEditor.h"
#include "resume/TextViewController.h"
#include "views/InputViewController.h"
#include "views/SelectViewController.h"

#include <memory>
#include <optional>
#include <string>

// Adds a work entry to the resume or changes one: company, position, period, industry and
// thoughts, then "保存" sends the entry on a worker, refreshes the cached work list and returns
// to the list. A new editor is in add mode; setWorkItem() and setWorkId() followed by
// loadData() put it in modify mode. Main thread only.
class AddWorkViewController : public ResumeEntryEditor,
                              public DateSelectDelegate,
                              public inputDelegate,
                              public textViewDelegate,
                              public selectValueDelegate {
public:
    static constexpr const char* kCacheKey = "QoUserWorkData";
    enum Row { CompanyRow = 0, PositionRow = 1, PeriodRow = 2, IndustryRow = 3, ThoughtsRow = 4 };

    // Runs loadData() and makes the title "添加" and the "保存" item: ready to push.
    static std::shared_ptr<AddWorkViewController> create();

    const fnd::Value& workItem() const { return workItem_; }
    void setWorkItem(fnd::Value item) { workItem_ = std::move(item); }
    const std::optional<std::string>& workId() const { return workId_; }
    void setWorkId(std::optional<std::string> workId) { workId_ = std::move(workId); }
    void setNavTitle(const std::string& title) { setTitle(title); }
    // Starts again from the defaults (the period from three years back to this month), then
    // takes workItem's values when workId is set; dates are shown and sent as
    // Common::readResumeDate gives them ("" for a date that does not read).
    void loadData();

    // The ten texts "保存" sends.
    fnd::Value saveEntry() const;
    // "保存": refused while a save runs.
    void saveEvent() override;

    void setInputIndex(const std::string& text, long index) override;
    void setTextWithStringIndex(const std::string& text, long index) override;
    void returnSelectDate(const fnd::Value& dates) override;
    void setSelectDataUserInfo(const fnd::Value& row, const fnd::Value& userInfo) override;

    // Rows {"title", "value"}.
    const fnd::Value& workList() const { return workList_; }
    const std::string& actionType() const { return actionType_; }
    const std::string& entName() const { return entName_; }
    const std::string& position() const { return position_; }
    const std::string& startDate() const { return startDate_; }
    const std::string& endDate() const { return endDate_; }
    const std::string& industryCode() const { return industryCode_; }
    const std::string& workDesc() const { return workDesc_; }

    // The title "添加" and the "保存" item.
    void initNavBar() override;
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
        const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    std::shared_ptr<AddWorkViewController> self();
    void rebuildRows();
    void showValue(Row row, const std::string& value);

    fnd::Value workList_ = fnd::Value::array();
    std::optional<std::string> workId_;
    std::string entName_;
    std::string startDate_;
    std::string endDate_;
    std::string position_;
    std::string industryCode_;
    std::string workDesc_;
    fnd::Value workItem_;
    std::string actionType_ = "add";
};
