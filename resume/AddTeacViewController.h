#pragma once

#include "platform/foundation/Value.h"
#include "resume/DateSelectViewController.h"
#include "resume/ResumeEntryEditor.h"
#include "views/SchoolSelectViewController.h"
#include "views/SelectViewController.h"

#include <memory>
#include <optional>
#include <string>

// Adds an education entry to the resume or changes one: school, major, years and degree, each
// chosen on a picker, then "保存" sends the entry, refreshes the cached education list and
// returns to the list. Opened in add mode by loadData() alone, in modify mode by
// setEduItem() and setEduId() before loadData(). Main thread only; the major list and the save
// run on workers under the busy veil.
class AddTeacViewController : public ResumeEntryEditor,
                              public DateSelectDelegate,
                              public selectSchoolDelegate,
                              public selectValueDelegate {
public:
    static constexpr const char* kCacheKey = "QoUserEduData";
    enum Row { SchoolRow = 0, MajorRow = 1, YearsRow = 2, DegreeRow = 3 };

    // Ready to push once loadData() has run: the "保存" item is made here.
    static std::shared_ptr<AddTeacViewController> create();

    const fnd::Value& eduItem() const { return eduItem_; }
    void setEduItem(fnd::Value item) { eduItem_ = std::move(item); }
    const std::optional<std::string>& eduId() const { return eduId_; }
    void setEduId(std::optional<std::string> eduId) { eduId_ = std::move(eduId); }
    void setNavTitle(const std::string& title) { setTitle(title); }
    // Fills the fields from the defaults, then from eduItem when eduId is set, and the rows.
    void loadData();

    // The twelve texts "保存" sends.
    fnd::Value saveEntry() const;
    // "保存": refused while a save runs.
    void saveEvent() override;
    // Fetches the majors under the veil, then opens their list with the row's code marked.
    void getMajorList(const fnd::Value& row);

    void setselectSchool(const fnd::Value& record) override;
    void setSelectDataUserInfo(const fnd::Value& row, const fnd::Value& userInfo) override;
    void returnSelectDate(const fnd::Value& dates) override;

    // Rows {"title", "value", "code"} and, once a school was chosen, "cityCode".
    const fnd::Value& teachList() const { return teachList_; }
    const std::string& actionType() const { return actionType_; }
    const std::string& universityId() const { return universityId_; }
    const std::string& majorId() const { return majorId_; }
    const std::string& graduateId() const { return graduateId_; }
    const std::string& enrolDate() const { return enrolDate_; }
    const std::string& graduateDate() const { return graduateDate_; }
    const fnd::Value& majorList() const { return majorList_; }

    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
        const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    std::shared_ptr<AddTeacViewController> self();
    void rebuildRows();

    fnd::Value teachList_ = fnd::Value::array();
    std::string universityId_;
    std::string universityName_;
    std::string majorId_;
    std::string majorName_;
    fnd::Value majorList_ = fnd::Value::array();
    std::string graduateId_;
    std::string graduateName_;
    std::string enrolDate_;
    std::string graduateDate_;
    std::optional<std::string> eduId_;
    fnd::Value eduItem_;
    std::string actionType_ = "add";
};
