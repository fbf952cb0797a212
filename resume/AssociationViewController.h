#pragma once

#include "platform/foundation/Value.h"
#include "resume/AuthorityViewController.h"
#include "resume/DateSelectViewController.h"
#include "resume/ResumeEntryEditor.h"
#include "resume/TextViewController.h"
#include "views/InputViewController.h"

#include <memory>
#include <optional>
#include <string>

// Adds an association ("社团") entry to the resume's in-school practice or changes one: name,
// post, period, visibility and thoughts; "保存" posts them as a plain form, refreshes the cached
// practice list and returns to the practice list (past the kind menu when adding). Opened in
// add mode by loadData() alone, in modify mode by setPracticeItem() and setPracticeId() before
// loadData(). Main thread only.
class AssociationViewController : public ResumeEntryEditor,
                                  public DateSelectDelegate,
                                  public inputDelegate,
                                  public textViewDelegate,
                                  public selectAuthorityDelegate {
public:
    static constexpr const char* kCacheKey = "QoUserExpData";
    enum Row { NameRow = 0, DutyRow = 1, PeriodRow = 2, VisibilityRow = 3, ThoughtsRow = 4 };

    // Titled "社团", with the "保存" item.
    static std::shared_ptr<AssociationViewController> create();

    const fnd::Value& practiceItem() const { return practiceItem_; }
    void setPracticeItem(fnd::Value item) { practiceItem_ = std::move(item); }
    const std::optional<std::string>& practiceId() const { return practiceId_; }
    void setPracticeId(std::optional<std::string> practiceId) { practiceId_ = std::move(practiceId); }
    void setNavTitle(const std::string& title) { setTitle(title); }
    // From the defaults (2011-09-01 to 2014-06-01, everyone), then from practiceItem when
    // practiceId is set; dates shown and sent as Common::readResumeDate gives them.
    void loadData();

    // The ten fields "保存" sends, in their order.
    fnd::Value saveEntry() const;
    void saveEvent() override;

    void setInputIndex(const std::string& text, long index) override;
    void setTextWithStringIndex(const std::string& text, long index) override;
    void returnSelectDate(const fnd::Value& dates) override;
    void setSelectAuthorityIndex(const std::string& title, int index) override;

    // Rows {"title", "value"}.
    const fnd::Value& infoList() const { return infoList_; }
    const std::string& actionType() const { return actionType_; }
    const std::string& viewScope() const { return viewScope_; }

    void initNavBar() override;
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
        const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

protected:
    // Back to the practice list: two screens down when adding (the root on a shallower
    // stack), one when changing.
    void savedAndShown() override;

private:
    std::shared_ptr<AssociationViewController> self();
    void showValue(Row row, const std::string& value);

    fnd::Value infoList_ = fnd::Value::array();
    std::optional<std::string> practiceId_;
    fnd::Value practiceItem_;
    std::string name_;
    std::string duty_;
    std::string startDate_;
    std::string endDate_;
    std::string workContent_;
    std::string viewScope_ = "1";
    std::string actionType_ = "add";
};
