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

// The practice entries that record a post held (student union, association, class): an
// optional name, the post, the period, the visibility and the thoughts on the work. "保存"
// posts them as a plain form, refreshes the cached practice list and returns to the practice
// list (past the kind menu when adding). Opened in add mode by loadData() alone, in modify
// mode by setPracticeItem() and setPracticeId() before loadData(). Each kind is a subclass
// that names its texts in a Kind. Main thread only.
class PracticePostEditor : public ResumeEntryEditor,
                           public DateSelectDelegate,
                           public inputDelegate,
                           public textViewDelegate,
                           public selectAuthorityDelegate {
public:
    static constexpr const char* kCacheKey = "QoUserExpData";

    // What sets one kind apart.
    struct Kind {
        const char* title;
        // The practice kind sent as `type`.
        const char* type;
        // The name row's title; nullptr for a kind without a name (its form and its post
        // then have no name).
        const char* nameTitle;
        // The year-range picker's title and its first row's title.
        const char* periodTitle;
        const char* periodStartTitle;
    };

    // The fields of the form; a kind without a name has no Name row and the rest move up.
    enum class Field { Name, Duty, Period, Visibility, Thoughts };

    const Kind& kind() const { return kind_; }
    // The row of `field`; -1 when the kind has no such row.
    int rowOf(Field field) const;

    const fnd::Value& practiceItem() const { return practiceItem_; }
    void setPracticeItem(fnd::Value item) { practiceItem_ = std::move(item); }
    const std::optional<std::string>& practiceId() const { return practiceId_; }
    void setPracticeId(std::optional<std::string> practiceId) { practiceId_ = std::move(practiceId); }
    void setNavTitle(const std::string& title) { setTitle(title); }
    // From the defaults (2011-09-01 to 2014-06-01, everyone), then from practiceItem when
    // practiceId is set; dates shown and sent as Common::readResumeDate gives them ("" for a
    // missing or unreadable one).
    void loadData();

    // The fields "保存" sends, in their order.
    fnd::Value saveEntry() const;
    // Signed out it opens the sign-in screen; else it saves on a worker.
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
    explicit PracticePostEditor(Kind kind);

    // Back to the practice list: two screens down when adding (the root on a shallower
    // stack), one when changing.
    void savedAndShown() override;

private:
    std::shared_ptr<PracticePostEditor> self();
    std::optional<Field> fieldAt(long row) const;
    void showValue(Field field, const std::string& value);

    Kind kind_;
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
