#pragma once

#include "platform/foundation/Value.h"
#include "resume/ResumeEntryRows.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

#include <memory>

namespace ui {
class TableView;
}

// "在校实践": the in-school practice entries cached under "QoUserExpData" after an add row,
// rebuilt each time the screen comes into view. A row opens the editor of its entry's kind
// (1 student union, 2 association, 3 class, 4 certificate, anything else award). Makes no
// service call. Main thread only.
class PracticeViewController : public ui::ViewController,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate {
public:
    static constexpr const char* kCellIdentifier = "cellIdentifier";
    static constexpr int kTitleTag = 1;
    static constexpr int kPeriodTag = 2;
    static constexpr int kThoughtsTag = 3;
    static constexpr int kLineTag = 4;
    static constexpr int kArrowTag = 5;
    static constexpr int kAddIconTag = 6;

    static std::shared_ptr<PracticeViewController> create();
    PracticeViewController();

    // The add row {"title": "添加在校实践"}, then the cached entries in order.
    const ResumeEntryRows& practiceList() const { return practiceList_; }
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }

    void getExpList();
    // Rebuilds the rows from the cache and reloads the table.
    void reload();

    // The texts of an entry's row: "name/duty" or the name alone for kinds 3 to 5; the period
    // through Common::readResumeDate ("" for a date that does not read), the start alone for
    // kinds 4 and 5; the thoughts line, none for kinds 4 and 5.
    struct RowTexts {
        std::string title;
        std::string period;
        std::optional<std::string> thoughts;
    };
    static RowTexts textsOf(const fnd::Value& entry);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    double tableViewHeightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
        const ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    void push(std::shared_ptr<ui::ViewController> screen);

    ResumeEntryRows practiceList_ { "添加在校实践" };
    std::shared_ptr<ui::TableView> tableView_;
};
